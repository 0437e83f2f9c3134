#!/usr/bin/env bash
# make install and make uninstall over CMake's install rules.
#   install-tree.sh check BUILD_DIR PREFIX      can PREFIX be written? (before building)
#   install-tree.sh install BUILD_DIR PREFIX    stripped programs and their files
#   install-tree.sh uninstall BUILD_DIR         what the last install wrote, and the
#                                               folders it made, once they are empty
# DESTDIR is honoured as by CMake. The install leaves BUILD_DIR/install_manifest.txt
# (every path written, bin/zandrel included) and BUILD_DIR/install_folders.txt (the
# folders that did not exist before); uninstall reads both.
set -euo pipefail
action=${1:?usage: install-tree.sh check|install|uninstall BUILD_DIR [PREFIX]}
build=${2:?usage: install-tree.sh check|install|uninstall BUILD_DIR [PREFIX]}
destdir=${DESTDIR:-}
manifest=$build/install_manifest.txt
folders=$build/install_folders.txt

needs_root() {
    local target=install
    [[ $action == uninstall ]] && target=uninstall
    echo "make $target: $1 is not writable: run it as root (sudo make $target), or use PREFIX=\$HOME/.local" >&2
    exit 1
}

# The nearest folder that exists on the way up to PATH: the one a write would need.
existing_ancestor() {
    local path=$1
    while [[ ! -e $path && ! -L $path ]]; do
        path=$(dirname "$path")
    done
    printf '%s\n' "$path"
}

writable() {
    local path=$1
    if [[ -e $path || -L $path ]]; then
        [[ -w $(dirname "$path") ]]
    else
        [[ -w $(existing_ancestor "$path") ]]
    fi
}

case $action in
check)
    prefix=${3:?usage: install-tree.sh check BUILD_DIR PREFIX}
    writable "$destdir$prefix" || needs_root "$destdir$prefix"
    ;;
install)
    prefix=${3:?usage: install-tree.sh install BUILD_DIR PREFIX}
    # A rehearsal into a scratch folder gives the paths before anything is written:
    # each must be writable, and the folders that do not exist yet are the ones
    # this install makes.
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$stage.log" 2>&1 ||
        { cat "$stage.log"; rm -f "$stage.log"; exit 1; }
    rm -f "$stage.log"
    declare -A made=()
    # Folders an earlier install made and that still exist stay ours to remove.
    if [[ -f $folders ]]; then
        while IFS= read -r folder; do
            [[ -d $folder ]] && made[$folder]=1
        done <"$folders"
    fi
    # CMake ends the manifest's last line without a newline.
    while IFS= read -r path || [[ -n $path ]]; do
        target=$destdir$path
        writable "$target" || needs_root "$(existing_ancestor "$target")"
        folder=$(dirname "$target")
        while [[ ! -e $folder && -z ${made[$folder]+set} ]]; do
            made[$folder]=1
            folder=$(dirname "$folder")
        done
    done <"$manifest"
    cmake --install "$build" --prefix "$prefix" --strip
    printf '%s\n' "${!made[@]}" | sed '/^$/d' | sort >"$folders"
    ;;
uninstall)
    [[ -f $manifest ]] || {
        echo "make uninstall: no $manifest: nothing was installed from $build" >&2
        exit 1
    }
    while IFS= read -r path || [[ -n $path ]]; do
        target=$destdir$path
        [[ -e $target || -L $target ]] || continue
        writable "$target" || needs_root "$(dirname "$target")"
        rm -f -- "$target"
        echo "-- Removed: $target"
    done <"$manifest"
    # Deepest first, so that a folder's empty subfolders go before it.
    if [[ -f $folders ]]; then
        sort -r "$folders" | while IFS= read -r folder; do
            if [[ -d $folder ]] && rmdir -- "$folder" 2>/dev/null; then
                echo "-- Removed: $folder/"
            fi
        done
    fi
    rm -f -- "$manifest" "$folders"
    ;;
*)
    echo "install-tree.sh: unknown action '$action'" >&2
    exit 2
    ;;
esac
