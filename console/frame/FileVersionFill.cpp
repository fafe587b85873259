#include "console/frame/FileVersionFill.h"

#include <algorithm>
#include <utility>

#include "console/frame/FileVersionInfo.h"
#include "handles/WinHandles.h"

namespace {

// Rows are handed over at most this often: a window whose queue always holds a posted
// message never gets to its input or its painting, which come after posted messages.
constexpr DWORD kNotifyEveryMs = 50;
// The window's cost of a handover is mostly the list's count change, which under
// Wine redraws its scroll bar at once: 15 to 40 ms whatever the rows. Under Wine that
// time is not the window's alone: the fill's file calls wait for the same server
// meanwhile, so the fill is slowed by about what the handovers cost, and a gap of
// twenty times that cost keeps the slowing near a twentieth.
constexpr DWORD kNotifyGapPerCost = 20;

// The order of the list: by name, without regard to case, as the user's locale sorts.
bool NameBefore(const std::string& a, const std::string& b)
{
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
}

FileVersionRow ReadRow(const std::string& folder, const std::string& name)
{
    std::string path;
    const bool fits = JoinFolderAndName(folder, name, path);
    return {name, fits ? FileTimeStampText(path) : kFileNotFoundText, fits ? FileVersionText(path) : kNotAvailableText};
}

} // namespace

FileVersionFill::FileVersionFill(HWND window, UINT message, FileVersionSource source)
    : m_window(window), m_message(message), m_source(std::move(source)), m_notifyGapMs(kNotifyEveryMs)
{
}

FileVersionFill::~FileVersionFill()
{
    Stop();
}

bool FileVersionFill::Start()
{
    try {
        m_thread = std::thread([this] { Run(); });
        return true;
    } catch (const std::exception&) {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_progress.ended = true;
        return false;
    }
}

void FileVersionFill::Cancel()
{
    Stop();
}

void FileVersionFill::Stop()
{
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

std::vector<FileVersionRow> FileVersionFill::TakeRows(FileVersionProgress& progress)
{
    // Cleared before the rows are taken: rows added after this are posted again.
    m_posted = false;
    const std::lock_guard<std::mutex> hold(m_lock);
    progress = m_progress;
    return std::exchange(m_rows, {});
}

void FileVersionFill::TookRowsIn(DWORD milliseconds)
{
    m_notifyGapMs = std::max(kNotifyEveryMs, milliseconds * kNotifyGapPerCost);
}

void FileVersionFill::Run()
{
    GatherNames();
    for (const std::string& name : m_source.names) {
        if (m_cancel)
            break;
        Add(ReadRow(m_source.folder, name));
    }
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_progress.ended = true;
        m_progress.cancelled = m_cancel && (m_searchCut || m_progress.read < m_progress.total);
    }
    Notify(true);
}

void FileVersionFill::GatherNames()
{
    std::vector<std::string>& names = m_source.names;
    if (!m_source.listed) {
        names.clear();
        WIN32_FIND_DATAA found{};
        const handles::FindHandle search(FindFirstFileA(m_source.pattern.c_str(), &found));
        // A pattern that matches nothing is an empty folder, not a failure.
        const DWORD error = search ? 0 : GetLastError();
        if (search) {
            do {
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                    names.emplace_back(found.cFileName);
            } while (!(m_searchCut = m_cancel.load()) && FindNextFileA(search.get(), &found));
        }
        if (error != 0 && error != ERROR_FILE_NOT_FOUND) {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_progress.searchError = error;
        }
    }
    std::stable_sort(names.begin(), names.end(), NameBefore);
    const std::lock_guard<std::mutex> hold(m_lock);
    m_progress.total = names.size();
}

void FileVersionFill::Add(FileVersionRow row)
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_rows.push_back(std::move(row));
        ++m_progress.read;
    }
    Notify(false);
}

void FileVersionFill::Notify(bool last)
{
    const DWORD now = GetTickCount();
    // The first rows go at once, so the window shows at once that something happens.
    if (!last && m_lastPost.has_value() && now - *m_lastPost < m_notifyGapMs)
        return;
    if (!m_posted.exchange(true)) {
        m_lastPost = now;
        PostMessageA(m_window, m_message, 0, 0);
    }
}
