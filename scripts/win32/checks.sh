#!/usr/bin/env bash
# checks.sh <prefix> native|emulated: the 32-bit checks, run by run-win32-checks.sh
# inside its Xvfb session, once the emulator is registered when the kernel needs one
# ("emulated"). Makes the Wine prefix when it is missing or was made in the other
# mode, keeps Wine's crash debugger from starting in it, then runs the five checks
# side by side in it under one wineserver, each into its own log, and prints the
# logs whole, one after the other, and a summary line.
#
# A check counts only when it ran to its end: every check program ends with
# "END: <area>: ran <n> steps, <m> failed", and every check with
# "DONE: <check>: ran <n> steps, <m> failed", which must agree with its PASS and FAIL
# lines. A program whose closing line is missing died part way, whatever status came
# back through the wine launcher; its check is then a failure, or under the emulator
# runs once more. Every process is bounded: a stuck one is ended by its bound.
# Exits non-zero when a step failed or a check did not run to its end.
# checks.sh <prefix> <mode> console|service|store|hash|crash runs one check in the
# running session.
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
# end a run that is stuck. Each 32-bit process is ended after step_bound; a 64-bit
# program that waits for several of them in turn gets a bound per wait, and one
# check as a whole job_bound.
step_bound=290
job_bound=960
# Made once 32-bit programs could run, so the 32-bit half of the prefix is there;
# holds the mode it was made in.
ready_mark="$WINEPREFIX/.win32-ready"
aedebug='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\AeDebug'

storage_key='Software\VOS win32 check\FileObjects'
storage_folder="$WINEPREFIX/drive_c/win32 check/storage"
storage_windows='C:\win32 check\storage\'
snapin_log_windows='C:\win32 check\sample snap-in.log'
snapin_key='Software\VOS win32 check\SampleSnapin'
# SNAPIN_QUERY_MODIFIED, asked at the close.
snapin_modified_request=20

# Wine maps drive Z: to the root of the file system.
winpath() { local unix=$1; printf 'Z:%s' "${unix//\//\\}"; }
seconds_since() { echo $(($(date +%s) - $1)); }
# timeout runs the command in a process group of its own and signals the whole group
# at the bound, so the Windows processes that the command started end with it.
bounded() { timeout -k 10 "$@"; }

# The steps of the running check, for its closing line.
steps=0
failures=0
incomplete=0
pass() { echo "PASS: $*"; steps=$((steps + 1)); }
fail() { echo "FAIL: $*"; steps=$((steps + 1)); failures=$((failures + 1)); }
status_text() {
  case $1 in
    124 | 137) echo "was ended by its bound of $2 s" ;;
    *) echo "ended with status $1" ;;
  esac
}

# run_program <area> <bound> <command...>: one check program, bounded, its lines into
# the check's output. It counts only with its closing line, which must agree with
# its lines, and with its failed steps as the status that came back through the
# wine launcher. Answers 0 when it ran to its end without a failed step.
run_program() {
  local area=$1 bound=$2 out rc closing ran failed lines failed_lines
  shift 2
  out=$(mktemp)
  # Windows programs end their lines with CR LF.
  bounded "$bound" "$@" | tr -d '\r' | tee "$out"
  rc=${PIPESTATUS[0]}
  closing=$(grep "^END: $area: " "$out" | tail -n1)
  lines=$(grep -c "^\(PASS\|FAIL\): $area: " "$out")
  failed_lines=$(grep -c "^FAIL: $area: " "$out")
  rm -f "$out"
  steps=$((steps + lines))
  failures=$((failures + failed_lines))
  if [[ ! $closing =~ ^END:\ $area:\ ran\ ([0-9]+)\ steps,\ ([0-9]+)\ failed$ ]]; then
    local program=${2:-$1}
    echo "INCOMPLETE: $area: ${program##*[\\/]} $(status_text "$rc" "$bound") before its closing line"
    incomplete=1
    return 1
  fi
  ran=${BASH_REMATCH[1]}
  failed=${BASH_REMATCH[2]}
  if ((ran != lines || failed != failed_lines)); then
    fail "$area: the closing line agrees with the steps reported: it says $ran steps, $failed failed;" \
      "the lines say $lines, $failed_lines failed"
    return 1
  fi
  if ((rc != failed)); then
    fail "$area: the wine launcher brings back the program's status, $failed: it gave $rc"
    return 1
  fi
  ((failed == 0))
}

