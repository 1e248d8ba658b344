#!/bin/sh
# Renders the SVG sources in resources/pictures/src to the PNGs the program
# loads. The PNGs are committed, so this is only needed after editing an SVG.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
src="$here/resources/pictures/src"
out="$here/resources/pictures"

if ! command -v rsvg-convert >/dev/null 2>&1; then
    if [ "$(id -u)" -eq 0 ]; then
        sudo=""
    else
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        librsvg2-bin fonts-dejavu-core
fi

# Each picture is drawn at its final pixel size; name -> width x height.
size() {
    case "$1" in
        banner) echo "382 87" ;;
        logo) echo "120 26" ;;
        wiring) echo "531 324" ;;
        read_card | read_card_disabled | folder_open | document) echo "16 16" ;;
        *) return 1 ;;
    esac
}

for svg in "$src"/*.svg; do
    name=$(basename "$svg" .svg)
    if ! wh=$(size "$name"); then
        echo "draw-pictures: no size known for $name.svg" >&2
        exit 1
    fi
    set -- $wh
    rsvg-convert -w "$1" -h "$2" -o "$out/$name.png" "$svg"
    echo "$out/$name.png ${1}x$2"
done
