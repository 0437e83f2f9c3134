#!/usr/bin/env bash
# scripts/check-includes.sh on a small tree: one include that breaks each rule, and
# includes every rule allows. The forbidden ones must each be named, the allowed
# ones never, and the tree without the forbidden ones must pass.
# Usage: check-includes-test.sh SOURCE_ROOT
set -euo pipefail
source_root=${1:?usage: check-includes-test.sh SOURCE_ROOT}
tree=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-includes.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts"
cp "$source_root/scripts/check-includes.sh" "$tree/scripts/"

put() { mkdir -p "$(dirname "$tree/$1")" && printf '%s\n' "${@:2}" >"$tree/$1"; }
put engine/Up.cpp '#include "platform/Forms.h"'
put cli/Qt.cpp '#include <QString>'
put app/Os.cpp '#include "system/File.h"' '#include <unistd.h>'
put keyfile/Bare.h '#include "KeyFileStore.h"'
put tests/x/Sibling.cpp '#include "Helper.h"'
put cli/Inside.cpp '#include "engine/internal/RunPlan.h"'
put app/Fine.cpp '#include "platform/Forms.h"' '#include "rules/BackupName.h"' '#include <QString>' \
    '#include "Fine.moc"'
put system/posix/Fine.cpp '#include "system/File.h"' '#include <sys/stat.h>' '#include <unistd.h>'
put engine/Fine.cpp '#include "engine/Cipher.h"' '#include <emmintrin.h>' '#include <vector>'
put engine/FineInside.cpp '#include "engine/internal/RunPlan.h"'
put bench/Fine.cpp '#include "engine/internal/RunPlan.h"'
put cli/Fine.cpp '#include "streams/FileInputSource.h"' '#include "system/File.h"'
put tests/x/Fine.cpp '#include "app/Unit1.h"' '#include <gtest/gtest.h>' '#include <QTest>' \
    '#include "engine/internal/RunPlan.h"'
git -C "$tree" init -q

fail() { echo "check-includes-test: $*" >&2; exit 1; }
if output=$(bash "$tree/scripts/check-includes.sh" 2>&1); then
    fail "passed a tree with forbidden includes"
fi
for expected in \
    'engine/Up.cpp:1: engine/ may not include platform/' \
    'cli/Qt.cpp:1: cli/ may not use Qt' \
    'app/Os.cpp:1: app/ may not include system/' \
    'app/Os.cpp:2: app/ may not include a system header (<unistd.h>)' \
    'keyfile/Bare.h:1: "KeyFileStore.h" is not written from the project root' \
    'tests/x/Sibling.cpp:1: "Helper.h" is not written from the project root' \
    'cli/Inside.cpp:1: cli/ may not include engine/internal/'; do
    grep -qF "$expected" <<<"$output" || fail "did not report: $expected"$'\n'"$output"
done
if grep -q Fine <<<"$output"; then
    fail "reported an allowed include:"$'\n'"$output"
fi

rm "$tree"/engine/Up.cpp "$tree"/cli/Qt.cpp "$tree"/app/Os.cpp "$tree"/keyfile/Bare.h \
    "$tree"/tests/x/Sibling.cpp "$tree"/cli/Inside.cpp
bash "$tree/scripts/check-includes.sh" || fail "failed a tree whose includes are all allowed"
