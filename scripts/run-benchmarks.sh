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
echo "== start-up and memory, against a bare Qt window (median of 11 runs, Xvfb)"
"$(dirname "$0")/with-xvfb.sh" "$bin/orva-bench-startup" 11 \
    "$bin/orva-bench-bare-window" "$bin/orva-bench-bare-text-window" "$bin/orva-reader"
