#!/bin/sh
# For make bench: the time of one read through the emulated PC's USB-serial board, beside one
# through its parallel port, and the system calls of one serial read as strace counts them.
# Usage: bench-serial.sh [BUILD_DIR]
set -eu
command -v strace >/dev/null || {
    echo "bench-serial: strace is missing (scripts/install-deps.sh hardware)" >&2
    exit 1
}
# Only the figures on standard output; the build's messages go nowhere, its errors to stderr.
exec 3>&1 >/dev/null
. "$(dirname "$0")/guest.sh"
# strace and the libraries it is linked with, where the guest's loader finds them.
for file in $(command -v strace) $(ldd "$(command -v strace)" | grep -o '/[^ ]*'); do
    mkdir -p "$root$(dirname "$file")"
    cp -L "$file" "$root$file"
done
mv "$root$(command -v strace)" "$root/bin/strace"
boot_guest "$src/tests/hardware/guest-bench.sh"
exec >&3
grep -q '^@@ failed' "$log.clean" && fail "a read in the guest failed: $(grep '^@@ failed' "$log.clean")"
field() { # CASE KEY
    awk -v c="$1" -v k="$2=" '$1 == "@@" && $2 == c {
        for (i = 3; i <= NF; i++) if (index($i, k) == 1) { print substr($i, length(k) + 1); exit }
    }' "$log.clean"
}
[ "$(field calls opening)" = TIOCMGET ] && [ "$(field calls closing)" = TIOCMBIS,TIOCMBIC, ] ||
    fail "the serial port's opening and closing made other modem-line calls than expected"
cycle=$(field calls cycle)
echo "one read in the emulated PC (DelayCount 20000, the quickest of three, no process start):"
echo "  through ttyUSB0, the emulated FTDI board:  $(field read-ttyUSB0 ms) ms"
echo "  through ppdev at 0x378:                    $(field read-378 ms) ms"
echo "system calls of one orva-card read through ttyUSB0 (strace in the guest):"
echo "  the read cycle's modem-line calls: $cycle ($(field calls TIOCMBIS) TIOCMBIS," \
    "$(field calls TIOCMBIC) TIOCMBIC, $(field calls TIOCMGET) TIOCMGET) for its 1539 port" \
    "operations (target: at most one each)"
echo "  opening and closing the port:      3 more (TIOCMGET; TIOCMBIS and TIOCMBIC to put the lines back)"
echo "  the whole program:                 $(field calls total) system calls," \
    "$(field calls ioctl) of them ioctl"
echo "  on real USB, where each modem-line call is a control transfer of about 1 ms:" \
    "about $((cycle + 3)) ms of them per read, beside the waits"
[ "$cycle" -le 1539 ]
