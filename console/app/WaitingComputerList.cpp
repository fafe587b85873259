/*
 * Wraps the store's computer list so that every forwarded call, and the request for the list
 * itself, first shows the wait cursor.
 */
#include "console/app/WaitingComputerList.h"

#include "outside/IFileObjects.h"
#include "ui/WaitCursorUntilIdle.h"

void WaitingComputerList::BeforeCall()
{
    ui::showWaitCursorUntilIdle();
}

HRESULT AskComputerList(IFileObjects& files, std::unique_ptr<WaitingComputerList>& list)
{
    // Emptied first, so on any failure the caller holds no list rather than an old one.
    list.reset();
    ui::showWaitCursorUntilIdle();
    IComputerList* handed = nullptr;
    HRESULT hr = files.GetComputerList(&handed);
    if (SUCCEEDED(hr) && handed == nullptr)
        hr = E_POINTER;
    if (SUCCEEDED(hr))
        list = std::make_unique<WaitingComputerList>(*handed);
    return hr;
}
