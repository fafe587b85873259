// The notice to the local runtime service after a save and after security was
// switched: command 918 through a fresh file-objects server to a peer listening on
// the runtime service's port.
#include "tests/support/SnapinHostFixture.h"

#include "outside/InvokeData.h"
#include "outside/RuntimeService.h"
#include "suite/peers/RuntimeServicePeer.h"

namespace snapin_test {
namespace {

class RuntimeNoticeTest : public SnapinHostTest {
protected:
    void SetUp() override
    {
        SnapinHostTest::SetUp();
        if (HasFatalFailure())
            return;
        site.realServers = true;
        ASSERT_TRUE(peer.Start(kRuntimeServicePort))
            << "port " << kRuntimeServicePort << ": error " << peer.LastError();
    }
    void TearDown() override
    {
        peer.Stop();
        SnapinHostTest::TearDown();
    }

    void ExpectOneSettingsChanged()
    {
        ASSERT_TRUE(peer.WaitForCount(1, 10000));
        const std::vector<ReceivedCommand> received = peer.Received();
        ASSERT_EQ(1u, received.size());
        EXPECT_TRUE(received[0].parsed);
        EXPECT_EQ(INVOKE_SETTINGS_CHANGED, received[0].command);
        EXPECT_TRUE(received[0].params.empty());
        // Command, part (request), reserved word, nil GUID, no request and no reply
        // parameters, little-endian.
        std::vector<uint8_t> header(INVOKE_HEADER_SIZE, 0);
        header[0] = 918 & 0xFF;
        header[1] = 918 >> 8;
        EXPECT_EQ(header, received[0].wire);
    }

    RuntimeServicePeer peer;
};

TEST_F(RuntimeNoticeTest, SaveWithAFailingSnapinStillNotifies)
{
    snapins.Add("A");
    snapins.Add("B");
    snapins.Set("A", "Answer12", 0);
    LoadAndInitialise();

    EXPECT_FALSE(host.SaveAll());
    EXPECT_EQ(Lines({"A 12", "B 12"}), snapins.TakeLog());
    ExpectOneSettingsChanged();
    EXPECT_TRUE(site.user.told.empty());
}

TEST_F(RuntimeNoticeTest, SaveWithoutSnapinsNotifies)
{
    EXPECT_TRUE(host.SaveAll());
    ExpectOneSettingsChanged();
}

TEST_F(RuntimeNoticeTest, SecuritySwitchNotifies)
{
    snapins.Add("A");
    LoadAndInitialise();
    EXPECT_TRUE(host.NotifySecurityChanged(true));
    EXPECT_EQ(Lines({"A 19 1"}), snapins.TakeLog());
    ExpectOneSettingsChanged();
}

TEST_F(RuntimeNoticeTest, RefusedSaveSendsNothing)
{
    privileges.answer = E_ACCESSDENIED;
    EXPECT_FALSE(host.SaveAll());
    // The notice is synchronous: had it been sent, the peer would have it by now.
    EXPECT_EQ(0u, peer.ReceivedCount());
    privileges.answer = S_OK;
    EXPECT_TRUE(host.SaveAll());
    ExpectOneSettingsChanged();
}

TEST_F(RuntimeNoticeTest, FailingServiceIsIgnored)
{
    peer.SetDefaultAnswer(PeerAnswer::CloseConnection());
    EXPECT_TRUE(host.NotifyRuntimeService());
    EXPECT_TRUE(peer.WaitForCount(1, 10000));
    EXPECT_TRUE(site.user.told.empty());
}

} // namespace
} // namespace snapin_test
