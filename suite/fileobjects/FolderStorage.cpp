#include "suite/fileobjects/FolderStorage.h"

#include <atomic>

#include "suite/fileobjects/Answers.h"
#include "suite/fileobjects/StorageNames.h"

namespace fileobjects {
namespace {

std::atomic<unsigned> g_temporaryCounter{0};

// Attempts at a free temporary name before a write gives up.
constexpr int kTemporaryAttempts = 16;

// Where an open file or folder is once every link on the way has been followed;
// empty when the system cannot tell. Asked in wide characters with room enough: the
// ANSI form asks the server twice, once for the length alone.
std::wstring FinalPath(HANDLE handle)
{
    wchar_t buffer[2 * MAX_PATH];
    const DWORD n = GetFinalPathNameByHandleW(handle, buffer, ARRAYSIZE(buffer), FILE_NAME_NORMALIZED);
    return n == 0 || n >= ARRAYSIZE(buffer) ? std::wstring() : std::wstring(buffer, n);
}

std::wstring FinalPathOf(const std::string& path)
{
    const handles::FileHandle handle(CreateFileA(path.c_str(), 0,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle)
        return {};
    return FinalPath(handle.get());
}

// Whether a final path lies inside the storage folder's final path.
bool IsInside(const std::wstring& folderFinal, const std::wstring& final)
{
    std::wstring folder = folderFinal;
    if (!folder.empty() && folder.back() != L'\\')
        folder.push_back(L'\\');
    return final.size() > folder.size() &&
        CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, final.c_str(), static_cast<int>(folder.size()),
                       folder.c_str(), static_cast<int>(folder.size())) == CSTR_EQUAL;
}

// True when the path, below the storage folder, runs through a reparse point (a
// symbolic link, a junction, a mount point) or is one: a name that follows it could
// read or write outside the folder.
bool PassesThroughReparsePoint(const std::string& folder, const std::string& path)
{
    for (std::size_t at = folder.size(); at <= path.size();) {
        std::size_t end = path.find('\\', at);
        if (end == std::string::npos)
            end = path.size();
        const DWORD attributes = GetFileAttributesA(path.substr(0, end).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

FolderStorage::OpenFile::~OpenFile()
{
    flush.reset(); // waits for a flush under way, which uses the file
    file.reset();  // before the delete: an open file cannot be deleted
    if (!temporary.empty())
        DeleteFileA(temporary.c_str());
}

FolderStorage::FolderStorage(std::string folder) : folder_(std::move(folder))
{
    if (!folder_.empty() && folder_.back() != '\\' && folder_.back() != '/')
        folder_.push_back('\\');
}

// Files still open when the storage goes are closed; writes in flight are dropped
// with their temporary files.
FolderStorage::~FolderStorage() = default;

HRESULT FolderStorage::Reserved0()
{
    return E_NOTIMPL;
}
HRESULT FolderStorage::Reserved6()
{
    return E_NOTIMPL;
}

HRESULT FolderStorage::ResolveName(const char* name, std::string& path) const
{
    auto resolved = ResolveStorageName(folder_, name);
    if (!resolved)
        return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    if (PassesThroughReparsePoint(folder_, *resolved))
        return E_ACCESSDENIED;
    path = std::move(*resolved);
    return S_OK;
}

HRESULT FolderStorage::Resolve(const char* name, std::string& path) const
{
    std::string resolved;
    if (HRESULT hr = ResolveName(name, resolved); FAILED(hr))
        return hr;
    // A link the system does not show as a reparse point (Wine's links to files) is
    // still followed by an open: what exists must end up inside the folder.
    if (GetFileAttributesA(resolved.c_str()) != INVALID_FILE_ATTRIBUTES && !LeadsInside(FinalPathOf(resolved)))
        return E_ACCESSDENIED;
    path = std::move(resolved);
    return S_OK;
}

bool FolderStorage::LeadsInside(const std::wstring& final) const
{
    if (final.empty())
        return false;
    // Where the folder itself lies is asked once, not at every open: under Wine that
    // costs an open and a close of the folder, more than reading a small file. A path
    // outside the folder as it was asks again, so a folder that moved since is judged
    // as it lies now.
    {
        std::lock_guard lock(folderFinalMutex_);
        if (!folderFinal_.empty() && IsInside(folderFinal_, final))
            return true;
    }
    const std::wstring folderFinal = FinalPathOf(folder_);
    std::lock_guard lock(folderFinalMutex_);
    folderFinal_ = folderFinal;
    return !folderFinal.empty() && IsInside(folderFinal, final);
}

HRESULT FolderStorage::CreateTemporary(OpenFile& open) const
{
    // In the folder's root and short: a temporary name beside a long target could
    // itself be too long, and the root is on the target's volume (no mount point
    // lies between them), so the final move stays a rename.
    const std::string prefix = folder_ + "~vos" + std::to_string(GetCurrentProcessId()) + "-";
    HRESULT hr = E_FAIL;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        open.temporary = prefix + std::to_string(++g_temporaryCounter) + ".tmp";
        open.file.reset(
            CreateFileA(open.temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (open.file)
            return S_OK;
        const DWORD error = GetLastError();
        hr = HRESULT_FROM_WIN32(error);
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    open.temporary.clear();
    return hr;
}

FolderStorage::OpenFile* FolderStorage::Find(HANDLE handle)
{
    auto it = files_.find(reinterpret_cast<UINT_PTR>(handle));
    return it == files_.end() ? nullptr : it->second.get();
}

HRESULT FolderStorage::Open(const char* name, DWORD access, HANDLE* handle)
{
    if (!handle)
        return E_POINTER;
    *handle = INVALID_HANDLE_VALUE;
    if (access != GENERIC_READ && access != GENERIC_WRITE)
        return E_INVALIDARG;
    // A read checks where the file it opened lies, which is what counts; checking the
    // name's file before as well would cost a small file's read twice over.
    std::string target;
    if (HRESULT hr = access == GENERIC_READ ? ResolveName(name, target) : Resolve(name, target); FAILED(hr))
        return hr;
    const std::string* path = &target;

    auto open = std::make_unique<OpenFile>();
    open->target = *path;
    if (access == GENERIC_READ) {
        // Others may read, replace or delete the file meanwhile: a move deletes its
        // source while it is still open.
        open->file.reset(CreateFileA(path->c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!open->file)
            return LastError();
        if (GetFileAttributesA(path->c_str()) & FILE_ATTRIBUTE_DIRECTORY)
            return E_ACCESSDENIED;
        // The file that was opened, not the one that was checked: a link put in its place
        // meanwhile is caught here.
        if (!LeadsInside(FinalPath(open->file.get())))
            return E_ACCESSDENIED;
    } else {
        // A read-only file is refused as opening it for writing would be: the rename at
        // Close would replace it under Wine and fail on Windows only after the write.
        const DWORD attributes = GetFileAttributesA(path->c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
            return E_ACCESSDENIED;
        open->writing = true;
        if (HRESULT hr = CreateTemporary(*open); FAILED(hr))
            return hr;
        open->flush = std::make_unique<EarlyFlush>(open->file.get());
    }

    std::lock_guard lock(mutex_);
    const UINT_PTR token = nextToken_;
    nextToken_ += 4;
    files_.emplace(token, std::move(open));
    *handle = reinterpret_cast<HANDLE>(token);
    return S_OK;
}

HRESULT FolderStorage::Read(HANDLE handle, void* buffer, DWORD size, DWORD* count)
{
    if (count)
        *count = 0;
    if (!count || (!buffer && size))
        return E_POINTER;
    std::lock_guard lock(mutex_);
    OpenFile* open = Find(handle);
    if (!open)
        return E_HANDLE;
    if (open->writing)
        return E_ACCESSDENIED;
    auto* out = static_cast<BYTE*>(buffer);
    DWORD total = 0;
    while (total < size) {
        DWORD got = 0;
        if (!ReadFile(open->file.get(), out + total, size - total, &got, nullptr))
            return LastError();
        if (got == 0)
            break;
        total += got;
    }
    *count = total;
    return S_OK;
}

HRESULT FolderStorage::Write(HANDLE handle, const void* data, DWORD size)
{
    std::lock_guard lock(mutex_);
    OpenFile* open = Find(handle);
    if (!open)
        return E_HANDLE;
    if (!open->writing)
        return E_ACCESSDENIED;
    if (open->failed)
        return E_FAIL;
    if (!data && size) {
        open->failed = true;
        return E_POINTER;
    }
    const BYTE* in = static_cast<const BYTE*>(data);
    DWORD total = 0;
    while (total < size) {
        DWORD put = 0;
        if (!WriteFile(open->file.get(), in + total, size - total, &put, nullptr) || put == 0) {
            open->failed = true;
            return LastError();
        }
        total += put;
    }
    open->flush->Wrote(total);
    return S_OK;
}

HRESULT FolderStorage::Close(HANDLE handle)
{
    std::unique_ptr<OpenFile> open;
    {
        std::lock_guard lock(mutex_);
        auto it = files_.find(reinterpret_cast<UINT_PTR>(handle));
        if (it == files_.end())
            return E_HANDLE;
        open = std::move(it->second);
        files_.erase(it);
    }
    if (!open->writing)
        return S_OK; // the destructor closes it
    if (open->failed)
        return E_FAIL; // the destructor drops the temporary file, unflushed

    // On the disk before it replaces the stored file, so that a power cut never
    // leaves half a file in its place.
    if (const DWORD flushed = open->flush->Finish(); flushed != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(flushed);
    open->file.reset();
    if (!MoveFileExA(open->temporary.c_str(), open->target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastError();
    open->temporary.clear();
    return S_OK;
}

HRESULT FolderStorage::AbortWrite(HANDLE handle)
{
    std::lock_guard lock(mutex_);
    auto it = files_.find(reinterpret_cast<UINT_PTR>(handle));
    if (it == files_.end())
        return E_HANDLE;
    if (!it->second->writing)
        return E_ACCESSDENIED;
    files_.erase(it); // the OpenFile's destructor closes and deletes the temporary file
    return S_OK;
}

HRESULT FolderStorage::Delete(const char* name)
{
    std::string path;
    if (HRESULT hr = Resolve(name, path); FAILED(hr))
        return hr;
    return DeleteFileA(path.c_str()) ? S_OK : LastError();
}

HRESULT FolderStorage::GetFileSize(const char* name, DWORD* size)
{
    if (!size)
        return E_POINTER;
    std::string path;
    if (HRESULT hr = Resolve(name, path); FAILED(hr))
        return hr;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return LastError();
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return E_ACCESSDENIED;
    if (data.nFileSizeHigh)
        return HRESULT_FROM_WIN32(ERROR_ARITHMETIC_OVERFLOW);
    *size = data.nFileSizeLow;
    return S_OK;
}

} // namespace fileobjects
