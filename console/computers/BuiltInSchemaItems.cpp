/*
 * Builds the fixed system-information and operation items once into SchemaItem records, hands them
 * to a computer list, and maps application ids to names. BuiltInSchemaItems converts the table
 * lazily into a static array, and RegisterBuiltInSchemaItems passes each record to the list in
 * table order.
 */
#include "console/computers/BuiltInSchemaItems.h"

#include <array>
#include <cstring>

namespace {

// One row per SchemaItem. The texts are copied into the record's fixed arrays by MakeRecords.
struct BuiltInItem {
    long type;
    long id;
    long appId;
    long flags;
    const char* name;
    const char* description;
};

// An id is unique only within its type: 2, 4, 5, 6 and 8 each appear under both SchemaItemSysInfo
// and SchemaItemOperation, so an item is identified by type and id together. More rows than
// kBuiltInSchemaItemCount fail to compile; fewer leave zeroed records at the end.
constexpr BuiltInItem kTable[kBuiltInSchemaItemCount] = {
    {SchemaItemSysInfo, 6, kServerApplicationId, 0, "Current User", "User currently logged on the computer"},
    {SchemaItemSysInfo, 2, kRuntimeApplicationId, 0, "VTRN Version",
     "Version of the Velmora Tervane installed on the computer"},
    {SchemaItemSysInfo, 5, kServerApplicationId, 0, "Operating System", "Operating system installed on the computer"},
    {SchemaItemSysInfo, 4, kServerApplicationId, 0, "IP Address", "TCP/IP address of the computer"},
    {SchemaItemSysInfo, 8, kServerApplicationId, 0, "MAC Address", "MAC address of the computer"},
    {SchemaItemSysInfo, 10, kServerApplicationId, 0, "Computer Make", "Make of the computer"},
    {SchemaItemSysInfo, 11, kServerApplicationId, 0, "Computer Model", "Model of the computer"},
    {SchemaItemOperation, 4, kRuntimeApplicationId, 0, "Update Settings Now",
     "Forces computer to reload settings immediately"},
    {SchemaItemOperation, 1, kRuntimeApplicationId, 0, "Restart Computer", "Restarts the computer"},
    {SchemaItemOperation, 2, kRuntimeApplicationId, 0, "Shutdown Computer", "Shuts the computer down"},
    {SchemaItemOperation, 3, kRuntimeApplicationId, 0, "Logoff Computer", "Logs off the current user"},
    {SchemaItemOperation, 5, kRuntimeApplicationId, kInputProgramPath, "Start a program already on remote computer",
     "Runs a program as the currently logged in user"},
    {SchemaItemOperation, 6, kRuntimeApplicationId, kInputProgramFile, "Copy EXE or MSI and run as current user",
     "Copies a program to the remote computer and runs it as the currently logged in user"},
    {SchemaItemOperation, 8, kRuntimeApplicationId, kInputProgramFile, "Copy EXE or MSI and run as Local System",
     "Copies a program to the remote computer and runs it as the Local System with no security"},
    {SchemaItemOperation, 7, kRuntimeApplicationId, kInputTextMessage, "Send Text Message",
     "Sends a text message to the remote computer"},
};

std::array<SchemaItem, kBuiltInSchemaItemCount> MakeRecords()
{
    // The records start zeroed, so copying at most size - 1 bytes always leaves a terminating NUL,
    // even when a text is cut short.
    std::array<SchemaItem, kBuiltInSchemaItemCount> records{};
    for (int i = 0; i < kBuiltInSchemaItemCount; ++i) {
        SchemaItem& record = records[static_cast<size_t>(i)];
        record.type = kTable[i].type;
        record.id = kTable[i].id;
        record.app_id = kTable[i].appId;
        record.flags = kTable[i].flags;
        std::strncpy(record.name, kTable[i].name, sizeof(record.name) - 1);
        std::strncpy(record.description, kTable[i].description, sizeof(record.description) - 1);
    }
    return records;
}

struct ApplicationName {
    long id;
    const char* name;
};

// Id 5 has no entry, so GetApplicationName(5) answers "Unknown".
constexpr ApplicationName kApplicationNames[] = {
    {1, "Tarrowen"}, {2, "Astelline"}, {3, "Pennoral"}, {4, "Quorvane"},          {6, "Moravik"},
    {7, "Zentrivo"}, {8, "Cadreth"},   {9, "Lumbrick"}, {10, "Velmora Ostrelle"}, {11, "Velmora Tervane"},
};

constexpr char kUnknownApplication[] = "Unknown";

} // namespace

const SchemaItem* BuiltInSchemaItems()
{
    // Built on the first call and kept for the program's life, so the pointer stays valid after
    // the call returns.
    static const std::array<SchemaItem, kBuiltInSchemaItemCount> records = MakeRecords();
    return records.data();
}

void RegisterBuiltInSchemaItems(IComputerList& list)
{
    const SchemaItem* records = BuiltInSchemaItems();
    for (int i = 0; i < kBuiltInSchemaItemCount; ++i) {
        long schemaId = 0;
        // The schema id that the list writes back is not kept.
        list.SetSchemaItem(&records[i], &schemaId);
    }
}

void GetApplicationName(long appId, std::string& name)
{
    // First match wins; any id not listed gets kUnknownApplication.
    for (const ApplicationName& entry : kApplicationNames) {
        if (entry.id == appId) {
            name = entry.name;
            return;
        }
    }
    name = kUnknownApplication;
}
