#!/usr/bin/env bash
# checks.sh <prefix> native|emulated: the 32-bit checks, run by run-win32-checks.sh
# inside its Xvfb session, once the emulator is registered when the kernel needs one
# ("emulated"). Makes the Wine prefix when it is missing,
# then runs the four checks side by side in it under one wineserver, each into its
# own log, and prints the logs whole, one after the other, and a summary line. A
# check whose process died before it reported a failed step runs once more.
# Exits non-zero when a step failed or a check did not report.
# checks.sh <prefix> <mode> console|service|store|hash runs one check in the running session.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export WINEPREFIX=$1
mode=$2
only=${3:-}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
bin32="$root/build/win32/bin"
checks32="$root/build/win32/checks"
bin64="$root/build/win64/bin"
logs="$root/build/win32/check-logs"
# A 32-bit process takes about a minute to start under the emulator; the bounds only
# end a run that is stuck.
step_bound=600
job_bound=1500
# Made once 32-bit programs could run, so the 32-bit half of the prefix is there.
ready_mark="$WINEPREFIX/.win32-ready"
storage_key='Software\VOS win32 check\FileObjects'
storage_folder="$WINEPREFIX/drive_c/win32 check/storage"
storage_windows='C:\win32 check\storage\'
snapin_log_windows='C:\win32 check\sample snap-in.log'

# Wine maps drive Z: to the root of the file system.
winpath() { local unix=$1; printf 'Z:%s' "${unix//\//\\}"; }
seconds_since() { echo $(($(date +%s) - $1)); }

make_prefix() {
  local started
  started=$(date +%s)
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  $wine wineboot -i >/dev/null 2>&1
  # Every process of the install has ended once its wineserver has.
  timeout "$step_bound" $server -w || $server -k
  if [[ ! -f $WINEPREFIX/drive_c/windows/syswow64/kernel32.dll ]]; then
    echo "FAIL: prefix: the new prefix has no 32-bit system folder"
    return 1
  fi
  # The service manager gives a service 10 s to connect by default; under the
  # emulator a 32-bit service needs about a minute. The value is read when
  # the service manager starts, so this one ends with its wineserver.
  $wine reg add 'HKLM\SYSTEM\CurrentControlSet\Control' /v ServicesPipeTimeout /t REG_DWORD \
    /d $((step_bound * 1000)) /f >/dev/null
  $server -k >/dev/null 2>&1
  $server -w
  touch "$ready_mark"
  echo "prefix: made in $(seconds_since "$started") s: $WINEPREFIX"
}

# The stand-in COM servers through the 32-bit regsvr32, side by side; then a 64-bit
# probe checks their registration in the 32-bit view, starts the console with a
# scripted sign-in and watches its main frame.
check_console() {
  local started dll pids=() failed=0
  started=$(date +%s)
  for dll in fileobjects.dll privilege.dll; do
    $wine 'C:\windows\syswow64\regsvr32.exe' /s "$(winpath "$bin32/$dll")" &
    pids+=($!)
  done
  for dll in fileobjects.dll privilege.dll; do
    if wait "${pids[0]}"; then
      echo "PASS: console: the 32-bit regsvr32 registers $dll"
    else
      echo "FAIL: console: the 32-bit regsvr32 registers $dll: it ended with $?"
      failed=1
    fi
    pids=("${pids[@]:1}")
  done
  echo "console: registrations took $(seconds_since "$started") s"
  ((failed)) && return 1

  if [[ $mode == emulated ]]; then
    $wine "$bin64/vos_frame_probe.exe" "$(winpath "$bin32/VOS.exe")" "$step_bound" --expect-32-bit \
      --registration-only
    local rc=$?
    echo "NOT RUN: console: VOS.exe up to its main frame: under the emulator the 32-bit console ends in its" \
      "first debug-output line (Wine raises and unwinds an exception for it, which the emulator cannot do)"
    return $rc
  fi

  # A storage location of this run only, so the first console user is made anew.
  rm -rf "$storage_folder"
  mkdir -p "$storage_folder"
  $wine reg add "HKCU\\$storage_key" /v StorageType /t REG_DWORD /d 1 /f >/dev/null
  $wine reg add "HKCU\\$storage_key" /v Location /t REG_SZ /d "$storage_windows" /f >/dev/null
  # The console is 32-bit: it reads its snap-ins from the 32-bit view of the machine keys.
  $wine reg add 'HKLM\SOFTWARE\Kestrane\VOS\SnapIns' /reg:32 /v Sample /t REG_SZ \
    /d "$(winpath "$bin32/SampleSnapin.dll")" /f >/dev/null

  started=$(date +%s)
  VOS_FILEOBJECTS_KEY=$storage_key VOS_SAMPLE_SNAPIN_LOG=$snapin_log_windows \
  VOS_PRIVILEGE_SCRIPT="ok:Admin:$(head -c 12 /dev/urandom | base64 | tr -d '/+=')" \
    $wine "$bin64/vos_frame_probe.exe" "$(winpath "$bin32/VOS.exe")" "$step_bound" --expect-32-bit
  local rc=$?
  echo "console: start, frame and close took $(seconds_since "$started") s"
  return $rc
}

