#!/usr/bin/env bash
# A person's whole round trip with the real program on a virtual X display with no
# window manager, driven by mouse and keyboard only: create a key through the create
# button and its save dialog, choose key, input and output by double-clicking the
# fields, encrypt, choose the cipher text and a new output, decrypt, compare the
# result with the original byte for byte, and close with Alt+F4 (exit code 0).
# Every step leaves a screenshot in ARTIFACTS_DIR/journey-NN-what.png.
# Usage: encrypt-decrypt.sh PROGRAM ARTIFACTS_DIR
set -euo pipefail
program=$(realpath "$1")
artifacts=$(realpath -m "$2")

# shellcheck source=../support/xvfb-session.sh
source "$(dirname "$0")/../support/xvfb-session.sh"
xvfb_require Xvfb xdotool import identify compare cmp

fail() {
    echo "FAILED: $*"
    # The screen as it was at the failure, for whoever reads the log.
    [[ -n ${DISPLAY:-} ]] && import -window root "$artifacts/journey-failure.png" 2>/dev/null &&
        echo "screen at the failure: $artifacts/journey-failure.png"
    exit 1
}

# Polls a condition (a shell command) every 0.1 s for at most LIMIT seconds.
wait_until() {
    local limit=$1
    shift
    local tries=$((limit * 10))
    while ((tries-- > 0)); do
        if "$@"; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}

xvfb_start
work=$xvfb_work
mkdir -p "$artifacts"
rm -f "$artifacts"/journey-*.png

# The user's files, in the folder the program starts in; by their real path, as the
# program's open files are named in /proc. The input has every byte value, then
# random bytes, and no size the buffers would round to.
files=$(cd "$work" && pwd -P)/files
mkdir -p "$files" "$work/config"
mkdir -m 700 "$work/runtime"
{
    for ((i = 0; i < 256; i++)); do printf "\\$(printf %03o $i)"; done
    head -c 300007 /dev/urandom
} >"$files/plain.bin"

# Qt's file dialog remembers its history in the user's settings: keep them here.
(cd "$files" && XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
    QT_QPA_PLATFORM=xcb exec timeout 200 "$program") &
program_pid=$!
xvfb_kill_on_exit "$program_pid"

