// The network manager over real loopback sockets: managers and plain kit
// peers (standing in for clients, a server or a proxy that send exactly the
// bytes a test needs) in one process, each driven by its frame hook.
#include "runtime/network/NetworkManager.h"

#include "platform/net/Peer.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct Event
{
    std::string who;
    std::string message;
    int value;
};
std::vector<Event> gEvents;
std::string gCurrent;
std::vector<std::string> gLog;

void RecordMessage(const MessageIdentifier& message, bool hasValue, int value)
{
    gEvents.push_back({gCurrent, message.name, hasValue ? value : 0});
}

void RecordLog(const char* fullText, int, const char*, int, int, int, int)
{
    gLog.emplace_back(fullText);
}

double gFakeTime = 0;
double FakeClock()
{
    return gFakeTime;
}

bool Logged(const std::string& part)
{
    for (const std::string& line : gLog)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

bool Happened(const std::string& who, const std::string& message, int value)
{
    for (const Event& e : gEvents)
        if (e.who == who && e.message == message && e.value == value)
            return true;
    return false;
}

qnet::SystemAddress Loopback(uint16_t port)
{
    qnet::SystemAddress a;
    a.FromString("127.0.0.1", port);
    return a;
}

// A raw peer's join: the request and protocol version 1.
const std::vector<uint8_t> kJoin = {kNetRequestClientInit, 0, 0, 0, 1};

class NetworkManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gEvents.clear();
        gLog.clear();
        // Messages sent outside a frame hook belong to no manager, whichever
        // name the previous test's last hook left here.
        gCurrent.clear();
        if (Object::FindClassRecord(kClassNetworkManager) == nullptr)
            NetworkManager::RegisterClass();
        SetNetworkScriptMessageSink(RecordMessage);
        SetLogEntryHandler(RecordLog);
    }
    void TearDown() override
    {
        for (NetworkManager* m : m_Managers)
            DestroyObjectNoChecks(m);
        SetNetworkScriptMessageSink(nullptr);
        SetLogEntryHandler(nullptr);
        SetNetworkClock(nullptr);
        gCurrent.clear();
    }
    NetworkManager& Manager(const std::string& name)
    {
        auto* m = static_cast<NetworkManager*>(
            Object::CreateByClassID(kClassNetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(m, nullptr);
        m_Managers.push_back(m);
        m_Names.push_back(name);
        return *m;
    }
    // Runs every manager's frame hook until the condition holds; false after a
    // generous wait, so a missing event fails rather than hangs.
    bool RunUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 20000; ++i)
        {
            for (size_t k = 0; k < m_Managers.size(); ++k)
            {
                gCurrent = m_Names[k];
                m_Managers[k]->FrameHook(0);
            }
            if (done())
                return true;
            qnet::SleepMS(1);
        }
        return false;
    }
    // A kit peer that connects to the manager's port; its packets pass
    // through `seen`.
    bool Join(qnet::Peer& raw, uint16_t port)
    {
        if (!raw.IsActive() && !raw.Startup(2, 1, 0))
            return false;
        if (!raw.Connect("127.0.0.1", port, nullptr, 0))
            return false;
        return RunUntil([&] { return raw.IsConnected(Loopback(port)); });
    }
    // Connects the raw peer and joins it as a player (its initialisation arrives).
    bool JoinAsPlayer(qnet::Peer& raw, uint16_t port)
    {
        return Join(raw, port) && SendRaw(raw, port, kJoin) && !Take(raw, kNetClientInit).empty();
    }
    bool SendRaw(qnet::Peer& raw, uint16_t port, const std::vector<uint8_t>& bytes)
    {
        return raw.Send(bytes.data(), uint32_t(bytes.size()), qnet::kHighPriority, qnet::kReliableOrdered, 0,
                        Loopback(port), false);
    }
    // Sends from a raw peer that `to` connected to (a facilitator): the kit
    // refuses a send until that side of the connection is up, which is when
    // the connecting peer's answer to its challenge arrives, on the kit's
    // thread and in its own time; a manager's connect call only starts it.
    bool SendOnceConnected(qnet::Peer& raw, const qnet::BitStream& message, const qnet::SystemAddress& to)
    {
        return RunUntil([&] { return raw.IsConnected(to); }) &&
               raw.Send(message, qnet::kHighPriority, qnet::kReliableOrdered, 0, to, false);
    }
    // The next packet of the raw peer with that first byte.
    std::vector<uint8_t> Take(qnet::Peer& raw, uint8_t id)
    {
        std::vector<uint8_t> found;
        RunUntil([&] {
            while (qnet::Packet* p = raw.Receive())
            {
                bool match = p->length > 0 && p->data[0] == id;
                if (match)
                    found.assign(p->data, p->data + p->length);
                raw.DeallocatePacket(p);
                if (match)
                    return true;
            }
            return false;
        });
        return found;
    }
    std::vector<NetworkManager*> m_Managers;
    std::vector<std::string> m_Names;
};

// A message the proxy relays from `from` (135, the address, the inner
// identifier); a join adds its version after it.
qnet::BitStream Relayed(const qnet::SystemAddress& from, uint8_t inner)
{
    qnet::BitStream message;
    message.Write<uint8_t>(kNetProxyRelayed);
    message.Write(from);
    message.Write<uint8_t>(inner);
    return message;
}
} // namespace

