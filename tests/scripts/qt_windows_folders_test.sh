#!/bin/sh
# scripts/build-qt-windows.sh removes only folders it made itself: a folder of anyone else's
# given as ORVA_QT_WINDOWS is refused and left whole, an unfinished one of its own is emptied.
# The build itself is stopped at its first download by an apt-get that fails, so no case
# fetches or compiles anything.
#
# usage: qt_windows_folders_test.sh SCRIPT
set -u
script=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/orva-qt-folders.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
printf '#!/bin/sh\necho "apt-get: stopped by the test" >&2\nexit 100\n' >"$work/bin/apt-get"
chmod +x "$work/bin/apt-get"
failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
# Runs the script on ORVA_QT_WINDOWS=$1 with a cache of the test's own; its stderr in $work/said.
build() {
    PATH="$work/bin:$PATH" XDG_CACHE_HOME="$work/cache" ORVA_QT_WINDOWS=$1 \
        sh "$script" >/dev/null 2>"$work/said"
}

# A folder of the user's, with files in it.
mkdir -p "$work/own/sub"
echo keep >"$work/own/notes.txt"
echo keep >"$work/own/sub/more.txt"
if build "$work/own"; then fail "a folder of the user's was taken"; fi
grep -q 'is not a folder this script made' "$work/said" || fail "no refusal said: $(cat "$work/said")"
[ "$(cat "$work/own/notes.txt" "$work/own/sub/more.txt")" = "keep
keep" ] || fail "the user's files were changed"
[ "$(ls -A "$work/own")" = "notes.txt
sub" ] || fail "the user's folder holds $(ls -A "$work/own")"
grep -q 'stopped by the test' "$work/said" && fail "the build went on past the refusal"
[ -e "$work/cache" ] && fail "a refused build made its work folder"

# A file, not a folder.
echo keep >"$work/file"
if build "$work/file"; then fail "a file was taken as the folder"; fi
[ "$(cat "$work/file")" = keep ] || fail "the file was changed"

# An unfinished build of the script's own: its leftovers go, its mark stays.
mkdir -p "$work/unfinished/lib"
: >"$work/unfinished/.made-by-build-qt-windows"
echo old >"$work/unfinished/lib/half-built.a"
build "$work/unfinished"
grep -q 'stopped by the test' "$work/said" || fail "the script's own folder was not taken: $(cat "$work/said")"
[ "$(ls -A "$work/unfinished")" = .made-by-build-qt-windows ] ||
    fail "the unfinished folder holds $(ls -A "$work/unfinished")"

# An empty folder and a new one are taken and marked.
mkdir "$work/empty"
for folder in "$work/empty" "$work/new/qt"; do
    build "$folder"
    grep -q 'stopped by the test' "$work/said" || fail "$folder was not taken: $(cat "$work/said")"
    [ -f "$folder/.made-by-build-qt-windows" ] || fail "$folder was not marked"
done

[ "$failures" -eq 0 ] || exit 1
echo "1 passed, 0 failed"
