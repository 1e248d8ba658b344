# Sourced by the tests that read through the simulated reader board: its card, and the board
# behind a pty. Needs board_sim (orva-board-sim) and board_work (a folder of the test's own);
# with board_link set, each start points that link at the board's pty.

# The card, of varied bits, whose counter is 1, 4, 2, 5 and 7 zero bits: 6319 units.
board_hex=3CA55A96690FF081FEF0FCE08026B1932CB0C9D4091035E373B22BFEA8D666E45770DED064D8988E70D2F149
board_hex=${board_hex}9D99F1CB32BC47874CAE23CB53D4DAEE904FA469
board_units=6319
board_pid=""

# write_board_card FILE: the card's 64 bytes, as a card file.
write_board_card() {
    for byte in $(echo "$board_hex" | sed 's/../& /g'); do
        printf "\\$(printf '%03o' "0x$byte")"
    done >"$1"
}

# board_start ELF [FAULT]: the board with its firmware ELF and orva-board-sim's FAULT, if any,
# on the card in board_work/card.ocb; sets pty.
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
    [ -z "${board_link:-}" ] || ln -sfn "$pty" "$board_link"
}

board_stop() {
    [ -n "$board_pid" ] || return 0
    kill "$board_pid" 2>/dev/null || true
    wait "$board_pid" 2>/dev/null || true
    board_pid=""
}
