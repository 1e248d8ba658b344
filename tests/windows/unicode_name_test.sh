#!/bin/sh
# orva-card.exe on a name with letters outside the ANSI code page: the name reaches the file
# routines whole, so the file is found and its bytes shown.
# unicode_name_test.sh WINE_RUN PREFIX ORVA_CARD_EXE WORK_FOLDER
set -u
run=$1 prefix=$2 program=$3 work=$4/unicode-name
rm -rf "$work" && mkdir -p "$work" || exit 1
name="$work/čitač-ключ.ocb"
printf '\245%.0s' $(seq 64) >"$name"

LC_ALL=C.UTF-8 "$run" "$prefix" "$program" show --json "$name" >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -ne 0 ] || ! grep -q '"hex":"\(A5\)\{64\}"' "$work/out"; then
    echo "exit status $status; stdout and stderr:"
    cat "$work/out" "$work/err"
    exit 1
fi
