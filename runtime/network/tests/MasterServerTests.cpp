// The master-server client against our loopback master server
// (qorta-net-services master): a network manager and the master-server
// interface in their global slots, an injected clock for the update and idle
// rules, and a raw kit peer writing rows a real host would not.
#include "runtime/network/LocalAddresses.h"
#include "runtime/network/MasterServerInterface.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/network/tests/NetChildProcess.h"
#include "runtime/network/tests/NetTestSupport.h"

#include "platform/net/BitStream.h"
#include "platform/net/LightweightDatabaseClient.h"
#include "platform/net/Peer.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace mastertests
{
namespace
{
using nettest::FakeNow;
using nettest::LogCount;

bool Interfaces(std::vector<LocalInterface>& out)
{
    out.push_back(nettest::Interface("eth0", "192.168.1.5"));
    return true;
}

// Script messages in arrival order, as name and integer argument. SetUp empties it, so counts
// start at zero in each test and then only grow.
std::vector<std::pair<std::string, int>> gEvents;
void RecordMessage(const MessageIdentifier& message, bool, int value)
{
    gEvents.emplace_back(message.name, value);
}
// Counts entries where both name and value match, so two results sent under the same message name
// are told apart by their number.
int EventCount(const std::string& name, int value)
{
    int count = 0;
    for (const auto& e : gEvents)
        count += e.first == name && e.second == value ? 1 : 0;
    return count;
}

const uint8_t kVersion[3] = {2, 0, 0};

// Fixture holding a network manager and a master-server interface in their global slots. Protocol
// time comes from FakeNow and stands still until a test adds to it, while waiting for the network
// uses real time.
class MasterServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        nettest::RecordedLog().clear();
        gEvents.clear();
        FakeNow() = 1000;
        SetLocalInterfaceLister(Interfaces);
        SetNetworkClock(nettest::FakeClock);
        SetLogEntryHandler(nettest::RecordLog);
        SetNetworkScriptMessageSink(RecordMessage);
        // Class registration outlives a single test, so a later test in the same process finds the
        // record and must not register again.
        if (Object::FindClassRecord(kClassMasterServerInterface) == nullptr)
            MasterServerInterface::RegisterClass();
        m_Session = nettest::CreateNetworkManager();
        m_Master = static_cast<MasterServerInterface*>(
            Object::CreateByClassID(kClassMasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Session, nullptr);
        ASSERT_NE(m_Master, nullptr);
        SetGlobalManagerSlot(kNetworkManagerSlot, m_Session);
        SetGlobalManagerSlot(kMasterServerInterfaceSlot, m_Master);
        m_Session->SetLogLevel(2);
    }
    void TearDown() override
    {
        // Each slot is emptied before its object is destroyed, so the slot never points at a dead
        // object. The interface goes before the network manager, and the clock and log hooks are
        // removed last because destruction may still use them.
        SetGlobalManagerSlot(kMasterServerInterfaceSlot, nullptr);
        DestroyObjectNoChecks(m_Master);
        SetGlobalManagerSlot(kNetworkManagerSlot, nullptr);
        DestroyObjectNoChecks(m_Session);
        SetLocalInterfaceLister(nullptr);
        SetNetworkClock(nullptr);
        SetLogEntryHandler(nullptr);
        SetNetworkScriptMessageSink(nullptr);
    }
    void UseMaster(int port)
    {
        ASSERT_TRUE(m_Master->SetIPAddress("127.0.0.1"));
        m_Master->SetPort(port);
    }
    // Runs frames of both objects until the condition holds, testing it after each pair, so at
    // least one frame always runs. The sleeps pass real time, roughly 20 seconds at least before
    // giving up, but leave FakeNow alone, so waiting here cannot make an update or an idle close
    // fall due.
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 20000; ++i)
        {
            m_Session->FrameHook(0);
            m_Master->FrameHook(0);
            if (done())
                return true;
            qnet::SleepMS(1);
        }
        return false;
    }
    // A fresh host list from the master server.
    std::vector<HostData> Query(const std::string& gameType)
    {
        // Events from earlier queries stay recorded, so the wait is for a count above the present
        // one. With one list already received, before is 1 and the second must arrive; waiting for
        // a nonzero count would return the old list.
        int before = EventCount("OnMasterServerEvent", kHostListReceived);
        m_Master->RequestHostList(gameType);
        EXPECT_TRUE(RunUntil([&] { return EventCount("OnMasterServerEvent", kHostListReceived) > before; }));
        return m_Master->PollHostList();
    }
    // Frames enough for a sent update to reach the master server and be
    // seen in a query.
    void Frames(int count)
    {
        // Runs a fixed number of frames without sleeping or waiting for a reply. Tests use it
        // after moving the clock, to show that a rule does or does not act within that many
        // frames.
        for (int i = 0; i < count; ++i)
        {
            m_Session->FrameHook(0);
            m_Master->FrameHook(0);
        }
    }
    // Both objects are created in SetUp and destroyed in TearDown; the global slots only refer to
    // them.
    NetworkManager* m_Session = nullptr;
    MasterServerInterface* m_Master = nullptr;
};

