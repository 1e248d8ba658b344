#!/bin/bash
# The Makefile's targets a newcomer meets first: `make demo` and `make run` without a desktop
# say so in one line, and an install from source under a prefix comes out again without leftovers and
# without taking anything that was there before.
#
# usage: check-make-targets.sh BUILD-DIR   (a configured and built tree)

set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD-DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)

fail() {
    echo "check-make-targets: FAILED: $*" >&2
    exit 1
}
step() {
    echo "check-make-targets: $*"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/orva-make-targets.XXXXXX")
trap 'rm -rf "$work"' EXIT

for target in demo run; do
    step "make $target without a display"
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY make -C "$source_dir" --no-print-directory \
        BUILD_DIR="$work/never-built" $target >"$work/$target.out" 2>"$work/$target.err" ||
        status=$?
    [ "$status" -ne 0 ] || fail "make $target succeeded without a display"
    [ ! -s "$work/$target.out" ] || fail "make $target printed on stdout: $(cat "$work/$target.out")"
    [ "$(head -n 1 "$work/$target.err")" = \
        "make $target needs a graphical session: DISPLAY and WAYLAND_DISPLAY are not set" ] ||
        fail "make $target said: $(cat "$work/$target.err")"
    # make adds its own line naming the failed target; nothing from Qt or the build may appear.
    [ "$(grep -Evc '^make(\[[0-9]+\])?: \*\*\* ' "$work/$target.err")" -eq 1 ] ||
        fail "make $target said more: $(cat "$work/$target.err")"
    [ ! -e "$work/never-built" ] || fail "make $target built the program before finding no display"
done

step "install from source under a prefix, then uninstall"
prefix="$work/prefix"
# Things of others that were there before: a folder the install also uses, another program's
# manual page, and an empty folder.
mkdir -p "$prefix/share/man/man1" "$prefix/share/applications"
echo "another program" >"$prefix/share/man/man1/other.1"
find "$prefix" | LC_ALL=C sort >"$work/before"

"$source_dir/scripts/source-install.sh" install "$build" "$prefix" >"$work/install.out"
grep -q "^udev does not read $prefix/lib/udev/rules.d/70-orva-reader.rules: " "$work/install.out" ||
    fail "the install did not say where the udev rule must go: $(cat "$work/install.out")"
(cd "$prefix" && find . -type f ! -path ./share/man/man1/other.1 | sed 's|^\./||' | LC_ALL=C sort) \
    >"$work/installed"
diff -u "$here/expected-files.txt" "$work/installed" ||
    fail "the install under $prefix differs from tests/package/expected-files.txt (above)"
[ -x "$prefix/bin/orva-reader" ] || fail "the installed orva-reader is not executable"

# A second install over the first must not forget the folders the first one made.
"$source_dir/scripts/source-install.sh" install "$build" "$prefix" >/dev/null
"$source_dir/scripts/source-install.sh" uninstall "$build" "$prefix" >/dev/null
find "$prefix" | LC_ALL=C sort >"$work/after"
diff -u "$work/before" "$work/after" || fail "uninstall did not leave the prefix as it was (above)"
[ "$(cat "$prefix/share/man/man1/other.1")" = "another program" ] || fail "uninstall changed other.1"

status=0
"$source_dir/scripts/source-install.sh" uninstall "$build" "$prefix" 2>"$work/again.err" || status=$?
[ "$status" -ne 0 ] && grep -q 'nothing to uninstall' "$work/again.err" ||
    fail "a second uninstall did not say that nothing is installed"

step "two installs under two prefixes from one build, each uninstalled"
for where in first second; do
    "$source_dir/scripts/source-install.sh" install "$build" "$work/$where" >/dev/null
done
for where in first second; do
    "$source_dir/scripts/source-install.sh" uninstall "$build" "$work/$where" >/dev/null ||
        fail "the $where prefix's install could not be uninstalled"
    [ -z "$(find "$work/$where" -type f 2>/dev/null)" ] ||
        fail "uninstall left files under the $where prefix: $(find "$work/$where" -type f)"
done
step "passed"
