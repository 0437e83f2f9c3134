#!/usr/bin/env bash
# Esc on a real X display: an encryption of a large file is started with a click,
# Esc typed with xdotool cancels it, the folder is as before, and a second click
# runs the encryption to its end. The driver holds the first operation at its first
# report point until the cancel request arrives, and says on standard output when
# an operation runs and ends, so nothing here depends on timing.
# Usage: cancel-with-esc.sh DRIVER ZANDREL_CLI
set -euo pipefail
driver=$1
cli=$2

# shellcheck source=../support/xvfb-session.sh
source "$(dirname "$0")/../support/xvfb-session.sh"
xvfb_require Xvfb xdotool
xvfb_start
work=$xvfb_work

folder=$work/files
mkdir -p "$folder" "$work/runtime"
chmod 700 "$work/runtime"
"$cli" keygen "$folder/k.key" >/dev/null
head -c 4000000 /dev/urandom >"$folder/big.dat"
printf 'earlier output' >"$folder/out.txt"
listing() { (cd "$folder" && find . -printf '%p %s\n' | sort && sha256sum -- *); }
before=$(listing)

mkfifo "$work/said"
(cd "$work" && XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb exec timeout 300 \
    "$driver" "$folder/k.key" "$folder/big.dat" "$folder/out.txt") >"$work/said" &
driver_pid=$!
xvfb_kill_on_exit "$driver_pid"
exec 3<"$work/said"

# The next line the driver says, which must start with $1; it lands in $said.
expect() {
    if ! read -r -t 120 -u 3 said; then
        echo "the driver said nothing more while waiting for \"$1\""
        exit 1
    fi
    if [[ $said != "$1"* ]]; then
        echo "expected \"$1...\", the driver said \"$said\""
        exit 1
    fi
}

expect ready
read -r _ x y <<<"$said"
if ! window=$(xvfb_main_window); then
    echo "no window titled Zandrelv1.2 appeared"
    exit 1
fi
xdotool windowfocus --sync "$window"

xdotool mousemove --window "$window" "$x" "$y" click 1
expect "running 正在加密……按 Esc 键取消"
xdotool key --window "$window" Escape
expect "ended 已取消加密"
after=$(listing)
if [[ $after != "$before" ]]; then
    echo "the folder changed:"
    diff <(echo "$before") <(echo "$after") || true
    exit 1
fi
echo "Esc cancelled the encryption and left the folder as before"

xdotool mousemove --window "$window" "$x" "$y" click 1
expect ended
if [[ $(cat "$folder/out.BAK") != 'earlier output' ]]; then
    echo "the earlier output was not kept at its backup name"
    exit 1
fi
"$cli" decrypt --quiet -k "$folder/k.key" "$folder/out.txt" "$work/back.dat"
cmp "$folder/big.dat" "$work/back.dat"
echo "the window encrypted the file on the next click"
