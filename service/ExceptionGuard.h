#pragma once
// The program's last line of defence: whatever goes wrong on the main thread, C++
// exception or processor fault, ends with one fixed message box and exit code 0.

namespace krcrepl {

using ProgramBody = int (*)(char* commandLine);

// Runs body on the calling thread. A C++ exception is caught here; a processor fault
// on this thread reaches the process's unhandled-exception filter, which shows the
// same message and ends the process with code 0. Faults on other threads are left
// to the system, as they would be without this guard.
int RunWithExceptionMessage(ProgramBody body, char* commandLine);

} // namespace krcrepl
