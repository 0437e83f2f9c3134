#!/usr/bin/env bash
# The Windows window as a user gets it, under wine in a prefix of its own: the
# programs' resources; silent install into the folder /D= names; zandrel-cli.exe in a
# folder deeper than 260 characters; the window's checks and the journey against the
# installed zandrel.exe (the journey once in a folder with a Chinese name, its cipher
# text decrypted by this machine's zandrel-cli, its key closed to others); the first
# focus and the starting folder; the readme through the shell; the companion program
# and the show command it gets; --help and --version; the window's frame, focus,
# shell starts, system dialogs and long paths (wine_window), Qt's texts, the file layer, a key's
# access list and the manifest on the Windows build; a second install into another
# folder, which replaces the first; the silent uninstall; and an install and
# uninstall for the current user only. Screenshots go to BUILD_DIR/artifacts/.
#   bash tests/wine/run.sh BUILD_DIR        (after scripts/windows-app.sh BUILD_DIR)
#
# What wine cannot show: the manifest's DPI, supported-OS and long-path entries (wine
# reads only its UTF-8 code page, which the manifest test checks, and has no 260-
# character limit of its own to lift), SimSun and Microsoft YaHei (not in wine: the
# Linux faces stand in), the installer's elevation prompt and the per-machine/per-
# user choice (everyone is an administrator in a wine prefix, so /CurrentUser stands
# for a user without the right), access lists as NTFS keeps them (wine maps them to
# Unix mode bits), a real Start menu (the entry is checked as the .lnk file the
# shell would show), and Explorer's reading of the zip's UTF-8 flag (checked on the
# zip itself). The prefix runs under the C.UTF-8 locale, where wine's Notepad has no
# Chinese font and shows the readme's characters as boxes (under a Chinese locale it
# shows them), so the readme's window title is what is checked.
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

step "the programs' resources"
python3 - "$build/bin/zandrel.exe" "$build/bin/zandrel-cli.exe" <<'EOF' && pass "both programs carry version information and a long-path-aware UTF-8 manifest" || failed "the programs' resources"
import sys
for exe in sys.argv[1:]:
    data = open(exe, "rb").read()
    name = exe.rsplit("/", 1)[-1]
    for text in ("OriginalFilename", name, "ProductVersion"):
        assert text.encode("utf-16-le") in data, f"{name}: no {text} in its version information"
    for text in (b"<activeCodePage", b">UTF-8<", b"<longPathAware", b"supportedOS"):
        assert text in data, f"{name}: no {text.decode()} in its manifest"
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

