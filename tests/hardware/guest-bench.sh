#!/bin/sh
# The emulated PC's first process for make bench: times reads through the USB-serial board and,
# beside it, through ppdev on the parallel port, and counts the system calls of one serial read
# with strace. Prints "@@ name key=value ..." lines for the host.
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
say() { echo "@@ $*"; }
for module in parport parport_pc ppdev usb-common usbcore xhci-hcd xhci-pci usbserial ftdi_sio; do
    insmod /lib/modules/$module.ko
done
n=0
while [ ! -e /dev/ttyUSB0 ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done

# ms PORT REPEAT: the milliseconds of one orva-card read of REPEAT reads.
ms() {
    start=$(orva-port-check clock)
    orva-card read --port "$1" --repeat "$2" >/dev/null 2>&1 || echo "@@ failed port=$1" >&2
    echo $(($(orva-port-check clock) - start))
}
# One read is the difference between eleven reads and one, over ten: no process start in it.
# Each three times, the quickest kept.
for port in ttyUSB0 378; do
    best=""
    for round in 1 2 3; do
        one=$(ms $port 1)
        eleven=$(ms $port 11)
        read_ms=$(((eleven - one) / 10))
        [ -z "$best" ] || [ "$read_ms" -lt "$best" ] && best=$read_ms
    done
    say read-$port ms=$best process=$one
done

# Every system call of one orva-card read; the modem-line calls in their order. The opening
# looks at the lines once and the closing puts them back with two; the rest are the cycle's.
strace -f -o /tmp/trace orva-card read --port ttyUSB0 >/dev/null 2>&1
grep -o 'ioctl([0-9]*, TIOCM[A-Z]*' /tmp/trace | sed 's/.*, //' >/tmp/modem
modem=$(wc -l </tmp/modem)
sed 1d /tmp/modem | head -n $((modem - 3)) >/tmp/cycle
say calls total=$(wc -l </tmp/trace) ioctl=$(grep -c 'ioctl(' /tmp/trace) modem=$modem \
    opening=$(head -n 1 /tmp/modem) closing=$(tail -n 2 /tmp/modem | tr '\n' ,) \
    cycle=$(wc -l </tmp/cycle) TIOCMBIS=$(grep -c TIOCMBIS /tmp/cycle) \
    TIOCMBIC=$(grep -c TIOCMBIC /tmp/cycle) TIOCMGET=$(grep -c TIOCMGET /tmp/cycle)
say done
poweroff -f
