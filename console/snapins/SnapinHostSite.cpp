/*
 * Default bodies for the site's non-inline calls: no side-bar band is added, file objects come
 * from an in-process COM server, and debug text goes to the platform's debug output.
 */
#include "console/snapins/SnapinHostSite.h"

#include <objbase.h>

#include "outside/FileObjectsClsid.h"
#include "outside/IFileObjects.h"

bool SnapinHostSite::AddSideBarBand(const char*, HWND, SnapinRecord*)
{
    return false;
}

HRESULT SnapinHostSite::CreateFileObjects(IFileObjects** out)
{
    *out = nullptr;
    return CoCreateInstance(CLSID_FileObjects, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObjects,
                            reinterpret_cast<void**>(out));
}

void SnapinHostSite::DebugOutput(const char* text)
{
    OutputDebugStringA(text);
}
