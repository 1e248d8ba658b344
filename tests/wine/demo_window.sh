#!/bin/bash
# orva-reader-demo.exe under Wine on the windows platform, driven with the mouse and keyboard as
# a user would:
#   - its main window shows with its title;
#   - Read card fills the grid with the demo card (its first cell, copied from the grid, is the
#     first byte in binary) and replaces the line below the grid;
#   - Save through Wine's own file dialog writes the card's 64 bytes, with ".ocb" added;
#   - Load of another image shows that one, and Load of the saved file shows the card again as
#     the read did, cell for cell on the screen;
#   - closing the window ends the program with status 0.
#
# usage: demo_window.sh DEMO-PROGRAM CLOSE-WINDOW-HELPER

. "$(dirname "$0")/../smoke/smoke_lib.sh"
. "$(dirname "$0")/window_steps.sh"

[ $# -eq 2 ] || { echo "usage: $0 DEMO-PROGRAM CLOSE-WINDOW-HELPER" >&2; exit 2; }
program=$1
close_window=$2
window_digest="$(dirname "$close_window")/orva-smoke-window-digest"
[ -n "${ORVA_SMOKE_WINE:-}" ] || fail "this test runs a Windows program: ORVA_SMOKE_WINE is not set"

mkdir -p "$work/in" "$work/out"
write_demo_card "$work/demo.bin"
for k in $(seq 0 63); do printf '%02X ' $(((k * 37 + 5) & 0xFF)); done >"$work/prepared.hex"
# shellcheck disable=SC2046
write_hex "$work/in/prepared.ocb" $(cat "$work/prepared.hex")

# The line below the grid, at 8,232 on the page, as wide as its longest text.
credit_line() {
    "$window_digest" "$main" $((PAGE_X + 8)) $((PAGE_Y + 232)) 200 13
}

line_differs() {
    local now
    now=$(credit_line) || fail "cannot read the line below the grid"
    [ "$now" != "$1" ]
}

# The grid as it shows once the pointer has left the window and its hint has gone.
settled_grid() {
    local last now deadline
    xdotool mousemove 0 0
    deadline=$(($(date +%s) + WAIT_SECONDS))
    now=$(grid_picture "$main") || fail "cannot read the grid"
    until [ "${last:-}" = "$now" ]; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "the grid did not settle within ${WAIT_SECONDS}s"
        sleep 0.3
        last=$now
        now=$(grid_picture "$main") || fail "cannot read the grid"
    done
    printf '%s\n' "$now"
}

load_from() {
    local box
    begin "loading $1"
    focus_window "$main"
    grid_menu 1
    choose_file "$1"
    begin "confirming the load of $1"
    wait_for_window "confirmation box" '^Confirm$' normal
    box=$window
    focus_window "$box"
    xdotool key Return
    wait_gone "confirmation box" "$box"
}

start_xvfb
start_program "$program"

find_main_window

begin "reading the card"
line=$(credit_line) || fail "cannot read the line below the grid"
click_read_card
wait_for_grid "the read to fill the grid" "$main" blank
wait_until "the line below the grid to change" line_differs "$line"
copy_first_cell " 11010010"

begin "switching to the hex view"
binary=$(grid_picture "$main") || fail "cannot read the grid"
click_page $((168 + 37)) $((208 + 8)) 1
wait_for_grid "the grid to show the hex view" "$main" "$binary"
copy_first_cell "       D2"
read_hex=$(settled_grid)

save_as "$work/out/first"
begin "checking the saved file"
expect_file "$work/demo.bin" "$work/out/first.ocb" "the demo card's 64 bytes"

load_from "$work/in/prepared.ocb"
copy_first_cell "       05"
load_from "$work/out/first.ocb"
begin "checking the grid after loading the saved file"
copy_first_cell "       D2"
[ "$(settled_grid)" = "$read_hex" ] || fail "the grid does not show the card as it showed after the read"

close_program "$close_window" "$main"
say "passed"