TEST_F(NetworkManagerTest, ServerHandsOutIndicesAndBatches)
{
    NetworkManager& server = Manager("server");
    ASSERT_EQ(server.InitializeServer(32, 0, false), 0);
    EXPECT_TRUE(Happened("", "OnServerInitialized", 0));
    EXPECT_EQ(server.GetPeerType(), kServer);
    EXPECT_EQ(server.GetPeer().GetMaximumNumberOfPeers(), 34);
    EXPECT_EQ(server.GetPeer().GetMaximumIncomingConnections(), 32);
    uint16_t port = uint16_t(server.GetLocalPort());

    qnet::Peer raw;
    ASSERT_TRUE(Join(raw, port));
    ASSERT_TRUE(SendRaw(raw, port, kJoin));
    std::vector<uint8_t> init = Take(raw, kNetClientInit);
    const std::vector<uint8_t> expected = {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50,
                                           0,   0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2};
    EXPECT_EQ(init, expected);
    EXPECT_TRUE(Happened("server", "OnPlayerConnected", 1));
    EXPECT_EQ(server.GetViewIDAllocator().FindOwner(NetworkViewID::MakeAllocatedID(60)), 1);
    EXPECT_EQ(server.GetViewIDAllocator().FindOwner(NetworkViewID::MakeAllocatedID(10)), 0);
    // Asking twice gives no second index.
    ASSERT_TRUE(SendRaw(raw, port, kJoin));
    ASSERT_TRUE(RunUntil([] { return Logged("asked to join twice"); }));
    EXPECT_EQ(server.GetConnectionCount(), 1);

    // Clients 1 and 2 leave; the third gets index 3 and the freed slot 0.
    qnet::Peer second, third;
    ASSERT_TRUE(Join(second, port));
    ASSERT_TRUE(SendRaw(second, port, kJoin));
    ASSERT_TRUE(RunUntil([&] { return server.GetConnectionCount() == 2; }));
    EXPECT_EQ(server.GetPlayers()[1].m_ScopeSlot, 1);
    raw.Shutdown(100);
    second.Shutdown(100);
    ASSERT_TRUE(RunUntil([&] { return server.GetConnectionCount() == 0; }));
    EXPECT_TRUE(Happened("server", "OnPlayerDisconnected", 1));
    EXPECT_TRUE(Happened("server", "OnPlayerDisconnected", 2));
    ASSERT_TRUE(Join(third, port));
    ASSERT_TRUE(SendRaw(third, port, kJoin));
    ASSERT_TRUE(RunUntil([&] { return server.GetConnectionCount() == 1; }));
    EXPECT_EQ(server.GetPlayers()[0].m_PlayerIndex, 3);
    EXPECT_EQ(server.GetPlayers()[0].m_ScopeSlot, 0);
    EXPECT_EQ(server.GetConnectionIndices(), std::vector<int>{3});
    server.SetMaxConnections(-1);
    EXPECT_EQ(server.GetMaxConnections(), 1);
}

TEST_F(NetworkManagerTest, ClientJoinsAndHearsTheServerLeave)
{
    NetworkManager& server = Manager("server");
    NetworkManager& client = Manager("client");
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    ASSERT_EQ(client.ConnectToSingleIP("127.0.0.1", server.GetLocalPort(), 0, ""), 0);
    EXPECT_EQ(client.GetPeerType(), kDisconnected) << "until the server's answer";
    ASSERT_TRUE(RunUntil([] { return Happened("client", "OnConnectedToServer", 0); }));
    EXPECT_EQ(client.GetPeerType(), kClient);
    EXPECT_EQ(client.GetPlayerID(), 1);
    EXPECT_EQ(client.GetConnectionIndices(), std::vector<int>{0});
    EXPECT_EQ(client.GetViewIDAllocator().FindOwner(NetworkViewID::MakeAllocatedID(75)), 1);
    EXPECT_EQ(client.GetPort(0), server.GetLocalPort());
    EXPECT_EQ(client.GetGUID(0), server.GetLocalGUID());
    EXPECT_EQ(client.GetGUID(7), "0");
    EXPECT_EQ(client.GetIPAddress(7), "");

    gCurrent = "server";
    server.Disconnect(200, true);
    EXPECT_TRUE(Happened("server", "OnDisconnectedFromServer", 19));
    ASSERT_TRUE(RunUntil([] { return Happened("client", "OnDisconnectedFromServer", 19); }));
    EXPECT_EQ(client.GetPeerType(), kDisconnected);
    EXPECT_EQ(client.GetConnectionCount(), 0);

    // A disconnected manager's disconnect tells no one.
    gEvents.clear();
    server.Disconnect(0, true);
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(server.GetPlayerID(), -1);
}

TEST_F(NetworkManagerTest, LostServerAndFailedStarts)
{
    NetworkManager& server = Manager("server");
    NetworkManager& client = Manager("client");
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    ASSERT_EQ(client.ConnectToSingleIP("127.0.0.1", server.GetLocalPort(), 0, ""), 0);
    ASSERT_TRUE(RunUntil([] { return Happened("client", "OnConnectedToServer", 0); }));
    client.GetPeer().SetTimeoutTime(300);
    // The server goes silent, as a killed process would.
    server.GetPeer().CloseConnection(server.GetPlayers()[0].m_Address, false);
    ASSERT_TRUE(RunUntil([] { return Happened("client", "OnDisconnectedFromServer", 20); }));

    NetworkManager& other = Manager("other");
    // There is no encryption to turn on: refused with a message, while connected and not.
    other.InitializeSecurity();
    EXPECT_TRUE(Logged("Secure connections are not available"));
    server.InitializeSecurity();
    EXPECT_TRUE(Logged("You may not be connected when initializing security layer."));
    EXPECT_EQ(other.InitializeServer(4, server.GetLocalPort(), false), -2);
    EXPECT_TRUE(Logged("Failed to initialize network interface. Is the listen port already in use?"));
    EXPECT_EQ(other.ConnectToIPs({}, 1000, 0, ""), -4);
}

TEST_F(NetworkManagerTest, AddressListConnectsThroughTheFirstPongOrGivesUp)
{
    NetworkManager& server = Manager("server");
    NetworkManager& client = Manager("client");
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    ASSERT_EQ(client.ConnectToIPs({"", "127.0.0.1"}, server.GetLocalPort(), 0, ""), 0);
    ASSERT_TRUE(RunUntil([] { return Happened("client", "OnConnectedToServer", 0); }));
    EXPECT_TRUE(Logged("Received pong from 127.0.0.1"));

    SetNetworkClock(FakeClock);
    gFakeTime = 100;
    qnet::Peer dead;
    ASSERT_TRUE(dead.Startup(1, 1, 0));
    uint16_t deadPort = dead.GetBoundPort();
    dead.Shutdown(0);
    NetworkManager& lonely = Manager("lonely");
    ASSERT_EQ(lonely.ConnectToIPs({"127.0.0.1", "127.0.0.1"}, deadPort, 0, ""), 0);
    gCurrent = "lonely";
    lonely.FrameHook(0);
    EXPECT_FALSE(Happened("lonely", "OnFailedToConnect", -5));
    gFakeTime = 105.5;
    lonely.FrameHook(0);
    EXPECT_TRUE(Happened("lonely", "OnFailedToConnect", -5));
    EXPECT_TRUE(Logged("Unable to connect internally to NAT target(s), no response."));

    // Only empty entries: nothing to ping, so no start is reported.
    NetworkManager& blank = Manager("blank");
    gLog.clear();
    EXPECT_EQ(blank.ConnectToIPs({"", ""}, deadPort, 0, ""), -4);
    EXPECT_TRUE(Logged("Empty host IP list given in Connect"));
    EXPECT_EQ(blank.GetPeer().GetCounts().datagramsSent, 0u);
}

