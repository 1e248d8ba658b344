#!/bin/sh
# orva-card through the reader board's firmware in the simulated chip, on an ACM port as an Uno's:
# the card read exactly, twice, with its credit; the line test; and each way a board fails, with
# its error, exit 4 and no file saved.
#   orva_card_through_board.sh ORVA_BOARD_SIM FIRMWARE_DIR ORVA_CARD
set -eu
board_sim=$1
firmware=$2
card_program=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
board_work=$work
trap 'board_stop; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

. "$here/simulated_board.sh"

# card ARG...: orva-card on the board's port; sets status, out and err.
card() {
    status=0
    "$here/as-acm-port.sh" "$pty" "$card_program" "$@" >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}
has() { # TEXT PART
    case "$1" in *"$2"*) true ;; *) false ;; esac
}

board_start "$firmware/orva-board.elf"
card ports
has "$out" "ttyACM9 (board)  /dev/ttyACM9  ready (board)" || fail "ports: $out"
for attempt in first second; do
    card read --port ttyACM9 --json
    [ $status -eq 0 ] || fail "$attempt read: status $status, $err"
    has "$out" "\"hex\":\"$board_hex\"" || fail "$attempt read: $out"
    has "$out" "\"credit_units\":$board_units" || fail "$attempt read's credit: $out"
    has "$out" '"access":"board","firmware":"1.0"' || fail "$attempt read's way: $out"
done
# RST high and a rising CLK set the card to its first bit, a 0: OUT high.
card lines --port ttyACM9 --rst 1 --clk 1
[ "$out" = "RST high, CLK high, OUT high" ] || fail "lines: $status $out $err"
board_stop

# fault ELF FAULT ERROR: a read through a failing board ends in ERROR, exit 4, nothing saved.
fault() {
    board_start "$1" "$2"
    card read --port ttyACM9 --output "$work/saved.ocb"
    board_stop
    [ $status -eq 4 ] || fail "$2: status $status"
    has "$err" "orva-card: $3" || fail "$2: $err"
    [ "$(echo "$err" | wc -l)" -eq 2 ] || fail "$2: no advice in $err"
    [ ! -e "$work/saved.ocb" ] || fail "$2: a file was saved"
}
fault "$firmware/orva-board.elf" silent "No reader board answers on ttyACM9."
fault "$firmware/protocol-2/orva-board.elf" "" "Reader board of another version."
fault "$firmware/orva-board.elf" corrupt "Reader board read failed."
fault "$firmware/orva-board.elf" close-mid-read "Reader board read failed."

[ $failures -eq 0 ] || exit 1
echo "orva-card through the board: all cases passed"
