#!/usr/bin/env bash
# Stands in for the Linux program in the real-window checks: runs ZANDREL_EXE under
# wine with the arguments given, in the display language ZANDREL_WINE_MESSAGES. A wineserver started for another display would
# open the window there, so the prefix's server is ended first. With ZANDREL_KEEP
# set, the journey's files in the folder it ran in are copied there when it ends.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
# The window speaks the Windows user's display language, which wine takes from
# LC_MESSAGES: ZANDREL_WINE_MESSAGES names it, for a locale made in
# ZANDREL_WINE_LOCPATH. The code page stays that of LC_CTYPE.
if [[ -n ${ZANDREL_WINE_MESSAGES:-} ]]; then
    export LOCPATH=$ZANDREL_WINE_LOCPATH LC_CTYPE=${LC_ALL:-$LANG} LC_MESSAGES=$ZANDREL_WINE_MESSAGES
    unset LC_ALL
fi
# Wine says for each look at the Linux root (Z:) that it has no volume label.
status=0
wine "$ZANDREL_EXE" "$@" 2> >(grep -v --line-buffered 'FS volume label and serial are not available' >&2) ||
    status=$?
if [[ -n ${ZANDREL_KEEP:-} ]]; then
    cp -- journey.key plain.bin cipher.txt back.bin "$ZANDREL_KEEP/" 2>/dev/null
fi
exit $status