make_prefix() {
  local started
  started=$(date +%s)
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  bounded $((2 * step_bound)) $wine wineboot -i >/dev/null 2>&1
  # Every process of the install has ended once its wineserver has.
  timeout "$step_bound" $server -w || $server -k
  if [[ ! -f $WINEPREFIX/drive_c/windows/syswow64/kernel32.dll ]]; then
    echo "FAIL: prefix: the new prefix has no 32-bit system folder"
    return 1
  fi
  # The service manager gives a service 10 s to connect by default; under the
  # emulator a 32-bit service needs about a minute. The value is read when
  # the service manager starts, so this one ends with its wineserver.
  bounded "$step_bound" $wine reg add 'HKLM\SYSTEM\CurrentControlSet\Control' /v ServicesPipeTimeout \
    /t REG_DWORD /d $((step_bound * 1000)) /f >/dev/null
  $server -k >/dev/null 2>&1
  timeout "$step_bound" $server -w || $server -k
  echo "$mode" >"$ready_mark"
  echo "prefix: made in $(seconds_since "$started") s: $WINEPREFIX"
}

# A process that crashes in this prefix ends at once: by default Wine starts its
# debugger for it, which can hang (under the emulator, for ever). With automatic
# start and a debugger that cannot start, the crash ends the process with the
# fault's code. Both views, for 32-bit and 64-bit processes; written every run, so a
# prefix made before keeps it too.
keep_debugger_out() {
  local view value data out rc
  for view in 32 64; do
    for value in Auto Debugger; do
      [[ $value == Auto ]] && data=1 || data=""
      out=$(bounded "$step_bound" $wine reg add "$aedebug" /reg:$view /v $value /t REG_SZ /d "$data" /f 2>&1)
      rc=$?
      if ((rc != 0)); then
        echo "prefix: reg add $value in the $view-bit view $(status_text $rc "$step_bound"): ${out//$'\r'/}"
        return 1
      fi
    done
  done
}

# The stand-in COM servers through the 32-bit regsvr32, side by side; then a 64-bit
# probe checks their registration in the 32-bit view, starts the console with a
# scripted sign-in and watches its main frame. Where the kernel runs 32-bit programs
# the console then runs twice more with a processor fault in the sample snap-in: in
# a request, caught by the snap-in guard, and in the band, outside any request.
check_console() {
  local started dll pids=() rc
  started=$(date +%s)
  for dll in fileobjects.dll privilege.dll; do
    bounded "$step_bound" $wine 'C:\windows\syswow64\regsvr32.exe' /s "$(winpath "$bin32/$dll")" &
    pids+=($!)
  done
  for dll in fileobjects.dll privilege.dll; do
    # regsvr32 writes no closing line: the probe below reads the registration back.
    if wait "${pids[0]}"; then
      pass "console: the 32-bit regsvr32 registers $dll"
    else
      rc=$?
      fail "console: the 32-bit regsvr32 registers $dll: it $(status_text $rc "$step_bound")"
    fi
    pids=("${pids[@]:1}")
  done
  echo "console: registrations took $(seconds_since "$started") s"

  if [[ $mode == emulated ]]; then
    run_program console $((step_bound + 60)) $wine "$bin64/vos_frame_probe.exe" "$(winpath "$bin32/VOS.exe")" \
      "$step_bound" --expect-32-bit --registration-only
    rc=$?
    echo "NOT RUN: console: VOS.exe up to its main frame: under the emulator the 32-bit console ends in its" \
      "first debug-output line (Wine raises and unwinds an exception for it, which the emulator cannot do)"
    return $rc
  fi
  ((failures == 0)) || return 1

  # The console is 32-bit: it reads its snap-ins from the 32-bit view of the machine keys.
  bounded "$step_bound" $wine reg add 'HKLM\SOFTWARE\Kestrane\VOS\SnapIns' /reg:32 /v Sample /t REG_SZ \
    /d "$(winpath "$bin32/SampleSnapin.dll")" /f >/dev/null
  started=$(date +%s)
  run_console "" "" --expect-32-bit
  rc=$?
  echo "console: start, frame and close took $(seconds_since "$started") s"
  # The fault runs start the same way; they could show nothing more.
  ((rc == 0)) || return 1

  # The snap-in faults at the close, when asked for unsaved changes.
  started=$(date +%s)
  run_console FaultOn $snapin_modified_request --expect-32-bit --fault-in-request || rc=1
  echo "console: the fault in a snap-in's request took $(seconds_since "$started") s"
  ((incomplete)) && return 1
  # The user types into the snap-in's band; its window procedure faults.
  started=$(date +%s)
  VOS_SAMPLE_SNAPIN_LOG='' run_console FaultOnEdit 1 --expect-32-bit --fault-in-console || rc=1
  echo "console: the fault in the console's message loop took $(seconds_since "$started") s"
  return $rc
}

