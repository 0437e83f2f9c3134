#!/usr/bin/env bash
# The real program under a window manager, as users see it: the window opens with
# its whole frame centred on the screen, and its inside measures 476 x 339 below the
# menu bar: the client area of 474 x 337 and a 1-pixel border around it, measured in
# a screenshot on the status line, whose bevel must reach the border on both sides.
# Usage: window-manager.sh PROGRAM ARTIFACTS_DIR
set -euo pipefail
program=$1
artifacts=$2

# shellcheck source=../support/xvfb-session.sh
source "$(dirname "$0")/../support/xvfb-session.sh"
xvfb_require Xvfb xdotool xprop xwininfo import identify convert
xvfb_start
xvfb_window_manager

xvfb_run_program "$program"

# The frame comes with the window manager's reply; the window moves into place then.
frame_centre_offset() {
    local extents left right top bottom
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS) || return 1
    [[ $extents == *=* ]] || return 1
    IFS=', ' read -r left right top bottom <<<"${extents#*= }"
    # xwininfo, as xdotool counts a reparented window's offset twice.
    local info X Y WIDTH HEIGHT
    info=$(xwininfo -id "$window") || return 1
    X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
    WIDTH=$(awk '/^ *Width:/ {print $NF}' <<<"$info")
    HEIGHT=$(awk '/^ *Height:/ {print $NF}' <<<"$info")
    local x=$((X - left)) y=$((Y - top)) w=$((WIDTH + left + right)) h=$((HEIGHT + top + bottom))
    echo "$((2 * x + w - 1024)) $((2 * y + h - 768))" # twice the offset from the centre
}
for _ in $(seq 300); do
    read -r dx dy < <(frame_centre_offset || echo "x x")
    [[ $dx != x ]] && ((dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)) && break
    sleep 0.1
done
if [[ $dx == x ]] || ((dx < -1 || dx > 1 || dy < -1 || dy > 1)); then
    echo "the frame is not centred on the screen: twice its offset is ($dx, $dy)"
    exit 1
fi
echo "the frame is centred on the screen"

# Painted once it shows more than a few colours.
mkdir -p "$artifacts"
shot="$artifacts/window-manager.png"
for _ in $(seq 100); do
    import -window "$window" "$shot"
    (($(identify -format '%k' "$shot") > 16)) && break
    sleep 0.1
done
size=$(identify -format '%wx%h' "$shot")
width=${size%x*}
height=${size#*x}
if ((width != 476 || height <= 339 || height > 339 + 40)); then
    echo "the window is $size inside its frame, not 476 wide with 339 below a menu bar"
    exit 1
fi

# The status line's middle row: the border's columns 0 and 475 have the form colour
# of the bottom border row, its bevel's edges stand in columns 1 and 474.
pixel() { convert "$shot" -format "%[pixel:p{$1,$2}]" info:; }
face=$(pixel 200 $((height - 1)))
row=$((height - 1 - 9))
columns="$(pixel 0 $row) $(pixel 1 $row) $(pixel 474 $row) $(pixel 475 $row)"
if [[ $(pixel 0 $row) != "$face" || $(pixel 475 $row) != "$face" ||
    $(pixel 1 $row) == "$face" || $(pixel 474 $row) == "$face" ]]; then
    echo "the status line does not fill the client area inside the border"
    echo "columns 0, 1, 474, 475 of row $row: $columns; the form colour: $face"
    exit 1
fi
echo "screenshot: $shot ($size): the client area is 474 wide inside a 1-pixel border"

xvfb_close_with_alt_f4 "$window" "$program_pid"
