#!/bin/sh
# Builds the static Qt for 64-bit Windows that the window's Windows build links, once per machine,
# from Debian's source of the Qt the Linux build uses, with that Qt as the cross build's tools.
#   build-qt-windows.sh            builds it unless it is there, then prints its folder
#   build-qt-windows.sh --prefix   only prints the folder it is (or would be) in
# The folder is ORVA_QT_WINDOWS, or one under ~/.cache/orva-reader named for the Qt version and
# the options below, so that changing either builds a new one beside the old. The script marks
# each folder it makes and removes no other: a folder that holds files and no mark is refused.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)

version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
upstream=${version%%+*}

# Core, Gui and Widgets with the windows platform, the offscreen one for tests and Test; nothing
# the window does not use. Debian's repacked source has no wintab, which the tablet code needs.
options="-release -static -static-runtime -xplatform win32-g++ -qt-host-path /usr \
-nomake examples -nomake tests -accessibility \
-qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -qt-freetype -no-libjpeg -no-gif \
-no-opengl -no-feature-vulkan -no-dbus -no-icu -no-feature-zstd -no-feature-tabletevent \
-no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent \
-no-feature-printsupport"
key=$(printf '%s' "$options" | sha256sum | cut -c1-12)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/orva-reader
prefix=${ORVA_QT_WINDOWS:-$cache/qt-$upstream-win64-$key}

if [ "${1:-}" = --prefix ]; then
    echo "$prefix"
    exit 0
fi
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

say() { echo "build-qt-windows: $*" >&2; }
mark=.made-by-build-qt-windows
# Empties a folder this script made before (an unfinished build), or makes a new one, and marks
# it as the script's own; a folder of anyone else's is left as it is.
take_folder() {
    if [ -f "$1/$mark" ]; then
        rm -rf "$1"
    elif [ -e "$1" ] && { [ ! -d "$1" ] || [ -n "$(ls -A "$1")" ]; }; then
        say "$1 is not a folder this script made and not an empty one; it is left as it is"
        say "set ORVA_QT_WINDOWS to a new or empty folder, or remove this one yourself"
        exit 1
    fi
    mkdir -p "$1"
    : >"$1/$mark"
}
work=$cache/work-qt-$upstream-win64-$key
take_folder "$prefix"
take_folder "$work"

start=$(date +%s)
say "building Qt $upstream for Windows into $prefix"
say "the first build takes half an hour or more on two cores; later ones find it there"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.list.d"

# A private apt configuration: the machine's own sources, each also for source packages, with
# lists and downloads of its own, so that the system's apt state is left as it is.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
done >"$work/apt/sources.list"
for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] || continue
    sed 's/^Types:.*\<deb\>.*/Types: deb-src/' "$sources" >"$work/apt/sources.list.d/${sources##*/}"
done
private_apt() {
    apt-get -q -o Dir::Etc::SourceList="$work/apt/sources.list" \
        -o Dir::Etc::SourceParts="$work/apt/sources.list.d" \
        -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" \
        -o APT::Sandbox::User="$(id -un)" "$@"
}
say "fetching the source of qt6-base $version"
private_apt update >/dev/null
(cd "$work" && private_apt source --only-source "qt6-base=$version" >/dev/null)
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')

say "configuring"
mkdir -p "$work/build"
cd "$work/build"
# shellcheck disable=SC2086 # the options are words
"$source_dir/configure" -prefix "$prefix" $options -ccache -- -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >configure.log 2>&1 || {
    tail -n 40 configure.log >&2
    say "configure failed; its log is $work/build/configure.log"
    exit 1
}

say "compiling"
# Ninja's line per file, a thousand of them, shown as one line per tenth of the way; anything
# else it prints (a failing compile's command and errors) is shown as it comes.
show_progress() {
    awk '/^\[[0-9]+\/[0-9]+\] / {
             split(substr($1, 2, length($1) - 2), step, "/")
             tenth = int(step[1] * 10 / step[2])
             if (tenth > shown) {
                 shown = tenth
                 printf "build-qt-windows: compiled %d of %d\n", step[1], step[2]
                 fflush()
             }
             next
         }
         { print; fflush() }'
}
# Qt compiles most of its files against a precompiled header, which ccache passes by unless it
# is told to trust such headers: without this, a rebuild takes as long as the first build.
compiled=$work/build/compiled
{
    if CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime \
        nice cmake --build . --parallel "${JOBS:-$(nproc)}"; then
        echo yes >"$compiled"
    fi
} | show_progress >&2
[ -f "$compiled" ] || {
    say "compiling failed; the build is in $work/build"
    exit 1
}
cmake --install . >/dev/null
touch "$prefix/.complete"
cd /
rm -rf "$work"
say "done in $(($(date +%s) - start)) s"
echo "$prefix"
