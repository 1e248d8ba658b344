#!/bin/sh
# The window's tests through the reader board's firmware in the simulated chip, on an ACM port as
# an Uno's: a board that reads, then one that never answers.
#   window_through_board.sh ORVA_BOARD_SIM FIRMWARE_DIR ORVA_BOARD_WINDOW_TESTS
set -eu
board_sim=$1
firmware=$2
window_tests=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
board_work=$work
trap 'board_stop; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

. "$here/simulated_board.sh"

# window FAULT TEST: the window's TEST on a board with FAULT ("" for none).
window() {
    board_start "$firmware/orva-board.elf" "$1"
    status=0
    ORVA_BOARD_CARD=$work/card.ocb "$here/as-acm-port.sh" "$pty" "$window_tests" \
        --gtest_filter="BoardWindow.$2" >"$work/out" 2>&1 || status=$?
    cat "$work/out"
    # A filter that matches nothing passes too: the test must have run.
    [ $status -eq 0 ] && grep -q '^\[  PASSED  \] 1 test\.' "$work/out" || fail "$2"
    board_stop
}
window "" ReadsTheCardExactlyTwiceWithItsCredit
window silent ABoardThatNeverAnswersLeavesTheImage

[ $failures -eq 0 ] || exit 1
echo "the window through the board: all cases passed"
