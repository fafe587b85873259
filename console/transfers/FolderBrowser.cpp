/*
 * Asks for a file-system folder through the shell's folder dialog and answers its path, or an
 * empty string when nothing usable was chosen.
 */
#include "console/transfers/TransferServices.h"

#include <shlobj.h>

#include "handles/ShellHandles.h"
#include "ui/ModalWindow.h"

std::string BrowseForFolder(HWND owner, const char* instruction)
{
    char display[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = instruction;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    handles::ItemIdList chosen;
    {
        // Lives only while the shell's dialog is open.
        const ui::ModalWindow browser;
        chosen.reset(SHBrowseForFolderA(&info));
    }
    char path[MAX_PATH] = {};
    if (!chosen.get() || !SHGetPathFromIDListA(chosen.get(), path))
        return {};
    return path;
}
