#!/bin/sh
# The emulated PC's first process: loads the parallel-port drivers, runs each case as a user
# would and prints what it saw as "@@ name key=value ..." lines for the host to check.
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
say() { echo "@@ $*"; }
say booted uptime=$(cut -d' ' -f1 /proc/uptime)
# The cases end within the host's limit for them, on the guest's own clock.
limit=$(sed -n 's/.*orva\.limit=\([0-9]*\).*/\1/p' /proc/cmdline)
(
    sleep "${limit:-600}"
    say guest-limit seconds=${limit:-600}
    poweroff -f
) &
# A holder stuck in the kernel shows up in the log within seconds instead of two minutes.
[ -w /proc/sys/kernel/hung_task_timeout_secs ] && echo 2 >/proc/sys/kernel/hung_task_timeout_secs
# The USB host and the serial board's drivers, for guest-serial.sh: loaded first, so that the
# board is found while the parallel ports' cases run.
for module in usb-common usbcore xhci-hcd xhci-pci usbserial ftdi_sio; do
    insmod /lib/modules/$module.ko
done

# run_read USER PORT [PROGRAM]: one read as USER, by orva-card or a copy of it; sets status,
# ms, hex, credit and stderr (its first line). A read that hangs is ended after read_limit
# seconds (20 unless set), so that it fails its case, not the whole guest.
run_read() {
    read="${3:-orva-card} read --json --port $2"
    start=$(orva-port-check clock)
    if [ "$1" = root ]; then
        timeout "${read_limit:-20}" $read >/tmp/out 2>/tmp/err
    else
        timeout "${read_limit:-20}" su -s /bin/sh "$1" -c "$read" >/tmp/out 2>/tmp/err
    fi
    status=$?
    ms=$(($(orva-port-check clock) - start))
    hex=$(sed -n 's/.*"hex": *"\([0-9A-Fa-f]*\)".*/\1/p' /tmp/out)
    credit=$(sed -n 's/.*"credit_units": *\([0-9]*\).*/\1/p' /tmp/out)
    stderr=$(head -n 1 /tmp/err | tr ' ' '_')
}
report() { say "$1" status=$status ms=$ms hex=${hex:-none} credit=${credit:-none} stderr=${stderr:-none} "$2"; }

# signal_later SIGNAL SECONDS [FILE PATTERN] ... signalled USER COMMAND: runs COMMAND as USER in
# the foreground, and sends it SIGNAL SECONDS after it started (and FILE shows PATTERN, where
# given); sets status (stuck for one that did not end within 5 s of it, and was killed) and
# signalled_ms, from the signal to the program's end. A program that a script starts in the
# background has SIGINT and SIGQUIT ignored, which the program keeps ignoring: the program
# runs in the foreground, the sender behind it.
signal_later() {
    rm -f /tmp/signalled.pid /tmp/signalled.stuck /tmp/signalled.at
    (
        n=0
        while { [ ! -s /tmp/signalled.pid ] ||
            { [ -n "${3:-}" ] && ! grep -q "$4" "$3" 2>/dev/null; }; } && [ $n -lt 100 ]; do
            sleep 0.1
            n=$((n + 1))
        done
        sleep "$2"
        pid=$(cat /tmp/signalled.pid)
        orva-port-check clock >/tmp/signalled.at
        kill -"$1" "$pid"
        n=0
        while kill -0 "$pid" 2>/dev/null && [ $n -lt 50 ]; do sleep 0.1; n=$((n + 1)); done
        if kill -0 "$pid" 2>/dev/null; then
            : >/tmp/signalled.stuck
            kill -KILL "$pid"
        fi
    ) &
    signaller=$!
}
signalled() { # USER COMMAND
    su -s /bin/sh "$1" -c "echo \$\$ >/tmp/signalled.pid; exec $2"
    status=$?
    signalled_ms=$(($(orva-port-check clock) - $(cat /tmp/signalled.at 2>/dev/null || echo 0)))
    wait $signaller
    [ ! -e /tmp/signalled.stuck ] || status=stuck
}

