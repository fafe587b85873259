#!/usr/bin/env bash
# unregister-standins.sh <bin folder>: the inside of uninstall-standins.sh, run in
# the prefix by with-wine.sh.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-paths.sh"
bin=$1
failures=0

failed() {
  echo "uninstall: $1 failed" >&2
  failures=$((failures + 1))
}

# remove_registry <what> <key> [<value name>]: deletes the value (or the whole key)
# when it is there.
remove_registry() {
  local what=$1 key=$2 value=()
  [[ -z ${3:-} ]] || value=(/v "$3")
  "$wine64_bin" reg query "$key" "${value[@]}" >/dev/null 2>&1 || return 0
  if "$wine64_bin" reg delete "$key" "${value[@]}" /f >/dev/null 2>&1; then
    echo "uninstall: removed $what"
  else
    failed "removing $what"
  fi
}

for dll in fileobjects.dll privilege.dll; do
  if path=$(windows_path "$bin/$dll") && "$wine64_bin" regsvr32 /u /s "$path"; then
    echo "uninstall: removed $dll"
  else
    failed "removing $dll"
  fi
done
remove_registry "the sample snap-in's entry" 'HKLM\SOFTWARE\Kestrane\VOS\SnapIns' Sample
remove_registry "the sample snap-in's settings" 'HKCU\Software\Kestrane\SampleSnapin'
exit $((failures ? 1 : 0))
