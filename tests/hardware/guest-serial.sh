# Sourced by guest-init.sh, after the parallel ports' cases: the serial ports. QEMU's USB-serial
# board, an FTDI chip, through the guest kernel's own USB and ftdi_sio drivers, whose CTS reads
# steadily asserted; the second 16550 UART, ttyS1; ttyS2 and ttyS3 have no UART behind them.
say serial-start uptime=$(cut -d' ' -f1 /proc/uptime)
# The board's drivers were loaded at the start.
n=0
while [ ! -e /dev/ttyUSB0 ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
for d in /dev/ttyUSB0 /dev/ttyS1; do chgrp dialout "$d" && chmod 0660 "$d"; done
say serial-ports types=ttyS1:$(cat /sys/class/tty/ttyS1/type),ttyS2:$(cat /sys/class/tty/ttyS2/type),ttyS3:$(cat /sys/class/tty/ttyS3/type)
say ports-serial $(run_ports reader)
say ports-serial-outsider $(run_ports outsider)

# A read through the board by a user in group dialout, and by one outside it.
advice() { sed -n 2p /tmp/err | tr ' ' '_'; }
run_read reader ttyUSB0
report serial-read
run_read outsider ttyUSB0
report serial-outsider "advice=$(advice)"

# Another program holds the board exclusively, as a terminal program may.
orva-port-check tty-hold /dev/ttyUSB0 60 >/tmp/holder 2>&1 &
holder=$!
n=0
while ! grep -q held /tmp/holder && [ $n -lt 50 ]; do sleep 0.1; n=$((n + 1)); done
ports_held=$(run_ports reader)
run_read reader ttyUSB0
report serial-busy "advice=$(advice)"
say ports-serial-held $ports_held
kill $holder
wait $holder

# The UART's loopback ties RTS to CTS: OUT follows CLK, whatever RST is, through a real kernel
# driver's modem-line calls.
orva-port-check tty-loop /dev/ttyS1
su -s /bin/sh reader -c 'for rst in 0 1; do for clk in 0 1; do
    echo "r${rst}c$clk=$(orva-card lines --port ttyS1 --rst $rst --clk $clk 2>&1 | tr " " _)"
done; done' >/tmp/levels
say serial-lines $(cat /tmp/levels)

# --watch until Ctrl+C: it ends at once, with status 0, and the port opens again afterwards.
signal_later INT 0.3 /tmp/watch OUT
signalled reader "orva-card lines --port ttyS1 --clk 1 --watch" >/tmp/watch 2>&1
ms=$signalled_ms
after=$(su -s /bin/sh reader -c "orva-card lines --port ttyS1" 2>&1 | tr ' ' '_')
say serial-watch status=$status ms=$ms lines=$(wc -l </tmp/watch) \
    first=$(head -n 1 /tmp/watch | tr ' ' '_') after=$after
run_read reader ttyS0
report console-read
say serial-end uptime=$(cut -d' ' -f1 /proc/uptime)
