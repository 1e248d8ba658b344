#!/bin/bash
# orva-reader.exe under Wine on the windows platform, through the reader board's firmware in the
# simulated chip on a COM port that Wine lists only in SERIALCOMM, driven as a user would:
#   - "COMn (board)" picked from the port box's list, which then shows it;
#   - Read card fills the grid with the board's card: its first cell, copied from the grid, is
#     the first byte in binary, and Save through Wine's file dialog writes the card's 64 bytes;
#   - closing the window ends the program with status 0.
#
# usage: board_window.sh PROGRAM CLOSE-WINDOW-HELPER ORVA_BOARD_SIM FIRMWARE_DIR

. "$(dirname "$0")/../smoke/smoke_lib.sh"
. "$(dirname "$0")/window_steps.sh"

[ $# -eq 4 ] || { echo "usage: $0 PROGRAM CLOSE-WINDOW-HELPER ORVA_BOARD_SIM FIRMWARE_DIR" >&2; exit 2; }
program=$1
close_window=$2
board_sim=$3
firmware=$4
window_digest="$(dirname "$close_window")/orva-smoke-window-digest"
[ -n "${ORVA_SMOKE_WINE:-}" ] || fail "this test runs a Windows program: ORVA_SMOKE_WINE is not set"

board_run=$ORVA_SMOKE_WINE
board_work=$work/board
mkdir -p "$board_work" "$work/out"
. "$(dirname "$0")/board_com_port.sh"
trap 'status=$?; board_stop; (exit "$status"); cleanup' EXIT

begin "giving the prefix the board's port"
board_prefix "$ORVA_SMOKE_WINE_PREFIX" "$board_work/wineprefix" || fail "no prefix with $board_com"
export ORVA_SMOKE_WINE_PREFIX="$board_work/wineprefix"
board_start "$firmware/orva-board.elf" || fail "the board did not start"

start_xvfb
start_program "$program"
find_main_window

begin "picking $board_com (board) from the port box's list"
# The box's arrow, at the right end of the box at 448,248 on the page, 105 x 21.
click_page $((448 + 105 - 8)) $((248 + 10)) 1
wait_for_window "the port box's list" '' popup
list=$window
# The list finds an item by the start of its text as it is typed.
xdotool type --delay 15 "$board_com (board)"
xdotool key Return
wait_gone "the port box's list" "$list"

begin "copying the port box's text"
click_page $((448 + 20)) $((248 + 10)) 1
xdotool key ctrl+a ctrl+c
box_shows() {
    [ "$(wine_clipboard)" = "$board_com (board)" ]
}
wait_until "\"$board_com (board)\" on the clipboard from the port box" box_shows

begin "reading the card"
click_read_card
wait_for_grid "the read to fill the grid" "$main" blank
copy_first_cell " 00111100"

save_as "$work/out/board"
begin "checking the saved file"
expect_file "$board_work/card.ocb" "$work/out/board.ocb" "the board's card"

close_program "$close_window" "$main"
say "passed"
