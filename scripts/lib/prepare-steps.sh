# Sourced by the scripts of scripts/prepare.d/: the steps they share, each of which
# stops the script with a message naming the step when it fails, so that nothing is
# left registered with an empty or wrong path.
source "$(dirname "${BASH_SOURCE[0]}")/wine-paths.sh"

prepare_fail() { # prepare_fail <step> <message>
  echo "$1: $2" >&2
  exit 1
}

# require_file <step> <file> <target>: the built file must be there.
require_file() {
  [[ -f $2 ]] || prepare_fail "$1" "$2 is missing; build the target $3 first"
}

# reg_add <step> <key> <value name> <type> <data>
reg_add() {
  "$wine64_bin" reg add "$2" /v "$3" /t "$4" /d "$5" /f >/dev/null 2>&1 ||
    prepare_fail "$1" "writing $2\\$3 failed"
}

# reg_value <key> <value name>: the data of a value as reg query shows it; an
# empty name asks for the key's default value.
reg_value() {
  reg_answer "$1" "$2" && reg_data "${2:-(Default)}" <<<"$reg_answered"
}

# reg_answer <key> <value name>: runs reg query once and keeps what it printed in
# reg_answered and its exit status in reg_status; fails when reg query did.
reg_answer() {
  local args=(/v "$2")
  [[ -n $2 ]] || args=(/ve)
  reg_answered=$("$wine64_bin" reg query "$1" "${args[@]}" 2>&1)
  reg_status=$?
  return $reg_status
}

# reg_data <value name>: the data on the line of that value in reg query's answer
# on the standard input.
reg_data() {
  local name=$1 line rest type
  while IFS= read -r line; do
    line=${line%$'\r'}
    line=${line#"${line%%[! ]*}"}
    [[ $line == "$name "* ]] || continue
    rest=${line#"$name"}
    rest=${rest#"${rest%%[! ]*}"}
    type=${rest%% *}
    rest=${rest#"$type"}
    printf '%s\n' "${rest#"${rest%%[! ]*}"}"
    return 0
  done
  return 1
}

# reg_set <step> <key> <value name> <data>: writes a REG_SZ value and reads it back.
# A read that differs is told on the standard error with what reg query answered,
# byte for byte, and the value is written again, up to three times, a second apart;
# only a value that never reads back stops the step.
reg_set() {
  local try read
  for try in 1 2 3; do
    reg_add "$1" "$2" "$3" REG_SZ "$4"
    read=""
    reg_answer "$2" "$3" && read=$(reg_data "$3" <<<"$reg_answered")
    [[ $read == "$4" ]] && return 0
    echo "$1: $2\\$3 read back differs (try $try of 3): reg query ended with $reg_status" \
      "and answered $(printf '%q' "$reg_answered")" >&2
    sleep 1
  done
  prepare_fail "$1" "$2\\$3 does not read back as $4"
}

# register_com_server <step> <dll> <class id>: registers an in-process server
# through its own DllRegisterServer, then checks the class points at that file.
register_com_server() {
  local step=$1 dll=$2 clsid=$3 path registered
  require_file "$step" "$dll" "$(basename "$dll" .dll)"
  path=$(windows_path "$dll") || prepare_fail "$step" "no Windows path for $dll"
  "$wine64_bin" regsvr32 /s "$path" || prepare_fail "$step" "registering $path failed"
  registered=$(reg_value "HKCR\\CLSID\\$clsid\\InprocServer32" "") || registered=""
  [[ ${registered,,} == "${path,,}" ]] ||
    prepare_fail "$step" "class $clsid points at '${registered}', not at $path"
}
