#!/bin/sh
# Boots Debian's own kernel on an emulated PC with three parallel ports, two UARTs and a
# USB-serial board, runs the port cases of guest-init.sh inside it and checks what they
# printed. Usage: run.sh [BUILD_DIR [FIRMWARE_DIR]], FIRMWARE_DIR where scripts/build-firmware.sh
# put the reader board's firmware (build-firmware unless given).
set -eu
. "$(dirname "$0")/guest.sh"
firmware=${2:-$src/build-firmware}/orva-board.elf
[ -f "$firmware" ] || fail "no reader board firmware at $firmware (make firmware builds it)"
hardware=$src/tests/hardware
# The emulated boards' card, the simulated reader board's: counter octal 14257, 6319 units.
. "$src/tests/board/simulated_board.sh"
write_board_card "$build/board-card.ocb"
# The ports' cases on a clock that counts the guest's instructions, 8 ns each, and skips the
# time it idles: the machine's load cannot make the guest late, so their times are the work's.
counted_clock="-icount shift=3,sleep=off"
guest_clock=$counted_clock boot_guest "$hardware/guest-init.sh" "$hardware/guest-capability.sh" \
    "$hardware/guest-holders.sh" "$hardware/guest-serial.sh"
main_seconds=$guest_seconds
cp "$log.clean" "$build/console-main.clean"
# The boards plugged in and out, and the reader boards, on the ordinary clock.
guest_append=orva.replug boot_guest "$hardware/guest-init.sh" "$hardware/guest-replug.sh" \
    "$hardware/guest-reader-boards.sh" "$build/board-card.ocb" "$firmware"
replug_seconds=$guest_seconds
cp "$log.clean" "$build/console-replug.clean"
# Then the emulated boards, on the counted clock too, so that they report on their interval's
# time.
guest_clock=$counted_clock guest_append=orva.boards \
    boot_guest "$hardware/guest-init.sh" "$hardware/guest-boards.sh" "$build/board-card.ocb"
boards_seconds=$guest_seconds
cat "$build/console-main.clean" "$build/console-replug.clean" "$log.clean" \
    >"$build/console-all.clean"
log=$build/console-all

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
    isnot) [ "$value" != "$4" ] ;;
    between) [ -n "$value" ] && awk -v v="$value" -v r="$4" \
        'BEGIN { split(r, b, "-"); exit !(v + 0 >= b[1] && v + 0 <= b[2]) }' ;;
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
check ports-json json has '"holder":"none","access":"ppdev","state":"ready","advice":""'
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

# The serial ports: the board and the second UART listed, the UARTs that are not there left out.
check serial-ports types is ttyS1:4,ttyS2:0,ttyS3:0
check ports-serial ttyUSB0 is "ready_(serial)"
check ports-serial devttyUSB0 is /dev/ttyUSB0
check ports-serial ttyS1 is "ready_(serial)"
check ports-serial ttyS2 is ""
check ports-serial ttyS3 is ""
check ports-serial-outsider ttyUSB0 is refused
check ports-serial-outsider advicettyUSB0 has "sudo_usermod_-aG_dialout"
# The board's lines are steady: CTS asserted is every bit read as 1, as on the parallel ports.
check serial-read status is 0
check serial-read hex is "$image"
check serial-read credit is 0
check serial-read stderr has all_512_bits_read_as_1
check serial-outsider status is 4
check serial-outsider stderr has Serial_port_access_denied.
check serial-outsider advice has "sudo_usermod_-aG_dialout"
check serial-outsider hex is none
check serial-busy status is 4
check serial-busy stderr has Serial_port_busy.
check serial-busy advice has "another_program_has_the_serial_port_open"
check serial-busy hex is none
# ports opens no serial device, and root's holder is out of a user's sight: the read finds it.
check ports-serial-held ttyUSB0 is "ready_(serial)"
check serial-lines r0c0 is "RST_low,_CLK_low,_OUT_low"
check serial-lines r0c1 is "RST_low,_CLK_high,_OUT_high"
check serial-lines r1c0 is "RST_high,_CLK_low,_OUT_low"
check serial-lines r1c1 is "RST_high,_CLK_high,_OUT_high"
check serial-watch status is 0
check serial-watch lines is 1
check serial-watch first is "RST_low,_CLK_high,_OUT_high"
# It reads ten times a second, so it sees Ctrl+C within a tenth; the rest is a slow guest's
# process exit.
check serial-watch ms below 2000
check serial-watch after is "RST_low,_CLK_low,_OUT_low"
# A read on the console's UART is refused as the console's, and never opens it.
check console-read status is 4
check console-read stderr is "orva-card:_Serial_port_access_denied."
# The emulated boards, each on its own kernel driver: the card file's image exactly, and
# orva-card ports moves none of their lines, and lists the console's UART as one no card is
# read on, with no board's entry.
for board in ch340:ch341 pl2303:pl2303 cp2102:cp210x ft232r:ftdi_sio; do
    chip=${board%%:*}
    check board-$chip node has /dev/ttyUSB
    check board-$chip driver is "${board#*:}"
    check board-$chip-ports moved is 0
    check board-$chip-ports ttyS0 is refused
    check board-$chip-ports advicettyS0 has "ttyS0_is_the_system's_console"
    check board-$chip-ports "ttyS0(board)" is ""
    check board-$chip-ports json has '"settle_ms":'
    check board-$chip-read status is 0
    check board-$chip-read hex is "$board_hex"
    check board-$chip-read credit is "$board_units"
    check board-$chip-nowait settle is 0.0
    check board-$chip-end status is 0
