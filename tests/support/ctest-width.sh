#!/usr/bin/env bash
# Fails when a test's name would make ctest's result lines wider than COLUMNS (100
# unless given), naming each such test; prints the width of the widest line
# otherwise. ctest pads every name to the longest one run, so one long name widens
# every line:
#   NNN/NNN Test #NNN: NAME ...................   Passed   12.34 sec
#   ctest-width.sh BUILD_DIR [COLUMNS]
set -euo pipefail
build=${1:?usage: ctest-width.sh BUILD_DIR [COLUMNS]}
columns=${2:-100}
listing=$(cd "$build" && ctest -N)
awk -v columns="$columns" '
    /^ *Test +#[0-9]+: / {
        index_ = $0
        sub(/^ *Test +#/, "", index_)
        sub(/:.*/, "", index_)
        name = $0
        sub(/^ *Test +#[0-9]+: /, "", name)
        names[++count] = name
        if (index_ + 0 > last)
            last = index_ + 0
        if (length(name) > longest)
            longest = length(name)
    }
    END {
        if (count == 0) {
            print "ctest-width: no tests listed" > "/dev/stderr"
            exit 1
        }
        # "NNN/NNN", " Test #NNN: ", the name and its dots (4 past the longest), and
        # the status with the time (to 99999.99 seconds in the same width).
        fixed = 2 * length(count "") + 1 + length(" Test #") + length(last "") + length(": ") \
                + 4 + length("   Passed  123.45 sec")
        width = fixed + longest
        if (width <= columns) {
            printf "widest ctest line: %d columns\n", width
            exit 0
        }
        printf "ctest-width: these names make ctest lines wider than %d columns:\n", columns \
            > "/dev/stderr"
        for (i = 1; i <= count; ++i)
            if (fixed + length(names[i]) > columns)
                printf "  %d  %s\n", fixed + length(names[i]), names[i] > "/dev/stderr"
        exit 1
    }' <<<"$listing"
