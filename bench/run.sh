#!/usr/bin/env bash
# Times zandrel-cli and the window on INPUT_MIB MiB of random bytes (64 and 512 by
# default, a table for each) with a full random key, beside base64 and base64 -d
# on the same data, zandrel-cli also on 1, 2 and 4 threads (its scaling against
# one thread), and with a crafted key on which the key-position lookup does the
# most work, and prints a Markdown table. Usage: bash bench/run.sh BUILD_DIR
#
# Every command runs REPEATS times, in turns with the others, and its best time
# counts. Peak memory is the largest resident set that /usr/bin/time saw. The run
# fails when a round trip does not give the input back, when a thread count gives
# another cipher text, or when a program needs more memory than it may
# (zandrel-cli 128 MiB, the window 192 MiB); a missed speed target, or memory over
# the goal (zandrel-cli 64 MiB, the window 96 MiB), is shown in the table but does
# not fail the run, since timings and thread counts vary with the machine.
#
# Two references show what the machine itself gives: cat writing the same
# output into a file (its read and the kernel's copy into the page cache, with
# nothing to compute), and one one-thread zandrel-cli per core at once, each on
# its share of the input into a file of its own (work that shares nothing, not
# even the output file, whose writes ext4 takes one at a time).
# The command functions are called through in_turn, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -euo pipefail

build=$(cd "${1:?usage: bash bench/run.sh BUILD_DIR}" && pwd)
# Several sizes: one run, and one table, for each.
sizes=${INPUT_MIB:-64 512}
if [[ $sizes == *" "* ]]; then
    status=0
    for size in $sizes; do
        INPUT_MIB=$size bash "$0" "$build" || status=1
    done
    exit $status
fi
cli=$build/bin/zandrel-cli
window=$build/bin/zandrel-bench-window
repeats=${REPEATS:-5}
input_mib=$sizes
# The cores this process may run on, as zandrel's default thread count counts them.
cores=$(nproc)
cli_limit_kib=$((128 << 10))
window_limit_kib=$((192 << 10))
cli_goal_kib=$((64 << 10))
window_goal_kib=$((96 << 10))
# The thread counts below the default that the scaling rows compare with one.
scaling=()
for threads in 1 2 4; do
    if ((threads < cores)); then scaling+=("$threads"); fi
done

for tool in "$cli" /usr/bin/time base64 cmp tr; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench: $tool is missing (build first, or run scripts/bootstrap.sh)" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-bench.XXXXXX")
# The window's diagnostics go to a log, shown only when the run fails.
trap 'status=$?
if ((status != 0)) && [[ -s $work/window.log ]]; then
    echo "bench: the window driver said:" >&2
    cat "$work/window.log" >&2
fi
rm -rf "$work"' EXIT
cd "$work" # the window keeps backups in the current folder

load_before=$(cut -d ' ' -f 1-3 /proc/loadavg)
head -c $((input_mib << 20)) /dev/urandom >data.bin
"$cli" keygen bench.key

# The crafted key: full length, with the byte value 255 only at its last position,
# so that every 255 of the input is found only at the key's end. The length field
# is four little-endian bytes.
key_length=231072
{
    printf '%b' "$(printf '\\x%02x' $((key_length & 255)) $((key_length >> 8 & 255)) \
        $((key_length >> 16 & 255)) $((key_length >> 24)))"
    head -c $((key_length - 1)) /dev/urandom | tr '\377' '\376'
    printf '\377'
} >crafted.key
if (($(stat -c %s crafted.key) != key_length + 4)); then
    echo "bench: the crafted key came out wrong" >&2
    exit 1
fi

declare -A seconds peak_kib

# keep NAME SECONDS KIB: keeps the best time and the largest peak memory of NAME.
keep() {
    local name=$1 time=$2 memory=$3
    if [[ -z ${seconds[$name]:-} ]] || awk -v a="$time" -v b="${seconds[$name]}" \
        'BEGIN { exit !(a < b) }'; then
        seconds[$name]=$(awk -v s="$time" 'BEGIN { printf "%.3f", s }')
    fi
    if ((memory > ${peak_kib[$name]:-0})); then peak_kib[$name]=$memory; fi
}

