#!/usr/bin/env bash
# check-binaries.sh [build folder...]: reads back what the built programs carry, for
# each build given (default: build/win64 and build/win32):
#  - VOS.exe: the manifest (no elevation, common controls 6), its own English menu
#    104 with the Group popup's placeholder, accelerators 104 and the string table;
#  - one version resource in VOS.exe, KRCRepl.exe and the stand-in DLLs;
#  - KRCRepl.exe needs no compiler runtime DLL beside it.
# One line per check; exits non-zero when any fails.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
builds=("$@")
((${#builds[@]})) || builds=("$root/build/win64" "$root/build/win32")
source "$root/scripts/lib/checks.sh"

# The resources of a PE file as resource-script text.
resources() { "$windres" -J coff -i "$1" -O rc 2>/dev/null; }

for build in "${builds[@]}"; do
  bin="$build/bin"
  case $(basename "$build") in
    win32) triplet=i686-w64-mingw32 ;;
    *) triplet=x86_64-w64-mingw32 ;;
  esac
  windres=$triplet-windres
  objdump=$triplet-objdump
  tag=$(basename "$build")
  if [[ ! -f $bin/VOS.exe ]]; then
    check "$tag: VOS.exe is built" false
    continue
  fi

  vos=$(resources "$bin/VOS.exe")
  manifest=$(sed -n '/24 \/\* RT_MANIFEST \*\//,/^END/p' <<<"$vos")
  check "$tag VOS.exe: manifest asks for no elevation" has "$manifest" 'requestedExecutionLevel level="+asInvoker"'
  check "$tag VOS.exe: manifest asks for common controls 6" \
    has "$manifest" 'name="+Microsoft\.Windows\.Common-Controls"+ version="+6\.0\.0\.0"'
  menu=$(sed -n '/^104 MENU/,/^END/p' <<<"$vos")
  check "$tag VOS.exe: its own menu 104 has five popups" \
    test "$(grep -cE '^  POPUP "&(File|Group|Network|Window|Help)"' <<<"$menu")" -eq 5
  check "$tag VOS.exe: the Group popup holds the single placeholder 40010" \
    has "$(sed -n '/POPUP "&Group"/,/^  END/p' <<<"$menu" | grep -c MENUITEM)" '^1$'
  check "$tag VOS.exe: placeholder item 40010" has "$menu" 'MENUITEM "Groups", 40010'
  check "$tag VOS.exe: accelerators 104" has "$vos" '^104 ACCELERATORS'
  check "$tag VOS.exe: string table" has "$vos" '^STRINGTABLE'

  for file in VOS.exe KRCRepl.exe fileobjects.dll privilege.dll SampleSnapin.dll qv6eng.dll; do
    if [[ ! -f $bin/$file ]]; then
      check "$tag $file: is built" false
      continue
    fi
    res=$(resources "$bin/$file")
    check "$tag $file: version resource with a file version" \
      has "$res" 'VALUE "FileVersion", "[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+"'
    check "$tag $file: exactly one version resource" test "$(grep -c 'VERSIONINFO' <<<"$res")" -eq 1
  done

  check "$tag KRCRepl.exe: needs no compiler runtime DLL" \
    bash -c "! $objdump -p '$bin/KRCRepl.exe' | grep -iE 'DLL Name: (libgcc|libstdc|libwinpthread)'"
done

checks_done check-binaries
