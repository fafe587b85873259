#!/usr/bin/env bash
# The whole test run on a fresh machine: set-up, both builds, the checks of the built
# files, then every test under wine64 in one Xvfb session, then the run command's
# prepare steps in a scratch prefix. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/check-layout.sh
bash scripts/check-format.sh
bash scripts/build.sh win64 win32
bash scripts/check-binaries.sh build/win64 build/win32
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash scripts/with-wine.sh "$root/build/win64/wineprefix" \
  ctest --test-dir build/win64 --output-on-failure --timeout 600 -j "$(nproc)"
bash scripts/check-prepare.sh
