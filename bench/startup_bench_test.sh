#!/bin/sh
# The start-up benchmark refuses what it cannot measure instead of misbehaving: zero rounds, a
# target that is no number, and a fork that fails (which once made it signal every process of the
# user).
#
# usage: startup_bench_test.sh STARTUP-BENCH
set -eu
bench=$1
here=$(dirname "$0")
out=$(mktemp)
reachable=""
trap 'rm -f "$out"; [ -z "$reachable" ] || rm -rf "$reachable"' EXIT

expect() {
    what=$1 status=$2 text=$3
    shift 3
    actual=0
    "$here/../scripts/with-xvfb.sh" "$@" >"$out" 2>&1 || actual=$?
    if [ "$actual" -ne "$status" ] || ! grep -q "$text" "$out"; then
        echo "FAIL: $what: exit $actual (expected $status), output:"
        cat "$out"
        exit 1
    fi
    echo "ok: $what"
}

expect "zero rounds" 2 "ROUNDS must be a number from 1 on" "$bench" 0 /bin/true /bin/true
expect "target without a number" 2 "within takes a ratio and MiB" \
    "$bench" 1 /bin/true --within fast 0.3 /bin/true
expect "target without a reference" 2 "usage:" "$bench" 1 /bin/true --within 1.03 0.3

# No process left to start: fork fails. Root's process limit is not enforced, so drop to nobody,
# who runs a copy of the benchmark: the build may sit where nobody may enter (root's home).
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
    reachable=$(mktemp -d)
    chmod 755 "$reachable"
    cp "$bench" "$reachable/"
    bench="$reachable/$(basename "$bench")"
fi
expect "failing fork" 1 "could not be started" $as_user prlimit --nproc=0 "$bench" 1 /bin/true /bin/true
