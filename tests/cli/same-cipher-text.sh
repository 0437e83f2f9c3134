#!/usr/bin/env bash
# The Windows build under wine and the build for this machine make the same key
# format and the same cipher text, and each decrypts what the other encrypted.
#   same-cipher-text.sh HOST_CLI WINDOWS_CLI_EXE
set -euo pipefail
host=$1
windows=(wine "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Random bytes, then the ones a text-mode stream would change (^Z, CR, LF).
head -c 300000 /dev/urandom >input
printf 'a\x1ab\r\n\n\r\x1a\x00\xff\r\r\n' >>input

fail() { echo "same-cipher-text: $*" >&2; exit 1; }

"$host" keygen host.key
"${windows[@]}" keygen windows.key </dev/null
[[ $(stat -c %s windows.key) == 231076 ]] || fail "the Windows key is not 231076 bytes"
[[ $(head -c 4 windows.key | od -An -tx1 | tr -d ' ') == a0860300 ]] || fail "bad length field"

for key in host.key windows.key; do
    "$host" encrypt -k "$key" -s 12345 --quiet input host.txt
    "${windows[@]}" encrypt -k "$key" -s 12345 --quiet input windows.txt </dev/null
    cmp host.txt windows.txt || fail "cipher texts differ with $key"
    # Through the standard streams as well.
    "${windows[@]}" encrypt -k "$key" -s 12345 - - <input >windows-pipe.txt
    cmp host.txt windows-pipe.txt || fail "the piped cipher text differs with $key"
    "${windows[@]}" decrypt -k "$key" host.txt from-host.bin </dev/null
    cmp input from-host.bin || fail "Windows did not decrypt the host's cipher text with $key"
    "$host" decrypt -k "$key" windows.txt from-windows.bin
    cmp input from-windows.bin || fail "the host did not decrypt Windows' cipher text with $key"
    rm -f host.txt windows.txt windows-pipe.txt from-host.bin from-windows.bin
done
echo "same-cipher-text: identical"
