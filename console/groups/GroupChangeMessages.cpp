/*
 * Builds the Group Manager's failure texts by filling fixed templates with group names, file names
 * and the system's text of an error. A refusal by the storage location ends with SystemErrorText
 * of its HRESULT. A settings-file fault describes each file either as a copy that failed or as a
 * leftover that could not be removed. The caller's undone flag picks the template that says
 * whether the group change was taken back.
 */
#include "console/groups/GroupChangeMessages.h"

#include <cstdio>

#include "console/app/SystemMessage.h"
#include "console/app/FormattedText.h"

namespace {

constexpr char kAddRefused[] = "The group \"%s\" was not made: the storage location refused the change (%s).";
constexpr char kRenameRefused[] =
    "The group \"%s\" was not renamed to \"%s\": the storage location refused the change (%s).";
constexpr char kDeleteRefused[] = "The group \"%s\" was not deleted: the storage location refused the change (%s).";
constexpr char kSetDefaultRefused[] =
    "The group \"%s\" was not made the default group: the storage location refused the change (%s).";

constexpr char kNotCopied[] = "the settings file \"%s\" could not be copied to \"%s\"";
constexpr char kNotRemoved[] = "the settings file \"%s\", left by an earlier group, could not be removed";
constexpr char kAddUndone[] = "The group \"%s\" was not made: %s.";
constexpr char kAddStands[] =
    "The group \"%s\" was made, but %s, and the group could not be removed again: it has none of its settings files.";
constexpr char kRenameUndone[] = "The group \"%s\" was not renamed to \"%s\" and keeps its settings: %s.";
constexpr char kRenameStands[] = "The group \"%s\" is now named \"%s\", but %s, and the old name could not be given "
                                 "back: it has none of its settings files.";
constexpr char kDeleteLeft[] = "The group \"%s\" was deleted, but these of its settings files could not be removed "
                               "and stay in the storage location (no new group takes them over): %s.";
constexpr char kDuplicateLeft[] = "The group \"%s\" did not get all of the settings: %s. It keeps its own settings "
                                  "in these files.";

// Three strings are always passed; unused ones are "", and each template consumes only as many as
// its %s fields.
std::string Format(const char* format, const std::string& a, const std::string& b = std::string(),
                   const std::string& c = std::string())
{
    return FormattedText(format, a.c_str(), b.c_str(), c.c_str());
}

// What happened to one file, as the middle of a sentence.
std::string FaultText(const SettingsFileFault& fault)
{
    // An empty source marks a leftover file that could not be removed; otherwise the text names
    // the failed copy, e.g. source "a.ini" and file "b.ini" give "the settings file "a.ini" could
    // not be copied to "b.ini"".
    return fault.source.empty() ? Format(kNotRemoved, fault.file) : Format(kNotCopied, fault.source, fault.file);
}

// Items are joined with ", ". With withSources false only the quoted file names appear, and an
// empty fault list gives "".
std::string FileList(const std::vector<SettingsFileFault>& faults, bool withSources)
{
    std::string list;
    for (const auto& fault : faults) {
        if (!list.empty())
            list += ", ";
        list += withSources ? FaultText(fault) : "\"" + fault.file + "\"";
    }
    return list;
}

} // namespace

// The HRESULT is handed to SystemMessage as a DWORD.
std::string SystemErrorText(HRESULT hr)
{
    std::string result = SystemMessage(static_cast<DWORD>(hr));
    // The message goes on after the text, so its closing full stop goes too.
    while (!result.empty() &&
           (result.back() == '\n' || result.back() == '\r' || result.back() == ' ' || result.back() == '.'))
        result.pop_back();
    // With no system text the number stands in its place: 0x80004005 becomes "error 0x80004005".
    if (result.empty()) {
        char number[32];
        std::snprintf(number, sizeof number, "error 0x%08X", static_cast<unsigned>(hr));
        result = number;
    }
    return result;
}

std::string AddRefusedText(const std::string& group, HRESULT hr)
{
    return Format(kAddRefused, group, SystemErrorText(hr));
}

std::string RenameRefusedText(const std::string& oldName, const std::string& newName, HRESULT hr)
{
    return Format(kRenameRefused, oldName, newName, SystemErrorText(hr));
}

std::string DeleteRefusedText(const std::string& group, HRESULT hr)
{
    return Format(kDeleteRefused, group, SystemErrorText(hr));
}

std::string SetDefaultRefusedText(const std::string& group, HRESULT hr)
{
    return Format(kSetDefaultRefused, group, SystemErrorText(hr));
}

std::string AddFileFaultText(const std::string& group, const SettingsFileFault& fault, bool undone)
{
    // undone picks the "was not made" template; otherwise the text says the group exists without
    // its settings files.
    return Format(undone ? kAddUndone : kAddStands, group, FaultText(fault));
}

std::string RenameFileFaultText(const std::string& oldName, const std::string& newName, const SettingsFileFault& fault,
                                bool undone)
{
    // Both rename templates take three fields: the old name, the new name and the fault.
    return Format(undone ? kRenameUndone : kRenameStands, oldName, newName, FaultText(fault));
}

std::string DeleteFileFaultText(const std::string& group, const std::vector<SettingsFileFault>& faults)
{
    // A delete lists only the quoted file names; each of them was a removal that failed.
    return Format(kDeleteLeft, group, FileList(faults, false));
}

std::string DuplicateFileFaultText(const std::string& destination, const std::vector<SettingsFileFault>& faults)
{
    // A duplicate lists each fault with its source, because copies can fail there.
    return Format(kDuplicateLeft, destination, FileList(faults, true));
}
