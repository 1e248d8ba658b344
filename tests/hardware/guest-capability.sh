# Sourced by guest-init.sh. A copy of orva-card with the raw I/O file capability, run by a user
# outside group lp while ppdev is not loaded: only direct I/O can reach the port, and while the
# program runs, /proc shows that it holds no capability any more.
capability_case() {
    cp /bin/orva-card /tmp/orva-card-rawio
    chmod 755 /tmp/orva-card-rawio
    orva-file-capability /tmp/orva-card-rawio
    mark_both
    rmmod ppdev
    start=$(orva-port-check clock)
    su -s /bin/sh outsider -c "exec /tmp/orva-card-rawio read --json --repeat 10 --port 378" \
        >/tmp/out 2>/tmp/err &
    pid=$!
    # The last look at the program's own status while it reads; su and the shell come first.
    caps=none uid=none
    while kill -0 $pid 2>/dev/null; do
        if grep -q '^Name:[[:space:]]*orva-card-rawi' /proc/$pid/status 2>/dev/null; then
            seen=$(awk '/^Cap(Inh|Prm|Eff|Amb):/ { printf "%s%s%s", s, $1, $2; s = "," }
                /^Uid:/ { u = $2 } END { if (s != "") printf " %s", u }' /proc/$pid/status 2>/dev/null)
            [ -n "$seen" ] && caps=${seen% *} && uid=${seen##* }
        fi
        sleep 0.05
    done
    wait $pid
    status=$?
    ms=$(($(orva-port-check clock) - start))
    hex=$(sed -n 's/.*"hex": *"\([0-9A-Fa-f]*\)".*/\1/p' /tmp/out)
    credit=$(sed -n 's/.*"credit_units": *\([0-9]*\).*/\1/p' /tmp/out)
    stderr=$(head -n 1 /tmp/err | tr ' ' '_')
    say without-ppdev-capability devices=$(ls /dev | grep -c '^parport')
    insmod /lib/modules/ppdev.ko
    for d in $D378 $D278; do chgrp lp "$d" && chmod 0660 "$d"; done
    report capability-378 \
        "caps=$caps uid=$uid data378=$(data_of "$D378") data278=$(data_of "$D278")"
}
capability_case
