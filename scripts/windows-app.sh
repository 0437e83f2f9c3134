#!/usr/bin/env bash
# The window for 64-bit Windows on the cached Qt (scripts/windows-qt.sh): zandrel.exe
# and zandrel-cli.exe in Release, stripped, staged with the readme and the licences,
# then the portable zip and the installer from that folder.
#   bash scripts/windows-app.sh BUILD_DIR [JOBS]
# Leaves BUILD_DIR/stage/zandrel-VERSION/, BUILD_DIR/zandrel-VERSION-windows-x64.zip and
# BUILD_DIR/zandrel-VERSION-setup-x64.exe.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "$1")
jobs=${2:-2}

bash "$root/scripts/bootstrap.sh" windows-app
if ! bash "$root/scripts/windows-qt.sh" check; then
    echo "windows-app: the Qt for Windows is not built yet; make it once with 'make windows-qt'" \
        "(about 40 processor-minutes)" >&2
    exit 1
fi
qt=$(bash "$root/scripts/windows-qt.sh" path)

mkdir -p "$build"
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZANDREL_TESTS=OFF -DZANDREL_WINE_TESTS=ON \
    >"$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    echo "windows-app: configuring $build failed (log: $build/configure.log)" >&2
    exit 1
fi
cmake --build "$build" -j "$jobs" --target zandrel zandrel-cli wine_paths wine_manifest \
    wine_window wine_companion_probe

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=zandrel-$version
stage=$build/stage/$name
rm -rf "$build/stage"
mkdir -p "$stage"
cp "$build/bin/zandrel.exe" "$build/bin/zandrel-cli.exe" "$stage/"

# Text files as Notepad shows them everywhere: CRLF, and UTF-8 marked by its BOM.
windows_text() { printf '\xef\xbb\xbf'; sed 's/\r$//; s/$/\r/' "$@"; }
windows_text "$root/app/读我.txt" >"$stage/读我.txt"
windows_text "$root/app/readme-en.txt" >"$stage/readme-en.txt"
windows_text "$root/LICENSE" >"$stage/LICENSE.txt"
qt_source=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
{
    cat <<EOF
Qt ${qt_source%%+*} (Qt Core, Qt GUI, Qt Widgets)
=================================================

zandrel.exe 静态链接了 Qt 6 的 Core、Gui、Widgets 模块，依照 GNU 宽通用公共许可证
第 3 版（LGPL-3.0）使用，其全文见下。Qt 的源代码即 Debian 的 qt6-base 源码包，
版本 $qt_source：
    apt-get source qt6-base=$qt_source
    https://sources.debian.org/src/qt6-base/$qt_source/
Zandrel 本身的全部源代码以 MIT 许可证公开（https://zandrel.org/），可以用修改过的
Qt 重新链接；Qt 的构建选项见其中的 scripts/build-qt-windows.sh。

zandrel.exe links Qt 6's Core, Gui and Widgets modules statically, used under the
GNU Lesser General Public License version 3 (LGPL-3.0), whose text follows. Qt's
source is Debian's qt6-base source package, version $qt_source (see above). The
whole source of Zandrel is public under the MIT licence (https://zandrel.org/), so
the program can be relinked with a modified Qt; scripts/build-qt-windows.sh there
holds the options Qt was built with. Debian's record of the copyrights and licences in that
source, the bundled third-party libraries included, follows the licence texts.

EOF
    echo "===== GNU LESSER GENERAL PUBLIC LICENSE, version 3 ====="
    cat /usr/share/common-licenses/LGPL-3
    echo
    echo "===== GNU GENERAL PUBLIC LICENSE, version 3 (to which the LGPL refers) ====="
    cat /usr/share/common-licenses/GPL-3
    echo
    echo "===== Debian's copyright record of qt6-base $qt_source ====="
    cat /usr/share/doc/libqt6core6/copyright
} >"$build/LICENSE-Qt.txt"
windows_text "$build/LICENSE-Qt.txt" >"$stage/LICENSE-Qt.txt"

zip=$build/$name-windows-x64.zip
python3 "$root/packaging/windows/make-zip.py" "$stage" "$zip"

setup=$build/$name-setup-x64.exe
size_kb=$(du -sk "$stage" | cut -f1)
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" \
    -DICON="$build/app/zandrel.ico" -DSIZE_KB="$size_kb" -DOUTFILE="$setup.part" \
    "$root/packaging/windows/zandrel.nsi" >"$build/makensis.log" 2>&1 || {
    cat "$build/makensis.log"
    exit 1
}
mv "$setup.part" "$setup"
ls -l "$zip" "$setup"
