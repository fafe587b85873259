#!/usr/bin/env bash
# bench-startup.sh [RUNS]: times VOS.exe from its start to its visible main frame,
# beside a bare MDI program of our own, through run-bench.sh (Xvfb, the benchmarks'
# own Wine prefix, Wine's virtual desktop). Needs the win64 build. With
# VOS_BENCH_STEPS=1 one more start shows when each step of the console's start-up
# came.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exec bash "$root/scripts/run-bench.sh" startup "${1:-3}"
