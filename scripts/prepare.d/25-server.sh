#!/usr/bin/env bash
# 25-server.sh <bin folder>: gives the file-objects stand-in one server to attach in
# the current Wine prefix (run inside with-wine.sh by launch-vos.sh, after
# 20-privilege.sh): the name QUORVANE, which the stand-in serves from a folder of its
# own, C:\Quorvane Server\settings\ (its "Servers" mapping). A user can then attach
# QUORVANE in Network > Settings and, the storage location being a server, store
# replication through Network > Replication. When VOS_FIRST_USER_PASSWORD is given,
# the server gets the same first console user as this computer's settings folder,
# so the attach signs in with the same name and password; a server that already
# has users keeps them. Exits non-zero, saying why, when any step fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/prepare-steps.sh"
bin=$1
step=25-server
key='HKCU\Software\VOS Stand-ins\FileObjects\Servers'
server=QUORVANE
folder_windows='C:\Quorvane Server\settings\'

require_file "$step" "$bin/privsetup.exe" privsetup
folder_unix=$(unix_path "$folder_windows") || prepare_fail "$step" "no folder for $folder_windows"
mkdir -p "$folder_unix"
reg_set "$step" "$key" "$server" "$folder_windows"
echo "$step: the server $server is served from $folder_windows"

[[ -n ${VOS_FIRST_USER_PASSWORD:-} ]] || exit 0
# The password travels in the environment only, never on a command line.
"$wine64_bin" "$bin/privsetup.exe" --location "WINSERVER:$server" "${VOS_FIRST_USER:-Admin}" ||
  prepare_fail "$step" "the first console user of $server could not be made"
