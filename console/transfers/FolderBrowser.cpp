#include "console/transfers/TransferServices.h"

#include <objbase.h>
#include <shlobj.h>

namespace {

class ItemIdList {
public:
    explicit ItemIdList(PIDLIST_ABSOLUTE list) : m_list(list) {}
    ~ItemIdList() { CoTaskMemFree(m_list); }
    ItemIdList(const ItemIdList&) = delete;
    ItemIdList& operator=(const ItemIdList&) = delete;
    PIDLIST_ABSOLUTE Get() const { return m_list; }

private:
    PIDLIST_ABSOLUTE m_list;
};

} // namespace

std::string BrowseForFolder(HWND owner, const char* instruction)
{
    char display[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = instruction;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    const ItemIdList chosen(SHBrowseForFolderA(&info));
    char path[MAX_PATH] = {};
    if (!chosen.Get() || !SHGetPathFromIDListA(chosen.Get(), path))
        return {};
    return path;
}