# find_window TITLE_REGEX: the first visible window of that title, waiting up to 30 s.
find_window() {
    timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

visible() { [[ -n $(xdotool search --onlyvisible --name "$1" 2>/dev/null) ]]; }
# Nothing but the main window on screen. A dialog closed with Enter is unmapped
# before the name box's completer popup, which holds the pointer until it is gone
# too: a click in that moment would be taken by the popup and lost.
settled() { [[ $(xdotool search --onlyvisible --pid "$program_process" 2>/dev/null) == "$main" ]]; }

# picture WINDOW FILE: the screen where the window stands, as the user sees it: a
# popup over it (the name box's completer) is in the picture, which a grab of the
# window alone leaves black.
picture() {
    # shellcheck disable=SC2034 # all set by the geometry's --shell output
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2" 2>/dev/null
}

# grab WINDOW FILE: waits until the window shows more than a few colours (it is
# mapped before it is painted), then keeps a picture of it in FILE.
# The polls here allow 30 s, like the others: on a machine loaded far beyond its
# cores, painting and typing can lag by many seconds.
grab() {
    local window=$1 shot=$2 colours=0
    for _ in $(seq 300); do
        if picture "$window" "$shot"; then
            colours=$(identify -format '%k' "$shot")
            ((colours > 16)) && return 0
        fi
        sleep 0.1
    done
    fail "window $window was never painted for $shot"
}

# shoot WINDOW NN-what: the step's screenshot, journey-NN-what.png.
shoot() {
    grab "$1" "$artifacts/journey-$2.png"
    echo "screenshot: $artifacts/journey-$2.png"
}

# Pixels that differ between two pictures (compare writes large counts as 1.2e+06).
pixels_apart() { compare -metric AE "$1" "$2" null: 2>&1 >/dev/null | awk '{ printf "%d", $1 }'; }

# shoot_changed WINDOW BEFORE NN-what: after typing, the program draws the text a
# moment later. Waits until the window differs from the picture BEFORE by more than a
# blinking text cursor and holds still between two grabs (a completer popup is mapped
# before it is painted); that is the step's screenshot.
shoot_changed() {
    local window=$1 before=$2 shot="$artifacts/journey-$3.png"
    local last="$work/last.png" now="$work/now.png"
    cp "$before" "$last"
    for _ in $(seq 300); do
        sleep 0.1
        picture "$window" "$now" || continue
        if (($(pixels_apart "$before" "$now") > 60)) && (($(pixels_apart "$last" "$now") == 0)); then
            mv "$now" "$shot"
            echo "screenshot: $shot"
            return 0
        fi
        mv "$now" "$last"
    done
    fail "window $window never showed what was typed for $shot"
}

main_title='^Zandrelv1\.2$'
save_title='^Zandrelv1\.2 保存为：$'
open_title='^Zandrelv1\.2 打开文件：$'
# The boxes that report a failure; a success shows none.
error_title='^出错：$'

main=$(find_window "$main_title") && [[ -n $main ]] || fail "no window titled Zandrelv1.2 appeared"
shoot "$main" 01-main-window
program_process=$(xdotool getwindowpid "$main")

# Controls are found from where the window is and the fixed layout inside it: the
# client area (474 x 337) lies at the bottom of the window, below the menu bar and
# inside a 1-pixel border; in it a 10-pixel bevel, then the key group (page y 0) and
# the cipher group (page y 89).
eval "$(xdotool getwindowgeometry --shell "$main")"
client_x=$((X + 1))
client_y=$((Y + HEIGHT - 1 - 337))
((WIDTH == 476)) || fail "the window is $WIDTH wide, not 476"
# at GROUP_X GROUP_Y LEFT TOP WIDTH HEIGHT: the screen point in the middle of a
# control placed at LEFT,TOP in a group box that stands at GROUP_X,GROUP_Y.
at() { echo $((client_x + $1 + $3 + $5 / 2)) $((client_y + 10 + $2 + $4 + $6 / 2)); }
read -r create_x create_y < <(at 0 0 391 19 72 52)
read -r key_x key_y < <(at 0 89 10 38 454 20)
read -r input_x input_y < <(at 0 89 10 80 453 20)
read -r output_x output_y < <(at 0 89 10 124 453 20)
read -r encrypt_x encrypt_y < <(at 0 89 250 158 100 30)
read -r decrypt_x decrypt_y < <(at 0 89 363 158 100 30)

click() { xdotool mousemove --sync "$1" "$2" click 1; }
double_click() { xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1; }

# answer_dialog TITLE NAME NN-what: waits for the dialog, replaces whatever its name
# box offers with NAME, photographs it, presses Enter and waits until it is gone.
answer_dialog() {
    local title=$1 name=$2 step=$3 dialog
    dialog=$(find_window "$title") && [[ -n $dialog ]] || fail "no dialog titled $title came up"
    xdotool windowfocus --sync "$dialog"
    grab "$dialog" "$work/before.png"
    # End, then Shift+Home selects the name box's text in Qt's dialog and in the
    # system's on Windows, whose plain edit box takes no Ctrl+A.
    xdotool key --clearmodifiers End shift+Home
    xdotool type --delay 15 "$name"
    shoot_changed "$dialog" "$work/before.png" "$step"
    xdotool key Return
    wait_until 30 settled || fail "the dialog $title or its popup stayed open after Enter"
}

# A command has finished when its output exists and the program no longer holds it
# open; seen twice, so the moment between creating the file and holding it is not
# taken for the end. A failure box ends the wait at once.
holds_open() {
    local target=$1 fd
    for fd in /proc/"$program_process"/fd/*; do
        [[ $(readlink "$fd" 2>/dev/null) == "$target" ]] && return 0
    done
    return 1
}
finished_with() { [[ -f $1 ]] && ! holds_open "$1" && sleep 0.1 && ! holds_open "$1"; }
finished_or_failed() { visible "$error_title" || finished_with "$1"; }
run_command() {
    local x=$1 y=$2 output=$3 step=$4
    click "$x" "$y"
    wait_until 120 finished_or_failed "$output" || fail "the command did not finish: no $output"
    if visible "$error_title"; then
        shoot "$(find_window "$error_title")" "$step-failure-box"
        fail "a failure box came up instead of $output"
    fi
    shoot "$main" "$step"
}

# 1. A new key, saved through the create button's dialog.
click "$create_x" "$create_y"
answer_dialog "$save_title" journey.key 02-save-key-dialog
key_size=$((4 + 231072))
key_complete() { [[ -f $files/journey.key && $(stat -c %s "$files/journey.key") -eq $key_size ]]; }
wait_until 30 key_complete || fail "no key file of $key_size bytes was saved"
shoot "$main" 03-key-created

# 2. Key, input and output, each through its field's dialog; then encrypt.
double_click "$key_x" "$key_y"
answer_dialog "$open_title" journey.key 04-key-dialog
double_click "$input_x" "$input_y"
answer_dialog "$open_title" plain.bin 05-input-dialog
double_click "$output_x" "$output_y"
answer_dialog "$save_title" cipher.txt 06-output-dialog
shoot "$main" 07-fields-chosen
run_command "$encrypt_x" "$encrypt_y" "$files/cipher.txt" 08-encrypted
[[ -s $files/cipher.txt ]] || fail "the cipher text is empty"

# 3. The cipher text as input, a new output; then decrypt.
double_click "$input_x" "$input_y"
answer_dialog "$open_title" cipher.txt 09-cipher-input-dialog
double_click "$output_x" "$output_y"
answer_dialog "$save_title" back.bin 10-back-output-dialog
run_command "$decrypt_x" "$decrypt_y" "$files/back.bin" 11-decrypted
cmp "$files/plain.bin" "$files/back.bin" || fail "the decrypted file differs from the original"
echo "decrypted file equals the original ($(stat -c %s "$files/plain.bin") bytes)"

# 4. Alt+F4: no window manager handles it here, the program's own shortcut must.
xvfb_close_with_alt_f4 "$main" "$program_pid" || fail "Alt+F4 did not end the program cleanly"
