#!/usr/bin/env bash
# 10-fileobjects.sh <bin folder>: makes the file-objects stand-in ready for VOS in
# the current Wine prefix (run inside with-wine.sh by launch-vos.sh). Registers
# fileobjects.dll through its own registrar and gives the console a local storage
# folder, C:\VOS Storage\, to bind to by default. A storage choice already stored
# (through the console's settings dialog) is kept.
set -uo pipefail
bin=$1
wine=/usr/lib/wine/wine64
dll="$bin/fileobjects.dll"
key='HKCU\Software\VOS Stand-ins\FileObjects'
folder_windows='C:\VOS Storage\'

if [[ ! -f $dll ]]; then
  echo "10-fileobjects: $dll is missing; build the target fileobjects first" >&2
  exit 1
fi

if ! $wine regsvr32 /s "$(winepath -w "$dll")"; then
  echo "10-fileobjects: registering $dll failed" >&2
  exit 1
fi

mkdir -p "${WINEPREFIX:?}/drive_c/VOS Storage"

$wine reg add "$key" /v DefaultFolder /t REG_SZ /d "$folder_windows" /f >/dev/null
if ! $wine reg query "$key" /v StorageType >/dev/null 2>&1; then
  $wine reg add "$key" /v StorageType /t REG_DWORD /d 1 /f >/dev/null
  $wine reg add "$key" /v Location /t REG_SZ /d "$folder_windows" /f >/dev/null
fi
echo "10-fileobjects: registered $(basename "$dll"); default storage $folder_windows"