done
for chip in ch340 pl2303; do
    check board-$chip-ports interval is 8ms
    # Two and a half of the 8 ms interval that sysfs records, not of the real chips' 1 ms.
    check board-$chip-read settle is 20.0
    # Without the waits CTS is sampled before the chip has reported it: the emulation is late
    # as the real chips are.
    check board-$chip-nowait hex isnot "$board_hex"
done
for chip in cp2102 ft232r; do
    check board-$chip-read settle is 0.0
    check board-$chip-nowait status is 0
    check board-$chip-nowait hex is "$board_hex"
done
# Plugged in 20 times each on the ordinary clock, some just after a board taken out while the
# host enumerated it.
for chip in ch340 pl2303 cp2102 ft232r; do
    check replug-$chip came is 20
    check replug-$chip missed is none
    check replug-$chip status is 0
done
for chip in ch340 pl2303; do
    check replug-$chip lines is "RST_high,_CLK_high,_OUT_high"
done
for chip in cp2102 ft232r; do
    check replug-$chip hex is "$board_hex"
    check replug-$chip credit is "$board_units"
done
# The reader board behind a CH340, as on a Nano: the card exactly, the first read once the
# board has greeted after the reset of the program's open, the second without a reset, and the
# chip's data garbled at another speed than the board's.
check nano node has /dev/ttyUSB
for k in first second repeat; do
    check nano-$k status is 0
    check nano-$k hex is "$board_hex"
    check nano-$k credit is "$board_units"
    check nano-$k resets is 1
done
check nano-first firmware is 1.0
check nano-second firmware is 1.0
# The bootloader's second is waited out, not given up on.
check nano-first ms between 1000-20000
nano_first=$(field nano-first ms)
check nano-second ms below $((${nano_first:-0} - 500))
check nano-probe-500000 greeting is yes
check nano-probe-115200 greeting is no
check nano-probe-115200 resets is 1
# The board behind the ACM gadget, which no open resets: the program asks for the greeting,
# the first time once its two seconds' wait for one unasked is over.
check uno-stale greeting is 1
for k in first second; do
    check uno-$k status is 0
    check uno-$k hex is "$board_hex"
    check uno-$k credit is "$board_units"
    check uno-$k firmware is 1.0
