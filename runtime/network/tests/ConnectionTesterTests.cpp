// The connection test against our loopback tester (qorta-net-services
// tester), with injected interface lists deciding public or NAT and an
// injected clock for the time-outs.
#include "runtime/network/ConnectionTester.h"
#include "runtime/network/LocalAddresses.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/network/tests/NetChildProcess.h"
#include "runtime/network/tests/NetTestSupport.h"

#include "platform/net/Peer.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testertests
{
namespace
{
using nettest::FakeNow;
using nettest::Logged;

bool gPublic = false;
bool Interfaces(std::vector<LocalInterface>& out)
{
    out.push_back(nettest::Interface("eth0", gPublic ? "203.0.113.7" : "192.168.1.5"));
    return true;
}

class ConnectionTesterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        nettest::RecordedLog().clear();
        gPublic = false;
        FakeNow() = 1000;
        SetLocalInterfaceLister(Interfaces);
        SetNetworkClock(nettest::FakeClock);
        SetLogEntryHandler(nettest::RecordLog);
        m_Manager = nettest::CreateNetworkManager();
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->SetLogLevel(2);
    }
    void TearDown() override
    {
        DestroyObjectNoChecks(m_Manager);
        SetLocalInterfaceLister(nullptr);
        SetNetworkClock(nullptr);
        SetLogEntryHandler(nullptr);
    }
    void UseTester(int port)
    {
        ASSERT_TRUE(m_Manager->SetConnectionTesterIP("127.0.0.1"));
        m_Manager->SetConnectionTesterPort(port);
    }
    // Frames until the cached result leaves -1; -1 after a generous wait.
    int RunUntilResult()
    {
        for (int i = 0; i < 20000; ++i)
        {
            m_Manager->FrameHook(0);
            int result = m_Manager->TestConnection(false, false);
            if (result != -1)
                return result;
            qnet::SleepMS(1);
        }
        return -1;
    }
    NetworkManager* m_Manager = nullptr;
};

TEST_F(ConnectionTesterTest, NatTypesFromTheTester)
{
    const std::pair<int, int> cases[] = {{0, 2}, {1, 7}, {2, 8}, {3, 5}, {4, 6}, {7, -2}};
    for (auto [type, expected] : cases)
    {
        nettest::NetPeer tester({"tester", std::to_string(type)}, QORTA_NET_SERVICES);
        int port = tester.Port();
        ASSERT_GT(port, 0);
        UseTester(port);
        EXPECT_EQ(m_Manager->TestConnection(true, false), -1) << type;
        EXPECT_EQ(RunUntilResult(), expected) << type;
        EXPECT_EQ(Logged("Connection Tester returned invalid NAT type."), expected == -2) << type;
    }
    // After the error, a forced test is -2 until 60 seconds passed since the
    // failed one started, then starts again.
    FakeNow() += 60;
    EXPECT_EQ(m_Manager->TestConnection(true, true), -2);
    FakeNow() += 1;
    EXPECT_EQ(m_Manager->TestConnection(true, true), -1);
}

TEST_F(ConnectionTesterTest, PublicAddressConnectsBackToTheGamePort)
{
    gPublic = true;
    // No server: 4 at once, with no tester configured to contact.
    EXPECT_EQ(m_Manager->TestConnection(false, false), 4);
    EXPECT_EQ(m_Manager->GetConnectionTester()->GetTestPhase(), 0);
    EXPECT_EQ(m_Manager->TestConnection(false, false), 4); // cached

    nettest::NetPeer tester({"tester", "3"}, QORTA_NET_SERVICES);
    int port = tester.Port();
    ASSERT_GT(port, 0);
    UseTester(port);
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
    EXPECT_EQ(m_Manager->TestConnection(false, false), -1);
    EXPECT_EQ(RunUntilResult(), 2);
    // A password keeps the tester out: the port counts as blocked.
    m_Manager->SetIncomingPassword("secret");
    EXPECT_EQ(m_Manager->TestConnection(false, true), -1);
    EXPECT_EQ(RunUntilResult(), 3);
}

TEST_F(ConnectionTesterTest, NoTesterConfiguredSendsNothing)
{
    EXPECT_EQ(m_Manager->TestConnection(true, false), -2);
    EXPECT_TRUE(Logged("Cannot resolve connection tester address"));
    ASSERT_NE(m_Manager->GetConnectionTester(), nullptr);
    EXPECT_EQ(m_Manager->GetConnectionTester()->GetTestPhase(), 0);
    EXPECT_EQ(m_Manager->GetConnectionTester()->GetStatus(), -2);
}

