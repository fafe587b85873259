// Runs a body that fails in the way named on its command line inside KRCRepl's
// exception guard: "fault" touches an invalid address, "throw" throws a C++ exception,
// anything else returns 7. The guard's tests watch what the process shows and returns.
#include "service/ExceptionGuard.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

namespace {

// Kept out of the optimiser's sight so the faulting store really happens.
int* volatile invalidAddress = nullptr;

int Body(char* commandLine)
{
    if (std::strstr(commandLine, "fault") != nullptr) {
        *invalidAddress = 1;
        return 5;
    }
    if (std::strstr(commandLine, "throw") != nullptr)
        throw std::runtime_error("probe");
    return 7;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    return krcrepl::RunWithExceptionMessage(Body, commandLine);
}
