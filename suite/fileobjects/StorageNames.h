// Names that IFileStorage accepts. A name is relative to the storage location and
// must stay inside it: one leading '\' or '/' is allowed and means the location's
// root (the console stores uploads as "\setup.exe"), but no drive, no UNC or
// doubled separator, no "." or ".." component, no device name (CON, NUL, COM1, ...,
// COM¹ to COM³ and LPT¹ to LPT³ too, also with an extension), no character below 32
// and none of < > : " | ? *,
// and no component ending in a dot or a blank, which Windows would silently drop.
#pragma once

#include <optional>
#include <string>

namespace fileobjects {

// The full path inside folder (which ends with '\'), or nothing when the name is
// refused.
std::optional<std::string> ResolveStorageName(const std::string& folder, const char* name);

} // namespace fileobjects