# measure NAME STDOUT OUTPUT COMMAND...: runs COMMAND once with its standard output
# going to STDOUT, removing OUTPUT first, and keeps its time and peak memory.
measure() {
    local name=$1 stdout=$2 output=$3
    shift 3
    local start end
    rm -f "$output"
    # What earlier commands wrote reaches the disk first, not during this one.
    sync
    start=$(date +%s%N)
    /usr/bin/time -f %M -o time.out "$@" >"$stdout"
    end=$(date +%s%N)
    keep "$name" "$(awk -v ns="$((end - start))" 'BEGIN { print ns / 1e9 }')" \
        "$(tail -n 1 time.out)"
}

# measure_window NAME OUTPUT COMMAND...: like measure for the window's driver, which
# prints the seconds from its click to the command's end: NAME keeps those, "NAME,
# whole process" the wall time of the process (Qt's start, the window, the three file
# dialogs, the command and the exit). The window's diagnostics go to the log.
measure_window() {
    local name=$1
    measure "$name, whole process" click.time "$2" "${@:3}" 2>>"$work/window.log"
    keep "$name" "$(tail -n 1 click.time)" "${peak_kib["$name, whole process"]}"
}

same_as_input() {
    if ! cmp -s data.bin "$1"; then
        echo "bench: $2 did not give the input back" >&2
        exit 1
    fi
}

have_window=false
if [[ -x $window ]]; then
    have_window=true
    export QT_QPA_PLATFORM=offscreen
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

