// The rows of one File Versions folder, read on a thread of their own: a folder of
// thousands of files takes seconds of file calls, and the console's windows must go
// on answering meanwhile. The names are gathered (searched, or taken from a snap-in's
// list) and sorted first, so the rows come in the order the list shows them and each
// one only needs appending.
//
// The window that started the fill gets `message` posted when rows wait to be taken
// (at most every 50 ms, and less often when taking them costs the window much), and
// once more when the fill has ended; it takes them with TakeRows on its own thread. Destroying the fill cancels it and waits for the thread, so no thread
// outlives it or posts to a window that is gone.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct FileVersionRow {
    std::string name;
    std::string stamp;
    std::string version;
};

struct FileVersionSource {
    // The folder the names lie in (the paths are the folder followed by the name).
    std::string folder;
    // With listed: the names to show; else the pattern to search, whose files are
    // shown, folders left out.
    bool listed = false;
    std::vector<std::string> names;
    std::string pattern;
};

// Where a fill stands, as its window shows it.
struct FileVersionProgress {
    // Unknown (0) until the names are gathered.
    std::size_t total = 0;
    std::size_t read = 0;
    bool ended = false;
    // Ended short of the last name because the fill was cancelled.
    bool cancelled = false;
    // Not 0 when the folder could not be searched: the system's error code.
    DWORD searchError = 0;
};

class FileVersionFill {
public:
    FileVersionFill(HWND window, UINT message, FileVersionSource source);
    ~FileVersionFill();
    FileVersionFill(const FileVersionFill&) = delete;
    FileVersionFill& operator=(const FileVersionFill&) = delete;

    // Starts the thread; false when it cannot start (the fill has then ended, with
    // nothing read).
    bool Start();
    // Stops the fill after the file it is reading and waits for its thread; the rows
    // read before stay to be taken.
    void Cancel();
    // The rows read since the last call, in list order, and where the fill stands.
    std::vector<FileVersionRow> TakeRows(FileVersionProgress& progress);
    // What taking the last rows in cost the window: the next rows wait twenty times as
    // long, so the list never takes more than a twentieth of the window's time.
    void TookRowsIn(DWORD milliseconds);

private:
    void Run();
    void GatherNames();
    void Add(FileVersionRow row);
    // Posts the message unless one waits already or one went out a moment ago; the
    // last one always goes.
    void Notify(bool last);
    void Stop();

    HWND m_window;
    UINT m_message;
    FileVersionSource m_source;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};
    // The fill's thread only: the search stopped at a cancel before its last name;
    // when the last message went out.
    bool m_searchCut = false;
    std::optional<DWORD> m_lastPost;
    std::atomic<DWORD> m_notifyGapMs;
    // Set while a posted message waits to be taken: one message stands for any number
    // of rows, so a fast thread does not flood the window's queue.
    std::atomic<bool> m_posted{false};

    std::mutex m_lock;
    std::vector<FileVersionRow> m_rows;
    FileVersionProgress m_progress;
};
