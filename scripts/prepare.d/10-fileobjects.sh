#!/usr/bin/env bash
# 10-fileobjects.sh <bin folder>: makes the file-objects stand-in ready for VOS in
# the current Wine prefix (run inside with-wine.sh by launch-vos.sh). Registers
# fileobjects.dll through its own registrar, checks that the class now points at
# that file, and gives the console a local storage folder, C:\VOS Storage\, to bind
# to by default. A storage choice already stored (through the console's settings
# dialog) is kept. Exits non-zero, saying why, when any step fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/prepare-steps.sh"
bin=$1
step=10-fileobjects
key='HKCU\Software\VOS Stand-ins\FileObjects'
folder_windows='C:\VOS Storage\'

register_com_server "$step" "$bin/fileobjects.dll" '{D0D66B22-6847-4832-9951-336C300CFB9B}'

mkdir -p "${WINEPREFIX:?}/drive_c/VOS Storage"
reg_add "$step" "$key" DefaultFolder REG_SZ "$folder_windows"
if ! "$wine64_bin" reg query "$key" /v StorageType >/dev/null 2>&1; then
  reg_add "$step" "$key" StorageType REG_DWORD 1
  reg_add "$step" "$key" Location REG_SZ "$folder_windows"
fi
echo "$step: registered fileobjects.dll; default storage $folder_windows"
