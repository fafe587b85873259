/*
 * Provides the shared test helpers: unique names for folders and keys, the folder of the binaries,
 * calls into a DLL's own registration entries, recursive folder removal, error texts and a search
 * of the calling thread's windows. Unique names combine a tag, the process id and a process-wide
 * counter; TempFolder retries with the next number when a name is taken, and TestRegistryKey
 * clears whatever an earlier run left under its name.
 */
#include "tests/support/TestSupport.h"

#include "handles/WinHandles.h"

#include <atomic>
#include <stdexcept>

namespace vos_test {
namespace {

// Atomic so that names made on different threads of one process never share a number.
std::atomic<unsigned> g_counter{0};

std::string UniqueName(const std::string& tag)
{
    // Pre-increment makes the first name end in 1, e.g. "vos-1234-1".
    return tag + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++g_counter);
}

// Returns the Win32 error as an HRESULT when the DLL will not load or lacks the entry, else
// whatever the entry returns; the cast through void* turns GetProcAddress's pointer into the
// entry's type.
HRESULT CallRegistrar(const std::string& dllPath, const char* entry)
{
    const handles::Module lib(LoadLibraryA(dllPath.c_str()));
    if (!lib)
        return HRESULT_FROM_WIN32(GetLastError());
    using Registrar = HRESULT(STDAPICALLTYPE*)();
    auto fn = reinterpret_cast<Registrar>(reinterpret_cast<void*>(GetProcAddress(lib.get(), entry)));
    if (!fn)
        return HRESULT_FROM_WIN32(GetLastError());
    return fn();
}

} // namespace

std::string BinFolder()
{
    char buffer[MAX_PATH];
    // n is the length without the null when the value fits, or the size needed when it does not,
    // so n >= sizeof buffer falls back to the program's own folder.
    DWORD n = GetEnvironmentVariableA("VOS_BIN_DIR", buffer, sizeof buffer);
    std::string folder;
    if (n > 0 && n < sizeof buffer) {
        folder = buffer;
        // CTest hands over a Unix path; Wine maps the root file system to Z:.
        if (!folder.empty() && folder[0] == '/') {
            folder = "Z:" + folder;
            for (char& c : folder)
                if (c == '/')
                    c = '\\';
        }
    } else {
        n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
        folder.assign(buffer, n);
        // Cuts from the last separator, removing the program's file name; a path with no separator
        // becomes empty.
        folder.erase(folder.find_last_of("\\/") == std::string::npos ? 0 : folder.find_last_of("\\/"));
    }
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

HRESULT RegisterComServer(const std::string& dllPath)
{
    return CallRegistrar(dllPath, "DllRegisterServer");
}

HRESULT UnregisterComServer(const std::string& dllPath)
{
    return CallRegistrar(dllPath, "DllUnregisterServer");
}

TempFolder::TempFolder(const std::string& tag)
{
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp)
        throw std::runtime_error("no temporary folder");
    std::string base(temp, n);
    // The temporary path ends in a backslash, removed so path() has none.
    while (!base.empty() && base.back() == '\\')
        base.pop_back();
    for (;;) {
        path_ = base + "\\" + UniqueName(tag);
        if (CreateDirectoryA(path_.c_str(), nullptr))
            return;
        // A taken name only moves the counter on and tries the next one; any other failure throws.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create " + path_ + ": " + LastErrorText());
    }
}

TempFolder::~TempFolder()
{
    RemoveFolderTree(path_);
}

bool RemoveFolderTree(const std::string& path)
{
    WIN32_FIND_DATAA data;
    const handles::FindHandle find(FindFirstFileA((path + "\\*").c_str(), &data));
    if (find) {
        do {
            const std::string name = data.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string full = path + "\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveFolderTree(full);
            } else {
                // Clearing attributes such as read-only lets DeleteFileA remove the file; failures
                // below are ignored, and only the top folder's removal decides the result.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(find.get(), &data));
    }
    // True also when the folder did not exist to begin with.
    return RemoveDirectoryA(path.c_str()) || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

TestRegistryKey::TestRegistryKey(const std::string& tag) : subkey_("Software\\VOS Tests\\" + UniqueName(tag))
{
    // Wine reuses process ids: a key left by a crashed run of an earlier test program
    // may carry this name, and its values must not leak into this test.
    RegDeleteTreeA(HKEY_CURRENT_USER, subkey_.c_str());
    // Registry calls return their error rather than setting the last error, so rc is what
    // LastErrorText is given.
    LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, subkey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key_.receive(), nullptr);
    if (rc != ERROR_SUCCESS)
        throw std::runtime_error("cannot create HKCU\\" + subkey_ + ": " + LastErrorText(rc));
}

TestRegistryKey::~TestRegistryKey()
{
    // The key is closed before the tree is deleted.
    key_.reset();
    RegDeleteTreeA(HKEY_CURRENT_USER, subkey_.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, subkey_.c_str());
}

std::string LastErrorText(DWORD error)
{
    handles::LocalMemory text;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<char*>(text.receive()), 0, nullptr);
    // text holds the buffer FormatMessageA allocates; an unknown code gives "error <n>", and the
    // trailing line break of the system text is removed below.
    std::string result = n ? std::string(static_cast<const char*>(text.get()), n) : "error " + std::to_string(error);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r'))
        result.pop_back();
    return result;
}

std::vector<HWND> ThreadWindowsTitled(const std::string& title)
{
    struct Search {
        const std::string& title;
        std::vector<HWND> found;
    } search{title, {}};
    // The lambda captures nothing so it converts to the enumeration callback; the search travels
    // through the LPARAM, and returning TRUE keeps the enumeration going.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            // Titles are read into 256 chars, so a title of 256 or more characters is truncated
            // and never matches.
            char text[256] = "";
            GetWindowTextA(window, text, sizeof text);
            if (s->title == text)
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace vos_test
