// The privilege file's records and the grant rules, without COM.

#include <gtest/gtest.h>

#include "suite/privilege/PasswordHash.h"
#include "suite/privilege/UserStore.h"

#include <cstdio>
#include <string>

using privilege::UserStore;

namespace {

TEST(UserStoreTest, SerializeThenParse_KeepsUsersOwnerAndGrants)
{
    UserStore store;
    ASSERT_EQ(S_OK, store.AddUser("Admin", "owner-pass-1"));
    ASSERT_EQ(S_OK, store.AddUser("Clerk", "clerk-pass-1"));
    ASSERT_EQ(S_OK, store.SetGrant("Clerk", 10, 3, 1 | 2));
    // "clerk" is matched to the existing "Clerk", so both grants land on the same user.
    ASSERT_EQ(S_OK, store.SetGrant("clerk", 10, 9, 4));
    auto parsed = UserStore::Parse(store.Serialize());
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(2u, parsed->users().size());
    EXPECT_TRUE(parsed->Find("ADMIN")->owner);
    EXPECT_FALSE(parsed->Find("Clerk")->owner);
    // The masks 1 and 2 were combined into 3, and that value comes back unchanged.
    EXPECT_EQ(3, parsed->GrantOf("Clerk", 10, 3));
    EXPECT_EQ(4, parsed->GrantOf("Clerk", 10, 9));
    // A privilege that was never granted reads as 0.
    EXPECT_EQ(0, parsed->GrantOf("Clerk", 10, 1));
    EXPECT_TRUE(parsed->VerifyPassword("Clerk", "clerk-pass-1"));
    EXPECT_FALSE(parsed->VerifyPassword("Clerk", "owner-pass-1"));
    // Serializing a parsed store gives the same text again, so a load followed by a save does not
    // change the file.
    EXPECT_EQ(store.Serialize(), parsed->Serialize());
}

// An unknown name costs the same key derivation as a known name with a wrong
// password, so the answer's timing does not tell which names exist.
TEST(UserStoreTest, UnknownNamesAreRefusedAfterAKeyDerivation)
{
    UserStore store;
    ASSERT_EQ(S_OK, store.AddUser("Admin", "owner-pass-1"));
    EXPECT_EQ(600000u, store.Find("Admin")->hash.iterations);

    const std::uint64_t start = privilege::KeyDerivationCount();
    EXPECT_FALSE(store.VerifyPassword("Admin", "wrong-pass-1"));
    // One wrong password for a known name costs exactly one derivation.
    const std::uint64_t known = privilege::KeyDerivationCount() - start;
    EXPECT_FALSE(store.VerifyPassword("Nobody", "wrong-pass-1"));
    // An empty name also pays one derivation, so the three refusals together add up to 3.
    EXPECT_FALSE(store.VerifyPassword("", ""));
    EXPECT_EQ(1u, known);
    EXPECT_EQ(3u, privilege::KeyDerivationCount() - start);
}

// Hashes stored with fewer iterations, before the count went up, still verify.
TEST(UserStoreTest, OlderHashesKeepTheirIterationCount)
{
    auto old = privilege::HashPassword("older-pass-1", 100000);
    ASSERT_TRUE(old.has_value());
    // Builds a record by hand: the header, then tab-separated fields for the name, a flag, the
    // iteration count, the salt in hex and the key in hex.
    std::string text = "VOSPRIV 1\nuser\tVeteran\t1\t100000\t";
    char hex[3];
    for (std::uint8_t byte : old->salt) {
        // With a buffer of 3, snprintf writes two hex digits and the terminator. %02x keeps a
        // leading zero, so 0x0a becomes "0a" and every byte takes two characters.
        std::snprintf(hex, sizeof hex, "%02x", byte);
        text += hex;
    }
    text += '\t';
    for (std::uint8_t byte : old->key) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        text += hex;
    }
    text += '\n';
    auto parsed = UserStore::Parse(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(parsed->VerifyPassword("Veteran", "older-pass-1"));
    EXPECT_FALSE(parsed->VerifyPassword("Veteran", "older-pass-2"));
    // The iteration count is read from the record, not replaced by the current default of 600000.
    EXPECT_EQ(100000u, parsed->Find("Veteran")->hash.iterations);
}

TEST(UserStoreTest, EmptyStoreWritesOnlyItsHeaderAndReadsBackEmpty)
{
    UserStore store;
    EXPECT_EQ("VOSPRIV 1\n", store.Serialize());
    auto parsed = UserStore::Parse(store.Serialize());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(parsed->empty());
}

TEST(UserStoreTest, Parse_RefusesTwoOwnersAndDuplicateNames)
{
    UserStore store;
    ASSERT_EQ(S_OK, store.AddUser("Admin", "owner-pass-1"));
    std::string text = store.Serialize();
    // The text from the user record to the end, including its newline.
    std::string line = text.substr(text.find("user\t"));
    // Appending an identical record puts the same name into the file twice, which makes the whole
    // parse fail.
    EXPECT_FALSE(UserStore::Parse(text + line).has_value()); // same name twice
    std::string renamed = line;
    // Offset 5 skips "user\t", and the five letters of "Admin" become "Other". The copied record
    // keeps its owner flag, so the file now has two owners.
    renamed.replace(5, 5, "Other");
    EXPECT_FALSE(UserStore::Parse(text + renamed).has_value()); // a second owner
}

struct NameCase {
    const char* name;
    bool valid;
};

TEST(UserStoreTest, UserNames_FitTheSignedInRecord)
{
    // Names may be 1 to 20 characters long ("twenty-characters-xx" has 20, "twenty-one-characters"
    // has 21). Tabs and leading or trailing blanks are refused; a blank inside the name is
    // allowed.
    const NameCase cases[] = {
        {"Admin", true},
        {"A", true},
        {"twenty-characters-xx", true},
        {"twenty-one-characters", false},
        {"", false},
        {" Lead", false},
        {"Trail ", false},
        {"Tab\tName", false},
        {"Inner Blank", true},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(c.valid, UserStore::IsValidUserName(c.name)) << c.name;
}

TEST(UserStoreTest, Passwords_SixToTwentyTwoPrintableCharacters)
{
    EXPECT_FALSE(UserStore::IsValidPassword("five5"));
    EXPECT_TRUE(UserStore::IsValidPassword("six666"));
    EXPECT_TRUE(UserStore::IsValidPassword(std::string(22, 'p')));
    EXPECT_FALSE(UserStore::IsValidPassword(std::string(23, 'p')));
    // Printable characters only: a line break is refused even though the length would fit.
    EXPECT_FALSE(UserStore::IsValidPassword("line\nbreak"));
}

TEST(UserStoreTest, Holds_Privilege6OfTheConsoleIsAnsweredBy4Only)
{
    UserStore store;
    ASSERT_EQ(S_OK, store.AddUser("Admin", "owner-pass-1"));
    ASSERT_EQ(S_OK, store.AddUser("Clerk", "clerk-pass-1"));
    // Privilege 4 of application 10 is granted with mask 1 only.
    ASSERT_EQ(S_OK, store.SetGrant("Clerk", 10, 4, 1));
    ASSERT_EQ(S_OK, store.SetGrant("Clerk", 3, 4, 2));
    EXPECT_TRUE(store.Holds("Clerk", 10, 6, 1));
    // Holding privilege 4 answers a request for privilege 6 only within its granted mask: 1 is
    // held, 2 is not.
    EXPECT_FALSE(store.Holds("Clerk", 10, 6, 2));
    EXPECT_FALSE(store.Holds("Clerk", 3, 6, 2)); // another application keeps its own 6
    // In application 3 the grant still answers for privilege 4 itself.
    EXPECT_TRUE(store.Holds("Clerk", 3, 4, 2));
}

} // namespace
