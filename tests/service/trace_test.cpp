// KRCRepl's trace lines reach OutputDebugString exactly as formatted, and formats of
// 1,000 characters or more are not written at all.
#include "service/ServiceStub.h"
#include "tests/service/DebugTraceCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

using krcrepl::TraceServiceMessage;
using krcrepl_test::DebugTraceCapture;

namespace {

// Milliseconds TracedBeforeSentinel waits for its sentinel to appear in the capture.
constexpr DWORD kBound = 30000;
const std::string kSentinelPrefix = "sentinel ";

// Everything this process traced since the previous sentinel, ended by a new one.
std::vector<std::string> TracedBeforeSentinel(DebugTraceCapture& capture)
{
    // Numbering the sentinels makes each one distinct, so a call never stops at a sentinel written
    // by an earlier call.
    static int sentinels = 0;
    const std::string sentinel = kSentinelPrefix + std::to_string(++sentinels) + "\n";
    OutputDebugStringA(sentinel.c_str());
    std::vector<std::string> lines;
    EXPECT_TRUE(capture.WaitForLine(GetCurrentProcessId(), sentinel, kBound, lines));
    // The sentinel this call wrote ends the collected lines, so it is removed first.
    if (!lines.empty())
        lines.pop_back();
    // Scanning back for an older sentinel and dropping it and everything before it leaves only
    // what was traced since the previous call: {a, sentinel 1, b} becomes {b}.
    for (size_t i = lines.size(); i > 0; --i) {
        if (lines[i - 1].rfind(kSentinelPrefix, 0) == 0) {
            lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    return lines;
}

// One traced line: the format and long value given to TraceServiceMessage, and the exact line
// expected in the debug output.
struct TraceCase {
    const char* format;
    long value;
    const char* expected;
};

class TraceServiceMessageTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceServiceMessageTest, WritesTheFormattedLine)
{
    DebugTraceCapture capture;
    ASSERT_TRUE(capture.active());
    TraceServiceMessage(GetParam().format, GetParam().value);
    EXPECT_EQ(TracedBeforeSentinel(capture), std::vector<std::string>{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(Lines, TraceServiceMessageTest,
                         ::testing::Values(TraceCase{" [KRCRepl_SERVICE] ServiceMain returning %ld\n", 0,
                                                     " [KRCRepl_SERVICE] ServiceMain returning 0\n"},
                                           TraceCase{" [KRCRepl_SERVICE] LoadLibrary failed %d\n", 126,
                                                     " [KRCRepl_SERVICE] LoadLibrary failed 126\n"},
                                           TraceCase{" [KRCRepl_SERVICE] SetServiceStatus 1 error %ld\n", 6,
                                                     " [KRCRepl_SERVICE] SetServiceStatus 1 error 6\n"},
                                           TraceCase{" [KRCRepl_SERVICE] RegisterServiceCtrlHandler failed %d\n", 1063,
                                                     " [KRCRepl_SERVICE] RegisterServiceCtrlHandler failed 1063\n"}));

TEST(TraceServiceMessageLengthTest, Formats999LongAreWrittenAnd1000LongAreNot)
{
    DebugTraceCapture capture;
    ASSERT_TRUE(capture.active());

    // 996 x's and "%d\n" make a 999-character format, the longest one still written; with 42 put
    // in, the line is 999 characters.
    const std::string longest = std::string(996, 'x') + "%d\n";
    ASSERT_EQ(longest.size(), 999u);
    TraceServiceMessage(longest.c_str(), 42);
    EXPECT_EQ(TracedBeforeSentinel(capture), std::vector<std::string>{std::string(996, 'x') + "42\n"});

    // One more x makes the format 1,000 characters, so nothing may reach the debug output before
    // the sentinel.
    const std::string tooLong = std::string(997, 'x') + "%d\n";
    ASSERT_EQ(tooLong.size(), 1000u);
    TraceServiceMessage(tooLong.c_str(), 42);
    EXPECT_TRUE(TracedBeforeSentinel(capture).empty());
}

TEST(LoadServiceFunctionsTest, BindsTheThreeServiceFunctionsWithoutATrace)
{
    DebugTraceCapture capture;
    ASSERT_TRUE(capture.active());
    // Binding must succeed without tracing anything, so only the sentinel reaches the capture.
    EXPECT_TRUE(krcrepl::LoadServiceFunctions());
    EXPECT_TRUE(TracedBeforeSentinel(capture).empty());
}

} // namespace
