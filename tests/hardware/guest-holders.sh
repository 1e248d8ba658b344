# Sourced by guest-init.sh, after the file capability's case. A holder that the kernel records
# forbids direct I/O whether or not the port's device opens for the user: the record is set by a
# bind mount over devices/active, as the printer driver lp or another program leaves it there,
# and no register of the port may change.
record_holder() { # NAME
    echo "$1" >/tmp/holder-record
    mount --bind /tmp/holder-record "/proc/sys/dev/parport/${D378##*/}/devices/active"
}
forget_holder() { umount "/proc/sys/dev/parport/${D378##*/}/devices/active"; }

# A user outside group lp, so that the device is refused, with the file capability's copy of
# orva-card, so that direct I/O is granted, while lp holds the port.
mark_both
record_holder lp
say ports-held-lp-capability $(run_ports outsider /tmp/orva-card-rawio)
run_read outsider 378 /tmp/orva-card-rawio
forget_holder
report held-lp-capability "data378=$(data_of "$D378")"

# Root, with ppdev unloaded so that there is no device, while another program holds the port.
mark_both
rmmod ppdev
record_holder ppdev0
say ports-held-root-without-ppdev $(run_ports root)
run_read root 378
forget_holder
insmod /lib/modules/ppdev.ko
for d in $D378 $D278 $DD010; do chgrp lp "$d" && chmod 0660 "$d"; done
report held-root-without-ppdev "data378=$(data_of "$D378")"
