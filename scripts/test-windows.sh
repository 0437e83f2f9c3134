#!/usr/bin/env bash
# Runs the Windows build's tests under wine, with one wineserver kept running for the
# whole suite in a prefix of the build's own: each program then starts in tens of
# milliseconds instead of seconds.
#   bash scripts/test-windows.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# A server left by an interrupted run in this prefix would refuse a second one.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
wineserver -p >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# A new prefix is set up by its first program; its complaints (syswow64, rundll32)
# are harmless and kept out of the output, like the services it leaves running.
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
cd "$build"
# One program at a time: under wine a process that starts while another one
# keeps wineserver busy (the engine's test, with a thread per core) now and then
# fails to start at all (CreateProcess: error 1359, or an exit with no output),
# a fault of the emulator that no test of ours can tell from a real one.
if ! ctest --output-on-failure -j 1; then
    # A program that wine could not start leaves no output of its own: run what
    # failed once more with wine's own errors shown, for the log; the run fails
    # either way.
    echo "test-windows: the failed tests again, with wine's errors:" >&2
    WINEDEBUG=err+all ctest --rerun-failed --output-on-failure || true
    exit 1
fi