step "paths longer than 260 characters with zandrel-cli.exe"
deep=$scratch/长路径
while ((${#deep} < 300)); do deep+=/a-folder-name-of-forty-characters-or-so; done
mkdir -p "$deep"
# Z: is the Linux root; winepath itself cuts its answers at 260 characters.
deep_win="Z:${deep//\//\\}"
head -c 5000 /dev/urandom >"$deep/plain.bin"
if ((${#deep_win} > 260)) &&
    wine "$install/zandrel-cli.exe" keygen "$deep_win\\密匙.key" </dev/null &&
    wine "$install/zandrel-cli.exe" encrypt -q -k "$deep_win\\密匙.key" "$deep_win\\plain.bin" "$deep_win\\cipher.txt" </dev/null &&
    wine "$install/zandrel-cli.exe" decrypt -q -k "$deep_win\\密匙.key" "$deep_win\\cipher.txt" "$deep_win\\back.bin" </dev/null &&
    cmp -s "$deep/plain.bin" "$deep/back.bin"; then
    pass "a key, a cipher text and its decryption in a folder of ${#deep_win} characters"
else
    failed "zandrel-cli.exe in a folder of ${#deep_win} characters"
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
# The probe's record: the argument string, then the show command (8: SW_SHOWNA, shown
# without taking the activation from the window).
started=$(cat "$install/companion-started.txt" 2>/dev/null | tr '\n' ' ' || true)
if [[ $started == "1 8 " ]]; then
    pass "the companion program beside the window was started with \"1\" and show command 8"
else
    failed "the companion program was not started with \"1\" and show command 8 (got: ${started:-nothing})"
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

# Wine keeps no access lists of files: it turns the key's list, the user's alone,
# into Unix mode bits, which the copy kept.
if [[ -f $kept/journey.key ]] && key_mode=$(stat -c %a "$kept/journey.key") &&
    (((8#$key_mode & 8#007) == 0)); then
    pass "the window's key is closed to others (mode $key_mode as wine maps its access list)"
else
    failed "the window's key is open to others (mode ${key_mode:-none})"
fi

step "the first focus, and Documents when started in the install folder"
# Started in its install folder, as a link for every user starts it: the window
# moves to the user's Documents, where its save dialog then opens.
documents=$(ls -d "$drive_c"/users/*/Documents | grep -v /Public/ | head -n 1)
rm -f "$documents/first-focus.key"
(cd "$install" && exec bash "$runner") >/dev/null 2>&1 &
window_pid=$!
if window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Zandrelv1\.2$' | head -n 1) && [[ -n $window ]]; then
    xdotool windowfocus --sync "$window"
    # The create button has the first focus: Space right after the start makes a key
    # and opens its save dialog, the system's; a bare name saves the key in the
    # folder the dialog started in.
    xdotool key --window "$window" space
    if dialog=$(timeout 60 xdotool search --sync --onlyvisible --name '^Zandrelv1\.2 保存为：$' | head -n 1) &&
        [[ -n $dialog ]]; then
        pass "Space right after the start pressed the create button: its save dialog came up"
        xdotool type --window "$dialog" first-focus
        xdotool key --window "$dialog" Return
        for ((tries = 300; tries > 0; tries--)); do
            [[ -f $documents/first-focus.key ]] && break
            sleep 0.1
        done
        if [[ -f $documents/first-focus.key ]]; then
            pass "started in its install folder, the window saved a bare name in Documents"
        else
            failed "no first-focus.key in ${documents#"$drive_c"/}: the dialog started elsewhere"
        fi
        rm -f "$documents/first-focus.key"
    else
        failed "Space right after the start opened no save dialog: the first focus is elsewhere"
    fi
else
    failed "the window did not come up"
fi
kill_wine
wait "$window_pid" 2>/dev/null || true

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

step "--help and --version of the window"
# With standard output redirected the text goes there; started as Explorer starts
# it, with none, into a box.
if [[ $(wine "$build/bin/zandrel.exe" --version </dev/null 2>/dev/null | tr -d '\r') == "zandrel 1.2" ]]; then
    pass "--version with its output redirected prints it"
else
    failed "--version with its output redirected printed no version"
fi
end_wine
(wine cmd /c start "" "$(winepath -w "$build/bin/zandrel.exe")" --help </dev/null >/dev/null 2>&1 &)
if box=$(timeout 60 xdotool search --sync --onlyvisible --name '^zandrel$' | head -n 1) && [[ -n $box ]]; then
    import -window "$box" "$artifacts/help-box.png" 2>/dev/null || true
    xdotool key --window "$box" Return
    pass "--help with no standard output shows a box (screenshot: $artifacts/help-box.png)"
else
    failed "--help with no standard output showed no box"
fi
kill_wine

step "the window's frame, focus, dialogs and long paths on Windows"
# In the Chinese display language, as the window's titles it looks for are Chinese
# (wine takes the C locale for English).
if (cd "$scratch" && export LOCPATH=$ZANDREL_WINE_LOCPATH LC_CTYPE=$LANG \
    LC_MESSAGES=$ZANDREL_WINE_MESSAGES && unset LC_ALL &&
    timeout 300 wine "$build/bin/wine_window.exe" </dev/null); then
    pass "fixed frames, first focus, show command 8, the system's dialogs fill the fields, long paths"
else
    failed "wine_window"
fi
kill_wine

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

step "a second install into another folder replaces the first"
rm -f "$install/companion-started.txt"
second_win='C:\Second\Zandrel'
second=$drive_c/Second/Zandrel
wine "${setups[0]}" /S "/D=$second_win" </dev/null || failed "the second installer ended with status $?"
end_wine
left=$(cd "$install" 2>/dev/null && ls -A)
if [[ $left == Pellivox.exe ]]; then
    pass "the first copy's files removed, the file added beside them kept"
else
    failed "left in the first install folder: ${left:-nothing} (expected the added Pellivox.exe only)"
fi
rm -f "$install/Pellivox.exe"
missing=()
for file in "${installed[@]}"; do [[ -f $second/$file ]] || missing+=("$file"); done
((${#missing[@]} == 0)) && pass "installed into $second_win" || failed "not installed into $second_win: ${missing[*]}"
location=$(wine reg query "$uninstall_key" /v InstallLocation 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
if [[ $location == "$second_win" ]]; then
    pass "one entry in the list of installed programs, for $second_win"
else
    failed "the entry names ${location:-no folder}, not $second_win"
fi
end_wine
# Once more into the same folder: installed over, with its one entry.
wine "${setups[0]}" /S "/D=$second_win" </dev/null || failed "the installer into the same folder ended with status $?"
end_wine
missing=()
for file in "${installed[@]}"; do [[ -f $second/$file ]] || missing+=("$file"); done
location=$(wine reg query "$uninstall_key" /v InstallLocation 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
if ((${#missing[@]} == 0)) && [[ $location == "$second_win" ]]; then
    pass "installed again into the same folder, with the one entry"
else
    failed "installing into the same folder: missing ${missing[*]:-nothing}, entry for ${location:-no folder}"
fi
end_wine

step "silent uninstall"
# The uninstaller runs a copy of itself from the temporary folder and returns at
# once; the wait for the server is the wait for that copy.
wine "$second/uninstall.exe" /S </dev/null || failed "the uninstaller ended with status $?"
end_wine
for folder in "$install" "$second"; do
    left=$(ls -A "$folder" 2>/dev/null || true)
    [[ -z $left ]] && pass "nothing left in $folder" || failed "left in $folder: $left"
done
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
    user_link=$(ls "$drive_c"/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Zandrel.lnk 2>/dev/null | head -n 1)
    if working=$(python3 "$root/tests/wine/link-working-folder.py" "$user_link") &&
        [[ $working == *'\Documents' ]]; then
        pass "the user's Start-menu link starts in $working"
    else
        failed "the user's Start-menu link starts in ${working:-no folder}, not the user's Documents"
    fi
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
