#include "ui/WindowClass.h"

#include "ui/WindowImpl.h"

#include <map>
#include <mutex>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace ui {
namespace {

// The last bytes of each window's extra bytes: where WindowImpl keeps its object.
constexpr int kObjectSlotSize = sizeof(LONG_PTR);

// Registration happens from whichever thread first creates a window of a class, so the
// table is guarded; entries are never removed, so handed-out pointers stay valid.
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, WindowClass>& classesByName()
{
    static std::map<std::string, WindowClass> classes;
    return classes;
}

std::map<ATOM, const WindowClass*>& classesByAtom()
{
    static std::map<ATOM, const WindowClass*> classes;
    return classes;
}

const WindowClass* remember(WNDCLASSEXA& wc, WNDPROC baseProc)
{
    ATOM atom = RegisterClassExA(&wc);
    if (atom == 0)
        return nullptr;
    WindowClass& entry = classesByName()[wc.lpszClassName];
    entry.name = wc.lpszClassName;
    entry.atom = atom;
    entry.baseProc = baseProc;
    entry.instance = wc.hInstance;
    classesByAtom()[atom] = &entry;
    return &entry;
}

} // namespace

HINSTANCE thisModule()
{
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

const WindowClass* registerWindowClass(const char* name, UINT style, HBRUSH background, HCURSOR cursor, HICON icon,
                                       HICON smallIcon)
{
    std::lock_guard<std::mutex> guard(registryLock());
    auto found = classesByName().find(name);
    if (found != classesByName().end())
        return &found->second;

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = &WindowImpl::classProc;
    wc.cbWndExtra = kObjectSlotSize;
    wc.hInstance = thisModule();
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return remember(wc, &DefWindowProcA);
}

const WindowClass* registerSuperclass(const char* name, const char* baseName)
{
    std::lock_guard<std::mutex> guard(registryLock());
    auto found = classesByName().find(name);
    if (found != classesByName().end())
        return &found->second;

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExA(nullptr, baseName, &wc) && !GetClassInfoExA(thisModule(), baseName, &wc))
        return nullptr;
    WNDPROC baseProc = wc.lpfnWndProc;
    wc.lpfnWndProc = &WindowImpl::classProc;
    // The base class's bytes stay where its procedure reads them; ours come after.
    wc.cbWndExtra += kObjectSlotSize;
    wc.hInstance = thisModule();
    wc.lpszClassName = name;
    wc.lpszMenuName = nullptr;
    // A class that would be global in the base library stays private to our module.
    wc.style &= ~static_cast<UINT>(CS_GLOBALCLASS);
    return remember(wc, baseProc);
}

const WindowClass* findWindowClass(ATOM atom)
{
    std::lock_guard<std::mutex> guard(registryLock());
    auto found = classesByAtom().find(atom);
    return found == classesByAtom().end() ? nullptr : found->second;
}

} // namespace ui
