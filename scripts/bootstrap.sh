#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that one front-door target needs, and says
# which. Quiet and quick when everything is already there.
#   bash scripts/bootstrap.sh [run|test|package|bench|fuzz|sanitize|windows|windows-qt|windows-app]   (default: test)
# A new target is one more line in the table below; a set may name other sets.
set -euo pipefail

declare -A sets=(
    [build]="cmake make g++ pkg-config"
    # qt6-l10n-tools: lrelease compiles the window's English, lupdate checks it.
    [qt]="qt6-base-dev qt6-base-dev-tools qt6-l10n-tools libgl-dev"
    # The window's text is AR PL UMing/UKai, its message boxes Noto Sans CJK SC.
    [fonts]="fonts-arphic-uming fonts-arphic-ukai fonts-noto-cjk qt6-translations-l10n"
    [xvfb]="xvfb xdotool x11-utils imagemagick openbox"
    [gtest]="libgtest-dev libgmock-dev"

    [run]="@build @qt @fonts"
    # qt6-base-private-dev: the accessibility test switches Qt's accessibility on.
    [test]="@run @gtest @xvfb clang-format bash-completion qt6-base-private-dev"
    [sanitize]="@test"
    [bench]="@run @gtest xxd time"
    [fuzz]="@build clang-14 libclang-rt-14-dev"
    # Cross-building zandrel-cli.exe; GoogleTest's sources are built with it, and
    # the interrupt test finds the tool's process with pgrep.
    [windows]="@build g++-mingw-w64-x86-64-posix wine wine64 googletest procps"
    # Qt cross-built for Windows from Debian's qt6-base source with its host tools.
    [windows-qt]="@build g++-mingw-w64-x86-64-posix @qt ninja-build perl dpkg-dev"
    # The window for Windows on that Qt, its zip and installer, and their test
    # under wine with a real X server.
    [windows-app]="@windows @windows-qt @xvfb qt6-translations-l10n nsis python3
                   imagemagick"
    # The build dependencies themselves come from debian/control (below).
    [package]="@xvfb dpkg-dev debhelper fakeroot file lintian desktop-file-utils appstream
               man-db groff-base bash-completion util-linux"
)

target=${1:-test}
if [[ -z ${sets[$target]+set} || $target == @* ]]; then
    echo "bootstrap: unknown target '$target' (one of: run test package bench fuzz sanitize windows windows-qt windows-app)" >&2
    exit 2
fi

# Expands @name references into their packages, each package once.
declare -A seen=()
wanted=()
expand() {
    local item
    for item in ${sets[$1]}; do
        if [[ $item == @* ]]; then
            expand "${item#@}"
        elif [[ -z ${seen[$item]+set} ]]; then
            seen[$item]=1
            wanted+=("$item")
        fi
    done
}
expand "$target"

missing=()
for p in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
# The package's own build dependencies, as debian/control lists them.
build_deps=false
if [[ $target == package ]]; then
    root=$(cd "$(dirname "$0")/.." && pwd)
    if ! command -v dpkg-checkbuilddeps >/dev/null ||
        ! (cd "$root" && dpkg-checkbuilddeps) >/dev/null 2>&1; then
        build_deps=true
    fi
fi
[[ ${#missing[@]} -eq 0 && $build_deps == false ]] && exit 0

# Without root and without sudo, say what to run as root instead of failing on sudo.
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "bootstrap ($target): packages are missing; as root, run:" >&2
        ((${#missing[@]} == 0)) || echo "  apt-get install ${missing[*]}" >&2
        [[ $build_deps == false ]] || echo "  apt-get build-dep $root" >&2
        exit 1
    fi
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
if ((${#missing[@]} > 0)); then
    echo "bootstrap ($target): installing ${missing[*]}"
    "${sudo[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
fi
if [[ $build_deps == true ]]; then
    echo "bootstrap ($target): installing the build dependencies in debian/control"
    "${sudo[@]}" apt-get build-dep -y -qq -o DPkg::Lock::Timeout=600 "$root" >/dev/null
fi
