// The store's operations, its factory functions and its flat-list packing are called
// across a COM boundary (fileobjects.dll hands the store out): an exception must never
// leave one. Each runs its work through AnswerCatching, the one place where what is
// thrown becomes an HRESULT; each caller names the two answers it gives.
#pragma once

#include <windows.h>

#include <new>

// Runs work and answers its HRESULT; a std::bad_alloc thrown answers outOfMemory,
// anything else thrown answers otherwise.
template <class Work> HRESULT AnswerCatching(Work&& work, HRESULT outOfMemory, HRESULT otherwise) noexcept
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return outOfMemory;
    } catch (...) {
        return otherwise;
    }
}

// An operation of the store: E_OUTOFMEMORY for std::bad_alloc, E_FAIL for anything
// else thrown. On any failure each given out-parameter that the caller passed is
// cleared, so a caller never reads a value it was not given.
template <class Work, class... Out> HRESULT StoreAnswer(Work&& work, Out*... outs) noexcept
{
    const HRESULT result = AnswerCatching(work, E_OUTOFMEMORY, E_FAIL);
    if (FAILED(result)) {
        ((outs != nullptr ? void(*outs = Out{}) : void()), ...);
    }
    return result;
}
