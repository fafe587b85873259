#include "console/transfers/LocalFiles.h"

#include <atomic>

#include "console/transfers/LeftoverFolders.h"
#include "console/transfers/TemporaryNames.h"

namespace {

constexpr int kTemporaryAttempts = 64;

std::atomic<unsigned> g_temporaryCounter{0};

// Room left after folder for a name that still fits in MAX_PATH.
std::size_t RoomAfter(const std::string& folder)
{
    return folder.size() >= MAX_PATH - 1 ? 0 : MAX_PATH - 1 - folder.size();
}

unsigned NameSeed()
{
    return GetTickCount() ^ (GetCurrentProcessId() << 12);
}

// A private folder is made only where it and a full temporary name inside it fit
// with room to spare; a deeper folder keeps its temporaries beside the destination.
constexpr std::size_t kRoomForPrivateFolder = 64;

} // namespace

bool LocalFile::Close()
{
    // Closed here rather than by the owner, whose close answers nothing: the copy
    // must hear of a close that fails.
    const HANDLE handle = m_handle.release();
    return handle == INVALID_HANDLE_VALUE || CloseHandle(handle) != FALSE;
}

TemporaryFolders::~TemporaryFolders()
{
    for (auto& [destinationFolder, place] : m_places) {
        if (place.folder == destinationFolder)
            continue;
        place.hold.reset();
        RemoveDirectoryA(place.folder.c_str());
    }
}

const std::string& TemporaryFolders::For(const std::string& destinationFolder)
{
    const auto known = m_places.find(destinationFolder);
    if (known != m_places.end())
        return known->second.folder;
    // Before this export's own folder is made, so that none of its own is ever
    // taken for a leftover.
    RemoveLeftoverFolders(destinationFolder);
    Place& place = m_places[destinationFolder];
    std::string& folder = place.folder;
    folder = destinationFolder;
    const std::size_t room = RoomAfter(destinationFolder);
    if (room < kRoomForPrivateFolder)
        return folder;
    const unsigned seed = NameSeed();
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const std::string path = destinationFolder + TemporaryName(room, seed + ++g_temporaryCounter * 7919u);
        if (CreateDirectoryA(path.c_str(), nullptr)) {
            // Held before it is marked: a hidden folder of this name that nobody holds
            // is a leftover to any export that starts meanwhile.
            place.hold = HoldPrivateFolder(path);
            if (!place.hold) {
                RemoveDirectoryA(path.c_str());
                break;
            }
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
            folder = path + "\\";
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    return folder;
}

TemporaryFileFor::TemporaryFileFor(const std::string& destination, TemporaryFolders* temporaries)
    : m_destination(destination)
{
    // On the destination's volume, so the final move replaces the file in one step.
    const std::string::size_type slash = destination.find_last_of("\\/");
    const std::string destinationFolder = slash == std::string::npos ? ".\\" : destination.substr(0, slash + 1);
    if (temporaries) {
        const std::string& folder = temporaries->For(destinationFolder);
        // A private folder taken away meanwhile leaves the destination's own folder.
        if (Create(folder) || folder == destinationFolder)
            return;
    }
    Create(destinationFolder);
}

bool TemporaryFileFor::Create(const std::string& folder)
{
    const std::size_t room = RoomAfter(folder);
    if (room == 0)
        return false;
    const unsigned seed = NameSeed();
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
        const std::string path = folder + TemporaryName(room, seed + ++g_temporaryCounter * 7919u);
        // Nobody else may write it or take it over while the copy fills it.
        m_file.Reset(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (m_file.IsOpen()) {
            m_path = path;
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return false;
    }
    return false;
}

TemporaryFileFor::~TemporaryFileFor()
{
    m_file.Close();
    if (!m_path.empty())
        DeleteFileA(m_path.c_str());
}

bool TemporaryFileFor::Commit()
{
    // Closed, not flushed to the disk: once the close succeeds the system holds every
    // byte, as after a plain copy of the file, and waiting for the disk as well would
    // cost a large file several times its copy.
    if (!m_file.IsOpen() || !m_file.Close())
        return false;
    // A new file is moved in without looking for an old one first: under Wine each
    // look for a name that is not there reads the whole folder.
    if (!MoveFileExA(m_path.c_str(), m_destination.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
            return false;
        // A file its owner marked read-only is not replaced, as opening it for writing
        // would not be; the move over it would succeed under Wine.
        const DWORD attributes = GetFileAttributesA(m_destination.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
            return false;
        if (!MoveFileExA(m_path.c_str(), m_destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return false;
    }
    m_path.clear();
    return true;
}

StagingFile::StagingFile()
{
    char folder[MAX_PATH] = {};
    char path[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH || !GetTempFileNameA(folder, kTemporaryPrefix, 0, path))
        return;
    m_path = path;
    // Not shared, and gone with the handle even when the program ends without
    // cleaning up: the file may hold settings the user did not mean to leave there.
    m_file.Reset(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

StagingFile::~StagingFile()
{
    m_file.Close();
    // GetTempFileName made the file; when it never opened, nothing deletes it else.
    if (!m_path.empty())
        DeleteFileA(m_path.c_str());
}

bool StagingFile::Rewind()
{
    return IsOpen() && SetFilePointer(m_file.Get(), 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

GatheredWrites::GatheredWrites(HANDLE file, DWORD capacity)
    : m_file(file), m_capacity(capacity), m_buffer(std::make_unique<BYTE[]>(capacity))
{
}

BYTE* GatheredWrites::Room(DWORD size)
{
    if (size > m_capacity)
        return nullptr;
    if (m_capacity - m_held < size && !Flush())
        return nullptr;
    return m_buffer.get() + m_held;
}

bool GatheredWrites::Flush()
{
    if (m_held == 0)
        return true;
    DWORD written = 0;
    const bool whole = WriteFile(m_file, m_buffer.get(), m_held, &written, nullptr) && written == m_held;
    m_held = 0;
    return whole;
}
