// The Computer Manager's hold on the computer list: the list the file-objects server
// handed out and the schema items read with it. A modal step lets messages through,
// so the window may close or bind another store under it: every binding, and the
// window's end, moves a count on, and what began under one count goes on only while
// it holds.
#pragma once

#include <windows.h>

#include <vector>

#include "complist/ComputerList.h"

struct IFileObjects;

class CComputerListBinding {
public:
    // Asks files for the computer list (none without files), registers the built-in
    // schema items with it and reads its schema items: the first failure.
    HRESULT Bind(IFileObjects* files);
    // The window is gone: nothing is bound, and nothing begun before holds.
    void Release();

    // The bound list, or nullptr while none is.
    IComputerList* List() const { return m_list; }
    bool IsBound() const { return m_list != nullptr; }
    unsigned Count() const { return m_count; }
    // What asking for the list answered (a success once the list was handed out, even
    // when its schema items could not be read).
    HRESULT ListResult() const { return m_listResult; }
    const std::vector<SchemaItem>& SchemaItems() const { return m_schemaItems; }
    const SchemaItem* FindSchemaItem(long schemaId) const;

private:
    IComputerList* m_list = nullptr;
    unsigned m_count = 0;
    HRESULT m_listResult = S_OK;
    std::vector<SchemaItem> m_schemaItems;
};
