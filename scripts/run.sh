#!/usr/bin/env bash
# Starts the window, or explains in one line how to get a display for it.
#   run.sh --check     only the display check (make run does it before building)
#   run.sh PROGRAM     the check, then the program
set -euo pipefail
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): run this in a desktop session, over ssh -X, or under a virtual one with xvfb-run -a make run (apt-get install xvfb)." >&2
    exit 1
fi
[[ ${1:-} == --check ]] && exit 0
exec "$1"
