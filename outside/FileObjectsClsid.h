// Class id of the suite's file-objects server and the interface ids it answers.
// The console creates the server in process by this class id; the stand-in in
// suite/fileobjects registers itself under the same id.
#pragma once

#include <windows.h>

inline constexpr CLSID CLSID_FileObjects = {
    0xd0d66b22, 0x6847, 0x4832, {0x99, 0x51, 0x33, 0x6c, 0x30, 0x0c, 0xfb, 0x9b}};

// The text form, for registration and for messages.
inline constexpr char kFileObjectsClsidText[] = "{D0D66B22-6847-4832-9951-336C300CFB9B}";

inline constexpr IID IID_IFileObjects = {0x9f993647, 0x1274, 0x428d, {0xad, 0x28, 0x59, 0x50, 0x70, 0x74, 0x78, 0x41}};

inline constexpr IID IID_IGroupManager = {0xec357f70, 0x4b6b, 0x4e85, {0x99, 0x63, 0xf8, 0x96, 0xd3, 0x36, 0x4d, 0xb7}};
