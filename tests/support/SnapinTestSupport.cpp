/*
 * Supports the snap-in host tests by writing registry values for copies of the sample snap-in and
 * their per-instance configuration, recording what the host asks of its site, and reading the
 * snap-ins' shared request log. Registrations go under the machine key and configuration under one
 * subkey per instance of the user key, both through SetValue, which does nothing when the key
 * cannot be opened. The log path reaches the snap-ins through an environment variable set while a
 * SampleSnapins object lives.
 */
#include "tests/support/SnapinTestSupport.h"

#include "handles/WinHandles.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace snapin_test {

namespace {

constexpr char kSnapinKey[] = "SOFTWARE\\Kestrane\\VOS\\SnapIns";
constexpr char kConfigKey[] = "Software\\Kestrane\\SampleSnapin";

// Opens or creates the key with full access; on failure the handle is reset so the caller's
// emptiness check sees no key.
handles::RegKey CreateKey(HKEY root, const std::string& path)
{
    handles::RegKey key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.receive(), nullptr) !=
        ERROR_SUCCESS)
        key.reset();
    return key;
}

void SetValue(HKEY root, const std::string& path, const char* name, DWORD type, const void* data, DWORD size)
{
    const handles::RegKey key = CreateKey(root, path);
    if (!key)
        return;
    RegSetValueExA(key.get(), name, 0, type, static_cast<const BYTE*>(data), size);
}

} // namespace

// Every band is recorded and accepted, so the host never sees a refusal.
bool RecordingSite::AddSideBarBand(const char* name, HWND child, SnapinRecord* record)
{
    bands.push_back({name, child, record});
    return true;
}

HRESULT RecordingSite::CreateFileObjects(IFileObjects** out)
{
    // Counted before the choice, so tests see failed attempts as well as those that reached the
    // real server.
    ++creations;
    if (realServers)
        return SnapinHostSite::CreateFileObjects(out);
    *out = nullptr;
    return E_FAIL;
}

// Refuses every interface and clears the out pointer.
HRESULT STDMETHODCALLTYPE FakePrivileges::QueryInterface(REFIID, void** out)
{
    *out = nullptr;
    return E_NOINTERFACE;
}

// logPath_ is built from folder_ here, which works because folder_ is declared before logPath_;
// reordering the members would read an unbuilt folder.
SampleSnapins::SampleSnapins() : logPath_(folder_.file("requests.log"))
{
    SetEnvironmentVariableA("VOS_SAMPLE_SNAPIN_LOG", logPath_.c_str());
    // Passing null deletes the variable from this process's environment, so a value left in it
    // does not reach the snap-ins loaded here.
    SetEnvironmentVariableA("VOS_SAMPLE_SNAPIN_KEY", nullptr);
}

SampleSnapins::~SampleSnapins()
{
    SetEnvironmentVariableA("VOS_SAMPLE_SNAPIN_LOG", nullptr);
}

std::string SampleSnapins::Add(const std::string& instance, const std::string& valueName)
{
    const std::string path = PathOf(instance);
    // FALSE lets the copy overwrite an earlier one of the same instance; the path is registered
    // and returned whether or not the copy succeeded.
    CopyFileA((vos_test::BinFolder() + "\\SampleSnapin.dll").c_str(), path.c_str(), FALSE);
    Register(valueName.empty() ? instance : valueName, path);
    return path;
}

void SampleSnapins::Register(const std::string& valueName, const std::string& data)
{
    // The size counts the terminating null, so "a.dll" is stored as 6 bytes.
    RegisterRaw(valueName, data.c_str(), static_cast<DWORD>(data.size() + 1));
}

// Raw bytes and size let a test store REG_SZ data with no terminator or of odd length.
void SampleSnapins::RegisterRaw(const std::string& valueName, const void* data, DWORD size)
{
    SetValue(HKEY_LOCAL_MACHINE, kSnapinKey, valueName.c_str(), REG_SZ, data, size);
}

void SampleSnapins::Set(const std::string& instance, const char* name, DWORD value)
{
    SetValue(HKEY_CURRENT_USER, std::string(kConfigKey) + "\\" + instance, name, REG_DWORD, &value, sizeof value);
}

void SampleSnapins::SetText(const std::string& instance, const char* name, const std::string& value)
{
    SetValue(HKEY_CURRENT_USER, std::string(kConfigKey) + "\\" + instance, name, REG_SZ, value.c_str(),
             static_cast<DWORD>(value.size() + 1));
}

// Each value is followed by a null, then one more null ends the list: {"a","bc"} gives
// "a\0bc\0\0", 6 bytes, and an empty list a single null.
void SampleSnapins::SetList(const std::string& instance, const char* name, const std::vector<std::string>& values)
{
    std::string data;
    for (const std::string& value : values) {
        data += value;
        data.push_back('\0');
    }
    data.push_back('\0');
    SetValue(HKEY_CURRENT_USER, std::string(kConfigKey) + "\\" + instance, name, REG_MULTI_SZ, data.data(),
             static_cast<DWORD>(data.size()));
}

std::vector<std::string> SampleSnapins::TakeLog()
{
    std::vector<std::string> lines;
    {
        std::ifstream file(logPath_, std::ios::binary);
        std::string line;
        while (std::getline(file, line)) {
            // Binary mode keeps the CR of CRLF lines, stripped here.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
    }
    DeleteFileA(logPath_.c_str());
    return lines;
}

TestWindow::TestWindow(const char* title)
{
    static const char kClass[] = "VOS snap-in test window";
    WNDCLASSA windowClass = {};
    // The class is registered once per process; later windows find it and reuse it.
    if (!GetClassInfoA(GetModuleHandleA(nullptr), kClass, &windowClass)) {
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClass;
        RegisterClassA(&windowClass);
    }
    // this goes as the creation parameter that Proc stores on WM_NCCREATE.
    window_ = CreateWindowExA(0, kClass, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleA(nullptr), this);
}

TestWindow::~TestWindow()
{
    if (window_)
        DestroyWindow(window_);
}

std::string TestWindow::Title() const
{
    char buffer[1024] = {};
    GetWindowTextA(window_, buffer, sizeof buffer);
    return buffer;
}

LRESULT CALLBACK TestWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive before WM_NCCREATE find no stored pointer, so self is null for them.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_CLOSE) {
        if (self && self->onClose)
            self->onClose(self->closeContext);
        // Returning 0 without DefWindowProcA keeps the window alive; only the destructor destroys
        // it.
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<std::string> Lines(std::initializer_list<const char*> lines)
{
    return std::vector<std::string>(lines.begin(), lines.end());
}

} // namespace snapin_test
