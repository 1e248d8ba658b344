#!/bin/sh
# orva-card.exe read on the real port, where the system grants no access to it: the error the
# window shows, status 4, nothing on stdout, and the --output file left as it was; and
# orva-card.exe ports there.
# refused_read_test.sh WINE_RUN PREFIX ORVA_CARD_EXE WORK_FOLDER
set -u
run=$1 prefix=$2 program=$3 work=$4/refused-read
rm -rf "$work" && mkdir -p "$work" || exit 1
printf 'old card image' >"$work/card.ocb"

failed=0
check() {
    if [ "$2" != "$3" ]; then
        echo "$1: got '$2', expected '$3'"
        failed=1
    fi
}

for port in 378 lpt2; do
    "$run" "$prefix" "$program" read --port "$port" --output "$work/card.ocb" \
        >"$work/out" 2>"$work/err"
    check "exit status, port $port" "$?" 4
    check "stdout, port $port" "$(cat "$work/out")" ""
    check "first line of stderr, port $port" "$(head -n 1 "$work/err" | tr -d '\r')" \
        "orva-card: Privileged instruction."
    check "second line of stderr, port $port" "$(sed -n 2p "$work/err" | tr -d '\r')" \
        "orva-card: this PC has no parallel port: its driver finds none; read through a USB-serial board or a reader board (the README, \"A USB-serial board instead\")."
    check "the --output file, port $port" "$(cat "$work/card.ocb")" "old card image"
    check "files in the folder, port $port" "$(ls "$work" | tr '\n' ' ')" "card.ocb err out "
done

# Wine lists no parallel port and grants none: both classic ports refused, the PC said to have
# none. It lists the machine's serial ports as COM ports, which may be ready: status 4 where
# none is.
"$run" "$prefix" "$program" ports >"$work/ports" 2>"$work/err"
status=$?
ready=$(tr -d '\r' <"$work/ports" | grep -c '^COM[0-9].*  ready (')
check "exit status of ports, $ready ready" "$status" "$([ "$ready" -eq 0 ] && echo 4 || echo 0)"
check "ports" "$(tr -d '\r' <"$work/ports" | grep -c '^\$[23]78  *-  *refused$')" 2
check "advice of ports" "$(tr -d '\r' <"$work/ports" | grep -c '^  this PC has no parallel port: ')" 2
exit $failed
