# Sourced by the run and check scripts (after wine-paths.sh): start Windows programs
# in one Wine virtual desktop and watch their windows with WindowProbe.exe, which
# runs in the same desktop and answers through a file.
#
# probe_setup <bin folder>   once, before the rest
# in_desktop <program> [args...]     starts a program in the desktop, in the background
# probe <verb> <class or caption> <seconds> [<passing class>]
#                            prints WindowProbe's answer (see WindowProbe.cpp)

# A virtual desktop draws the window frames itself: Xvfb has no window manager.
probe_desktop=/desktop=VOS,1280x1024

probe_setup() {
  probe_bin=$1
  probe_result=$(mktemp)
  probe_result_windows=$(windows_path "$probe_result") || {
    echo "window probe: no Windows path for $probe_result" >&2
    return 1
  }
}

in_desktop() {
  "$wine64_bin" explorer "$probe_desktop" "$@" >/dev/null 2>&1 &
}

probe() {
  local verb=$1 target=$2 seconds=$3 passing=${4:-}
  : > "$probe_result"
  in_desktop "$probe_bin/WindowProbe.exe" "$verb" "$target" "$seconds" "$probe_result_windows" ${passing:+"$passing"}
  local deadline=$((SECONDS + seconds + 30))
  while [[ ! -s $probe_result ]] && ((SECONDS < deadline)); do
    sleep 0.5
  done
  if [[ -s $probe_result ]]; then
    tr -d '\r' < "$probe_result"
  else
    printf 'timeout\tthe window probe gave no answer\n'
  fi
}

probe_cleanup() {
  rm -f "$probe_result"
}
