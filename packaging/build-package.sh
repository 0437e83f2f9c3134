#!/usr/bin/env bash
# Builds the Debian packages from a scratch copy of the checkout, so that the work
# tree stays clean, and leaves the .debs (dbgsym ones too), the .changes and the
# .buildinfo in OUT_DIR, and the source package beside them for lintian.
#   build-package.sh OUT_DIR [JOBS]
# DEB_BUILD_OPTIONS is passed on (nocheck skips building and running the tests).
set -euo pipefail
out=${1:?usage: build-package.sh OUT_DIR [JOBS]}
jobs=${2:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -SVersion)

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
scratch=$out/source
copy=$scratch/zandrel-$version
mkdir -p "$copy"

# The checkout as it is now: tracked and new files, not ignored ones, not deleted
# ones. Outside git, everything but build folders. The files take the time of the
# copy, as in a fresh checkout: nothing in the packages may depend on file times.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [[ -e $file || -L $file ]] && printf '%s\0' "$file"
        done | tar -cf - --null --no-recursion -T -) | tar -xmf - -C "$copy"
else
    (cd "$root" && tar -cf - --exclude='./build' --exclude='./build-*' .) | tar -xmf - -C "$copy"
fi

log=$out/build.log
{
    (cd "$scratch" && dpkg-source --build "zandrel-$version")
    (cd "$copy" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs" \
        dpkg-buildpackage -us -uc -b)
} >"$log" 2>&1 || {
    tail -n 60 "$log"
    echo "make package: dpkg-buildpackage failed (log: $log)" >&2
    exit 1
}
mv "$scratch"/*.deb "$scratch"/*.changes "$scratch"/*.buildinfo "$scratch"/*.dsc \
    "$scratch"/*.tar.* "$out"/
rm -rf "$scratch"
ls "$out"/*.deb
