#!/bin/sh
# Runs a command with DISPLAY set to a private Xvfb server that ends with it.
set -eu
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo_dir/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT INT TERM
read -r number <"$fifo_dir/display"
DISPLAY=":$number" "$@"