# run_console <snap-in setting> <value> <probe options...>: one run of the 32-bit
# console under the probe, from a storage location of this run only (so the first
# console user is made anew) and with the sample snap-in set up as named.
run_console() {
  local setting=$1 value=$2
  shift 2
  rm -rf "$storage_folder"
  mkdir -p "$storage_folder"
  bounded "$step_bound" $wine reg add "HKCU\\$storage_key" /v StorageType /t REG_DWORD /d 1 /f >/dev/null
  bounded "$step_bound" $wine reg add "HKCU\\$storage_key" /v Location /t REG_SZ /d "$storage_windows" /f >/dev/null
  bounded "$step_bound" $wine reg delete "HKCU\\$snapin_key" /f >/dev/null 2>&1
  if [[ -n $setting ]]; then
    bounded "$step_bound" $wine reg add "HKCU\\$snapin_key\\SampleSnapin" /v "$setting" /t REG_DWORD /d "$value" \
      /f >/dev/null
  fi
  VOS_FILEOBJECTS_KEY=$storage_key VOS_SAMPLE_SNAPIN_KEY=$snapin_key \
  VOS_SAMPLE_SNAPIN_LOG=${VOS_SAMPLE_SNAPIN_LOG-$snapin_log_windows} \
  VOS_PRIVILEGE_SCRIPT="ok:Admin:$(head -c 12 /dev/urandom | base64 | tr -d '/+=')" \
    run_program console $((2 * step_bound + 60)) $wine "$bin64/vos_frame_probe.exe" "$(winpath "$bin32/VOS.exe")" \
    "$step_bound" "$@"
}

# A 64-bit program that installs, starts and removes the 32-bit service: three
# 32-bit processes, each waited for with the step's bound.
check_service() {
  local started rc
  started=$(date +%s)
  VOS_WIN32_BIN=$(winpath "$bin32") VOS_WIN32_BOUND=$step_bound \
    run_program service $((3 * step_bound + 60)) $wine "$bin64/win32_service_check.exe"
  rc=$?
  echo "service: install, start and remove took $(seconds_since "$started") s"
  return $rc
}

# A check that is one 32-bit program of checks/, named win32_<check>_check.exe, with
# the given arguments.
check_in_32_bit_program() {
  local name=$1 started rc
  shift
  started=$(date +%s)
  run_program "$name" "$step_bound" $wine "$(winpath "$checks32/win32_${name}_check.exe")" "$@"
  rc=$?
  echo "$name: took $(seconds_since "$started") s"
  return $rc
}

# Under the emulator a 32-bit process with a second thread is not sound (a thread can
# go on with another thread's TEB, see win32_store_check.cpp): there the store runs on
# the program's one thread, and says what that leaves out.
check_store() {
  if [[ $mode == emulated ]]; then
    check_in_32_bit_program store --one-thread
  else
    check_in_32_bit_program store
  fi
}
check_hash() { check_in_32_bit_program hash; }

# The winedbg processes of this prefix (other prefixes on the machine are not ours).
debuggers_in_prefix() {
  local pid count=0
  for pid in $(pgrep -f winedbg); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && count=$((count + 1))
  done
  echo $count
}

# A 32-bit process whose fault nobody handles ends at once with the fault's code:
# Wine's debugger does not start for it, in this prefix, in either mode. The
# debugger is looked for while the process runs: at the bound it ends with it.
check_crash() {
  local started pid rc seconds errors debuggers=0
  errors=$(mktemp)
  started=$(date +%s)
  bounded "$step_bound" $wine "$(winpath "$checks32/win32_unhandled_fault.exe")" 2>"$errors" &
  pid=$!
  while kill -0 $pid 2>/dev/null; do
    debuggers=$((debuggers + $(debuggers_in_prefix)))
    sleep 1
  done
  wait $pid
  rc=$?
  seconds=$(seconds_since "$started")
  sed 's/^/crash: its error output: /' "$errors"
  if ((rc == 124 || rc == 137)); then
    fail "crash: a 32-bit program whose fault nobody handles ends by itself: it $(status_text $rc "$step_bound")"
  else
    pass "crash: a 32-bit program whose fault nobody handles ends by itself, after $seconds s"
  fi
  # Under the emulator the fault ends the process in the emulator, with its own status.
  if [[ $mode == native ]]; then
    if ((rc == 5)); then
      pass "crash: the wine launcher brings back the fault's code, 0xC0000005 (status 5)"
    else
      fail "crash: the wine launcher brings back the fault's code, 0xC0000005 (status 5): it gave $rc"
    fi
  fi
  # Wine announces the debugger whatever happens next; a debugger that started would
  # print its own report of the fault.
  if grep -q 'Register dump\|Backtrace:\|^Unhandled exception' "$errors" || ((debuggers > 0)); then
    fail "crash: no debugger started for it: $(grep -c . "$errors") lines of error output," \
      "a winedbg process of this prefix seen $debuggers times"
  else
    pass "crash: no debugger started for it"
  fi
  rm -f "$errors"
  ((failures == 0))
}

