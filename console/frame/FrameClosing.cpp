/*
 * Asks the save question only when the snap-ins report changes. Cancel returns false, Yes saves
 * all before returning true, and No returns true with nothing saved.
 */
#include "console/frame/FrameClosing.h"

#include "console/app/UserPrompt.h"
#include "console/app/StringResources.h"
#include "console/snapins/SnapinMgr.h"
#include "outside/language/ResourceIds.h"

bool AskToSaveSnapins(CSnapinMgr& snapins, HWND owner, const std::string& title)
{
    if (!snapins.IsModified())
        return true;
    const std::string text = AppText(IDS_SAVE_CHANGES);
    const int answer = Prompt().Tell(owner, text.c_str(), title.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        snapins.SaveAll();
    return true;
}
