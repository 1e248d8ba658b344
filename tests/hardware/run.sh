#!/bin/sh
# Boots Debian's own kernel on an emulated PC with three parallel ports, runs the port cases of
# guest-init.sh inside it and checks what they printed. Usage: run.sh [BUILD_DIR]
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "${1:-$src/build-hardware}" && cd "${1:-$src/build-hardware}" && pwd)
guest_limit=${GUEST_TIMEOUT:-180}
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

# The programs, linked statically: the guest has no libraries.
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVA_WERROR=ON -DORVA_BUILD_GUI=OFF \
    -DCMAKE_EXE_LINKER_FLAGS=-static >/dev/null
programs="orva-card orva-port-check orva-file-capability"
cmake --build "$build" --target $programs -j"$(nproc)"

# Debian's own kernel, downloaded once into the build folder, never installed on this machine.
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
unpacked=$kernel/unpacked
if [ ! -f "$unpacked/stamp" ] || [ "$unpacked/stamp" -ot "$deb" ]; then
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    # Only the four files the guest needs; the whole tree is some 400 MB.
    dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$unpacked" --wildcards \
        './boot/vmlinuz-*' '*/parport/parport.ko*' '*/parport/parport_pc.ko*' '*/char/ppdev.ko*'
    for xz in $(find "$unpacked" -name '*.ko.xz'); do xz -d "$xz"; done
    touch "$unpacked/stamp"
fi
vmlinuz=$(ls "$unpacked"/boot/vmlinuz-* | head -n 1)

# The initramfs: busybox, the three modules, the programs, two users and the init script.
root=$build/initramfs
rm -rf "$root"
mkdir -p "$root/bin" "$root/lib/modules" "$root/etc" "$root/proc" "$root/sys" "$root/dev" "$root/tmp"
chmod 1777 "$root/tmp"
cp /bin/busybox "$root/bin/"
for applet in $(/bin/busybox --list); do
    [ -e "$root/bin/$applet" ] || ln -s busybox "$root/bin/$applet"
done
for module in parport parport_pc ppdev; do
    file=$(find "$unpacked" -name "$module.ko" | head -n 1)
    [ -n "$file" ] || fail "the kernel package has no $module module"
    cp "$file" "$root/lib/modules/"
done
for program in $programs; do
    cp "$build/bin/$program" "$root/bin/"
done
cp "$src/tests/hardware/guest-init.sh" "$root/init"
mkdir -p "$root/lib/cases"
cp "$src/tests/hardware/guest-capability.sh" "$src/tests/hardware/guest-holders.sh" "$root/lib/cases/"
chmod 755 "$root/init"
cat >"$root/etc/passwd" <<'USERS'
root:x:0:0:root:/tmp:/bin/sh
reader:x:1000:1000:in group lp:/tmp:/bin/sh
outsider:x:1001:1001:not in group lp:/tmp:/bin/sh
USERS
cat >"$root/etc/group" <<'GROUPS'
root:x:0:
lp:x:7:reader
reader:x:1000:
outsider:x:1001:
GROUPS
(cd "$root" && find . | cpio -o -H newc --quiet) | gzip -1 >"$build/initramfs.cpio.gz"

# The emulated PC: software emulation, three ISA parallel ports on null backends: the board's
# two and one at an add-in card's kind of address.
log=$build/console.log
booted=$(now)
set +e
timeout "$guest_limit" qemu-system-x86_64 -nodefaults -no-user-config -display none \
    -machine pc -accel tcg -m 256 -no-reboot -serial stdio \
    -kernel "$vmlinuz" -initrd "$build/initramfs.cpio.gz" \
    -append "console=ttyS0 panic=-1 quiet loglevel=1" \
    -chardev null,id=lpt1 -device isa-parallel,chardev=lpt1,iobase=0x378,irq=7 \
    -chardev null,id=lpt2 -device isa-parallel,chardev=lpt2,iobase=0x278,irq=5 \
    -chardev null,id=p2 -device isa-parallel,chardev=p2,iobase=0xd010,irq=5 \
    </dev/null >"$log" 2>&1
qemu_status=$?
set -e
guest_seconds=$(seconds_since "$booted")
tr -d '\r' <"$log" >"$log.clean"
if ! grep -q '^@@ done' "$log.clean"; then
    cat "$log.clean"
    fail "the guest did not finish within ${guest_limit}s (qemu status $qemu_status)"
fi

# What each case printed, against what it must be.
exec 3>&1
failures=0
field() { # CASE KEY
    awk -v c="$1" -v k="$2=" '$1 == "@@" && $2 == c {
        for (i = 3; i <= NF; i++) if (index($i, k) == 1) { print substr($i, length(k) + 1); exit }
    }' "$log.clean"
}
check() { # CASE KEY OPERATOR EXPECTED
    value=$(field "$1" "$2")
    case "$3" in
    is) [ "$value" = "$4" ] ;;
    has) case "$value" in *"$4"*) true ;; *) false ;; esac ;;
    below) [ -n "$value" ] && [ "$value" -lt "$4" ] ;;
    esac && verdict=ok || verdict=FAILED
    [ "$verdict" = ok ] || failures=$((failures + 1))
    printf '%-7s %-22s %-13s %s %s (seen: %s)\n' "$verdict" "$1" "$2" "$3" "$4" "${value:-nothing}" >&3
}
# Status bit 7 of an emulated port on which nothing strobes reads as 1 (the emulation reports
# "not busy"), so every bit reads as set: 64 bytes FF, and no zero digit in the counter.
image=$(printf 'FF%.0s' $(seq 64))
# The kernel numbered the ports against their order, so a device picked by number is wrong.
grep -q '^@@ numbering device=parport0 base=53264' "$log.clean" &&
    grep -q '^@@ numbering device=parport1 base=632' "$log.clean" &&
    grep -q '^@@ numbering device=parport2 base=888' "$log.clean" &&
    echo "ok      numbering: parport0 is 0xd010, parport1 is 0x278, parport2 is 0x378" ||
    { echo "FAILED  numbering: $(grep '^@@ numbering' "$log.clean" | tr '\n' ' ')"; failures=$((failures + 1)); }
