#!/usr/bin/env bash
# check-layout.sh: the dependencies point down. What the console, the store and the
# stand-ins share lives in outside/; the window layer (ui/) stands beside it at the
# bottom, under the console and the stand-ins' dialogs. Inside the console,
# console/app is the bottom; console/snapins, console/computers and console/storage
# (the storage location's windows and the rules of its file names) stand on it;
# console/transfers and console/groups stand on storage and snapins (they read the
# loaded snap-ins) and never on each other; console/frame is the top. Nothing of the
# program includes tests/ or bench/.
#
# Reads every #include of the program's own sources and exits non-zero, naming each
# offending line, when one reaches a folder its own folder may not reach (or when a
# folder is missing from the order below).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# Each folder and the folders it may include besides itself, from the bottom up.
declare -A may_include=(
  [handles]=""
  [outside]="handles"
  [ui]="handles"
  [complist]="outside handles"
  [service]="outside handles"
  [suite]="complist outside ui handles"
  [console/app]="complist outside ui handles"
  [console/snapins]="console/app complist outside ui handles"
  [console/computers]="console/app complist outside ui handles"
  [console/storage]="console/app complist outside ui handles"
  [console/transfers]="console/storage console/snapins console/app complist outside ui handles"
  [console/groups]="console/storage console/snapins console/app complist outside ui handles"
  [console/frame]="console/groups console/transfers console/storage console/computers console/snapins console/app complist outside ui handles"
)
# Folders of the project that no folder above may include.
never_included="tests bench"

# Sets unit to the folder of the order a path belongs to: console/<part> in the
# console, else the top folder; empty for a path without a folder.
unit_of() {
  case $1 in
    console/*/*) unit=${1#console/}; unit="console/${unit%%/*}" ;;
    */*) unit=${1%%/*} ;;
    *) unit="" ;;
  esac
}

known_unit() {
  [[ -n ${may_include[$1]+set} ]] && return 0
  local unit
  for unit in $never_included; do [[ $1 == "$unit" ]] && return 0; done
  return 1
}

failures=()
for dir in console/*/; do
  dir=${dir%/}
  [[ -n ${may_include[$dir]+set} ]] || failures+=("$dir: a folder of the console that stands nowhere in the order")
done

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">]'

while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  [[ $text =~ $include_pattern ]] || continue
  target=${BASH_REMATCH[1]}
  unit_of "$file"
  from=$unit
  unit_of "$target"
  to=$unit
  [[ -n $to && $to != "$from" ]] || continue
  known_unit "$to" || [[ $to == console/* ]] || continue
  [[ -n ${may_include[$from]+set} ]] || continue
  allowed=" ${may_include[$from]} "
  [[ $allowed == *" $to "* ]] && continue
  failures+=("$file:$line: $from may not include $to: $text")
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
           --include='*.h' --include='*.cpp' --include='*.c' --include='*.rc' \
           handles outside ui complist service suite console 2>/dev/null)

if ((${#failures[@]})); then
  echo "layout: these lines break the order of the folders:" >&2
  printf '%s\n' "${failures[@]}" >&2
  exit 1
fi
echo "layout: every include points down (console: app < snapins, computers, storage < transfers, groups < frame)"
