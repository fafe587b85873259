#!/usr/bin/env bash
# run-win32-checks.sh: runs the shipped 32-bit build for real and checks it end to
# end: KRCRepl's service from a folder with a blank in its path, the stand-in COM
# servers and VOS.exe up to its main frame and back, its processor faults, the
# computer-list store, the password hashes, and how a crashing 32-bit process ends.
# One PASS or FAIL line per step, a closing line per check, and a summary; non-zero
# when a step failed or a check did not run to its end (scripts/win32/checks.sh).
#
# Wine's 32-bit loader runs natively when the kernel runs 32-bit programs. A kernel
# without that support gets qemu-i386 user-mode emulation instead, registered with
# the kernel for 32-bit x86 programs for this run only and removed again on every
# way out; some checks cannot run under it, and the output says which. Installs what
# it needs when it is missing (run as root), builds what is not built, and keeps its
# Wine prefix in build/win32/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

install_missing() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "win32: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
install_missing wine32:i386

bash scripts/build.sh win64 win32

if [[ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]]; then
  mode=emulated
  echo "win32: 32-bit programs run through an emulator that someone else registered; left as found"
elif /usr/lib/wine/wine --version >/dev/null 2>&1; then
  mode=native
  echo "win32: the kernel runs 32-bit programs itself"
else
  install_missing qemu-user-static
  [[ $(bash scripts/win32/binfmt-i386.sh add) == added ]]
  trap 'bash scripts/win32/binfmt-i386.sh remove' EXIT
  # An interrupted run ends through the EXIT trap too.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  mode=emulated
  echo "win32: the kernel runs no 32-bit program; they run under qemu-i386 for this run"
fi

started=$(date +%s)
rc=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash scripts/win32/checks.sh "$root/build/win32/wineprefix" "$mode" || rc=$?
echo "win32: $(($(date +%s) - started)) s in all"
exit $rc
