/*
 * Routes messages, dialogs and the choice of a computer through one replaceable UserPrompt.
 * Prompt() returns the object set by ReplacePrompt, or the system-backed one when none is set.
 * SystemPrompt shows a message box, runs a dialog modally, or opens the shell's browser limited to
 * computers.
 */
#include "console/app/UserPrompt.h"

#include "handles/ShellHandles.h"
#include "ui/Dialog.h"
#include "ui/ModalWindow.h"

namespace {

class SystemPrompt : public UserPrompt {
public:
    int Tell(HWND owner, const char* text, const char* caption, UINT type) override
    {
        const ui::ModalWindow box;
        // A null caption would read "Error" in the system's box.
        return MessageBoxA(owner, text ? text : "", caption ? caption : "", type);
    }

    INT_PTR Ask(ui::Dialog& question, HINSTANCE module, UINT templateId, HWND owner) override
    {
        return question.doModal(module, templateId, owner);
    }

    bool ChooseComputer(HWND owner, std::string& name) override
    {
        handles::ItemIdList network;
        // Without the network's folder the browser starts at the desktop.
        if (FAILED(SHGetSpecialFolderLocation(owner, CSIDL_NETWORK, network.receive())))
            network.release();
        char displayName[MAX_PATH] = {};
        BROWSEINFOA info{};
        info.hwndOwner = owner;
        info.pidlRoot = network.get();
        info.pszDisplayName = displayName;
        info.ulFlags = BIF_BROWSEFORCOMPUTER;
        handles::ItemIdList chosen;
        {
            const ui::ModalWindow browser;
            // A null result means the browser was cancelled.
            chosen.reset(SHBrowseForFolderA(&info));
        }
        if (!chosen)
            return false;
        // The browser wrote the chosen computer's name into displayName.
        name = displayName;
        return true;
    }
};

SystemPrompt g_system;
UserPrompt* g_current = nullptr;

} // namespace

UserPrompt& Prompt()
{
    // A null replacement falls back to the system prompt.
    return g_current != nullptr ? *g_current : g_system;
}

UserPrompt* ReplacePrompt(UserPrompt* prompt)
{
    // Returns the prompt it replaced so that a caller can put it back.
    UserPrompt* const replaced = g_current;
    g_current = prompt;
    return replaced;
}
