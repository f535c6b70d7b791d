#!/bin/sh
# Runs a cross-built Windows program under Wine. Wine's state lives in
# WINEPREFIX, by default one prefix per build tree (the working directory's
# nearest CMakeCache.txt), so that test runs never touch ~/.wine; Wine's own
# diagnostics are off unless WINEDEBUG says otherwise.
set -eu
if [ -z "${WINEPREFIX:-}" ]; then
    dir=$(pwd)
    while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    [ "$dir" = / ] && dir=${TMPDIR:-/tmp}
    WINEPREFIX="$dir/wineprefix"
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No browser or .NET runtime: a console test needs neither, and Wine would
# otherwise offer to download them when the prefix is made.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# The first run makes the prefix; tests started together wait for it here
# instead of making it at the same time.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1; wineserver -w' || true
fi
exec wine "$@"
