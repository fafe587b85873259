// A program whose access violation no handler takes: the 32-bit checks run it to see
// that such a process ends at once in their Wine prefix, with the fault's code, and
// that no debugger is started for it.
#include <windows.h>

int main()
{
    // An address the compiler cannot see through, so the write really happens.
    volatile UINT_PTR address = 0x10;
    *reinterpret_cast<volatile int*>(address) = 1;
    return 0;
}
