#!/usr/bin/env bash
# 30-sample-snapin.sh <bin folder>: registers the sample snap-in (SampleSnapin.dll)
# for the console in the current Wine prefix (run inside with-wine.sh by
# launch-vos.sh), so the main frame has a snap-in to load, a side-bar band and a
# Help item to show.
set -uo pipefail
bin=$1
wine=/usr/lib/wine/wine64
dll="$bin/SampleSnapin.dll"
key='HKLM\SOFTWARE\Kestrane\VOS\SnapIns'

if [[ ! -f $dll ]]; then
  echo "30-sample-snapin: $dll is missing; build the target sample_snapin first" >&2
  exit 1
fi

if ! $wine reg add "$key" /v Sample /t REG_SZ /d "$(winepath -w "$dll")" /f >/dev/null; then
  echo "30-sample-snapin: registering $dll failed" >&2
  exit 1
fi
echo "30-sample-snapin: registered $(basename "$dll") under $key"
