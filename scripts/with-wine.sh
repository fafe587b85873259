#!/usr/bin/env bash
# with-wine.sh <prefix> <command...>
# Runs a command with one persistent wineserver for the given Wine prefix, creating
# the prefix on first use. Call it inside xvfb-run: a wineserver that starts without
# a display leaves the prefix unable to create windows until it ends.
set -uo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64

mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -k >/dev/null 2>&1
/usr/lib/wine/wineserver -p
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  $wine wineboot -i >/dev/null 2>&1
  # The session that creates a prefix is left with two service managers, and a
  # service created through one is unknown to the other; start over with one.
  /usr/lib/wine/wineserver -k >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
  /usr/lib/wine/wineserver -p
fi
# Wine's own fonts (Marlett draws the caption buttons' glyphs, Tahoma the dialogs)
# come with Debian's fonts-wine in a folder this Wine does not search: link them into
# the prefix's Fonts folder, where it does.
fonts=$WINEPREFIX/drive_c/windows/Fonts
if [[ -d /usr/share/wine/fonts && -d $fonts ]]; then
  ln -sf /usr/share/wine/fonts/* "$fonts/"
fi
$wine wineboot >/dev/null 2>&1
"$@"
rc=$?
/usr/lib/wine/wineserver -k >/dev/null 2>&1
exit $rc
