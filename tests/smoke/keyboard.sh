#!/bin/bash
# The demo program used with the keyboard alone: Tab to Read card and press Return, Tab to Hex
# and press Return, open the grid's menu with Shift+F10 and save, then with the Menu key load a
# prepared file and save it again. The saved files must hold the demo card and the loaded bytes.
# Without a window manager nobody gives a window back the focus when a dialog closes; the test
# does, as a window manager would, and otherwise touches neither the pointer nor the mouse.
#
# usage: keyboard.sh DEMO-PROGRAM CLOSE-WINDOW-HELPER

. "$(dirname "$0")/smoke_lib.sh"

[ $# -eq 2 ] || { echo "usage: $0 DEMO-PROGRAM CLOSE-WINDOW-HELPER" >&2; exit 2; }
program=$1
close_window=$2
window_digest="$(dirname "$close_window")/orva-smoke-window-digest"

mkdir -p "$work/in" "$work/out"
write_demo_card "$work/demo.bin"
for k in $(seq 0 63); do printf '%02X ' $(((k * 53 + 11) & 0xFF)); done >"$work/prepared.hex"
# shellcheck disable=SC2046
write_hex "$work/in/prepared.ocb" $(cat "$work/prepared.hex")

keys() {
    xdotool key --delay 60 "$@"
}

# open_menu KEY ITEM-NUMBER: opens the grid's menu with the key and picks its nth entry; a menu
# opened by a key starts on its first entry.
open_menu() {
    local menu
    keys "$1"
    wait_for_window "context menu of the grid after $1" '' popup
    menu=$window
    for _ in $(seq 2 "$2"); do keys Down; done
    keys Return
    wait_gone "context menu" "$menu"
}

# type_into_dialog TITLE-REGEX PATH: types a name into the file dialog and presses Return.
type_into_dialog() {
    local dialog
    wait_for_window "file dialog titled $1" "$1" normal
    dialog=$window
    focus_window "$dialog"
    keys ctrl+a
    xdotool type --delay 15 "$2"
    keys Return
    wait_gone "file dialog" "$dialog"
}

back_to_main() {
    focus_window "$main"
}

start_xvfb
start_program "$program"

begin "looking for the main window"
wait_for_window "main window" "$MAIN_TITLE_RE" normal
main=$window
wait_until "the main window to take the keyboard focus" has_focus "$main"

# The focus starts on the tabs; Read card comes next, Hex five stops after it.
begin "reading the card with Tab and Return"
keys Tab Return
wait_for_grid "the read to fill the grid" "$main" blank
begin "switching to the hex view with Tab and Return"
binary=$(grid_picture "$main") || fail "cannot read the grid"
keys Tab Tab Tab Tab Tab Return
wait_for_grid "the grid to show the hex view" "$main" "$binary"

begin "saving through the menu opened with Shift+F10"
open_menu shift+F10 2
type_into_dialog '^Save As$' "$work/out/first"
begin "checking the first saved file"
expect_file "$work/demo.bin" "$work/out/first.ocb" "the demo card's 64 bytes"

begin "loading through the menu opened with the Menu key"
back_to_main
open_menu Menu 1
type_into_dialog '^Open$' "$work/in/prepared.ocb"
begin "confirming the load with Return"
wait_for_window "message box titled Confirm" '^Confirm$' normal
box=$window
focus_window "$box"
keys Return
wait_gone "confirmation box" "$box"

begin "saving the loaded card"
back_to_main
open_menu Menu 2
type_into_dialog '^Save As$' "$work/out/second"
begin "checking the second saved file"
expect_file "$work/in/prepared.ocb" "$work/out/second.ocb" "the loaded file's bytes"

close_program "$close_window" "$main"
say "passed"
