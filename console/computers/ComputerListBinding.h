// The Computer Manager's hold on the computer list: the list the file-objects server
// handed out and the schema items read with it. A modal step lets messages through,
// so the window may close or bind another store under it: every binding, and the
// window's end, moves a count on, and what began under one count goes on only while
// it holds.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "complist/ComputerList.h"
#include "console/app/WaitingComputerList.h"

struct IFileObjects;

class CComputerListBinding {
public:
    // Asks files for the computer list (none without files), registers the built-in
    // schema items with it and reads its schema items: the first failure.
    HRESULT Bind(IFileObjects* files);
    // The window is gone: nothing is bound, and nothing begun before holds.
    void Release();

    // The bound list, or nullptr while none is: the list the file-objects server handed
    // out, each call under the wait cursor.
    IComputerList* List() const { return m_list.get(); }
    bool IsBound() const { return m_list != nullptr; }
    unsigned Count() const { return m_count; }
    // What asking for the list answered (a success once the list was handed out, even
    // when its schema items could not be read).
    HRESULT ListResult() const { return m_listResult; }
    const std::vector<SchemaItem>& SchemaItems() const { return m_schemaItems; }
    const SchemaItem* FindSchemaItem(long schemaId) const;

private:
    // A dialog over the window may still hold the list it was given when the window
    // closes or binds anew under it (the wizard reads through it while it runs), so a
    // list once handed out lives as long as the binding.
    void Retire();

    std::unique_ptr<WaitingComputerList> m_list;
    std::vector<std::unique_ptr<WaitingComputerList>> m_retired;
    unsigned m_count = 0;
    HRESULT m_listResult = S_OK;
    std::vector<SchemaItem> m_schemaItems;
};
