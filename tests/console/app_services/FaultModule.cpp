// A separate module whose functions fault on purpose; the crash tests reach them
// only through pointers from GetProcAddress.
#include <windows.h>

#include <string>

extern "C" {

__declspec(dllexport) void FaultWrite(int* target)
{
    *static_cast<volatile int*>(target) = 1;
}

__declspec(dllexport) int FaultRead(const int* source)
{
    return *static_cast<const volatile int*>(source);
}

// Faults with objects alive in its own frame; the guard still catches it.
__declspec(dllexport) int FaultWithLocals(int* target)
{
    std::string text = "a text long enough to live on the heap rather than inline";
    text += std::to_string(GetCurrentThreadId());
    *static_cast<volatile int*>(target) = static_cast<int>(text.size());
    return static_cast<int>(text.size());
}

} // extern "C"
