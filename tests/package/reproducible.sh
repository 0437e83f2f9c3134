#!/usr/bin/env bash
# Two builds of the same sources in different folders and at different times (each
# scratch copy has the file times of its copy) must give byte-identical .debs. On a
# difference, names the archive member and the files that differ, and shows
# diffoscope's report where it is installed.
#   reproducible.sh FIRST_DIR SECOND_DIR [JOBS]   (FIRST_DIR: make package's output)
set -euo pipefail
first=$(cd "${1:?usage: reproducible.sh FIRST_DIR SECOND_DIR [JOBS]}" && pwd)
second=${2:?usage: reproducible.sh FIRST_DIR SECOND_DIR [JOBS]}
jobs=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)

bash "$here/../../packaging/build-package.sh" "$second" "$jobs" >/dev/null
second=$(cd "$second" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The ar members (control, data) that differ, then the paths inside whose bytes or
# listed metadata (mode, owner, size, time, link target) differ.
explain() {
    local a=$1 b=$2 member
    mkdir -p "$work/a" "$work/b"
    (cd "$work/a" && ar x "$a") && (cd "$work/b" && ar x "$b")
    for member in $(ar t "$a"); do
        cmp -s "$work/a/$member" "$work/b/$member" || echo "  member $member differs"
    done
    dpkg-deb -R "$a" "$work/a/tree" && dpkg-deb -R "$b" "$work/b/tree"
    diff -rq --no-dereference "$work/a/tree" "$work/b/tree" | sed "s|$work/[ab]/tree||g; s/^/  /" || true
    diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") | sed 's/^/  /' || true
    if command -v diffoscope >/dev/null; then
        diffoscope --text - "$a" "$b" | head -n 200 || true
    fi
    rm -rf "$work/a" "$work/b"
}

failures=0
for deb in "$first"/*.deb; do
    name=$(basename "$deb")
    if [[ ! -f $second/$name ]]; then
        echo "FAIL: the second build made no $name"
        failures=$((failures + 1))
    elif cmp -s "$deb" "$second/$name"; then
        echo "ok: $name is the same in both builds"
    else
        echo "FAIL: $name differs between $first and $second:"
        explain "$deb" "$second/$name"
        failures=$((failures + 1))
    fi
done
for deb in "$second"/*.deb; do
    [[ -f $first/$(basename "$deb") ]] || {
        echo "FAIL: only the second build made $(basename "$deb")"
        failures=$((failures + 1))
    }
done
((failures == 0)) || { echo "$failures package(s) not reproducible"; exit 1; }
echo "reproducible: both builds gave the same packages"
