#!/usr/bin/env bash
# check-layout.sh: the dependencies point down. What the console, the store and the
# stand-ins share lives in outside/; the window layer (ui/) stands beside it at the
# bottom, under the console and the stand-ins' dialogs. Inside the console,
# console/app is the bottom; console/snapins, console/computers and console/storage
# (the storage location's windows and the rules of its file names) stand on it;
# console/transfers and console/groups stand on storage and snapins (they read the
# loaded snap-ins) and never on each other; console/frame is the top. Nothing of the
# program includes tests/ or bench/. The application object (console/app/VOSApp.h) is
# included by its own folder and the frame that starts it alone: every other window
# reaches it through ConsoleServices, so that it opens in a test without the program.
# A folder of tests/ or bench/ includes its own files, what they all share
# (tests/support; bench/support for the benchmarks) and the code under test, never the
# files of another test folder.
#
# Reads every #include of the program's, the tests' and the benchmarks' sources and
# exits non-zero, naming each offending line, when one reaches a folder its own folder
# may not reach (or when a folder is missing from the order below).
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
# The application object and the only folders that may include it.
app_object_header="console/app/VOSApp.h"
app_object_users="console/app console/frame"
# What every folder of the tests and the benchmarks may include besides its own files.
shared_by_tests="tests/support"
shared_by_benches="tests/support bench/support"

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

# Prints "file:line:text" for every #include of the sources below the folders given.
includes_in() {
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' \
    --include='*.h' --include='*.cpp' --include='*.c' --include='*.rc' "$@" 2>/dev/null
}

# Splits one line of includes_in into file, line, text and the included path
# (target); false for a line that includes nothing.
read_include() {
  file=${1%%:*}
  local rest=${1#*:}
  line=${rest%%:*}
  text=${rest#*:}
  [[ $text =~ $include_pattern ]] || return 1
  target=${BASH_REMATCH[1]}
}

while IFS= read -r hit; do
  read_include "$hit" || continue
  unit_of "$file"
  from=$unit
  unit_of "$target"
  to=$unit
  if [[ $target == "$app_object_header" && " $app_object_users " != *" $from "* ]]; then
    failures+=("$file:$line: only $app_object_users include the application object, $from reaches it through ConsoleServices: $text")
    continue
  fi
  [[ -n $to && $to != "$from" ]] || continue
  known_unit "$to" || [[ $to == console/* ]] || continue
  [[ -n ${may_include[$from]+set} ]] || continue
  allowed=" ${may_include[$from]} "
  [[ $allowed == *" $to "* ]] && continue
  failures+=("$file:$line: $from may not include $to: $text")
done < <(includes_in handles outside ui complist service suite console)

# The tests and the benchmarks: a path of theirs names its folder in full from the
# repository's root, and a folder reaches no other one's files.
while IFS= read -r hit; do
  read_include "$hit" || continue
  if [[ $target == ../* || $target == */../* ]]; then
    failures+=("$file:$line: a test folder reaches out of itself by a relative path: $text")
    continue
  fi
  [[ $target == tests/* || $target == bench/* ]] || continue
  own=${file%/*}
  folder=${target%/*}
  [[ $folder == "$own" ]] && continue
  shared=$shared_by_tests
  [[ $file == bench/* ]] && shared=$shared_by_benches
  [[ " $shared " == *" $folder "* ]] && continue
  failures+=("$file:$line: $own reaches into $folder; test folders share files only through $shared: $text")
done < <(includes_in tests bench)

if ((${#failures[@]})); then
  echo "layout: these lines break the order of the folders:" >&2
  printf '%s\n' "${failures[@]}" >&2
  exit 1
fi
echo "layout: every include points down (console: app < snapins, computers, storage < transfers, groups < frame;" \
  "the application object only in console/app and console/frame; tests and benchmarks share only their support folders)"
