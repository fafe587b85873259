#pragma once
// The file copy with its small modeless window "File Copy Status": copies a list of
// files between a local folder and the storage location, one after the other, shows
// the storage-side name of the file in work and the files done on a progress bar, and
// stops after the file in work when Cancel is pressed. It runs on the main thread
// and lets the thread's messages through between blocks and after each file; the
// owner window is disabled meanwhile, and a second copy asked for inside it (by a
// click that was queued before) copies nothing.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "console/transfers/FileCopyPair.h"
#include "console/transfers/FileTransfer.h"
#include "ui/Dialog.h"

struct IFileObjects;

// A file of the list that was not copied, named as the copy window shows it.
struct FileCopyProblem {
    std::string name;
    TransferResult result;
};

struct FileCopyOutcome {
    std::vector<std::string> copiedNames; // storage-side names, in list order
    bool cancelled = false;
    bool windowFailed = false;
    bool busy = false;                     // another copy was running: nothing was copied
    std::vector<FileCopyProblem> problems; // files that exist but failed, in list order
};

class CFileCopyDlg : public ui::Dialog {
public:
    // files: the console's file-objects server, asked for its storage per file.
    explicit CFileCopyDlg(IFileObjects* files) : m_files(files) {}

    // import: local files into the storage; otherwise storage files out to local
    // paths. Creates the window owned by owner, copies, destroys the window.
    FileCopyOutcome Run(bool import, const std::vector<FileCopyPair>& pairs, HWND owner);

    // The two directions; false when the copy was cancelled before the list's end.
    bool CopyIn(const std::vector<FileCopyPair>& pairs);
    bool CopyOut(const std::vector<FileCopyPair>& pairs);

    bool IsCancelled() const { return m_cancelled; }

    // A copy runs: its message dispatching still delivers clicks queued before its
    // owner was disabled, and nothing may start or end around it meanwhile.
    static bool IsAnyRunning();

    // An import of a file whose storage name `applies` to is first looked at by
    // check, and left out when check refuses it.
    void CheckContent(std::function<bool(const std::string& storageName)> applies, ContentCheck check)
    {
        m_checkApplies = std::move(applies);
        m_check = std::move(check);
    }

protected:
    bool onInit() override;
    bool onCommand(WORD id, WORD code, HWND control) override;
    bool onMessage(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    void onDestroyed() override;

private:
    bool CopyList(const std::vector<FileCopyPair>& pairs, bool import);
    void LetMessagesThrough(bool evenIfRecent);
    // Moves the bar to the files done and names the file in work, unless they were
    // shown within the pump interval.
    void ShowProgress(bool evenIfRecent);

    IFileObjects* m_files;
    HWND m_progress = nullptr;
    HWND m_fileLabel = nullptr;
    bool m_cancelled = false;
    DWORD m_lastPump = 0;
    std::size_t m_filesDone = 0;
    std::size_t m_filesShown = 0;
    const char* m_fileInWork = nullptr; // the storage-side name, in the caller's list
    const char* m_fileShown = nullptr;
    DWORD m_lastProgress = 0;
    FileCopyOutcome m_outcome;
    std::function<bool(const std::string&)> m_checkApplies;
    ContentCheck m_check;
};
