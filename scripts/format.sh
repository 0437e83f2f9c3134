#!/usr/bin/env bash
# The house style is .clang-format. `format.sh` rewrites every tracked C++ file in it;
# `format.sh --check` changes nothing and fails, naming the files, when one has drifted.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [[ ${1:-} == --check ]]; then
    drifted=()
    for file in "${files[@]}"; do
        clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || drifted+=("$file")
    done
    if ((${#drifted[@]} > 0)); then
        echo "format: not in the house style (run make format): ${drifted[*]}" >&2
        exit 1
    fi
    exit 0
fi
clang-format -i "${files[@]}"
