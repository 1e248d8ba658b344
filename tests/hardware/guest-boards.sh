# Sourced by guest-init.sh in the boards' boot: orva-test-board's emulated CH340, PL2303,
# CP2102 and FT232R boards, each with the card of /lib/cases/board-card.ocb behind its lines,
# through dummy_hcd and the kernel's own ch341, pl2303, cp210x and ftdi_sio; then the kernel's
# ACM gadget, g_serial, on the same controller. One gadget has the controller at a time, so the
# boards come one after another.
say boards-start uptime=$(cut -d' ' -f1 /proc/uptime)
# A read through ppdev on this boot's clock, to set the boards' reads beside.
for module in parport parport_pc ppdev; do
    insmod /lib/modules/$module.ko
done
for d in /dev/parport*; do chgrp lp "$d" && chmod 0660 "$d"; done
run_read reader 378
report board-ppdev
load_board_modules
# A read with the waits: each of up to 1024 line changes may wait 2.5 polling intervals.
read_limit=60

settle_of() { sed -n 's/.*"settle_ms": *\([0-9.]*\).*/\1/p' /tmp/out; }
line_changes() { grep -c '^lines ' /tmp/board.log; }
# start_board CHIP [BOARD OPTION...]: plugs the board in; sets board, node and name, and says
# which driver took it; false when no tty came.
start_board() {
    plug "$@"
    driver=$(readlink "/sys/class/tty/${node#/dev/}/device/../driver")
    say board-$chip node=${node:-none} driver=${driver##*/}
    if [ -z "$node" ]; then
        cat /tmp/board.log
        stop_board
        return 1
    fi
    name=${node#/dev/}
}
board_case() { # CHIP [BOARD OPTION...]
    start_board "$@" || return 0
    chgrp dialout "$node" && chmod 0660 "$node"
    interval=$(cat /sys/class/tty/$name/device/../ep_81/interval 2>/dev/null || echo none)
    # orva-card ports as a user would run it; the board's log shows whether it moved a line.
    before=$(line_changes)
    ports=$(run_ports reader)
    su -s /bin/sh reader -c "orva-card ports --json" >/tmp/ports.json
    moved=$(($(line_changes) - before))
    say board-$chip-ports $ports moved=$moved interval=$interval \
        json=$(grep -o "{\"name\":\"$name\"[^}]*}" /tmp/ports.json | tr ' ' '_')
    run_read reader "$name"
    report board-$chip-read "settle=$(settle_of)"
    # The waits turned off: CTS as the driver has it right after each change.
    run_read reader "$name --settle 0"
    report board-$chip-nowait "settle=$(settle_of)"
    kill $board
    wait $board
    say board-$chip-end status=$? changes=$(line_changes)
}
# The boards that report by interrupt poll every 8 ms here, not every 1 ms as the real chips:
# the emulated bus would keep no shorter interval (docs/testing.md).
board_case ch340 --interval 8
board_case pl2303 --interval 8
board_case cp2102
board_case ft232r

# The FT232R in bit-bang, through libftdi1: its USB device given to a user in no group, as the
# package's udev rule gives it to the user at the machine; the kernel's ftdi_sio has the board
# again after each read, whatever ended it. usbmon counts the read's bulk transfers.
insmod /lib/modules/usbmon.ko
mount -t debugfs debugfs /sys/kernel/debug
access_of() { sed -n 's/.*"access": *"\([a-z-]*\)".*/\1/p' /tmp/out; }
# The interface's driver, and whether its tty is there.
bound() {
    driver=$(readlink "/sys/bus/usb/devices/$interface/driver")
    echo "bound=${driver##*/} tty=$([ -e "/sys/class/tty/$name" ] && echo yes || echo no)"
}
bulk_transfers() { # DIRECTION: Bo or Bi
    grep -c " S $1:$bus:$(printf %03d "$address"):" /tmp/usbmon
}
bitbang_board() { # [BOARD OPTION...]
    start_board ft232r "$@" || return 1
    usb=$(readlink -f "/sys/class/tty/$name/device/../..")
    interface=$(basename "$(readlink -f "/sys/class/tty/$name/device/..")")
    bus=$(cat "$usb/busnum")
    address=$(cat "$usb/devnum")
    usbnode=/dev/bus/usb/$(printf %03d "$bus")/$(printf %03d "$address")
    chgrp dialout "$node" && chmod 0660 "$node"
    chown outsider "$usbnode" && chmod 0600 "$usbnode"
}
if bitbang_board; then
    say bitbang-ports state=$(run_ports outsider | tr ' ' '\n' | sed -n "s/^$name=//p")
    cat "/sys/kernel/debug/usb/usbmon/${bus}u" >/tmp/usbmon &
    monitor=$!
    sleep 0.2
    run_read outsider "$name"
    sleep 0.2
    kill $monitor
    report bitbang-read "access=$(access_of) settle=$(settle_of) $(bound) out=$(bulk_transfers Bo)"\
" in=$(bulk_transfers Bi) sync=$(grep -c '^bitmode sync' /tmp/board.log)"\
" reset=$(grep -c '^bitmode reset' /tmp/board.log)"
    # The line test takes the same way: RST high through DTR's pin, in bit-bang.
    su -s /bin/sh outsider -c "orva-card lines --port $name --rst 1" >/tmp/out 2>/tmp/err
    status=$?
    say bitbang-lines status=$status lines=$(tr ' ' '_' </tmp/out) $(bound) \
        sync=$(grep -c '^bitmode sync' /tmp/board.log)
    # Eleven reads, to tell a read's own time from the program's start and the board's opening.
    run_read outsider "$name --repeat 11"
    report bitbang-repeat "access=$(access_of) $(bound)"
    # Ended half way through a long run of slow reads by each signal that ends a program: SIGTERM,
    # a closed terminal, Ctrl+\ and a closed pipe.
    for signal in TERM HUP QUIT PIPE; do
        signal_later $signal 2
        signalled outsider "orva-card read --json --port $name --repeat 100 --delay 1000000" \
            >/tmp/out 2>/tmp/err
        say bitbang-sig$signal status=$status $(bound) \
            reset=$(grep -c '^bitmode reset' /tmp/board.log)
    done
    # A user in group dialout without the USB device: the modem lines, with a note. The tty is
    # new since the kernel's driver took the board back.
    chmod 0600 "$usbnode" && chown root "$usbnode"
    chgrp dialout "$node" && chmod 0660 "$node"
    run_read reader "$name"
    report bitbang-fallback "access=$(access_of) $(bound)"
    say bitbang-fallback-note note=$(tr ' ' '_' </tmp/err | head -n 1)
    run_read reader "$name --repeat 11"
    report bitbang-fallback-repeat "access=$(access_of)"
    stop_board
fi
# The chip stops answering part way through the read.
if bitbang_board --fail-after 300; then
    run_read outsider "$name"
    report bitbang-fails "$(bound)"
    stop_board
fi
# The chip refuses the reset of the open, after the claim.
if bitbang_board --refuse-reset; then
    run_read outsider "$name"
    report bitbang-refused-reset "$(bound) refused=$(grep -c '^reset refused' /tmp/board.log)"
    stop_board
fi

# The ACM gadget: cdc_acm on the host side reports CTS as always asserted, so the port can only
# be a reader board's; no board answers behind the gadget's ttyGS0.
load_acm_gadget
say acm-ports $(run_ports reader)
su -s /bin/sh reader -c "orva-card ports --json" >/tmp/ports.json
say acm-ports-json json=$(grep -o '{"name":"ttyACM0 (board)"[^}]*}' /tmp/ports.json | tr ' ' '_')
run_read reader ttyACM0
report acm-read
say boards-end uptime=$(cut -d' ' -f1 /proc/uptime)
