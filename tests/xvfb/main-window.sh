#!/usr/bin/env bash
# The real program on a virtual X display with no window manager: wait for its
# window, keep a screenshot of it, close it with Alt+F4, expect exit code 0.
# Usage: main-window.sh PROGRAM ARTIFACTS_DIR
set -euo pipefail
program=$1
artifacts=$2

# shellcheck source=../support/xvfb-session.sh
source "$(dirname "$0")/../support/xvfb-session.sh"
xvfb_require Xvfb xdotool import identify
xvfb_start

xvfb_run_program "$program"

# The window is mapped before it is painted: wait until it shows more than a few colours.
mkdir -p "$artifacts"
shot="$artifacts/main-window.png"
for _ in $(seq 100); do
    import -window "$window" "$shot"
    colours=$(identify -format '%k' "$shot")
    ((colours > 16)) && break
    sleep 0.1
done
size=$(identify -format '%wx%h' "$shot")
echo "screenshot: $shot ($size, $colours colours)"
# The client area is 474 pixels wide and 337 high, in a 1-pixel border below the menu bar.
width=${size%x*}
height=${size#*x}
if ((width != 476 || height <= 339 || height > 339 + 40)); then
    echo "the window is $size, not 476 wide with 339 below a menu bar"
    exit 1
fi

xvfb_close_with_alt_f4 "$window" "$program_pid"
