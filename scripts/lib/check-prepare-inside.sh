#!/usr/bin/env bash
# check-prepare-inside.sh <bin folder>: the inside of check-prepare.sh, run in the
# scratch prefix by with-wine.sh.
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/prepare-steps.sh"
prepare="$here/../prepare.d"
bin=$1
source "$here/checks.sh"

# names_file <windows path> <file>: the Windows path leads to exactly that file.
names_file() {
  local unix
  unix=$(unix_path "$1") && [[ -f $unix && $unix -ef $2 ]]
}

check "winepath is not on the PATH the steps run with" bash -c '! command -v winepath'

export VOS_FIRST_USER_PASSWORD=check-$RANDOM$RANDOM
for step in "$prepare"/*.sh; do
  check "$(basename "$step") succeeds" bash "$step" "$bin"
done

for server in 'fileobjects.dll {D0D66B22-6847-4832-9951-336C300CFB9B}' \
              'privilege.dll {07BE01B0-6637-478B-8E9E-26A02BBFDA15}'; do
  read -r dll clsid <<<"$server"
  path=$(reg_value "HKCR\\CLSID\\$clsid\\InprocServer32" "") || path=""
  check "$dll: class $clsid names the built file ($path)" names_file "$path" "$bin/$dll"
done
snapins='HKLM\SOFTWARE\Kestrane\VOS\SnapIns'
path=$(reg_value "$snapins" Sample) || path=""
check "SampleSnapin.dll: the snap-in entry names the built file ($path)" names_file "$path" "$bin/SampleSnapin.dll"
# The per-user "Path" that the client runtime gives each user: the built console's
# folder, with its closing backslash, which is what "ReplFolder" is made from.
console_key='HKCU\SOFTWARE\Kestrane\VOS'
path=$(reg_value "$console_key" Path) || path=""
folder=$(unix_path "$path") || folder=""
check "the per-user \"Path\" names the bin folder ($path)" bash -c '[[ $1 == *\\ && -d $2 && $2 -ef $3 ]]' _ \
  "$path" "$folder" "$bin"
# A stale one from an earlier run, or none, gives way to this checkout's.
"$wine64_bin" reg add "$console_key" /v Path /t REG_SZ /d 'C:\Elsewhere\' /f >/dev/null 2>&1
check "40-console-path.sh succeeds over a stale \"Path\"" bash "$prepare/40-console-path.sh" "$bin"
check "... which names the bin folder again" bash -c '[[ $1 == "$2" ]]' _ "$(reg_value "$console_key" Path)" "$path"

# The one server the run command gives the stand-in: mapped to a folder of its own,
# which holds its first console user, and reachable through the console's own
# connection test (VOS.exe -SERVER:, which stores the server as the storage location
# when the test succeeds; the location is put back after).
fileobjects_key='HKCU\Software\VOS Stand-ins\FileObjects'
path=$(reg_value "$fileobjects_key\Servers" QUORVANE) || path=""
server_folder=$(unix_path "$path") || server_folder=""
local_folder=$(unix_path "$(reg_value "$fileobjects_key" DefaultFolder)") || local_folder=""
check "the server QUORVANE is served from a folder of its own ($path)" bash -c '[[ -d $1 && ! $1 -ef $2 ]]' _ \
  "$server_folder" "$local_folder"
check "... which holds its first console user" test -s "$server_folder/dunmgr.ad"
# stores_server <name>: VOS.exe -SERVER:<name> succeeds and leaves the name stored.
stores_server() {
  "$wine64_bin" "$bin/VOS.exe" "-SERVER:$1" && [[ $(reg_value "$fileobjects_key" Location) == "$1" ]]
}
stored_location=$(reg_value "$fileobjects_key" Location) || stored_location=""
check "VOS.exe -SERVER:QUORVANE reaches the server and stores it" stores_server QUORVANE
check "... and -SERVER:NOSUCHSERVER, which is not mapped, does not" bash -c '! "$1" "$2" -SERVER:NOSUCHSERVER' _ \
  "$wine64_bin" "$bin/VOS.exe"
"$wine64_bin" reg add "$fileobjects_key" /v StorageType /t REG_DWORD /d 1 /f >/dev/null 2>&1
"$wine64_bin" reg add "$fileobjects_key" /v Location /t REG_SZ /d "$stored_location" /f >/dev/null 2>&1

# A step whose file is missing stops with a message and leaves nothing behind.
empty=$(mktemp -d)
"$wine64_bin" reg delete "$snapins" /v Sample /f >/dev/null 2>&1
"$wine64_bin" regsvr32 /u /s "$(windows_path "$bin/privilege.dll")"
check "30-sample-snapin.sh fails when the snap-in is missing" bash -c "! bash '$prepare/30-sample-snapin.sh' '$empty' 2>/dev/null"
check "... and leaves no snap-in entry" bash -c "! '$wine64_bin' reg query '$snapins' /v Sample >/dev/null 2>&1"
check "20-privilege.sh fails when the server is missing" bash -c "! bash '$prepare/20-privilege.sh' '$empty' 2>/dev/null"
check "... and leaves the class unregistered" \
  bash -c "! '$wine64_bin' reg query 'HKCR\\CLSID\\{07BE01B0-6637-478B-8E9E-26A02BBFDA15}\\InprocServer32' >/dev/null 2>&1"
rmdir "$empty"

# VOS.exe alone in a folder, with no language module to find: after the two boxes
# that say so, it runs on its own English resources. The per-user "Path" would lead
# it to the bin folder's module, so it goes for this run.
bash "$prepare/20-privilege.sh" "$bin" >/dev/null
"$wine64_bin" reg delete "$console_key" /v Path /f >/dev/null 2>&1
alone=$(mktemp -d)
cp "$bin/VOS.exe" "$alone/"
source "$here/window-probe.sh"
probe_setup "$bin"
export VOS_PRIVILEGE_SCRIPT="ok:Admin:$VOS_FIRST_USER_PASSWORD"
in_desktop "$alone/VOS.exe"
answer=$(probe dismiss "Error..." 90)
check "no language module: VOS says the module did not load ($answer)" has "$answer" 'Unable to load resource dll'
answer=$(probe dismiss "Dunmgr -- Dll Load Error --2" 30)
check "no language module: ... and asks to contact support" has "$answer" 'Failure Loading The Required Language Dll'
answer=$(probe wait Dunmarrow 120 KRC_SplashWnd)
check "no language module: the main frame comes up (${answer//	/ })" has "$answer" '^up'
# Wine keeps a menu's items to its own process: the items are checked by the frame's
# tests; here that the frame has its menu bar, and a picture of it.
answer=$(probe menu Dunmarrow 10)
check "no language module: the main frame has its menu bar" has "$answer" '^menu'
xwd -root -silent | convert xwd:- "$bin/../screenshots/vos-no-language.png" 2>/dev/null || true
answer=$(probe close Dunmarrow 60)
check "no language module: VOS closes when asked" has "$answer" '^closed'
probe_cleanup
rm -rf "$alone"

checks_done check-prepare