TEST_F(NetworkManagerTest, HostileMessagesAreDroppedWithAMessage)
{
    NetworkManager& server = Manager("server");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    uint16_t port = uint16_t(server.GetLocalPort());
    qnet::Peer c1, c2, c3, stranger;
    for (qnet::Peer* c : {&c1, &c2, &c3})
    {
        ASSERT_TRUE(Join(*c, port));
        ASSERT_TRUE(SendRaw(*c, port, kJoin));
        ASSERT_FALSE(Take(*c, kNetClientInit).empty());
    }
    ASSERT_EQ(server.GetConnectionCount(), 3);

    // Version 2: refused and closed.
    ASSERT_TRUE(Join(stranger, port));
    ASSERT_TRUE(SendRaw(stranger, port, {kNetRequestClientInit, 0, 0, 0, 2}));
    EXPECT_FALSE(Take(stranger, qnet::kIdDisconnectionNotification).empty());
    EXPECT_TRUE(Logged("network protocol version 2 is not supported"));
    EXPECT_EQ(server.GetConnectionCount(), 3);

    // A relayed join from a client that is not the proxy.
    qnet::BitStream relayed = Relayed(Loopback(9999), kNetRequestClientInit);
    relayed.Write<uint32_t>(1);
    ASSERT_TRUE(c1.Send(relayed, qnet::kHighPriority, qnet::kReliableOrdered, 0, Loopback(port), false));
    ASSERT_TRUE(RunUntil([] { return Logged("it is not the configured proxy server"); }));
    EXPECT_EQ(server.GetConnectionCount(), 3);

    // Client 2 naming player 3's buffered calls removes only its own.
    server.SetLogLevel(2);
    qnet::BitStream remove;
    remove.Write<uint8_t>(kNetRemoveRPCs);
    remove.Write<uint32_t>(3);
    NetworkViewID::MakeAllocatedID(60).Write(remove);
    remove.Write<uint32_t>(0xFFFFFFFF);
    ASSERT_TRUE(c2.Send(remove, qnet::kHighPriority, qnet::kReliableOrdered, 0, Loopback(port), false));
    ASSERT_TRUE(RunUntil([] { return Logged("Removing buffered RPCs of player 2,"); }));
    EXPECT_FALSE(Logged("Removing buffered RPCs of player 3"));

    // Unknown identifiers at each log level.
    struct Level
    {
        int level;
        bool error, info;
    };
    for (Level l : {Level{-1, false, false}, Level{0, true, false}, Level{1, true, true}, Level{2, true, true}})
    {
        gLog.clear();
        server.SetLogLevel(l.level);
        ASSERT_TRUE(SendRaw(c3, port, {250, 1}));
        server.SetSendingSpecific(server.GetPlayers().back().m_PlayerIndex, 5, false);
        // The marker message is always logged: it shows the unknown one was handled.
        ASSERT_TRUE(SendRaw(c3, port, {kNetRequestClientInit, 0, 0, 0, 7}));
        ASSERT_TRUE(RunUntil([] { return Logged("version 7 is not supported"); })) << l.level;
        EXPECT_EQ(Logged("Unhandled message 250 from 127.0.0.1"), l.error) << l.level;
        EXPECT_EQ(Logged("Disabling sending group 5 for player "), l.info) << l.level;
        // The refused player is gone; it joins again for the next level.
        ASSERT_TRUE(RunUntil([&] { return server.GetConnectionCount() == 2; }));
        ASSERT_FALSE(Take(c3, qnet::kIdDisconnectionNotification).empty());
        ASSERT_TRUE(Join(c3, port));
        ASSERT_TRUE(SendRaw(c3, port, kJoin));
        ASSERT_FALSE(Take(c3, kNetClientInit).empty());
        ASSERT_EQ(server.GetConnectionCount(), 3);
    }
}

// A joined client that floods the server with messages it cannot read: each
// frame takes at most its cap of packets, the flood's errors are logged a
// bounded number of times, and the flooder is closed as a client that left,
// while an honest client stays.
TEST_F(NetworkManagerTest, AFloodingClientIsClosedAndFramesStayBounded)
{
    struct Flood
    {
        const char* what;
        std::vector<uint8_t> message;
        const char* logged;
    };
    const Flood floods[] = {{"unknown identifier", {250, 1, 2}, "Unhandled message 250 from 127.0.0.1"},
                            {"cut remote call", {qnet::kIdRpc, 0xFF}, "remote call cut short"},
                            {"unreadable state update", {kNetStateUpdate}, "Malformed state update from 127.0.0.1"},
                            {"unreadable remove-calls command", {kNetRemoveRPCs, 1},
                             "Malformed remove-RPCs command from 127.0.0.1"}};
    for (const Flood& flood : floods)
    {
        NetworkManager& server = Manager("server");
        ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
        uint16_t port = uint16_t(server.GetLocalPort());
        qnet::Peer honest, flooder;
        for (qnet::Peer* c : {&honest, &flooder})
        {
            ASSERT_TRUE(Join(*c, port));
            ASSERT_TRUE(SendRaw(*c, port, kJoin));
            ASSERT_FALSE(Take(*c, kNetClientInit).empty());
        }
        const int flooderIndex = server.GetPlayers().back().m_PlayerIndex;
        gLog.clear();

        const size_t kFlood = 3 * NetworkManager::kMaxPacketsPerFrame;
        for (size_t i = 0; i < kFlood; ++i)
            ASSERT_TRUE(SendRaw(flooder, port, flood.message));
        // All of it waits in the server's kit before its next frame.
        for (int i = 0; i < 20000 && server.GetPeer().QueuedPackets() < kFlood; ++i)
            qnet::SleepMS(1);
        ASSERT_GE(server.GetPeer().QueuedPackets(), kFlood) << flood.what;
        int most = 0;
        ASSERT_TRUE(RunUntil([&] {
            most = std::max(most, server.GetPacketsLastFrame());
            return Happened("server", "OnPlayerDisconnected", flooderIndex);
        })) << flood.what;
        EXPECT_EQ(most, NetworkManager::kMaxPacketsPerFrame) << flood.what;
        EXPECT_TRUE(Logged("keeps sending unknown or malformed messages")) << flood.what;
        int errors = 0;
        for (const std::string& line : gLog)
            errors += line.find(flood.logged) != std::string::npos ? 1 : 0;
        EXPECT_GE(errors, 1) << flood.what;
        EXPECT_LE(errors, 80) << flood.what;
        ASSERT_EQ(server.GetConnectionCount(), 1) << flood.what;
        EXPECT_NE(server.GetPlayers()[0].m_PlayerIndex, flooderIndex) << flood.what;
        EXPECT_TRUE(honest.IsConnected(Loopback(port))) << flood.what;

        // The flooder may join again, with a fresh allowance. Its own record of the
        // closed connection goes first: the server's notice of the closing may have
        // been dropped, and a peer does not connect to an address it still holds.
        flooder.CloseConnection(Loopback(port), false);
        ASSERT_TRUE(Join(flooder, port)) << flood.what;
        ASSERT_TRUE(SendRaw(flooder, port, kJoin));
        ASSERT_FALSE(Take(flooder, kNetClientInit).empty()) << flood.what;
        EXPECT_EQ(server.GetConnectionCount(), 2) << flood.what;
        for (NetworkManager* m : m_Managers)
            DestroyObjectNoChecks(m);
        m_Managers.clear();
        m_Names.clear();
    }
}

