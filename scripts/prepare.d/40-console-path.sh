#!/usr/bin/env bash
# 40-console-path.sh <bin folder>: gives the current user of the Wine prefix (run
# inside with-wine.sh by launch-vos.sh) the per-user value "Path" of HKCU
# "SOFTWARE\Kestrane\VOS", as the client runtime does for every user when it
# installs the console: the console's own folder, where its language modules and
# help file lie. This checkout's built console is the one installed, so the value
# names the bin folder, whatever an earlier run left there. Without it the console
# cannot store this computer's replication folder ("Path" followed by "repl").
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/prepare-steps.sh"
bin=$1
step=40-console-path
key='HKCU\SOFTWARE\Kestrane\VOS'

require_file "$step" "$bin/VOS.exe" VOS
folder=$(windows_path "$bin") || prepare_fail "$step" "no Windows path for $bin"
[[ $folder == *\\ ]] || folder+='\'
reg_set "$step" "$key" Path "$folder"
echo "$step: the per-user \"Path\" names $folder"
