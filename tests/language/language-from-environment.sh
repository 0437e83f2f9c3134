#!/usr/bin/env bash
# The window's language under each environment a user may have: Chinese exactly
# when the first interface language is Chinese or none is set (C, POSIX, nothing).
#   language-from-environment.sh PROBE
set -uo pipefail
probe=$1
failures=0

check() {
    local expected=$1
    shift
    local got
    got=$(env -i QT_QPA_PLATFORM=offscreen "$@" "$probe" 2>/dev/null)
    if [[ $got == "$expected" ]]; then
        echo "ok: ${*:-(no locale)} -> $got"
    else
        echo "FAIL: ${*:-(no locale)}: expected '$expected', got '$got'"
        failures=$((failures + 1))
    fi
}

chinese='Chinese 开始加密'
english='English Encrypt'
check "$chinese"
check "$chinese" LANG=C
check "$chinese" LANG=C.UTF-8
check "$chinese" LC_ALL=POSIX
check "$chinese" LANG=zh_CN.UTF-8
check "$chinese" LANG=zh_TW.UTF-8
check "$chinese" LANG=en_US.UTF-8 LANGUAGE=zh_CN:en
check "$chinese" LANG=en_US.UTF-8 LC_ALL=C
check "$english" LANG=en_US.UTF-8
check "$english" LANGUAGE=en
check "$english" LANG=zh_CN.UTF-8 LANGUAGE=en
check "$english" LANG=de_DE.UTF-8
check "$english" LC_MESSAGES=en_GB.UTF-8 LANG=zh_CN.UTF-8
check "$english" LANGUAGE=fr:zh_CN

if ((failures > 0)); then
    echo "$failures environment(s) gave the wrong language"
    exit 1
fi