TEST_F(MasterServerTest, RegistersUpdatesOnlyOnChangeAndUnregisters)
{
    // Every refusal is reported, all at once.
    m_Master->RegisterHost("", "", "");
    for (int value : {0, 1, 2})
        EXPECT_EQ(EventCount("OnMasterServerEvent", value), 1) << value;

    // No master server named: nothing is looked up or sent, and nothing waits.
    ASSERT_EQ(m_Session->InitializeServer(4, 0, false), 0);
    m_Master->RegisterHost("qorta-test", "Game", "hello");
    m_Master->RequestHostList("qorta-test");
    // Two messages, one from RegisterHost and one from RequestHostList.
    EXPECT_EQ(LogCount("Cannot resolve master server address"), 2);
    EXPECT_FALSE(m_Master->GetQueryPeer().IsActive());
    EXPECT_FALSE(m_Master->GetRegistered());
    EXPECT_EQ(m_Session->GetPeer().NumberOfConnections(), 0);

    nettest::NetPeer master({"master"}, QORTA_NET_SERVICES);
    int port = master.Port();
    ASSERT_GT(port, 0);
    UseMaster(port);
    m_Master->RegisterHost("qorta-test", "Game", "hello");
    ASSERT_TRUE(RunUntil([] { return EventCount("OnMasterServerEvent", kRegistrationSucceeded) == 1; }));
    EXPECT_NE(m_Master->GetIdentifier(), 0xFFFFFFFFu);
    // The server counts itself as a player here: no clients plus one gives 1, and the limit of 4
    // passed to InitializeServer plus one gives 5.
    EXPECT_EQ(LogCount("registering a non-NAT assisted game as\n \"Game\", 1, 5, not password protected, \"hello\""), 1);
    // A second registration within 2 seconds does nothing.
    m_Master->RegisterHost("qorta-test", "Other", "x");

    // The clock has not moved since the first registration, so the second call falls inside the 2
    // seconds. A single row still named "Game" shows that "Other" was not sent.
    std::vector<HostData> hosts = Query("qorta-test");
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].gameName, "Game");
    EXPECT_EQ(hosts[0].comment, "hello");
    EXPECT_EQ(hosts[0].connectedPlayers, 1);
    EXPECT_EQ(hosts[0].playerLimit, 5);
    EXPECT_EQ(hosts[0].port, m_Session->GetLocalPort());
    EXPECT_EQ(hosts[0].IP, std::vector<std::string>{"192.168.1.5"});
    EXPECT_FALSE(hosts[0].passwordProtected);
    EXPECT_FALSE(hosts[0].guid.empty());
    EXPECT_EQ(hosts[0].gameType, "qorta-test");

    // Due but unchanged: no update.
    FakeNow() += 11;
    Frames(5);
    EXPECT_EQ(LogCount("Sent host update to master server with identifier"), 0);
    // A password changes a cell; a dedicated server counts without the extra one.
    m_Session->SetIncomingPassword("secret");
    m_Master->SetDedicatedServer(true);
    // The clock still reads 1011, as in the unchanged frames above. One frame is enough, so
    // finding nothing to send must not have postponed the next update.
    Frames(1);
    EXPECT_EQ(LogCount("Sent host update to master server with identifier"), 1);
    // The update and the query travel on separate peers, so a query may be answered before the
    // update is applied. Asking again until the password flag shows removes that race.
    bool updated = RunUntil([&] {
        std::vector<HostData> now = Query("qorta-test");
        return now.size() == 1 && now[0].passwordProtected;
    });
    ASSERT_TRUE(updated);
    hosts = m_Master->PollHostList();
    // Without the extra player the same server reports 0 connected and a limit of 4, where it
    // reported 1 and 5 before.
    EXPECT_EQ(hosts[0].connectedPlayers, 0);
    EXPECT_EQ(hosts[0].playerLimit, 4);

    m_Master->UnregisterHost();
    // Removal also takes time to reach the master server, hence the repeated queries. An empty
    // table must still produce a host-list event, because Query waits for one.
    EXPECT_TRUE(RunUntil([&] { return Query("qorta-test").empty(); }));
}

