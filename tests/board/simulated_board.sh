# Sourced by the board's shell tests: the card and the simulated board behind a pty.
#   simulated_board.sh needs sim (orva-board-sim), work (a private folder) and fail ().

# A card of varied bits whose counter is 1, 4, 2, 5 and 7 zero bits: 6319 units.
hex=3CA55A96690FF081FEF0FCE08026B1932CB0C9D4091035E373B22BFEA8D666E45770DED064D8988E70D2F149
hex=${hex}9D99F1CB32BC47874CAE23CB53D4DAEE904FA469
for byte in $(echo "$hex" | sed 's/../& /g'); do
    printf "\\$(printf '%03o' "0x$byte")"
done >"$work/card.ocb"

# start ELF [FAULT]: the board behind a pty; sets board and pty.
start() {
    : >"$work/sim.out"
    "$sim" --firmware "$1" --card "$work/card.ocb" ${2:+--fault "$2"} >"$work/sim.out" \
        2>"$work/sim.err" &
    board=$!
    n=0
    while ! grep -q '^ready ' "$work/sim.out" && [ $n -lt 100 ]; do
        sleep 0.1
        n=$((n + 1))
    done
    pty=$(sed -n 's/^ready //p' "$work/sim.out")
    [ -n "$pty" ] || { cat "$work/sim.err"; fail "no pty from $sim"; exit 1; }
}
stop() {
    kill $board
    wait $board || true
}
