// The schema items that the console brings with it, registered in the computer list
// each time the Computer Manager binds it, and the product names of application ids.
#pragma once

#include <string>

#include "complist/ComputerList.h"
#include "outside/IPrivilegeObject.h" // kConsoleApplicationId: the computer-name column

// Applications that own schema items.
inline constexpr long kServerApplicationId = 4;   // the central server: built-in system information
inline constexpr long kRuntimeApplicationId = 11; // the client runtime: built-in operations

// What a remote operation asks for before it is added (SchemaItem::flags).
enum OperationInputFlag : long {
    kInputProgramFile = 1, // a program file, first copied into the storage location
    kInputProgramPath = 2, // the path of a program already on the remote computer
    kInputTextMessage = 8,
};

inline constexpr int kBuiltInSchemaItemCount = 15;

// The fifteen records in registration order, every byte after a text's NUL zero.
const SchemaItem* BuiltInSchemaItems();

// SetSchemaItem for each record in order. The store keeps an item's schema id when
// one with the same type, application and item id is stored, so this only refreshes a
// list that already holds them; results are not looked at.
void RegisterBuiltInSchemaItems(IComputerList& list);

// The product name shown for an application id, "Unknown" for ids outside the table.
void GetApplicationName(long appId, std::string& name);
