#!/bin/bash
# Checks the Windows download in a build folder as a Windows user meets it, under Wine in a
# prefix of its own: the zip holds the programs and their documents, with a README for Windows
# users that names them; the installer, run silently with /PATH, puts them under Program Files
# with Start-menu entries pointing at the window and its demo, an entry in the installed
# programs and its folder at the end of the system's PATH, the user's own untouched; the
# installed window starts and shows its title; the uninstaller, run silently, takes away every
# file, folder, registry key and PATH entry the installer made, and no PATH entry it did not. The installer's finish page starts no program, which would run
# as administrator as the installer does: its script is checked for that.
#
# usage: check-windows-download.sh BUILD-DIR

set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD-DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
wine_run=$source_dir/scripts/run-under-wine.sh

fail() {
    echo "check-windows-download: FAILED: $*" >&2
    exit 1
}
step() {
    echo "check-windows-download: $*"
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
name=orva-reader-$version-win64
zip=$build/$name.zip
setup=$build/$name-setup.exe
[ -f "$zip" ] || fail "$zip was not made"
[ -f "$setup" ] || fail "$setup was not made"
files="LICENSE.txt README.txt board board-wiring.svg board/orva-board board/orva-board.hex board/orva-board/board_version.h \
board/orva-board/orva-board.ino orva-card.exe orva-reader-demo.exe orva-reader.exe serial-wiring.svg \
wiring.png"
programs="orva-reader orva-reader-demo orva-card"

work=$(mktemp -d "${TMPDIR:-/tmp}/orva-check-windows-download.XXXXXX")
prefix=$work/wineprefix
cleanup() {
    "$wine_run" "$prefix" --finish 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

step "the zip's files"
(cd "$work" && cmake -E tar xf "$zip")
listed=$(cd "$work/$name" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$listed" = "$files " ] || fail "the zip holds '$listed', not '$files '"
# One file each: only Windows' own DLLs, nothing of the compiler's or of Qt's beside it.
for program in $programs; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$work/$name/$program.exe" |
        sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
    case " $dlls" in
    *" libgcc"* | *" libstdc++"* | *" libwinpthread"* | *" qt"*)
        fail "$program.exe needs DLLs beside it: $dlls" ;;
    esac
done
for program in orva-reader orva-reader-demo; do
    subsystem=$(x86_64-w64-mingw32-objdump -p "$work/$name/$program.exe" | awk '$1 == "Subsystem" { print $2 }')
    [ "$subsystem" = 00000002 ] || fail "$program.exe is not a Windows GUI program (subsystem $subsystem)"
done
readme=$work/$name/README.txt
grep -q $'\r$' "$readme" || fail "README.txt does not have Windows line ends"
# A file in a folder by its Windows path.
for topic in $files "Device Manager" "COM" InpOut32 "demo card"; do
    grep -qF -- "$(printf '%s' "$topic" | tr / '\\')" "$readme" || fail "README.txt does not tell of $topic"
done
installer_script=$source_dir/packaging/windows/orva-reader.nsi
! grep -Eq '^[[:space:]]*(!define[[:space:]]+MUI_FINISHPAGE_RUN|Exec|ExecShell|ExecWait)\b' "$installer_script" ||
    fail "the installer starts a program, which would run as administrator"

# The prefix's files and registry after a restart, as a user finds them the next day. Not in
# it: the temporary folders, where the uninstaller ran from a copy of itself that goes at the
# restart but not its folder; the times Wine stamps on keys; the display driver's date, which
# Wine writes at every start.
restarted_state() {
    "$wine_run" "$prefix" wineboot --restart
    "$wine_run" "$prefix" --wait
    find "$prefix/drive_c" -path '*/Temp' -prune -o -printf '%P\n' | sort
    local hive
    for hive in system.reg user.reg userdef.reg; do
        sed -e '/^#time=/d' -e '/^"DriverDateData"=/d' -e 's/^\(\[.*\]\) [0-9]*$/\1/' \
            "$prefix/$hive" | sed "s|^|$hive: |"
    done
}
reg_value() {
    "$wine_run" "$prefix" reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvaReader" \
        /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}

user_path() {
    "$wine_run" "$prefix" reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Path *REG_[A-Z_]* *//p'
}
system_path() {
    "$wine_run" "$prefix" reg query \
        'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v Path \
        2>/dev/null | tr -d '\r' | sed -n 's/^ *Path *REG_[A-Z_]* *//p'
}

step "a new Wine prefix, with a PATH of the user's beside the system's"
"$wine_run" "$prefix" --prepare
users_path='C:\tools;;D:\more tools'
"$wine_run" "$prefix" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$users_path" /f >/dev/null
systems_path=$(system_path)
[ -n "$systems_path" ] || fail "the new prefix has no system PATH"
restarted_state >"$work/before"

step "silent install, with orva-card.exe on the PATH"
"$wine_run" "$prefix" "$setup" /S /PATH || fail "the installer failed (status $?)"
"$wine_run" "$prefix" --wait
dir="$prefix/drive_c/Program Files/Orva Reader"
[ -d "$dir" ] || fail "nothing was installed under Program Files"
installed=$(cd "$dir" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' ')
expected=$(printf '%s\n' $files uninstall.exe | sort | tr '\n' ' ')
[ "$installed" = "$expected" ] || fail "Program Files\\Orva Reader holds '$installed', not '$expected'"
for file in $files; do
    [ -d "$work/$name/$file" ] ||
        cmp -s "$work/$name/$file" "$dir/$file" || fail "the installed $file differs from the zip's"
done
[ "$(reg_value DisplayName)" = "Orva Reader" ] || fail "no entry in the installed programs"
[ "$(reg_value DisplayVersion)" = "$version" ] || fail "the entry's version is '$(reg_value DisplayVersion)'"
[ "$(reg_value UninstallString)" = "\"C:\\Program Files\\Orva Reader\\uninstall.exe\"" ] ||
    fail "the entry's uninstaller is '$(reg_value UninstallString)'"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
for entry in "Orva Reader:orva-reader" "Orva Reader (demo card):orva-reader-demo"; do
    link="$menu/${entry%%:*}.lnk"
    [ -f "$link" ] || fail "no Start-menu entry ${entry%%:*}"
    # A shell link keeps its target's full path, in the ANSI code page and in UTF-16.
    grep -qa "C:\\\\Program Files\\\\Orva Reader\\\\${entry#*:}.exe" "$link" ||
        fail "the Start-menu entry ${entry%%:*} does not point at the installed ${entry#*:}.exe"
done
# An install for every user puts it on the system's PATH, and leaves the user's own alone.
[ "$(system_path)" = "$systems_path;C:\Program Files\Orva Reader" ] ||
    fail "the system's PATH is '$(system_path)', not its own with the installed folder after it"
[ "$(user_path)" = "$users_path" ] || fail "the user's PATH became '$(user_path)'"

step "the installed window"
ORVA_SMOKE_WINE=$wine_run ORVA_SMOKE_WINE_PREFIX=$prefix "$here/installed-windows-window.sh" \
    "$dir/orva-reader.exe" || fail "the installed window did not start and end as it should"

step "silent uninstall"
"$wine_run" "$prefix" 'C:\Program Files\Orva Reader\uninstall.exe' /S ||
    fail "the uninstaller failed (status $?)"
# It goes on in a copy of itself, which can delete the original: wait for it to end.
"$wine_run" "$prefix" --wait
restarted_state >"$work/after"
# Anything there now that was not before; Wine itself rewrites some of its own keys once a
# program has shown a window, which takes lines away but adds none.
left=$(comm -13 <(sort "$work/before") <(sort "$work/after"))
[ -z "$left" ] || fail "the uninstaller left behind:"$'\n'"$left"

step "a PATH entry that was there before the install stays after the uninstall"
"$wine_run" "$prefix" reg add 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' \
    /v Path /t REG_EXPAND_SZ /d "$systems_path;C:\Program Files\Orva Reader" /f >/dev/null
"$wine_run" "$prefix" "$setup" /S /PATH || fail "the second install failed (status $?)"
"$wine_run" "$prefix" --wait
"$wine_run" "$prefix" 'C:\Program Files\Orva Reader\uninstall.exe' /S ||
    fail "the second uninstall failed (status $?)"
"$wine_run" "$prefix" --wait
[ "$(system_path)" = "$systems_path;C:\Program Files\Orva Reader" ] ||
    fail "the system's PATH is '$(system_path)': the uninstaller took an entry it had not made"
step "passed"
