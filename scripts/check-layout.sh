#!/usr/bin/env bash
# check-layout.sh: the dependencies point down. What the console, the store and the
# stand-ins share lives in outside/; nothing below the console (the store, KRCRepl,
# the stand-ins, outside/ itself) includes a file of the console's. Exits non-zero,
# naming each offending line, when one does.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
if hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]console/' \
            complist suite service outside 2>/dev/null); then
  echo "layout: these files below the console include the console's own files:" >&2
  echo "$hits" >&2
  exit 1
fi
echo "layout: nothing below the console includes it"
