// The sample snap-in's deliberate processor fault, for tests of how the console
// handles one: a write to address 0x10, an access violation.
#pragma once

#include <windows.h>

namespace sample {

[[noreturn]] void FaultWriting(UINT value);

} // namespace sample
