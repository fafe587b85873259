// Owners of what the shell hands out (see Owned.h for why they exist). A shell item
// list (PIDL) is memory of the COM task allocator; SHBrowseForFolderA and
// SHGetSpecialFolderLocation answer null when they give none.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include "handles/Owned.h"

namespace handles {

struct ItemIdListTraits {
    using Handle = PIDLIST_ABSOLUTE;
    static constexpr Handle empty() { return nullptr; }
    static void close(Handle handle) { CoTaskMemFree(handle); }
};

using ItemIdList = Owned<ItemIdListTraits>;

} // namespace handles