done
check uno-first ms between 2000-20000
uno_first=$(field uno-first ms)
check uno-second ms below $((${uno_first:-0} - 1000))
# The FT232R in bit-bang, for a user with its USB device alone: the card read right, and the
# board a tty of ftdi_sio again after a read, a failed one and one ended by each signal that
# ends a program, which then ends it as it would have (status 128 and the signal's number).
check bitbang-ports state is "ready_(bit-bang)"
check bitbang-read status is 0
check bitbang-read hex is "$board_hex"
check bitbang-read access is bit-bang
check bitbang-read bound is ftdi_sio
check bitbang-read tty is yes
check bitbang-read sync is 1
check bitbang-read reset is 1
check bitbang-read out below 21
check bitbang-read in below 21
check bitbang-lines status is 0
check bitbang-lines lines has "RST_high,_CLK_low,_OUT_"
check bitbang-lines sync is 2
check bitbang-lines bound is ftdi_sio
check bitbang-repeat status is 0
check bitbang-repeat hex is "$board_hex"
check bitbang-repeat bound is ftdi_sio
for signal in TERM:143 HUP:129 QUIT:131 PIPE:141; do
    check bitbang-sig${signal%:*} status is ${signal#*:}
    check bitbang-sig${signal%:*} bound is ftdi_sio
    check bitbang-sig${signal%:*} tty is yes
done
check bitbang-fallback status is 0
check bitbang-fallback hex is "$board_hex"
check bitbang-fallback access is serial
check bitbang-fallback-note note has "udev_rule"
check bitbang-fallback-repeat status is 0
check bitbang-fallback-repeat hex is "$board_hex"
check bitbang-fails status is 4
check bitbang-fails stderr has "Serial_port_read_failed"
check bitbang-fails hex is none
check bitbang-fails bound is ftdi_sio
check bitbang-fails tty is yes
# An open that fails after the claim gives the board back to its driver too.
check bitbang-refused-reset status is 4
check bitbang-refused-reset stderr has "Serial_port_open_failed:_FTDI_reset_failed"
check bitbang-refused-reset hex is none
check bitbang-refused-reset refused isnot 0
check bitbang-refused-reset bound is ftdi_sio
check bitbang-refused-reset tty is yes
# The ACM gadget's port is a reader board's, listed without opening it; a read there finds no
# board answering.
check acm-ports "ttyACM0(board)" is "ready_(board)"
check acm-ports-json json has '"kind":"board"'
check acm-ports-json json has '"state":"ready"'
check acm-read status is 4
check acm-read stderr has No_reader_board_answers_on_ttyACM0.
check acm-read hex is none
check kernel-log clean is yes
check kernel-log-replug clean is yes
check kernel-log-boards clean is yes

echo
cases_seconds=$(awk -v a="$(field booted uptime)" -v b="$(field done uptime)" 'BEGIN { print b - a }')
echo "ports' boot:          ${main_seconds} s here; on the counted clock init at" \
    "$(field booted uptime) s and the cases $cases_seconds s of guest time, of which the serial" \
    "ports' $(awk -v a="$(field serial-start uptime)" -v b="$(field serial-end uptime)" \
    'BEGIN { print b - a }') s"
echo "replug boot:          ${replug_seconds} s here for the boards' 80 plugs" \
    "($(awk -v a="$(field replug-start uptime)" -v b="$(field replug-end uptime)" \
    'BEGIN { print b - a }') s of guest time) and the reader boards; ${boards_seconds} s for the" \
    "boards' boot"
echo "read cycle in guest:  $(field lp-378 ms) ms at 0x378, $(field lp-278 ms) ms at 0x278 (DelayCount 20000, counted clock)"
echo "serial read in guest: $(field serial-read ms) ms through ttyUSB0, the emulated FTDI board (DelayCount 20000)"
echo "boards' clock:        the guest's instructions at 8 ns; a ppdev read at 0x378 there" \
    "takes $(field board-ppdev ms) ms"
for chip in ch340 pl2303 cp2102 ft232r; do
    printf 'board read in guest:  %s ms on the %s board (wait %s ms), %s ms with --settle 0\n' \
        "$(field board-$chip-read ms)" "$chip" "$(field board-$chip-read settle)" \
        "$(field board-$chip-nowait ms)"
done
# A read's own time: what ten more reads add to one, through the same opening of the board.
per_read() { awk -v a="$(field "$1" ms)" -v b="$(field "$2" ms)" 'BEGIN { printf "%.1f", (b - a) / 10 }'; }
printf 'ft232r in guest:      bit-bang %s ms a read (%s ms with the program and the board'"'"'s opening),' \
    "$(per_read bitbang-read bitbang-repeat)" "$(field bitbang-read ms)"
printf ' %s bulk transfers out and %s in; modem lines %s ms a read (%s ms)\n' \
    "$(field bitbang-read out)" "$(field bitbang-read in)" \
    "$(per_read bitbang-fallback bitbang-fallback-repeat)" "$(field bitbang-fallback ms)"
printf 'reader board:         %s ms a read on the CH340 (%s ms the first, with the reset; %s ms\n' \
    "$(per_read nano-second nano-repeat)" "$(field nano-first ms)" "$(field nano-second ms)"
printf '                      with the program), %s ms through the ACM gadget (%s ms the first);\n' \
    "$(field uno-second ms)" "$(field uno-first ms)"
printf '                      modem lines on that clock: %s ms on CP2102, %s ms on FT232R;' \
    "$(field replug-cp2102 ms)" "$(field replug-ft232r ms)"
echo " $(awk -v a="$(field reader-boards-start uptime)" -v b="$(field reader-boards-end uptime)" \
    'BEGIN { print b - a }') s of guest time"
echo "boards' cases:        $(awk -v a="$(field boards-start uptime)" \
    -v b="$(field boards-end uptime)" 'BEGIN { print b - a }') s"
echo "busy port reported:   $(field busy-shared-root ms) ms (shared holder), $(field busy-exclusive-root ms) ms (exclusive)"
echo "test-hardware total:  $(seconds_since "$started") s"
if [ "$failures" -ne 0 ]; then
    echo "--- guest console"
    cat "$log.clean"
    fail "$failures checks failed"
fi
echo "test-hardware: all cases passed"
