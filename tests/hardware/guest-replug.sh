# Sourced by guest-init.sh, after the serial ports' cases: orva-test-board's boards plugged in and
# out again and again, on this boot's ordinary clock, on which the host's resets while it
# enumerates a board come at varied points of the board's start.
say replug-start uptime=$(cut -d' ' -f1 /proc/uptime)
load_board_modules

# Each board plugged in 20 times in a row with a busy process beside it, every fifth time just
# after one taken out again while the host was still enumerating it: each of the 20 comes up.
# Then a read through the last, with the busy process gone: the CH340's and PL2303's reports of
# CTS come late on this clock (docs/testing.md), so their read waits longer.
replug_case() { # CHIP [READ OPTION...]
    chip=$1
    shift
    came=0
    missed=none
    sh -c 'while :; do :; done' &
    busy=$!
    for k in $(seq 20); do
        if [ $((k % 5)) -eq 0 ]; then
            orva-test-board --chip "$chip" --card "$card" >/dev/null 2>&1 &
            sleep "0.$((k % 4))"
            kill $!
            wait $!
        fi
        plug "$chip"
        if [ -n "$node" ]; then
            came=$((came + 1))
        else
            missed="$missed,$k:$(tail -n 1 /tmp/board.log | tr ' ' '_')"
        fi
        [ $k -eq 20 ] || stop_board
    done
    kill $busy
    wait $busy
    chgrp dialout "$node" && chmod 0660 "$node"
    run_read reader "${node#/dev/} $*"
    report replug-$chip "came=$came missed=$missed"
    stop_board
}
read_limit=60
replug_case ch340 --settle 50
replug_case pl2303 --settle 50
replug_case cp2102
replug_case ft232r
read_limit=20
say replug-end uptime=$(cut -d' ' -f1 /proc/uptime)
