#!/bin/bash
# orva-reader.exe on the real port under Wine, which grants no port access: Read card shows the
# error box with "Privileged instruction." and advice below it, the window stays, and the
# program still ends cleanly. The box's text is read as a user would copy it, with Ctrl+C.
#
# usage: refused_read.sh PROGRAM CLOSE-WINDOW-HELPER

. "$(dirname "$0")/../smoke/smoke_lib.sh"

[ $# -eq 2 ] || { echo "usage: $0 PROGRAM CLOSE-WINDOW-HELPER" >&2; exit 2; }
program=$1
close_window=$2
[ -n "${ORVA_SMOKE_WINE:-}" ] || fail "this test runs a Windows program: ORVA_SMOKE_WINE is not set"

start_xvfb
start_program "$program"

find_main_window

begin "reading the card"
click_read_card
wait_for_window "error box" '^Orva Reader$' normal
box=$window
focus_window "$box"

begin "copying the error box's text"
xdotool key ctrl+c
copied() {
    wine_clipboard | grep -q '^Privileged instruction\.$'
}
wait_until "the error box's text on the clipboard" copied
# The copy holds the title, the text, the advice and the buttons, each closed by a rule.
text=$(wine_clipboard)
say "the error box says:"
printf '%s\n' "$text" | sed 's/^/  | /'
sections=$(printf '%s\n' "$text" | awk '/^-+$/ { n++; next } { print n ": " $0 }')
[ "$(printf '%s\n' "$sections" | sed -n 's/^2: //p')" = "Privileged instruction." ] ||
    fail "the error box's text is not just \"Privileged instruction.\""
printf '%s\n' "$sections" | grep -q '^3: [^ ]' || fail "no advice follows \"Privileged instruction.\""

begin "closing the error box"
xdotool key Return
wait_gone "error box" "$box"
program_alive
is_viewable "$main" || fail "the main window is gone after the error"

close_program "$close_window" "$main"
say "passed"
