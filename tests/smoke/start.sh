#!/bin/bash
# The program as shipped starts under a bare X server: its main window shows at its place and
# size, takes the keyboard focus by itself (no window manager gives it), and the program ends
# cleanly once the window is closed. Nothing here touches the port.
#
# usage: start.sh PROGRAM CLOSE-WINDOW-HELPER

. "$(dirname "$0")/smoke_lib.sh"

[ $# -eq 2 ] || { echo "usage: $0 PROGRAM CLOSE-WINDOW-HELPER" >&2; exit 2; }
program=$1
close_window=$2

start_xvfb
start_program "$program"

begin "looking for the main window"
wait_for_window "main window titled like $MAIN_TITLE_RE" "$MAIN_TITLE_RE" normal
main=$window
is_viewable "$main" || fail "the main window is not mapped"

begin "checking where the main window is"
window_geometry "$main"
say "main window $main at $X,$Y, $WIDTH x $HEIGHT"
[ "$X" -eq 198 ] && [ "$Y" -eq 117 ] || fail "the main window is at $X,$Y, not at 198,117"
# The layout's size is the least, less a few pixels for the style's frame; fonts that draw the
# window's texts larger make it larger, but never past the screen.
[ "$WIDTH" -ge 575 ] && [ "$WIDTH" -le 1024 ] && [ "$HEIGHT" -ge 377 ] && [ "$HEIGHT" -le 768 ] ||
    fail "the main window is $WIDTH x $HEIGHT, not at least about 579 x 381 and within the screen"

begin "waiting for the main window to take the keyboard focus"
wait_until "the main window to take the keyboard focus" has_focus "$main"

close_program "$close_window" "$main"
say "passed"
