#!/usr/bin/env bash
# The layers' arrows (docs/architecture.md), checked on every C++ file of the tree:
# - a product folder includes only the folders of ours it may use (table below);
# - engine/internal/ only from engine/ itself, tests/ and bench/: the engine's
#   public face is the folder above it;
# - Qt only in platform/ and app/;
# - C and system headers (<...h>) only in the system backends, system/posix/ and
#   system/win32/ (compiler intrinsics, <...intrin.h>, are no system call);
# - includes of ours written from the project root ("engine/Cipher.h"), in tests
#   and benchmarks too; only Qt's generated "Name.moc" stands alone.
# Fails, naming each file, line and include, when one breaks a rule.
set -euo pipefail
cd "$(dirname "$0")/.."

# Folder: the folders of ours it may include (itself always).
declare -A allowed=(
    [engine]=""
    [system]=""
    [rules]=""
    [keyfile]="engine system"
    [streams]="engine system"
    [cli]="engine keyfile rules streams system"
    [platform]="rules system"
    [app]="platform engine keyfile rules streams"
)
# Everything a root-relative include may start with.
roots="engine system rules keyfile streams cli platform app tests bench"
qt_folders="platform app"
# Folders that may reach into the engine's inside.
internal_users="engine tests bench"

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
    while read -r file; do [[ -f $file ]] && echo "$file"; done)

faults=()
for file in "${files[@]}"; do
    folder=${file%%/*}
    backend=no
    [[ $file == system/posix/* || $file == system/win32/* ]] && backend=yes
    product=no
    [[ -v allowed[$folder] ]] && product=yes
    while IFS=: read -r line text; do
        if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            target=${BASH_REMATCH[1]}
            [[ $target == *.moc && $target != */* ]] && continue
            top=${target%%/*}
            if [[ $target != */* || " $roots " != *" $top "* ]]; then
                faults+=("$file:$line: \"$target\" is not written from the project root")
            elif [[ $product == yes && $top != "$folder" && " ${allowed[$folder]} " != *" $top "* ]]; then
                faults+=("$file:$line: $folder/ may not include $top/ (\"$target\")")
            elif [[ $target == engine/internal/* && " $internal_users " != *" $folder "* ]]; then
                faults+=("$file:$line: $folder/ may not include engine/internal/ (\"$target\"): only engine/, tests/ and bench/ do")
            fi
        elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
            target=${BASH_REMATCH[1]}
            [[ $product == yes ]] || continue
            if [[ $target =~ ^Qt|^Q[A-Z] && " $qt_folders " != *" $folder "* ]]; then
                faults+=("$file:$line: $folder/ may not use Qt (<$target>)")
            elif [[ $target == *.h && $target != *intrin.h && $backend == no ]]; then
                faults+=("$file:$line: $folder/ may not include a system header (<$target>): only system/posix/ and system/win32/ do")
            fi
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done

if ((${#faults[@]} > 0)); then
    printf 'includes: %s\n' "${faults[@]}" >&2
    echo "includes: ${#faults[@]} forbidden (the allowed arrows: docs/architecture.md)" >&2
    exit 1
fi
