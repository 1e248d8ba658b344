#!/bin/sh
# Runs a command where the kernel's list of terminals shows one ACM port, ttyACM9 on cdc_acm,
# whose device is the given pty: the simulated board's, as an Uno's port would be. Needs root, for
# a mount namespace of its own; nothing outside it changes.
#   as-acm-port.sh PTY COMMAND [ARG...]
set -eu
exec unshare --mount --propagation private sh -c '
    set -eu
    pty=$1
    shift
    # The nodes kept aside first, by bind mounts, which keep a pty in its devpts.
    kept=$(mktemp -d)
    for name in null zero tty urandom; do
        touch "$kept/$name"
        mount --bind "/dev/$name" "$kept/$name"
    done
    touch "$kept/ttyACM9"
    mount --bind "$pty" "$kept/ttyACM9"
    mount --rbind "$kept" /dev
    classes=$(mktemp -d)
    mkdir -p "$classes/ttyACM9/device" "$classes/drivers/cdc_acm"
    ln -s ../../drivers/cdc_acm "$classes/ttyACM9/device/driver"
    mount --bind "$classes" /sys/class/tty
    exec "$@"
' as-acm-port "$@"
