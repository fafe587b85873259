#include "console/admin/ReplicationStore.h"

#include <cstring>
#include <vector>

#include "outside/IFileObjects.h"

namespace {

constexpr char kNetworkWideFailedText[] = "the network-wide setting could not be handed to the storage server";
constexpr char kLocalFailedText[] = "this computer's settings could not be written to the registry";

// The longest "ReplFolder" the console writes: a folder of 259 characters and "repl".
constexpr DWORD kPreviousTextSize = 272;

// One per-user value as it was before the store, to be put back after a failure.
struct PreviousValue {
    const char* name = nullptr;
    bool existed = false;
    std::vector<char> data;
};

class ReplicationStore {
public:
    explicit ReplicationStore(ConsoleServices& services) : m_services(services) {}

    ReplicationStoreResult Run(const ReplicationChoice& choice)
    {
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
    bool WriteNumber(const char* name, DWORD value)
    {
        PreviousValue previous = Read(name);
        return Written(std::move(previous), m_services.WriteUserNumber(name, value));
    }

    bool WriteText(const char* name, const std::string& text)
    {
        PreviousValue previous = Read(name);
        return Written(std::move(previous), m_services.WriteUserString(name, text));
    }

    // Read before the write, so a value that was absent is removed again, not left
    // as a zero the user never stored.
    PreviousValue Read(const char* name) const
    {
        PreviousValue previous;
        previous.name = name;
        previous.data.assign(kPreviousTextSize, '\0');
        previous.existed = m_services.ReadUserValue(name, previous.data.data(), kPreviousTextSize);
        return previous;
    }

    // A write that failed left its value as it was: only the written ones go back.
    bool Written(PreviousValue previous, bool written)
    {
        if (written)
            m_previous.push_back(std::move(previous));
        return written;
    }

    ReplicationStoreResult Fail(const char* what)
    {
        ReplicationStoreResult result;
        result.failed = what;
        // The latest first, so a value written twice ends as it was at the start.
        for (auto value = m_previous.rbegin(); value != m_previous.rend(); ++value)
            result.putBack = PutBack(*value) && result.putBack;
        return result;
    }

    bool PutBack(const PreviousValue& value) const
    {
        if (!value.existed)
            return m_services.DeleteUserValue(value.name);
        // Numbers are 4 bytes; the folder is a text stored with its NUL.
        if (std::strcmp(value.name, kReplFolderValue) != 0) {
            DWORD number = 0;
            std::memcpy(&number, value.data.data(), sizeof number);
            return m_services.WriteUserNumber(value.name, number);
        }
        return m_services.WriteUserString(value.name, std::string(value.data.data()));
    }

    ConsoleServices& m_services;
    std::vector<PreviousValue> m_previous;
};

} // namespace

ReplicationStoreResult StoreReplicationChoice(ConsoleServices& services, const ReplicationChoice& choice)
{
    return ReplicationStore(services).Run(choice);
}
