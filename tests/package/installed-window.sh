#!/bin/bash
# The installed program shows its main window with its title, and the window carries the
# application icon at each size the package installs for the desktop, up to 64 pixels: the
# window carries only the small ones, which it decodes at start; the desktop's menu and task bar
# take the larger ones from the installed files.
#
# usage: installed-window.sh PROGRAM ICON-SIZE...   (sizes as 16x16, 32x32, ...)

. "$(dirname "$0")/../smoke/smoke_lib.sh"

[ $# -ge 2 ] || { echo "usage: $0 PROGRAM ICON-SIZE..." >&2; exit 2; }
program=$1
shift
expected=$(printf '%s\n' "$@" | awk -Fx '$1 <= 64' | sort -n)

start_xvfb
start_program "$program"

begin "looking for the main window"
wait_for_window "main window titled like $MAIN_TITLE_RE" "$MAIN_TITLE_RE" normal
main=$window

window_icon_sizes() {
    xprop -id "$main" _NET_WM_ICON 2>/dev/null |
        sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' | sort -n
}

has_icon() {
    [ -n "$(window_icon_sizes)" ]
}

begin "checking the main window's icon"
wait_until "the main window to get an icon" has_icon
actual=$(window_icon_sizes)
[ "$actual" = "$expected" ] ||
    fail "the window's icon comes in sizes $(echo $actual), the package installs $(echo $expected)"
say "window icon sizes: $(echo $actual)"
say "passed"
