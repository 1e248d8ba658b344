#!/bin/bash
# The window installed by the Windows installer starts under Wine on its own X server, shows its
# main window with its title, and ends with status 0 when that window is closed.
#
# usage: installed-windows-window.sh PROGRAM
#   with ORVA_SMOKE_WINE (Wine's runner) and ORVA_SMOKE_WINE_PREFIX (the prefix it is installed in)

. "$(dirname "$0")/../smoke/smoke_lib.sh"

[ $# -eq 1 ] || { echo "usage: $0 PROGRAM" >&2; exit 2; }

program=$1

# Wine's taskkill, without /f, asks each window of the program to close, as its close button
# does; the test build's helper for that is not in the download.
close_window() {
    "$ORVA_SMOKE_WINE" "$ORVA_SMOKE_WINE_PREFIX" --display taskkill /im "$(basename "$program")" \
        >/dev/null
}

start_xvfb
start_program "$program"

begin "looking for the main window"
wait_for_window "main window titled like $MAIN_TITLE_RE" "$MAIN_TITLE_RE" normal
close_program close_window "$window"
say "passed"
