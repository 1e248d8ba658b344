#!/bin/bash
# The window starts without loading an image plug-in: its pictures are all PNG files, which Qt
# reads itself, and detecting their format would load the JPEG, GIF and ICO plug-ins and their
# libraries first.
#
# usage: image_plugins.sh PROGRAM CLOSE-WINDOW-HELPER

. "$(dirname "$0")/smoke_lib.sh"

[ $# -eq 2 ] || { echo "usage: $0 PROGRAM CLOSE-WINDOW-HELPER" >&2; exit 2; }
program=$1
close_window=$2

start_xvfb
start_program "$program"

begin "looking for the main window"
wait_for_window "main window titled like $MAIN_TITLE_RE" "$MAIN_TITLE_RE" normal
main=$window
wait_until "the main window to take the keyboard focus" has_focus "$main"

begin "reading which libraries the program has loaded"
libraries=$(awk '{ print $6 }' "/proc/$app_pid/maps" | sort -u)
grep -q 'libQt[0-9]*Gui' <<<"$libraries" || fail "no Qt library among the program's mappings"
plugins=$(grep '/imageformats/' <<<"$libraries")
[ -z "$plugins" ] || fail "image plug-ins loaded at start-up: $(echo $plugins)"

close_program "$close_window" "$main"
say "passed"
