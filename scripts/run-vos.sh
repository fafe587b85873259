#!/usr/bin/env bash
# Set-up, 64-bit build, then VOS under Wine. Without a display it runs under Xvfb and
# writes a screenshot to build/win64/screenshots/vos.png.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh win64
prefix="$root/build/win64/vos-prefix"
if [[ -n ${DISPLAY:-} ]]; then
  bash scripts/with-wine.sh "$prefix" bash scripts/launch-vos.sh
else
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash scripts/with-wine.sh "$prefix" bash scripts/launch-vos.sh --screenshot "$root/build/win64/screenshots/vos.png"
fi
