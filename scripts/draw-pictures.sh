#!/bin/sh
# Renders the SVG sources in resources/pictures/src to the PNGs the program
# loads, and the application icon to its hicolor sizes and to the Windows programs' icon. They
# are committed, so this is only needed after editing an SVG. Needs rsvg-convert (librsvg2-bin)
# and icotool (icoutils).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
src="$here/resources/pictures/src"
out="$here/resources/pictures"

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

# The serial and reader boards' wirings: the README's drawings, at the parallel wiring's width for
# the window's Hardware Help tab.
for board in serial board; do
    rsvg-convert -w 531 -h 332 -o "$out/${board}_wiring.png" "$here/docs/$board-wiring.svg"
    echo "$out/${board}_wiring.png 531x332"
done

# The application icon: the window's own icon and the desktop's, one PNG per size.
icon_name=org.example.OrvaReader
icons="$here/resources/icons"
for px in 16 32 48 64 128 256; do
    mkdir -p "$icons/hicolor/${px}x$px/apps"
    rsvg-convert -w "$px" -h "$px" -o "$icons/hicolor/${px}x$px/apps/$icon_name.png" "$icons/$icon_name.svg"
    echo "$icons/hicolor/${px}x$px/apps/$icon_name.png ${px}x$px"
done

# The Windows programs' icon, from the same PNGs; the largest size kept as PNG inside, as
# Windows expects.
sizes=$icons/hicolor/%s/apps/$icon_name.png
icotool -c -o "$icons/$icon_name.ico" "$(printf "$sizes" 16x16)" "$(printf "$sizes" 32x32)" \
    "$(printf "$sizes" 48x48)" -r "$(printf "$sizes" 256x256)"
echo "$icons/$icon_name.ico 16, 32, 48, 256"
