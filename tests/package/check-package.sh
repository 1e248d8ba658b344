#!/bin/bash
# Checks the Debian package in a build folder, then installs it the way a user would, starts
# it, and purges it. Runs as root (or with sudo) and leaves the machine's packages as it found
# them, also when a check fails: the package goes, and so does any dependency it pulled in.
#
# usage: check-package.sh BUILD-DIR

set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 BUILD-DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
package=orva-reader
app_id=org.example.OrvaReader

fail() {
    echo "check-package: FAILED: $*" >&2
    exit 1
}
step() {
    echo "check-package: $*"
}

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
deb="$build/${package}_${version}-1_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "$deb was not built; the folder holds: $(ls "$build"/*.deb 2>/dev/null || echo no package)"

work=$(mktemp -d "${TMPDIR:-/tmp}/orva-check-package.XXXXXX")
installed_by_us=no
packages_before="$work/packages-before"
cleanup() {
    local status=$?
    trap - EXIT
    if [ "$installed_by_us" = yes ] &&
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        step "purging $package after a failure"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq "$package" >/dev/null || true
    fi
    if [ -f "$packages_before" ]; then
        # Whatever the install pulled in goes again, so that the machine is as it was.
        local extra
        extra=$(dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' |
            awk '$1 ~ /^.i/ { print $2 }' | LC_ALL=C sort | LC_ALL=C comm -13 "$packages_before" -)
        if [ -n "$extra" ]; then
            step "removing what the install pulled in: $(echo $extra)"
            DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq $extra >/dev/null ||
                status=1
        fi
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

step "checking the control fields of $(basename "$deb")"
field() {
    dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = "$package" ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version-1" ] || fail "Version is '$(field Version)', not $version-1"
for name in Section Priority Maintainer Homepage; do
    [ -n "$(field "$name")" ] || fail "the control file has no $name"
done
[ "$(field Homepage)" = "https://example.org/orva-reader" ] || fail "Homepage is '$(field Homepage)'"
# dpkg-shlibdeps names the libraries the binaries link; a hand-kept list would not follow them.
depends=$(field Depends)
for library in libc6 'libqt[56]widgets[56]' 'libstdc\+\+6'; do
    grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(field Description | wc -l)" -ge 5 ] || fail "the Description has no real long text"

step "checking the file list"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' | LC_ALL=C sort \
    >"$work/files"
if ! diff -u "$here/expected-files.txt" "$work/files"; then
    fail "the package's files differ from tests/package/expected-files.txt (above)"
fi
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' ||
    fail "files above are not owned by root"

step "validating the desktop entry, the metainfo and the manual pages"
dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/$app_id.desktop"
metainfo="$work/root/usr/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "groff warns about $(basename "$page"): $warnings"
done

step "checking that version, release and web address agree"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
head -n 1 "$source_dir/packaging/changelog.Debian" | grep -q "^$package ($version-1) " ||
    fail "the changelog's first entry is not $version-1"
maker=$(sed -n 's/^const char MakerWebAddress\[\] = "\(.*\)";/\1/p' "$source_dir/app/Unit1.cpp")
grep -q "<url type=\"homepage\">$maker</url>" "$metainfo" ||
    fail "the metainfo's homepage is not the window's maker address $maker"
[ "$(field Homepage)" = "$maker" ] || fail "Homepage is not the window's maker address $maker"

step "running lintian"
lintian --fail-on error --display-level '>=warning' --tag-display-limit 0 "$deb" ||
    fail "lintian reports errors (above)"

step "installing with apt-get"
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
    fail "$package is installed already; purge it first, this check would remove it"
fi
dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 ~ /^.i/ { print $2 }' |
    LC_ALL=C sort >"$packages_before"
# Every path under /usr and /etc, to show after the purge that the package left nothing behind,
# not even a file its install made outside its own list.
find /usr /etc -xdev 2>/dev/null | LC_ALL=C sort >"$work/paths-before"
installed_by_us=yes
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get could not install the package"; }
dpkg -L "$package" | while IFS= read -r path; do
    [ -d "$path" ] || echo "$path"
done >"$work/installed"

step "starting the program as its menu entry does"
command=$(sed -n 's/^Exec=//p' /usr/share/applications/$app_id.desktop)
program=$(command -v "${command%% *}") || fail "the menu entry's command '$command' is not on PATH"
[ "$program" = /usr/bin/orva-reader ] || fail "the menu entry starts $program"
icon=$(sed -n 's/^Icon=//p' /usr/share/applications/$app_id.desktop)
[ "$icon" = "$app_id" ] || fail "the menu entry's icon is '$icon'"
[ -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
sizes=$(cd /usr/share/icons/hicolor && ls -d */apps/"$icon.png" | sed 's|/.*||')
[ "$(echo $sizes | wc -w)" -eq 6 ] || fail "the icon is installed in sizes $(echo $sizes), not six"
"$source_dir/tests/package/installed-window.sh" "$program" $sizes || fail "the installed program's window"

step "checking the installed command line and manual pages"
[ "$(command -v orva-card)" = /usr/bin/orva-card ] || fail "orva-card is not on PATH"
[ "$(orva-card --version)" = "orva-card $version" ] ||
    fail "orva-card --version says '$(orva-card --version 2>&1)'"
for page in orva-reader orva-card; do
    [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page gives '$(man -w "$page")'"
done

step "purging"
DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq "$package" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get could not purge the package"; }
installed_by_us=no
! dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^.i' ||
    fail "$package is still installed"
left=$(while IFS= read -r path; do if [ -e "$path" ]; then echo "$path"; fi; done <"$work/installed")
[ -z "$left" ] || fail "the purge left: $left"
[ ! -e /usr/share/doc/$package ] || fail "the purge left /usr/share/doc/$package"
find /usr /etc -xdev 2>/dev/null | LC_ALL=C sort >"$work/paths-after"
diff -u "$work/paths-before" "$work/paths-after" || fail "paths came or went between install and purge (above)"
step "passed"
