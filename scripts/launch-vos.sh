#!/usr/bin/env bash
# launch-vos.sh [--screenshot FILE]: prepares the Wine prefix for the console and
# starts VOS.exe. With --screenshot it waits for the main window, saves a picture of
# the screen and closes the console. Runs inside with-wine.sh.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin="$root/build/win64/bin"
wine=/usr/lib/wine/wine64
shot=""
[[ ${1:-} == --screenshot ]] && shot=$2

# An unattended run has nobody to choose the first console user's password: it gets
# a random one, kept beside the Wine prefix (readable by its owner only) so that
# later runs of the same prefix sign in again.
if [[ -n $shot && -z ${VOS_FIRST_USER_PASSWORD:-} ]]; then
  secret="${WINEPREFIX:?}.first-user"
  if [[ ! -s $secret ]]; then
    (umask 077 && head -c 12 /dev/urandom | base64 | tr -d '/+=' > "$secret")
  fi
  VOS_FIRST_USER_PASSWORD=$(cat "$secret")
  export VOS_FIRST_USER_PASSWORD
fi

# Components outside VOS that the console needs, prepared by their own scripts.
for prep in "$root"/scripts/prepare.d/*.sh; do
  [[ -f $prep ]] && bash "$prep" "$bin"
done

if [[ -z $shot ]]; then
  exec $wine "$bin/VOS.exe"
fi

# Nobody is there to sign in: the privilege server's scripted mode answers its
# sign-in dialog with the first user that 20-privilege.sh made.
export VOS_PRIVILEGE_SCRIPT="ok:${VOS_FIRST_USER:-Admin}:${VOS_FIRST_USER_PASSWORD}"
# A Wine virtual desktop draws the window frames itself: Xvfb has no window manager.
$wine explorer /desktop=VOS,1280x1024 "$bin/VOS.exe" &
vos=$!
sleep "${VOS_SCREENSHOT_DELAY:-8}"
mkdir -p "$(dirname "$shot")"
xwd -root -silent | convert xwd:- "$shot"
echo "screenshot: $shot"
kill "$vos" 2>/dev/null
wait "$vos" 2>/dev/null
exit 0
