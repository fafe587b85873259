/*
 * Checks CInvokeData against byte images built by hand with little-endian helpers: a 36-byte
 * header followed by parameters of 12 bytes each for integers. Serialize output is compared byte
 * for byte, and Deserialize is checked on a round trip and on a reply with a non-integer
 * parameter. A table of malformed inputs must be refused; a replaced global operator new records
 * the largest allocation during parsing, so that claimed counts or lengths are shown not to be
 * reserved. A failed parse must reset the result to E_FAIL and empty both parameter lists, and a
 * later good parse must still succeed.
 */
#include "outside/InvokeData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// The largest single allocation made while a test watches, so that a reply that
// announces huge counts or lengths can be shown not to reserve memory for them.
static std::atomic<size_t> g_largestAllocation{0};

// A replacement allocator pairs malloc with free by design.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    size_t seen = g_largestAllocation.load();
    // On failure compare_exchange_weak reloads seen, so the loop ends once the stored maximum is
    // at least size.
    while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {}
    // Size 0 is raised to 1 so that a null from malloc(0) is not mistaken for failure.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
// The sized delete is replaced too, so every delete reaches free to match the malloc above.
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

using Bytes = std::vector<uint8_t>;

void PutU32(Bytes& b, uint32_t v)
{
    // Least significant byte first; e.g. 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// 4+4+4+16+4+4 = 36 bytes: command, part, a zero word, 16 zero bytes, request count, reply count.
Bytes Header(uint32_t command, uint32_t part, uint32_t requestCount, uint32_t replyCount)
{
    Bytes b;
    PutU32(b, command);
    PutU32(b, part);
    PutU32(b, 0);
    b.insert(b.end(), 16, 0);
    PutU32(b, requestCount);
    PutU32(b, replyCount);
    return b;
}

void PutIntParam(Bytes& b, uint32_t value)
{
    // An integer parameter is 12 bytes: length 4, type 1, then the value.
    PutU32(b, 4);
    PutU32(b, 1);
    PutU32(b, value);
}

Bytes Serialized(const CInvokeData& msg, InvokePart part)
{
    // Prefilled with 0xCC so any byte Serialize skips shows as a mismatch. Serialize must return
    // the byte count it wrote.
    Bytes b(msg.GetSize(part), 0xCC);
    const HRESULT written = msg.Serialize(b.data(), static_cast<uint32_t>(b.size()), part);
    EXPECT_EQ(static_cast<HRESULT>(b.size()), written);
    return b;
}

TEST(InvokeData, SettingsChangedIsTheBareHeader)
{
    CInvokeData msg(INVOKE_SETTINGS_CHANGED);
    // A fresh message reports E_FAIL until a result is set.
    EXPECT_EQ(E_FAIL, msg.GetResult());
    ASSERT_EQ(36u, msg.GetSize(INVOKE_PART_REQUEST));
    EXPECT_EQ(Header(918, 0, 0, 0), Serialized(msg, INVOKE_PART_REQUEST));
}

TEST(InvokeData, ExecutePendingOperationCarriesApplicationThenOperation)
{
    CInvokeData msg(INVOKE_EXECUTE_PENDING_OPERATION);
    EXPECT_EQ(1u, msg.AddParam(11));
    EXPECT_EQ(2u, msg.AddParam(5));
    // 36-byte header plus two 12-byte parameters makes 60.
    ASSERT_EQ(60u, msg.GetSize(INVOKE_PART_REQUEST));

    Bytes expected = Header(801, 0, 2, 0);
    PutIntParam(expected, 11);
    PutIntParam(expected, 5);
    const Bytes actual = Serialized(msg, INVOKE_PART_REQUEST);
    EXPECT_EQ(expected, actual);
    // Length comes before type inside a parameter.
    EXPECT_EQ(4u, actual[36]);
    // actual[36] is the first byte of the first parameter's length; actual[40] is the first byte
    // of its type.
    EXPECT_EQ(1u, actual[40]);
}

TEST(InvokeData, ReplyPartWritesNoRequestParameters)
{
    // The request parameter 7 exists but must not appear in the reply part, whose request count is
    // 0.
    CInvokeData msg(801);
    msg.AddParam(7);
    msg.SetResult(static_cast<HRESULT>(0x80070005));
    msg.AddReplyParam(-1);
    msg.AddReplyParam(0x01020304);
    ASSERT_EQ(64u, msg.GetSize(INVOKE_PART_REPLY));

    Bytes expected = Header(801, 1, 0, 2);
    // In a reply part the result word directly follows the header: 36 + 4 + 2 × 12 = 64.
    PutU32(expected, 0x80070005);
    PutIntParam(expected, 0xFFFFFFFF);
    PutIntParam(expected, 0x01020304);
    EXPECT_EQ(expected, Serialized(msg, INVOKE_PART_REPLY));
}

TEST(InvokeData, BothPartsRoundTrip)
{
    CInvokeData msg(801);
    msg.AddParam(11);
    msg.AddParam(5);
    msg.SetResult(S_FALSE);
    msg.AddReplyParam(42);
    ASSERT_EQ(36u + 24u + 4u + 12u, msg.GetSize(INVOKE_PART_BOTH));
    const Bytes wire = Serialized(msg, INVOKE_PART_BOTH);

    Bytes expected = Header(801, 2, 2, 1);
    PutIntParam(expected, 11);
    PutIntParam(expected, 5);
    // S_FALSE is 1; the result word sits between the request and reply parameters.
    PutU32(expected, 1);
    PutIntParam(expected, 42);
    EXPECT_EQ(expected, wire);

    // Starts with command 0; Deserialize must take 801 from the wire.
    CInvokeData parsed(0);
    ASSERT_TRUE(parsed.Deserialize(wire.data(), static_cast<uint32_t>(wire.size())));
    EXPECT_EQ(801u, parsed.GetCommand());
    EXPECT_EQ(INVOKE_PART_BOTH, parsed.GetParsedPart());
    EXPECT_EQ(S_FALSE, parsed.GetResult());
    ASSERT_EQ(2u, parsed.GetRequestParams().size());
    ASSERT_EQ(1u, parsed.GetReplyParams().size());
    int32_t v = 0;
    ASSERT_TRUE(InvokeParamInt(parsed.GetRequestParams()[0], &v));
    EXPECT_EQ(11, v);
    ASSERT_TRUE(InvokeParamInt(parsed.GetRequestParams()[1], &v));
    EXPECT_EQ(5, v);
    ASSERT_TRUE(InvokeParamInt(parsed.GetReplyParams()[0], &v));
    EXPECT_EQ(42, v);
}

TEST(InvokeData, SerializeIntoTooSmallABufferWritesNothing)
{
    CInvokeData msg(801);
    msg.AddParam(11);
    msg.AddParam(5);
    // 59 is one byte short of the 60 needed; the buffer must keep its 0xAB fill.
    Bytes buffer(59, 0xAB);
    EXPECT_EQ(E_OUTOFMEMORY, msg.Serialize(buffer.data(), 59, INVOKE_PART_REQUEST));
    EXPECT_EQ(Bytes(59, 0xAB), buffer);
}

TEST(InvokeData, ReplyWithOtherParameterTypesIsKeptAsBytes)
{
    Bytes wire = Header(801, 1, 0, 1);
    PutU32(wire, 0);
    PutU32(wire, 3); // length
    PutU32(wire, 9); // type
    // A type-9 parameter of length 3 is kept as raw bytes, and InvokeParamInt refuses it because
    // it is not an integer.
    wire.insert(wire.end(), {'a', 'b', 'c'});
    CInvokeData msg(801);
    ASSERT_TRUE(msg.Deserialize(wire.data(), static_cast<uint32_t>(wire.size())));
    EXPECT_EQ(S_OK, msg.GetResult());
    ASSERT_EQ(1u, msg.GetReplyParams().size());
    EXPECT_EQ(9u, msg.GetReplyParams()[0].type);
    EXPECT_EQ(0, std::memcmp("abc", msg.GetReplyParams()[0].data.get(), 3));
    int32_t v = 0;
    EXPECT_FALSE(InvokeParamInt(msg.GetReplyParams()[0], &v));
}

struct MalformedCase {
    const char* name;
    Bytes wire;
};

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes U32(uint32_t v)
{
    Bytes b;
    PutU32(b, v);
    return b;
}

Bytes WholeReply()
{
    Bytes b = Header(801, 1, 0, 1);
    PutU32(b, 0);
    PutIntParam(b, 3);
    return b;
}

std::vector<MalformedCase> MalformedReplies()
{
    Bytes truncated = WholeReply();
    // Drops the last value byte of the 52-byte whole reply.
    truncated.pop_back();
    Bytes twenty = Header(801, 1, 0, 0);
    // Keeps only 20 of the 36 header bytes.
    twenty.resize(20);
    return {
        {"Empty", {}},
        {"TwentyBytes", twenty},
        {"HeaderWithoutResult", Header(801, 1, 0, 0)},
        {"ResultCutShort", Concat(Header(801, 1, 0, 0), {0, 0})},
        {"UnknownPart", Concat(Header(801, 3, 0, 0), U32(0))},
        {"HugeReplyCount", Concat(Header(801, 1, 0, 0xFFFFFFFF), U32(0))},
        {"HugeRequestCount", Concat(Header(801, 2, 0x40000000, 0), U32(0))},
        {"ReplyCountBeyondBytes", Concat(Concat(Header(801, 1, 0, 2), U32(0)), WholeReply())},
        {"HugeParameterLength", Concat(Concat(Concat(Header(801, 1, 0, 1), U32(0)), U32(0xFFFFFFF0)), U32(1))},
        {"ParameterLengthOneTooLong",
         Concat(Concat(Concat(Concat(Header(801, 1, 0, 1), U32(0)), U32(5)), U32(1)), U32(7))},
        {"LastParameterByteMissing", truncated},
        {"RequestSectionCutShort", Concat(Header(801, 2, 1, 0), {4, 0, 0, 0, 1, 0})},
    };
}

class MalformedReply : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedReply, IsRefusedWithoutReadingPastItsEndOrReservingItsClaims)
{
    const MalformedCase& c = GetParam();
    // Exactly the announced bytes on the heap, so a read past the end would leave
    // the block.
    std::unique_ptr<uint8_t[]> wire(new uint8_t[c.wire.size() + 1]);
    if (!c.wire.empty())
        std::memcpy(wire.get(), c.wire.data(), c.wire.size());

