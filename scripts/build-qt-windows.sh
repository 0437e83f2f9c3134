#!/bin/bash
# Cross-builds a static Qt 6 (Core, Gui, Widgets) for 64-bit Windows with mingw-w64,
# from Debian's own qt6-base source package, using this machine's Qt 6 host tools
# (moc, rcc, uic) for the code generation steps.
#
#   scripts/build-qt-windows.sh PREFIX [WORKDIR]
#
# PREFIX   where the Windows Qt is installed (its CMake packages are in PREFIX/lib/cmake)
# WORKDIR  where the source is unpacked and built (default: PREFIX.work)
#
# Running it again reuses the fetched source and the build tree and only redoes what
# is missing. Nothing in the normal build or tests depends on it.
#
# Environment:
#   JOBS=N         parallel compile jobs (default: half the cores, at most 8)
#   NICE=N         niceness of the build (default: 10)
#   APT_SUDO=sudo  prefix for the apt-get calls that change the system (default: sudo
#                  when not root)
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 PREFIX [WORKDIR]" >&2
    exit 2
fi
PREFIX=$(realpath -m "$1")
WORKDIR=$(realpath -m "${2:-$PREFIX.work}")
cores=$(nproc)
JOBS=${JOBS:-$(( cores / 2 > 8 ? 8 : (cores / 2 < 1 ? 1 : cores / 2) ))}
NICE=${NICE:-10}
if [ -z "${APT_SUDO+x}" ]; then
    if [ "$(id -u)" -eq 0 ]; then APT_SUDO=""; else APT_SUDO="sudo"; fi
fi
APT_GET="$APT_SUDO apt-get -o DPkg::Lock::Timeout=600"
QT_VERSION_WANTED=6.4.2
TARGET=x86_64-w64-mingw32

say() { echo "==> $*"; }

# --- Tools -----------------------------------------------------------------------------
needed=(g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools cmake ninja-build perl dpkg-dev)
missing=()
for p in "${needed[@]}"; do
    dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    $APT_GET install -y "${missing[@]}"
fi
host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev)
case "$host_qt" in
    "$QT_VERSION_WANTED"*) ;;
    *) echo "host Qt is $host_qt, but the source fetched below is $QT_VERSION_WANTED;" \
            "moc and rcc output must match the library" >&2; exit 1 ;;
esac

# --- Source ----------------------------------------------------------------------------
mkdir -p "$WORKDIR"
srcdir=$(find "$WORKDIR" -maxdepth 1 -type d -name "qt6-base-$QT_VERSION_WANTED*" | head -n 1)
if [ -z "$srcdir" ]; then
    # apt-get source needs a deb-src entry for the suite the machine already uses.
    if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx 'Sources'; then
        suites=$(. /etc/os-release && echo "$VERSION_CODENAME $VERSION_CODENAME-updates")
        mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -oE '^(URIs:|deb) +[^ ]+' \
                 | awk '{print $2}' | grep -v security | grep -E 'debian' | head -n 1 || true)
        mirror=${mirror:-http://deb.debian.org/debian}
        say "adding deb-src for $suites from $mirror"
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
            "$mirror" "$suites" | $APT_SUDO tee /etc/apt/sources.list.d/qt-windows-deb-src.sources >/dev/null
        $APT_GET update
    fi
    say "fetching the qt6-base source package into $WORKDIR"
    (cd "$WORKDIR" && apt-get -o DPkg::Lock::Timeout=600 source qt6-base)
    srcdir=$(find "$WORKDIR" -maxdepth 1 -type d -name "qt6-base-$QT_VERSION_WANTED*" | head -n 1)
fi
[ -n "$srcdir" ] || { echo "qt6-base $QT_VERSION_WANTED source not found in $WORKDIR" >&2; exit 1; }
say "source: $srcdir"


# --- Toolchain -------------------------------------------------------------------------
# Kept inside PREFIX: the installed Qt's own toolchain file (used by qt-cmake) loads it
# from here.
mkdir -p "$PREFIX"
toolchain="$PREFIX/mingw-w64-x86_64-posix.cmake"
say "writing $toolchain"
cat > "$toolchain.new" <<EOF
# mingw-w64 for 64-bit Windows with POSIX threads (std::thread, std::mutex work).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER   $TARGET-gcc-posix)
set(CMAKE_CXX_COMPILER $TARGET-g++-posix)
set(CMAKE_RC_COMPILER  $TARGET-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$TARGET "$PREFIX")
# Programs come from the build machine; libraries, headers and packages from the target.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# One .exe: without this a program still needs libgcc_s_seh-1.dll beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The host rcc compresses with zstd by default, which this Qt cannot read.
set(CMAKE_AUTORCC_OPTIONS --no-zstd)
EOF
if cmp -s "$toolchain.new" "$toolchain"; then rm "$toolchain.new"; else mv "$toolchain.new" "$toolchain"; fi

# --- Configure -------------------------------------------------------------------------
# Static, so a program is one .exe. Every third-party library is Qt's bundled copy, as
# none exists for the target here. No OpenGL: widgets paint in software. Tablet input
# needs a header Debian strips from the source, so it is off. Direct2D stays on: without
# it Qt 6.4 leaves out the DirectWrite font database the platform plugin still calls.
options=(
    -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$PREFIX"
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DBUILD_SHARED_LIBS=OFF
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_static_runtime=ON
    -DINPUT_opengl=no -DFEATURE_opengl=OFF
    -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_sql=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_testlib=ON
    -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF
    -DFEATURE_pkg_config=OFF
)
builddir="$WORKDIR/build"
mkdir -p "$builddir"
# Configured again only when the options or the toolchain changed since the last run.
stamp=$( (printf '%s\n' "${options[@]}"; cat "$toolchain") | sha256sum | cut -d' ' -f1)
if [ ! -f "$builddir/build.ninja" ] || [ "$(cat "$builddir/.configured" 2>/dev/null)" != "$stamp" ]; then
    say "configuring in $builddir"
    rm -f "$builddir/CMakeCache.txt"
    cmake -S "$srcdir" -B "$builddir" "${options[@]}"
    echo "$stamp" > "$builddir/.configured"
else
    say "already configured in $builddir"
fi

# --- Build and install -----------------------------------------------------------------
say "building with $JOBS jobs at niceness $NICE"
start=$(date +%s)
nice -n "$NICE" cmake --build "$builddir" --parallel "$JOBS"
say "build took $(( $(date +%s) - start )) s"
say "installing into $PREFIX"
cmake --install "$builddir" >/dev/null
say "done: configure a program with $PREFIX/bin/qt-cmake -S SRC -B BUILD -G Ninja"
say "  (or cmake -DCMAKE_TOOLCHAIN_FILE=$PREFIX/lib/cmake/Qt6/qt.toolchain.cmake)"
