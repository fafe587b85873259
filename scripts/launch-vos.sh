#!/usr/bin/env bash
# launch-vos.sh [--screenshot FILE | --bench-startup RUNS]: prepares the Wine
# prefix for the console and starts VOS.exe. With --screenshot (no display: under
# Xvfb) it waits for the main frame, saves a picture of the screen and closes the
# console; when the frame never comes it says why (the message box that is showing,
# if any) and exits non-zero.
# With --bench-startup RUNS it readies the prefix in the same way and runs the
# start-up bench (bench/startup), which starts the console RUNS times (and once
# more reading its log pipe, for the time of each step, when VOS_BENCH_STEPS is set).
# Runs inside with-wine.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/lib/wine-paths.sh"
bin="$root/build/win64/bin"
shot=""
bench=""
[[ ${1:-} == --screenshot ]] && shot=$2
[[ ${1:-} == --bench-startup ]] && bench=$2
unattended=${shot}${bench}
frame_class=Dunmarrow
splash_class=KRC_SplashWnd
frame_timeout=${VOS_FRAME_TIMEOUT:-120}

fail() {
  echo "launch-vos: $*" >&2
  exit 1
}

# An unattended run has nobody to choose the first console user's password: it gets
# a random one, kept beside the Wine prefix (readable by its owner only) so that
# later runs of the same prefix sign in again.
if [[ -n $unattended && -z ${VOS_FIRST_USER_PASSWORD:-} ]]; then
  secret="${WINEPREFIX:?}.first-user"
  if [[ ! -s $secret ]]; then
    (umask 077 && head -c 12 /dev/urandom | base64 | tr -d '/+=' > "$secret")
  fi
  VOS_FIRST_USER_PASSWORD=$(cat "$secret")
  export VOS_FIRST_USER_PASSWORD
fi

# Components outside VOS that the console needs, prepared by their own scripts.
for prep in "$root"/scripts/prepare.d/*.sh; do
  bash "$prep" "$bin" || fail "preparing failed in $(basename "$prep"); VOS was not started"
done

if [[ -z $unattended ]]; then
  exec "$wine64_bin" "$bin/VOS.exe"
fi

# Nobody is there to sign in: the privilege server's scripted mode answers its
# sign-in dialog with the first user that 20-privilege.sh made.
export VOS_PRIVILEGE_SCRIPT="ok:${VOS_FIRST_USER:-Admin}:${VOS_FIRST_USER_PASSWORD}"
if [[ -n $bench ]]; then
  exec "$wine64_bin" "$bin/startup_bench.exe" "$bench" ${VOS_BENCH_STEPS:+--steps}
fi

source "$root/scripts/lib/window-probe.sh"
probe_setup "$bin" || fail "the window probe cannot answer"
trap probe_cleanup EXIT

in_desktop "$bin/VOS.exe"
answer=$(probe wait "$frame_class" "$frame_timeout" "$splash_class")
if [[ $answer != up* ]]; then
  fail "the console's main frame did not come up within ${frame_timeout} s: ${answer#*	}"
fi
echo "launch-vos: main frame up: ${answer#*	}"
mkdir -p "$(dirname "$shot")"
xwd -root -silent | convert xwd:- "$shot" || fail "taking the screenshot failed"
echo "screenshot: $shot"

answer=$(probe close "$frame_class" 60)
[[ $answer == closed* ]] || fail "the console did not close when asked: ${answer#*	}"
echo "launch-vos: console closed"
