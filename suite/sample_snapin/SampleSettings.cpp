/*
 * Loads and saves the sample settings as two plain text files in the console's storage, reached
 * through IFileObjects and its IFileStorage. Each call fetches the storage again, then handles the
 * group's file (group name plus ".sps") before the shared "sample.glb". ReadText treats a file
 * whose size cannot be had as absent and yields an empty text, while an open or read failure fails
 * the whole load.
 */
#include "suite/sample_snapin/SampleSettings.h"

#include "outside/IFileObjects.h"

namespace sample {

namespace {

IFileStorage* StorageOf(IFileObjects* files)
{
    IFileStorage* storage = nullptr;
    // A null file-objects pointer, as before SNAPIN_SET_FILE_OBJECTS, makes both load and save
    // fail.
    if (!files || FAILED(files->GetFileStorage(&storage)))
        return nullptr;
    return storage;
}

bool ReadText(IFileStorage* storage, const std::string& name, std::string& text)
{
    text.clear();
    DWORD size = 0;
    // Any failure to get the size is taken as a missing file, giving an empty text and success.
    if (FAILED(storage->GetFileSize(name.c_str(), &size)))
        return true; // no such file yet: the default
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (FAILED(storage->Open(name.c_str(), GENERIC_READ, &handle)) || handle == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    char buffer[512];
    // Reads in 512-byte chunks until a read returns no bytes.
    for (;;) {
        DWORD count = 0;
        if (FAILED(storage->Read(handle, buffer, sizeof buffer, &count))) {
            ok = false;
            break;
        }
        if (count == 0)
            break;
        text.append(buffer, count);
    }
    // The close result is ignored on reading; only read failures count.
    storage->Close(handle);
    return ok;
}

bool WriteText(IFileStorage* storage, const std::string& name, const std::string& text)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (FAILED(storage->Open(name.c_str(), GENERIC_WRITE, &handle)) || handle == INVALID_HANDLE_VALUE)
        return false;
    // An empty text issues no Write at all; the file is only opened and closed.
    const bool written = text.empty() ||
        SUCCEEDED(storage->Write(handle, text.data(), static_cast<DWORD>(text.size())));
    const bool closed = SUCCEEDED(storage->Close(handle));
    return written && closed;
}

} // namespace

bool LoadSettings(IFileObjects* files, const std::string& group, Settings& settings)
{
    IFileStorage* storage = StorageOf(files);
    if (!storage)
        return false;
    // The greeting is read first; if it fails, the note is not read, and the greeting may hold
    // part of its file.
    return ReadText(storage, group + kGroupFileExtension, settings.greeting) &&
        ReadText(storage, kGlobalFileName, settings.note);
}

bool SaveSettings(IFileObjects* files, const std::string& group, const Settings& settings)
{
    IFileStorage* storage = StorageOf(files);
    if (!storage)
        return false;
    // When the group file fails to write, the shared file is left untouched.
    return WriteText(storage, group + kGroupFileExtension, settings.greeting) &&
        WriteText(storage, kGlobalFileName, settings.note);
}

} // namespace sample