check_service() {
  local started rc
  started=$(date +%s)
  VOS_WIN32_BIN=$(winpath "$bin32") $wine "$bin64/win32_service_check.exe"
  rc=$?
  echo "service: install, start and remove took $(seconds_since "$started") s"
  return $rc
}

# A check that is one 32-bit program of checks/, named win32_<check>_check.exe.
check_in_32_bit_program() {
  local name=$1 started rc
  started=$(date +%s)
  $wine "$(winpath "$checks32/win32_${name}_check.exe")"
  rc=$?
  echo "$name: took $(seconds_since "$started") s"
  return $rc
}

check_store() { check_in_32_bit_program store; }
check_hash() { check_in_32_bit_program hash; }

case $mode in
  native | emulated) ;;
  *) echo "checks.sh: the mode is native or emulated, not ${mode:-nothing}" >&2; exit 2 ;;
esac
case $only in
  console | service | store | hash) "check_$only"; exit ;;
  "") ;;
  *) echo "checks.sh: no check named $only" >&2; exit 2 ;;
esac

mkdir -p "$logs"
$server -k >/dev/null 2>&1
if [[ ! -f $ready_mark ]]; then
  make_prefix || exit 1
fi
$server -p
$wine wineboot >/dev/null 2>&1

started=$(date +%s)
names=(console service store hash)
pids=()
for name in "${names[@]}"; do
  timeout -k 10 "$job_bound" bash "${BASH_SOURCE[0]}" "$WINEPREFIX" "$mode" "$name" >"$logs/$name.log" 2>&1 &
  pids+=($!)
done

passed=0 failed=0 not_run=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  log="$logs/$name.log"
  wait "${pids[$i]}"
  rc=$?
  # Under the emulator a 32-bit process now and then dies inside Wine itself
  # ("qemu: uncaught target signal", "wine: Unhandled exception" at a breakpoint of
  # Wine's): a check that ended before reporting a failed step runs once more, alone,
  # and only that run counts. A fault of our own comes back the second time.
  if [[ $mode == emulated ]] && ((rc != 0)) && ! grep -q '^FAIL: ' "$log"; then
    sed 's/^\(PASS\|FAIL\|NOT RUN\): /first run, &/' "$log"
    echo "RETRY: $name: the check ended with $rc before reporting a failed step; it runs once more"
    mv "$log" "$logs/$name.first-run.log"
    timeout -k 10 "$job_bound" bash "${BASH_SOURCE[0]}" "$WINEPREFIX" "$mode" "$name" >"$log" 2>&1
    rc=$?
  fi
  cat "$log"
  if ((rc != 0)) && ! grep -q '^FAIL: ' "$log"; then
    echo "FAIL: $name: the check ended with $rc without reporting a failed step" | tee -a "$log"
  fi
  if ! grep -q '^\(PASS\|FAIL\): ' "$log"; then
    echo "FAIL: $name: the check reported nothing" | tee -a "$log"
  fi
  passed=$((passed + $(grep -c '^PASS: ' "$log")))
  failed=$((failed + $(grep -c '^FAIL: ' "$log")))
  not_run=$((not_run + $(grep -c '^NOT RUN: ' "$log")))
done
$server -k >/dev/null 2>&1

skipped=$not_run
if [[ $mode == emulated ]]; then
  # Said out loud rather than passed over: the emulator cannot show this.
  echo "SKIP: processor faults: an access violation in 32-bit code ends the process under the emulator" \
    "instead of reaching its handlers, so the crash report and the snap-in fault guard are checked on the" \
    "64-bit build only"
  skipped=$((skipped + 1))
fi
echo "win32: the checks took $(seconds_since "$started") s side by side ($mode)"
echo "win32: $passed passed, $failed failed, $skipped skipped"
((failed == 0))
