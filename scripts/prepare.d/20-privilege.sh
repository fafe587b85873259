#!/usr/bin/env bash
# 20-privilege.sh <bin folder>: makes the privilege-server stand-in ready for VOS in
# the current Wine prefix (run inside with-wine.sh by launch-vos.sh, after
# 10-fileobjects.sh). Registers privilege.dll through its own registrar and, when
# the console's storage location has no console users yet, gives it its first user
# with privsetup.exe.
#
# The first user (who holds every privilege) comes from the environment:
#   VOS_FIRST_USER           user name, default "Admin" (the name the console offers
#                            at its first sign-in)
#   VOS_FIRST_USER_PASSWORD  password, 6 to 22 characters; there is no default:
#                            when it is not set, no user is made here and the
#                            console asks for the first user at its first sign-in
# A location that already has users keeps them. Unattended runs can answer the sign-in dialog with
#   VOS_PRIVILEGE_SCRIPT="ok:<user>:<password>"
set -uo pipefail
bin=$1
wine=/usr/lib/wine/wine64
dll="$bin/privilege.dll"
setup="$bin/privsetup.exe"

for file in "$dll" "$setup"; do
  if [[ ! -f $file ]]; then
    echo "20-privilege: $file is missing; build the targets privilege and privsetup first" >&2
    exit 1
  fi
done

if ! $wine regsvr32 /s "$(winepath -w "$dll")"; then
  echo "20-privilege: registering $dll failed" >&2
  exit 1
fi
echo "20-privilege: registered $(basename "$dll")"

if [[ -z ${VOS_FIRST_USER_PASSWORD:-} ]]; then
  echo "20-privilege: no first-user password given; VOS asks for the first user at its first sign-in"
  exit 0
fi
user=${VOS_FIRST_USER:-Admin}
# The password travels in the environment only, never on a command line.
if ! $wine "$setup" "$user"; then
  echo "20-privilege: the first console user could not be made; VOS will ask for one at sign-in" >&2
fi
exit 0