TEST_F(MasterServerTest, AOneCharacterNameIsNeverUpdated)
{
    nettest::NetPeer master({"master"}, QORTA_NET_SERVICES);
    int port = master.Port();
    ASSERT_GT(port, 0);
    UseMaster(port);
    ASSERT_EQ(m_Session->InitializeServer(4, 0, false), 0);
    m_Master->RegisterHost("qorta-test", "G", "");
    ASSERT_TRUE(RunUntil([] { return EventCount("OnMasterServerEvent", kRegistrationSucceeded) == 1; }));
    // The same password change and 11-second step cause an update in the test above; here the
    // one-character name "G" is what holds it back.
    m_Session->SetIncomingPassword("secret");
    FakeNow() += 11;
    Frames(5);
    EXPECT_EQ(LogCount("Sent host update to master server"), 0);
}

// Rows no engine would write, put in by a raw kit peer.
void PutRow(qnet::Peer& raw, int port, const std::vector<qnet::DatabaseNamedCell>& cells)
{
    qnet::SystemAddress master;
    master.FromString("127.0.0.1", uint16_t(port));
    // The first call starts the peer and connects it; later calls with the same peer reuse that
    // connection. Connect only begins the attempt, so the loop waits until the connection stands
    // before a row is sent.
    if (!raw.IsActive())
    {
        ASSERT_TRUE(raw.Startup(2, 1, 0));
        ASSERT_TRUE(raw.Connect("127.0.0.1", uint16_t(port), nullptr, 0));
        for (int i = 0; i < 20000 && !raw.IsConnected(master); ++i)
            qnet::SleepMS(1);
    }
    qnet::LightweightDatabaseClient client;
    ASSERT_TRUE(client.UpdateRow(raw, "qorta-test", kVersion, "", qnet::kDatabaseUpdateModeCreateOrUpdate, false, 0,
                                 cells, master, false));
}

// Builds a row with all eight column names but deliberately poor values. The limit is text instead
// of a number, the comment cell gets no value, and an empty name leaves the game name cell without
// one too.
std::vector<qnet::DatabaseNamedCell> HostRow(const std::string& name, size_t ipBytes, double players)
{
    std::vector<qnet::DatabaseNamedCell> cells(8);
    const char* names[] = {"NAT", "Game name", "Connected players", "Player limit", "Password protected",
                           "IP address", "Port", "Comment"};
    for (size_t i = 0; i < 8; ++i)
        cells[i].name = names[i];
    cells[0].cell.SetNumber(0);
    if (!name.empty())
        cells[1].cell.SetText(name);
    cells[2].cell.SetNumber(players);
    cells[3].cell.SetText("not a number");
    cells[4].cell.SetNumber(1);
    // The address is 8 characters, copied without a terminator into a zero-filled buffer, so
    // ipBytes must be at least 8 and the zeros after it end the string. A size of 16 is read as
    // one address; 20 is refused as malformed.
    std::vector<uint8_t> ip(ipBytes, 0);
    memcpy(ip.data(), "10.0.0.9", 8);
    cells[5].cell.SetBytes(ip.data(), ip.size());
    cells[6].cell.SetNumber(4321);
    return cells;
}

