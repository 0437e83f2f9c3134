#!/usr/bin/env bash
# Starts the program on a bare X server, opens the About box from the menu bar,
# saves a screenshot of it, drags it, closes it with its close panel and ends the
# program through the menu, which must end with exit code 0.
#   about_screenshot.sh PROGRAM SCREENSHOT
set -uo pipefail

program=$1
screenshot=$2

# shellcheck source=../support/xvfb-session.sh
source "$(dirname "$0")/../support/xvfb-session.sh"
xvfb_require Xvfb xdotool import

fail() {
    echo "FAILED: $*"
    exit 1
}

# Waits up to 60 seconds for a command to succeed.
wait_for() {
    local i
    for ((i = 0; i < 600; ++i)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

xvfb_start
work=$xvfb_work
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
unset QT_QPA_PLATFORMTHEME

"$program" >"$work/program.log" 2>&1 &
app_pid=$!
xvfb_kill_on_exit "$app_pid"

visible_window() { xdotool search --onlyvisible --name "$1" | head -n1 | grep .; }

wait_for visible_window '^Zandrelv1\.2$' || fail "the main window did not appear"
main=$(visible_window '^Zandrelv1\.2$')
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+a
wait_for visible_window ' Zandrel$' || fail "Alt+A did not open the About box"
about=$(visible_window ' Zandrel$')

eval "$(xdotool getwindowgeometry --shell "$about")"
[[ $WIDTH == 271 && $HEIGHT == 362 ]] || fail "the About box measures ${WIDTH} x ${HEIGHT}"
mkdir -p "$(dirname "$screenshot")"
# Let the first paint reach the server before the picture is taken.
wait_for test "$(import -window "$about" -format '%[fx:standard_deviation>0.05]' info: 2>/dev/null)" = 1 ||
    fail "the About box shows nothing"
import -window "$about" "$screenshot" || fail "no screenshot"
echo "screenshot: $screenshot"

# With no window manager to run it, the box follows the pointer itself while the
# left button is held on its title panel.
window_at() {
    eval "$(xdotool getwindowgeometry --shell "$about")"
    [[ $X == "$1" && $Y == "$2" ]]
}
start_x=$X start_y=$Y
xdotool mousemove --window "$about" 60 20 mousedown 1 mousemove_relative -- 40 -30 mouseup 1
wait_for window_at $((start_x + 40)) $((start_y - 30)) ||
    fail "dragging the title panel did not move the About box"

# The close panel, at the bottom: 25 pixels high inside the 3-pixel frame.
xdotool mousemove --window "$about" 135 346 click 1
wait_for bash -c "! xdotool search --onlyvisible --name ' Zandrel\$' | grep -q ." ||
    fail "the close panel did not close the About box"

xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+e
for ((i = 0; i < 600; ++i)); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "Alt+E did not end the program"
wait "$app_pid"
status=$?
[[ $status == 0 ]] || fail "the program ended with exit code $status: $(cat "$work/program.log")"
echo "PASSED"
