#!/usr/bin/env bash
# The installed program as a user gets it: install into a scratch DESTDIR, check
# the layout, the desktop entry, the metainfo, the manual pages and the completion,
# run the installed zandrel-cli and window, then lint the Debian package.
# Usage: package-test.sh BUILD_DIR   (configured and built; make test-package does it)
# pass never fails, so "check && pass ... || fail ..." reads as if-then-else.
# shellcheck disable=SC2015
set -euo pipefail
build=$(cd "${1:?usage: package-test.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../support/xvfb-session.sh
source "$here/../support/xvfb-session.sh"
xvfb_require Xvfb xdotool xprop desktop-file-validate appstreamcli man groff lintian \
    dpkg-deb cmp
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

# --- install -----------------------------------------------------------------
root=$work/root
prefix=/usr/local
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log"; exit 1; }
usr=$root$prefix
appid=org.zandrel.Zandrel

link=$usr/bin/zandrel
if [[ -L $link && $(readlink "$link") != /* && $(readlink -f "$link") == "$(readlink -f "$usr/lib/zandrel/zandrel")" ]]; then
    pass "bin/zandrel is a relative link to lib/zandrel/zandrel"
else
    fail "bin/zandrel is not a relative link to lib/zandrel/zandrel"
fi
[[ -f $usr/lib/zandrel/读我.txt ]] && pass "the readme lies beside the window" ||
    fail "no 读我.txt in lib/zandrel"
# Nothing but the two programs may be executable: no tests, fuzzers or benchmarks.
executables=$(cd "$root" && find . -type f -perm -u+x | sort | tr '\n' ' ')
expected="./usr/local/bin/zandrel-cli ./usr/local/lib/zandrel/zandrel "
[[ $executables == "$expected" ]] && pass "only the two programs are installed" ||
    fail "installed executables are: $executables"
for size in 16 32 48 64 128 256; do
    icon=$usr/share/icons/hicolor/${size}x$size/apps/$appid.png
    [[ $(identify -format '%wx%h' "$icon" 2>/dev/null) == "${size}x$size" ]] ||
        fail "no ${size}x$size icon at $icon"
done
[[ -f $usr/share/icons/hicolor/scalable/apps/$appid.svg ]] || fail "no scalable icon"
for doc in copyright changelog.gz; do
    [[ -s $usr/share/doc/zandrel/$doc ]] || fail "no share/doc/zandrel/$doc"
done

# --- desktop entry and metainfo ------------------------------------------------
desktop=$usr/share/applications/$appid.desktop
if desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 && ! grep -qE 'error|warning' "$work/desktop.log"; then
    pass "desktop entry validates"
else
    fail "desktop entry:"; cat "$work/desktop.log"
fi
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Icon) == "$appid" && $(entry Exec) == zandrel && $(entry TryExec) == zandrel ]] ||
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
(cd "$work/elsewhere" && PATH="$work/opener:$PATH" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=xcb exec timeout 120 "$link") &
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
    if [[ $path == "$(readlink -f "$usr/lib/zandrel/读我.txt")" ]]; then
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

# --- the Debian package ---------------------------------------------------------------
debs=("$build"/zandrel_*.deb)
deb=${debs[0]}
if [[ ! -f $deb ]]; then
    fail "no zandrel_*.deb in $build (make package builds it)"
else
    depends=$(dpkg-deb -f "$deb" Depends)
    for needed in fonts-arphic-uming fonts-noto-cjk libqt6widgets6 libc6; do
        [[ $depends == *"$needed"* ]] || fail "the package does not depend on $needed"
    done
    if lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
        pass "lintian: no errors or warnings"
    else
        fail "lintian:"; cat "$work/lintian.log"
    fi
    if apt-get install --simulate "$deb" >"$work/apt.log" 2>&1; then
        pass "apt-get resolves the package"
    else
        fail "apt-get cannot install the package:"; tail -n 20 "$work/apt.log"
    fi
fi

if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all package checks passed"