TEST_F(ConnectionTesterTest, TimeOutIsKeptAndANewPortStartsANewTest)
{
    // A tester that takes connections and never answers.
    qnet::Peer silent;
    ASSERT_TRUE(silent.Startup(4, 1, 0));
    silent.SetMaximumIncomingConnections(4);
    UseTester(silent.GetBoundPort());
    EXPECT_EQ(m_Manager->TestConnection(true, false), -1);
    for (int i = 0; i < 50; ++i)
        m_Manager->FrameHook(0);
    EXPECT_EQ(m_Manager->TestConnection(false, false), -1);
    FakeNow() += 61;
    m_Manager->FrameHook(0);
    EXPECT_TRUE(Logged("Timeout during connection test"));
    for (int i = 0; i < 3; ++i)
    {
        m_Manager->FrameHook(0);
        EXPECT_EQ(m_Manager->GetConnectionTester()->GetStatus(), -2);
        EXPECT_EQ(m_Manager->TestConnection(true, false), -2);
    }

    // A test running against the silent tester stops when the port changes;
    // the next call starts a new one against the new port.
    EXPECT_EQ(m_Manager->TestConnection(true, true), -1);
    EXPECT_EQ(m_Manager->GetConnectionTester()->GetTestPhase(), 1);
    nettest::NetPeer tester({"tester", "1"}, QORTA_NET_SERVICES);
    int port = tester.Port();
    ASSERT_GT(port, 0);
    m_Manager->SetConnectionTesterPort(port);
    EXPECT_EQ(m_Manager->GetConnectionTester()->GetTestPhase(), 0);
    EXPECT_EQ(m_Manager->GetConnectionTester()->GetStatus(), -1);
    EXPECT_EQ(m_Manager->TestConnection(true, false), -1);
    EXPECT_EQ(RunUntilResult(), 7);
}

// A tester that floods messages it should not send: a frame takes a bounded
// number of them, and the test goes on to its time-out.
TEST_F(ConnectionTesterTest, AFloodingTesterIsTakenABoundedNumberAFrame)
{
    qnet::Peer flooder;
    ASSERT_TRUE(flooder.Startup(4, 1, 0));
    flooder.SetMaximumIncomingConnections(4);
    UseTester(flooder.GetBoundPort());
    EXPECT_EQ(m_Manager->TestConnection(true, false), -1);
    // Connected, once the test's request arrives (it follows the accept).
    qnet::SystemAddress tested;
    bool asked = false;
    for (int i = 0; i < 20000 && !asked; ++i)
    {
        m_Manager->FrameHook(0);
        while (qnet::Packet* packet = flooder.Receive())
        {
            if (packet->length > 0 && packet->data[0] == qnet::kIdNewIncomingConnection)
                tested = packet->systemAddress;
            else if (packet->length > 0 && packet->systemAddress == tested)
                asked = true;
            flooder.DeallocatePacket(packet);
        }
        qnet::SleepMS(1);
    }
    ASSERT_TRUE(asked);
    const uint8_t junk[] = {250, 1};
    const int kFlood = 3 * NetworkManager::kMaxPacketsPerFrame;
    for (int i = 0; i < kFlood; ++i)
        ASSERT_TRUE(flooder.Send(junk, sizeof(junk), qnet::kHighPriority, qnet::kReliableOrdered, 0, tested, false));
    qnet::Peer& peer = m_Manager->GetConnectionTester()->GetPeer();
    for (int i = 0; i < 20000 && peer.QueuedPackets() < size_t(kFlood); ++i)
        qnet::SleepMS(1);
    ASSERT_GE(peer.QueuedPackets(), size_t(kFlood));
    nettest::RecordedLog().clear();
    m_Manager->FrameHook(0);
    EXPECT_EQ(nettest::LogCount("Received invalid message type 250"), NetworkManager::kMaxPacketsPerFrame);
    EXPECT_EQ(m_Manager->TestConnection(false, false), -1);
    FakeNow() += 61;
    m_Manager->FrameHook(0);
    EXPECT_TRUE(Logged("Timeout during connection test"));
    EXPECT_EQ(m_Manager->GetConnectionTester()->GetStatus(), -2);
}
} // namespace
} // namespace testertests