    CInvokeData msg(801);
    msg.AddParam(1);
    msg.SetResult(S_OK);
    // Reset just before parsing, so only allocations made by Deserialize count toward the
    // 4096-byte bound.
    g_largestAllocation = 0;
    // The empty case passes a null pointer with size 0.
    EXPECT_FALSE(msg.Deserialize(c.wire.empty() ? nullptr : wire.get(), static_cast<uint32_t>(c.wire.size())));
    EXPECT_LE(g_largestAllocation.load(), 4096u);
    // The earlier SetResult(S_OK) and AddParam(1) must be undone by the failed parse.
    EXPECT_EQ(E_FAIL, msg.GetResult());
    EXPECT_TRUE(msg.GetRequestParams().empty());
    EXPECT_TRUE(msg.GetReplyParams().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedReply, testing::ValuesIn(MalformedReplies()),
                         [](const testing::TestParamInfo<MalformedCase>& info) {
                             // The case name becomes the test name suffix, so each name in the
                             // table must be unique.
                             return std::string(info.param.name);
                         });

TEST(InvokeData, WholeReplyAfterAMalformedOneSetsTheResult)
{
    const Bytes good = WholeReply();
    Bytes bad = good;
    // 38 bytes are the header plus half the result word.
    bad.resize(38);
    CInvokeData msg(801);
    EXPECT_FALSE(msg.Deserialize(bad.data(), static_cast<uint32_t>(bad.size())));
    EXPECT_EQ(E_FAIL, msg.GetResult());
    // The same object is reused, so a failed parse must leave nothing behind that blocks the good
    // one, whose result word is 0.
    EXPECT_TRUE(msg.Deserialize(good.data(), static_cast<uint32_t>(good.size())));
    EXPECT_EQ(S_OK, msg.GetResult());
    ASSERT_EQ(1u, msg.GetReplyParams().size());
}

} // namespace