// Eight joined clients flood the server with messages it ignores, drops,
// charges or refuses, more than many frames take, and go on flooding: an
// engine client that connects meanwhile joins in the first frame after its
// request has reached the server, as the server takes its packets in turn with
// the flood's, and what the flood leaves queued stays within the kit's bounds.
TEST_F(NetworkManagerTest, AnHonestClientJoinsDuringAnEightClientFlood)
{
    qnet::BitStream refusedState;
    refusedState.Write<uint8_t>(kNetStateUpdate);
    NetworkViewID::MakeAllocatedID(5).Write(refusedState);
    struct Flood
    {
        const char* what;
        std::vector<uint8_t> message;
    };
    const Flood floods[] = {{"the kit's internal identifier", {1}},
                            {"wrong-password refusals", {qnet::kIdInvalidPassword}},
                            {"one-byte unknown identifiers", {200}},
                            {"state updates for a view that is not there",
                             std::vector<uint8_t>(refusedState.GetData(),
                                                  refusedState.GetData() + refusedState.GetNumberOfBytesUsed())}};
    for (const Flood& flood : floods)
    {
        NetworkManager& server = Manager("server");
        ASSERT_EQ(server.InitializeServer(16, 0, false), 0);
        uint16_t port = uint16_t(server.GetLocalPort());
        std::vector<std::unique_ptr<qnet::Peer>> flooders;
        for (int i = 0; i < 8; ++i)
        {
            flooders.push_back(std::make_unique<qnet::Peer>());
            ASSERT_TRUE(JoinAsPlayer(*flooders.back(), port)) << flood.what;
        }
        auto burst = [&](int each) {
            for (auto& flooder : flooders)
                for (int k = 0; k < each; ++k)
                    flooder->Send(flood.message.data(), uint32_t(flood.message.size()), qnet::kHighPriority,
                                  qnet::kUnreliable, 0, Loopback(port), false);
        };
        // The flood waits in the server's kit while its frames are held back.
        server.SetIsMessageQueueRunning(false);
        burst(8 * NetworkManager::kMaxPacketsPerFrame);

        // The honest client's join request has reached the server's kit once
        // the kit acknowledges its first reliable message.
        server.GetPeer().CaptureDatagrams(true);
        NetworkManager& honest = Manager("honest");
        ASSERT_EQ(honest.ConnectToSingleIP("127.0.0.1", port, 0, ""), 0);
        const std::vector<uint8_t> firstAck = {0xA9, 0, 0, 0, 0};
        bool requested = false;
        ASSERT_TRUE(RunUntil([&] {
            for (const std::vector<uint8_t>& datagram : server.GetPeer().TakeCapturedDatagrams())
                requested = requested || datagram == firstAck;
            return requested;
        })) << flood.what;
        server.GetPeer().CaptureDatagrams(false);
        size_t queued = server.GetPeer().QueuedPackets();
        EXPECT_LE(queued, qnet::kMaxQueuedPackets) << flood.what;
        EXPECT_LE(server.GetPeer().QueuedBytes(), qnet::kMaxQueuedBytes) << flood.what;

        auto joins = [] {
            return std::count_if(gEvents.begin(), gEvents.end(), [](const Event& e) {
                return e.who == "server" && e.message == "OnPlayerConnected";
            });
        };
        const auto joined = joins();
        server.SetIsMessageQueueRunning(true);
        int frames = 0;
        while (frames < 2000 && joins() == joined)
        {
            burst(NetworkManager::kMaxPacketsPerFrame / 8);
            gCurrent = "server";
            server.FrameHook(0);
            ++frames;
        }
        EXPECT_EQ(frames, 1) << flood.what << ", " << queued << " packets queued";
        ASSERT_TRUE(RunUntil([] { return Happened("honest", "OnConnectedToServer", 0); })) << flood.what;
        EXPECT_FALSE(Happened("server", "OnFailedToConnect", qnet::kIdInvalidPassword)) << flood.what;
        flooders.clear();
        for (NetworkManager* m : m_Managers)
            DestroyObjectNoChecks(m);
        m_Managers.clear();
        m_Names.clear();
        gEvents.clear();
    }
}

