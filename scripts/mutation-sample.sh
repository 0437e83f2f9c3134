#!/usr/bin/env bash
# How many one-line faults the tests catch. Each mutant is one operator swap on one
# line of engine/, system/posix/, streams/, cli/, rules/ or keyfile/ (== and !=,
# < and <=, > and >=, && and ||, true and false, a dropped !, a dropped + 1 or - 1,
# a call statement removed). The mutants are made and tested in a copy of the tree
# (never in this one): rebuild the programs the folder's tests use, run those
# tests with a timeout, put the line back. A mutant is caught when a test fails,
# crashes or times out; one that does not build is not counted.
#
#   scripts/mutation-sample.sh [--count N] [--seed S] [--list FILE] [--jobs J]
#                              [--work DIR] [--only FOLDER] [--dry-run]
#
# --list takes mutants as lines "path<TAB>line<TAB>from<TAB>to" (the first `from` on
# that line becomes `to`) instead of a sample of --count generated ones (default 60,
# spread evenly over the folders, drawn with --seed). Results go to DIR/results.tsv
# (path, line, from, to, caught|survived|unbuilt, the test that failed) and a
# summary per folder to standard output; --dry-run only lists the mutants. Run it on the cores the benchmarks leave
# free: taskset -c 0-9 scripts/mutation-sample.sh --jobs 4
set -euo pipefail

source_tree=$(cd "$(dirname "$0")/.." && pwd)
count=60
seed=1
list=
jobs=4
work=/tmp/zandrel-mutation
only=
dry_run=
while (($# > 0)); do
    case $1 in
    --count) count=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --list) list=$(realpath "$2"); shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --dry-run) dry_run=1; shift ;;
    *) echo "usage: $0 [--count N] [--seed S] [--list FILE] [--jobs J] [--work DIR] [--only FOLDER] [--dry-run]" >&2; exit 2 ;;
    esac
done

folders=(engine system/posix streams cli rules keyfile)
copy=$work/src
build=$work/build
results=$work/results.tsv
mkdir -p "$work"

