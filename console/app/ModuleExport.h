#pragma once
// Functions the console takes from a system module at run time rather than
// linking them, because the module may be missing or too old to have them.

#include <windows.h>

// Looks up `name` in `library` and stores it in `fn`, typed as the function it is
// declared as. False, with `fn` null, when the module has no such export.
template <typename Fn> bool BindExport(HMODULE library, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return fn != nullptr;
}
