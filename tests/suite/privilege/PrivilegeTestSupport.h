#pragma once
// Shared set-up of the privilege server tests: the real DLL registered in the
// test's Wine prefix, created through COM, with scripted dialog answers.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "handles/ComPtr.h"
#include "outside/IPrivilegeObject.h"
#include "suite/privilege/IPrivilegeAdmin.h"
#include "tests/support/TestSupport.h"

using handles::ComApartment;
using handles::ComPtr;

// Sets the scripted answer for the dialogs of this process; clears it at the end.
class ScriptedAnswer {
public:
    explicit ScriptedAnswer(const std::string& answer)
    {
        SetEnvironmentVariableA("VOS_PRIVILEGE_SCRIPT", answer.c_str());
    }
    ~ScriptedAnswer() { SetEnvironmentVariableA("VOS_PRIVILEGE_SCRIPT", nullptr); }
    ScriptedAnswer(const ScriptedAnswer&) = delete;
    ScriptedAnswer& operator=(const ScriptedAnswer&) = delete;
};

inline void RegisterPrivilegeServer()
{
    static bool registered = false;
    if (!registered) {
        ASSERT_EQ(S_OK, vos_test::RegisterComServer(vos_test::BinFolder() + "\\privilege.dll"));
        registered = true;
    }
}

inline HRESULT CreatePrivilegeObject(ComPtr<IPrivilegeObject>& object)
{
    return CoCreateInstance(CLSID_PrivilegeObject, nullptr, CLSCTX_INPROC_SERVER, IID_IPrivilegeObject,
                            object.receiveVoid());
}

inline HRESULT AdminOf(IPrivilegeObject* object, ComPtr<IPrivilegeAdmin>& admin)
{
    return object->QueryInterface(IID_IPrivilegeAdmin, admin.receiveVoid());
}
