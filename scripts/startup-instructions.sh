#!/bin/bash
# Counts the instructions each program runs until its first window is shown, with callgrind,
# under Xvfb in a D-Bus session: unlike times, the counts repeat closely on a busy machine.
#
# usage: startup-instructions.sh PROGRAM...
set -eu
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM..." >&2; exit 2; }
command -v valgrind >/dev/null || { echo "$0 needs valgrind (Debian package valgrind)" >&2; exit 2; }

if [ -z "${ORVA_INSTRUCTIONS_INSIDE:-}" ]; then
    runtime=$(mktemp -d)
    trap 'rm -rf "$runtime"' EXIT
    XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb ORVA_INSTRUCTIONS_INSIDE=1 \
        dbus-run-session -- "$(dirname "$0")/with-xvfb.sh" "$0" "$@"
    exit
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for program in "$@"; do
    # The first dump is taken as the first window is about to be shown.
    valgrind -q --tool=callgrind --dump-before='QXcbWindow::show*' \
        --callgrind-out-file="$out/run.out" "$program" >/dev/null 2>&1 &
    pid=$!
    tries=0
    until grep -qs '^totals:' "$out/run.out.1" || [ "$tries" -ge 1200 ] ||
        ! kill -0 "$pid" 2>/dev/null; do
        sleep 0.1
        tries=$((tries + 1))
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    count=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out/run.out.1" 2>/dev/null || true)
    if [ -z "$count" ]; then
        echo "$program: showed no window under callgrind" >&2
        exit 1
    fi
    awk -v name="$(basename "$program")" -v n="$count" \
        'BEGIN { printf "%-32s %8.1f M instructions until its window is shown\n", name, n / 1e6 }'
    rm -f "$out"/run.out*
done
