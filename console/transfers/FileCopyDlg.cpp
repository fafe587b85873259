#include "console/transfers/FileCopyDlg.h"

#include <commctrl.h>

#include "console/transfers/LocalFiles.h"
#include "console/app/LongJob.h"
#include "handles/ComPtr.h"
#include "outside/IFileObjects.h"
#include "outside/IFileWriteAbort.h"
#include "outside/language/ResourceIds.h"
#include "outside/language/dialogs/FileTransferControls.h"
#include "ui/MessageLoop.h"
#include "ui/ResourceModule.h"

namespace {

// Between blocks the window gets the thread's messages at this interval: often
// enough to stay responsive, rarely enough that a large file copies at the disk's
// pace rather than the message queue's.
constexpr DWORD kPumpIntervalMs = 15;

// Copies running on the main thread, one inside another's dispatching at most.
int g_runningCopies = 0;

class RunningCopy {
public:
    RunningCopy() { ++g_runningCopies; }
    ~RunningCopy() { --g_runningCopies; }
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;
};

// Re-enables the owner when the copy ends, on every path.
class OwnerDisabled {
public:
    explicit OwnerDisabled(HWND owner) : m_owner(owner)
    {
        if (m_owner && IsWindowEnabled(m_owner))
            EnableWindow(m_owner, FALSE);
        else
            m_owner = nullptr;
    }
    ~OwnerDisabled()
    {
        if (m_owner)
            EnableWindow(m_owner, TRUE);
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    HWND m_owner;
};

} // namespace

bool CFileCopyDlg::IsAnyRunning()
{
    return g_runningCopies > 0;
}

FileCopyOutcome CFileCopyDlg::Run(bool import, const std::vector<FileCopyPair>& pairs, HWND owner)
{
    m_outcome = {};
    if (IsAnyRunning()) {
        m_outcome.busy = true;
        return m_outcome;
    }
    const RunningCopy running;
    const LongJob job;
    if (!create(ui::resourceModule(), IDD_FILE_COPY, owner)) {
        m_outcome.windowFailed = true;
        return m_outcome;
    }
    // A 32-bit range: a list longer than 65,535 files still fills the bar once.
    SendMessageA(m_progress, PBM_SETRANGE32, 0, static_cast<LPARAM>(pairs.size()));
    SendMessageA(m_progress, PBM_SETPOS, 0, 0);
    ShowWindow(m_hWnd, SW_SHOW);
    m_cancelled = false;
    {
        OwnerDisabled ownerDisabled(owner);
        if (import)
            CopyIn(pairs);
        else
            CopyOut(pairs);
        // The owner comes back before the window goes, so activation returns to it.
    }
    end(0);
    return m_outcome;
}

bool CFileCopyDlg::CopyIn(const std::vector<FileCopyPair>& pairs)
{
    return CopyList(pairs, true);
}

bool CFileCopyDlg::CopyOut(const std::vector<FileCopyPair>& pairs)
{
    return CopyList(pairs, false);
}

bool CFileCopyDlg::CopyList(const std::vector<FileCopyPair>& pairs, bool import)
{
    const BlockPause pause = [this] { LetMessagesThrough(false); };
    TemporaryFolders temporaries;
    m_filesDone = 0;
    m_filesShown = 0;
    m_fileShown = nullptr;
    for (const FileCopyPair& pair : pairs) {
        const char* storageName = import ? pair.destination : pair.source;
        m_fileInWork = storageName;
        ShowProgress(false);

        TransferResult result = TransferResult::SourceFailed;
        IFileStorage* storage = nullptr;
        if (m_files && SUCCEEDED(m_files->GetFileStorage(&storage)) && storage) {
            if (import) {
                handles::ComPtr<IFileWriteAbort> abort;
                if (FAILED(m_files->QueryInterface(IID_IFileWriteAbort, abort.receiveVoid())))
                    abort.release();
                const bool checked = m_check && m_checkApplies && m_checkApplies(pair.destination);
                result = CopyToStorage(*storage, abort.get(), pair.source, pair.destination, pause,
                                       checked ? m_check : ContentCheck{});
            } else {
                result = CopyFromStorage(*storage, pair.source, pair.destination, pause, &temporaries);
            }
        } else {
            result = import ? TransferResult::DestinationFailed : TransferResult::SourceFailed;
        }

        if (result == TransferResult::Copied)
            m_outcome.copiedNames.emplace_back(storageName);
        else if (result != TransferResult::SourceMissing)
            m_outcome.problems.push_back({storageName, result});

        ++m_filesDone;
        if (m_filesDone == pairs.size())
            ShowProgress(true);
        LetMessagesThrough(true);
        if (m_cancelled) {
            m_outcome.cancelled = true;
            return false;
        }
    }
    return true;
}

void CFileCopyDlg::LetMessagesThrough(bool evenIfRecent)
{
    const DWORD now = GetTickCount();
    if (!evenIfRecent && now - m_lastPump < kPumpIntervalMs)
        return;
    m_lastPump = now;
    ShowProgress(false);
    // The program is being told to end: stop after the file in work.
    if (!ui::dispatchPendingMessages())
        m_cancelled = true;
}

void CFileCopyDlg::ShowProgress(bool evenIfRecent)
{
    // The bar and the label paint themselves at once on every change, which costs
    // more than copying a small file: a list of small files moves them at the pace
    // the eye can follow. A file that takes longer is named within the interval, by
    // the pause between its blocks.
    const DWORD now = GetTickCount();
    const bool barBehind = m_progress && m_filesShown != m_filesDone;
    const bool labelBehind = m_fileLabel && m_fileShown != m_fileInWork;
    if ((!barBehind && !labelBehind) || (!evenIfRecent && now - m_lastProgress < kPumpIntervalMs))
        return;
    m_lastProgress = now;
    if (labelBehind) {
        m_fileShown = m_fileInWork;
        SetWindowTextA(m_fileLabel, m_fileInWork);
    }
    if (barBehind) {
        m_filesShown = m_filesDone;
        SendMessageA(m_progress, PBM_SETPOS, static_cast<WPARAM>(m_filesDone), 0);
    }
}

bool CFileCopyDlg::onInit()
{
    m_progress = GetDlgItem(m_hWnd, IDC_COPY_PROGRESS);
    m_fileLabel = GetDlgItem(m_hWnd, IDC_COPY_FILE);
    return true;
}

void CFileCopyDlg::onDestroyed()
{
    m_progress = nullptr;
    m_fileLabel = nullptr;
}

bool CFileCopyDlg::onCommand(WORD id, WORD code, HWND)
{
    if (id == IDCANCEL && code == BN_CLICKED) {
        m_cancelled = true;
        return true;
    }
    return false;
}

bool CFileCopyDlg::onMessage(UINT msg, WPARAM, LPARAM, INT_PTR& result)
{
    // The window goes only when the copy ends; the close box and Alt+F4 do nothing.
    if (msg == WM_CLOSE) {
        result = TRUE;
        return true;
    }
    return false;
}
