#!/usr/bin/env bash
# ctest-width.sh on a small ctest tree: the width it works out is that of the lines
# ctest really prints, it passes at that width, and one column less fails naming the
# long test and no other.
#   ctest-width-test.sh CTEST_WIDTH_SCRIPT
set -euo pipefail
check=${1:?usage: ctest-width-test.sh CTEST_WIDTH_SCRIPT}
tree=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-ctest-width.XXXXXX")
trap 'rm -rf "$tree"' EXIT
true_command=$(command -v true)
long=Group/SuiteName.SaysWhatHoldsAtSomeLength/Row
# 120 tests, so that the counts take three digits as the suite's do.
{
    for ((i = 1; i < 120; i++)); do
        echo "add_test(t$i \"$true_command\")"
    done
    echo "add_test($long \"$true_command\")"
} >"$tree/CTestTestfile.cmake"

printed=$(cd "$tree" && ctest -j2 | awk '/ Test +#[0-9]+: / && length($0) > widest { widest = length($0) } END { print widest + 0 }')
if ! reported=$(bash "$check" "$tree" "$printed"); then
    echo "ctest-width-test: the check failed at the width ctest printed ($printed)" >&2
    exit 1
fi
if [[ $reported != "widest ctest line: $printed columns" ]]; then
    echo "ctest-width-test: ctest printed $printed columns, the check said: $reported" >&2
    exit 1
fi
if errors=$(bash "$check" "$tree" $((printed - 1)) 2>&1); then
    echo "ctest-width-test: the check passed one column below ctest's width" >&2
    exit 1
fi
if ! grep -qF " $long" <<<"$errors" || grep -q ' t1$' <<<"$errors"; then
    echo "ctest-width-test: the check should name $long alone, it said: $errors" >&2
    exit 1
fi
echo "ctest-width-test: $printed columns, as ctest prints them"
