#!/bin/sh
# Installs the Debian packages the build, the tests and the benchmarks need.
# Does nothing when everything is already there.
set -eu

packages="build-essential cmake qt6-base-dev qt6-base-dev-tools \
libgtest-dev xvfb xauth x11-utils xdotool libx11-dev \
fonts-dejavu-core clang-format"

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
