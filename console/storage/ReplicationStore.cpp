#include "console/storage/ReplicationStore.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "outside/IFileObjects.h"

namespace {

constexpr char kNetworkWideFailedText[] = "the network-wide setting could not be handed to the storage server";
constexpr char kLocalFailedText[] = "this computer's settings could not be written to the registry";
constexpr char kUnreadablePrefix[] = "the present value of \"";
constexpr char kUnreadableSuffix[] = "\" could not be read, so it could not have been put back after a failure";

// One per-user value as it was before the store, to be put back after a failure.
struct PreviousValue {
    const char* name = nullptr;
    bool existed = false;
    RegistryValueCopy value;
};

class ReplicationStore {
public:
    explicit ReplicationStore(ConsoleServices& services) : m_services(services) {}

    ReplicationStoreResult Run(const ReplicationChoice& choice)
    {
        for (const char* name : ValuesWritten(choice)) {
            if (!ReadPrevious(name))
                return Fail(std::string(kUnreadablePrefix) + name + kUnreadableSuffix);
        }

        bool written = true;
        if (choice.overrideNetworkWide) {
            if (choice.thisComputer)
                written = WriteText(kReplFolderValue, choice.folder) && WriteNumber(kReplEnableValue, 1);
            else
                written = WriteNumber(kReplEnableValue, 0);
            written = written && WriteNumber(kReplOverrideValue, 1);
        } else {
            written = WriteNumber(kReplOverrideValue, 0);
        }
        if (!written)
            return Fail(kLocalFailedText);

        IFileObjects* files = m_services.FileObjects();
        if (files == nullptr || FAILED(files->SetReplicationEnabled(choice.networkWide ? TRUE : FALSE)))
            return Fail(kNetworkWideFailedText);
        return {};
    }

private:
    static std::vector<const char*> ValuesWritten(const ReplicationChoice& choice)
    {
        if (!choice.overrideNetworkWide)
            return {kReplOverrideValue};
        if (choice.thisComputer)
            return {kReplFolderValue, kReplEnableValue, kReplOverrideValue};
        return {kReplEnableValue, kReplOverrideValue};
    }

    // Read before any write, so a value that was absent is removed again, not left
    // as a zero the user never stored, and one that was there comes back whole.
    bool ReadPrevious(const char* name)
    {
        PreviousValue previous;
        previous.name = name;
        const RegistryRead read = m_services.ReadWholeUserValue(name, previous.value);
        if (read == RegistryRead::Failed)
            return false;
        previous.existed = read == RegistryRead::Read;
        m_read.push_back(std::move(previous));
        return true;
    }

    bool WriteNumber(const char* name, DWORD value) { return Written(name, m_services.WriteUserNumber(name, value)); }

    bool WriteText(const char* name, const std::string& text)
    {
        return Written(name, m_services.WriteUserString(name, text));
    }

    // A write that failed left its value as it was: only the written ones go back.
    bool Written(const char* name, bool written)
    {
        if (!written)
            return false;
        for (const PreviousValue& previous : m_read) {
            if (std::strcmp(previous.name, name) == 0)
                m_written.push_back(&previous);
        }
        return true;
    }

    ReplicationStoreResult Fail(std::string what)
    {
        ReplicationStoreResult result;
        result.failed = std::move(what);
        // The latest first, so a value written twice ends as it was at the start.
        for (auto value = m_written.rbegin(); value != m_written.rend(); ++value)
            result.putBack = PutBack(**value) && result.putBack;
        return result;
    }

    bool PutBack(const PreviousValue& previous) const
    {
        if (!previous.existed)
            return m_services.DeleteUserValue(previous.name);
        return m_services.RestoreUserValue(previous.name, previous.value);
    }

    ConsoleServices& m_services;
    // Filled before the first write and never changed after: m_written points into it.
    std::vector<PreviousValue> m_read;
    std::vector<const PreviousValue*> m_written;
};

} // namespace

ReplicationStoreResult StoreReplicationChoice(ConsoleServices& services, const ReplicationChoice& choice)
{
    return ReplicationStore(services).Run(choice);
}
