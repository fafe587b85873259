#!/usr/bin/env bash
# run-bench.sh NAME [ARGS...]: the one way the benchmarks of bench/ are run. Runs the
# program NAME.exe of the win64 build's bin folder (transfer_bench, computers_bench,
# ...) with ARGS, or with NAME "startup" the start-up bench through launch-vos.sh
# (ARGS: the number of starts), under Xvfb in a Wine prefix of the benchmarks' own,
# build/win64/bench-prefix, whose programs all start in Wine's virtual desktop of
# 1280x1024. Without a window manager Wine waits about 2 s at every window's close
# for one to answer; the virtual desktop manages the windows itself, as a user's
# desktop does, and a close costs a few milliseconds. Needs the win64 build; exits
# with the benchmark's status. One run at a time: it ends the prefix's wineserver.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[[ $# -ge 1 ]] || { echo "usage: run-bench.sh NAME [ARGS...]" >&2; exit 2; }
if [[ $1 != startup && ! -f $root/build/win64/bin/$1.exe ]]; then
  echo "run-bench: $root/build/win64/bin/$1.exe is not built" >&2
  exit 2
fi
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$root/scripts/with-wine.sh" "$root/build/win64/bench-prefix" bash "$root/scripts/lib/bench-inside.sh" "$@"
