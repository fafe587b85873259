#!/usr/bin/env bash
# bench-startup.sh [RUNS]: times VOS.exe from its start to its visible main frame,
# beside a bare MDI program of our own, under Xvfb in the console's own Wine prefix
# (the one run-vos.sh uses). Needs the win64 build. With VOS_BENCH_STEPS=1 one more
# start shows when each step of the console's start-up came.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix="$root/build/win64/vos-prefix"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$root/scripts/with-wine.sh" "$prefix" bash "$root/scripts/launch-vos.sh" --bench-startup "${1:-3}"
