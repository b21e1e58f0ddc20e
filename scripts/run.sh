#!/usr/bin/env bash
# Installs, builds, starts Firebird, lays out a local installation under run/ and starts the
# programs. Usage: scripts/run.sh [Quadrivo|QuadrivoADM|srv_quadrivo]   (default: Quadrivo,
# with srv_quadrivo started in the background).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build
RUN=$ROOT/run

bash scripts/install-deps.sh
bash scripts/start-firebird.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target Quadrivo QuadrivoADM srv_quadrivo

# Installation: run/bin holds the programs and "path.ini" naming run/ as the base folder, so
# "CONFIG.INI" lies in run/CONF and "database.ini" in run/conf (one folder, case aside).
mkdir -p "$RUN/bin" "$RUN/conf" "$RUN/data"
# The server creates and opens the database file: the folder is given to its account and
# closed to everybody else, who could otherwise read or replace the file.
if id firebird >/dev/null 2>&1; then
    if [ "$(stat -c %G "$RUN/data")" != firebird ] \
        && ! chown firebird:firebird "$RUN/data" 2>/dev/null && ! chgrp firebird "$RUN/data" 2>/dev/null; then
        echo "Cannot give $RUN/data to the Firebird server's user or group: run as root or as a member of group firebird" >&2
        exit 1
    fi
    if [ -O "$RUN/data" ] || [ "$(id -u)" = 0 ]; then chmod 0770 "$RUN/data"; fi
else
    # The server runs under this script's own account.
    chmod 0700 "$RUN/data"
fi
for p in Quadrivo QuadrivoADM srv_quadrivo; do cp --remove-destination "$BUILD/apps/$p" "$RUN/bin/$p"; done
printf '[APLICATION]\r\nFULLPATHTAVEK=%s\r\n' "$RUN" > "$RUN/bin/path.ini"

if [ -z "${ISC_PASSWORD:-}" ]; then
    # shellcheck disable=SC1091
    . /etc/firebird/3.0/SYSDBA.password
fi
DB=$RUN/data/dados.fdb
if [ ! -f "$RUN/conf/database.ini" ]; then
    umask 077
    printf '[CONN_01]\r\nserver=127.0.0.1\r\nport=3050\r\ndatabase=%s\r\nSQLDialect=3\r\nLibraryName=\r\n[CONN_01_PARAMS]\r\nCountParam=3\r\n0=user_name=%s\r\n1=password=%s\r\n2=lc_ctype=UTF8\r\n' \
        "$DB" "${ISC_USER:-SYSDBA}" "$ISC_PASSWORD" > "$RUN/conf/database.ini"
    umask 022
fi
if [ ! -f "$DB" ]; then
    echo "create database '127.0.0.1/3050:$DB' user '${ISC_USER:-SYSDBA}' password '$ISC_PASSWORD' default character set ISO8859_1;" \
        | isql-fb -q
fi

PROGRAM=${1:-Quadrivo}
BACKGROUND=()
trap 'for p in "${BACKGROUND[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
if [ "$PROGRAM" = Quadrivo ]; then
    "$RUN/bin/srv_quadrivo" &
    BACKGROUND+=($!)
fi
# The first start of an empty database with no USER SENHAADMIN in CONFIG.INI draws the
# password of ADMIN into this file before the login shows.
PASSWORD_FILE=$RUN/conf/senha_admin_inicial.txt
if [ "$PROGRAM" != srv_quadrivo ] && [ ! -e "$PASSWORD_FILE" ]; then
    (
        while [ ! -e "$PASSWORD_FILE" ]; do sleep 1; done
        echo "The initial password of the user ADMIN is in $PASSWORD_FILE (readable by $(id -un) only)."
    ) &
    BACKGROUND+=($!)
fi
"$RUN/bin/$PROGRAM"