// Well-formed messages the server refuses (a state update for a view that
// is not there, as after a destroy) are logged a bounded number of times when
// a client floods them, and the client, which may be honest, stays.
TEST_F(NetworkManagerTest, RefusedStateUpdatesAreLoggedABoundedNumberOfTimes)
{
    NetworkManager& server = Manager("server");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    uint16_t port = uint16_t(server.GetLocalPort());
    qnet::Peer flooder;
    ASSERT_TRUE(JoinAsPlayer(flooder, port));
    gLog.clear();

    qnet::BitStream state;
    state.Write<uint8_t>(kNetStateUpdate);
    NetworkViewID::MakeAllocatedID(5).Write(state);
    const size_t kFlood = 2 * NetworkManager::kMaxPacketsPerFrame;
    for (size_t i = 0; i < kFlood; ++i)
        ASSERT_TRUE(flooder.Send(state, qnet::kHighPriority, qnet::kReliableOrdered, 0, Loopback(port), false));
    // All of it waits in the server's kit, then the frames take it all.
    for (int i = 0; i < 20000 && server.GetPeer().QueuedPackets() < kFlood; ++i)
        qnet::SleepMS(1);
    ASSERT_GE(server.GetPeer().QueuedPackets(), kFlood);
    ASSERT_TRUE(RunUntil([&] { return server.GetPeer().QueuedPackets() == 0; }));
    int lookups = 0, refusals = 0;
    for (const std::string& line : gLog)
    {
        lookups += line.find("not found during lookup") != std::string::npos ? 1 : 0;
        refusals += line.find("but the NetworkView doesn't exist") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(refusals, 1);
    EXPECT_LE(refusals, 80);
    EXPECT_LE(lookups, 80);
    EXPECT_FALSE(Logged("keeps sending unknown or malformed messages"));
    EXPECT_TRUE(flooder.IsConnected(Loopback(port)));
    EXPECT_EQ(server.GetConnectionCount(), 1);
}

TEST_F(NetworkManagerTest, ClientRefusesForgedOrShortInitialisation)
{
    qnet::Peer fakeServer;
    ASSERT_TRUE(fakeServer.Startup(4, 1, 0));
    fakeServer.SetMaximumIncomingConnections(4);
    NetworkManager& client = Manager("client");
    ASSERT_EQ(client.ConnectToSingleIP("127.0.0.1", fakeServer.GetBoundPort(), 0, ""), 0);
    std::vector<uint8_t> join = Take(fakeServer, kNetRequestClientInit);
    EXPECT_EQ(join, kJoin);
    qnet::SystemAddress clientAddress = Loopback(uint16_t(client.GetLocalPort()));
    std::vector<uint8_t> full = {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 9};
    for (size_t cut : {size_t(9), size_t(21), size_t(24)})
    {
        gLog.clear();
        ASSERT_TRUE(fakeServer.Send(full.data(), uint32_t(cut), qnet::kHighPriority, qnet::kReliableOrdered, 0,
                                    clientAddress, false));
        ASSERT_TRUE(RunUntil([] { return Logged("Malformed client initialisation"); })) << cut;
        EXPECT_EQ(client.GetPeerType(), kDisconnected);
        EXPECT_EQ(client.GetPlayerID(), -1);
    }
    ASSERT_TRUE(fakeServer.Send(full.data(), uint32_t(full.size()), qnet::kHighPriority, qnet::kReliableOrdered, 0,
                                clientAddress, false));
    ASSERT_TRUE(RunUntil([] { return Happened("client", "OnConnectedToServer", 0); }));
    EXPECT_EQ(client.GetPlayerID(), 4);
    EXPECT_EQ(client.GetViewIDAllocator().FindOwner(NetworkViewID::MakeAllocatedID(460)), 4);
}

TEST_F(NetworkManagerTest, FailedInitialisationSendDropsTheClient)
{
    NetworkManager& server = Manager("server");
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    uint16_t port = uint16_t(server.GetLocalPort());
    server.SetIsMessageQueueRunning(false);
    qnet::Peer raw;
    ASSERT_TRUE(Join(raw, port));
    ASSERT_TRUE(SendRaw(raw, port, kJoin));
    // The connection notice and the join wait in the kit; the connection goes
    // before the join is handled, so the answer cannot be sent.
    ASSERT_TRUE(RunUntil([&] { return server.GetPeer().QueuedPackets() >= 2; }));
    server.GetPeer().CloseConnection(Loopback(raw.GetBoundPort()), false);
    server.SetIsMessageQueueRunning(true);
    gCurrent = "server";
    server.FrameHook(0);
    EXPECT_TRUE(Logged("Failed to send initialization message to new client"));
    EXPECT_EQ(server.GetConnectionCount(), 0);
    EXPECT_FALSE(Happened("server", "OnPlayerConnected", 1));
    EXPECT_TRUE(server.GetScopeSlotWords().empty() || server.GetScopeSlotWords()[0] == 0);
}

TEST_F(NetworkManagerTest, ProxyPathsTrustOnlyTheConfiguredProxy)
{
    qnet::Peer proxy;
    ASSERT_TRUE(proxy.Startup(8, 1, 0));
    proxy.SetMaximumIncomingConnections(8);
    uint16_t proxyPort = proxy.GetBoundPort();

    // Hosts default to empty: with the proxy on and none named, nothing is contacted.
    NetworkManager& unset = Manager("unset");
    unset.SetUseProxy(true);
    ASSERT_EQ(unset.InitializeServer(4, 0, false), 0);
    EXPECT_TRUE(Logged("Cannot resolve proxy address"));
    EXPECT_EQ(unset.GetPeer().GetCounts().datagramsSent, 0u);

    NetworkManager& server = Manager("server");
    server.SetLogLevel(2);
    server.SetUseProxy(true);
    ASSERT_TRUE(server.SetProxyAddress("127.0.0.1", proxyPort));
    gCurrent = "server";
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    EXPECT_FALSE(Happened("server", "OnServerInitialized", 0)) << "waits for the proxy";
    std::vector<uint8_t> hello = Take(proxy, kNetProxyServerInit);
    EXPECT_EQ(hello, (std::vector<uint8_t>{136, 0, 0, 0, 1}));
    qnet::SystemAddress serverAddress = Loopback(uint16_t(server.GetLocalPort()));
    ASSERT_TRUE(proxy.Send(std::vector<uint8_t>{136, 0, 0, 0, 1, 0x10, 0x92}.data(), 7, qnet::kHighPriority,
                           qnet::kReliableOrdered, 0, serverAddress, false));
    ASSERT_TRUE(RunUntil([] { return Happened("server", "OnServerInitialized", -2); }));
    EXPECT_EQ(server.GetRelayPort(), 0x1092);
    EXPECT_EQ(server.GetPort(-2), 0x1092);

    // A proxied client joins; the answer goes back through the proxy.
    qnet::SystemAddress relayedClient = Loopback(23456);
    qnet::BitStream join = Relayed(relayedClient, kNetRequestClientInit);
    join.Write<uint32_t>(1);
    ASSERT_TRUE(proxy.Send(join, qnet::kHighPriority, qnet::kReliableOrdered, 0, serverAddress, false));
    std::vector<uint8_t> answer = Take(proxy, kNetRelayToClient);
    ASSERT_GE(answer.size(), 8u);
    qnet::BitStream header(answer.data() + 1, 6);
    qnet::SystemAddress carried;
    header.Read(carried);
    EXPECT_EQ(carried, relayedClient);
    EXPECT_EQ(answer[7], kNetClientInit);
    ASSERT_EQ(server.GetConnectionCount(), 1);
    EXPECT_TRUE(server.GetPlayers()[0].m_IsProxied);

    // A proxied client flooding unreadable messages is logged a bounded
    // number of times, and the proxy, which carries everyone, stays.
    gLog.clear();
    qnet::BitStream junk = Relayed(relayedClient, 250);
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(proxy.Send(junk, qnet::kHighPriority, qnet::kReliableOrdered, 0, serverAddress, false));
    qnet::SystemAddress marker = Loopback(23999);
    for (uint8_t inner : {uint8_t(kNetRequestClientInit), uint8_t(qnet::kIdDisconnectionNotification)})
    {
        qnet::BitStream relayed = Relayed(marker, inner);
        relayed.Write<uint32_t>(1);
        ASSERT_TRUE(proxy.Send(relayed, qnet::kHighPriority, qnet::kReliableOrdered, 0, serverAddress, false));
    }
    ASSERT_TRUE(RunUntil([] { return Logged("A proxied client has disconnected from this server"); }));
    ASSERT_FALSE(Take(proxy, kNetRelayToClient).empty()) << "the marker's join was answered";
    int unhandled = 0;
    for (const std::string& line : gLog)
        unhandled += line.find("Unhandled relayed message 250") != std::string::npos ? 1 : 0;
    EXPECT_GE(unhandled, 1);
    EXPECT_LE(unhandled, 80);
    EXPECT_FALSE(Logged("keeps sending unknown or malformed messages"));
    EXPECT_TRUE(proxy.IsConnected(serverAddress));
    ASSERT_EQ(server.GetConnectionCount(), 1);

    // The proxy speaks only for its own clients: a relayed leave naming a
    // direct client is refused.
    qnet::Peer direct;
    ASSERT_TRUE(Join(direct, uint16_t(server.GetLocalPort())));
    ASSERT_TRUE(SendRaw(direct, uint16_t(server.GetLocalPort()), kJoin));
    ASSERT_FALSE(Take(direct, kNetClientInit).empty());
    ASSERT_EQ(server.GetConnectionCount(), 2);
    qnet::BitStream leave = Relayed(Loopback(direct.GetBoundPort()), qnet::kIdDisconnectionNotification);
    ASSERT_TRUE(proxy.Send(leave, qnet::kHighPriority, qnet::kReliableOrdered, 0, serverAddress, false));
    ASSERT_TRUE(RunUntil([] { return Logged("is not a client of the proxy"); }));
    EXPECT_EQ(server.GetConnectionCount(), 2);
    direct.Shutdown(100);
    ASSERT_TRUE(RunUntil([&] { return server.GetConnectionCount() == 1; }));

    // A password-protected server refuses proxied clients: the proxy cannot carry the password.
    server.SetIncomingPassword("hunter2");
    join = Relayed(Loopback(23457), kNetRequestClientInit);
    join.Write<uint32_t>(1);
    ASSERT_TRUE(proxy.Send(join, qnet::kHighPriority, qnet::kReliableOrdered, 0, serverAddress, false));
    std::vector<uint8_t> refusal = Take(proxy, kNetRelayToClient);
    ASSERT_EQ(refusal.size(), 8u);
    EXPECT_EQ(refusal[7], qnet::kIdInvalidPassword);
    EXPECT_EQ(server.GetConnectionCount(), 1);
    for (const std::string& line : gLog)
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << "no log line holds a password";

    // A client going through the proxy names the server and never sends its password.
    NetworkManager& client = Manager("client");
    client.SetUseProxy(true);
    ASSERT_TRUE(client.SetProxyAddress("127.0.0.1", proxyPort));
    client.GetPeer().CaptureDatagrams(true);
    ASSERT_EQ(client.ConnectToSingleIP("127.0.0.1", 4321, 0, "hunter2"), 0);
    std::vector<uint8_t> request = Take(proxy, kNetProxyClientInit);
    qnet::BitStream in(request.data(), request.size());
    uint8_t id = 0;
    uint32_t version = 0, tail = 0;
    qnet::SystemAddress named;
    bool hasPassword = true, nat = true;
    ASSERT_TRUE(in.Read(id) && in.Read(version) && in.Read(named) && in.ReadBit(hasPassword) && in.ReadBit(nat) &&
                in.Read(tail));
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(named, Loopback(4321));
    EXPECT_FALSE(hasPassword);
    EXPECT_EQ(tail, 1u);
    for (const auto& datagram : client.GetPeer().TakeCapturedDatagrams())
        EXPECT_EQ(std::string(datagram.begin(), datagram.end()).find("hunter2"), std::string::npos);

    // The server's refusal, relayed by the proxy while the client connects
    // through it, reaches the scripts.
    qnet::SystemAddress clientAddress = Loopback(uint16_t(client.GetLocalPort()));
    const uint8_t refused[] = {qnet::kIdInvalidPassword};
    ASSERT_TRUE(proxy.Send(refused, 1, qnet::kHighPriority, qnet::kReliableOrdered, 0, clientAddress, false));
    ASSERT_TRUE(RunUntil([] { return Happened("client", "OnFailedToConnect", qnet::kIdInvalidPassword); }));
    EXPECT_TRUE(Logged("The proxy server is using a password"));
}

// A connection failure is news only while connecting: a server's clients
// cannot make it fire by sending the kit's wrong-password refusal (their
// copies never leave the kit), nor can a server its client once it has
// joined (each copy is charged as a refused message). A true refusal still
// arrives once.
TEST_F(NetworkManagerTest, ForgedConnectionFailuresDriveNoScripts)
{
    NetworkManager& server = Manager("server");
    ASSERT_EQ(server.InitializeServer(8, 0, false), 0);
    server.SetIncomingPassword("sesame");
    uint16_t port = uint16_t(server.GetLocalPort());
    qnet::Peer forger;
    ASSERT_TRUE(forger.Startup(2, 1, 0));
    ASSERT_TRUE(forger.Connect("127.0.0.1", port, "sesame", 6));
    ASSERT_TRUE(RunUntil([&] { return forger.IsConnected(Loopback(port)); }));
    ASSERT_TRUE(SendRaw(forger, port, kJoin));
    ASSERT_FALSE(Take(forger, kNetClientInit).empty());
    const std::vector<uint8_t> forgeries[] = {{qnet::kIdInvalidPassword},
                                              {qnet::kIdTimestamp, 0, 0, 0, 0, 0, 0, 0, 1, qnet::kIdInvalidPassword},
                                              {1},
                                              {qnet::kIdConnectionAttemptFailed}};
    for (int i = 0; i < 200; ++i)
        for (const std::vector<uint8_t>& forged : forgeries)
            ASSERT_TRUE(SendRaw(forger, port, forged));
    ASSERT_TRUE(SendRaw(forger, port, {250}));
    ASSERT_TRUE(RunUntil([] { return Logged("Unhandled message 250"); }));
    EXPECT_FALSE(Happened("server", "OnFailedToConnect", qnet::kIdInvalidPassword));
    EXPECT_FALSE(Logged("refused our connection"));
    EXPECT_TRUE(forger.IsConnected(Loopback(port)));

    // A client with the wrong password hears of it once.
    NetworkManager& wrong = Manager("wrong");
    ASSERT_EQ(wrong.ConnectToSingleIP("127.0.0.1", port, 0, "open"), 0);
    ASSERT_TRUE(RunUntil([] { return Happened("wrong", "OnFailedToConnect", qnet::kIdInvalidPassword); }));

    // A server that keeps refusing a client it has let in is closed as one
    // that sends what it must not.
    qnet::Peer fakeServer;
    ASSERT_TRUE(fakeServer.Startup(4, 1, 0));
    fakeServer.SetMaximumIncomingConnections(4);
    NetworkManager& client = Manager("client");
    ASSERT_EQ(client.ConnectToSingleIP("127.0.0.1", fakeServer.GetBoundPort(), 0, ""), 0);
    ASSERT_FALSE(Take(fakeServer, kNetRequestClientInit).empty());
    qnet::SystemAddress clientAddress = Loopback(uint16_t(client.GetLocalPort()));
    const std::vector<uint8_t> init = {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 9};
    ASSERT_TRUE(fakeServer.Send(init.data(), uint32_t(init.size()), qnet::kHighPriority, qnet::kReliableOrdered, 0,
                                clientAddress, false));
    ASSERT_TRUE(RunUntil([] { return Happened("client", "OnConnectedToServer", 0); }));
    gEvents.clear();
    gLog.clear();
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(fakeServer.Send(forgeries[0].data(), 1, qnet::kHighPriority, qnet::kReliableOrdered, 0,
                                    clientAddress, false));
    ASSERT_TRUE(RunUntil([] { return Logged("keeps sending unknown or malformed messages"); }));
    EXPECT_FALSE(Happened("client", "OnFailedToConnect", qnet::kIdInvalidPassword));
    EXPECT_TRUE(Happened("client", "OnDisconnectedFromServer", qnet::kIdDisconnectionNotification));
    EXPECT_TRUE(Logged("Unexpected connection refusal from 127.0.0.1"));
    EXPECT_EQ(client.GetPeerType(), kDisconnected);
}


TEST_F(NetworkManagerTest, StoredSettingsAndThePrefabTable)
{
    NetworkManager& manager = Manager("stored");
    float fifteen = 15.0f, thirty = 30.0f;
    int32_t fifteenBits, thirtyBits;
    memcpy(&fifteenBits, &fifteen, 4);
    memcpy(&thirtyBits, &thirty, 4);
    EXPECT_EQ(WriteWithBody(manager), Words({0, fifteenBits, 0}));

    // Two entries for one GUID keep the first; a second GUID for the same
    // prefab leaves the reverse map with the first GUID in key order.
    std::string stored = Words({2, thirtyBits, 3}) + Words({9, 9, 9, 9, 0, 0}) + Words({9, 9, 9, 9, 0, 5}) +
                         Words({1, 0, 0, 0, 0, 0});
    ReadWithBody(manager, stored);
    EXPECT_EQ(manager.GetLogLevel(), 2);
    EXPECT_EQ(manager.GetSendRate(), 30.0f);
    ASSERT_EQ(manager.GetAssetToPrefab().size(), 2u);
    NetworkAssetGUID nine;
    for (uint32_t& w : nine.data)
        w = 9;
    NetworkAssetGUID one;
    one.data[0] = 1;
    int firstPrefab = manager.GetAssetToPrefab()[nine].GetInstanceID();
    EXPECT_EQ(firstPrefab, manager.GetAssetToPrefab()[one].GetInstanceID());
    manager.AwakeAfterLoad(0);
    NetworkAssetGUID found;
    ASSERT_TRUE(manager.FindGUIDByPrefab(firstPrefab, found));
    EXPECT_EQ(found, one);

    ReadWithBody(manager, Words({0, fifteenBits, 0}));
    EXPECT_TRUE(manager.GetAssetToPrefab().empty());
}

TEST_F(NetworkManagerTest, GuidConnectThroughAFacilitatorThatLaterLeaves)
{
    qnet::Peer facilitator;
    ASSERT_TRUE(facilitator.Startup(8, 1, 0));
    facilitator.SetMaximumIncomingConnections(8);
    uint16_t facilitatorPort = facilitator.GetBoundPort();
    NetworkManager& server = Manager("server");
    NetworkManager& client = Manager("client");
    ASSERT_TRUE(server.SetFacilitatorAddress("127.0.0.1", facilitatorPort));
    ASSERT_TRUE(client.SetFacilitatorAddress("127.0.0.1", facilitatorPort));
    ASSERT_EQ(server.InitializeServer(4, 0, true), 0);
    EXPECT_TRUE(server.GetUseNat());
    ASSERT_EQ(client.ConnectToGuid(server.GetPeer().GetGuid().g, 0, ""), 0);

    // The facilitator's side, by hand: the open request, then both introductions.
    std::vector<uint8_t> request = Take(facilitator, qnet::kIdNatOpenRequest);
    ASSERT_EQ(request.size(), 9u);
    qnet::SystemAddress serverAddress = Loopback(uint16_t(server.GetLocalPort()));
    qnet::SystemAddress clientAddress = Loopback(uint16_t(client.GetLocalPort()));
    auto introduce = [&](const qnet::SystemAddress& to, uint64_t guid, const qnet::SystemAddress& other, bool asked) {
        qnet::BitStream out;
        out.Write<uint8_t>(qnet::kIdNatIntroduction);
        out.Write<uint64_t>(guid);
        out.Write(other);
        out.Write<uint8_t>(asked ? 1 : 0);
        return SendOnceConnected(facilitator, out, to);
    };
    ASSERT_TRUE(introduce(clientAddress, server.GetPeer().GetGuid().g, serverAddress, true));
    ASSERT_TRUE(introduce(serverAddress, client.GetPeer().GetGuid().g, clientAddress, false));
    ASSERT_TRUE(RunUntil([] { return Happened("client", "OnConnectedToServer", 0); }));
    EXPECT_TRUE(Happened("server", "OnPlayerConnected", 1));

    // The facilitator going away ends no session.
    facilitator.CloseConnection(clientAddress, true);
    ASSERT_TRUE(RunUntil([&] { return !client.GetPeer().IsConnected(Loopback(facilitatorPort)); }));
    RunUntil([] { return true; });
    EXPECT_FALSE(Happened("client", "OnDisconnectedFromServer", 19));
    EXPECT_EQ(client.GetPeerType(), kClient);

    // An unknown target: 69 from the facilitator.
    NetworkManager& lost = Manager("lost");
    ASSERT_TRUE(lost.SetFacilitatorAddress("127.0.0.1", facilitatorPort));
    ASSERT_EQ(lost.ConnectToGuid(77, 0, ""), 0);
    ASSERT_EQ(Take(facilitator, qnet::kIdNatOpenRequest).size(), 9u);
    qnet::BitStream missing;
    missing.Write<uint8_t>(qnet::kIdNatTargetNotConnected);
    missing.Write<uint64_t>(77);
    ASSERT_TRUE(SendOnceConnected(facilitator, missing, Loopback(uint16_t(lost.GetLocalPort()))));
    ASSERT_TRUE(RunUntil([] { return Happened("lost", "OnFailedToConnect", 69); }));
    EXPECT_TRUE(Logged("NAT target 77 not connected to NAT facilitator"));

    // Hosts default to empty: a GUID connect without a facilitator contacts no one.
    NetworkManager& unset = Manager("unset");
    EXPECT_EQ(unset.ConnectToGuid(77, 0, ""), -2);
    EXPECT_EQ(unset.GetPeer().GetCounts().datagramsSent, 0u);
}

TEST_F(NetworkManagerTest, GroupsQuitAndStateForViewsThatDoNotExist)
{
    NetworkManager& server = Manager("server");
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    uint16_t port = uint16_t(server.GetLocalPort());
    qnet::Peer raw;
    ASSERT_TRUE(JoinAsPlayer(raw, port));
    qnet::SystemAddress rawAddress = Loopback(raw.GetBoundPort());

    // Groups 0..31 select one bit; 32 and above select none.
    struct Case
    {
        int group;
        bool enabled;
    };
    for (Case c : {Case{0, true}, Case{31, true}, Case{32, false}, Case{40, false}, Case{256 + 5, true}})
    {
        EXPECT_EQ(server.IsGroupEnabled(c.group), c.enabled) << c.group;
        EXPECT_EQ(server.IsReceivingEnabled(rawAddress, c.group), c.enabled) << c.group;
    }
    server.SetReceivingEnabled(1, 5, false);
    EXPECT_FALSE(server.IsReceivingEnabled(rawAddress, 5));
    EXPECT_TRUE(server.IsReceivingEnabled(rawAddress, 6));
    server.SetReceivingEnabled(9, 5, false);
    EXPECT_TRUE(Logged("SetReceivingEnabled failed because the player is not connected."));
    EXPECT_FALSE(server.IsSendingEnabled(Loopback(1), 0));

    // A state update for a view no one has: reported, nothing else happens.
    qnet::BitStream state;
    state.Write<uint8_t>(qnet::kIdTimestamp);
    state.Write<uint64_t>(qnet::GetTimeMS());
    state.Write<uint8_t>(kNetStateUpdate);
    NetworkViewID::MakeAllocatedID(5).Write(state);
    ASSERT_TRUE(raw.Send(state, qnet::kHighPriority, qnet::kReliableOrdered, 0, Loopback(port), false));
    ASSERT_TRUE(RunUntil([] { return Logged("View ID AllocatedID: 5 not found during lookup"); }));

    // Quitting disconnects and puts the services back to their defaults.
    server.SetUseProxy(true);
    gCurrent = "server";
    server.QuitHook(0);
    EXPECT_TRUE(Happened("server", "OnDisconnectedFromServer", 19));
    EXPECT_FALSE(server.GetUseProxy());
    EXPECT_EQ(server.GetProxyAddress().port, 10746);
    EXPECT_EQ(server.GetMaxConnections(), 0);
    EXPECT_FALSE(server.GetPeer().IsActive());
    EXPECT_FALSE(Take(raw, qnet::kIdDisconnectionNotification).empty());
}

TEST_F(NetworkManagerTest, ServerFollowsAFacilitatorRedirect)
{
    qnet::Peer oldFacilitator, newFacilitator;
    for (qnet::Peer* f : {&oldFacilitator, &newFacilitator})
    {
        ASSERT_TRUE(f->Startup(4, 1, 0));
        f->SetMaximumIncomingConnections(4);
    }
    NetworkManager& server = Manager("server");
    EXPECT_TRUE(server.GetFacilitatorAddress(true).ip == 0);
    EXPECT_TRUE(Logged("Cannot resolve facilitator address"));
    ASSERT_TRUE(server.SetFacilitatorAddress("127.0.0.1", oldFacilitator.GetBoundPort()));
    ASSERT_EQ(server.InitializeServer(4, 0, true), 0);
    ASSERT_TRUE(RunUntil([&] { return server.GetPeer().IsConnected(Loopback(oldFacilitator.GetBoundPort())); }));

    gLog.clear();
    server.ChangeFacilitatorAddress(Loopback(newFacilitator.GetBoundPort()));
    EXPECT_EQ(server.GetFacilitatorAddress(false), Loopback(newFacilitator.GetBoundPort()));
    ASSERT_TRUE(RunUntil([&] { return server.GetPeer().IsConnected(Loopback(newFacilitator.GetBoundPort())); }));
    EXPECT_FALSE(Take(oldFacilitator, qnet::kIdDisconnectionNotification).empty());
    // The old facilitator's notices are ignored: no reconnect to it.
    EXPECT_FALSE(Logged("Connection lost to NAT facilitator"));
    EXPECT_EQ(server.GetPeerType(), kServer);
}

TEST_F(NetworkManagerTest, PunchThroughMessagesComeOnlyFromTheFacilitator)
{
    qnet::Peer facilitator;
    ASSERT_TRUE(facilitator.Startup(8, 1, 0));
    facilitator.SetMaximumIncomingConnections(8);
    NetworkManager& server = Manager("server");
    ASSERT_TRUE(server.SetFacilitatorAddress("127.0.0.1", facilitator.GetBoundPort()));
    ASSERT_EQ(server.InitializeServer(4, 0, true), 0);
    server.SetLogLevel(2);
    uint16_t port = uint16_t(server.GetLocalPort());
    qnet::Peer client;
    ASSERT_TRUE(Join(client, port));

    // A client's introduction would have the server connect wherever it names.
    qnet::BitStream introduction;
    introduction.Write<uint8_t>(qnet::kIdNatIntroduction);
    introduction.Write<uint64_t>(5);
    introduction.Write(Loopback(9));
    introduction.Write<uint8_t>(1);
    ASSERT_TRUE(client.Send(introduction, qnet::kHighPriority, qnet::kReliableOrdered, 0, Loopback(port), false));
    ASSERT_TRUE(RunUntil([] { return Logged("Unhandled message 65 from 127.0.0.1"); }));
    EXPECT_FALSE(Logged("Successfully performed NAT punchthrough"));

    // Nor may a client report a failed punch-through to the server's scripts.
    ASSERT_TRUE(SendRaw(client, port, {qnet::kIdNatTargetNotConnected, 0, 0, 0, 0, 0, 0, 0, 5}));
    ASSERT_TRUE(RunUntil([] { return Logged("Punch-through message 69 from 127.0.0.1"); }));
    EXPECT_FALSE(Happened("server", "OnFailedToConnect", qnet::kIdNatTargetNotConnected));
}
