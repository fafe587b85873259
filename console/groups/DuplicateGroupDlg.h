// Chooses the source and the destination of "Duplicate Group Settings": an existing
// source, and an existing destination (picked or typed, confirmed before its
// settings are overwritten) or a new one (typed). It only chooses and checks; the
// Group Manager creates the destination and copies the files.
#pragma once

#include <functional>
#include <string>

#include "ui/Dialog.h"

class IGroupManager;

class CDuplicateGroupDlg : public ui::Dialog {
public:
    // False when a new group may take the name; else true with the refusal's text.
    using NameRule = std::function<bool(const std::string& name, std::string& message)>;

    // groups: listed into both boxes; title: the caption of the dialog's messages;
    // newNameRule: the opening window's rule for the name of a group it would create.
    CDuplicateGroupDlg(IGroupManager* groups, std::string title, NameRule newNameRule = {});

    // Selects the first group that begins with this text, letter case ignored.
    void SetSource(const std::string& source) { m_source = source; }
    const std::string& Source() const { return m_source; }
    const std::string& Destination() const { return m_destination; }

    // IDOK with both names valid (and an existing destination confirmed), IDCANCEL.
    INT_PTR DoModal(HWND owner);
    // Modeless, for tests.
    HWND CreateModeless(HWND owner);

protected:
    bool onInit() override;
    void onOK() override;

private:
    void FillGroups(HWND box) const;
    // The listed group that name names in any letter case, as listed; "" when none.
    std::string ExistingGroupName(const std::string& name) const;
    void Tell(const char* text) const;

    IGroupManager* m_groups;
    std::string m_title;
    NameRule m_newNameRule;
    std::string m_source;
    std::string m_destination;
    HWND m_sourceList = nullptr;
    HWND m_destinationBox = nullptr;
};
