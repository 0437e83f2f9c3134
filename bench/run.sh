#!/usr/bin/env bash
# Times zandrel-cli on 64 MiB of random bytes with a full random key, beside the
# standard tools that do a similar job on the same data, and prints a Markdown
# table. Usage: bash bench/run.sh BUILD_DIR
#
# Each compared command runs REPEATS times, in turns with the others, and its best
# time counts; the context rows (base64, od) run once. Peak memory is the largest
# resident set that /usr/bin/time saw. The run fails when a round trip does not
# give the input back or when zandrel-cli needs more than its input plus 32 MiB;
# a missed speed target is shown in the table but does not fail the run, since
# timings vary with the machine.
set -euo pipefail

build=$(cd "${1:?usage: bash bench/run.sh BUILD_DIR}" && pwd)
cli=$build/bin/zandrel-cli
window=$build/bin/zandrel-bench-window
repeats=${REPEATS:-5}
input_mib=64

for tool in "$cli" /usr/bin/time xxd base64 od cmp; do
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

head -c $((input_mib << 20)) /dev/urandom >data.bin
"$cli" keygen bench.key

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

cli_encrypt() {
    measure "zandrel-cli encrypt" /dev/null cipher.txt \
        "$cli" encrypt --quiet -k bench.key -s 12345 data.bin cipher.txt
}
window_encrypt() {
    measure_window "window encrypt" window-cipher.txt \
        "$window" encrypt bench.key data.bin window-cipher.txt
}
cli_decrypt() {
    measure "zandrel-cli decrypt" /dev/null back.bin \
        "$cli" decrypt --quiet -k bench.key cipher.txt back.bin
    same_as_input back.bin "zandrel-cli decrypt"
}
window_decrypt() {
    measure_window "window decrypt" window-back.bin \
        "$window" decrypt bench.key cipher.txt window-back.bin
    same_as_input window-back.bin "the window's decrypt"
    rm -f ./*.BAK
}

# The compared commands take turns, round after round, so that a busy spell of the
# machine slows each of them alike instead of one row of a ratio alone; the window
# and zandrel-cli swap places every round, as what ran just before matters too.
# Both decryptions read the same cipher text.
for ((round = 0; round < repeats; round++)); do
    if ! $have_window; then
        cli_encrypt
    elif ((round % 2 == 0)); then
        cli_encrypt
        window_encrypt
    else
        window_encrypt
        cli_encrypt
    fi
    measure "xxd -p" data.hex data.hex xxd -p data.bin
    if ! $have_window; then
        cli_decrypt
    elif ((round % 2 == 0)); then
        cli_decrypt
        window_decrypt
    else
        window_decrypt
        cli_decrypt
    fi
    measure "xxd -r -p" back.bin back.bin xxd -r -p data.hex
    same_as_input back.bin "xxd -r -p"
done
if $have_window; then
    rm -f back.bin
    "$cli" decrypt --quiet -k bench.key window-cipher.txt back.bin
    same_as_input back.bin "the window's cipher text"
fi
rm -f data.hex back.bin window-cipher.txt window-back.bin

measure "base64" data.b64 data.b64 base64 data.bin
measure "base64 -d" back.bin back.bin base64 -d data.b64
rm -f data.b64 back.bin
measure "od -An -tu1 -v" data.od data.od od -An -tu1 -v data.bin
rm -f data.od

cipher_bytes=$(stat -c %s cipher.txt)
status=0

# row NAME [BASELINE TARGET [MEMORY_LIMIT_KIB]]
row() {
    local name=$1 baseline=${2:-} target=${3:-} limit=${4:-}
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
            verdict="$verdict, memory over $((limit / 1024)) MiB"
            status=1
        fi
    fi
    echo "| \`$name\` | ${seconds[$name]} | $mib | $ratio | $target | $verdict |"
}

input_limit=$(((input_mib << 10) + (32 << 10)))
cipher_limit=$((cipher_bytes / 1024 + (32 << 10)))

echo
echo "Input: $input_mib MiB of random bytes, full random key; cipher text $((cipher_bytes >> 20)) MiB."
echo "Best of $repeats runs (context rows: one run); $(nproc) cores."
echo "Window rows: from the click on the button to the command's end, in the real window"
echo "(offscreen), beside the whole zandrel-cli process; the whole-process rows add Qt's"
echo "start, the window and its three file dialogs."
echo
echo "| Command | Time (s) | Peak memory (MiB) | Ratio | Target | Result |"
echo "|---|---:|---:|---|---|---|"
row "zandrel-cli encrypt" "xxd -p" 1.5 "$input_limit"
row "xxd -p"
row "zandrel-cli decrypt" "xxd -r -p" 0.5 "$cipher_limit"
row "xxd -r -p"
if $have_window; then
    row "window encrypt" "zandrel-cli encrypt" 1.25
    row "window decrypt" "zandrel-cli decrypt" 1.25
    row "window encrypt, whole process"
    row "window decrypt, whole process"
fi
row "base64"
row "base64 -d"
row "od -An -tu1 -v"
exit $status
