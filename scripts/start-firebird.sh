#!/usr/bin/env bash
# Starts the installed Firebird 3 server on 127.0.0.1:3050 unless one already answers,
# and tells where the SYSDBA credentials are. Nothing here writes a password into the tree.
set -euo pipefail

PASSFILE=/etc/firebird/3.0/SYSDBA.password

answers() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }

if ! answers; then
    if command -v systemctl >/dev/null 2>&1 && systemctl is-system-running >/dev/null 2>&1; then
        systemctl start firebird3.0 || true
    fi
fi
if ! answers; then
    # No systemd here: run the guardian ourselves, as the firebird user so that files
    # created by the server belong to it.
    install -d -o firebird -g firebird /run/firebird3.0 2>/dev/null || true
    if id firebird >/dev/null 2>&1; then
        su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever -pidfile /run/firebird3.0/fbguard.pid" || true
    else
        /usr/sbin/fbguard -daemon -forever
    fi
fi
for _ in $(seq 1 100); do
    answers && break
    sleep 0.1
done
if ! answers; then
    echo "Firebird did not start on 127.0.0.1:3050" >&2
    exit 1
fi
echo "Firebird answers on 127.0.0.1:3050; SYSDBA credentials: $PASSFILE"
