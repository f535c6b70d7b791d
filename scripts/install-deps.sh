#!/bin/sh
# Installs the Debian packages that building (and, with "test", testing)
# needs, when any of them is missing. Runs apt-get as root, or via sudo.
set -eu
packages="cmake g++ make pkg-config binutils libstb-dev"
if [ "${1:-}" = "test" ]; then
    packages="$packages libgtest-dev libbenchmark-dev libzint-dev"
fi
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
