#!/usr/bin/env bash
# check-prepare.sh: runs the prepare steps of the run command (scripts/prepare.d/)
# into a scratch Wine prefix, on a PATH with nothing but the system's own tools, and
# checks what they left: each COM class and the snap-in entry name the built files,
# and a step whose file is missing fails without registering anything. One line per
# check; exits non-zero when any fails. Needs the win64 build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix="$root/build/win64/prepare-check-prefix"
rm -rf "$prefix"
trap 'rm -rf "$prefix" "$prefix.first-user"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" \
  env PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  bash "$root/scripts/with-wine.sh" "$prefix" bash "$root/scripts/lib/check-prepare-inside.sh" "$root/build/win64/bin"
