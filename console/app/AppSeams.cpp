/*
 * Keeps the single process-wide set of server-creation hooks, which start as in-process COM
 * creation. CurrentAppSeams hands the set out for replacement, and ResetAppSeams copies the
 * defaults back. The Create functions null the out pointer before calling a hook.
 */
#include "console/app/AppSeams.h"

#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"
#include "outside/IPrivilegeObject.h"

namespace {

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

constexpr AppSeams kDefaultSeams{CoCreateFileObjects, CoCreatePrivilegeObject};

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
