#!/bin/sh
# --version and --help answered on a terminal without a display, and nothing else started: with
# neither, the same start fails for want of a display.
#   information_options.sh PROGRAM VERSION
set -eu
program=$1
version=$2
name=$(basename "$program")
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}
headless() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"
}

for option in --version -v; do
    out=$(headless "$option") || fail "$option: status $?"
    [ "$out" = "$name $version" ] || fail "$option: $out"
done
# Qt's own options beside it are left alone.
out=$(headless -style fusion --version) || fail "beside a Qt option: status $?"
[ "$out" = "$name $version" ] || fail "beside a Qt option: $out"
for option in --help -h --help-all; do
    out=$(headless "$option") || fail "$option: status $?"
    case "$out" in
    *"Orva"*"-v, --version"*) ;;
    *) fail "$option: $out" ;;
    esac
done
if headless >/dev/null 2>&1; then
    fail "started without a display"
fi

[ $failures -eq 0 ] || exit 1
echo "$name: --version and --help answered"
