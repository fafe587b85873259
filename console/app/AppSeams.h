#pragma once
// The places where start-up creates an outside server go through these hooks, so that
// the console's own logic can run headless: a test can hand in its own servers or
// make their creation fail. The program itself never changes them. (What waits on a
// person goes through UserPrompt.h.)

#include <windows.h>

struct IFileObjects;
struct IPrivilegeObject;

struct AppSeams {
    // Same contract as CoCreateInstance for the one class each creates.
    HRESULT (*createFileObjects)(IFileObjects** out);
    HRESULT (*createPrivilegeObject)(IPrivilegeObject** out);
};

// The hooks in force; the program's defaults until a test replaces them.
AppSeams& CurrentAppSeams();
// Restores the program's defaults.
void ResetAppSeams();

HRESULT CreateFileObjectsServer(IFileObjects** out);
HRESULT CreatePrivilegeServer(IPrivilegeObject** out);
