#!/usr/bin/env bash
# binfmt-i386.sh add|remove: lets the kernel run 32-bit x86 programs through
# qemu-i386-static, so that Wine's 32-bit loader can start. The kernel here refuses
# 32-bit ELF by itself; the entry concerns 32-bit x86 ELF files only and leaves every
# 64-bit program alone.
#
# "add" prints "added" when it made the entry, or "present" when an entry of that
# name was already there (made by someone else; "remove" must then be skipped).
# "remove" deletes the entry. The caller removes what it added on every way out.
set -euo pipefail
mountpoint=/proc/sys/fs/binfmt_misc
entry=$mountpoint/qemu-i386
interpreter=/usr/bin/qemu-i386-static
# ELF, 32-bit, little-endian, version 1, executable or shared object, machine 386.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

case ${1:-} in
  add)
    [[ -x $interpreter ]] || { echo "binfmt-i386: $interpreter is missing" >&2; exit 1; }
    if [[ ! -e $mountpoint/register ]]; then
      mount -t binfmt_misc binfmt_misc "$mountpoint"
    fi
    if [[ -e $entry ]]; then
      echo present
      exit 0
    fi
    # F: the interpreter is opened now, so it works whatever root the program sees.
    printf '%s' ":qemu-i386:M::$magic:$mask:$interpreter:F" > "$mountpoint/register"
    echo added
    ;;
  remove)
    [[ -e $entry ]] && echo -1 > "$entry"
    exit 0
    ;;
  *)
    echo "usage: binfmt-i386.sh add|remove" >&2
    exit 2
    ;;
esac
