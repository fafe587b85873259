// What the suite's in-process COM servers share: the class factory of their one
// class and their self-registration under HKEY_CLASSES_ROOT\CLSID (Wine does not
// read per-user class registrations).
#pragma once

#include <windows.h>
#include <objbase.h>

#include <new>

#include "handles/ComPtr.h"

namespace inproc {

// Registers module as the in-process server (threading model Apartment) of the class
// clsidText ("{...}"), with description as the class key's default value.
HRESULT RegisterServer(HMODULE module, const char* clsidText, const char* description);

// Removes the class's key when its in-process server is module's own file: a copy of
// the DLL elsewhere (an old install, a test's copy) leaves another file's
// registration alone. A class that is not registered, or registered for another
// file, is no failure.
HRESULT UnregisterServer(HMODULE module, const char* clsidText);

// QueryInterface of an object that offers IUnknown and one interface (own) only.
template <class Interface> HRESULT QueryOne(Interface* self, REFIID own, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, own)) {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The class factory of Object, a static object of its DLL. Its references and the
// server locks only keep the DLL loaded: they go to Lock(true) and Lock(false), whose
// answers AddRef and Release hand back.
template <class Object, ULONG (*Lock)(bool lock)> class ClassFactory final : public IClassFactory {
public:
    // DllGetClassObject for the one class served (served).
    HRESULT GetClassObject(REFCLSID served, REFCLSID clsid, REFIID iid, void** object)
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualCLSID(clsid, served))
            return CLASS_E_CLASSNOTAVAILABLE;
        return QueryInterface(iid, object);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        return QueryOne<IClassFactory>(this, IID_IClassFactory, iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return Lock(true); }
    ULONG STDMETHODCALLTYPE Release() override { return Lock(false); }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The creation reference goes once the caller's own is taken (or refused).
        const handles::ComPtr<Object> created(new (std::nothrow) Object());
        if (!created)
            return E_OUTOFMEMORY;
        return created->QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        Lock(lock != FALSE);
        return S_OK;
    }
};

} // namespace inproc