case $mode in
  native | emulated) ;;
  *) echo "checks.sh: the mode is native or emulated, not ${mode:-nothing}" >&2; exit 2 ;;
esac
case $only in
  console | service | store | hash | crash)
    "check_$only"
    rc=$?
    ((incomplete)) || echo "DONE: $only: ran $steps steps, $failures failed"
    exit $rc
    ;;
  "") ;;
  *) echo "checks.sh: no check named $only" >&2; exit 2 ;;
esac

# Whether the check's log ends with its closing line, agreeing with its steps.
ran_to_end() {
  local name=$1 log=$2 closing
  closing=$(grep "^DONE: $name: " "$log" | tail -n1)
  [[ $closing =~ ran\ ([0-9]+)\ steps,\ ([0-9]+)\ failed$ ]] || return 1
  ((BASH_REMATCH[1] == $(grep -c '^\(PASS\|FAIL\): ' "$log") && BASH_REMATCH[2] == $(grep -c '^FAIL: ' "$log")))
}

mkdir -p "$logs"
$server -k >/dev/null 2>&1
if [[ $(cat "$ready_mark" 2>/dev/null) != "$mode" ]]; then
  make_prefix || exit 1
fi
$server -p
bounded "$step_bound" $wine wineboot >/dev/null 2>&1
# Once, on a prefix just made under the emulator, the first registry write failed in
# about a second, and the next run's passed: the write is tried once more on a fresh
# wineserver, saying so, before the run stops.
if ! keep_debugger_out; then
  echo "RETRY: prefix: keeping Wine's crash debugger out runs once more on a fresh wineserver"
  $server -k >/dev/null 2>&1
  timeout "$step_bound" $server -w || $server -k
  $server -p
  if ! keep_debugger_out; then
    echo "FAIL: prefix: Wine's crash debugger can be kept from starting"
    $server -k >/dev/null 2>&1
    exit 1
  fi
fi

started=$(date +%s)
names=(console service store hash crash)
pids=()
for name in "${names[@]}"; do
  bounded "$job_bound" bash "${BASH_SOURCE[0]}" "$WINEPREFIX" "$mode" "$name" >"$logs/$name.log" 2>&1 &
  pids+=($!)
done

passed=0 failed=0 not_run=0 skipped_steps=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  log="$logs/$name.log"
  wait "${pids[$i]}"
  rc=$?
  # Under the emulator a 32-bit process with more than one thread now and then dies
  # inside Wine itself ("qemu: uncaught target signal", "wine: Unhandled exception"
  # at a breakpoint of Wine's), one of its threads having gone on with another's TEB:
  # a check that did not run to its end runs once more, alone, and only that run
  # counts. A fault of our own comes back the second time.
  if [[ $mode == emulated ]] && ! ran_to_end "$name" "$log"; then
    sed 's/^\(PASS\|FAIL\|SKIP\|NOT RUN\): /first run, &/' "$log"
    echo "RETRY: $name: the check $(status_text $rc "$job_bound") before its closing line; it runs once more"
    mv "$log" "$logs/$name.first-run.log"
    bounded "$job_bound" bash "${BASH_SOURCE[0]}" "$WINEPREFIX" "$mode" "$name" >"$log" 2>&1
    rc=$?
  fi
  cat "$log"
  if ! ran_to_end "$name" "$log"; then
    echo "FAIL: $name: the check $(status_text $rc "$job_bound") before its closing line: not every step ran" |
      tee -a "$log"
  elif ((rc != 0)) && ! grep -q '^FAIL: ' "$log"; then
    echo "FAIL: $name: the check ended with $rc without reporting a failed step" | tee -a "$log"
  fi
  passed=$((passed + $(grep -c '^PASS: ' "$log")))
  failed=$((failed + $(grep -c '^FAIL: ' "$log")))
  not_run=$((not_run + $(grep -c '^NOT RUN: ' "$log")))
  skipped_steps=$((skipped_steps + $(grep -c '^SKIP: ' "$log")))
done
$server -k >/dev/null 2>&1

skipped=$((not_run + skipped_steps))
if [[ $mode == emulated ]]; then
  # Said out loud rather than passed over: the emulator cannot show this.
  echo "SKIP: processor faults: an access violation in 32-bit code ends the process under the emulator" \
    "instead of reaching its handlers, so the crash report and the snap-in guard are checked where the" \
    "kernel runs 32-bit programs, and on the 64-bit build"
  skipped=$((skipped + 1))
fi
echo "win32: the checks took $(seconds_since "$started") s side by side ($mode)"
echo "win32: $passed passed, $failed failed, $skipped skipped"
((failed == 0))
