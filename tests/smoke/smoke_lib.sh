# Sourced by the smoke tests: a private X server with no window manager, the program under it,
# finding and driving its windows, and cleaning up whatever happens. Every wait is bounded; a
# failure names the step it was at and leaves a screenshot in the working folder.
# A Windows program runs under Wine when ORVA_SMOKE_WINE names Wine's runner and
# ORVA_SMOKE_WINE_PREFIX a prepared prefix: in a copy of that prefix of its own, as a prefix's
# programs share one desktop and so one X server.

set -u

MAIN_TITLE_RE='^Citac Orva Chip kartice ver\.1\.8\. Build2\.0$'
# Seconds for any one thing to happen; sanitizer builds are slow to start, and Wine slower.
if [ -n "${ORVA_SMOKE_WINE:-}" ]; then
    WAIT_SECONDS=${ORVA_SMOKE_WAIT:-60}
else
    WAIT_SECONDS=${ORVA_SMOKE_WAIT:-20}
fi

smoke_name=$(basename "$0" .sh)
step="setting up"
xvfb_pid=""
app_pid=""
app_status=""
app_name=""
window=""
screenshot_file="$PWD/smoke-$smoke_name-failure.png"
rm -f "$screenshot_file"

work=$(mktemp -d "${TMPDIR:-/tmp}/orva-smoke-$smoke_name.XXXXXX") || exit 1

say() {
    printf '%s: %s\n' "$smoke_name" "$*"
}

started_at=$(date +%s.%N)

# begin WHAT: names the step that a failure will report, and logs it with the time so far.
begin() {
    step=$1
    awk -v name="$smoke_name" -v now="$(date +%s.%N)" -v start="$started_at" -v what="$step" \
        'BEGIN { printf "%s: [%5.1fs] %s\n", name, now - start, what }'
}