# The tests each folder's code is run by, and the programs they need built;
# "program:filter" runs only the tests the filter names.
tests_for() {
    local cli="cli_process faults_cli faults_cli_disk"
    case $1 in
    engine/*) echo "engine streams_file_input fuzz_corpus_decode fuzz_corpus_encodescan $cli" ;;
    system/*) echo "system streams_file_input keyfile_store platform_files $cli" ;;
    streams/*) echo "streams_file_input $cli" ;;
    cli/*) echo "cli_parse $cli" ;;
    rules/*) echo "rules fuzz_corpus_backupname fuzz_corpus_strtoint cli_parse $cli" ;;
    # The window saves its keys through here; the command line only reads them.
    keyfile/*) echo "keyfile_store fuzz_corpus_keyfile faults_window_disk $cli" ;;
    esac
}
corpus_of() {
    case $1 in
    fuzz_corpus_*) echo "$copy/tests/fuzz/corpus/${1#fuzz_corpus_}" ;;
    esac
}

# --- the copy, refreshed from this tree's files (committed or not) -------------------
# The file under mutation is put back from its own copy, taken before the change:
# this tree may change meanwhile.
mutated=
restore() {
    if [[ -n $mutated ]]; then
        cp "$work/original" "$copy/$mutated"
        mutated=
    fi
}
trap 'restore' EXIT
trap 'restore; exit 130' INT TERM HUP

# --- the mutants -----------------------------------------------------------------------
# Every line of code (no comment, include or assertion) with one operator to swap:
# "path<TAB>line<TAB>from<TAB>to".
candidates() {
    local folder=$1
    git -C "$source_tree" ls-files -- "$folder" | grep -E '\.(cpp|h)$' |
        while read -r path; do
            awk -v path="$path" '
                function emit(from, to) { printf "%s\t%d\t%s\t%s\n", path, NR, from, to }
                /^[ \t]*(\/\/|#|\*)/ || /static_assert|assert\(/ { next }
                # Whether this line begins a statement: the one before ended one.
                { starts = previous ~ /[;{}):][ \t]*$/ || previous ~ /^[ \t]*(\/\/.*)?$/ }
                { previous = $0 }
                {
                    if (index($0, " == ")) emit(" == ", " != ")
                    if (index($0, " != ")) emit(" != ", " == ")
                    if (index($0, " <= ")) emit(" <= ", " < ")
                    else if (index($0, " < ")) emit(" < ", " <= ")
                    if (index($0, " >= ")) emit(" >= ", " > ")
                    else if (index($0, " > ")) emit(" > ", " >= ")
                    if (index($0, " && ")) emit(" && ", " || ")
                    if (index($0, " || ")) emit(" || ", " && ")
                    if (match($0, /[^a-zA-Z_]true[^a-zA-Z_]/)) emit("true", "false")
                    if (match($0, /[^a-zA-Z_]false[^a-zA-Z_]/)) emit("false", "true")
                    if (index($0, "(!")) emit("(!", "(")
                    if (index($0, " + 1")) emit(" + 1", "")
                    if (index($0, " - 1")) emit(" - 1", "")
                    # A call made for its effect: the whole statement goes.
                    if (starts && $0 ~ /^[ \t]+[A-Za-z_][A-Za-z_0-9:.>-]*(\(|\.[A-Za-z_]+\().*\);[ \t]*$/ &&
                        $0 !~ /^[ \t]+(return|throw|case|else|if|for|while)[ (]/)
                        emit(substr($0, match($0, /[^ \t]/)), ";")
                }' "$source_tree/$path"
        done
}

if [[ -n $list ]]; then
    cp "$list" "$work/mutants.tsv"
else
    : >"$work/mutants.tsv"
    selected=("${folders[@]}")
    [[ -n $only ]] && selected=("$only")
    per_folder=$(((count + ${#selected[@]} - 1) / ${#selected[@]}))
    for folder in "${selected[@]}"; do
        # A shuffle of awk's generator from the seed: the same sample for the same
        # seed and tree, a different one for another seed.
        candidates "$folder" |
            awk -v seed="$seed" 'BEGIN { srand(seed) } { printf "%.12f\t%s\n", rand(), $0 }' |
            sort -n | cut -f2- | awk -v n="$per_folder" 'NR <= n' >>"$work/mutants.tsv"
    done
fi

if [[ -n $dry_run ]]; then
    cat "$work/mutants.tsv"
    exit 0
fi

mkdir -p "$copy"
(cd "$source_tree" && git ls-files -co --exclude-standard -z | grep -zv '^build' |
    tar --null -T - -cf -) | tar -xf - -C "$copy"
targets_for() { tests_for "$1" | tr ' ' '\n' | sed 's/:.*//' | sort -u | tr '\n' ' '; }
all_tests=$(for folder in "${folders[@]}"; do targets_for "$folder/x"; done | tr ' ' '\n' | sort -u)
cmake -S "$copy" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/configure.log" 2>&1
echo "building the tests in $build ..." >&2
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target zandrel-cli zandrel_fault_injection $all_tests \
    >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log"; exit 1; }

# --- one mutant at a time ----------------------------------------------------------------
apply() {
    local path=$1 line=$2 from=$3 to=$4
    cp "$copy/$path" "$work/original"
    mutated=$path
    FROM=$from TO=$to LINE=$line awk '
        NR == ENVIRON["LINE"] && !done {
            at = index($0, ENVIRON["FROM"])
            if (at) {
                $0 = substr($0, 1, at - 1) ENVIRON["TO"] substr($0, at + length(ENVIRON["FROM"]))
                done = 1
            }
        }
        { print }' "$work/original" >"$copy/$path"
    ! cmp -s "$work/original" "$copy/$path"
}

run_tests() {
    local failed=
    for test in $(tests_for "$1"); do
        local corpus command filter=
        if [[ $test == *:* ]]; then
            filter=--gtest_filter=${test#*:}
            test=${test%%:*}
        fi
        corpus=$(corpus_of "$test")
        # Qt tests through ctest, which gives them their offscreen environment; a fuzz
        # target replays its corpus.
        case $test in
        faults_window*) command=(ctest --test-dir "$build" -R "^$test\$" --timeout 300 --output-on-failure) ;;
        fuzz_corpus_*) command=(timeout 300 "$build/bin/$test" "$corpus") ;;
        *) command=(timeout 300 "$build/bin/$test" --gtest_brief=1 --gtest_fail_fast $filter) ;;
        esac
        if ! (cd "$build" && "${command[@]}") \
            >"$work/test.log" 2>&1; then
            # The program, and the first test in it that failed (if it got as far).
            failed="$test $(grep -m1 -o '\[  FAILED  \] [^ ,]*' "$work/test.log" | cut -c14-)"
            break
        fi
    done
    echo "$failed"
}

: >"$results"
while IFS=$'\t' read -r path line from to; do
    [[ -z $path ]] && continue
    if ! apply "$path" "$line" "$from" "$to"; then
        restore
        continue
    fi
    # shellcheck disable=SC2046
    if ! cmake --build "$build" -j "$jobs" --target zandrel-cli $(targets_for "$path") \
        >"$work/mutant-build.log" 2>&1; then
        outcome=unbuilt failed=
    else
        failed=$(run_tests "$path")
        outcome=$([[ -n $failed ]] && echo caught || echo survived)
    fi
    restore
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$path" "$line" "$from" "$to" "$outcome" "$failed" | tee -a "$results" >&2
done <"$work/mutants.tsv"

# The tree as it is again, for the next run.
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target zandrel-cli $all_tests >/dev/null 2>&1 || true

# --- the summary -------------------------------------------------------------------------
echo "folder caught/total (not built) — survivors"
for folder in "${folders[@]}"; do
    awk -F'\t' -v folder="$folder/" '
        index($1, folder) == 1 {
            if ($5 == "unbuilt") { unbuilt++; next }
            total++
            if ($5 == "caught") caught++
            else survivors = survivors sprintf("\n    %s:%s \"%s\" -> \"%s\"", $1, $2, $3, $4)
        }
        END { if (total + unbuilt > 0) printf "%s %d/%d (%d)%s\n", folder, caught, total, unbuilt, survivors }
    ' "$results"
done
awk -F'\t' '$5 != "unbuilt" { total++ } $5 == "caught" { caught++ }
    END { if (total) printf "all %d/%d (%.0f %%)\n", caught, total, 100 * caught / total }' "$results"
