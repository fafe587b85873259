# Run by run-bench.sh inside with-wine.sh: puts the prefix's programs into Wine's
# virtual desktop, then runs the benchmark named by the arguments.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/lib/wine-paths.sh"
bin="$root/build/win64/bin"
explorer='HKCU\Software\Wine\Explorer'

# The desktop reads the setting when it starts, and with-wine.sh has started it: a
# prefix that gets the setting now starts its wineserver again.
if ! "$wine64_bin" reg query "$explorer" /v Desktop >/dev/null 2>&1; then
  "$wine64_bin" reg add "$explorer" /v Desktop /d Default /f >/dev/null
  "$wine64_bin" reg add "$explorer\\Desktops" /v Default /d 1280x1024 /f >/dev/null
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
  /usr/lib/wine/wineserver -p
  "$wine64_bin" wineboot >/dev/null 2>&1
fi

name=$1
shift
if [[ $name == startup ]]; then
  exec bash "$root/scripts/launch-vos.sh" --bench-startup "${1:-3}"
fi
cd "$bin"
VOS_BIN_DIR=$bin exec "$wine64_bin" "$bin/$name.exe" "$@"