for c in lp-378 lp-278 direct-378; do
    check $c status is 0
    check $c hex is "$image"
    check $c credit is 0
    check $c stderr has all_512_bits_read_as_1
done
check lp-378 data378 is 00
check lp-378 data278 is 55
check lp-278 data278 is 00
check lp-278 data378 is 55
check without-ppdev devices is 0
check direct-378 data378 is 00
check direct-378 data278 is 55
check outsider-378 status is 4
check outsider-378 stderr has Privileged_instruction.
check outsider-378 hex is none
check outsider-378 data378 is 55
check outsider-378 data278 is 55
check masked active is none
for c in busy-shared-root busy-exclusive-root busy-shared-lp busy-claim-wait; do
    check $c status is 4
    check $c stderr has Parallel_port_busy.
    # Busy rather than read proves the claim gave up before the holder's 3 s were over; the
    # bound leaves room for a slow emulation's start and the advice the read looks up.
    check $c ms below 2800
    check $c hex is none
    check $c holder is 0
    check $c holder-data is 55
    check $c-after status is 0
    check $c-after hex is "$image"
    check $c-after data378 is 00
done
check without-ppdev-capability devices is 0
check capability-378 status is 0
check capability-378 hex is "$image"
check capability-378 uid is 1001
check capability-378 caps is \
    CapInh:0000000000000000,CapPrm:0000000000000000,CapEff:0000000000000000,CapAmb:0000000000000000
check capability-378 data378 is 00
check capability-378 data278 is 55
# The add-in card at 0xD010, and orva-card ports as each kind of user sees the ports.
check ports-lp status is 0
for port in 378 278 D010; do
    check ports-lp $port is "ready_(ppdev)"
    check ports-lp dev$port has /dev/parport
    check ports-outsider $port is refused
    check ports-outsider advice$port has "sudo_usermod_-aG_lp_\$USER"
    check ports-without-ppdev $port is refused
    check ports-without-ppdev dev$port is -
    check ports-without-ppdev advice$port has "sudo_modprobe_ppdev"
    check ports-without-ppdev-root $port is "ready_(direct_I/O)"
done
check ports-outsider status is 4
check ports-without-ppdev status is 4
check ports-without-ppdev-root status is 0
check ports-json json has '"$D010","base":53264,'
check ports-json json has '"holder":"none","access":"ppdev","state":"ready","advice":""}'
check ports-held status is 0
check ports-held D010 has "busy:_held_by_ppdev"
check ports-held adviceD010 has "the_kernel_records_it_as_ppdev"
check ports-held 378 is "ready_(ppdev)"
check ports-held holder-data is 55
for c in card-by-base card-by-device; do
    check $c status is 0
    check $c hex is "$image"
    check $c dataD010 is 00
    check $c data378 is 55
    check $c data278 is 55
done
check card-unlisted status is 2
check card-unlisted stderr has "'d014'_is_not_a_port_this_machine_offers"
check card-unlisted hex is none
for port in 378 278 D010; do check card-unlisted data$port is 55; done
# A holder the kernel records forbids direct I/O, whether the device is refused or missing.
check ports-held-lp-capability 378 is "busy:_held_by_lp"
check ports-held-lp-capability advice378 has "sudo_rmmod_lp"
check ports-held-root-without-ppdev 378 is "busy:_held_by_ppdev0"
check ports-held-root-without-ppdev advice378 has "the_kernel_records_it_as_ppdev0"
for c in held-lp-capability held-root-without-ppdev; do
    check $c status is 4
    check $c stderr has Parallel_port_busy.
    check $c hex is none
    check $c data378 is 55
done
# Without parport_pc the kernel lists no port: the advice is to load it, not to list the ports.
check ports-no-driver status is 4
for port in 378 278; do
    check ports-no-driver $port is refused
    check ports-no-driver advice$port has "sudo_modprobe_parport_pc_ppdev"
done
check kernel-log clean is yes

echo
cases_seconds=$(awk -v a="$(field booted uptime)" -v b="$(field done uptime)" 'BEGIN { print b - a }')
boot_seconds=$(awk -v g="$guest_seconds" -v c="$cases_seconds" 'BEGIN { printf "%.1f", g - c }')
echo "guest boot:           $boot_seconds s (QEMU start to init, and power-off)," \
    "$(field booted uptime) s of guest uptime at init"
echo "guest cases:          $cases_seconds s"
echo "guest run in all:     ${guest_seconds} s"
echo "read cycle in guest:  $(field lp-378 ms) ms at 0x378, $(field lp-278 ms) ms at 0x278 (DelayCount 20000)"
echo "busy port reported:   $(field busy-shared-root ms) ms (shared holder), $(field busy-exclusive-root ms) ms (exclusive)"
echo "test-hardware total:  $(seconds_since "$started") s"
if [ "$failures" -ne 0 ]; then
    echo "--- guest console"
    cat "$log.clean"
    fail "$failures checks failed"
fi
echo "test-hardware: all cases passed"
