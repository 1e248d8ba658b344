#!/bin/sh
# Runs a Windows program under Wine in a throw-away prefix: run-under-wine.sh PREFIX PROGRAM [ARG...]
# run-under-wine.sh PREFIX --prepare only creates the prefix; run-under-wine.sh PREFIX --finish
# waits until the prefix's Wine server has ended.
# No display, no Mono or Gecko installers, no desktop menu entries, no Wine chatter on stderr.
set -eu
prefix=$1
shift

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver64 || echo /usr/lib/wine/wineserver64)
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

if [ "$1" = --finish ]; then
    exec "$wineserver" -w
fi

# Tests run in parallel: the first one creates the prefix, the others wait for it.
if [ ! -f "$prefix/.ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix/.ready" ]; then
            "$wine" wineboot --init >/dev/null 2>&1
            "$wineserver" -w
            touch "$prefix/.ready"
        fi
    ) 9>"$prefix.lock"
fi
if [ "$1" = --prepare ]; then
    exit 0
fi
exec "$wine" "$@"
