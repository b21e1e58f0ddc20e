#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the programs need. Idempotent.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-translations-l10n
    firebird-dev libfbclient2 firebird3.0-server firebird3.0-utils
    zlib1g-dev libjpeg62-turbo-dev libcurl4-openssl-dev libcups2-dev cups-daemon libpcsclite-dev
    libsodium-dev libxml2-utils fonts-dejavu-core
    xvfb xdotool
    googletest libgtest-dev libgmock-dev libbenchmark-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
