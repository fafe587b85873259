#include "console/app/StringResources.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// String-table blocks are looked up in the user's default language, so a module
// that carries several languages answers in the user's.
constexpr WORD kStringLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
constexpr int kStringsPerBlock = 16;

class SharedLock {
public:
    explicit SharedLock(SRWLOCK& lock) : m_lock(lock) { AcquireSRWLockShared(&m_lock); }
    ~SharedLock() { ReleaseSRWLockShared(&m_lock); }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    SRWLOCK& m_lock;
};

class ExclusiveLock {
public:
    explicit ExclusiveLock(SRWLOCK& lock) : m_lock(lock) { AcquireSRWLockExclusive(&m_lock); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&m_lock); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SRWLOCK& m_lock;
};

using HeapText = std::unique_ptr<char[]>;

// Converts one string-table entry from the module; null when the entry is missing,
// empty or does not convert.
HeapText LoadEntry(HMODULE module, int id)
{
    HRSRC info = FindResourceExA(module, RT_STRING, MAKEINTRESOURCEA(id / kStringsPerBlock + 1), kStringLanguage);
    if (!info)
        return nullptr;
    HGLOBAL block = LoadResource(module, info);
    if (!block)
        return nullptr;
    const auto* entry = static_cast<const WCHAR*>(LockResource(block));
    if (!entry)
        return nullptr;
    const DWORD blockSize = SizeofResource(module, info);
    const WCHAR* const end = entry + blockSize / sizeof(WCHAR);

    // Each entry is a 16-bit length followed by that many UTF-16 characters.
    for (int index = 0; index < id % kStringsPerBlock; ++index) {
        if (entry >= end)
            return nullptr;
        entry += 1 + *entry;
    }
    if (entry >= end || *entry == 0 || entry + 1 + *entry > end)
        return nullptr;
    const int length = *entry;
    const WCHAR* const chars = entry + 1;

    const int size = WideCharToMultiByte(CP_OEMCP, 0, chars, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return nullptr;
    HeapText text(new char[size + 1]);
    std::memset(text.get(), 0, size + 1);
    if (WideCharToMultiByte(CP_OEMCP, 0, chars, length, text.get(), size, nullptr, nullptr) <= 0)
        return nullptr;
    return text;
}

// Callers show what() of the exception a failed load throws; std::bad_alloc carries
// no text of its own, so the text rides on a derived class.
class LoadFailure : public std::bad_alloc {
public:
    const char* what() const noexcept override;
};

const char* LoadFailure::what() const noexcept
{
    return "Error: Unable to load resource dll.";
}

constinit auto_string_resources g_stringSource;

} // namespace

string_resources::~string_resources()
{
    if (!m_texts)
        return;
    for (auto& entry : *m_texts)
        delete[] entry.second;
}

const char* string_resources::GetString(int id) const noexcept
{
    try {
        return Lookup(id);
    } catch (...) {
        return nullptr;
    }
}

const char* string_resources::Lookup(int id) const
{
    if (id < 1)
        return nullptr;
    HMODULE module = nullptr;
    {
        SharedLock lock(m_lock);
        if (!m_ready)
            return nullptr;
        if (m_texts) {
            const auto found = m_texts->find(id);
            if (found != m_texts->end())
                return found->second;
        }
        module = m_module;
    }
    if (!module)
        return nullptr;

    // Converted outside the lock; when two threads race for the same id the first
    // insertion wins and the other copy is dropped.
    HeapText text = LoadEntry(module, id);
    if (!text)
        return nullptr;
    ExclusiveLock lock(m_lock);
    if (!m_texts)
        m_texts = std::make_unique<std::map<int, char*>>();
    const auto [position, inserted] = m_texts->try_emplace(id, text.get());
    if (inserted)
        text.release();
    return position->second;
}

auto_string_resources::~auto_string_resources() = default;

void auto_string_resources::Load(const char* path)
{
    ExclusiveLock lock(m_lock);
    if (m_ready)
        return;
    if (!path)
        throw std::invalid_argument("Invalid resource module name pointer passed to load function.");
    // A bare name is looked for beside the program and among the system's modules,
    // never in the current folder, where anybody could have put a module of that
    // name.
    HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module)
        throw LoadFailure();
    m_path = path;
    m_library.reset(module);
    m_module = module;
    m_ready = true;
}

bool auto_string_resources::IsReady() const noexcept
{
    SharedLock lock(m_lock);
    return m_ready;
}

HMODULE auto_string_resources::ModuleHandle() const noexcept
{
    SharedLock lock(m_lock);
    return m_module;
}

std::string auto_string_resources::ModulePath() const
{
    SharedLock lock(m_lock);
    return m_path;
}

auto_string_resources& StringSource() noexcept
{
    return g_stringSource;
}

const char* AppString(int id) noexcept
{
    return g_stringSource.GetString(id);
}

const char* AppText(int id) noexcept
{
    const char* text = AppString(id);
    return text ? text : "";
}

bool LoadLanguageModule(const char* fullPath)
{
    g_stringSource.Load(fullPath);
    return g_stringSource.IsReady();
}