TEST_F(MasterServerTest, MalformedRowsEnterWithoutTheBadFields)
{
    nettest::NetPeer master({"master"}, QORTA_NET_SERVICES);
    int port = master.Port();
    ASSERT_GT(port, 0);
    UseMaster(port);
    qnet::Peer raw;
    PutRow(raw, port, HostRow("Twenty", 20, -3));
    PutRow(raw, port, HostRow("", 16, 1));       // no game name: skipped
    PutRow(raw, port, HostRow("Sixteen", 16, 1e300));
    std::vector<HostData> hosts;
    // The rows are sent separately and may not all be there for the first query, so it is repeated
    // until the two named rows appear. The checks below go by index and rely on rows coming back
    // in the order they were put.
    ASSERT_TRUE(RunUntil([&] {
        hosts = Query("qorta-test");
        return hosts.size() == 2;
    }));
    EXPECT_EQ(LogCount("Malformed data inside IP information packet. Size was 20"), 1);
    EXPECT_GE(LogCount("Received malformed data in the host list from the master server"), 1);
    EXPECT_EQ(hosts[0].gameName, "Twenty");
    EXPECT_TRUE(hosts[0].IP.empty());
    EXPECT_EQ(hosts[0].connectedPlayers, 0);
    EXPECT_EQ(hosts[0].playerLimit, 0);
    EXPECT_TRUE(hosts[0].passwordProtected);
    EXPECT_EQ(hosts[0].comment, "");
    EXPECT_EQ(hosts[1].gameName, "Sixteen");
    EXPECT_EQ(hosts[1].IP, std::vector<std::string>{"10.0.0.9"});
    EXPECT_EQ(hosts[1].connectedPlayers, 0);
    EXPECT_EQ(hosts[1].port, 4321);

    // An unknown game type.
    m_Master->RequestHostList("no-such-game");
    EXPECT_TRUE(RunUntil([] { return LogCount("Unkown game type") == 1; }));
}

TEST_F(MasterServerTest, MessagesRedirectAndIdleClose)
{
    nettest::NetPeer first({"master"}, QORTA_NET_SERVICES);
    nettest::NetPeer second({"master"}, QORTA_NET_SERVICES);
    int firstPort = first.Port(), secondPort = second.Port();
    ASSERT_GT(firstPort, 0);
    ASSERT_GT(secondPort, 0);
    qnet::Peer raw;
    // Only the second master server holds this row, so receiving "Elsewhere" later proves that the
    // client really moved there.
    PutRow(raw, secondPort, HostRow("Elsewhere", 16, 2));
    UseMaster(firstPort);
    m_Master->RequestHostList("qorta-test"); // no table there yet
    ASSERT_TRUE(RunUntil([] { return LogCount("Unkown game type") == 1; }));

    first.Send("message hello there\n");
    ASSERT_TRUE(RunUntil([] { return LogCount("Message from master server: hello there") == 1; }));
    // The child sends a message whose stated length, 102 bytes, does not fit its content. The
    // client must drop it whole, so not even the "hi" reaches the log.
    first.Send("overlong hi\n");
    ASSERT_TRUE(RunUntil([] { return LogCount("Dropped a message from master server claiming 102 bytes") == 1; }));
    EXPECT_EQ(LogCount("Message from master server: hi"), 0);

    // A redirect makes the client ask the new master server by itself.
    first.Send("redirect " + std::to_string(secondPort) + "\n");
    // The test makes no request of its own after the redirect. A count of exactly 1 also shows
    // that the earlier unknown-game-type answer raised no host-list event.
    ASSERT_TRUE(RunUntil([] { return EventCount("OnMasterServerEvent", kHostListReceived) == 1; }));
    EXPECT_EQ(m_Master->GetPort(), secondPort);
    ASSERT_EQ(m_Master->PollHostList().size(), 1u);
    EXPECT_EQ(m_Master->PollHostList()[0].gameName, "Elsewhere");

    // 20 seconds after the last query the query peer closes.
    FakeNow() += 19;
    Frames(3);
    EXPECT_TRUE(m_Master->GetQueryPeer().IsActive());
    FakeNow() += 2;
    Frames(1);
    EXPECT_FALSE(m_Master->GetQueryPeer().IsActive());
    EXPECT_TRUE(second.WaitFor("\"left\":"));
}
} // namespace
} // namespace mastertests

