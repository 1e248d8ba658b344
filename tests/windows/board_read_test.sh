#!/bin/sh
# orva-card.exe through the reader board's firmware in the simulated chip, on a COM port that
# Wine lists only in SERIALCOMM: the port and its board's entry listed, the card read exactly,
# twice, with its credit; the line test; and each way a board fails, with its error, exit 4
# and no file saved.
# board_read_test.sh WINE_RUN PREFIX ORVA_CARD_EXE ORVA_BOARD_SIM FIRMWARE_DIR WORK_FOLDER
set -u
board_run=$1 prefix=$2 program=$3 board_sim=$4 firmware=$5 board_work=$6/board-read
. "$(dirname "$0")/../wine/board_com_port.sh"
rm -rf "$board_work" && mkdir -p "$board_work" || exit 1
board_prefix="$board_work/wineprefix"
trap 'board_stop; "$board_run" "$board_prefix" --finish; rm -rf "$board_work"' EXIT
board_prefix "$prefix" "$board_prefix" || exit 1
# Kept running, as make test-windows keeps the shared prefix's; a hang-up of the pty makes it
# write its objects out, which its log keeps.
"$board_run" "$board_prefix" --serve >"$board_work/server.log" 2>&1 || exit 1

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
# card ARG...: orva-card.exe in the board's prefix; sets status, out and err.
card() {
    status=0
    "$board_run" "$board_prefix" "$program" "$@" >"$board_work/out" 2>"$board_work/err" ||
        status=$?
    out=$(tr -d '\r' <"$board_work/out")
    err=$(tr -d '\r' <"$board_work/err")
}
has() { # TEXT PART
    case "$1" in *"$2"*) true ;; *) false ;; esac
}

board_start "$firmware/orva-board.elf" || exit 1
card ports
printf '%s\n' "$out" | grep -q "^$board_com  *\\\\\\\\\\.\\\\$board_com  *ready (serial)\$" ||
    fail "ports, the serial port: $out"
printf '%s\n' "$out" | grep -q "^$board_com (board)  *\\\\\\\\\\.\\\\$board_com  *ready (board)\$" ||
    fail "ports, the board: $out"
for attempt in first second; do
    card read --board --port "$board_com" --json
    [ $status -eq 0 ] || fail "$attempt read: status $status, $err"
    has "$out" "\"hex\":\"$board_hex\"" || fail "$attempt read: $out"
    has "$out" "\"credit_units\":$board_units" || fail "$attempt read's credit: $out"
    has "$out" '"access":"board","firmware":"1.0"' || fail "$attempt read's way: $out"
done
# RST high and a rising CLK set the card to its first bit, a 0: OUT high.
card lines --board --port "$board_com" --rst 1 --clk 1
[ "$out" = "RST high, CLK high, OUT high" ] || fail "lines: $status $out $err"
board_stop

# fault ELF FAULT ERROR: a read through a failing board ends in ERROR, exit 4, nothing saved.
fault() {
    board_start "$1" "$2" || exit 1
    card read --board --port "$board_com" --output 'Z:'"$(echo "$board_work/saved.ocb" | tr / '\\')"
    board_stop
    [ $status -eq 4 ] || fail "${2:-protocol 2}: status $status"
    has "$err" "orva-card: $3" || fail "${2:-protocol 2}: $err"
    [ "$(echo "$err" | wc -l)" -eq 2 ] || fail "${2:-protocol 2}: no advice in $err"
    [ ! -e "$board_work/saved.ocb" ] || fail "${2:-protocol 2}: a file was saved"
}
fault "$firmware/orva-board.elf" silent "No reader board answers on $board_com."
fault "$firmware/protocol-2/orva-board.elf" "" "Reader board of another version."
fault "$firmware/orva-board.elf" corrupt "Reader board read failed."
fault "$firmware/orva-board.elf" close-mid-read "Reader board read failed."

[ $failures -eq 0 ] || exit 1
echo "orva-card.exe through the board on $board_com: all cases passed"
