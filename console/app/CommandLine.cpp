/*
 * Splits the command line into upper-cased words and runs the first maintenance switch found, in a
 * fixed order of precedence. The security and storage switches each make a fresh file-objects
 * object in its own COM apartment, bind it to a location and change one stored setting there. The
 * registry and folder switches go to the ACL grants.
 */
#include "console/app/CommandLine.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "console/app/AclGrants.h"
#include "console/app/AppSeams.h"
#include "outside/InvokeData.h"
#include "handles/ComPtr.h"
#include "outside/IFileObjects.h"
#include "outside/RuntimeService.h"

namespace {

constexpr char kServerSwitch[] = "-SERVER:";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Releases a fresh file-objects object and leaves the COM apartment it was made in.
class FreshFileObjects {
public:
    // Creates the object and binds it to the location.
    bool Bind(const char* location)
    {
        // Fails when COM was not entered, when creation fails, or when creation succeeds without
        // handing back an object. The length passed excludes the NUL.
        if (!com_.entered() || FAILED(CreateFileObjectsServer(object_.receive())) || !object_)
            return false;
        return SUCCEEDED(object_->Initialize(location, static_cast<DWORD>(std::strlen(location))));
    }
    IFileObjects* operator->() const { return object_.get(); }

private:
    // Declared in this order so the object goes before its apartment.
    handles::ComApartment com_;
    handles::ComPtr<IFileObjects> object_;
};

} // namespace

std::vector<std::string> CommandLineWords(const char* commandLine)
{
    std::string text = commandLine ? commandLine : "";
    // Upper-casing first makes matching case-blind, so "-local" matches "-LOCAL"; server names
    // also come out upper-cased.
    if (!text.empty())
        CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    std::vector<std::string> words;
    std::string word;
    // A word that had quotes counts even when they held nothing ("").
    bool inWord = false;
    bool quoted = false;
    // Trace: -SERVER:"my srv" -LOCAL gives "-SERVER:MY SRV" and "-LOCAL", and a lone "" gives one
    // empty word.
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (IsBlank(c) && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no trailing blank to end it.
    if (inWord)
        words.push_back(word);
    return words;
}

bool HasSwitch(const std::vector<std::string>& words, const char* name)
{
    for (const std::string& word : words)
        if (word == name)
            return true;
    return false;
}

bool FindServerSwitch(const std::vector<std::string>& words, std::string* serverName)
{
    const std::size_t prefix = std::strlen(kServerSwitch);
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A prefix match, so the name may follow in the same word.
        if (words[i].compare(0, prefix, kServerSwitch) != 0)
            continue;
        // "-SERVER:CENTRAL" and "-SERVER: CENTRAL" both give "CENTRAL", while a trailing
        // "-SERVER:" gives an empty name yet still true. Only the first such word counts.
        if (words[i].size() > prefix)
            *serverName = words[i].substr(prefix);
        else
            *serverName = i + 1 < words.size() ? words[i + 1] : std::string();
        return true;
    }
    serverName->clear();
    return false;
}

int RunCommandLineSwitches(const char* commandLine, const char* pathFolder)
{
    const std::vector<std::string> words = CommandLineWords(commandLine);

    // The first switch in this list wins, not the first on the line; for example, "-LOCAL
    // -SETREGSEC" only grants registry access.
    if (HasSwitch(words, "-SETREGSEC")) {
        // A snap-in list left writable for everyone is the one outcome an installer
        // must hear of: whoever writes it chooses the DLLs the console loads.
        return GrantRegistryAccess() ? kCommandLineSwitchDone : kCommandLineSwitchFailed;
    }
    if (HasSwitch(words, "-SETFOLDERSEC")) {
        GrantFolderAccess(pathFolder);
        return kCommandLineSwitchDone;
    }
    // -INITDEFGROUP changes nothing and ends the run as done.
    if (HasSwitch(words, "-INITDEFGROUP"))
        return kCommandLineSwitchDone;
    if (HasSwitch(words, "-DISABLE_SECURITY")) {
        SetSecurityFromCommandLine(false);
        return kCommandLineSwitchDone;
    }
    if (HasSwitch(words, "-ENABLE_SECURITY")) {
        SetSecurityFromCommandLine(true);
        return kCommandLineSwitchDone;
    }
    std::string server;
    // Either switch goes to SetStorageFromCommandLine, which splits the line again itself.
    if (HasSwitch(words, "-LOCAL") || FindServerSwitch(words, &server))
        return SetStorageFromCommandLine(commandLine) ? kCommandLineSwitchDone : kCommandLineSwitchFailed;
    return kCommandLineNormalRun;
}

bool SetSecurityFromCommandLine(bool enable)
{
    // Only Local System may switch this computer's security off.
    if (!enable && !IsLocalSystem())
        return false;
    FreshFileObjects files;
    if (!files.Bind(kLocalRuntimeServiceLocation))
        return false;
    files->SetSecurityEnabled(enable ? TRUE : FALSE);

    CInvokeData message(INVOKE_SETTINGS_CHANGED);
    // The request part of a settings-changed message is serialized into a buffer of exactly the
    // size GetSize reports, then passed to Invoke.
    const uint32_t size = message.GetSize(INVOKE_PART_REQUEST);
    std::unique_ptr<uint8_t[]> request(new uint8_t[size]);
    if (FAILED(message.Serialize(request.get(), size, INVOKE_PART_REQUEST)))
        return false;
    BYTE* reply = nullptr;
    DWORD replySize = 0;
    if (FAILED(files->Invoke(request.get(), size, &reply, &replySize)))
        return false;
    // The reply goes back to the object that produced it, and its content is not read.
    files->FreeReply(reply);
    return true;
}

bool SetStorageFromCommandLine(const char* commandLine)
{
    const std::vector<std::string> words = CommandLineWords(commandLine);
    std::string location;
    std::string locationText;
    DWORD type = 0;
    if (HasSwitch(words, "-LOCAL")) {
        location = kLocalStorageLocation;
        type = kStorageLocalFolder;
    } else {
        // A bare "-SERVER:" with no name fails here, before any object is made.
        if (!FindServerSwitch(words, &locationText) || locationText.empty())
            return false;
        location = std::string(kServerLocationPrefix) + locationText;
        type = kStorageServer;
    }

    FreshFileObjects files;
    // The connection must answer before anything is stored, so an unreachable location leaves the
    // stored settings unchanged.
    if (!files.Bind(location.c_str()) || FAILED(files->TestConnection(FALSE)))
        return false;
    // The new location counts only when it is stored as well as reachable.
    return SUCCEEDED(files->SetStorageType(type)) && SUCCEEDED(files->SetLocation(locationText.c_str()));
}
