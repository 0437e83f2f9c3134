#!/usr/bin/env bash
# Starts the window, or explains how when there is no display to show it on.
set -euo pipefail
program=$1
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset); try: xvfb-run -a $program"
    exit 1
fi
exec "$program"
