#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ (tests/fuzz as a project of
# its own, so the window and the rest of the tree are not needed) and runs each for a
# bounded time: the first argument, else FUZZ_SECONDS, else 30 seconds.
# New inputs go to build-fuzz/corpus/<target>/ (the committed seeds under
# tests/fuzz/corpus/ are only read); a crashing input is saved under
# build-fuzz/artifacts/<target>/ and fails the run. Prints executions per target.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-${FUZZ_SECONDS:-30}}
build=${FUZZ_BUILD_DIR:-build-fuzz}
targets=(decode encodescan keyfile strtoint backupname quotedname)

mkdir -p "$build"
# Quiet unless something fails; then the whole log shows why.
if ! CC=clang-14 CXX=clang++-14 cmake -S tests/fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    exit 1
fi
if ! cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target fuzz_targets \
    >"$build/build.log" 2>&1; then
    cat "$build/build.log" >&2
    exit 1
fi

failed=()
report=()
for target in "${targets[@]}"; do
    corpus=$build/corpus/$target
    artifacts=$build/artifacts/$target
    log=$build/logs/$target.log
    mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
    echo "fuzz: $target for ${seconds}s"
    status=0
    "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1 ||
        status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [[ $status -ne 0 ]]; then
        failed+=("$target")
        report+=("$(printf '%-12s %12s  FAILED (exit %d, see %s)' "$target" "${executions:-?}" "$status" "$log")")
        tail -n 40 "$log" >&2
    else
        report+=("$(printf '%-12s %12s  no crash' "$target" "$executions")")
    fi
done

printf '%-12s %12s  %s\n' target executions result
printf '%s\n' "${report[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz: crashes in ${failed[*]}; inputs under $build/artifacts/" >&2
    exit 1
fi
