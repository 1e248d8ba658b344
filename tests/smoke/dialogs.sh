#!/bin/bash
# Reading the simulated card, then saving and loading card images through the grid's context
# menu and the file dialogs, driven with the mouse and keyboard as a user would:
#   - a read card saves as its 64 bytes, and a name without extension gets ".ocb";
#   - a loaded file replaces the image (saving again writes the loaded bytes back);
#   - loading a missing file reports an error, the window stays, the image stays as it was;
#   - no stray files are left beside the saved ones, and the program still ends cleanly.
#
# usage: dialogs.sh DEMO-PROGRAM CLOSE-WINDOW-HELPER

. "$(dirname "$0")/smoke_lib.sh"

[ $# -eq 2 ] || { echo "usage: $0 DEMO-PROGRAM CLOSE-WINDOW-HELPER" >&2; exit 2; }
program=$1
close_window=$2
window_digest="$(dirname "$close_window")/orva-smoke-window-digest"

mkdir -p "$work/in" "$work/out"
write_demo_card "$work/demo.bin"
# Every byte differs from the demo card's, and zero bytes are among them.
for k in $(seq 0 63); do printf '%02X ' $(((k * 37 + 5) & 0xFF)); done >"$work/prepared.hex"
# shellcheck disable=SC2046
write_hex "$work/in/prepared.ocb" $(cat "$work/prepared.hex")
cmp -s "$work/demo.bin" "$work/in/prepared.ocb" && fail "the prepared file equals the demo card"

# choose_file DIALOG-TITLE-REGEX PATH: types a full name into the file dialog and accepts it.
choose_file() {
    local dialog
    wait_for_window "file dialog titled $1" "$1" normal
    dialog=$window
    focus_window "$dialog"
    # The dialog remembers the last name: replace it.
    xdotool key ctrl+a
    xdotool type --delay 15 "$(program_path "$2")"
    xdotool key Return
    wait_gone "file dialog" "$dialog"
}

# answer_box TITLE-REGEX KEY: a message box shows up, gets the key and closes.
answer_box() {
    local box
    wait_for_window "message box titled $1" "$1" normal
    box=$window
    focus_window "$box"
    xdotool key "$2"
    wait_gone "message box" "$box"
}

save_as() {
    begin "saving to $1"
    grid_menu 2
    choose_file '^Save As$' "$1"
}

load_from() {
    begin "loading $1"
    grid_menu 1
    choose_file '^Open$' "$1"
    begin "confirming the load of $1"
    answer_box '^Confirm$' Return
}

start_xvfb
start_program "$program"

find_main_window

begin "reading the card"
click_read_card
wait_for_grid "the read to fill the grid" "$main" blank

save_as "$work/out/first"
begin "checking the first saved file"
expect_file "$work/demo.bin" "$work/out/first.ocb" "the demo card's 64 bytes"

load_from "$work/in/prepared.ocb"
# The extension typed this time must not be doubled.
save_as "$work/out/second.ocb"
begin "checking the file saved after the load"
expect_file "$work/in/prepared.ocb" "$work/out/second.ocb" "the loaded file's bytes"

load_from "$work/in/absent.ocb"
begin "waiting for the error about the missing file"
answer_box '^Orva Reader$' Return
begin "checking the main window after the error"
program_alive
is_viewable "$main" || fail "the main window is gone after the error"

# The failed load must have left the image alone.
save_as "$work/out/third"
begin "checking the file saved after the failed load"
expect_file "$work/in/prepared.ocb" "$work/out/third.ocb" "the bytes loaded before"

begin "checking the folder saved into"
saved=$(cd "$work/out" && ls -A | sort | tr '\n' ' ')
[ "$saved" = "first.ocb second.ocb third.ocb " ] ||
    fail "the folder saved into holds '$saved', not exactly first.ocb second.ocb third.ocb"
[ ! -e "$work/in/absent.ocb" ] || fail "loading a missing file created it"

close_program "$close_window" "$main"
say "passed"