# True while the process exists and has not ended; an ended child stays a zombie until waited.
is_running() {
    local state
    [ -n "$1" ] || return 1
    state=$(sed 's/.*) //; s/ .*//' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

stop_process() {
    local pid=$1 tries=0
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null
    while is_running "$pid" && [ "$tries" -lt 50 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

cleanup() {
    local status=$?
    trap - EXIT
    stop_process "$app_pid"
    if [ -d "$work/wineprefix" ]; then
        "$ORVA_SMOKE_WINE" "$work/wineprefix" --finish
    fi
    stop_process "$xvfb_pid"
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The program's visible windows. Under Wine they are told by their class, the program's file
# name, as the program runs below the runner that waits for its exit status.
program_windows() {
    if [ -n "${ORVA_SMOKE_WINE:-}" ]; then
        xdotool search --onlyvisible --classname "^$(printf '%s' "$app_name" | sed 's/[.]/[.]/g')\$"
    else
        xdotool search --onlyvisible --pid "$app_pid"
    fi 2>/dev/null
}

describe_windows() {
    local w
    [ -n "${DISPLAY:-}" ] && [ -n "$app_pid" ] || return 0
    say "the program's visible windows:"
    for w in $(program_windows); do
        printf '  %s "%s" %s\n' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)" \
            "$(xwininfo -id "$w" 2>/dev/null | sed -n 's/^ *-geometry //p')"
    done
    say "keyboard focus: $(xdotool getwindowfocus 2>/dev/null || echo none)"
}

screenshot() {
    [ -n "${DISPLAY:-}" ] || return 0
    if command -v import >/dev/null 2>&1 &&
        timeout 10 import -display "$DISPLAY" -window root "$screenshot_file" 2>/dev/null; then
        say "screenshot: $screenshot_file"
    else
        say "no screenshot taken (it needs ImageMagick's import)"
    fi
}

fail() {
    say "FAILED while $step: $*"
    describe_windows
    screenshot
    if [ -s "$work/app.log" ]; then
        say "the program's output:"
        sed 's/^/  | /' "$work/app.log"
    fi
    if [ -n "$xvfb_pid" ] && ! is_running "$xvfb_pid" && [ -s "$work/xvfb.log" ]; then
        say "Xvfb ended; its output:"
        sed 's/^/  | /' "$work/xvfb.log"
    fi
    exit 1
}

# wait_until WHAT COMMAND...: polls the command until it succeeds, fails after WAIT_SECONDS.
wait_until() {
    local what=$1 deadline
    shift
    deadline=$(($(date +%s) + WAIT_SECONDS))
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "timed out after ${WAIT_SECONDS}s waiting for $what"
        sleep 0.1
    done
}

need() {
    command -v "$1" >/dev/null 2>&1 || fail "$1 is not installed"
}

start_xvfb() {
    begin "starting Xvfb"
    need Xvfb
    need xdotool
    need xwininfo
    need xdpyinfo
    : >"$work/display"
    # -displayfd picks a free display number and writes it once the server takes clients.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$work/display" >"$work/xvfb.log" 2>&1 </dev/null &
    xvfb_pid=$!
    wait_until "Xvfb to report its display" test -s "$work/display"
    DISPLAY=":$(tr -dc 0-9 <"$work/display")"
    export DISPLAY
    wait_until "Xvfb on $DISPLAY to answer" xdpyinfo_quiet
}

xdpyinfo_quiet() {
    xdpyinfo >/dev/null 2>&1
}

# The program gets a home of its own, so no settings of the user's or of an earlier run (a
# file dialog's last folder, say) change what it does, and nothing is left behind.
start_program() {
    begin "starting $(basename "$1")"
    if [ -n "${ORVA_SMOKE_WINE:-}" ]; then
        [ -f "$1" ] || fail "no such Windows program: $1"
    else
        [ -x "$1" ] || fail "not an executable program: $1"
    fi
    mkdir -p "$work/home" "$work/runtime"
    chmod 700 "$work/runtime"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
    # Nor a desktop message bus: its bus would let its services take part, and a failed
    # attempt to find one leaks inside libdbus, which sanitizer builds report at exit.
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    unset WAYLAND_DISPLAY SESSION_MANAGER QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE \
        QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI
    if [ -n "${ORVA_SMOKE_WINE:-}" ]; then
        cp -a "$ORVA_SMOKE_WINE_PREFIX" "$work/wineprefix" || fail "cannot copy the Wine prefix"
        # The helpers that drive the program's windows run in its prefix.
        export ORVA_SMOKE_WINE_PREFIX="$work/wineprefix"
        "$ORVA_SMOKE_WINE" "$work/wineprefix" --display --status "$1" >"$work/app.log" 2>&1 \
            </dev/null &
    else
        "$1" >"$work/app.log" 2>&1 </dev/null &
    fi
    app_pid=$!
    app_name=$(basename "$1")
}

# The text on the clipboard of the program's Wine prefix, with plain line ends.
wine_clipboard() {
    "$ORVA_SMOKE_WINE" "$ORVA_SMOKE_WINE_PREFIX" --display "$ORVA_SMOKE_WINE_WINDOW" clipboard |
        tr -d '\r'
}

# The name the program takes for a file: under Wine, the Windows name of the path.
program_path() {
    if [ -n "${ORVA_SMOKE_WINE:-}" ]; then
        printf 'Z:%s' "$1" | tr / '\\'
    else
        printf '%s' "$1"
    fi
}

program_alive() {
    is_running "$app_pid" && return 0
    wait "$app_pid" 2>/dev/null
    fail "the program ended (exit status $?)"
}

override_redirect() {
    xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Override Redirect State: //p'
}

is_viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# wait_for_window WHAT TITLE-REGEX normal|popup: sets $window to a visible window of the
# program with that title. Popups (menus, completion lists) bypass the window manager and are
# told apart by that, as several windows share the program's name as their title.
wait_for_window() {
    local what=$1 re=$2 kind=$3 deadline w title wanted=no
    [ "$kind" = popup ] && wanted=yes
    deadline=$(($(date +%s) + WAIT_SECONDS))
    window=""
    while :; do
        program_alive
        for w in $(program_windows); do
            [ "$(override_redirect "$w")" = "$wanted" ] || continue
            title=$(xdotool getwindowname "$w" 2>/dev/null) || continue
            if [[ $title =~ $re ]]; then
                window=$w
                return 0
            fi
        done
        [ "$(date +%s)" -lt "$deadline" ] || fail "no $what appeared within ${WAIT_SECONDS}s"
        sleep 0.1
    done
}

window_gone() {
    ! is_viewable "$1"
}

wait_gone() {
    wait_until "the $1 to close" window_gone "$2"
}

has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# Without a window manager a new window may not get the keys: give it the focus and make sure.
focus_window() {
    timeout 5 xdotool windowfocus --sync "$1" >/dev/null 2>&1
    wait_until "the keyboard focus to reach window $1" has_focus "$1"
}

# The main window takes the keyboard focus by itself on a bare X server; Wine leaves that to a
# window manager, so under Wine the test gives it, as one would.
wait_for_main_focus() {
    if [ -n "${ORVA_SMOKE_WINE:-}" ]; then
        focus_window "$1"
    else
        wait_until "the main window to take the keyboard focus" has_focus "$1"
    fi
}

# Sets X, Y, WIDTH and HEIGHT to the window's place on the screen and its size.
window_geometry() {
    local line
    X="" Y="" WIDTH="" HEIGHT=""
    while IFS= read -r line; do
        case $line in
        X=* | Y=* | WIDTH=* | HEIGHT=*) eval "${line%%=*}=\${line#*=}" ;;
        esac
    done < <(xdotool getwindowgeometry --shell "$1" 2>/dev/null)
    [ -n "$X" ] && [ -n "$Y" ] && [ -n "$WIDTH" ] && [ -n "$HEIGHT" ] ||
        fail "cannot read the geometry of window $1"
}

# click SCREEN-X SCREEN-Y BUTTON. The pause lets the program see the pointer arrive first.
click() {
    xdotool mousemove "$1" "$2" sleep 0.2 click "$3"
}

# Where the Program tab's page starts inside the main window, measured from a screenshot.
PAGE_X=2
PAGE_Y=25

# click_page PAGE-X PAGE-Y BUTTON: presses a point of the main window's page; needs $main_x and
# $main_y, the window's place on the screen.
click_page() {
    click $((main_x + PAGE_X + $1)) $((main_y + PAGE_Y + $2)) "$3"
}

# find_main_window: sets $main to the program's main window and $main_x, $main_y to its place
# on the screen, once it has the keyboard focus; the window sets up its grid when it first
# becomes active, which follows the focus.
find_main_window() {
    begin "looking for the main window"
    wait_for_window "main window titled like $MAIN_TITLE_RE" "$MAIN_TITLE_RE" normal
    main=$window
    window_geometry "$main"
    main_x=$X
    main_y=$Y
    wait_for_main_focus "$main"
}

# click_read_card: the Read card button, on the Program tab's page.
click_read_card() {
    click_page $((448 + 52)) $((280 + 12)) 1
}

# grid_menu ITEM-NUMBER: right-clicks a data cell of the grid and picks the menu's nth entry.
grid_menu() {
    local menu
    # Cell 4,4 of the grid at 9,8, whose cells are 61 x 21.
    click_page $((9 + 61 * 4 + 30)) $((8 + 21 * 4 + 10)) 3
    wait_for_window "context menu of the grid" '' popup
    menu=$window
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
    wait_gone "context menu" "$menu"
}

# grid_picture WINDOW: a digest of the grid's data cells in the main window, where the Program
# tab's page starts at 2,25, the grid at 9,8 on it, and the data after one fixed row and column
# of 61 x 21 cells; "blank" while they are empty. Needs $window_digest, the helper that reads a
# part of a window.
grid_picture() {
    "$window_digest" "$1" 72 54 488 168
}

grid_differs() {
    local now
    now=$(grid_picture "$1") || fail "cannot read the grid of window $1"
    [ "$now" != "$2" ]
}

# wait_for_grid WHAT WINDOW DIGEST: waits until the grid shows something other than before;
# "blank" stands for a grid of empty cells, or one not drawn yet.
wait_for_grid() {
    wait_until "$1" grid_differs "$2" "$3"
}

# write_hex FILE HEX-BYTE...
write_hex() {
    local file=$1 byte
    shift
    for byte in "$@"; do
        printf "\\$(printf %03o "0x$byte")"
    done >"$file"
}

# write_demo_card FILE: the 64 bytes of the demo card that the demo programs read.
write_demo_card() {
    local bytes="D2 4B 31 07 20 26 5E 9A FF FE C0 F8 FC FF FF FF 11 04 26 A5 3C 00 7E 81"
    # shellcheck disable=SC2046,SC2086
    write_hex "$1" $bytes $(for _ in $(seq 40); do printf 'FF '; done)
}

same_file() {
    cmp -s "$1" "$2"
}

# expect_file EXPECTED ACTUAL WHAT: waits for the saved file and compares it byte for byte.
expect_file() {
    local deadline
    deadline=$(($(date +%s) + WAIT_SECONDS))
    until same_file "$1" "$2"; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            if [ -e "$2" ]; then
                say "expected $3:"
                od -An -tx1 "$1"
                say "but $2 holds:"
                od -An -tx1 "$2"
                fail "$2 does not hold $3"
            fi
            say "files in $(dirname "$2"): $(ls -A "$(dirname "$2")" | tr '\n' ' ')"
            fail "$2 was not written"
        fi
        sleep 0.1
    done
}

# close_program CLOSE-WINDOW-HELPER WINDOW: closes the window as a user would and expects the
# program to end by itself with status 0.
close_program() {
    begin "closing the main window"
    "$1" "$2" || fail "could not ask the main window to close"
    wait_until "the program to end after its window closed" not_running
    wait "$app_pid"
    app_status=$?
    app_pid=""
    [ "$app_status" -eq 0 ] || fail "the program ended with exit status $app_status"
}

not_running() {
    ! is_running "$app_pid"
}
