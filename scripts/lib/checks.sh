# Sourced by the check scripts: one PASS or FAIL line per check, and a count of the
# failures for the script's exit code.
failures=0

check() { # check <what> <command...>
  local what=$1
  shift
  if "$@"; then
    echo "PASS  $what"
  else
    echo "FAIL  $what"
    failures=$((failures + 1))
  fi
}

# has <text> <extended regular expression>
has() { grep -qE -- "$2" <<<"$1"; }

# checks_done <script name>: the closing line and exit code.
checks_done() {
  if ((failures)); then
    echo "$1: $failures check(s) failed" >&2
    exit 1
  fi
  echo "$1: all checks passed"
  exit 0
}
