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
# Full speed, as the real chips are.
insmod /lib/modules/udc-core.ko
insmod /lib/modules/dummy_hcd.ko is_high_speed=0
insmod /lib/modules/gadgetfs.ko
for module in ch341 pl2303 cp210x cdc-acm; do
    insmod /lib/modules/$module.ko
done
card=/lib/cases/board-card.ocb
# A read with the waits: each of up to 1024 line changes may wait 2.5 polling intervals.
read_limit=60

settle_of() { sed -n 's/.*"settle_ms": *\([0-9.]*\).*/\1/p' /tmp/out; }
line_changes() { grep -c '^lines ' /tmp/board.log; }
board_case() { # CHIP [BOARD OPTION...]
    chip=$1
    shift
    orva-test-board --chip "$chip" --card "$card" "$@" >/tmp/board.out 2>/tmp/board.log &
    board=$!
    n=0
    while ! grep -q '^ready ' /tmp/board.out && kill -0 $board 2>/dev/null && [ $n -lt 300 ]; do
        sleep 0.1
        n=$((n + 1))
    done
    node=$(sed -n 's/^ready //p' /tmp/board.out)
    driver=$(readlink "/sys/class/tty/${node#/dev/}/device/../driver")
    say board-$chip node=${node:-none} driver=${driver##*/}
    if [ -z "$node" ]; then
        cat /tmp/board.log
        kill $board 2>/dev/null
        wait $board
        return
    fi
    name=${node#/dev/}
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

# The ACM gadget: cdc_acm on the host side reports CTS as always asserted.
insmod /lib/modules/configfs.ko
insmod /lib/modules/libcomposite.ko
insmod /lib/modules/u_serial.ko
insmod /lib/modules/usb_f_acm.ko
insmod /lib/modules/g_serial.ko
n=0
while [ ! -e /dev/ttyACM0 ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done
chgrp dialout /dev/ttyACM0 && chmod 0660 /dev/ttyACM0
say acm-ports $(run_ports reader)
su -s /bin/sh reader -c "orva-card ports --json" >/tmp/ports.json
say acm-ports-json json=$(grep -o '{"name":"ttyACM0"[^}]*}' /tmp/ports.json | tr ' ' '_')
run_read reader ttyACM0
report acm-read
say boards-end uptime=$(cut -d' ' -f1 /proc/uptime)
