# Sourced by run.sh and bench-serial.sh, with the build folder as their first argument: builds
# the programs, takes Debian's own kernel (downloaded once into the build folder, never
# installed on this machine) and lays out the guest's files; boot_guest then boots it.
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "${1:-$src/build-hardware}" && cd "${1:-$src/build-hardware}" && pwd)
# The guest ends its cases itself after guest_seconds_limit of its own clock, which on the
# counted clock is the work's and not the host's load; the host's limit only ends a QEMU that
# hangs.
guest_seconds_limit=${GUEST_LIMIT:-600}
guest_limit=${GUEST_TIMEOUT:-1200}
now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
fail() {
    echo "test-hardware: $*" >&2
    exit 1
}
started=$(now)

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
for tool in qemu-system-x86_64 cpio apt-get dpkg-deb; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh hardware)"
done
[ -x /bin/busybox ] || fail "/bin/busybox is missing (package busybox-static)"

# The programs, with the libraries they are linked to copied beside them: libftdi1's libusb
# has no static library on Debian.
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVA_WERROR=ON -DORVA_BUILD_GUI=OFF \
    -DORVA_BOARD_SIM=ON -DCMAKE_EXE_LINKER_FLAGS= >/dev/null
programs="orva-card orva-port-check orva-file-capability orva-test-board"
cmake --build "$build" --target $programs -j"$(nproc)"

kernel=$build/kernel
mkdir -p "$kernel"
deb=$(ls "$kernel"/linux-image-*-amd64_*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
    package_name() {
        apt-cache depends linux-image-amd64 2>/dev/null |
            sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*-amd64\)$/\1/p' | head -n 1
    }
    name=$(package_name)
    if [ -z "$name" ]; then
        $sudo apt-get update -qq
        name=$(package_name)
    fi
    [ -n "$name" ] || fail "apt knows no linux-image-*-amd64 package: is a Debian archive configured?"
    (cd "$kernel" && apt-get download -q "$name") || fail "cannot download $name"
    deb=$(ls "$kernel"/linux-image-*-amd64_*.deb | head -n 1)
fi
# Only the files the guest needs, the whole tree being some 400 MB: the kernel, the parallel
# ports' three modules, then USB's and the USB-serial board's, each after those it needs; then
# the emulated boards': the gadget side (dummy_hcd's device controller, gadgetfs, and the ACM
# gadget g_serial with what it needs) and the host side's drivers.
modules="parport parport_pc ppdev usb-common usbcore usbmon xhci-hcd xhci-pci usbserial ftdi_sio
udc-core dummy_hcd gadgetfs configfs libcomposite u_serial usb_f_acm g_serial
ch341 pl2303 cp210x cdc-acm"
wanted="./boot/vmlinuz-* */parport/parport.ko* */parport/parport_pc.ko* */char/ppdev.ko*
*/usb/common/usb-common.ko* */usb/core/usbcore.ko* */usb/mon/usbmon.ko*
*/usb/host/xhci-hcd.ko* */usb/host/xhci-pci.ko*
*/usb/serial/usbserial.ko* */usb/serial/ftdi_sio.ko*
*/usb/gadget/udc/udc-core.ko* */usb/gadget/udc/dummy_hcd.ko* */usb/gadget/legacy/gadgetfs.ko*
*/fs/configfs/configfs.ko* */usb/gadget/libcomposite.ko* */usb/gadget/function/u_serial.ko*
*/usb/gadget/function/usb_f_acm.ko* */usb/gadget/legacy/g_serial.ko*
*/usb/serial/ch341.ko* */usb/serial/pl2303.ko* */usb/serial/cp210x.ko* */usb/class/cdc-acm.ko*"
unpacked=$kernel/unpacked
# Unpacked afresh for a newer package or another choice of files.
if [ ! -f "$unpacked/stamp" ] || [ "$unpacked/stamp" -ot "$deb" ] ||
    [ "$(cat "$unpacked/stamp")" != "$wanted" ]; then
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    set -f
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$unpacked" --wildcards $wanted
    set +f
    for xz in $(find "$unpacked" -name '*.ko.xz'); do xz -d "$xz"; done
    printf '%s' "$wanted" >"$unpacked/stamp"
