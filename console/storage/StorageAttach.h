#pragma once
// The attach of "Network Configuration" and the move that its OK makes: a location
// the user chose is tested on objects of its own (connection, user file, sign-in),
// and only then the console's own objects move there. The user's sign-in is kept
// for the move alone and wiped as soon as it is done with.

#include <windows.h>

#include <string>

#include "outside/PrivilegeTypes.h"

class ConsoleServices;

// A box of the storage settings, owned by owner, with the arrow cursor back first.
int StorageSettingsBox(ConsoleServices& console, HWND owner, const char* text, UINT type);
// " (error 0x8007000E)": the code as the storage settings' messages end with it.
std::string ErrorCodeText(HRESULT error);

class StorageAttach {
public:
    explicit StorageAttach(ConsoleServices& console) : m_console(console) {}
    ~StorageAttach() { Forget(); }
    StorageAttach(const StorageAttach&) = delete;
    StorageAttach& operator=(const StorageAttach&) = delete;

    // Tests the location and signs the last user in there (prompt is the sign-in's
    // text), telling every failure in a box owned by owner. True when it is
    // attached; *interval is then its update interval.
    bool Test(HWND owner, DWORD type, const std::string& location, const std::string& prompt, bool fullTest,
              DWORD* interval);
    // Moves the console to the attached location. On failure the user is told what
    // was left where, and asked to sign in again when the move cost the sign-in.
    // Either way a new attach is needed before the next move.
    bool Move(HWND owner);
    // An edit after the attach: the location is not moved to.
    void Drop() { m_attached = false; }
    bool Attached() const { return m_attached; }
    // Wipes the user's sign-in.
    void Forget() { SecureZeroMemory(&m_signedInUser, sizeof m_signedInUser); }

private:
    void SignInAgain(HWND owner);
    int Box(HWND owner, const char* text, UINT type) const { return StorageSettingsBox(m_console, owner, text, type); }

    ConsoleServices& m_console;
    bool m_attached = false;
    DWORD m_type = 0;
    std::string m_location;
    SignedInUser m_signedInUser{};
};
