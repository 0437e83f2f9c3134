# Sourced by the real-window checks: a private virtual X display, with no window
# manager unless one is asked for, and a scratch folder, both gone when the script
# exits.
#
#   xvfb_require TOOL...   exits 77 (skipped) unless every tool is installed
#   xvfb_start             makes $xvfb_work, starts Xvfb and exports DISPLAY
#   xvfb_kill_on_exit PID  ends that process, if still running, when the script exits
#   xvfb_main_window       prints the id of the visible main window, waiting up to
#                          60 s; fails (status 1) when none appears
#   xvfb_run_program PROGRAM
#                          starts the program in $xvfb_work (its pid in $program_pid,
#                          ended on exit) and waits for its main window (its id in
#                          $window); fails (status 1) when none appears
#   xvfb_close_with_alt_f4 WINDOW PID
#                          presses Alt+F4 on the program's window and waits for the
#                          program; fails (status 1) unless it ends with exit code 0
#   xvfb_window_manager    starts a window manager (exits 77 unless openbox is
#                          installed) and waits up to 30 s until it manages the display

xvfb_require() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIPPED: $tool is not installed (scripts/bootstrap.sh installs it)"
            exit 77
        fi
    done
}

xvfb_work=
xvfb_pid=
xvfb_doomed=()

xvfb_cleanup() {
    local pid
    for pid in "${xvfb_doomed[@]}" $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    [[ -n $xvfb_work ]] && rm -rf "$xvfb_work"
}

xvfb_kill_on_exit() { xvfb_doomed+=("$1"); }

xvfb_main_window() {
    local window
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Zandrelv1\.2$' | head -n 1) &&
        [[ -n $window ]] && echo "$window"
}

xvfb_start() {
    xvfb_work=$(mktemp -d)
    trap xvfb_cleanup EXIT
    # Xvfb picks a free display itself and writes its number once it accepts clients.
    mkfifo "$xvfb_work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
        3>"$xvfb_work/display" 2>"$xvfb_work/xvfb.log" &
    xvfb_pid=$!
    local number
    if ! read -r -t 30 number <"$xvfb_work/display"; then
        echo "Xvfb did not start:"
        cat "$xvfb_work/xvfb.log"
        exit 1
    fi
    export DISPLAY=:$number
}

xvfb_close_with_alt_f4() {
    local window=$1 pid=$2 status=0
    # Without a window manager nothing else handles Alt+F4: the program's own shortcut
    # must close it. Sending the key releases may fail once the window is gone; what
    # counts is the exit.
    xdotool windowfocus --sync "$window"
    xdotool key --window "$window" alt+F4 2>"$xvfb_work/xdotool.log" || true
    wait "$pid" || status=$?
    if ((status != 0)); then
        echo "the program ended with exit code $status instead of 0"
        cat "$xvfb_work/xdotool.log"
        return 1
    fi
    echo "closed with Alt+F4, exit code 0"
}

xvfb_window_manager() {
    xvfb_require openbox xprop
    openbox --sm-disable >"$xvfb_work/openbox.log" 2>&1 &
    xvfb_kill_on_exit $!
    local i
    for ((i = 0; i < 300; ++i)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "the window manager did not start:"
    cat "$xvfb_work/openbox.log"
    exit 1
}

xvfb_run_program() {
    mkdir -p -m 700 "$xvfb_work/runtime"
    (cd "$xvfb_work" && XDG_RUNTIME_DIR="$xvfb_work/runtime" QT_QPA_PLATFORM=xcb \
        exec timeout 120 "$1") &
    program_pid=$!
    xvfb_kill_on_exit "$program_pid"
    if ! window=$(xvfb_main_window); then
        echo "no window titled Zandrelv1.2 appeared"
        return 1
    fi
}