fi
vmlinuz=$(ls "$unpacked"/boot/vmlinuz-* | head -n 1)

# The initramfs: busybox, the modules, the programs and the users; boot_guest adds the init
# script and its cases.
root=$build/initramfs
rm -rf "$root"
mkdir -p "$root/bin" "$root/lib/modules" "$root/lib/cases" "$root/etc" "$root/proc" "$root/sys" \
    "$root/dev" "$root/tmp"
chmod 1777 "$root/tmp"
cp /bin/busybox "$root/bin/"
for applet in $(/bin/busybox --list); do
    [ -e "$root/bin/$applet" ] || ln -s busybox "$root/bin/$applet"
done
for module in $modules; do
    file=$(find "$unpacked" -name "$module.ko" | head -n 1)
    [ -n "$file" ] || fail "the kernel package has no $module module"
    cp "$file" "$root/lib/modules/"
done
for program in $programs; do
    cp "$build/bin/$program" "$root/bin/"
    for library in $(ldd "$build/bin/$program" | awk '/=> \// { print $3 } /^\t\// { print $1 }'); do
        mkdir -p "$root$(dirname "$library")"
        cp -L "$library" "$root$library"
    done
done
cat >"$root/etc/passwd" <<'USERS'
root:x:0:0:root:/tmp:/bin/sh
reader:x:1000:1000:in groups lp and dialout:/tmp:/bin/sh
outsider:x:1001:1001:in neither group:/tmp:/bin/sh
USERS
cat >"$root/etc/group" <<'GROUPS'
root:x:0:
lp:x:7:reader
dialout:x:20:reader
reader:x:1000:
outsider:x:1001:
GROUPS

# boot_guest INIT [CASE...]: boots the emulated PC with INIT as its first process and each CASE
# in /lib/cases, and waits for INIT to print "@@ done" and power off. Sets log, the console
# with its line ends mended in $log.clean, and guest_seconds. guest_clock may hold QEMU's
# options for the guest's clock, guest_append words for the kernel's command line.
boot_guest() {
    cp "$1" "$root/init"
    chmod 755 "$root/init"
    shift
    rm -f "$root"/lib/cases/*
    [ $# -eq 0 ] || cp "$@" "$root/lib/cases/"
    (cd "$root" && find . | cpio -o -H newc --quiet) | gzip -1 >"$build/initramfs.cpio.gz"

    # Software emulation, with three ISA parallel ports on null backends: the board's two and
    # one at an add-in card's kind of address. Two 16550 UARTs: the console, and a second one
    # on a null backend (naming any drops QEMU's default console port). A USB host with QEMU's
    # USB-serial board, an FTDI chip, whose data go to a file: on a null backend it would never
    # attach.
    log=$build/console.log
    booted=$(now)
    set +e
    timeout "$guest_limit" qemu-system-x86_64 -nodefaults -no-user-config -display none \
        -machine pc -accel tcg ${guest_clock:-} -m 256 -no-reboot -serial mon:stdio -serial null \
        -kernel "$vmlinuz" -initrd "$build/initramfs.cpio.gz" \
        -append "console=ttyS0 panic=-1 quiet loglevel=1 orva.limit=$guest_seconds_limit ${guest_append:-}" \
        -chardev null,id=lpt1 -device isa-parallel,chardev=lpt1,iobase=0x378,irq=7 \
        -chardev null,id=lpt2 -device isa-parallel,chardev=lpt2,iobase=0x278,irq=5 \
        -chardev null,id=p2 -device isa-parallel,chardev=p2,iobase=0xd010,irq=5 \
        -device qemu-xhci,id=xhci \
        -chardev file,id=board,path="$build/usb-serial.out" \
        -device usb-serial,bus=xhci.0,chardev=board \
        </dev/null >"$log" 2>&1
    qemu_status=$?
    set -e
    guest_seconds=$(seconds_since "$booted")
    tr -d '\r' <"$log" >"$log.clean"
    if ! grep -q '^@@ done' "$log.clean"; then
        cat "$log.clean" >&2
        if grep -q '^@@ guest-limit' "$log.clean"; then
            fail "the guest's cases did not end within ${guest_seconds_limit} s of its own clock"
        fi
        fail "the guest did not finish within ${guest_limit} s here (qemu status $qemu_status)"
    fi
}
