#!/bin/sh
# Installs the Debian packages a target needs; does nothing when they are already there.
# Without arguments: what the build and `make test` need. Each argument adds a group:
#   qt5       the build against Qt 5.15
#   windows   the cross build for Windows, the Qt for Windows it builds, Wine to run its tests
#             and NSIS for its installer
#   hardware  the emulated PC that tests the port access on a real kernel, the simulated chip
#             that runs the reader board's firmware there, and strace, which counts a serial
#             read's system calls in it for `make bench`
#   package   building the Debian package
#   package-check  the checkers of `make test-package`
#   pictures  redrawing the pictures from their SVG sources
#   board     building the reader board's firmware as the Arduino IDE does, and the simulated
#             chip that its tests run it in
set -eu

packages="build-essential cmake qt6-base-dev qt6-base-dev-tools \
libgtest-dev xvfb xauth x11-utils xdotool libx11-dev \
fonts-dejavu-core clang-format libcli11-dev nlohmann-json3-dev locales libcap-dev dbus-daemon \
ccache libacl1-dev libattr1-dev acl attr libftdi1-dev pkg-config"

for group in "$@"; do
    case "$group" in
    qt5) packages="$packages qtbase5-dev qtbase5-dev-tools" ;;
    windows) packages="$packages g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest \
wine wine64 fonts-wine dpkg-dev ninja-build nsis" ;;
    hardware) packages="$packages qemu-system-x86 busybox-static cpio strace libsimavr-dev \
libelf-dev" ;;
    package) packages="$packages dpkg-dev file" ;;
    package-check) packages="$packages lintian desktop-file-utils appstream man-db" ;;
    pictures) packages="$packages librsvg2-bin icoutils" ;;
    board) packages="$packages arduino-builder arduino-core-avr gcc-avr avr-libc libsimavr-dev \
libelf-dev" ;;
    *)
        echo "install-deps.sh: unknown group '$group'" >&2
        exit 2
        ;;
    esac
done

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    sudo=""
else
    sudo="sudo"
fi
echo "Installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
