/*
 * Writes a change to many computers one at a time and reports where it stopped. Run calls write
 * for each index and shows progress once there are kProgressFrom computers. It stops at the first
 * failure, at a cancel, or when the window has gone. Describe makes a message only when a failure
 * or a cancel cut the run short, and Tell shows that message through TellStoreRefusal.
 */
#include "console/computers/MassChange.h"

#include <cstdio>
#include <memory>

#include "console/app/FormattedText.h"
#include "console/app/LongJob.h"
#include "console/app/UserPrompt.h"

namespace {

constexpr char kCaption[] = "Computer Manager";

} // namespace

MassChangeOutcome CMassChange::Run(const std::vector<std::string>& computers,
                                   const std::function<HRESULT(size_t)>& write)
{
    MassChangeOutcome outcome;
    outcome.total = computers.size();
    const LongJob job;
    std::unique_ptr<ui::JobProgress> progress;
    if (computers.size() >= kProgressFrom)
        progress = m_site.ShowProgress(m_window, static_cast<int>(computers.size()));
    for (size_t i = 0; i < computers.size(); ++i) {
        if (progress != nullptr) {
            // Each turn lets the thread's messages through: Cancel, and a close of
            // the window, arrive here.
            progress->SetText(computers[i].c_str());
            // The window is checked before Cancel, so a closed window is reported as gone rather
            // than as cancelled.
            if (!m_stillOn()) {
                outcome.windowGone = true;
                break;
            }
            if (progress->IsCancelled()) {
                outcome.cancelled = true;
                break;
            }
        }
        // A failed write leaves done at the failed computer's index, and that computer becomes
        // stoppedAt.
        const HRESULT hr = write(i);
        if (FAILED(hr)) {
            outcome.failure = hr;
            break;
        }
        ++outcome.done;
        if (progress != nullptr)
            progress->Step();
    }
    progress.reset();
    // With 10 computers and a failure at the fourth, done = 3 and stoppedAt = computers[3]. The
    // window is checked again here because a run without progress never checked it in the loop.
    if (outcome.done < outcome.total) {
        outcome.stoppedAt = computers[outcome.done];
        if (!outcome.windowGone && !m_stillOn())
            outcome.windowGone = true;
    }
    return outcome;
}

std::string CMassChange::Describe(const MassChangeOutcome& outcome, const MassChangeTexts& texts,
                                  const std::string& lead)
{
    if (outcome.done >= outcome.total || outcome.windowGone)
        return "";
    const char* computer = outcome.stoppedAt.c_str();
    if (outcome.cancelled)
        return lead + FormattedText(texts.cancelled, outcome.done, outcome.total, computer);
    const unsigned long error = static_cast<unsigned long>(outcome.failure);
    if (outcome.done == 0)
        return lead + FormattedText(texts.refusedFirst, outcome.total, computer, error);
    return lead + FormattedText(texts.refused, outcome.done, outcome.total, computer, error);
}

void CMassChange::Tell(const MassChangeOutcome& outcome, const MassChangeTexts& texts, const std::string& lead)
{
    TellStoreRefusal(m_window, Describe(outcome, texts, lead));
}

void TellStoreRefusal(HWND owner, const std::string& text)
{
    if (!text.empty())
        Prompt().Tell(owner, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}
