/*
 * Exercises a test peer that listens on loopback, reads framed requests, records them, and replies
 * according to a script. Each test's fixture starts Winsock and then the peer on a port the system
 * chooses. A local Client connects to that port, sends CInvokeData requests built by Request, and
 * reads framed replies, which the tests parse or compare byte for byte. Scripted answers are
 * queued before connecting and are used one per request, falling back to the default answer once
 * the queue is empty. Received entries are read only after WaitForCount.
 */
#include "handles/Socket.h"

#include <ws2tcpip.h>

#include "suite/peers/RuntimeServicePeer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "outside/InvokeData.h"
#include "outside/InvokeFrame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A plain loopback client speaking the peer's framing.
class Client {
public:
    // The ten-second receive timeout makes a missing reply fail the test instead of hanging it.
    // connected_ records whether the blocking connect succeeded.
    explicit Client(uint16_t port) : s_(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP))
    {
        DWORD timeout = 10000;
        setsockopt(s_.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        connected_ = connect(s_.get(), reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
    }
    bool connected() const { return connected_; }

    bool SendFrame(const Bytes& body)
    {
        // The global SendFrame is named explicitly, since an unqualified call here would resolve
        // to this member and recurse.
        return SUCCEEDED(::SendFrame(s_.get(), body.data(), static_cast<uint32_t>(body.size())));
    }

    // The next framed answer; false when the connection ends first.
    bool ReceiveFrame(Bytes* body) { return SUCCEEDED(::ReceiveFrame(s_.get(), *body, UINT32_MAX)); }

private:
    handles::Socket s_;
    bool connected_ = false;
};

// Builds only the request part of a message. GetSize gives the exact number of bytes, and
// Serialize fills a buffer of that size. The same bytes are later compared with what the peer
// recorded.
Bytes Request(uint32_t command, std::vector<int> params)
{
    CInvokeData msg(command);
    for (int p : params)
        msg.AddParam(p);
    Bytes b(msg.GetSize(INVOKE_PART_REQUEST));
    msg.Serialize(b.data(), static_cast<uint32_t>(b.size()), INVOKE_PART_REQUEST);
    return b;
}

class PeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wsa_.started());
        // Port 0 lets the system choose a free port, which Port() then reports as nonzero.
        ASSERT_TRUE(peer_.Start(0)) << peer_.LastError();
        ASSERT_NE(0, peer_.Port());
    }
    // Declared before peer_, so Winsock is started before the peer is built and the peer is
    // destroyed before Winsock is released.
    handles::WinsockUse wsa_;
    RuntimeServicePeer peer_;
};

TEST_F(PeerTest, RecordsTheCommandAndAnswersWithTheScriptedStatus)
{
    peer_.SetDefaultAnswer(PeerAnswer::Status(static_cast<HRESULT>(0x80070035)));
    Client client(peer_.Port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.SendFrame(Request(801, {11, 5})));
    Bytes reply;
    ASSERT_TRUE(client.ReceiveFrame(&reply));

    CInvokeData parsed(0);
    ASSERT_TRUE(parsed.Deserialize(reply.data(), static_cast<uint32_t>(reply.size())));
    EXPECT_EQ(INVOKE_PART_REPLY, parsed.GetParsedPart());
    EXPECT_EQ(801u, parsed.GetCommand());
    EXPECT_EQ(static_cast<HRESULT>(0x80070035), parsed.GetResult());
    // The scripted failure reply for this command serializes to exactly 40 bytes.
    EXPECT_EQ(40u, reply.size());

    // Waits up to ten seconds for the recorded count to reach 1 before reading the record.
    ASSERT_TRUE(peer_.WaitForCount(1, 10000));
    const auto received = peer_.Received();
    ASSERT_EQ(1u, received.size());
    EXPECT_TRUE(received[0].parsed);
    EXPECT_EQ(801u, received[0].command);
    EXPECT_EQ((std::vector<int32_t>{11, 5}), received[0].params);
    // The record keeps the raw bytes as well as the parsed command and parameters.
    EXPECT_EQ(Request(801, {11, 5}), received[0].wire);
}

TEST_F(PeerTest, ScriptedAnswersComeInOrderThenTheDefault)
{
    peer_.QueueAnswers({PeerAnswer::Status(E_FAIL), PeerAnswer::Status(E_NOTIMPL)});
    Client client(peer_.Port());
    ASSERT_TRUE(client.connected());
    // The two queued statuses come first, in order. After that the default answer applies, which
    // is S_OK when none has been set.
    const HRESULT expected[] = {E_FAIL, E_NOTIMPL, S_OK, S_OK};
    for (HRESULT want : expected) {
        ASSERT_TRUE(client.SendFrame(Request(918, {})));
        Bytes reply;
        ASSERT_TRUE(client.ReceiveFrame(&reply));
        CInvokeData parsed(0);
        ASSERT_TRUE(parsed.Deserialize(reply.data(), static_cast<uint32_t>(reply.size())));
        EXPECT_EQ(want, parsed.GetResult());
        EXPECT_EQ(918u, parsed.GetCommand());
    }
    EXPECT_EQ(4u, peer_.ReceivedCount());
}

TEST_F(PeerTest, ScriptedCloseEndsTheConnectionWithoutAnAnswer)
{
    peer_.QueueAnswers({PeerAnswer::CloseConnection()});
    Client client(peer_.Port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.SendFrame(Request(801, {1, 2})));
    Bytes reply;
    // The peer closes the connection without replying, so the read fails; the request is still
    // recorded.
    EXPECT_FALSE(client.ReceiveFrame(&reply));
    ASSERT_TRUE(peer_.WaitForCount(1, 10000));
    EXPECT_EQ(801u, peer_.Received()[0].command);
}

