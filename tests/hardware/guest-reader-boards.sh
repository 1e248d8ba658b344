# Sourced by guest-init.sh in the replug boot, on the ordinary clock: the reader board's firmware
# in the simulated ATmega328P, /lib/cases/orva-board.elf, behind an emulated CH340 as on a Nano
# and behind the ACM gadget as on an Uno. The simulated chip runs at about a fifteenth of its
# real speed here; on the boards' counted clock, about a hundredth, a plan would outlast the
# program's wait for its answer.
say reader-boards-start uptime=$(cut -d' ' -f1 /proc/uptime)
firmware=/lib/cases/orva-board.elf
resets() { grep -c '^reset ' /tmp/board.log; }
firmware_of() { sed -n 's/.*"firmware": *"\([^"]*\)".*/\1/p' /tmp/out; }
# What comes back on the board's tty within a second of a greeting request at SPEED, the line
# otherwise raw and left as the program leaves it (no hang-up on close, so DTR stays up).
speed_probe() { # SPEED
    stty -F "$node" "$1" raw -echo -hupcl
    timeout 1 cat "$node" >/tmp/probe &
    sleep 0.2
    printf '?' >"$node"
    wait $!
    echo "greeting=$(grep -q '^orva-board protocol 1 firmware 1.0$' /tmp/probe && echo yes || echo no)" \
        "bytes=$(wc -c </tmp/probe)"
}

# The Nano: the first read waits out the bootloader's second for the greeting; the second finds
# DTR still up, since the program leaves HUPCL off, so the board is not reset and answers at once.
plug ch340 --board "$firmware"
say nano node=${node:-none}
if [ -n "$node" ]; then
    chgrp dialout "$node" && chmod 0660 "$node"
    name=${node#/dev/}
    for k in first second; do
        run_read reader "$name --board"
        report nano-$k "firmware=$(firmware_of) resets=$(resets)"
    done
    run_read reader "$name --board --repeat 11"
    report nano-repeat "resets=$(resets)"
    # The chip carries data only at the speed the host set: at 115200 the request and its answer
    # come garbled.
    say nano-probe-500000 $(speed_probe 500000)
    say nano-probe-115200 $(speed_probe 115200) resets=$(resets)
    stop_board
fi

# The Uno: the board behind the ACM gadget's ttyGS0. The gadget keeps the host's DTR to itself,
# so no open resets the board: its greeting at power-up waits in the gadget until the host first
# reads, and every read of the program asks for the greeting, the first once its wait for one
# unasked is over.
load_acm_gadget
orva-test-board --bridge /dev/ttyGS0 --board "$firmware" --card "$card" >/tmp/board.out \
    2>/tmp/board.log &
board=$!
n=0
while ! grep -qs '^ready ' /tmp/board.out && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
timeout 1 cat /dev/ttyACM0 >/tmp/stale
say uno-stale greeting=$(grep -c '^orva-board protocol 1 firmware 1.0$' /tmp/stale)
for k in first second; do
    run_read reader ttyACM0
    report uno-$k "firmware=$(firmware_of)"
done
stop_board
say reader-boards-end uptime=$(cut -d' ' -f1 /proc/uptime)
