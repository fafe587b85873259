#include "console/app/AppSeams.h"

#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"

namespace {

int SystemMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    return MessageBoxA(owner, text, caption, type);
}

HRESULT CoCreateFileObjects(IFileObjects** out)
{
    return CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                            reinterpret_cast<void**>(out));
}

HRESULT CoCreatePrivilegeObject(IPrivilegeObject** out)
{
    return CoCreateInstance(CLSID_PrivilegeObject, nullptr, CLSCTX_INPROC_SERVER, IID_IPrivilegeObject,
                            reinterpret_cast<void**>(out));
}

constexpr AppSeams kDefaultSeams{SystemMessageBox, CoCreateFileObjects, CoCreatePrivilegeObject};

AppSeams g_seams = kDefaultSeams;

} // namespace

AppSeams& CurrentAppSeams()
{
    return g_seams;
}

void ResetAppSeams()
{
    g_seams = kDefaultSeams;
}

int AppMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    return g_seams.messageBox(owner, text ? text : "", caption ? caption : "", type);
}

HRESULT CreateFileObjectsServer(IFileObjects** out)
{
    *out = nullptr;
    return g_seams.createFileObjects(out);
}

HRESULT CreatePrivilegeServer(IPrivilegeObject** out)
{
    *out = nullptr;
    return g_seams.createPrivilegeObject(out);
}