TEST_F(PeerTest, RawAnswerIsSentAsItStands)
{
    const Bytes garbage = {1, 2, 3};
    peer_.QueueAnswers({PeerAnswer::RawBytes(garbage)});
    Client client(peer_.Port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.SendFrame(Request(801, {1, 2})));
    Bytes reply;
    ASSERT_TRUE(client.ReceiveFrame(&reply));
    // The raw bytes come back as the frame body unchanged, with nothing added around them.
    EXPECT_EQ(garbage, reply);
}

TEST_F(PeerTest, MalformedRequestIsRecordedAsSuch)
{
    Client client(peer_.Port());
    ASSERT_TRUE(client.connected());
    // Twenty bytes of 0x11 do not deserialize, yet a reply still arrives. The request is recorded
    // unparsed, with its bytes intact.
    ASSERT_TRUE(client.SendFrame(Bytes(20, 0x11)));
    Bytes reply;
    ASSERT_TRUE(client.ReceiveFrame(&reply));
    ASSERT_TRUE(peer_.WaitForCount(1, 10000));
    const auto received = peer_.Received();
    EXPECT_FALSE(received[0].parsed);
    EXPECT_EQ(Bytes(20, 0x11), received[0].wire);
}

TEST_F(PeerTest, SecondPeerCannotTakeTheSamePort)
{
    RuntimeServicePeer second;
    // The port is already bound by the fixture's peer, so Start fails and LastError reports a
    // nonzero code.
    EXPECT_FALSE(second.Start(peer_.Port()));
    EXPECT_NE(0, second.LastError());
}

TEST_F(PeerTest, ServesSeveralConnectionsAtOnce)
{
    // The first client connects and stays silent; the second is answered anyway.
    Client idle(peer_.Port());
    ASSERT_TRUE(idle.connected());
    Client busy(peer_.Port());
    ASSERT_TRUE(busy.connected());
    ASSERT_TRUE(busy.SendFrame(Request(801, {3, 4})));
    Bytes reply;
    ASSERT_TRUE(busy.ReceiveFrame(&reply));
    // BuildReplyMessage(801, S_OK) is the default reply compared byte for byte.
    EXPECT_EQ(BuildReplyMessage(801, S_OK), reply);
}

// However many requests come, the peer keeps the newest ones, each cut to a bound,
// and counts them all.
TEST_F(PeerTest, KeepsABoundedRecordOfTheRequests)
{
    Client client(peer_.Port());
    ASSERT_TRUE(client.connected());
    const size_t extra = 5;
    Bytes reply;
    // Each request waits for its reply before the next one is sent, so the record holds them in
    // order. With K = kKeptRequests, K + 5 requests are sent here, plus the large frame that
    // follows.
    for (size_t i = 0; i < RuntimeServicePeer::kKeptRequests + extra; ++i) {
        ASSERT_TRUE(client.SendFrame(Request(801, {static_cast<int>(i), 0})));
        ASSERT_TRUE(client.ReceiveFrame(&reply));
    }
    const Bytes large(3 * RuntimeServicePeer::kKeptWireBytes, 0x5A);
    ASSERT_TRUE(client.SendFrame(large));
    ASSERT_TRUE(client.ReceiveFrame(&reply));

    ASSERT_TRUE(peer_.WaitForCount(RuntimeServicePeer::kKeptRequests + extra + 1, 10000));
    EXPECT_EQ(RuntimeServicePeer::kKeptRequests + extra + 1, peer_.ReceivedCount());
    const auto received = peer_.Received();
    ASSERT_EQ(RuntimeServicePeer::kKeptRequests, received.size());
    // K + 6 requests arrive and the newest K are kept, so the six with i = 0 to 5 are dropped and
    // the oldest kept one has i = 6, which is extra + 1.
    EXPECT_EQ((std::vector<int32_t>{static_cast<int32_t>(extra + 1), 0}), received.front().params);
    EXPECT_EQ(large.size(), received.back().size);
    // The oversized frame keeps its full length in size, while only its first kKeptWireBytes bytes
    // are stored.
    EXPECT_EQ(Bytes(large.begin(), large.begin() + RuntimeServicePeer::kKeptWireBytes), received.back().wire);
    EXPECT_FALSE(received.back().parsed);
}

// A connection that has ended leaves no thread handle behind.
TEST_F(PeerTest, EndedConnectionsKeepNoHandles)
{
    // Forty connections, each sending a request and reading its reply. The handle count may rise
    // by fewer than 10 (40 / 4) to allow for unrelated handles.
    constexpr int kConnections = 40;
    // One connection first, so that whatever the first one sets up once is there.
    {
        Client client(peer_.Port());
        ASSERT_TRUE(client.connected());
    }
    // Waits until the peer has no live connections, so every handle from finished connections is
    // already released when the count is taken.
    ASSERT_TRUE(peer_.WaitForNoConnections(10000));
    DWORD before = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &before));
    for (int i = 0; i < kConnections; ++i) {
        Client client(peer_.Port());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.SendFrame(Request(918, {})));
        Bytes reply;
        ASSERT_TRUE(client.ReceiveFrame(&reply));
    }
    ASSERT_TRUE(peer_.WaitForNoConnections(10000));
    DWORD after = 0;
    ASSERT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &after));
    EXPECT_LT(after, before + kConnections / 4) << before << " handles before, " << after << " after";
}

} // namespace
