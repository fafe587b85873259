#!/usr/bin/env bash
# check-format.sh: every C++ source and header the repository tracks is laid out as
# .clang-format says (the house style), checked with the clang-format Debian ships.
# Names each file that differs; exits non-zero when one does. To lay a file out:
# clang-format -i FILE.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "format: these files differ from .clang-format (clang-format -i FILE lays them out):" >&2
  grep -oE '^[^:]+\.(cpp|h):' <<<"$out" | sort -u | sed 's/:$//; s/^/  /' >&2
  exit 1
fi
echo "format: ${#files[@]} files laid out as .clang-format says"
