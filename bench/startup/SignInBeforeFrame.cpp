// The bare program that first signs in: the console cannot show its frame before the
// privilege server has checked the user's password, and the check derives a key at
// the iteration count of new hashes. This one does that same derivation, so that
// the least the console's start-up can come to stands beside it.
#include "bench/startup/BeforeFrame.h"
#include "suite/privilege/PasswordHash.h"

void BeforeFrame()
{
    privilege::VerifyUnknownUser("start-up bench");
}
