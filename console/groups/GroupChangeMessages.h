// What the Group Manager tells the administrator when a group change does not go
// through: the storage location refused it, or a settings file did not follow it.
// Each text names the group and the file, and says what the group has now.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "console/groups/GroupSettingsFiles.h"

// The storage location refused the group manager's change.
std::string AddRefusedText(const std::string& group, HRESULT hr);
std::string RenameRefusedText(const std::string& oldName, const std::string& newName, HRESULT hr);
std::string DeleteRefusedText(const std::string& group, HRESULT hr);
std::string SetDefaultRefusedText(const std::string& group, HRESULT hr);

// A settings file did not follow. undone: the group change was taken back.
std::string AddFileFaultText(const std::string& group, const SettingsFileFault& fault, bool undone);
std::string RenameFileFaultText(const std::string& oldName, const std::string& newName, const SettingsFileFault& fault,
                                bool undone);
std::string DeleteFileFaultText(const std::string& group, const std::vector<SettingsFileFault>& faults);
std::string DuplicateFileFaultText(const std::string& destination, const std::vector<SettingsFileFault>& faults);

// The system's text of an error, without its line end; its number when it has none.
std::string SystemErrorText(HRESULT hr);
