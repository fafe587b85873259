// The plain functions through which a program makes a store of its own.
#include "complist/ComputerList.h"
#include "complist/SqlLiteCL.h"
#include "complist/StoreAnswer.h"

namespace {

template <typename Interface> HRESULT CreateStore(Interface** list, IComputerListHost* host)
{
    if (list == nullptr) {
        return E_POINTER;
    }
    // As the list packing does, and unlike the store's operations (E_FAIL), anything
    // thrown but a failed allocation answers E_UNEXPECTED; the out argument is then
    // not written.
    return AnswerCatching(
        [&]() -> HRESULT {
            *list = new CSqlLiteCL(host);
            return S_OK;
        },
        E_OUTOFMEMORY, E_UNEXPECTED);
}

} // namespace

HRESULT CreateComputerList(IComputerList** list, IComputerListHost* host)
{
    return CreateStore(list, host);
}

HRESULT DestroyComputerList(IComputerList* list)
{
    delete list;
    return S_OK;
}

HRESULT CreateComputerList2(IComputerList2** list, IComputerListHost* host)
{
    return CreateStore(list, host);
}

HRESULT DestroyComputerList2(IComputerList2* list)
{
    delete list;
    return S_OK;
}
