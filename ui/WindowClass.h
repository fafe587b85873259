// Window classes whose windows are served by WindowImpl objects: plain classes of our
// own, and superclasses that take a system class's data but our procedure. Each class
// ends its window extra bytes with a pointer-sized slot that holds the window's object.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    // What a window of this class gets for the messages its object leaves alone:
    // DefWindowProcA for our own classes, the base class's procedure for a superclass.
    WNDPROC baseProc = nullptr;
    HINSTANCE instance = nullptr;
};

// The module this code is linked into (an EXE or a DLL alike).
HINSTANCE thisModule();

// Registered once per process; a second call with the same name answers the first
// registration. nullptr when Windows refuses the class.
const WindowClass* registerWindowClass(const char* name, UINT style, HBRUSH background, HCURSOR cursor,
                                       HICON icon = nullptr, HICON smallIcon = nullptr);

// Superclass of a registered class (system or common control; the common controls must
// be initialised first). Keeps the base class's styles, extra bytes, cursor and brush.
const WindowClass* registerSuperclass(const char* name, const char* baseName);

// The class of one of our windows by its atom, nullptr for any other class.
const WindowClass* findWindowClass(ATOM atom);

} // namespace ui
