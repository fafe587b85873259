#pragma once
// Records exchanged with the privilege server by address. Their byte layout is
// fixed: the server reads and fills them as they stand, on every build.

#include <windows.h>

#include <cstddef>

// The level argument of IPrivilegeObject::CheckPrivilege, and the bits of the
// level sets of a PrivilegeDefinition.
enum PrivilegeLevel : LONG {
    PrivilegeView = 1,
    PrivilegeModify = 2,
    PrivilegeUse = 4, // privileges that stand for one action
};

// One row of an application's privilege table (320 bytes, little-endian).
struct PrivilegeDefinition {
    char name[51];         // NUL-terminated, NUL-padded
    char description[253]; // NUL-terminated, NUL-padded
    LONG application;
    LONG privilegeId;
    LONG firstLevels;  // PrivilegeLevel bits
    LONG secondLevels; // PrivilegeLevel bits
};

static_assert(sizeof(PrivilegeDefinition) == 320);
static_assert(offsetof(PrivilegeDefinition, description) == 51);
static_assert(offsetof(PrivilegeDefinition, application) == 304);
static_assert(offsetof(PrivilegeDefinition, privilegeId) == 308);
static_assert(offsetof(PrivilegeDefinition, firstLevels) == 312);
static_assert(offsetof(PrivilegeDefinition, secondLevels) == 316);

// Filled by IPrivilegeObject::SignIn when asked for, so that the same user can be
// handed to IPrivilegeObject::SetSignedInUser of another instance. It carries the
// password in the clear: whoever holds one zeroes all 48 bytes when done.
struct SignedInUser {
    BYTE reserved[4];  // the server's own
    char userName[21]; // NUL-terminated
    char password[23]; // NUL-terminated
};

static_assert(sizeof(SignedInUser) == 48);
static_assert(offsetof(SignedInUser, userName) == 4);
static_assert(offsetof(SignedInUser, password) == 25);

// Longest user name and password that fit the record with their NULs.
inline constexpr std::size_t kSignedInUserNameMax = sizeof(SignedInUser::userName) - 1;
inline constexpr std::size_t kSignedInPasswordMax = sizeof(SignedInUser::password) - 1;
