// The privilege file's records and the grant rules, without COM.

#include <gtest/gtest.h>

#include "suite/privilege/UserStore.h"

using privilege::UserStore;

namespace {

TEST(UserStoreTest, SerializeThenParse_KeepsUsersOwnerAndGrants) {
    UserStore store;
    ASSERT_EQ(S_OK, store.AddUser("Admin", "owner-pass-1"));
    ASSERT_EQ(S_OK, store.AddUser("Clerk", "clerk-pass-1"));
    ASSERT_EQ(S_OK, store.SetGrant("Clerk", 10, 3, 1 | 2));
    ASSERT_EQ(S_OK, store.SetGrant("clerk", 10, 9, 4));
    auto parsed = UserStore::Parse(store.Serialize());
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(2u, parsed->users().size());
    EXPECT_TRUE(parsed->Find("ADMIN")->owner);
    EXPECT_FALSE(parsed->Find("Clerk")->owner);
    EXPECT_EQ(3, parsed->GrantOf("Clerk", 10, 3));
    EXPECT_EQ(4, parsed->GrantOf("Clerk", 10, 9));
    EXPECT_EQ(0, parsed->GrantOf("Clerk", 10, 1));
    EXPECT_TRUE(parsed->VerifyPassword("Clerk", "clerk-pass-1"));
    EXPECT_FALSE(parsed->VerifyPassword("Clerk", "owner-pass-1"));
    EXPECT_EQ(store.Serialize(), parsed->Serialize());
}

TEST(UserStoreTest, EmptyStoreWritesOnlyItsHeaderAndReadsBackEmpty) {
    UserStore store;
    EXPECT_EQ("VOSPRIV 1\n", store.Serialize());
    auto parsed = UserStore::Parse(store.Serialize());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(parsed->empty());
}

TEST(UserStoreTest, Parse_RefusesTwoOwnersAndDuplicateNames) {
    UserStore store;
    ASSERT_EQ(S_OK, store.AddUser("Admin", "owner-pass-1"));
    std::string text = store.Serialize();
    std::string line = text.substr(text.find("user\t"));
    EXPECT_FALSE(UserStore::Parse(text + line).has_value());  // same name twice
    std::string renamed = line;
    renamed.replace(5, 5, "Other");
    EXPECT_FALSE(UserStore::Parse(text + renamed).has_value());  // a second owner
}

struct NameCase {
    const char* name;
    bool valid;
};

TEST(UserStoreTest, UserNames_FitTheSignedInRecord) {
    const NameCase cases[] = {
        {"Admin", true},     {"A", true},  {"twenty-characters-xx", true}, {"twenty-one-characters", false},
        {"", false},         {" Lead", false}, {"Trail ", false},          {"Tab\tName", false},
        {"Inner Blank", true},
    };
    for (const NameCase& c : cases) EXPECT_EQ(c.valid, UserStore::IsValidUserName(c.name)) << c.name;
}

TEST(UserStoreTest, Passwords_SixToTwentyTwoPrintableCharacters) {
    EXPECT_FALSE(UserStore::IsValidPassword("five5"));
    EXPECT_TRUE(UserStore::IsValidPassword("six666"));
    EXPECT_TRUE(UserStore::IsValidPassword(std::string(22, 'p')));
    EXPECT_FALSE(UserStore::IsValidPassword(std::string(23, 'p')));
    EXPECT_FALSE(UserStore::IsValidPassword("line\nbreak"));
}

TEST(UserStoreTest, Holds_Privilege6OfTheConsoleIsAnsweredBy4Only) {
    UserStore store;
    ASSERT_EQ(S_OK, store.AddUser("Admin", "owner-pass-1"));
    ASSERT_EQ(S_OK, store.AddUser("Clerk", "clerk-pass-1"));
    ASSERT_EQ(S_OK, store.SetGrant("Clerk", 10, 4, 1));
    ASSERT_EQ(S_OK, store.SetGrant("Clerk", 3, 4, 2));
    EXPECT_TRUE(store.Holds("Clerk", 10, 6, 1));
    EXPECT_FALSE(store.Holds("Clerk", 10, 6, 2));
    EXPECT_FALSE(store.Holds("Clerk", 3, 6, 2));  // another application keeps its own 6
    EXPECT_TRUE(store.Holds("Clerk", 3, 4, 2));
}

}  // namespace
