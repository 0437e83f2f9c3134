#!/usr/bin/env bash
# Brings the window's English, app/translations/zandrel_en.ts, up to date with the
# texts marked in app/: a new text comes in unfinished (for a translator to fill in
# with Qt Linguist or an editor), a text no longer in the code goes.
#   bash scripts/update-translations.sh              rewrites the .ts in the tree
#   bash scripts/update-translations.sh --check DIR  updates a copy in DIR instead and
#                                                    fails when it differs from the tree's
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ts=$root/app/translations/zandrel_en.ts
lupdate=$(command -v lupdate || true)
[[ -x /usr/lib/qt6/bin/lupdate ]] && lupdate=/usr/lib/qt6/bin/lupdate
[[ -n $lupdate ]] || { echo "update-translations: no lupdate (install qt6-l10n-tools)" >&2; exit 1; }

# No line numbers: the file changes only when a text does.
update() {
    (cd "$root" && "$lupdate" -silent -no-obsolete -locations none -source-language zh_CN \
        -target-language en -I . app -ts "$1")
}

if [[ ${1:-} == --check ]]; then
    dir=${2:?--check needs a folder}
    mkdir -p "$dir"
    copy=$dir/zandrel_en.ts
    rm -f "$copy"
    cp "$ts" "$copy"
    update "$copy"
    if ! diff -u "$ts" "$copy"; then
        echo "update-translations: app/translations/zandrel_en.ts is stale against the code;" \
            "run bash scripts/update-translations.sh and translate what it marks unfinished" >&2
        exit 1
    fi
    exit 0
fi
update "$ts"
