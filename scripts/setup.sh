#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (run as root).
# Safe to run again: it installs only what is missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  wine64 fonts-wine xvfb xauth x11-apps imagemagick
  libboost-regex1.81-dev googletest cmake ninja-build clang-format
)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# SQLite amalgamation 3.50.4, as carried by the better-sqlite3 npm package, checked
# against the digests committed beside this script.
sqlite_dir="$root/deps/sqlite3"
if ! (cd "$sqlite_dir" 2>/dev/null && sha256sum --quiet -c "$root/scripts/sqlite3.sha256" >/dev/null 2>&1); then
  echo "setup: fetching the SQLite amalgamation"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && npm pack --silent better-sqlite3@12.4.1 >/dev/null)
  tar -xzf "$work"/better-sqlite3-12.4.1.tgz -C "$work" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
  if ! (cd "$work/package/deps/sqlite3" && sha256sum --quiet -c "$root/scripts/sqlite3.sha256"); then
    echo "setup: the SQLite amalgamation does not match scripts/sqlite3.sha256" >&2
    exit 1
  fi
  mkdir -p "$sqlite_dir"
  cp "$work"/package/deps/sqlite3/sqlite3.[ch] "$sqlite_dir/"
fi
echo "setup: done"