namespace mastertests
{
namespace
{
// inet_pton stores the address bytes in network order, while the port is kept as given, with no
// byte swap. The text must be a valid dotted IPv4 address.
qnet::SystemAddress At(const char* ip, uint16_t port)
{
    qnet::SystemAddress address;
    inet_pton(AF_INET, ip, &address.ip);
    address.port = port;
    return address;
}

// A redirect's addresses are the master server's word and this peer connects
// to them: no game type is set here, so even an accepted one sends nothing.
TEST_F(MasterServerTest, RedirectGoesOnlyToAUnicastPeer)
{
    // The client starts at address `from` and is handed the two redirect addresses. After one good
    // case, each refused case spoils one thing: a multicast, broadcast or zero master address,
    // port 0, a multicast facilitator, or a loopback master named by a non-loopback one. The last
    // case shows loopback is accepted from a loopback master.
    struct Case
    {
        const char* from;
        qnet::SystemAddress master, facilitator;
        bool followed;
    } cases[] = {
        {"203.0.113.7", At("198.51.100.9", 23466), At("198.51.100.9", 50005), true},
        {"203.0.113.7", At("224.0.0.1", 23466), At("198.51.100.9", 50005), false},
        {"203.0.113.7", At("255.255.255.255", 23466), At("198.51.100.9", 50005), false},
        {"203.0.113.7", At("0.0.0.0", 23466), At("198.51.100.9", 50005), false},
        {"203.0.113.7", At("198.51.100.9", 0), At("198.51.100.9", 50005), false},
        {"203.0.113.7", At("198.51.100.9", 23466), At("239.1.2.3", 50005), false},
        {"203.0.113.7", At("127.0.0.1", 4000), At("198.51.100.9", 50005), false},
        {"127.0.0.1", At("127.0.0.2", 4000), At("127.0.0.1", 50005), true},
    };
    for (const Case& c : cases)
    {
        // An accepted redirect replaces the address, so the starting point is set again for each
        // case, and the log is emptied so that the count below is 0 or 1 for this case alone.
        ASSERT_TRUE(m_Master->SetIPAddress(c.from));
        m_Master->SetPort(23466);
        nettest::RecordedLog().clear();
        // The message is one identifier byte, then the master server's address, then the
        // facilitator's. It goes straight to ProcessPacket, so no network is involved.
        qnet::BitStream out;
        out.Write<uint8_t>(kMasterRedirect);
        out.Write(c.master);
        out.Write(c.facilitator);
        std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
        qnet::Packet packet;
        packet.data = bytes.data();
        packet.length = uint32_t(bytes.size());
        packet.bitSize = packet.length * 8;
        m_Master->ProcessPacket(packet);
        // The memory belongs to the vector, so the packet lets go of it before either is
        // destroyed.
        packet.data = nullptr;
        SCOPED_TRACE(c.master.ToString(true) + " " + c.facilitator.ToString(true));
        // No refused case names the starting address as its master, so equality here means the
        // redirect was followed.
        EXPECT_EQ(m_Master->GetAddress() == c.master, c.followed);
        EXPECT_EQ(LogCount("Received a malformed redirect from the master server"), c.followed ? 0 : 1);
        EXPECT_FALSE(m_Master->GetQueryPeer().IsActive());
    }
}

// A query the kit refuses to connect for (port 0 here) leaves nothing
// pending: the next query, at a good port, goes out.
TEST_F(MasterServerTest, ARefusedQueryConnectionDoesNotBlockLaterQueries)
{
    nettest::NetPeer master({"master"}, QORTA_NET_SERVICES);
    int port = master.Port();
    ASSERT_GT(port, 0);
    UseMaster(0);
    m_Master->RequestHostList("qorta-test");
    // The refusal is reported inside the call itself: both the log entry and the event are there
    // before any frame has run.
    EXPECT_EQ(LogCount("Internal error while attempting to connect to master server."), 1);
    EXPECT_EQ(EventCount("OnFailedToConnectToMasterServer", kConnectRefused), 1);
    m_Master->SetPort(port);
    m_Master->RequestHostList("qorta-test");
    // No table exists on this master server, so the unknown-game-type answer is the proof that the
    // second query arrived.
    EXPECT_TRUE(RunUntil([] { return LogCount("Unkown game type") == 1; }));
}

// A master server that floods replies, each full of rows no host would
// write: a frame takes a bounded number of them, and each reply's malformed
// rows are logged once.
TEST_F(MasterServerTest, AFloodOfDamagedRepliesIsTakenABoundedNumberAFrame)
{
    qnet::Peer fake;
    ASSERT_TRUE(fake.Startup(4, 1, 0));
    fake.SetMaximumIncomingConnections(4);
    UseMaster(fake.GetBoundPort());
    m_Master->RequestHostList("qorta-test");
    qnet::SystemAddress asker;
    ASSERT_TRUE(RunUntil([&] {
        // The fake server needs the client's address to reply to, and takes it from the incoming
        // query. Each received packet is handed back to the peer, whatever its type.
        while (qnet::Packet* packet = fake.Receive())
        {
            if (packet->length > 0 && packet->data[0] == qnet::kIdDatabaseQueryTable)
                asker = packet->systemAddress;
            fake.DeallocatePacket(packet);
        }
        return !asker.IsUnassigned();
    }));
    qnet::DatabaseTable table;
    // Fifty rows without any cells: none has a game name, so none enters the host list.
    table.rows.resize(50);
    qnet::BitStream reply;
    reply.Write<uint8_t>(qnet::kIdDatabaseQueryReply);
    qnet::WriteDatabaseTable(reply, table);
    const int kReplies = 3 * NetworkManager::kMaxPacketsPerFrame;
    for (int i = 0; i < kReplies; ++i)
        ASSERT_TRUE(fake.Send(reply, qnet::kHighPriority, qnet::kReliableOrdered, 0, asker, false));
    // Waits for all replies to be queued without running a frame, since a frame would already take
    // some out and spoil the exact counts below.
    for (int i = 0; i < 20000 && m_Master->GetQueryPeer().QueuedPackets() < size_t(kReplies); ++i)
        qnet::SleepMS(1);
    ASSERT_EQ(m_Master->GetQueryPeer().QueuedPackets(), size_t(kReplies));
    nettest::RecordedLog().clear();
    m_Master->FrameHook(0);
    // With three times the limit queued, one frame must handle exactly the limit. The log count is
    // the same number, not 50 times it, because the bad rows of a reply share one entry.
    EXPECT_EQ(EventCount("OnMasterServerEvent", kHostListReceived), NetworkManager::kMaxPacketsPerFrame);
    EXPECT_EQ(LogCount("Received malformed data in the host list"), NetworkManager::kMaxPacketsPerFrame);
    EXPECT_TRUE(m_Master->PollHostList().empty());
    // The replies left over are kept, not dropped: later frames deliver the remaining two thirds.
    EXPECT_TRUE(RunUntil([] { return EventCount("OnMasterServerEvent", kHostListReceived) == kReplies; }));
}
} // namespace
} // namespace mastertests
