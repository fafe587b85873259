#!/usr/bin/env bash
# Removes the stand-in COM servers' registration from the Wine prefix that
# scripts/run-vos.sh uses, each through its own DllUnregisterServer.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="$root/build/win64/bin"
prefix="$root/build/win64/vos-prefix"
[[ -f $prefix/system.reg ]] || { echo "uninstall: no prefix at $prefix"; exit 0; }
xvfb-run -a bash "$root/scripts/with-wine.sh" "$prefix" bash -c '
  for dll in fileobjects.dll privilege.dll; do
    /usr/lib/wine/wine64 regsvr32 /u /s "$(winepath -w "$1/$dll")" && echo "uninstall: removed $dll"
  done' unregister "$bin"
