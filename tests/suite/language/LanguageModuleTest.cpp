// The language modules, loaded as the console loads them: as resource data, with
// every string looked up the console's way (string block id / 16 + 1 in the
// user's default language, converted with the OEM code page).

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "handles/GdiHandles.h"
#include "handles/WinHandles.h"
#include "outside/language/ResourceIds.h"

namespace {

// Returns the folder of the running executable with its trailing backslash, so each module is
// loaded from beside the test binary and not from the DLL search path. With no backslash in the
// path, find_last_of gives npos, npos + 1 wraps to 0, and the result is an empty string.
std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    // A null module handle asks for the executable's own path; a longer path is cut at MAX_PATH
    // characters.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// The module as data: its resources only, none of its code.
handles::Module LoadAsData(const char* name)
{
    // LOAD_LIBRARY_AS_DATAFILE maps only the resource data: no entry point runs and no imports are
    // resolved. A missing file yields a null handle, which every test asserts against before using
    // the module.
    return handles::Module(LoadLibraryExA((ProgramFolder() + name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

// nullptr when the id has no text, as the console treats it.
std::unique_ptr<std::string> LookUpString(HMODULE module, int id)
{
    // String resources are stored in blocks of 16. The block number is id / 16 + 1 and the slot is
    // id % 16; for id 40021 that gives block 2502 and slot 5. LANG_NEUTRAL with SUBLANG_DEFAULT
    // selects the user's default language.
    HRSRC block = FindResourceExA(module, RT_STRING, MAKEINTRESOURCEA(id / 16 + 1),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT));
    if (!block)
        return nullptr;
    HGLOBAL loaded = LoadResource(module, block);
    auto entry = static_cast<const WCHAR*>(LockResource(loaded));
    if (!entry)
        return nullptr;
    // Each slot is a WCHAR length followed by that many characters, with no terminator. Skipping
    // one entry therefore moves 1 + length characters; id 3 skips slots 0, 1 and 2.
    for (int i = 0; i < id % 16; ++i)
        entry += 1 + *entry;
    int length = *entry;
    // An empty slot inside a block that exists counts as no text, the same as a missing block, so
    // both cases give nullptr.
    if (length == 0)
        return nullptr;
    // The first call only measures the converted size and the second fills the buffer. The length
    // is passed explicitly because the entry has no terminator, so text holds no trailing NUL and
    // compares exactly against the expected literals.
    int size = WideCharToMultiByte(CP_OEMCP, 0, entry + 1, length, nullptr, 0, nullptr, nullptr);
    std::string text(size, '\0');
    WideCharToMultiByte(CP_OEMCP, 0, entry + 1, length, text.data(), size, nullptr, nullptr);
    return std::make_unique<std::string>(text);
}

// One expected string: its resource id and its exact text after the OEM conversion.
struct StringCase {
    int id;
    const char* text;
};

// The texts the console quotes, character for character.
const StringCase kStrings[] = {
    {3, "Ready"},
    {13, "Velmora Ostrelle"},
    {14, "Kestrane Dunmarrow"},
    {16, "Default"},
    {17, "An internal error has occurred.  This program will now terminate."},
    {18, "<unknown>"},
    {19, "An error has occurred."},
    {20, "The instruction located in module"},
    {21, "at 0x"},
    {22, "at address 0x"},
    {23, "Error creating snapshot"},
    {24, " caused exception 0x"},
    {25, "(Access Violation) writing to 0x"},
    {26, "(Access Violation) reading from 0x"},
    {27, "(Array Bounds Exceeded)"},
    {28, "(Breakpoint)"},
    {29, "(Data Type Misalignment)"},
    {30, "(Denormal Floating Point Operand)"},
    {31, "(Floating Point Divide By Zero)"},
    {32, "(Floating Point Inexact Result)"},
    {33, "(Floating Point Invalid Operation)"},
    {34, "(Floating Point Overflow)"},
    {35, "(Floating Point Stack Check)"},
    {36, "(Floating Point Underflow)"},
    {37, "(Illegal Instruction)"},
    {38, "(In Page Error)"},
    {39, "(Integer Divide By Zero)"},
    {40, "(Integer Overflow)"},
    {41, "(Invalid Disposition)"},
    {42, "(Noncontinuable Exception)"},
    {43, "(Private Instruction)"},
    {44, "(Single Step)"},
    {45, "(Stack Overflow)"},
    {46, "(Unknown)"},
    {47, "Initializing...Please wait"},
    {50, "Testing network..."},
    {51, "Initializing data..."},
    {52, "Verifying groups..."},
    {53, "Loading SnapIns..."},
    {54, "Initializing SnapIns..."},
    {56, "Done"},
    {58, "Group:"},
    {60, "One or more settings have changed.\nWould you like to save these changes?"},
    {61, "Error"},
    {63, "Unable to change group at this time."},
    {68, "Replication cannot be activated when running in local mode."},
    {69, "Disable all security on this machine? Security will not\nbe enabled until you check this option again."},
    {71, "Unknown"},
    {80, "Component"},
    {81, "Version"},
    {82, "Build"},
    {101,
     "The connection to the Velmora Quorvane server is DOWN.\nAny changes you have made to the current group "
     "will be discarded\nand the settings for the current group will be reloaded\nfrom the replication folder."},
    {102,
     "The connection to the Velmora Quorvane server is UP.\nAny changes you have made to the current group "
     "will be discarded\nand the settings will be reloaded from the Quorvane server."},
    {103, "The file name must contain at least 1 character."},
    {104,
     "Please Note: Any changes made here are temporary and will be overwritten when the network connection "
     "is restored."},
    {105, "Group names cannot contain the following characters: \\ / : * ? \" < > |"},
    {106,
     "The connection to the Velmora Quorvane server is DOWN.\nSettings will be retrieved from the replication "
     "folder. Any changes\nthat are made will be discarded when the network connection\nis restored."},
    {107, "Global Settings"},
    {109, "Global User List"},
    {132, "Users can only be added under a group"},
    {134, "already exists in group"},
    {136, ". Not adding"},
    {139, "User"},
    {155, "A group named \""},
    {156, "\" already exists."},
    {157, "A group name must contain at least 1 character."},
    {159, "New Group"},
    {162, "You have not changed your server settings, so you\nare still attached to the same server."},
    {163, "You must choose a setting"},
    {164, "Necessary communication could not be established."},
    {165, "An administrative password must be set for this server."},
    {166, "An administrative password must be set for this server before proceeding."},
    {167, "This username and password combination is not valid on the Quorvane server."},
    {168, "Connection successful."},
    {169, "You must attach to the new server before your changes can be saved."},
    {170, "The interval to check for files must be between 1 and 60 minutes."},
    {180, "A source group must be selected before duplication can proceed."},
    {181, "A destination group must be entered or selected before duplication can proceed."},
    {182, "The source and destination groups cannot be the same."},
    {183, "Overwrite the current settings for '"},
    {184, "' with the settings from '"},
    {185, "Replication Directory:"},
    {201, "is not a member of the group currently being viewed/editted"},
    {202, "Do you wish to change to group"},
    {203, "Question..."},
    {40021, "Save the current settings"},
    {40035, "Print the current window"},
    {40029, "Import settings from a local folder to the current storage location"},
    {40030, "Export settings from the current storage location to a local folder"},
    {40026, "Change the password used to access the Velmora Ostrelle"},
    {40039, "Create and modify user accounts that are allowed to access the Velmora Ostrelle"},
    {40032, "Disable or enable all Kestrane security on this computer"},
    {40009, "Close the Velmora Ostrelle"},
    {40005, "Change the current storage location and update interval"},
    {40006, "Create, modify, or assign users to Velmora security groups"},
    {40031, "Configure Replication options for the network or the local computer"},
    {40028, "Display information about the currently logged on user"},
    {40036, "Control whether the Velmora Ostrelle reopens windows that were open when the interface was closed"},
    {40023, "Close the current property window"},
    {40022, "Close all open property windows"},
    {40007, "Cascade all of the open property windows"},
    {40004, "View information about the Velmora Ostrelle"},
    {40037, "Update installed Kestrane software"},
};

// The module file names; each test runs once against each of them, loaded from the executable's
// folder.
const char* const kModules[] = {"qv6eng.dll", "dmfr4.dll", "dmger4.dll"};

// Parameterised by module file name; the fixture loads a fresh copy of the module for each test.
class LanguageModuleTest : public ::testing::TestWithParam<const char*> {
protected:
    // When the load fails this stays null; each test asserts a non-null handle first and so fails
    // instead of crashing.
    handles::Module module_{LoadAsData(GetParam())};
};

TEST_P(LanguageModuleTest, LoadsAsResourceData)
{
    // GetLastError is streamed into the message so that a failed load reports its reason.
    ASSERT_NE(module_.get(), nullptr) << GetLastError();
}

// Checks both that each id has text and that the text is byte for byte equal. The ASSERT stops at
// the first id that has no text, while a wrong text only fails that one comparison and the loop
// goes on.
TEST_P(LanguageModuleTest, StringTable_HoldsEveryQuotedTextExactly)
{
    ASSERT_NE(module_.get(), nullptr);
    for (const auto& expected : kStrings) {
        auto text = LookUpString(module_.get(), expected.id);
        ASSERT_NE(text, nullptr) << "string " << expected.id;
        EXPECT_EQ(*text, expected.text) << "string " << expected.id;
    }
}

// The invalid-name message must hold exactly one "%s". find equal to rfind alone would also hold
// when there is none, because both would be npos, so the second check requires one to exist. The
// other two messages must contain no '%' at all.
TEST_P(LanguageModuleTest, StringTable_ServerNameMessagesAreOurOwnAndFormatOneName)
{
    ASSERT_NE(module_.get(), nullptr);
    auto invalid = LookUpString(module_.get(), IDS_SERVER_NAME_INVALID);
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(invalid->find("%s"), invalid->rfind("%s"));
    EXPECT_NE(invalid->find("%s"), std::string::npos);
    for (int id : {IDS_SERVER_NAME_HINT, IDS_SERVER_NAME_MESSAGE_FAILED}) {
        auto text = LookUpString(module_.get(), id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_EQ(text->find('%'), std::string::npos) << id;
    }
}

TEST_P(LanguageModuleTest, StringTable_IdsWithoutTextAreMissing)
{
    ASSERT_NE(module_.get(), nullptr);
    // Each of these ids must give no text, whether its whole block is absent or its slot is empty.
    // 40065 is among them although it also appears in the main menu and in the accelerator command
    // set.
    for (int id : {1, 15, 55, 57, 108, 40065}) {
        EXPECT_EQ(LookUpString(module_.get(), id), nullptr) << id;
    }
}

// Lists the command id at each position of a popup, in order. If GetMenuItemCount fails, for
// example on a null popup, it returns -1, the loop does not run, and the empty vector then fails
// the comparison instead of crashing the test.
std::vector<UINT> ItemIds(HMENU popup)
{
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(popup); ++i)
        ids.push_back(GetMenuItemID(popup, i));
    return ids;
}

// Separators in these menus are compared as id 0.
constexpr UINT kSeparator = 0;

TEST_P(LanguageModuleTest, MainMenu_HasFivePopupsWithTheFrameCommandsInPlace)
{
    ASSERT_NE(module_.get(), nullptr);
    // handles::Menu owns the loaded menu, so it is destroyed when the test ends.
    const handles::Menu menuOwner(LoadMenuA(module_.get(), MAKEINTRESOURCEA(IDR_MAINFRAME)));
    const HMENU menu = menuOwner.get();
    ASSERT_NE(menu, nullptr);
    // Exactly five top-level popups must be present before each one is checked by position.
    ASSERT_EQ(GetMenuItemCount(menu), 5);
    const std::vector<std::vector<UINT>> expected = {
        {40021, 40035, kSeparator, 40029, 40030, kSeparator, 40026, 40039, kSeparator, 40032, kSeparator, 40009},
        {40006, 40028, kSeparator}, // exactly three fixed items before the group list
        {40005, 40006, 40065, 40031, kSeparator, 40028},
        {40036, 40023, 40022, 40007},
        {40004, 40037}, // position 1 carries the shield
    };
    // Each popup's ids are compared in order, so moving, adding or removing an item fails the
    // popup at its index.
    for (int i = 0; i < 5; ++i) {
        HMENU popup = GetSubMenu(menu, i);
        ASSERT_NE(popup, nullptr) << i;
        EXPECT_EQ(ItemIds(popup), expected[i]) << "popup " << i;
    }
    char text[64] = {};
    // MF_BYCOMMAND searches the popups under the top-level menu, so the items are found by id from
    // the menu bar itself. Texts longer than the 64-byte buffer would be cut short.
    GetMenuStringA(menu, ID_FILE_SAVE_SETTINGS, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Save");
    GetMenuStringA(menu, ID_FILE_DISABLE_SECURITY, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Disable All Security On this Computer");
    GetMenuStringA(menu, ID_HELP_ABOUT, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "About Ostrelle...");
}

TEST_P(LanguageModuleTest, Accelerators_LoadAndOnlyNameMenuCommands)
{
    ASSERT_NE(module_.get(), nullptr);
    HACCEL table = LoadAcceleratorsA(module_.get(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_NE(table, nullptr);
    // Called with a null buffer, CopyAcceleratorTableA returns the number of entries; the second
    // call then fills a vector of exactly that size.
    int count = CopyAcceleratorTableA(table, nullptr, 0);
    ASSERT_GT(count, 0);
    std::vector<ACCEL> keys(count);
    CopyAcceleratorTableA(table, keys.data(), count);
    const std::set<WORD> commands = {40004, 40005, 40006, 40007, 40009, 40021, 40022, 40023, 40026, 40028,
                                     40029, 40030, 40031, 40032, 40035, 40036, 40037, 40039, 40065};
    // Every accelerator must target one of the listed commands; any other id fails with that
    // command printed.
    for (const ACCEL& key : keys)
        EXPECT_TRUE(commands.count(key.cmd)) << key.cmd;
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [](const ACCEL& key) {
        // At least one entry must bind Ctrl+S to the save command. Only the FCONTROL bit is
        // tested, so other flags in fVirt are allowed.
        return key.cmd == ID_FILE_SAVE_SETTINGS && key.key == 'S' && (key.fVirt & FCONTROL);
    }));
    DestroyAcceleratorTable(table);
}

TEST_P(LanguageModuleTest, GroupManagerMenus_HoldTheirCommands)
{
    ASSERT_NE(module_.get(), nullptr);
    const handles::Menu barOwner(LoadMenuA(module_.get(), MAKEINTRESOURCEA(IDR_GROUPMGR_MENU)));
    const HMENU bar = barOwner.get();
    ASSERT_NE(bar, nullptr);
    // Two popups on the group manager's menu bar, each with a separator between two items. The
    // first popup ends in IDCANCEL.
    EXPECT_EQ(ItemIds(GetSubMenu(bar, 0)), (std::vector<UINT>{40064, kSeparator, IDCANCEL}));
    EXPECT_EQ(ItemIds(GetSubMenu(bar, 1)), (std::vector<UINT>{40059, kSeparator, 40060}));

    const handles::Menu contextOwner(LoadMenuA(module_.get(), MAKEINTRESOURCEA(IDR_GROUPMGR_CONTEXT)));
    const HMENU context = contextOwner.get();
    ASSERT_NE(context, nullptr);
    // In the first context popup, position 0 opens a submenu holding a single command and position
    // 2 is a plain command. The item at position 1 is not checked, only counted.
    HMENU member = GetSubMenu(context, 0);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(GetMenuItemCount(member), 3);
    HMENU moveTo = GetSubMenu(member, 0);
    ASSERT_NE(moveTo, nullptr);
    EXPECT_EQ(ItemIds(moveTo), (std::vector<UINT>{40058}));
    EXPECT_EQ(GetMenuItemID(member, 2), 40054u);
    EXPECT_EQ(ItemIds(GetSubMenu(context, 1)), (std::vector<UINT>{40050, 40051, kSeparator, 40052, kSeparator, 40063}));
    // The third context popup only has to exist; its items are not checked.
    EXPECT_NE(GetSubMenu(context, 2), nullptr);
}

TEST_P(LanguageModuleTest, Icons_LoadInBothSizes)
{
    ASSERT_NE(module_.get(), nullptr);
    // Each icon is loaded at 16 and at 32 pixels. Without LR_SHARED each load makes its own icon,
    // and handles::Icon destroys it.
    for (int id : {1, 212, 213, 218, 219, 220, 221, 222, 223, 224, 226, 227}) {
        for (int size : {16, 32}) {
            const handles::Icon icon(
                static_cast<HICON>(LoadImageA(module_.get(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0)));
            ASSERT_TRUE(icon.valid()) << "icon " << id << " at " << size;
            ICONINFO info = {};
            ASSERT_TRUE(GetIconInfo(icon.get(), &info));
            // GetIconInfo hands out copies of the icon's two bitmaps.
            const handles::Bitmap colour(info.hbmColor);
            const handles::Bitmap mask(info.hbmMask);
            BITMAP bitmap = {};
            // If an icon had no colour bitmap, GetObjectA would fail, bitmap would stay zeroed,
            // and the width check would fail.
            GetObjectA(colour.get(), sizeof bitmap, &bitmap);
            // The width must equal the requested size, which shows that the loader returned an
            // image of that size.
            EXPECT_EQ(bitmap.bmWidth, size) << "icon " << id;
        }
    }
}

TEST_P(LanguageModuleTest, Bitmaps_TreeStripAndShieldLoadAsTheConsoleLoadsThem)
{
    ASSERT_NE(module_.get(), nullptr);
    // LR_CREATEDIBSECTION keeps the resource's own pixel format, so bmBitsPixel reports the stored
    // 32 bits and not the display's format.
    const handles::Bitmap tree(static_cast<HBITMAP>(
        LoadImageA(module_.get(), MAKEINTRESOURCEA(IDB_GROUP_TREE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ASSERT_TRUE(tree.valid());
    BITMAP bitmap = {};
    GetObjectA(tree.get(), sizeof bitmap, &bitmap);
    // Nine 16-pixel images side by side in one strip: 9 * 16 = 144 pixels wide and 16 high.
    EXPECT_EQ(bitmap.bmWidth, 9 * 16); // nine tree images
    EXPECT_EQ(bitmap.bmHeight, 16);
    EXPECT_EQ(bitmap.bmBitsPixel, 32);

    const handles::Bitmap shield(static_cast<HBITMAP>(LoadImageA(
        module_.get(), MAKEINTRESOURCEA(IDB_SHIELD), IMAGE_BITMAP, 0, 0, LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS)));
    ASSERT_TRUE(shield.valid());
    GetObjectA(shield.get(), sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, 16);
    EXPECT_EQ(bitmap.bmHeight, 16);
}

// Names each instantiation after the module file without its extension, so "dmfr4.dll" becomes
// "dmfr4" in the test names.
INSTANTIATE_TEST_SUITE_P(Modules, LanguageModuleTest, ::testing::ValuesIn(kModules), [](const auto& info) {
    std::string name = info.param;
    return name.substr(0, name.find('.'));
});

} // namespace
