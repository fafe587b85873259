// The per-group settings files that follow every group change of the Group
// Manager: each snap-in keeps one file per group, named by the group's name directly
// followed by an extension of the snap-in's choosing (its settings-file names that
// begin with "."); its other names are global files, never touched here.
//
// Each step is logged ("FileOp 0 - ...") before it runs; no step reports a failure
// to the user, and a failed step leaves the group change standing.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class IFileStorage;
class IGroupManager;

enum FileOpCode : int {
    kFileOpCopy = 1,
    kFileOpMove = 2,
    kFileOpDelete = 3,
    kFileOpCreateFromDefault = 4,
    kFileOpSetDefault = 5,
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

    // The longest group name whose settings files can all be named: a file name
    // holds at most 255 characters, the group's name and the extension together.
    int MaxGroupNameLength() const;

    // The walks over the extensions that follow a group change.
    void CreateFromDefault(const std::string& group);
    void DeleteAll(const std::string& group);
    void MoveAll(const std::string& oldName, const std::string& newName);
    void CopyAll(const std::string& source, const std::string& destination);

    // Logs and performs one step; always 1.
    int DoFileOp(int code, const std::string& first, const std::string& second = std::string());

    // 1 when the whole file reached the destination, else 0. The source is read whole
    // before the destination is opened, so a source that cannot be read leaves the
    // destination as it was; the storage replaces the destination only when its
    // handle is closed after a complete write. A move deletes the source only after
    // that close succeeded. A file copied onto itself is refused.
    int CopyStorageFile(const std::string& source, const std::string& destination, bool deleteSource);

private:
    // Runs step with each extension whose files of the first and the second group
    // (when named) are both the groups' own, not a snap-in's global file.
    void Walk(const std::string& first, const std::string& second,
              const std::function<void(const std::string&)>& step) const;
    void Log(const char* format, const std::string& first, const std::string& second = std::string());

    IFileStorage* m_storage;
    IGroupManager* m_groups;
    SpecSource m_specs;
    LogLine m_log;
};
