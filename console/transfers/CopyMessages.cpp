/*
 * Gathers file names, each with a reason, into one warning box. ShowLeftOutFiles collects the rows
 * the build left out, ShowCopyProblems collects the failed copies with their result text, and
 * ShowList turns either list into capped text under a heading.
 */
#include "console/transfers/CopyMessages.h"

#include <string>
#include <utility>
#include <vector>

#include "console/app/UserPrompt.h"

namespace {

constexpr char kMoreFormat[] = "\n... and %d more.";

// One line per file, at most kMostFilesListed of them, so that a long list still
// fits a message box.
void ShowList(HWND owner, const char* caption, const char* heading,
              const std::vector<std::pair<std::string, const char*>>& files)
{
    if (files.empty())
        return;
    std::string text = heading;
    text += "\n";
    int shown = 0;
    for (const auto& [name, reason] : files) {
        if (shown == kMostFilesListed)
            break;
        text += "\n" + name + ": " + reason;
        ++shown;
    }
    // With 25 files, 20 lines are listed and "... and 5 more." ends the text.
    if (static_cast<int>(files.size()) > shown) {
        char more[64] = {};
        wsprintfA(more, kMoreFormat, static_cast<int>(files.size()) - shown);
        text += more;
    }
    Prompt().Tell(owner, text.c_str(), caption, MB_OK | MB_ICONWARNING);
}

} // namespace

void ShowLeftOutFiles(HWND owner, const char* caption, const CopyListBuild& build, const char* unsafeReason)
{
    // Refused rows come first with their own reasons, then unsafe names with unsafeReason, then
    // paths that are too long.
    std::vector<std::pair<std::string, const char*>> files = build.refused;
    for (const std::string& name : build.unsafeNames)
        files.emplace_back(name, unsafeReason);
    for (const std::string& name : build.tooLong)
        files.emplace_back(name, kTooLongReason);
    ShowList(owner, caption, kLeftOutText, files);
}

void ShowCopyProblems(HWND owner, const char* caption, const FileCopyOutcome& outcome)
{
    std::vector<std::pair<std::string, const char*>> files;
    bool allKept = true;
    for (const FileCopyProblem& problem : outcome.problems) {
        files.emplace_back(problem.name, TransferResultText(problem.result));
        // The plainer heading is used only when every problem kept its destination file. An empty
        // problem list shows no box, because ShowList returns early.
        allKept = allKept && TransferKeptDestination(problem.result);
    }
    ShowList(owner, caption, allKept ? kNotCopiedText : kNotCopiedSomeChangedText, files);
}
