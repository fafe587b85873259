#include "console/admin/LocalFiles.h"

namespace {

constexpr char kTemporaryPrefix[] = "vos";

} // namespace

bool LocalFile::Close()
{
    if (m_handle == INVALID_HANDLE_VALUE)
        return true;
    const bool closed = CloseHandle(m_handle) != FALSE;
    m_handle = INVALID_HANDLE_VALUE;
    return closed;
}

TemporaryFileFor::TemporaryFileFor(const std::string& destination) : m_destination(destination)
{
    // Beside the destination, so the final move stays on one volume and replaces
    // the file in one step.
    const std::string::size_type slash = destination.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "." : destination.substr(0, slash + 1);
    char path[MAX_PATH] = {};
    if (GetTempFileNameA(folder.c_str(), kTemporaryPrefix, 0, path) == 0)
        return;
    m_path = path;
    // Nobody else may write it or take it over while the copy fills it.
    m_file.Reset(CreateFileA(path, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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
    if (!MoveFileExA(m_path.c_str(), m_destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    m_path.clear();
    return true;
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
