#!/bin/sh
# The window's texts-fit tests in the fonts Wine itself gives the windows platform, on an Xvfb
# of their own and in a copy of the prepared prefix: a prefix's programs share one desktop, and
# so one X server, which the suites running beside this one would otherwise hold.
# usage: texts_fit.sh WINE-RUN PREFIX GUI-TESTS
set -eu
[ $# -eq 3 ] || { echo "usage: $0 WINE-RUN PREFIX GUI-TESTS" >&2; exit 2; }
wine_run=$1
work=$(mktemp -d)
trap '"$wine_run" "$work/wineprefix" --finish >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
cp -a "$2" "$work/wineprefix"
"$(dirname "$0")/../../scripts/with-xvfb.sh" "$wine_run" "$work/wineprefix" --display "$3" \
    -platform windows --gtest_filter='TextsFit.*'
