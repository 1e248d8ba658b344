# Sourced by guest-init.sh in the third boot: orva-test-board's boards plugged in and out again
# and again, on the ordinary clock, on which the host's resets while it enumerates a board come
# at varied points of the board's start.
say replug-start uptime=$(cut -d' ' -f1 /proc/uptime)
load_board_modules

# Each board plugged in 20 times in a row with a busy process beside it, every fifth time just
# after one taken out again while the host was still enumerating it: each of the 20 comes up.
# Then, the busy process gone, a read through the last; the CH340's and PL2303's reports of CTS
# come too late on this clock for a read (docs/testing.md), so theirs is the line test, whose one
# change of the lines can wait long enough: RST and CLK high show the card's first bit, a 0.
replug_case() { # CHIP read|lines
    chip=$1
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
    if [ "$2" = read ]; then
        run_read reader "${node#/dev/}"
        report replug-$chip "came=$came missed=$missed"
    else
        su -s /bin/sh reader -c "orva-card lines --port ${node#/dev/} --rst 1 --clk 1 --settle 500" \
            >/tmp/out 2>/tmp/err
        say replug-$chip status=$? lines=$(tr ' ' '_' </tmp/out) came=$came missed=$missed
    fi
    stop_board
}
replug_case ch340 lines
replug_case pl2303 lines
replug_case cp2102 read
replug_case ft232r read
say replug-end uptime=$(cut -d' ' -f1 /proc/uptime)
