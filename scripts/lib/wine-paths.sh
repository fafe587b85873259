# Sourced by the run scripts: conversions between this machine's paths and the
# Windows paths a Wine prefix sees. Wine's own winepath runs as a Windows program
# (Debian puts no winepath on the PATH); it needs WINEPREFIX set and is cheapest
# with a wineserver already running (with-wine.sh).

wine64_bin=/usr/lib/wine/wine64

# windows_path <unix path>: prints the Windows form (for instance Z:\work\...);
# fails, printing nothing, when Wine gives no drive path for it.
windows_path() {
  local path
  path=$("$wine64_bin" winepath -w "$1" 2>/dev/null | tr -d '\r') || return 1
  [[ $path =~ ^[A-Za-z]:\\ ]] || return 1
  printf '%s\n' "$path"
}

# unix_path <windows path>: the file on this machine that a Windows path names.
unix_path() {
  local path
  path=$("$wine64_bin" winepath -u "$1" 2>/dev/null | tr -d '\r') || return 1
  [[ $path == /* ]] || return 1
  printf '%s\n' "$path"
}
