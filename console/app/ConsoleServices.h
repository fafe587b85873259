#pragma once
// What the console's windows and commands take from the application object: its two
// outside servers, the signed-in user, the caption of its boxes, its main window, its
// log and its per-user registry values. CVOSApp is the one real implementation; a test
// hands in tests/support/FakeConsole.h, so every window opens without the program.

#include <windows.h>

#include <string>

#include "console/app/RegistryValues.h"

struct IFileObjects;
struct IPrivilegeObject;

class ConsoleServices {
public:
    virtual ~ConsoleServices() = default;

    // The outside servers; null until start-up created them.
    virtual IFileObjects* FileObjects() = 0;
    virtual IPrivilegeObject* Privileges() = 0;
    // Caption of the console's boxes.
    virtual std::string Title() = 0;
    // The signed-in console user; empty when nobody is signed in.
    virtual std::string UserName() = 0;
    // The console's main frame; null before it is made and after it is gone.
    virtual HWND MainWindow() = 0;
    // One information line of the console's log.
    virtual void Log(const char* line) = 0;

    // Values of HKCU "SOFTWARE\Kestrane\VOS" (written as REG_BINARY); true only on
    // success.
    virtual bool ReadUserValue(const char* name, void* buffer, DWORD size) = 0;
    virtual bool WriteUserValue(const char* name, const void* data, DWORD size) = 0;
    // True when the value is gone afterwards, also when there was none.
    virtual bool DeleteUserValue(const char* name) = 0;
    // A value whole, whatever its length, and with its own type, so that a change
    // undone puts back exactly what was there.
    virtual RegistryRead ReadWholeUserValue(const char* name, RegistryValueCopy& value) = 0;
    virtual bool RestoreUserValue(const char* name, const RegistryValueCopy& value) = 0;

    // Writes the privilege data back to the storage location; true on success.
    virtual bool SavePrivilegeData() = 0;

    // Typed forms of the user values.
    // A 4-byte number; 0 when it is absent or cannot be read.
    DWORD ReadUserNumber(const char* name);
    // A text of at most size - 1 characters, always ending inside the buffer; empty
    // when absent.
    std::string ReadUserString(const char* name, DWORD size);
    bool WriteUserNumber(const char* name, DWORD value);
    // The text with its NUL.
    bool WriteUserString(const char* name, const std::string& text);

protected:
    ConsoleServices() = default;
    ConsoleServices(const ConsoleServices&) = default;
    ConsoleServices& operator=(const ConsoleServices&) = default;
};
