#include "suite/sample_snapin/SampleFault.h"

#include <stdexcept>

namespace sample {

__attribute__((noinline)) void FaultWriting(UINT value)
{
    // An address the compiler cannot see through, so the write really happens.
    volatile UINT_PTR address = 0x10 + (value & 0);
    *reinterpret_cast<volatile int*>(address) = static_cast<int>(value);
    throw std::logic_error("unreachable");
}

} // namespace sample
