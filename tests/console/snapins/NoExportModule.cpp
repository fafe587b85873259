// A DLL that loads but offers no snap-in export: the host must report it and free it.
#include <windows.h>

extern "C" __declspec(dllexport) int NotASnapin()
{
    return 0;
}