# Every output is removed as soon as it has been checked: the memory a write
# takes for the file's pages costs more where other outputs still fill the page
# cache, and the one that ran second would pay for the one before. Both
# decryptions read one cipher text, made before the rounds.
cli_encrypt() {
    measure "zandrel-cli encrypt" /dev/null encrypted.txt \
        "$cli" encrypt --quiet -k bench.key -s 12345 data.bin encrypted.txt
    if ! cmp -s encrypted.txt cipher.txt; then
        echo "bench: zandrel-cli encrypt gave another cipher text than before" >&2
        exit 1
    fi
    rm -f encrypted.txt
}
window_encrypt() {
    measure_window "window encrypt" window-cipher.txt \
        "$window" encrypt bench.key data.bin window-cipher.txt
    # The last one is decrypted after the rounds.
    if ((round < repeats - 1)); then rm -f window-cipher.txt; fi
}
cli_decrypt() {
    measure "zandrel-cli decrypt" /dev/null back.bin \
        "$cli" decrypt --quiet -k bench.key cipher.txt back.bin
    same_as_input back.bin "zandrel-cli decrypt"
    rm -f back.bin
}
# The same commands on a given thread count, their outputs checked like the others'.
cli_scaling() {
    local threads
    for threads in "${scaling[@]}"; do
        measure "zandrel-cli encrypt, $threads threads" /dev/null scaled.txt \
            "$cli" encrypt --quiet --threads "$threads" -k bench.key -s 12345 data.bin scaled.txt
        if ! cmp -s scaled.txt cipher.txt; then
            echo "bench: zandrel-cli encrypt on $threads threads gave another cipher text" >&2
            exit 1
        fi
        rm -f scaled.txt
        measure "zandrel-cli decrypt, $threads threads" /dev/null scaled.bin \
            "$cli" decrypt --quiet --threads "$threads" -k bench.key cipher.txt scaled.bin
        same_as_input scaled.bin "zandrel-cli decrypt on $threads threads"
        rm -f scaled.bin
    done
}
cat_outputs() {
    measure "cat, the cipher text" /dev/null copy.txt sh -c 'cat cipher.txt >copy.txt'
    rm -f copy.txt
    measure "cat, the bytes" /dev/null copy.bin sh -c 'cat data.bin >copy.bin'
    rm -f copy.bin
}
# One one-thread process per core, each on its share of the input, all at once.
independent() {
    local direction=$1 part in
    rm -f part.*.out
    # shellcheck disable=SC2016
    measure "zandrel-cli $direction, $cores one-thread processes" /dev/null part.none \
        bash -c 'for part in part.[0-9][0-9][0-9]; do
            if [[ $2 == encrypt ]]; then
                "$1" encrypt --quiet --threads 1 -k bench.key -s 12345 "$part" "$part.out" &
            else
                "$1" decrypt --quiet --threads 1 -k bench.key "$part.txt" "$part.out" &
            fi
        done
        wait' independent "$cli" "$direction"
    for part in part.[0-9][0-9][0-9]; do
        if [[ $direction == encrypt ]]; then in=$part.txt; else in=$part; fi
        if ! cmp -s "$part.out" "$in"; then
            echo "bench: $direction of $part in one of $cores processes went wrong" >&2
            exit 1
        fi
    done
    rm -f part.*.out
}
window_decrypt() {
    measure_window "window decrypt" window-back.bin \
        "$window" decrypt bench.key cipher.txt window-back.bin
    same_as_input window-back.bin "the window's decrypt"
    rm -f ./*.BAK window-back.bin
}
# in_turn FIRST SECOND ROUND: the two, in swapped order every other round.
in_turn() {
    if ! $have_window; then
        "$1"
    elif (($3 % 2 == 0)); then
        "$1"
        "$2"
    else
        "$2"
        "$1"
    fi
}

# The compared commands take turns, round after round, so that a busy spell of the
# machine slows each of them alike instead of one row of a ratio alone; the window
# and zandrel-cli swap places every round, as what ran just before matters too.
# Both decryptions read the same cipher text.
"$cli" encrypt --quiet -k bench.key -s 12345 data.bin cipher.txt
split -n "$cores" -d -a 3 data.bin part.
for part in part.[0-9][0-9][0-9]; do
    "$cli" encrypt --quiet -k bench.key -s 12345 "$part" "$part.txt"
done
for ((round = 0; round < repeats; round++)); do
    in_turn cli_encrypt window_encrypt "$round"
    measure "zandrel-cli encrypt, crafted key" /dev/null crafted.txt \
        "$cli" encrypt --quiet -k crafted.key -s 12345 data.bin crafted.txt
    if ((round < repeats - 1)); then rm -f crafted.txt; fi
    measure "base64" data.b64 data.b64 base64 data.bin
    in_turn cli_decrypt window_decrypt "$round"
    measure "base64 -d" back.bin back.bin base64 -d data.b64
    same_as_input back.bin "base64 -d"
    rm -f back.bin
    cli_scaling
    cat_outputs
    independent encrypt
    independent decrypt
done
rm -f back.bin
"$cli" decrypt --quiet -k crafted.key crafted.txt back.bin
same_as_input back.bin "the crafted key's cipher text"
if $have_window; then
    rm -f back.bin
    "$cli" decrypt --quiet -k bench.key window-cipher.txt back.bin
    same_as_input back.bin "the window's cipher text"
fi
cipher_bytes=$(stat -c %s cipher.txt)
rm -f data.b64 back.bin window-cipher.txt window-back.bin crafted.txt part.*
load_after=$(cut -d ' ' -f 1-3 /proc/loadavg)

# The speed targets: tighter on machines of eight cores or more.
if ((cores >= 8)); then
    encrypt_target=0.40 decrypt_target=0.15
else
    encrypt_target=3 decrypt_target=1
fi

status=0

# row NAME [BASELINE TARGET] [MEMORY_LIMIT_KIB MEMORY_GOAL_KIB]
row() {
    local name=$1 baseline=${2:-} target=${3:-} limit=${4:-} goal=${5:-}
    local mib ratio="" verdict=""
    mib=$(awk -v k="${peak_kib[$name]}" 'BEGIN { printf "%.1f", k / 1024 }')
    if [[ -n $baseline ]]; then
        ratio=$(awk -v a="${seconds[$name]}" -v b="${seconds[$baseline]}" \
            'BEGIN { printf "%.2f", a / b }')
        if awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r <= t) }'; then
            verdict="met"
        else
            verdict="missed"
        fi
        ratio="$ratio vs \`$baseline\`"
        target="≤ $target"
    fi
    if [[ -n $limit ]]; then
        if ((peak_kib[$name] > limit)); then
            verdict="${verdict:+$verdict, }memory over $((limit >> 10)) MiB"
            status=1
        elif ((peak_kib[$name] > goal)); then
            verdict="${verdict:+$verdict, }memory over the goal of $((goal >> 10)) MiB"
        else
            verdict="${verdict:+$verdict, }memory ≤ $((goal >> 10)) MiB"
        fi
    fi
    echo "| \`$name\` | ${seconds[$name]} | $mib | $ratio | $target | $verdict |"
}

# scaling_row DIRECTION THREADS NAME TARGET: how many times faster than one thread.
scaling_row() {
    local direction=$1 threads=$2 name=$3 target=$4
    local one="zandrel-cli $direction, 1 threads" speedup verdict
    speedup=$(awk -v a="${seconds[$one]}" -v b="${seconds[$name]}" 'BEGIN { printf "%.2f", a / b }')
    verdict=missed
    if awk -v s="$speedup" -v t="$target" 'BEGIN { exit !(s >= t) }'; then verdict=met; fi
    echo "| $direction | $threads | ${seconds[$name]} | ${speedup}x | ≥ ${target}x | $verdict |"
}

echo
echo "Input: $input_mib MiB of random bytes; cipher text $((cipher_bytes >> 20)) MiB."
echo "Best of $repeats interleaved runs; $cores cores, zandrel on $cores threads (the default)."
echo "Load average before: $load_before; after: $load_after."
echo "Window rows: from the click on the button to the command's end, in the real window"
echo "(offscreen), beside the whole zandrel-cli process; the whole-process rows add Qt's"
echo "start, the window and its three file dialogs. The crafted key holds one byte value"
echo "only at its last position; its row compares with the random key on the same input."
echo
echo "| Command | Time (s) | Peak memory (MiB) | Ratio | Target | Result |"
echo "|---|---:|---:|---|---|---|"
row "zandrel-cli encrypt" "base64" "$encrypt_target" "$cli_limit_kib" "$cli_goal_kib"
row "zandrel-cli decrypt" "base64 -d" "$decrypt_target" "$cli_limit_kib" "$cli_goal_kib"
row "zandrel-cli encrypt, crafted key" "zandrel-cli encrypt" 3 "$cli_limit_kib" "$cli_goal_kib"
if $have_window; then
    row "window encrypt" "zandrel-cli encrypt" 1.05 "$window_limit_kib" "$window_goal_kib"
    row "window decrypt" "zandrel-cli decrypt" 1.05 "$window_limit_kib" "$window_goal_kib"
    row "window encrypt, whole process"
    row "window decrypt, whole process"
fi
row "base64"
row "base64 -d"
row "cat, the cipher text"
row "cat, the bytes"
echo
echo "Against the output's copy into the page cache alone:"
echo
echo "| Command | Time (s) | Ratio |"
echo "|---|---:|---|"
floor_row() {
    echo "| \`$1\` | ${seconds[$1]} | $(awk -v a="${seconds[$1]}" -v b="${seconds[$2]}" \
        'BEGIN { printf "%.2f", a / b }') vs \`$2\` |"
}
floor_row "zandrel-cli encrypt" "cat, the cipher text"
floor_row "zandrel-cli decrypt" "cat, the bytes"

if ((${#scaling[@]} > 0)) && [[ ${scaling[0]} == 1 ]]; then
    echo
    echo "Scaling of zandrel-cli against one thread (\"all\" is the default, $cores threads):"
    echo
    echo "| Direction | Threads | Time (s) | Speed-up | Target | Result |"
    echo "|---|---:|---:|---:|---|---|"
    for direction in encrypt decrypt; do
        for threads in "${scaling[@]:1}"; do
            target=$([[ $threads == 2 ]] && echo 1.8 || echo 3.4)
            scaling_row "$direction" "$threads" "zandrel-cli $direction, $threads threads" "$target"
        done
        scaling_row "$direction" "all ($cores)" "zandrel-cli $direction" \
            "$(awk -v c="$cores" 'BEGIN { printf "%.1f", 0.6 * c }')"
        scaling_row "$direction" "$cores processes of one" \
            "zandrel-cli $direction, $cores one-thread processes" \
            "$(awk -v c="$cores" 'BEGIN { printf "%.1f", 0.6 * c }')"
    done
    echo
    echo "The \"processes of one\" rows run one one-thread zandrel-cli per core at once, each"
    echo "on its share of the input into a file of its own: work that shares nothing, not"
    echo "even the output file."
fi
exit $status
