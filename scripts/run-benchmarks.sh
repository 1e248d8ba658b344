#!/bin/sh
# Prints the program's speed and memory figures against their targets.
set -eu
bin="${1:-build}/bin"
echo "== read cycle"
"$bin/orva-bench-read-cycle"
# A read through the USB-serial board of test-hardware's emulated PC, where its tools are.
echo "== one read through a serial port, in the emulated PC of make test-hardware"
if command -v qemu-system-x86_64 >/dev/null && command -v strace >/dev/null &&
    [ -x /bin/busybox ]; then
    "$(dirname "$0")/../tests/hardware/bench-serial.sh" "${4:-build-hardware}"
else
    echo "   skipped: qemu-system-x86_64, strace or busybox is missing" \
        "(scripts/install-deps.sh hardware)"
fi
echo "== orva-card process times"
"$bin/orva-bench-cli" "$bin/orva-card"
echo "== grid views"
QT_QPA_PLATFORM=offscreen "$bin/orva-bench-views"
# Inside a session bus and a runtime folder of its own, as on a desktop: without a bus, each
# program's first accessibility check would start one and wait for it.
echo "== start-up and memory of orva-reader against an empty window, a window with one label and"
echo "   the floor window (its widgets without its logic); Xvfb, D-Bus session"
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb dbus-run-session -- "$(dirname "$0")/with-xvfb.sh" \
    "$bin/orva-bench-startup" "${ORVA_BENCH_ROUNDS:-21}" "$bin/orva-reader" \
    "$bin/orva-bench-bare-window" \
    --within 1.12 3.8 "$bin/orva-bench-bare-text-window" \
    --within 1.03 0.3 "$bin/orva-bench-floor-window"

# The Windows programs, when a Windows tree has been built (make test-windows, make
# package-windows): start-up under Wine against the floor window built with the same Qt, each
# through a launcher named for it, with the prefix's Wine server already running as on a
# desktop; and the sizes of the programs and of the download.
windows="${2:-build-windows}"
windows_package="${3:-build-package-windows}"
if [ -f "$windows/bin/orva-reader.exe" ] && [ -f "$windows/bin/orva-bench-floor-window.exe" ]; then
    echo "== start-up and memory of orva-reader.exe against the floor window, both under Wine; Xvfb"
    wine_run="$(cd "$(dirname "$0")" && pwd)/run-under-wine.sh"
    mkdir "$runtime/launchers"
    for program in orva-reader orva-bench-floor-window; do
        printf '#!/bin/sh\nexec "%s" "%s" --display "%s"\n' "$wine_run" "$runtime/wineprefix" \
            "$(cd "$windows/bin" && pwd)/$program.exe" >"$runtime/launchers/$program.exe"
        chmod +x "$runtime/launchers/$program.exe"
    done
    "$wine_run" "$runtime/wineprefix" --prepare
    "$(dirname "$0")/with-xvfb.sh" sh -c '"$1" "$2" --display --serve &&
        "$3" "$4" "$5/orva-reader.exe" "$5/orva-bench-floor-window.exe"; status=$?
        "$1" "$2" --finish; exit $status' sh "$wine_run" "$runtime/wineprefix" \
        "$bin/orva-bench-startup" "${ORVA_BENCH_ROUNDS:-21}" "$runtime/launchers"
else
    echo "== start-up under Wine: skipped, $windows holds no built orva-reader.exe (make test-windows)"
fi
echo "== sizes of the Windows programs and download"
for file in "$windows/bin/orva-reader.exe" "$windows/bin/orva-reader-demo.exe" \
    "$windows/bin/orva-card.exe" "$windows_package"/download/*/orva-reader.exe \
    "$windows_package"/download/*/orva-card.exe "$windows_package"/orva-reader-*-win64.zip \
    "$windows_package"/orva-reader-*-win64-setup.exe; do
    if [ -f "$file" ]; then
        printf '  %-60s %6.1f MiB\n' "$file" "$(stat -c %s "$file" | awk '{ print $1 / 1048576 }')"
    fi
done
