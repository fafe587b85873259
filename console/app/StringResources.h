#pragma once
// The console's string source: texts of the language module's string table,
// converted to 8-bit text once and kept for the life of the program.

#include <windows.h>

#include "handles/WinHandles.h"

#include <map>
#include <memory>
#include <string>

class string_resources {
public:
    constexpr string_resources() = default;
    virtual ~string_resources();

    string_resources(const string_resources&) = delete;
    string_resources& operator=(const string_resources&) = delete;

    // The text of a string-table id, or null when no module is ready, the id has no
    // text, or the lookup failed. The pointer stays valid for the life of the object.
    // Safe to call from any thread.
    const char* GetString(int id) const noexcept;

protected:
    // The module the texts come from and whether it is ready; set by the derived
    // class under the exclusive lock.
    HMODULE m_module = nullptr;
    bool m_ready = false;
    mutable SRWLOCK m_lock = SRWLOCK_INIT;

private:
    const char* Lookup(int id) const;

    // Built on the first insertion, so a global string source needs no dynamic
    // initialisation and is ready before any other static object asks for a text.
    mutable std::unique_ptr<std::map<int, char*>> m_texts;
};

class auto_string_resources : public string_resources {
public:
    constexpr auto_string_resources() = default;
    ~auto_string_resources() override;

    // Loads the module once; later calls do nothing. Throws std::invalid_argument
    // for a null path and std::bad_alloc when the module does not load. A bare name
    // is looked for in the program's folder and the system folder only.
    void Load(const char* path);

    bool IsReady() const noexcept;
    // The module's handle (null before a successful Load): the resource instance of
    // the console's windows.
    HMODULE ModuleHandle() const noexcept;
    std::string ModulePath() const;

private:
    std::string m_path;
    // Freed before the base's texts go, which may point into it.
    handles::Module m_library;
};

// The program's one string source. It is constant-initialised, so it exists before
// any dynamically initialised object and is destroyed after all of them.
auto_string_resources& StringSource() noexcept;

// Text of an id from the program's string source; null as GetString.
const char* AppString(int id) noexcept;

// The same text for messages, captions and panes, which show nothing rather than
// fail when the module has no such string: empty where AppString is null.
const char* AppText(int id) noexcept;

// Loads the language module at the given full path into the program's string
// source. True when a module is loaded; throws as auto_string_resources::Load.
bool LoadLanguageModule(const char* fullPath);
