#!/usr/bin/env bash
# 30-sample-snapin.sh <bin folder>: registers the sample snap-in (SampleSnapin.dll)
# for the console in the current Wine prefix (run inside with-wine.sh by
# launch-vos.sh), so the main frame has a snap-in to load, a side-bar band and a
# Help item to show. Checks that the entry names the built file.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/prepare-steps.sh"
bin=$1
step=30-sample-snapin
dll="$bin/SampleSnapin.dll"
key='HKLM\SOFTWARE\Kestrane\VOS\SnapIns'

require_file "$step" "$dll" sample_snapin
path=$(windows_path "$dll") || prepare_fail "$step" "no Windows path for $dll"
reg_set "$step" "$key" Sample "$path"
echo "$step: registered SampleSnapin.dll under $key"
