// The store's operations are called across a COM boundary (fileobjects.dll hands
// the store out): an exception must never leave one. Each operation runs its work
// through StoreAnswer, which turns what is thrown into an HRESULT.
#pragma once

#include <windows.h>

#include <new>

// Runs work and answers its HRESULT: E_OUTOFMEMORY for std::bad_alloc, E_FAIL for
// anything else thrown. On any failure each given out-parameter that the caller
// passed is cleared, so a caller never reads a value it was not given.
template <class Work, class... Out> HRESULT StoreAnswer(Work&& work, Out*... outs) noexcept
{
    HRESULT result = E_FAIL;
    try {
        result = work();
    } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
    } catch (...) {
        result = E_FAIL;
    }
    if (FAILED(result)) {
        ((outs != nullptr ? void(*outs = Out{}) : void()), ...);
    }
    return result;
}
