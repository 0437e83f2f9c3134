#!/usr/bin/env bash
# The window's program before any window exists: --help and --version print and
# exit without a display, usage errors say the one thing wrong, a failed write of
# the help is reported, and without a display (none named, or one that is not
# there) the program says so in one line and exits 1 instead of aborting.
#   command-line.sh PROGRAM VERSION
set -euo pipefail
program=${1:?usage: command-line.sh PROGRAM VERSION}
version=${2:?usage: command-line.sh PROGRAM VERSION}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# CASE: a name | exit code | standard output's first line | standard error, all of
# it | the command, without a display or a platform in its environment. Standard
# output is the file named by OUT (default: a scratch file).
check() {
    local name=$1 want_status=$2 want_out=$3 want_err=$4 status=0
    shift 4
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"${OUT:-$work/out}" 2>"$work/err" \
        </dev/null || status=$?
    local got_out="" got_err
    [[ -n ${OUT:-} ]] || got_out=$(head -n 1 "$work/out")
    got_err=$(cat "$work/err")
    if [[ $status != "$want_status" || $got_out != "$want_out" || $got_err != "$want_err" ]]; then
        echo "FAIL: $name: exit $status, output '$got_out', errors '$got_err'"
        echo "      wanted exit $want_status, output '$want_out', errors '$want_err'"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

usage="Usage: zandrel [FILE]"
try="Try 'zandrel --help'"
check "--help" 0 "$usage" "" "$program" --help
check "-h, after a FILE" 0 "$usage" "" "$program" some.file -h
check "--version" 0 "zandrel $version" "" "$program" --version
check "-V" 0 "zandrel $version" "" "$program" -V
check "the first of --version and a wrong option decides" 0 "zandrel $version" "" \
    "$program" --version --bogus
check "an unknown option" 2 "" "zandrel: unknown option '--bogus'"$'\n'"$try" "$program" --bogus --help
check "a short unknown option" 2 "" "zandrel: unknown option '-x'"$'\n'"$try" "$program" -x
check "two files" 2 "" "zandrel: one FILE at most, not also 'b'"$'\n'"$try" "$program" a b
check "no display named" 1 "" \
    "zandrel: no display (DISPLAY and WAYLAND_DISPLAY are unset): run it in a desktop session, over ssh -X, or under xvfb-run" \
    "$program"
check "--help as a FILE after --, no display" 1 "" \
    "zandrel: no display (DISPLAY and WAYLAND_DISPLAY are unset): run it in a desktop session, over ssh -X, or under xvfb-run" \
    "$program" -- --help
# No X server listens on display 4093 (its socket would be /tmp/.X11-unix/X4093).
if [[ ! -e /tmp/.X11-unix/X4093 ]]; then
    check "a display that is not there" 1 "" "zandrel: the display ':4093' cannot be opened" \
        DISPLAY=:4093 QT_QPA_PLATFORM=xcb "$program"
fi
OUT=/dev/full check "--help onto a full disk" 1 "" \
    "zandrel: standard output: No space left on device" "$program" --help

"$program" --help >"$work/help"
widest=$(LC_ALL=C.UTF-8 wc -L <"$work/help")
((widest <= 80)) && echo "ok: --help fits 80 columns" ||
    { echo "FAIL: --help is $widest columns wide"; failures=$((failures + 1)); }

if ((failures > 0)); then
    echo "$failures failed"
    exit 1
fi
