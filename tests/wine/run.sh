#!/usr/bin/env bash
# The Windows window as a user gets it, under wine in a prefix of its own: silent
# install into the folder /D= names, the window's checks and the journey against the
# installed zandrel.exe (the journey once in a folder with a Chinese name, its cipher
# text decrypted by this machine's zandrel-cli), the readme through the shell, the
# companion program, Qt's texts, the file layer and the manifest on the Windows
# build, the silent uninstall, and an install and uninstall for the current user
# only. Screenshots go to BUILD_DIR/artifacts/.
#   bash tests/wine/run.sh BUILD_DIR        (after scripts/windows-app.sh BUILD_DIR)
#
# What wine cannot show: the manifest's DPI and supported-OS entries (wine reads
# only its UTF-8 code page, which the paths test checks), SimSun and Microsoft YaHei (not in wine: the Linux faces stand in), the
# installer's elevation prompt and the per-machine/per-user choice (everyone is an
# administrator in a wine prefix, so /CurrentUser stands for a user without the
# right), Chinese glyphs in
# wine's Notepad (its font has none: the readme's characters show as one box each,
# so the window title is what is checked), a real Start menu
# (the entry is checked as the .lnk file the shell would show), and Explorer's
# reading of the zip's UTF-8 flag (checked on the zip itself).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
artifacts=$build/artifacts
host_cli=$build/host/bin/zandrel-cli
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png

