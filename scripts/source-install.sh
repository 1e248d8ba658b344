#!/bin/sh
# Installs a build under a prefix, or removes such an install again.
#   source-install.sh install BUILD-DIR PREFIX
#   source-install.sh uninstall BUILD-DIR PREFIX
# The install keeps two lists in the build folder for each prefix: the files it wrote (CMake's
# manifest, which CMake itself writes afresh at every install, whatever the prefix) and the
# folders it had to make. Uninstall removes exactly those, so that nothing of the program is
# left and nothing that was there before goes. Uses sudo when the prefix is not writable.
set -eu

[ $# -eq 3 ] || { echo "usage: $0 install|uninstall BUILD-DIR PREFIX" >&2; exit 2; }
action=$1
build=$(cd "$2" && pwd)
prefix=$3
case "$prefix" in
/*) ;;
*) echo "$0: the prefix must be an absolute path, not '$prefix'" >&2; exit 2 ;;
esac
# One folder of lists per prefix, named for it, which it also holds to be sure.
lists="$build/installs/$(printf '%s' "$prefix" | cksum | cut -d ' ' -f 1)"
if [ -f "$lists/prefix" ] && [ "$(cat "$lists/prefix")" != "$prefix" ]; then
    echo "$0: $lists holds the lists of $(cat "$lists/prefix"), not of $prefix" >&2
    exit 1
fi
manifest="$lists/install_manifest.txt"
folders="$lists/install_folders.txt"

# The nearest folder that exists decides whether we may write under the prefix.
existing=$prefix
while [ ! -d "$existing" ]; do existing=$(dirname "$existing"); done
if [ "$(id -u)" -eq 0 ] || [ -w "$existing" ]; then
    sudo=""
else
    sudo="sudo"
fi

list_folders() {
    if [ -d "$prefix" ]; then find "$prefix" -type d | LC_ALL=C sort; fi
}

case "$action" in
install)
    before=$(mktemp)
    after=$(mktemp)
    trap 'rm -f "$before" "$after"' EXIT
    list_folders >"$before"
    # A folder of an earlier install of ours stays ours.
    [ -f "$folders" ] && cat "$folders" >>"$before"
    LC_ALL=C sort -u -o "$before" "$before"
    $sudo cmake --install "$build" --prefix "$prefix"
    mkdir -p "$lists"
    printf '%s' "$prefix" >"$lists/prefix"
    # Root's when sudo wrote it.
    cp "$build/install_manifest.txt" "$manifest"
    list_folders >"$after"
    if [ -f "$folders" ]; then
        { LC_ALL=C comm -13 "$before" "$after"; cat "$folders"; } | LC_ALL=C sort -u >"$folders.new"
    else
        LC_ALL=C comm -13 "$before" "$after" >"$folders.new"
    fi
    mv "$folders.new" "$folders"
    echo "Installed under $prefix; 'make uninstall' removes it again."
    rule="$prefix/lib/udev/rules.d/70-orva-reader.rules"
    # udev reads /usr/lib/udev/rules.d and /etc/udev/rules.d, not a prefix of its own.
    if [ -f "$rule" ] && [ "$prefix" != /usr ]; then
        echo "udev does not read $rule: for FTDI bit-bang, copy it to /etc/udev/rules.d" \
            "(sudo cp $rule /etc/udev/rules.d/ && sudo udevadm control --reload), then plug the" \
            "board in again."
    fi
    ;;
uninstall)
    if [ ! -f "$manifest" ]; then
        echo "$0: nothing to uninstall: nothing was installed under $prefix from $build" >&2
        exit 1
    fi
    # CMake ends the manifest without a newline; the last name counts too.
    while IFS= read -r file || [ -n "$file" ]; do
        case "$file" in
        "$prefix"/*) $sudo rm -f "$file" ;;
        *) echo "$0: left $file alone: it is not under $prefix" >&2 ;;
        esac
    done <"$manifest"
    # Deepest first, and only while empty: a file someone else put there keeps its folder.
    if [ -f "$folders" ]; then
        LC_ALL=C sort -r "$folders" | while IFS= read -r folder; do
            [ -d "$folder" ] && $sudo rmdir "$folder" 2>/dev/null || true
        done
    fi
    rm -rf "$lists"
    echo "Removed the install under $prefix."
    ;;
*)
    echo "usage: $0 install|uninstall BUILD-DIR PREFIX" >&2
    exit 2
    ;;
esac
