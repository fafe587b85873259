// The plain functions through which a program makes a store of its own.
#include "complist/ComputerList.h"
#include "complist/SqlLiteCL.h"

#include <new>

namespace {

template <typename Interface> HRESULT CreateStore(Interface** list, IComputerListHost* host)
{
    if (list == nullptr) {
        return E_POINTER;
    }
    try {
        *list = new CSqlLiteCL(host);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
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
