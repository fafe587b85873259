/*
 * Holds the bound computer list and its schema items. Each Bind and Release moves the count on and
 * retires the old list instead of freeing it, so dialogs still reading through it keep a live
 * object.
 */
#include "console/computers/ComputerListBinding.h"

#include "complist/FlatLists.h"
#include "console/computers/BuiltInSchemaItems.h"
#include "outside/IFileObjects.h"

HRESULT CComputerListBinding::Bind(IFileObjects* files)
{
    // Moved on first, so work begun under the old binding stops even when this bind fails.
    ++m_count;
    m_schemaItems.clear();
    Retire();
    HRESULT hr = files != nullptr ? AskComputerList(*files, m_list) : E_POINTER;
    m_listResult = hr;
    if (FAILED(hr))
        return hr;

    RegisterBuiltInSchemaItems(*m_list);
    BYTE* buffer = nullptr;
    long size = 0;
    hr = m_list->GetSchemaItemList(&buffer, &size);
    if (FAILED(hr))
        return hr;
    // A list that cannot be unpacked leaves no schema items, yet the result returned is that of
    // freeing the buffer.
    if (FAILED(UnpackSchemaItemList(m_schemaItems, buffer, size)))
        m_schemaItems.clear();
    return m_list->FreeSchemaItemList(buffer);
}

void CComputerListBinding::Release()
{
    m_schemaItems.clear();
    Retire();
    ++m_count;
}

void CComputerListBinding::Retire()
{
    if (m_list != nullptr)
        m_retired.push_back(std::move(m_list));
}

const SchemaItem* CComputerListBinding::FindSchemaItem(long schemaId) const
{
    for (const SchemaItem& item : m_schemaItems) {
        if (item.schema_id == schemaId)
            return &item;
    }
    return nullptr;
}
