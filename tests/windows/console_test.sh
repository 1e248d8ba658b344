#!/bin/sh
# orva-card.exe in a console, which Wine gives a program started on a terminal: a name with
# letters outside the ANSI code page prints as those letters, and the console's own code page
# comes back at the end (orva-console-tests.exe).
# console_test.sh WINE_RUN PREFIX ORVA_CARD_EXE CONSOLE_TESTS_EXE WORK_FOLDER
set -u
run=$1 prefix=$2 program=$3 tests=$4 work=$5/console
rm -rf "$work" && mkdir -p "$work" || exit 1
name="$work/čitač-ключ.ocb"

in_console() { # OUTPUT COMMAND...: runs the command on a terminal of its own
    out=$1
    shift
    LC_ALL=C.UTF-8 script -qec "$*" "$out.raw" >/dev/null 2>&1 </dev/null
    status=$?
    # The console draws with escape sequences; only the letters count here.
    sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$out.raw" | tr -d '\r' >"$out"
}

failed=0
in_console "$work/missing" "$run" "$prefix" "$program" show "$name"
if [ "$status" -ne 4 ] || ! grep -q -F "$name" "$work/missing"; then
    echo "the missing file's name did not print as its letters (status $status):"
    cat "$work/missing"
    failed=1
fi
in_console "$work/tests" "$run" "$prefix" "$tests"
if [ "$status" -ne 0 ] || ! grep -q PASSED "$work/tests"; then
    echo "orva-console-tests failed in a console (status $status):"
    cat "$work/tests"
    failed=1
fi
exit $failed
