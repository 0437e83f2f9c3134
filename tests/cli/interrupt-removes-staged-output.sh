#!/usr/bin/env bash
# Ctrl-C on Windows: the tool runs in a console (wine makes one of a terminal, here
# a pseudo-terminal from script(1)), waits for input with its output staged, and
# gets an interrupt, which wine delivers as a console Ctrl-C event. It must remove
# the staged file, leave no output and end with STATUS_CONTROL_C_EXIT, of which a
# POSIX parent sees the low byte, 58.
#   interrupt-removes-staged-output.sh WINDOWS_CLI_EXE
set -euo pipefail
exe=$1
work=$(mktemp -d)
cleanup() {
    exec 3>&- || true
    [[ -n ${console:-} ]] && kill "$console" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
fail() { echo "interrupt-removes-staged-output: $*" >&2; ls -la "$work" >&2; exit 1; }

printf '\x0a\x00\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a' >key
mkfifo input
# Held open for reading and writing here, so the tool's input never ends.
exec 3<>input
# The folder's name tells this run's tool from any other running at the same time.
script -qec "wine '$exe' encrypt -k key -s 1 - '$work/out' <input; echo \"status \$?\" >status" \
    /dev/null >/dev/null 2>&1 &
console=$!

# The tool stages its output before it reads a byte.
for ((i = 0; i < 600; i++)); do
    compgen -G ".out.zandrel-tmp.*" >/dev/null && break
    sleep 0.1
done
compgen -G ".out.zandrel-tmp.*" >/dev/null || fail "the staged output never appeared"
tool=$(pgrep -f "zandrel-cli.exe encrypt -k key -s 1 - $work/out" | head -1)
[[ -n $tool ]] || fail "the tool's process was not found"
kill -INT "$tool"
wait "$console" || true
console=

[[ -f status ]] || fail "the console ended without the tool's status"
[[ $(<status) == "status 58" ]] || fail "ended with '$(<status)', not STATUS_CONTROL_C_EXIT"
[[ $(ls -A | sort | tr '\n' ' ') == "input key status " ]] || fail "files were left behind"
echo "interrupt-removes-staged-output: removed"
