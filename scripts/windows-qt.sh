#!/usr/bin/env bash
# The Qt for Windows that zandrel.exe is built on, kept in a cache outside every work
# tree. Its folder is named by a key of what decides its contents: the build script
# and the versions of the host Qt and of the mingw-w64 toolchain. A Qt prefix holds
# its own absolute path, so the folder is fixed and never moved.
#
#   bash scripts/windows-qt.sh build   builds it unless complete (about 40 processor-minutes)
#   bash scripts/windows-qt.sh path    prints its folder (empty when the toolchain is missing)
#   bash scripts/windows-qt.sh check   exits 0 only when it is complete
#
# Environment: JOBS (parallel compile jobs), ZANDREL_QT_CACHE (the folder that holds
# the caches; default ${XDG_CACHE_HOME:-$HOME/.cache}/zandrel).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache_root=${ZANDREL_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zandrel}
key_packages=(qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix
    gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64)
stamp_name=.complete

# Prints the key, or nothing when one of its packages is not installed.
cache_key() {
    local versions
    versions=$(dpkg-query -W -f='${Package} ${Version} ${Status}\n' "${key_packages[@]}" 2>/dev/null) || return 0
    [[ $(grep -c ' install ok installed$' <<<"$versions") -eq ${#key_packages[@]} ]] || return 0
    { sha256sum <"$here/build-qt-windows.sh"; sed 's/ install ok installed$//' <<<"$versions"; } |
        sha256sum | cut -c1-16
}

cache_path() {
    local key
    key=$(cache_key)
    [[ -n $key ]] && echo "$cache_root/qt6-win-$key"
    return 0
}

is_complete() {
    local prefix
    prefix=$(cache_path)
    [[ -n $prefix && -f $prefix/$stamp_name ]]
}

build() {
    bash "$here/bootstrap.sh" windows-qt
    # Globals, not locals: the exit trap may run after the function has unwound.
    prefix= work=
    prefix=$(cache_path)
    work=$prefix.work
    if [[ -f $prefix/$stamp_name ]]; then
        echo "windows-qt: complete in $prefix"
        return 0
    fi
    echo "windows-qt: building Qt for Windows into $prefix"
    echo "windows-qt: this takes about 40 processor-minutes (JOBS=${JOBS:-default} parallel jobs)"
    # A stopped or failed build leaves no prefix behind, so a cache is either complete
    # or absent; the work folder stays, and the next run goes on from it. The build
    # runs in a process group of its own, so a signal to this script ends all of it
    # at once rather than after the build.
    trap 'status=$?; if [[ ! -f "$prefix/$stamp_name" ]]; then rm -rf "$prefix";
          echo "windows-qt: not complete; no cache was kept (the next run resumes from $work)" >&2; fi;
          exit $status' EXIT
    start=$SECONDS
    setsid bash "$here/build-qt-windows.sh" "$prefix" "$work" &
    builder=$!
    trap 'kill -TERM -- -$builder 2>/dev/null; wait $builder; exit 130' INT
    trap 'kill -TERM -- -$builder 2>/dev/null; wait $builder; exit 143' TERM
    wait "$builder"
    date -u +%FT%TZ >"$prefix/$stamp_name"
    trap - EXIT INT TERM
    rm -rf "$work"
    echo "windows-qt: complete in $prefix after $((SECONDS - start)) s; work folder removed"
}

case ${1:-} in
    build) build ;;
    path) cache_path ;;
    check) is_complete ;;
    *)
        echo "usage: $0 build|path|check" >&2
        exit 2
        ;;
esac
