#!/bin/sh
# Builds the reader board's sketch as the Arduino IDE would, with Debian's arduino-builder and
# Arduino AVR core, for an Uno (ATmega328P at 16 MHz): DIR/orva-board.hex and .elf. Then the
# same sketch with protocol number 2, for the tests only, in DIR/protocol-2/.
#
# usage: build-firmware.sh DIR
set -eu

[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/.." && pwd)
sketch="$source_dir/firmware/orva-board/orva-board.ino"
mkdir -p "$1"
out=$(cd "$1" && pwd)

# Debian's avr-gcc 5.4 leaves DECIMAL_DIG out of C++, which the core's WString.cpp needs; its
# own value is the one the core expects.
core_fix="-DDECIMAL_DIG=__DECIMAL_DIG__"

# DIR FLAGS: the sketch built into DIR, with FLAGS added to every C++ compile.
build() {
    work="$1/work"
    mkdir -p "$work"
    log="$1/build.log"
    # The builder keeps what it compiled in work/ and compiles again only what changed.
    if ! arduino-builder -compile -warnings all \
        -hardware /usr/share/arduino-builder -hardware /usr/share/arduino/hardware \
        -tools /usr/share/arduino-builder -fqbn arduino:avr:uno -build-path "$work" \
        "-prefs=compiler.cpp.extra_flags=$core_fix $2" "$sketch" >"$log" 2>&1; then
        cat "$log" >&2
        exit 1
    fi
    # The core's own warnings are its makers'; the sketch's are errors.
    if grep -E "orva-board\.ino[^ ]*: (warning|error)" "$log" >&2; then
        echo "build-firmware.sh: the sketch has warnings (above)" >&2
        exit 1
    fi
    cp "$work/orva-board.ino.hex" "$1/orva-board.hex"
    cp "$work/orva-board.ino.elf" "$1/orva-board.elf"
}

mkdir -p "$out/protocol-2"
build "$out" "" &
first=$!
build "$out/protocol-2" "-DORVA_BOARD_PROTOCOL=2" &
second=$!
status=0
wait $first || status=1
wait $second || status=1
[ $status -eq 0 ] || exit 1
echo "build-firmware.sh: $out/orva-board.hex, $out/orva-board.elf"
