#!/usr/bin/env bash
# The bash completion, run as bash runs it: each case is the command line typed so
# far and the words offered, in the order readline would show them.
#   completion-test.sh COMPLETION_FILE
set -uo pipefail
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch secret.key notes.txt && mkdir folder
mkdir other && touch other/a.txt other/b.bin

cores=$(nproc 2>/dev/null || echo 1)
cases=(
    "zandrel-cli |decrypt encrypt keygen"
    "zandrel-cli en|encrypt"
    "zandrel-cli -|--help --version"
    "zandrel-cli encrypt --|--force --help --key --quiet --start --threads"
    "zandrel-cli decrypt --|--force --help --key --quiet --threads"
    "zandrel-cli keygen --|--force --help"
    "zandrel-cli decrypt -f --h|--help"
    # After -k the key files (and folders to look in), any file where none is.
    "zandrel-cli encrypt -k |folder/ other/ secret.key"
    "zandrel-cli decrypt -qk |folder/ other/ secret.key"
    "zandrel-cli encrypt -k other/|other/a.txt other/b.bin"
    "zandrel-cli encrypt -k secret.key |folder/ notes.txt other/ secret.key"
    "zandrel-cli encrypt --start |"
    # Numbers in the order of numbers, not sorted again as text.
    "zandrel-cli encrypt --threads |$(seq -s ' ' 1 "$cores") nosort"
)

failed=0
for case in "${cases[@]}"; do
    line=${case%%|*}
    want=${case#*|}
    got=$(bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        # Outside a real completion compopt cannot act; record what was asked.
        asked=""
        compopt() { [[ $* == *nosort* ]] && asked=" nosort"; return 0; }
        read -ra COMP_WORDS <<<"$2"
        [[ $2 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$2 COMP_POINT=${#2}
        _zandrel_cli zandrel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        # As readline shows them: a folder with its slash, sorted as text unless
        # the completion asked it not to.
        for word in "${COMPREPLY[@]}"; do
            [[ -d $word ]] && word=${word%/}/
            printf "%s\n" "$word"
        done | if [[ -n $asked ]]; then cat; else LC_ALL=C sort; fi | tr "\n" " "
        printf "%s" "${asked# }"' _ "$completion" "$line")
    got=${got% }
    if [[ $got != "$want" ]]; then
        echo "completing '$line' offers '$got', not '$want'"
        failed=1
    fi
done
exit $failed
