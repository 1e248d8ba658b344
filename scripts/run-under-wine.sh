#!/bin/sh
# Runs a Windows program under Wine in a throw-away prefix: run-under-wine.sh PREFIX PROGRAM [ARG...]
# run-under-wine.sh PREFIX --prepare only creates the prefix; --serve starts the prefix's Wine
# server and keeps it running, so that programs started in parallel never race a server that is
# just ending; --finish ends it and waits until it has gone; --wait waits until the prefix's
# programs have ended by themselves and its server with them.
# No display, no Mono or Gecko installers, no desktop menu entries, no Wine chatter on stderr.
# run-under-wine.sh PREFIX --display PROGRAM [ARG...] keeps the caller's X server (DISPLAY) for
# a window on the windows platform; a prefix's programs share one desktop, so one display each.
# run-under-wine.sh PREFIX [--display] --status PROGRAM [ARG...] ends with the program's exit
# status as Windows gives it, where the Wine loader's own may not be the program's: Wine's
# server kills a process with SIGKILL (status 137) when its Linux side has not ended half a
# second after its Windows side did, as on a busy machine, where the Linux libraries that a
# window loads (Mesa's among them) take that long to run their destructors.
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
if [ "$1" = --status ]; then
    shift
    # Waited for inside the prefix, where the status is written down before anything of Wine
    # ends; the record goes with the prefix's other files, outside its drive.
    record=$(cd "$(mktemp -d "$prefix/status.XXXXXX")" && pwd)
    trap 'rm -rf "$record"' EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    printf '@start "" /wait /unix %%*\r\n@>"%%ORVA_WINE_STATUS%%" echo %%errorlevel%%\r\n' \
        >"$record/wait.bat"
    windows_name() {
        printf 'Z:%s' "$1" | tr / '\\'
    }
    ORVA_WINE_STATUS=$(windows_name "$record/status") \
        "$wine" cmd /c "$(windows_name "$record/wait.bat")" "$@" || true
    status=$(tr -d '\r\n ' <"$record/status" 2>/dev/null || true)
    case $status in
    '' | *[!0-9-]*)
        echo "run-under-wine.sh: no exit status of $1" >&2
        exit 1
        ;;
    esac
    # As Wine's loader turns a Windows status into a Linux one: its low byte, and 1 for a
    # failure whose low byte is 0.
    [ "$((status & 255))" -ne 0 ] || [ "$status" -eq 0 ] || exit 1
    exit "$((status & 255))"
fi
if [ "$1" = --serve ]; then
    # A server left running, by a run cut short, may be one that ends by itself: it goes first.
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w
    "$wineserver" -p
    # Wine's own services start with the first program and outlive it: started here, they hold
    # no test's output open.
    exec "$wine" wineboot >/dev/null 2>&1 </dev/null
fi
# Wine's loader may end at once, with status 1 and not a byte of output, before the program has
# run: on a loaded machine, with many programs starting together. None of ours ends so, since
# each says why it fails; such a start is made again, once.
output=$(mktemp -d)
trap 'rm -rf "$output"' EXIT
status=0
"$wine" "$@" >"$output/out" 2>"$output/err" || status=$?
if [ "$status" -eq 1 ] && [ ! -s "$output/out" ] && [ ! -s "$output/err" ]; then
    status=0
    "$wine" "$@" >"$output/out" 2>"$output/err" || status=$?
fi
cat "$output/out"
cat "$output/err" >&2
exit "$status"
