// Which texts pass as the name of a central server.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "console/storage/ServerName.h"

namespace {

struct Case {
    const char* name;
    HRESULT expected;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << '"' << c.name << '"';
}

class ServerName : public testing::TestWithParam<Case> {};

TEST_P(ServerName, Validates)
{
    EXPECT_EQ(GetParam().expected, ValidateServerName(GetParam().name)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Addresses, ServerName,
                         testing::Values(Case{"192.168.1.10", S_OK}, Case{"10.0.0.1:34348", S_OK},
                                         Case{"10.0.0.1:65535", S_OK},
                                         Case{"10.0.0.1:99999", S_OK},    // five digits, no range test
                                         Case{"10.0.0.1:123456", E_FAIL}, // six digits
                                         Case{"999.999.999.999", S_OK},   // no range test on the groups
                                         Case{"1.2.3.4:", E_FAIL},
                                         Case{"1.2.3", E_FAIL}, // three groups of digits: no pattern takes it
                                         Case{"1.2.3:80", E_FAIL}, Case{"1234.1.1.1", E_FAIL},
                                         Case{"1.2.3.4.5", E_FAIL}, Case{"10.0.0.1:8a", E_FAIL}));

INSTANTIATE_TEST_SUITE_P(ComputerNames, ServerName,
                         testing::Values(Case{"QUORVANE", S_OK}, Case{"srv-01", S_OK}, Case{"srv-01:34348", S_OK},
                                         Case{"ABCDEFGHIJ12-45", S_OK},    // 15 characters
                                         Case{"ABCDEFGHIJ12-456", E_FAIL}, // 16 characters
                                         Case{"-leading-hyphen", S_OK},    // no rule on where hyphens stand
                                         Case{"---", S_OK}, Case{"12345", S_OK}, Case{"srv_01", E_FAIL}, // underscore
                                         Case{"\\\\server", E_FAIL}, Case{"srv:", E_FAIL}, Case{"srv:123456", E_FAIL}));

const Case kDnsNames[] = {
    {"server.example.com", S_OK},
    {"server.example.com:34348", S_OK},
    {"a-very-long-host-name-beyond-fifteen.example.org", S_OK},
    {"host.co", S_OK},
    {"host.c", E_FAIL},            // last part of one letter
    {"host.c0m", E_FAIL},          // digit in the last part
    {"host.example.", E_FAIL},     // trailing dot: empty last part
    {"host..example.com", E_FAIL}, // empty label
    {".example.com", E_FAIL},
    {"server.example.com:", E_FAIL},
    {"server.example.com:123456", E_FAIL},
    // The longest label there may be, and one character more (kLongLabelPrefix).
    {"label-of-sixty-four-characters-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.com", E_FAIL},
    {"label-of-sixty-three-characters-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.com", S_OK},
};
constexpr char kLongLabelPrefix[] = "label-of-";

INSTANTIATE_TEST_SUITE_P(DnsNames, ServerName, testing::ValuesIn(kDnsNames));

INSTANTIATE_TEST_SUITE_P(Blanks, ServerName,
                         testing::Values(Case{"", E_FAIL}, Case{"   ", E_FAIL}, Case{" \t\r\n\v\f", E_FAIL},
                                         Case{"  QUORVANE  ", S_OK}, Case{"\tserver.example.com\r\n", S_OK},
                                         Case{" 10.0.0.1:80 ", S_OK}, Case{"QUOR VANE", E_FAIL}, // blank inside
                                         Case{"server .example.com", E_FAIL}, Case{"10.0.0.1 :80", E_FAIL}));

TEST(ServerNameNull, NullPointerIsInvalidArgument)
{
    EXPECT_EQ(E_INVALIDARG, ValidateServerName(nullptr));
}

// Keeps the two label cases of the table honest about their lengths: the cases
// themselves are measured, as the tests above are fed them.
TEST(ServerNameLabels, TheTablesLongLabelsAreSixtyThreeAndSixtyFourCharacters)
{
    std::vector<std::pair<std::size_t, HRESULT>> labels;
    for (const Case& c : kDnsNames) {
        const std::string name = c.name;
        if (name.starts_with(kLongLabelPrefix))
            labels.emplace_back(name.find('.'), c.expected);
    }
    const std::vector<std::pair<std::size_t, HRESULT>> expected = {{64u, E_FAIL}, {63u, S_OK}};
    EXPECT_EQ(expected, labels);
}

} // namespace
