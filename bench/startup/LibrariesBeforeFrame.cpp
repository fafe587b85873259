// The bare program with the console's libraries: the same system libraries loaded
// (the version 6 common controls through the same manifest, COM, the shell), the
// common controls' classes registered and COM entered, as the console does first.
// What it adds to the bare program is the loading Wine does for any program built on
// those libraries. Built with VOS_BENCH_SIGN_IN it then signs in as the bare program
// signing in does: the least a console on these libraries that checks its user's
// password can come to.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "bench/startup/BeforeFrame.h"
#ifdef VOS_BENCH_SIGN_IN
#include "suite/privilege/PasswordHash.h"
#endif

namespace {

// Reached through the table of imports, so each library is loaded with the program;
// kept though nothing reads it (unkept, the optimizer dropped it and those imports
// with it).
[[gnu::used]] void* const kImported[] = {reinterpret_cast<void*>(&PathFileExistsA),
                                         reinterpret_cast<void*>(&ShellExecuteA),
                                         reinterpret_cast<void*>(&GetFileVersionInfoSizeA),
                                         reinterpret_cast<void*>(&UuidCreate), reinterpret_cast<void*>(&GradientFill)};

} // namespace

void BeforeFrame()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_COOL_CLASSES};
    InitCommonControlsEx(&controls);
    CoInitialize(nullptr);
#ifdef VOS_BENCH_SIGN_IN
    privilege::VerifyUnknownUser("start-up bench");
#endif
}
