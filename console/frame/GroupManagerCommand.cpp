// Network > Group Manager...: the Group Manager over the console's servers, then the
// current group checked again, since the window may have renamed or deleted it or
// made another group the default.
#include "console/groups/GroupManagerWindow.h"
#include "console/app/ConsoleServices.h"
#include "console/app/UserPrompt.h"
#include "console/app/StringResources.h"
#include "console/frame/FrameCommands.h"
#include "outside/IFileObjects.h"
#include "outside/language/ResourceIds.h"

#include <exception>
#include <string>
#include <vector>

namespace {

INT_PTR RunConsoleGroupManager(const FrameCommandTargets& targets, HWND owner)
{
    CSnapinMgr* snapins = targets.snapins;
    const auto fileSpecs = [snapins] {
        return snapins != nullptr ? SnapinFileSpecs(*snapins) : std::vector<std::string>();
    };
    return RunGroupManager(targets.console, fileSpecs, owner);
}

} // namespace

void RunGroupManagerWindow(const FrameCommandTargets& targets, HWND owner)
{
    ConsoleServices& console = targets.console;
    if (console.FileObjects() != nullptr)
        console.FileObjects()->TestConnection(FALSE);
    if (!targets.networkUp)
        Prompt().Tell(owner, AppText(IDS_CHANGES_TEMPORARY), console.Title().c_str(), MB_OK);

    INT_PTR result = 0;
    try {
        result = targets.groupManager ? targets.groupManager(owner) : RunConsoleGroupManager(targets, owner);
    } catch (const std::exception& error) {
        // The window is gone, but whatever it changed before the error stays in the
        // storage: the group check below still has to follow it.
        const std::string text = kGroupManagerStoppedText + std::string(error.what());
        console.Log(text.c_str());
        Prompt().Tell(owner, text.c_str(), console.Title().c_str(), MB_OK | MB_ICONERROR);
    }
    if (result == -1)
        return;
    if (targets.checkGroup)
        targets.checkGroup(false);
}