shopt -s nullglob
setups=("$build"/zandrel-*-setup-x64.exe)
zips=("$build"/zandrel-*-windows-x64.zip)
shopt -u nullglob
((${#setups[@]} == 1 && ${#zips[@]} == 1)) || {
    echo "FAILED: no single installer and zip in $build (make windows-app makes them)"
    exit 1
}

failures=0
step() { echo "--- $*"; }
pass() { echo "ok: $*"; }
failed() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# Scratch files, a Linux folder with a Chinese name among them, all gone at the end.
scratch=$(mktemp -d)
# The prefix speaks UTF-8 to Linux and the code page of the C locale (1252) to
# programs: a Chinese name survives only where the program uses UTF-16 or UTF-8.
# (wine quotes an argument with a space, and NSIS takes /D= only unquoted: none here.)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
# The window's language is the user's display language, which wine takes from
# LC_MESSAGES for a locale that glibc has: Chinese, as the window's checks expect,
# and English for the English window, made here (see zandrel-under-wine.sh).
export ZANDREL_WINE_LOCPATH=$scratch/locales ZANDREL_WINE_MESSAGES=zh_CN.UTF-8
mkdir -p "$ZANDREL_WINE_LOCPATH"
cp -r /usr/lib/locale/C.utf8 "$ZANDREL_WINE_LOCPATH/"
for locale in zh_CN en_US; do
    localedef -i $locale -f UTF-8 "$ZANDREL_WINE_LOCPATH/$locale.UTF-8" ||
        { echo "FAILED: cannot make the $locale locale for wine"; exit 1; }
done
export WINEPREFIX=$build/wine-app-prefix WINEDEBUG=-all
# No mono or gecko installer prompts, and no menu entries written into the Linux
# desktop for the Start-menu entry.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# After an installer step the server is let end by itself, so it saves the registry;
# after a window step (whose display is gone) it is ended at once.
end_wine() {
    timeout 60 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
}
kill_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}
cleanup() {
    wineserver -k 2>/dev/null || true
    [[ -n ${display_pid:-} ]] && kill "$display_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# One display for the steps that are not the shared window checks (those start their
# own); wine takes it from the environment when its server starts.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
display_pid=$!
read -r -t 30 number <"$scratch/display" || {
    cat "$scratch/xvfb.log"
    exit 1
}
export DISPLAY=:$number

step "a new wine prefix"
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wine wineboot --init >/dev/null 2>&1 </dev/null || true
end_wine
drive_c=$WINEPREFIX/drive_c

step "the zip"
python3 - "${zips[0]}" <<'EOF' && pass "the zip holds the programs and flags 读我.txt as UTF-8" || failed "the zip's entries"
import sys, zipfile
entries = {i.filename: i for i in zipfile.ZipFile(sys.argv[1]).infolist()}
top = next(iter(entries)).split("/")[0]
wanted = ["zandrel.exe", "zandrel-cli.exe", "读我.txt", "readme-en.txt", "LICENSE.txt", "LICENSE-Qt.txt"]
assert sorted(entries) == sorted(f"{top}/{n}" for n in wanted), sorted(entries)
readme = entries[f"{top}/读我.txt"]
assert readme.flag_bits & 0x800, "no UTF-8 flag"
text = zipfile.ZipFile(sys.argv[1]).read(readme)
assert text.startswith(b"\xef\xbb\xbf") and b"\r\n" in text and b"\n" not in text.replace(b"\r\n", b""), "not BOM and CRLF"
EOF

step "silent install with /D="
install_win='C:\工具\Zandrel'
install=$drive_c/工具/Zandrel
installed=(zandrel.exe zandrel-cli.exe 读我.txt readme-en.txt LICENSE.txt LICENSE-Qt.txt uninstall.exe)
wine "${setups[0]}" /S "/D=$install_win" </dev/null || failed "the installer ended with status $?"
end_wine
missing=()
for file in "${installed[@]}"; do [[ -f $install/$file ]] || missing+=("$file"); done
if ((${#missing[@]} == 0)); then pass "installed into $install_win"; else failed "not installed: ${missing[*]}"; fi
[[ ! -e "$drive_c/Program Files/Zandrel" ]] || failed "the default folder was used as well as /D="
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zandrel.lnk"
[[ -f $shortcut ]] && pass "Start-menu entry" || failed "no Start-menu entry at $shortcut"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zandrel'
if wine reg query "$uninstall_key" /v DisplayName 2>/dev/null | grep -q 'Zandrel 1\.2'; then
    pass "entry in the list of installed programs"
else
    failed "no $uninstall_key"
fi
end_wine

# The companion program beside the window, where the window looks for it at start-up.
cp "$build/bin/Pellivox.exe" "$install/" || failed "no install folder for the companion program"
export ZANDREL_EXE="$install/zandrel.exe"
runner=$root/tests/wine/zandrel-under-wine.sh

step "the installed window"
rm -f "$install/companion-started.txt"
if bash "$root/tests/xvfb/main-window.sh" "$runner" "$artifacts"; then pass "main window"; else failed "main window"; fi
kill_wine
if [[ $(cat "$install/companion-started.txt" 2>/dev/null) == 1 ]]; then
    pass "the companion program beside the window was started with \"1\""
else
    failed "the companion program was not started with \"1\""
fi

step "the installed window in English"
if ZANDREL_WINE_MESSAGES=en_US.UTF-8 bash "$root/tests/xvfb/main-window.sh" "$runner" "$artifacts/english"; then
    pass "main window in English (screenshot: $artifacts/english/main-window.png)"
else
    failed "main window in English"
fi
kill_wine

step "the journey in a folder with a Chinese name"
mkdir -p "$scratch/文件夹" "$scratch/kept"
if TMPDIR="$scratch/文件夹" ZANDREL_KEEP="$scratch/kept" \
    bash "$root/tests/journey/encrypt-decrypt.sh" "$runner" "$artifacts"; then
    pass "journey"
else
    failed "journey"
fi
kill_wine
kept=$scratch/kept
if [[ -f $kept/cipher.txt ]] &&
    "$host_cli" decrypt --quiet -k "$kept/journey.key" "$kept/cipher.txt" "$kept/linux.bin" &&
    cmp -s "$kept/plain.bin" "$kept/linux.bin"; then
    pass "the Linux zandrel-cli decrypts the window's cipher text"
else
    failed "the Linux zandrel-cli did not decrypt the window's cipher text to the original"
fi

step "the readme through the shell"
# Wine's notepad opens .txt; the association is set here so the step does not
# depend on what a new prefix happens to hold.
wine reg add 'HKCR\.txt' /ve /d txtfile /f >/dev/null 2>&1
wine reg add 'HKCR\txtfile\shell\open\command' /ve /d 'C:\windows\notepad.exe "%1"' /f >/dev/null 2>&1
end_wine
(cd "$scratch" && exec bash "$runner") >/dev/null 2>&1 &
window_pid=$!
if window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Zandrelv1\.2$' | head -n 1) && [[ -n $window ]]; then
    # 帮助 (Alt+H), then, once its menu is on screen, its eighth item, 操作指南...
    process=$(xdotool getwindowpid "$window")
    menu_open() { (($(xdotool search --onlyvisible --pid "$process" 2>/dev/null | wc -l) > 1)); }
    xdotool windowfocus --sync "$window"
    xdotool key --window "$window" alt+h
    for ((tries = 300; tries > 0; tries--)); do menu_open && break || sleep 0.1; done
    menu_open || failed "the help menu did not open"
    for _ in 1 2 3 4 5 6 7; do xdotool key Down; done
    xdotool key Return
    if viewer=$(timeout 60 xdotool search --sync --onlyvisible --name '读我' | head -n 1) && [[ -n $viewer ]]; then
        pass "操作指南... opened 读我.txt: \"$(xdotool getwindowname "$viewer")\""
        import -window "$viewer" "$artifacts/readme-in-notepad.png" 2>/dev/null || true
    else
        import -window root "$artifacts/readme-failure.png" 2>/dev/null || true
        failed "no window showing 读我.txt came up (screen: $artifacts/readme-failure.png)"
    fi
else
    failed "the window did not come up for the readme"
fi
kill_wine
wait "$window_pid" 2>/dev/null || true

step "Qt's texts and the file layer on the Windows build"
if (cd "$scratch/文件夹" && wine "$build/bin/wine_paths.exe" </dev/null); then
    pass "Qt's dialog texts are Chinese; paths in a Chinese folder work"
else
    failed "wine_paths"
fi
if wine "$build/bin/wine_manifest.exe" </dev/null; then
    pass "the manifest makes the code page UTF-8"
else
    failed "wine_manifest"
fi
end_wine

step "silent uninstall"
rm -f "$install/companion-started.txt"
# The uninstaller runs a copy of itself from the temporary folder and returns at
# once; the wait for the server is the wait for that copy.
wine "$install/uninstall.exe" /S </dev/null || failed "the uninstaller ended with status $?"
end_wine
left=$(cd "$install" 2>/dev/null && ls -A)
if [[ $left == Pellivox.exe ]]; then
    pass "every installed file removed, the file added beside them kept"
else
    failed "left in the install folder: ${left:-nothing} (expected the added Pellivox.exe only)"
fi
rm -f "$install/Pellivox.exe"
[[ -z $(ls -A "$install" 2>/dev/null) ]] && pass "the install folder is empty" || failed "the install folder is not empty"
[[ ! -e $shortcut ]] || failed "the Start-menu entry is still there"
if wine reg query "$uninstall_key" >/dev/null 2>&1; then failed "the uninstall entry is still there"; fi
end_wine

step "silent install and uninstall for the current user only"
# The default folder of a per-user install, and the entry in the user's own hive.
user_programs=$(ls -d "$drive_c"/users/*/AppData/Local/Programs 2>/dev/null | head -n 1 || true)
wine "${setups[0]}" /S /CurrentUser </dev/null || failed "the per-user installer ended with status $?"
end_wine
user_install=$(ls -d "$drive_c"/users/*/AppData/Local/Programs/Zandrel 2>/dev/null | head -n 1 || true)
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zandrel'
if [[ -n $user_install && -f $user_install/zandrel.exe ]] && wine reg query "$user_key" >/dev/null 2>&1; then
    pass "installed into ${user_install#"$drive_c"/} with the entry in the user's list"
    wine "$user_install/uninstall.exe" /S </dev/null || failed "the per-user uninstaller ended with status $?"
    end_wine
    [[ ! -e $user_install ]] && pass "the per-user uninstall removed its folder" ||
        failed "left after the per-user uninstall: $(ls -A "$user_install")"
    if wine reg query "$user_key" >/dev/null 2>&1; then failed "the per-user entry is still there"; fi
else
    failed "no per-user install (programs folder: ${user_programs:-none})"
fi
end_wine

echo "screenshots: $artifacts"
if ((failures > 0)); then
    echo "test-windows-app: $failures check(s) failed"
    exit 1
fi
echo "test-windows-app: all checks passed"
