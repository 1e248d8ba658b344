#!/bin/sh
# Runs a Windows program under Wine in a throw-away prefix: run-under-wine.sh PREFIX PROGRAM [ARG...]
# run-under-wine.sh PREFIX --prepare only creates the prefix; --serve starts the prefix's Wine
# server and keeps it running, so that programs started in parallel never race a server that is
# just ending; --finish ends it and waits until it has gone; --wait waits until the prefix's
# programs have ended by themselves and its server with them.
# No display, no Mono or Gecko installers, no desktop menu entries, no Wine chatter on stderr.
# run-under-wine.sh PREFIX --display PROGRAM [ARG...] keeps the caller's X server (DISPLAY) for
# a window on the windows platform; a prefix's programs share one desktop, so one display each.
set -eu
prefix=$1
shift
keep_display=no
if [ "${1:-}" = --display ]; then
    keep_display=yes
    shift
fi

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver64 || echo /usr/lib/wine/wineserver64)
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WAYLAND_DISPLAY
[ "$keep_display" = yes ] || unset DISPLAY

if [ "$1" = --finish ]; then
    "$wineserver" -k 2>/dev/null || true
    exec "$wineserver" -w
fi
if [ "$1" = --wait ]; then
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
if [ "$1" = --serve ]; then
    "$wineserver" -p
    # Wine's own services start with the first program and outlive it: started here, they hold
    # no test's output open.
    exec "$wine" wineboot >/dev/null 2>&1 </dev/null
fi
exec "$wine" "$@"