# The emulated boards' side: the device controller, full-speed as the real chips are, gadgetfs,
# and the host's drivers of the chips.
load_board_modules() {
    insmod /lib/modules/udc-core.ko
    insmod /lib/modules/dummy_hcd.ko is_high_speed=0
    insmod /lib/modules/gadgetfs.ko
    for module in ch341 pl2303 cp210x cdc-acm; do
        insmod /lib/modules/$module.ko
    done
}
# The kernel's ACM gadget, g_serial, on the device controller once no board has it: the host's
# cdc_acm gives it /dev/ttyACM0, for the group dialout, and the gadget's side is /dev/ttyGS0.
load_acm_gadget() {
    for module in configfs libcomposite u_serial usb_f_acm g_serial; do
        insmod /lib/modules/$module.ko
    done
    n=0
    while [ ! -e /dev/ttyACM0 ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done
    chgrp dialout /dev/ttyACM0 && chmod 0660 /dev/ttyACM0
}
card=/lib/cases/board-card.ocb
# plug CHIP [BOARD OPTION...]: plugs the board in and waits for its tty; sets board, and node
# where a tty came. The board gives up by itself after 30 s of this clock; the bound here only
# keeps a board that hangs from taking the whole guest with it.
plug() {
    chip=$1
    shift
    # Gone first, so that the last board's "ready" is never taken for this one's.
    rm -f /tmp/board.out
    orva-test-board --chip "$chip" --card "$card" "$@" >/tmp/board.out 2>/tmp/board.log &
    board=$!
    n=0
    while ! grep -qs '^ready ' /tmp/board.out && kill -0 $board 2>/dev/null && [ $n -lt 400 ]; do
        sleep 0.1
        n=$((n + 1))
    done
    node=$(sed -n 's/^ready //p' /tmp/board.out)
}
stop_board() {
    kill $board
    wait $board
}

# run_ports USER [PROGRAM]: orva-card ports as USER; prints, for each port, its state and
# device and the advice under it, with spaces as underscores: 378=ready_(ppdev)
# dev378=/dev/parport1 advice278=... ttyUSB0=ready_(serial) ttyUSB0(board)=ready_(board)
run_ports() {
    if [ "$1" = root ]; then
        ${2:-orva-card} ports >/tmp/ports 2>&1
    else
        su -s /bin/sh "$1" -c "${2:-orva-card} ports" >/tmp/ports 2>&1
    fi
    echo "status=$?"
    sed 's/^\([^ ]*\) (board)/\1(board)/' /tmp/ports |
        awk '/^[^ ]/ { n = $1; sub(/^[$]/, "", n); s = $3; for (i = 4; i <= NF; i++) s = s "_" $i
                  printf " %s=%s dev%s=%s", n, s, n, $2; last = n; next }
         /^  / { a = substr($0, 3); gsub(/ /, "_", a); printf " advice%s=%s", last, a }'
}

# finish NAME: says whether the kernel logged a hung task or a stuck claim, then powers off.
finish() {
    if dmesg | grep -E -q 'blocked for more than|hung_task|know how to wake|forgot to release'; then
        dmesg | grep -E 'blocked for more than|hung_task|know how to wake|forgot to release|parport'
        say "$1" clean=no
    else
        say "$1" clean=yes
    fi
    say done uptime=$(cut -d' ' -f1 /proc/uptime)
    poweroff -f
}

# The emulated boards' boot: run.sh boots the PC a second time, on another clock, for them, and a
# third time, on the ordinary clock, to plug them in and out.
if grep -q -w orva.boards /proc/cmdline; then
    . /lib/cases/guest-boards.sh
    finish kernel-log-boards
fi
if grep -q -w orva.replug /proc/cmdline; then
    . /lib/cases/guest-replug.sh
    . /lib/cases/guest-reader-boards.sh
    finish kernel-log-replug
fi

# Before the parallel-port drivers are loaded the kernel lists no port at all.
say ports-no-driver $(run_ports reader)

