#!/bin/sh
# Makes the Windows download from a built tree: orva-reader-VERSION-win64.zip and
# orva-reader-VERSION-win64-setup.exe, beside the tree's programs in its top folder.
# usage: make-download.sh BUILD-DIR
set -eu
[ $# -eq 1 ] || { echo "usage: $0 BUILD-DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "make-download: $build is not a configured tree" >&2; exit 1; }
name=orva-reader-$version-win64
stage=$build/download/$name
rm -rf "$build/download" "$build/$name.zip" "$build/$name-setup.exe"
mkdir -p "$stage"

for program in orva-reader orva-reader-demo orva-card; do
    x86_64-w64-mingw32-strip -o "$stage/$program.exe" "$build/bin/$program.exe"
done
# Windows line ends, so that every Notepad shows the text as lines.
sed 's/$/\r/' "$here/README.txt" >"$stage/README.txt"
sed 's/$/\r/' "$source_dir/LICENSE" >"$stage/LICENSE.txt"
cp "$source_dir/resources/pictures/wiring.png" "$source_dir/docs/serial-wiring.svg" \
    "$source_dir/docs/board-wiring.svg" "$stage/"
# The reader board's sketch, as the Arduino IDE opens it, and its firmware (`make firmware`).
firmware=$(sed -n 's/^ORVA_BOARD_FIRMWARE_DIR:PATH=//p' "$build/CMakeCache.txt")
mkdir -p "$stage/board/orva-board"
cp "$source_dir/firmware/orva-board/orva-board.ino" "$source_dir/firmware/orva-board/board_version.h" \
    "$stage/board/orva-board/"
cp "$firmware/orva-board.hex" "$stage/board/"

(cd "$build/download" && cmake -E tar cf "$build/$name.zip" --format=zip "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$build/$name-setup.exe" \
    -DICON="$source_dir/resources/icons/org.example.OrvaReader.ico" "$here/orva-reader.nsi"
for file in "$build/$name.zip" "$build/$name-setup.exe"; do
    echo "make-download: $file, $(($(stat -c %s "$file") / 1024)) KiB"
done
