/*
 * Checks the length-prefixed framing of SendFrame and ReceiveFrame over a real loopback TCP
 * connection that is built fresh for each test. Each test writes through sender_ and reads from
 * receiver_. Some tests use the framing functions on both ends. Others write raw bytes on one end,
 * so the wire form can be checked: a four-byte little-endian length, then the body. The cases
 * cover bodies of many sizes, frames cut short when the sender closes, a length above the caller's
 * limit, and a wait callback that answers with a failure.
 */
#include "handles/Socket.h"

#include "outside/InvokeFrame.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Two connected loopback sockets: what one sends the other receives.
class SocketPair : public testing::Test {
protected:
    // The address keeps a zero port, so bind lets the system pick a free loopback port, and
    // getsockname writes it back into address for connect. The connect can finish before accept
    // because listen allows a backlog of one. The listener is closed as soon as its single
    // connection has been accepted.
    void SetUp() override
    {
        ASSERT_TRUE(winsock_.started());
        handles::Socket listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        ASSERT_TRUE(listener);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        ASSERT_EQ(0, bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
        ASSERT_EQ(0, listen(listener.get(), 1));
        ASSERT_EQ(0, getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length));
        sender_.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        ASSERT_EQ(0, connect(sender_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
        receiver_.reset(accept(listener.get(), nullptr, nullptr));
        listener.reset();
        ASSERT_TRUE(receiver_);
        DWORD timeout = 10000;
        // The 10-second receive timeout keeps a test whose bytes never arrive from blocking in
        // recv with no end.
        setsockopt(receiver_.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    }
    void TearDown() override
    {
        sender_.reset();
        receiver_.reset();
    }

    // Bytes written as they stand, and the sending side closed after them.
    void SendRawAndClose(const Bytes& bytes)
    {
        ASSERT_EQ(static_cast<int>(bytes.size()),
                  send(sender_.get(), reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0));
        // Shutting down only the send direction gives the receiver an end of file after the last
        // byte. The cut-short cases rely on this to reach end of file.
        ASSERT_EQ(0, shutdown(sender_.get(), SD_SEND));
    }

    // Everything that arrives until the sender closes.
    Bytes ReceiveRest()
    {
        Bytes all;
        char buffer[4096];
        // recv returns 0 at the sender's shutdown and a negative value on an error or a timeout;
        // either one ends the loop.
        for (int got; (got = recv(receiver_.get(), buffer, sizeof buffer, 0)) > 0;)
            all.insert(all.end(), buffer, buffer + got);
        return all;
    }

    handles::WinsockUse winsock_;
    handles::Socket sender_;
    handles::Socket receiver_;
};

// Byte i is i*7+1 truncated to eight bits (1, 8, 15, ...). A dropped or shifted byte therefore
// changes the comparison, and the pattern repeats only every 256 bytes.
Bytes Body(size_t size)
{
    Bytes body(size);
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<uint8_t>(i * 7 + 1);
    return body;
}

TEST_F(SocketPair, FramesOfEverySizeComeBackAsSent)
{
    // The sizes run from empty, through one byte, to 65539 (0x00010003) and 300000. The two large
    // sizes need the third byte of the length prefix.
    const std::vector<size_t> sizes = {0, 1, 36, 65536 + 3, 300000};
    for (size_t size : sizes) {
        const Bytes body = Body(size);
        // A frame larger than the socket buffers needs the receiver running meanwhile.
        Bytes received;
        HRESULT receivedResult = E_UNEXPECTED;
        // ReceiveFrame runs on its own thread because SendFrame on this thread may block until the
        // socket is drained. UINT32_MAX as the limit refuses no length. The result starts as
        // E_UNEXPECTED, so a receiver that stored nothing fails the check.
        std::thread receiver([&] { receivedResult = ReceiveFrame(receiver_.get(), received, UINT32_MAX); });
        EXPECT_EQ(S_OK, SendFrame(sender_.get(), body.data(), static_cast<uint32_t>(body.size()))) << size;
        receiver.join();
        EXPECT_EQ(S_OK, receivedResult) << size;
        EXPECT_EQ(body, received) << size;
    }
}

TEST_F(SocketPair, TheLengthComesFirstLittleEndian)
{
    const Bytes body = {'a', 'b', 'c'};
    ASSERT_EQ(S_OK, SendFrame(sender_.get(), body.data(), 3));
    ASSERT_EQ(0, shutdown(sender_.get(), SD_SEND));
    // The length 3, written as a little-endian 32-bit value, is the bytes 3, 0, 0, 0, and the body
    // follows it directly.
    EXPECT_EQ((Bytes{3, 0, 0, 0, 'a', 'b', 'c'}), ReceiveRest());
    // FrameBodyLength reads its four bytes least significant first, so the bytes 1, 2, 3, 4 give
    // 0x04030201.
    EXPECT_EQ(0x04030201u, FrameBodyLength(Bytes{1, 2, 3, 4}.data()));
}

TEST_F(SocketPair, AFrameCutShortIsAnEndOfFileAndNoBody)
{
    struct Case {
        const char* name;
        Bytes wire;
    };
    const Case cases[] = {
        {"length cut short", {10, 0}},
        {"body cut short", {10, 0, 0, 0, 'x', 'y'}},
    };
    for (const Case& c : cases) {
        // The previous case shut down the sender, so each case rebuilds the connection with
        // TearDown followed by SetUp.
        TearDown();
        SetUp();
        SendRawAndClose(c.wire);
        Bytes body = {9, 9};
        // Both a two-byte prefix and a body holding 2 of the announced 10 bytes end in
        // ERROR_HANDLE_EOF. The body, preset to {9, 9}, must come back empty rather than partly
        // filled.
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_HANDLE_EOF), ReceiveFrame(receiver_.get(), body, UINT32_MAX)) << c.name;
        EXPECT_TRUE(body.empty()) << c.name;
    }
}

TEST_F(SocketPair, ALengthOverTheLimitIsRefusedBeforeTheBodyIsRead)
{
    SendRawAndClose({5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'});
    Bytes body;
    // A length of 5 against a limit of 4 is refused. ReceiveRest then still finds all five body
    // bytes, which shows that only the prefix was consumed.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_DATA), ReceiveFrame(receiver_.get(), body, 4));
    EXPECT_TRUE(body.empty());
    EXPECT_EQ((Bytes{'h', 'e', 'l', 'l', 'o'}), ReceiveRest());
}

TEST_F(SocketPair, ALengthAtTheLimitIsTaken)
{
    SendRawAndClose({5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'});
    Bytes body;
    // The limit is inclusive: a length equal to it is accepted and read.
    EXPECT_EQ(S_OK, ReceiveFrame(receiver_.get(), body, 5));
    EXPECT_EQ((Bytes{'h', 'e', 'l', 'l', 'o'}), body);
}

TEST_F(SocketPair, AFailedWaitEndsTheTransferWithItsAnswer)
{
    const Bytes body = {'x'};
    // This wait answers E_ABORT on every call. Both functions hand that answer back, the preset
    // received bytes are cleared, and the empty ReceiveRest shows that nothing reached the wire.
    const FrameWait refuse = [](bool) { return E_ABORT; };
    EXPECT_EQ(E_ABORT, SendFrame(sender_.get(), body.data(), 1, refuse));
    ASSERT_EQ(0, shutdown(sender_.get(), SD_SEND));
    Bytes received = {1};
    EXPECT_EQ(E_ABORT, ReceiveFrame(receiver_.get(), received, UINT32_MAX, refuse));
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(ReceiveRest().empty()) << "nothing was sent";
}

} // namespace
