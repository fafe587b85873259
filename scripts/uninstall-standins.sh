#!/usr/bin/env bash
# Removes from the Wine prefix that scripts/run-vos.sh uses what its prepare steps
# added: the stand-in COM servers' registration (each through its own
# DllUnregisterServer) and the sample snap-in's entry and settings.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="$root/build/win64/bin"
prefix="$root/build/win64/vos-prefix"
[[ -f $prefix/system.reg ]] || { echo "uninstall: no prefix at $prefix"; exit 0; }
xvfb-run -a bash "$root/scripts/with-wine.sh" "$prefix" bash "$root/scripts/lib/unregister-standins.sh" "$bin"
