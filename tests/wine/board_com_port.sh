# Sourced by the tests of the Windows programs through the simulated reader board under Wine:
# the native orva-board-sim behind a pty, as the COM port $board_com of a Wine prefix of the
# test's own. Wine's own table of ports (HKLM\Software\Wine\Ports) names a link in the test's
# folder, which each start of the board points at its pty: Wine then makes the port as it makes
# the machine's serial ports, its dosdevices link and its SERIALCOMM entry, and lists it in no
# device class. The chip is reset on each open of the pty, as an open resets a real board.
# Needs board_sim (orva-board-sim), board_work (a folder of the test's own) and board_run
# (run-under-wine.sh).

. "$(dirname "$0")/../board/board_card.sh"

# Above the numbers Wine gives the machine's own serial ports, whatever they are.
board_com=COM42
board_pid=""

# board_prefix FROM TO: TO a copy of prefix FROM with the board's port, its server not running.
board_prefix() {
    cp -a "$1" "$2" &&
        "$board_run" "$2" reg add 'HKLM\Software\Wine\Ports' /v "$board_com" \
            /d "$board_work/board-tty" /f >/dev/null &&
        "$board_run" "$2" --finish
}

# board_start ELF [FAULT]: the board with its firmware ELF and orva-board-sim's FAULT, if any,
# on the card of board_card.sh, behind the port's link.
board_start() {
    [ -s "$board_work/card.ocb" ] || write_board_card "$board_work/card.ocb"
    : >"$board_work/sim.out"
    "$board_sim" --firmware "$1" --card "$board_work/card.ocb" ${2:+--fault "$2"} \
        >"$board_work/sim.out" 2>"$board_work/sim.err" &
    board_pid=$!
    n=0
    while ! grep -q '^ready ' "$board_work/sim.out" && [ $n -lt 100 ]; do
        sleep 0.1
        n=$((n + 1))
    done
    pty=$(sed -n 's/^ready //p' "$board_work/sim.out")
    if [ -z "$pty" ]; then
        cat "$board_work/sim.err" >&2
        echo "no pty from $board_sim" >&2
        return 1
    fi
    ln -sfn "$pty" "$board_work/board-tty"
}

board_stop() {
    [ -n "$board_pid" ] || return 0
    kill "$board_pid" 2>/dev/null
    wait "$board_pid" 2>/dev/null
    board_pid=""
}
