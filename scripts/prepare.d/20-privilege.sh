#!/usr/bin/env bash
# 20-privilege.sh <bin folder>: makes the privilege-server stand-in ready for VOS in
# the current Wine prefix (run inside with-wine.sh by launch-vos.sh, after
# 10-fileobjects.sh). Registers privilege.dll through its own registrar, checks that
# the class now points at that file and, when the console's storage location has no
# console users yet, gives it its first user with privsetup.exe.
#
# The first user (who holds every privilege) comes from the environment:
#   VOS_FIRST_USER           user name, default "Admin" (the name the console offers
#                            at its first sign-in)
#   VOS_FIRST_USER_PASSWORD  password, 6 to 22 characters; there is no default:
#                            when it is not set, no user is made here and the
#                            console asks for the first user at its first sign-in
# A location that already has users keeps them. Unattended runs can answer the
# sign-in dialog with VOS_PRIVILEGE_SCRIPT="ok:<user>:<password>".
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../lib/prepare-steps.sh"
bin=$1
step=20-privilege

require_file "$step" "$bin/privsetup.exe" privsetup
register_com_server "$step" "$bin/privilege.dll" '{07BE01B0-6637-478B-8E9E-26A02BBFDA15}'
echo "$step: registered privilege.dll"

if [[ -z ${VOS_FIRST_USER_PASSWORD:-} ]]; then
  echo "$step: no first-user password given; VOS asks for the first user at its first sign-in"
  exit 0
fi
user=${VOS_FIRST_USER:-Admin}
# The password travels in the environment only, never on a command line.
"$wine64_bin" "$bin/privsetup.exe" "$user" || prepare_fail "$step" "the first console user could not be made"
