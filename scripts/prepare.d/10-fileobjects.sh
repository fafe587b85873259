#!/usr/bin/env bash
# 10-fileobjects.sh <bin folder>: makes the file-objects stand-in ready for VOS in
# the current Wine prefix (run inside with-wine.sh by launch-vos.sh). Registers
# fileobjects.dll through its own registrar, checks that the class now points at
# that file, and gives the console a local storage folder to bind to by default:
# the settings folder of this computer's client runtime, whose installation folder
# (HKLM "SOFTWARE\Kestrane\VTRN", "Path") is C:\Velmora Tervane\ unless one is
# stored already. Network > Settings offers the same folder as "Local Computer", so
# the console can move to a server and back through it alone. A storage choice
# already stored (through the console's settings dialog) is kept. Exits non-zero,
# saying why, when any step fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/prepare-steps.sh"
bin=$1
step=10-fileobjects
key='HKCU\Software\VOS Stand-ins\FileObjects'
runtime_key='HKLM\SOFTWARE\Kestrane\VTRN'
default_runtime='C:\Velmora Tervane\'

register_com_server "$step" "$bin/fileobjects.dll" '{D0D66B22-6847-4832-9951-336C300CFB9B}'

if ! runtime_windows=$(reg_value "$runtime_key" Path) || [[ -z $runtime_windows ]]; then
  runtime_windows=$default_runtime
  reg_add "$step" "$runtime_key" Path REG_SZ "$runtime_windows"
fi
[[ $runtime_windows == *\\ ]] || runtime_windows+='\'
folder_windows="${runtime_windows}settings\\"
folder_unix=$(unix_path "$folder_windows") || prepare_fail "$step" "no folder for $folder_windows"
mkdir -p "$folder_unix"
reg_add "$step" "$key" DefaultFolder REG_SZ "$folder_windows"
if ! "$wine64_bin" reg query "$key" /v StorageType >/dev/null 2>&1; then
  reg_add "$step" "$key" StorageType REG_DWORD 1
  reg_add "$step" "$key" Location REG_SZ "$folder_windows"
fi
echo "$step: registered fileobjects.dll; default storage $folder_windows"
