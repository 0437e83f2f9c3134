#!/usr/bin/env bash
# The programs as a user gets them: unpack the Debian packages into a scratch root,
# check the layout, the desktop entry, the metainfo, the manual pages and the
# completion, run the installed zandrel-cli and window, lint the packages, resolve
# zandrel-cli on a system without Qt, and make install and uninstall into a prefix.
# Usage: package-test.sh PACKAGE_DIR BUILD_DIR   (make test-package builds both)
# pass never fails, so "check && pass ... || fail ..." reads as if-then-else.
# shellcheck disable=SC2015
set -euo pipefail
packages=$(cd "${1:?usage: package-test.sh PACKAGE_DIR BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=$(cd "$repo" && mkdir -p "${2:?usage: package-test.sh PACKAGE_DIR BUILD_DIR}" && cd "$2" && pwd)

# shellcheck source=../support/xvfb-session.sh
source "$here/../support/xvfb-session.sh"
xvfb_require Xvfb xdotool xprop desktop-file-validate appstreamcli man groff lintian \
    dpkg-deb cmp file
xvfb_start
work=$xvfb_work
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

# Polls CONDITION every 0.1 s for at most SECONDS; false when it never held.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# --- the packages' files ---------------------------------------------------------
window_deb=$(ls "$packages"/zandrel_*.deb)
cli_deb=$(ls "$packages"/zandrel-cli_*.deb)
for name in zandrel-dbgsym zandrel-cli-dbgsym; do
    [[ -n $(ls "$packages"/${name}_*.deb 2>/dev/null) ]] || fail "no $name package"
done
root=$work/root
dpkg-deb -x "$window_deb" "$root"
dpkg-deb -x "$cli_deb" "$root"
usr=$root/usr
appid=org.zandrel.Zandrel

link=$usr/bin/zandrel
window_program=$usr/libexec/zandrel/zandrel
if [[ -L $link && $(readlink "$link") != /* && $(readlink -f "$link") == "$(readlink -f "$window_program")" ]]; then
    pass "bin/zandrel is a relative link to libexec/zandrel/zandrel"
else
    fail "bin/zandrel is not a relative link to libexec/zandrel/zandrel"
fi
for name in 读我.txt readme-en.txt; do
    beside=$usr/libexec/zandrel/$name
    [[ -s $beside && $(readlink -f "$beside") == "$(readlink -f "$usr/share/zandrel/$name")" ]] &&
        pass "the readme $name lies beside the window, a link into share/zandrel" ||
        fail "no $name in libexec/zandrel leading to share/zandrel"
done
# The Chinese one, which the window opens in the C locale below.
readme=$usr/libexec/zandrel/读我.txt
# Nothing but the two programs may be executable: no tests, fuzzers or benchmarks.
executables=$(cd "$root" && find . -type f -perm -u+x | sort | tr '\n' ' ')
expected="./usr/bin/zandrel-cli ./usr/libexec/zandrel/zandrel "
[[ $executables == "$expected" ]] && pass "only the two programs are installed" ||
    fail "installed executables are: $executables"
for size in 16 32 48 64 128 256; do
    icon=$usr/share/icons/hicolor/${size}x$size/apps/$appid.png
    [[ $(identify -format '%wx%h' "$icon" 2>/dev/null) == "${size}x$size" ]] ||
        fail "no ${size}x$size icon at $icon"
done
[[ -f $usr/share/icons/hicolor/scalable/apps/$appid.svg ]] || fail "no scalable icon"
for doc in zandrel/copyright zandrel/changelog.gz zandrel-cli/copyright zandrel-cli/changelog.gz; do
    [[ -s $usr/share/doc/$doc ]] || fail "no share/doc/$doc"
done

# --- desktop entry and metainfo ------------------------------------------------
desktop=$usr/share/applications/$appid.desktop
if desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 && ! grep -qE 'error|warning' "$work/desktop.log"; then
    pass "desktop entry validates"
else
    fail "desktop entry:"; cat "$work/desktop.log"
fi
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Icon) == "$appid" && $(entry Exec) == "zandrel %f" && $(entry TryExec) == zandrel ]] ||
    fail "desktop entry names another icon or program"
if appstreamcli validate --no-net "$usr/share/metainfo/$appid.metainfo.xml" >"$work/metainfo.log" 2>&1; then
    pass "metainfo validates"
else
    fail "metainfo:"; cat "$work/metainfo.log"
fi

# --- manual pages ---------------------------------------------------------------
for page in zandrel zandrel-cli; do
    source=$usr/share/man/man1/$page.1.gz
    gzip -dc "$source" | groff -K utf8 -Tutf8 -ww -z -mandoc >"$work/groff.log" 2>&1 || true
    MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$source" >"$work/$page.txt" 2>"$work/man.log" || true
    if [[ -s $work/groff.log || -s $work/man.log ]]; then
        fail "$page(1) renders with complaints:"; cat "$work/groff.log" "$work/man.log"
    fi
    for section in NAME SYNOPSIS DESCRIPTION FILES BACKUPS 'EXIT STATUS' EXAMPLES 'KILLED OR INTERRUPTED'; do
        grep -q "^$section\$" "$work/$page.txt" || fail "$page(1) has no $section section"
    done
    # Display columns, so that a Chinese character counts two.
    widest=$(LC_ALL=C.UTF-8 wc -L <"$work/$page.txt")
    ((widest <= 80)) || fail "$page(1) renders $widest columns wide at MANWIDTH=80"
done
pass "manual pages rendered"

# --- bash completion ---------------------------------------------------------------
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
    # The cases of the command-line tests, on the installed file.
    bash "$here/../cli/completion-test.sh" "$usr/share/bash-completion/completions/zandrel-cli" ||
        fail "the installed completion offers other words"
    pass "completion cases checked"
else
    fail "bash-completion is not installed (scripts/bootstrap.sh package installs it)"
fi

# --- the installed zandrel-cli ------------------------------------------------------
cli=$usr/bin/zandrel-cli
(
    cd "$work"
    head -c 100000 /dev/urandom >plain.bin
    "$cli" keygen round.key
    "$cli" encrypt --quiet -k round.key -s 1234 plain.bin cipher.txt
    "$cli" decrypt --quiet -k round.key cipher.txt back.bin
) >"$work/cli.log" 2>&1 || { fail "installed zandrel-cli:"; cat "$work/cli.log"; }
if cmp -s "$work/plain.bin" "$work/back.bin" && [[ $(head -c 5 "$work/cipher.txt") =~ ^[0-9]+\ $ ]]; then
    pass "installed zandrel-cli round trip"
else
    fail "installed zandrel-cli did not give the input back"
fi

# --- the installed window -----------------------------------------------------------
# A stand-in opener first on PATH records what the readme item asks to open. The
# window starts through bin/zandrel from an unrelated folder, so only a program
# directory that follows the link finds the readme.
mkdir -m 700 "$work/runtime"
mkdir "$work/opener" "$work/elsewhere"
opened=$work/opened
cat >"$work/opener/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$*" >>"$opened"
OPENER
chmod +x "$work/opener/xdg-open"
# In the C locale, so the window speaks the Chinese the checks below look for.
(cd "$work/elsewhere" && PATH="$work/opener:$PATH" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 LANGUAGE= exec timeout 120 "$link") &
program=$!
xvfb_kill_on_exit "$program"

if ! window=$(xvfb_main_window); then
    fail "no window titled Zandrelv1.2 appeared"
    exit 1
fi
class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p')
[[ $class == "$(entry StartupWMClass)" ]] && pass "WM_CLASS $class matches StartupWMClass" ||
    fail "WM_CLASS class '$class' differs from StartupWMClass '$(entry StartupWMClass)'"
# Qt hands the window manager the icon's sizes up to 128 pixels.
has_icon() {
    xprop -id "$1" _NET_WM_ICON >"$work/icon.txt" 2>&1
    grep -q 'Icon (16 x 16)' "$work/icon.txt" && grep -q 'Icon (128 x 128)' "$work/icon.txt"
}
has_icon "$window" && pass "the main window shows the program's icon" ||
    fail "the main window lacks the program's 16 and 128 pixel icons"

# 操作指南... is the eighth item of the help drop-down, which opens on the first.
xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt+h
for _ in 1 2 3 4 5 6 7; do xdotool key --window "$window" Down; done
xdotool key --window "$window" Return
readme_recorded() { [[ -s $opened ]]; }
if wait_until 30 readme_recorded; then
    argument=$(head -n 1 "$opened")
    path=${argument#file://}
    path=$(printf '%b' "${path//%/\\x}")
    if [[ $(readlink -f "$path") == "$(readlink -f "$readme")" ]]; then
        pass "the readme item opens the installed readme"
    else
        fail "the readme item opened '$argument', not the installed readme"
    fi
else
    fail "the readme item did not reach xdg-open within 30 s"
fi

# "&A.关于" on the menu bar opens the About box at once; its close panel is the
# bottom 25 pixels of its 356, inside a 3-pixel frame.
xdotool key --window "$window" alt+a
if about=$(timeout 30 xdotool search --sync --onlyvisible --name '^关于 Zandrel$' | head -n 1) &&
    [[ -n $about ]]; then
    has_icon "$about" && pass "the About box shows the program's icon" ||
        fail "the About box lacks the program's 16 and 128 pixel icons"
    xdotool mousemove --sync --window "$about" 135 346 click 1
    about_closed() { [[ -z $(xdotool search --onlyvisible --name '^关于 Zandrel$' 2>/dev/null) ]]; }
    wait_until 30 about_closed || fail "the About box did not close from its close panel"
else
    fail "Alt+A opened no About box"
fi

xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt+F4 2>/dev/null || true
status=0
wait "$program" || status=$?
((status == 0)) || fail "the window ended with exit code $status"

# --- the Debian packages ------------------------------------------------------------
depends=$(dpkg-deb -f "$window_deb" Depends)
for needed in fonts-arphic-uming fonts-noto-cjk libqt6widgets6 libc6; do
    [[ $depends == *"$needed"* ]] || fail "zandrel does not depend on $needed"
done
[[ $(dpkg-deb -f "$window_deb" Recommends) == *zandrel-cli* ]] || fail "zandrel does not recommend zandrel-cli"
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
[[ $cli_depends == *libc6* && ! $cli_depends =~ qt|fonts ]] && pass "zandrel-cli depends on neither Qt nor fonts" ||
    fail "zandrel-cli depends on: $cli_depends"

# Errors and warnings fail; what lintian still says at --pedantic is listed.
changes=$(ls "$packages"/*.changes)
dsc=$(ls "$packages"/*.dsc)
if lintian --pedantic --info --fail-on error,warning "$changes" "$dsc" >"$work/lintian.log" 2>&1; then
    pass "lintian --pedantic: no errors or warnings"
else
    fail "lintian:"
fi
grep -v 'running with root privileges' "$work/lintian.log" | sort -u | sed 's/^/  lintian: /' || true

# zandrel-cli on a machine without a desktop: apt resolves it against a system of
# only this machine's required packages and what they depend on. What it would
# install must hold no Qt and no font; the window, against the same system, must
# pull in both, or the system was not without them.
mkdir -p "$work/apt/cache/archives/partial"
awk -f "$here/minimal-status.awk" /var/lib/dpkg/status >"$work/apt/status"
apt_minimal=(-o Dir::State::status="$work/apt/status" -o Dir::Cache="$work/apt/cache"
             -o Debug::NoLocking=1)
# The packages apt would install for DEB on the minimal system, on one line.
pulled_in() {
    apt-get install --simulate "${apt_minimal[@]}" "$1" >"$work/apt-minimal.log" 2>&1 ||
        { tail -n 20 "$work/apt-minimal.log"; return 1; }
    sed -n 's/^Inst \([^ ]*\).*/\1/p' "$work/apt-minimal.log" | tr '\n' ' '
}
if pulled=$(pulled_in "$cli_deb"); then
    echo "  apt-get install --simulate zandrel-cli on a minimal system installs: $pulled"
    [[ $pulled == *zandrel-cli* && ! $pulled =~ qt|fonts- ]] &&
        pass "zandrel-cli pulls in no Qt and no fonts" || fail "zandrel-cli pulls in: $pulled"
else
    fail "apt-get cannot install zandrel-cli on a minimal system: $pulled"
fi
if pulled=$(pulled_in "$window_deb"); then
    [[ $pulled == *libqt6widgets6* && $pulled == *fonts-noto-cjk* ]] ||
        fail "the minimal system is not without Qt and fonts: zandrel pulls in only $pulled"
else
    fail "apt-get cannot install zandrel on a minimal system: $pulled"
fi
if apt-get install --simulate "$window_deb" "$cli_deb" >"$work/apt.log" 2>&1; then
    pass "apt-get resolves both packages"
else
    fail "apt-get cannot install the packages:"; tail -n 20 "$work/apt.log"
fi

# --- make install and make uninstall -------------------------------------------------
prefix=$work/prefix
mkdir -p "$prefix/share/existing"
listing() { (cd "$prefix" && find . | sort); }
listing >"$work/before.txt"
if make -C "$repo" --no-print-directory install BUILD_DIR="$build" PREFIX="$prefix/usr" \
    >"$work/make-install.log" 2>&1; then
    manifest=$build/install_manifest.txt
    grep -qx "$prefix/usr/bin/zandrel" "$manifest" && pass "install_manifest.txt lists bin/zandrel" ||
        fail "install_manifest.txt does not list bin/zandrel"
    [[ $(listing | wc -l) -gt $(wc -l <"$work/before.txt") ]] || fail "make install installed nothing"
    for program in bin/zandrel-cli libexec/zandrel/zandrel; do
        [[ $(file -b "$prefix/usr/$program") == *", stripped"* ]] || fail "make install left $program unstripped"
    done
    if make -C "$repo" --no-print-directory uninstall BUILD_DIR="$build" >"$work/make-uninstall.log" 2>&1; then
        diff "$work/before.txt" <(listing) >"$work/left.txt" && pass "make uninstall leaves the prefix as it was" ||
            { fail "make uninstall left the prefix changed:"; cat "$work/left.txt"; }
    else
        fail "make uninstall:"; cat "$work/make-uninstall.log"
    fi
else
    fail "make install PREFIX=...:"; tail -n 30 "$work/make-install.log"
fi
# A user who may not write the default prefix gets one line saying what to do.
as_user=()
[[ $(id -u) -ne 0 ]] || as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
if [[ -w /usr/local && $(id -u) -ne 0 ]]; then
    echo "  skipped: the non-root install message (/usr/local is writable here)"
elif "${as_user[@]}" bash "$repo/packaging/install-tree.sh" check "$build" /usr/local 2>"$work/nonroot.log"; then
    fail "a user who may not write /usr/local was let through"
else
    [[ $(wc -l <"$work/nonroot.log") -eq 1 ]] && grep -qF 'PREFIX=$HOME/.local' "$work/nonroot.log" &&
        pass "a non-root install says in one line to use root or PREFIX=\$HOME/.local" ||
        { fail "the non-root install said:"; cat "$work/nonroot.log"; }
fi

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all package checks passed"
