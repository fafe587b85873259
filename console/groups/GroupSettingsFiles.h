// The per-group settings files that follow every group change of the Group
// Manager: each snap-in keeps one file per group, named by the group's name directly
// followed by an extension of the snap-in's choosing (its settings-file names that
// begin with "."); its other names are global files, never touched here.
//
// Each step is logged ("FileOp 0 - ...") before it runs. A walk that fails part way
// names the file that did not follow, and a new or renamed group gets either all of
// its files or none (its caller then undoes the group change): a group never runs
// on a mix of old and new settings, and never on a file an earlier group left
// behind under its name.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class IFileStorage;
class IGroupManager;

// The single steps asked for by name; the walks below log and perform their own.
enum FileOpCode : int {
    kFileOpDelete = 3,
    kFileOpSetDefault = 5,
};

// A settings file that did not follow a group change.
struct SettingsFileFault {
    // The group's file that is not as the change needs it.
    std::string file;
    // The file it was to be copied from; empty when the fault is that file itself
    // (one that could not be removed).
    std::string source;
};

class GroupSettingsFiles {
public:
    // Every settings-file name of every loaded snap-in, in the snap-ins' order.
    using SpecSource = std::function<std::vector<std::string>()>;
    using LogLine = std::function<void(const char*)>;

    GroupSettingsFiles(IFileStorage* storage, IGroupManager* groups, SpecSource specs, LogLine log);

    // The extensions of the per-group files, in order.
    std::vector<std::string> Extensions() const;

    // False when a group of this name would have a settings file that is not its
    // own: one named like a snap-in's global file or like a file the storage
    // location keeps for itself or the console ("dunmgr.ad", the group data), or a
    // device name.
    bool IsSafeGroupName(const std::string& group) const;

    // The longest group name whose settings files can all be named and opened: a
    // file name holds at most 255 characters, the group's name and the extension
    // together, and the whole path the storage opens at most 259.
    int MaxGroupNameLength() const;
    // The folder that the storage puts before every name, when it is known (a
    // settings folder on this computer); its length counts against the path.
    void SetStorageFolder(const std::string& folder);

    // The walks over the extensions that follow a group change.
    //
    // A new group's files are copies of the default group's; where the default has
    // none, a file left under the new name is removed. When one step fails, the
    // files made so far are removed again and the fault is returned.
    std::optional<SettingsFileFault> CreateFromDefault(const std::string& group);
    // Every file is copied to its new name before any old one is removed; when a
    // copy fails, the copies are removed again and the old files stay whole.
    std::optional<SettingsFileFault> MoveAll(const std::string& oldName, const std::string& newName);
    // The files that could not be removed; a missing file is no fault.
    std::vector<SettingsFileFault> DeleteAll(const std::string& group);
    // The copies that failed; where the source has no file the destination keeps
    // its own.
    std::vector<SettingsFileFault> CopyAll(const std::string& source, const std::string& destination);

    // Logs and performs one step on one name: a delete removes the file (a file that
    // stays is not told), setting the default only logs.
    void DoFileOp(FileOpCode code, const std::string& name);

private:
    enum class CopyOutcome { Copied, NoSource, Failed };
    // The whole-file copy of every walk. The source is read whole before the
    // destination is opened, so a source that cannot be read leaves the destination
    // as it was; the write becomes the destination only when committed whole. A copy
    // counts only once the destination opens again for reading (a storage may write
    // a name it cannot open again), so a move may then delete its source. A file
    // copied onto itself is refused.
    CopyOutcome Copy(const std::string& source, const std::string& destination);
    // Removes a file; true when it is gone or was never there.
    bool Remove(const std::string& name);
    // A file of a group name that has none of its own: a file left there is removed.
    bool Follow(CopyOutcome outcome, const std::string& destination);
    // The default group's file of an extension; the extension alone without a
    // default group.
    std::string DefaultFileName(const std::string& extension) const;

    // Runs step with each extension whose files of the first and the second group
    // (when named) are both the groups' own, not a snap-in's global file.
    void Walk(const std::string& first, const std::string& second,
              const std::function<bool(const std::string&)>& step) const;
    void Log(const char* format, const std::string& first, const std::string& second = std::string());

    IFileStorage* m_storage;
    IGroupManager* m_groups;
    size_t m_folderLength = 0;
    SpecSource m_specs;
    LogLine m_log;
};
