#!/bin/sh
# Prints the program's speed and memory figures against their targets.
set -eu
bin="${1:-build}/bin"
echo "== read cycle"
"$bin/orva-bench-read-cycle"
echo "== orva-card process times"
"$bin/orva-bench-cli" "$bin/orva-card"
echo "== grid views"
QT_QPA_PLATFORM=offscreen "$bin/orva-bench-views"
# Inside a session bus and a runtime folder of its own, as on a desktop: without a bus, each
# program's first accessibility check would start one and wait for it.
echo "== start-up and memory of orva-reader against an empty window, a window with one label and"
echo "   the floor window (its widgets without its logic); Xvfb, D-Bus session"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb dbus-run-session -- "$(dirname "$0")/with-xvfb.sh" \
    "$bin/orva-bench-startup" "${ORVA_BENCH_ROUNDS:-21}" "$bin/orva-reader" \
    "$bin/orva-bench-bare-window" \
    --within 1.12 3.8 "$bin/orva-bench-bare-text-window" \
    --within 1.03 0.3 "$bin/orva-bench-floor-window"
