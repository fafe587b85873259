#include "console/computers/ComputerMgrSite.h"

#include <commdlg.h>

#include "ui/Dialog.h"
#include "ui/ModalWindow.h"
#include "ui/PropSheet.h"
#include "ui/ResourceModule.h"

namespace {

// Pairs of the open-file dialog's filter, each text ended by a NUL.
constexpr char kProgramFilter[] = "Programs (*.exe)\0*.exe\0Installers (*.msi)\0*.msi\0All Files (*.*)\0*.*\0";
constexpr char kProgramExtension[] = "EXE";

// The open-file dialog's module brings the printing system with it, and starting
// that costs every start of the console about ten milliseconds under Wine; it is
// loaded when the dialog is first wanted instead.
using GetOpenFileNameFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);

GetOpenFileNameFunction OpenFileDialog()
{
    static const GetOpenFileNameFunction function = [] {
        HMODULE module = LoadLibraryExA("comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return module ? reinterpret_cast<GetOpenFileNameFunction>(
                            reinterpret_cast<void*>(GetProcAddress(module, "GetOpenFileNameA")))
                      : nullptr;
    }();
    return function;
}

} // namespace

int ComputerMgrSite::TrackPopupMenu(HWND owner, HMENU menu, UINT flags, int x, int y)
{
    return static_cast<int>(TrackPopupMenuEx(menu, flags | TPM_RETURNCMD, x, y, owner, nullptr));
}

bool ComputerMgrSite::ChooseProgramFile(HWND owner, std::string& path)
{
    char file[MAX_PATH] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kProgramFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof(file);
    ofn.lpstrDefExt = kProgramExtension;
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    const GetOpenFileNameFunction openFileDialog = OpenFileDialog();
    const ui::ModalWindow fileDialog;
    if (!openFileDialog || !openFileDialog(&ofn))
        return false;
    path = file;
    return true;
}

INT_PTR ComputerMgrSite::RunDialog(ui::Dialog& dialog, UINT templateId, HWND owner)
{
    return dialog.doModal(ui::resourceModule(), templateId, owner);
}

INT_PTR ComputerMgrSite::RunPropertySheet(ui::PropSheet& sheet, HWND owner)
{
    return sheet.run(owner);
}

std::unique_ptr<ui::JobProgress> ComputerMgrSite::ShowProgress(HWND, int)
{
    return nullptr;
}
