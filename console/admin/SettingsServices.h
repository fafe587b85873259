#pragma once
// What the storage-location and replication windows take from the console: its two
// outside servers, the caption of its boxes, its log and its per-user registry
// values. The console fills it from the application object (AppSettingsServices.h),
// a test from objects of its own, so the windows open without the whole program.

#include <windows.h>

#include <functional>
#include <string>

struct IFileObjects;
struct IPrivilegeObject;

struct SettingsServices {
    IFileObjects* fileObjects = nullptr;
    IPrivilegeObject* privileges = nullptr;
    std::string title;
    std::function<void(const char* line)> log;
    // Values of HKCU "SOFTWARE\Kestrane\VOS"; true only on success.
    std::function<bool(const char* name, void* buffer, DWORD size)> readUserValue;
    std::function<bool(const char* name, const void* data, DWORD size)> writeUserValue;
    // True when the value is gone afterwards, also when there was none.
    std::function<bool(const char* name)> deleteUserValue;

    void Log(const char* line) const;
    // A 4-byte number; 0 when it is absent or cannot be read.
    DWORD ReadUserNumber(const char* name) const;
    // A text of at most size - 1 characters, always ending inside the buffer; empty
    // when absent.
    std::string ReadUserText(const char* name, DWORD size) const;
    bool WriteUserNumber(const char* name, DWORD value) const;
    // The text with its NUL.
    bool WriteUserText(const char* name, const std::string& text) const;
    bool DeleteUserValue(const char* name) const;
};
