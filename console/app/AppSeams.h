#pragma once
// The few places where start-up waits on a person or creates an outside server go
// through these hooks, so that the console's own logic can run headless: a test
// answers the message boxes and can make a server's creation fail. The program
// itself never changes them.

#include <windows.h>

struct IFileObjects;
struct IPrivilegeObject;

struct AppSeams {
    // Same contract as MessageBoxA.
    int (*messageBox)(HWND owner, const char* text, const char* caption, UINT type);
    // Same contract as CoCreateInstance for the one class each creates.
    HRESULT (*createFileObjects)(IFileObjects** out);
    HRESULT (*createPrivilegeObject)(IPrivilegeObject** out);
};

// The hooks in force; the program's defaults until a test replaces them.
AppSeams& CurrentAppSeams();
// Restores the program's defaults.
void ResetAppSeams();

int AppMessageBox(HWND owner, const char* text, const char* caption, UINT type);
HRESULT CreateFileObjectsServer(IFileObjects** out);
HRESULT CreatePrivilegeServer(IPrivilegeObject** out);
