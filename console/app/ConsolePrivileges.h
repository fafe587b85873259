#pragma once
// The console's privileges: its table of thirteen definitions, registered with the
// privilege server at start-up, and the one convention by which every window and
// command asks for a privilege and reacts to a refusal.

#include <windows.h>

#include "outside/ConsolePrivilegeIds.h"
#include "outside/IPrivilegeObject.h"
#include "outside/PrivilegeTypes.h"

inline constexpr int kConsolePrivilegeCount = 13;
// In registration order.
extern const PrivilegeDefinition kConsolePrivileges[kConsolePrivilegeCount];

// Texts of the check convention.
inline constexpr char kAccessDeniedText[] = "You do not have access to perform the requested operation.";
inline constexpr char kReadOnlyNoteText[] = "Please note that you do not have access to modify these settings.";
inline constexpr char kExportReadOnlyNoteText[] = "Please note that you do not have access to export files.";
inline constexpr char kImportReadOnlyNoteText[] = "Please note that you do not have access to import files.";
inline constexpr char kPrivilegeCaption[] = "Warning";
// Start-up ends when the stored console users cannot be loaded.
inline constexpr char kPrivilegeDataUnreadableText[] =
    "The console's users could not be read from \"dunmgr.ad\" of the storage location, so VOS cannot start. Put a "
    "readable copy of the file back there, then start VOS again.";

// One check: application 10, the id, one level, 0. A negative answer, a missing
// server or a failed call is a refusal. Nothing is cached. Inline, so that the
// snap-in host asks the same way without linking the application object.
inline bool HasPrivilege(IPrivilegeObject* privileges, LONG privilegeId, PrivilegeLevel level)
{
    return privileges != nullptr && SUCCEEDED(privileges->CheckPrivilege(kConsoleApplicationId, privilegeId, level, 0));
}

enum class WindowAccess { Denied, ReadOnly, Full };

// A window with a view and a modify level, as it opens: view refused shows the
// refusal (the window then ends with IDCANCEL), modify refused shows the read-only
// note (the window stays open read-only). Boxes are owned by the window.
WindowAccess CheckWindowPrivilege(IPrivilegeObject* privileges, HWND window, LONG privilegeId,
                                  const char* readOnlyNote = kReadOnlyNoteText);

// A command that stands for one action: level 4; refused shows the refusal owned by
// the main frame. True when the command may go on.
bool CheckCommandPrivilege(IPrivilegeObject* privileges, HWND frame, LONG privilegeId);
