// What the snap-in host needs of the console around it: the console's outside
// objects, its helper, the main frame, the side bar and the current group, and the
// few calls that create a server or write debug output. The main frame (or the
// application object) derives from it and hands it to CSnapinMgr::SetSite; tests
// derive from it to answer without windows or servers.
//
// Every operation is asked at the moment of use, so a site can be attached before
// the objects it reports exist. Boxes are asked through Prompt() (console/app/UserPrompt.h).
#pragma once

#include <windows.h>

#include <string>

class IFileObjects;
struct IPrivilegeObject;
class IVOSHelper;
struct SnapinRecord;

class SnapinHostSite {
public:
    virtual ~SnapinHostSite() = default;

    // The console's own objects, handed to the snap-ins without a reference of theirs.
    virtual IFileObjects* FileObjects() { return nullptr; }
    virtual IPrivilegeObject* PrivilegeObject() { return nullptr; }
    virtual IVOSHelper* Helper() { return nullptr; }

    // The main frame: its title gets the snap-ins' names; it owns the access refusal.
    virtual HWND MainFrame() { return nullptr; }
    // The side bar's window, offered to each snap-in with SNAPIN_CREATE_BAND.
    virtual HWND SideBarWindow() { return nullptr; }
    // Appends a side-bar band (not maximised) with the snap-in's name, its window and
    // the record's address as band data. True when the band was added.
    virtual bool AddSideBarBand(const char* name, HWND child, SnapinRecord* record);
    // The current group, for SNAPIN_SET_GROUP at initialisation.
    virtual std::string CurrentGroup() { return {}; }

    // A fresh file-objects server in process (COM initialised on this thread).
    virtual HRESULT CreateFileObjects(IFileObjects** out);
    // The platform's debug output.
    virtual void DebugOutput(const char* text);
};