# The ports as the firmware's ACPI tables describe them, an add-in card's at 0xD010 among
# them: numbered against the grain, so picking a device by its number instead of its base
# address would reach the wrong port.
insmod /lib/modules/parport.ko
insmod /lib/modules/parport_pc.ko
insmod /lib/modules/ppdev.ko
for p in /proc/sys/dev/parport/parport*; do
    say numbering device=${p##*/} base=$(cut -f1 "$p/base-addr")
done
device_for() {
    for p in /proc/sys/dev/parport/parport*; do
        [ "$(cut -f1 "$p/base-addr")" = "$1" ] && echo "/dev/${p##*/}"
    done
}
D378=$(device_for 888)
D278=$(device_for 632)
DD010=$(device_for 53264)
for d in $D378 $D278 $DD010; do
    chgrp lp "$d" && chmod 0660 "$d"
done
mark_both() {
    orva-port-check data "$D378" 55 && orva-port-check data "$D278" 55 &&
        orva-port-check data "$DD010" 55
}
data_of() { orva-port-check data "$1"; }

# 1, 2: a user in group lp through ppdev, on each port.
mark_both
run_read reader 378
report lp-378 "data378=$(data_of "$D378") data278=$(data_of "$D278")"
mark_both
run_read reader 278
report lp-278 "data378=$(data_of "$D378") data278=$(data_of "$D278")"

# The add-in card: what orva-card ports tells a user in group lp, then a read by its base and
# by its device, and an address next to it that the machine does not list.
say ports-lp $(run_ports reader)
su -s /bin/sh reader -c "orva-card ports --json" >/tmp/ports.json
say ports-json json=$(grep -o '{"name":"[$]D010"[^}]*}' /tmp/ports.json | tr ' ' '_')
data_all() { echo "data378=$(data_of "$D378") data278=$(data_of "$D278") dataD010=$(data_of "$DD010")"; }
mark_both
run_read reader d010
report card-by-base "$(data_all)"
mark_both
run_read reader "$DD010"
report card-by-device "$(data_all)"
mark_both
run_read reader d014
report card-unlisted "$(data_all)"

# 4: a user outside group lp may not touch the port.
say ports-outsider $(run_ports outsider)
mark_both
run_read outsider 378
report outsider-378 "data378=$(data_of "$D378") data278=$(data_of "$D278")"

# 3: root without ppdev: direct I/O.
mark_both
rmmod ppdev
say without-ppdev devices=$(ls /dev | grep -c '^parport')
run_read root 378
say ports-without-ppdev $(run_ports reader)
say ports-without-ppdev-root $(run_ports root)
insmod /lib/modules/ppdev.ko
for d in $D378 $D278 $DD010; do chgrp lp "$d" && chmod 0660 "$d"; done
report direct-378 "data378=$(data_of "$D378") data278=$(data_of "$D278")"

# 5: another program holds the port; root could go around it with direct I/O, and must not.
busy_case() { # NAME USER MODE
    orva-port-check hold "$D378" "$3" 3 >/tmp/holder 2>&1 &
    holder=$!
    n=0
    while ! grep -q held /tmp/holder && [ $n -lt 50 ]; do sleep 0.1; n=$((n + 1)); done
    run_read "$2" 378
    n=0
    while kill -0 $holder 2>/dev/null && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
    if kill -0 $holder 2>/dev/null; then
        holder_status=stuck
        echo "holder stuck in $(cat /proc/$holder/wchan):"
        cat /proc/$holder/stack
    else
        wait $holder
        holder_status=$?
    fi
    report "$1" "holder=$holder_status holder-data=$(sed -n 's/^data-after //p' /tmp/holder)"
    run_read "$2" 378
    report "$1-after" "data378=$(data_of "$D378")"
}
# An exclusive holder of the card's port, as orva-card ports tells it; held long enough that
# a slow emulation still asks while it holds.
orva-port-check hold "$DD010" exclusive 8 >/tmp/holder 2>&1 &
holder=$!
n=0
while ! grep -q held /tmp/holder && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done
ports_held=$(run_ports reader)
wait $holder
# The holder's own pattern is still there: nothing went around its claim.
say ports-held $ports_held holder-data=$(sed -n 's/^data-after //p' /tmp/holder)

busy_case busy-shared-root root shared
busy_case busy-exclusive-root root exclusive
busy_case busy-shared-lp reader shared
# With the driver's record of the holder masked, the claim itself is what waits: it must give
# up in time and leave no claim queued for the holder's release to hand the port to.
echo none >/tmp/idle
mount --bind /tmp/idle "/proc/sys/dev/parport/${D378##*/}/devices/active"
say masked active=$(cat "/proc/sys/dev/parport/${D378##*/}/devices/active")
busy_case busy-claim-wait root shared
umount "/proc/sys/dev/parport/${D378##*/}/devices/active"

. /lib/cases/guest-capability.sh
. /lib/cases/guest-holders.sh
. /lib/cases/guest-serial.sh
finish kernel-log
