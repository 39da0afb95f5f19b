// Where calls go and what the server keeps: calls from the server to all,
// the buffer replayed to a later player, its removal and its bounds per
// sender; the engine's batch and destroy calls with their owner checks; state
// taken only from a view's owner. Kit peers stand in for the clients.
#include "runtime/network/tests/NetworkViewFixture.h"

#include "runtime/network/BitstreamPacker.h"
#include "runtime/scene/object/Object.h"

namespace
{
// Drives a real server manager over the network kit and checks each routing rule by what the
// connected peers hear, what the RPC buffer holds and what is logged. Client peers hand incoming
// calls to one shared handler, which appends them to a static list that the tests count by peer
// and name. The fixture empties that list and starts the server before a test body runs, so
// clients must join after that. Sending is asynchronous, so a test sends, waits in RunUntil for a
// visible effect, and then checks the rest.
struct ReceivedCall
{
    qnet::Peer* peer;
    std::string name;
    std::vector<uint8_t> bytes;
    uint32_t bits;
    uint64_t timestamp;
};
// The handler is a plain function that can carry no test state, so the records live in a
// function-local static. It outlives a single test, which is why SetUp clears it.
std::vector<ReceivedCall>& Calls()
{
    static std::vector<ReceivedCall> calls;
    return calls;
}
// Stores the recipient with the call, so one handler can serve several peers and CallCount can
// still tell them apart.
void RecordCall(qnet::RpcParameters* parameters)
{
    // Rounds the bit count up to whole bytes: 32 bits give 4 bytes and 33 would give 5. The exact
    // bit count is kept beside the bytes, since rounding loses it.
    uint32_t bytes = (parameters->numberOfBitsOfData + 7) / 8;
    Calls().push_back({parameters->recipient, parameters->functionName,
                       std::vector<uint8_t>(parameters->input, parameters->input + bytes),
                       parameters->numberOfBitsOfData, parameters->remoteTimestamp});
}
int CallCount(qnet::Peer* peer, const std::string& name)
{
    int count = 0;
    for (const ReceivedCall& call : Calls())
        count += call.peer == peer && call.name == name ? 1 : 0;
    return count;
}

class NetworkRPCRoutingTest : public NetworkViewTest
{
protected:
    void SetUp() override
    {
        NetworkViewTest::SetUp();
        Calls().clear();
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against a server that did not start.
        ASSERT_EQ(m_Manager->InitializeServer(8, 0, false), 0);
    }
    // Handlers are added after the join has finished. A test that must hear calls replayed during
    // admission therefore has to build its peer by hand and register first, as the late player
    // does.
    qnet::Peer* Client()
    {
        qnet::Peer* peer = JoinClient();
        for (const char* name : {"Hello", kRPCNetworkDestroy, kRPCReceiveViewIDBatch, kRPCNetworkInstantiate})
            peer->RegisterRpc(name, RecordCall);
        return peer;
    }
    // Stamps the call with the current time and addresses it to the server alone. The tests do not
    // take a true result as proof of arrival; they wait for the effect.
    bool Call(qnet::Peer* peer, const char* name, const qnet::BitStream& arguments)
    {
        uint64_t now = qnet::GetTimeMS();
        return peer->CallRpc(name, &arguments, qnet::kHighPriority, qnet::kReliableOrdered, 0, Server(), false, &now);
    }
    // A whole instantiation of a prefab this server does not have (n = 0):
    // relayed and buffered, never created. 53 bytes.
    static qnet::BitStream UnknownPrefabInstantiation()
    {
        qnet::BitStream stream;
        BitstreamPacker packer(stream, false);
        int words[6] = {0, 7, 7, 7, 7, 0};
        // The write order is the wire layout: five ints take 20 bytes, the index 1, the position
        // 12, the rotation 16 and the last int 4, which makes 53. The byte limit used in the
        // bounds test depends on this size.
        for (int i = 0; i < 5; ++i)
            packer.Serialize(words[i]);
        char index = char(255);
        packer.Serialize(index);
        Vector3f position(0.0f, 0.0f, 0.0f);
        Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
        packer.Serialize(position, -1.0f);
        packer.Serialize(rotation, -1.0f);
        packer.Serialize(words[5]);
        return stream;
    }
    static qnet::BitStream IDArguments(const NetworkViewID& id)
    {
        qnet::BitStream stream;
        id.Write(stream);
        return stream;
    }
};
} // namespace

TEST_F(NetworkRPCRoutingTest, ServerCallsReachAllAndBufferedOnesReachALaterPlayer)
{
    qnet::Peer* a = Client();
    qnet::Peer* b = Client();
    qnet::BitStream arguments;
    arguments.Write<uint32_t>(0xC0FFEEu);
    // Mode bits combine: 2 sends to all and 4 also buffers. The next call uses 1, others without
    // buffering, which from the server still means both clients. Each client thus hears two calls
    // while the buffer gains one.
    m_Manager->PerformRPC("Hello", 2 | 4, arguments, NetworkViewID::MakeSceneID(1), 0);
    m_Manager->PerformRPC("Hello", 1, arguments, NetworkViewID::MakeSceneID(1), 0);
    ASSERT_TRUE(RunUntil([&] { return CallCount(a, "Hello") == 2 && CallCount(b, "Hello") == 2; }));
    // The value arrives with its most significant byte first. Both calls carry the same arguments,
    // so it does not matter which client's record is first.
    EXPECT_EQ(Calls()[0].bytes, (std::vector<uint8_t>{0x00, 0xC0, 0xFF, 0xEE}));
    EXPECT_EQ(Calls()[0].bits, 32u);
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    // Sender 0 stands for the server; clients are numbered from 1.
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0].m_Sender, 0);

    // The late player hears the buffered call at its admission, at the
    // replay's time, not the call's.
    uint64_t callTime = Calls()[0].timestamp;
    // Separates the call's time from the replay's. A replay that kept the old timestamp would
    // differ by 0 and fail the check for 15 below; the 5 ms between 15 and 20 allow for clock
    // rounding.
    qnet::SleepMS(20);
    qnet::Peer* late = new qnet::Peer();
    // Must come before the connection, or the replayed call could arrive with no handler to record
    // it.
    late->RegisterRpc("Hello", RecordCall);
    m_Peers.push_back(late);
    ASSERT_TRUE(late->Startup(2, 1, 0));
    ASSERT_TRUE(late->Connect("127.0.0.1", ServerPort(), nullptr, 0));
    ASSERT_TRUE(RunUntil([&] { return late->IsConnected(Server()); }));
    // Being connected does not make a peer a player. This request asks for admission, and
    // admission is what triggers the replay.
    const std::vector<uint8_t> join = {kNetRequestClientInit, 0, 0, 0, 1};
    late->Send(join.data(), uint32_t(join.size()), qnet::kHighPriority, qnet::kReliableOrdered, 0, Server(), false);
    ASSERT_TRUE(RunUntil([&] { return CallCount(late, "Hello") == 1; }));
    EXPECT_GE(Calls().back().timestamp, callTime + 15);
}

TEST_F(NetworkRPCRoutingTest, RemovingBufferedCallsByPlayerViewAndGroups)
{
    qnet::BitStream none;
    // Sender, view and group differ in each entry, so a filter on any one of them picks out a
    // single entry. Group 31 covers the highest bit of the 32-bit mask.
    struct Entry
    {
        int sender;
        NetworkViewID view;
        uint32_t group;
    } entries[] = {{0, NetworkViewID::MakeSceneID(1), 0},
                   {1, NetworkViewID::MakeAllocatedID(60), 3},
                   {2, NetworkViewID::MakeAllocatedID(110), 31}};
    // The three filters must all match for a call to be removed. Player -1 and an unassigned view
    // match anything, while a mask of 0 matches no group. In the last case view 60 was buffered by
    // player 1, not 2, so nothing goes and 3 remain.
    struct Case
    {
        int player;
        NetworkViewID view;
        uint32_t mask;
        size_t left;
    } cases[] = {
        {-1, NetworkViewID::Unassigned(), 0, 3},
        {-1, NetworkViewID::Unassigned(), 0xFFFFFFFFu, 0},
        {1, NetworkViewID::Unassigned(), 0xFFFFFFFFu, 2},
        {-1, NetworkViewID::MakeAllocatedID(110), 0xFFFFFFFFu, 2},
        {-1, NetworkViewID::Unassigned(), 1u << 3, 2},
        {2, NetworkViewID::MakeAllocatedID(60), 0xFFFFFFFFu, 3},
    };
    for (const Case& c : cases)
    {
        // Empties the buffer so that each case starts from the same three entries, whatever the
        // case before it removed.
        m_Manager->RemoveRPCs(-1, NetworkViewID::Unassigned(), 0xFFFFFFFFu);
        for (const Entry& e : entries)
            m_Manager->AddRPCToBuffer("Hello", e.sender, e.view, e.group, none);
        m_Manager->RemoveRPCs(c.player, c.view, c.mask);
        EXPECT_EQ(m_Manager->GetRPCBuffer().size(), c.left) << c.player << " " << c.view.GetString() << " " << c.mask;
    }
}

TEST_F(NetworkRPCRoutingTest, AClientsBufferedCallsAreBoundedPerSender)
{
    qnet::Peer* a = Client();
    qnet::Peer* b = Client();
    m_Manager->SetLogLevel(0);
    // Each instantiation from a client is relayed and buffered; the bound
    // keeps 1024 of them and refuses the 1025th, while the other player still
    // hears them all.
    qnet::BitStream arguments = UnknownPrefabInstantiation();
    for (int i = 0; i < 1025; ++i)
        ASSERT_TRUE(Call(a, kRPCNetworkInstantiate, arguments));
    // Relaying does not depend on buffering: the other player hears 1025 calls although 1024 are
    // kept. Waiting for the last one also ensures the server has handled the whole series before
    // the buffer is counted.
    ASSERT_TRUE(RunUntil([&] { return CallCount(b, kRPCNetworkInstantiate) == 1025; }));
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 1024u);
    EXPECT_EQ(nettest::LogCount("was not buffered: the player already holds 1024 buffered calls"), 1);
    EXPECT_EQ(CallCount(a, kRPCNetworkInstantiate), 0) << "the caller is not sent its own call";
    // Another sender has its own allowance; the bytes are bounded too.
    m_Manager->SetRPCBufferLimits(1024, 100); // one call of 53 argument bytes and its name fits
    qnet::BitStream big = UnknownPrefabInstantiation();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Call(b, kRPCNetworkInstantiate, big));
    ASSERT_TRUE(RunUntil([&] { return CallCount(a, kRPCNetworkInstantiate) == 2; }));
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 1025u);
    EXPECT_EQ(m_Manager->GetRPCBuffer().back().m_Sender, PlayerOf(b));
    // The server's own calls are the game's and not bounded.
    m_Manager->SetRPCBufferLimits(0, 0);
    m_Manager->AddRPCToBuffer("Hello", 0, NetworkViewID::MakeSceneID(1), 0, big);
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 1026u);
}

TEST_F(NetworkRPCRoutingTest, BatchesGoToThePlayerThatAsks)
{
    qnet::Peer* a = Client();
    int player = PlayerOf(a);
    qnet::BitStream none;
    ASSERT_TRUE(Call(a, kRPCRequestViewIDBatch, none));
    ASSERT_TRUE(RunUntil([&] { return CallCount(a, kRPCReceiveViewIDBatch) == 1; }));
    // The batch answer is the sole recorded call at this point, so index 0 is it. Its payload is
    // read back as one 32-bit batch number.
    qnet::BitStream answer(Calls()[0].bytes.data(), Calls()[0].bytes.size());
    uint32_t batch = 0;
    ASSERT_TRUE(answer.Read(batch));
    // A batch covers 50 consecutive IDs, so batch * 50 is its first: batch 1 starts at 50, batch 2
    // at 100.
    EXPECT_EQ(m_Manager->GetViewIDAllocator().FindOwner(NetworkViewID::MakeAllocatedID(batch * 50)), player);
    // The server allocates its own at once.
    NetworkViewID id = m_Manager->AllocateViewID();
    // The server's numbering starts at 1, inside batch 0, and needs no request or wait.
    EXPECT_EQ(id, NetworkViewID::MakeAllocatedID(1));
    EXPECT_TRUE(m_Manager->IsViewIDMine(id));
}

TEST_F(NetworkRPCRoutingTest, DestroyIsTakenOnlyFromTheViewsOwner)
{
    qnet::Peer* owner = Client();
    qnet::Peer* other = Client();
    NetworkView* owned = NewView("owned");
    owned->SetViewID(NetworkViewID::MakeAllocatedID(60)); // player 1's first batch
    NetworkView* servers = NewView("servers");
    servers->SetViewID(NetworkViewID::MakeSceneID(1));
    // Instance IDs are taken now because the view pointers dangle once their objects are
    // destroyed; looking up an ID afterwards is still valid.
    int ownedObject = owned->GetGameObject().GetInstanceID();
    int serversObject = servers->GetGameObject().GetInstanceID();
    // View 60 belongs to player 1, so the cases below hold only if the first client to join got
    // that number.
    ASSERT_EQ(PlayerOf(owner), 1);

    // One case has a player destroy another player's view, the other has a player destroy a view
    // of the server. Owning some view gives no right over others.
    struct Case
    {
        qnet::Peer* from;
        NetworkViewID id;
    } refused[] = {{other, NetworkViewID::MakeAllocatedID(60)}, {owner, NetworkViewID::MakeSceneID(1)}};
    for (const Case& c : refused)
    {
        // Without clearing, the second case would be satisfied at once by the refusal logged for
        // the first.
        nettest::RecordedLog().clear();
        ASSERT_TRUE(Call(c.from, kRPCNetworkDestroy, IDArguments(c.id)));
        ASSERT_TRUE(RunUntil([] { return nettest::Logged("only the server or the view's owner may destroy it"); }))
            << c.id.GetString();
    }
    EXPECT_NE(Object::InstanceIDToObjectNoLock(ownedObject), nullptr);
    EXPECT_NE(Object::InstanceIDToObjectNoLock(serversObject), nullptr);
    EXPECT_EQ(CallCount(owner, kRPCNetworkDestroy) + CallCount(other, kRPCNetworkDestroy), 0);

    // The owner's destroy removes the object and reaches the others only.
    ASSERT_TRUE(Call(owner, kRPCNetworkDestroy, IDArguments(NetworkViewID::MakeAllocatedID(60))));
    ASSERT_TRUE(RunUntil([&] { return CallCount(other, kRPCNetworkDestroy) == 1; }));
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(ownedObject), nullptr);
    EXPECT_EQ(CallCount(owner, kRPCNetworkDestroy), 0);
    // The server's own destroy reaches everyone.
    m_Manager->Destroy(NetworkViewID::MakeSceneID(1));
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(serversObject), nullptr);
    // The owner has now heard one destroy, the server's. The other player has heard two, the
    // owner's and the server's; a relayed refusal would have pushed these counts higher.
    ASSERT_TRUE(RunUntil([&] { return CallCount(owner, kRPCNetworkDestroy) == 1 && CallCount(other, kRPCNetworkDestroy) == 2; }));
    // The view went with its object, so repeating the destroy finds nothing and is logged instead.
    m_Manager->Destroy(NetworkViewID::MakeSceneID(1));
    EXPECT_TRUE(nettest::Logged("Couldn't destroy object because the associate network view was not found"));
}

TEST_F(NetworkRPCRoutingTest, DestroyingAPlayersObjects)
{
    // The returned peer is not needed. It joins so that player 1 exists and owns the batch from
    // which IDs 60 and 61 are taken.
    Client();
    NetworkView* first = NewView("first");
    first->SetViewID(NetworkViewID::MakeAllocatedID(60));
    NetworkView* second = NewView("second");
    second->SetViewID(NetworkViewID::MakeAllocatedID(61));
    NetworkView* servers = NewView("servers");
    // ID 2 lies in the server's batch, so this view must survive the removal of player 1's
    // objects.
    servers->SetViewID(NetworkViewID::MakeAllocatedID(2));
    m_Manager->DestroyPlayerObjects(1);
    EXPECT_EQ(NetworkView::Find(NetworkViewID::MakeAllocatedID(60)), nullptr);
    EXPECT_EQ(NetworkView::Find(NetworkViewID::MakeAllocatedID(61)), nullptr);
    EXPECT_EQ(NetworkView::Find(NetworkViewID::MakeAllocatedID(2)), servers);
    m_Manager->DestroyPlayerObjects(5);
    EXPECT_TRUE(nettest::Logged("No objects for the given player ID were deleted 5"));
}

TEST_F(NetworkRPCRoutingTest, StateIsTakenOnlyFromTheViewsOwner)
{
    qnet::Peer* owner = Client();
    qnet::Peer* other = Client();
    NetworkView* view = NewView();
    view->SetViewID(NetworkViewID::MakeAllocatedID(60));
    // Both peers send this same message, so the sender is the one thing that can explain a
    // different outcome.
    qnet::BitStream message;
    message.Write<uint8_t>(kNetStateInitial);
    view->GetViewID().Write(message);
    auto send = [&](qnet::Peer* peer) {
        return peer->Send(message, qnet::kHighPriority, qnet::kReliableOrdered, 0, Server(), false);
    };
    // The non-owner goes first: once the owner's state has been accepted the flag is set, and a
    // wrongly accepted message could no longer be seen.
    ASSERT_TRUE(send(other));
    ASSERT_TRUE(RunUntil([] { return nettest::Logged("it is not the view's owner"); }));
    EXPECT_FALSE(view->GetHasReceivedInitialState());
    ASSERT_TRUE(send(owner));
    ASSERT_TRUE(RunUntil([&] { return view->GetHasReceivedInitialState(); }));
}

// Calls the server refuses, flooded by a connected system, are logged a
// bounded number of times each, and neither caller is closed for them (the
// frame cap keeps the frames short).
TEST_F(NetworkRPCRoutingTest, RefusedCallsAreLoggedABoundedNumberOfTimes)
{
    NetworkView::RegisterRPCName("Hello");
    // A sender for each flood: each has its own allowance.
    qnet::Peer* players[2] = {Client(), Client()};
    NetworkView* view = NewView();
    view->SetViewID(NetworkViewID::MakeSceneID(1));
    // These peers connect but never send the join request, so the server has no player for them.
    qnet::Peer* strangers[2] = {new qnet::Peer(), new qnet::Peer()};
    for (qnet::Peer* stranger : strangers)
    {
        m_Peers.push_back(stranger);
        ASSERT_TRUE(stranger->Startup(2, 1, 0));
        ASSERT_TRUE(stranger->Connect("127.0.0.1", ServerPort(), nullptr, 0));
        ASSERT_TRUE(RunUntil([&] { return stranger->IsConnected(Server()); }));
    }
    // Builds a view call in wire order: the view ID, three mode bits, then the arguments. Three
    // bits hold values up to 7, enough for the modes 1, 2 and 4 combined.
    auto callOn = [](const NetworkViewID& id) {
        qnet::BitStream call;
        id.Write(call);
        uint8_t mode = 1; // others
        call.WriteBits(&mode, 3, true);
        call.Write<uint32_t>(5);
        return call;
    };
    qnet::BitStream destroy;
    view->GetViewID().Write(destroy);
    struct Flood
    {
        const char* what;
        qnet::Peer* from;
        const char* name;
        qnet::BitStream arguments;
        // One refused call may log several different lines. Each is listed so that its count is
        // bounded separately.
        std::vector<const char*> logged;
    } floods[] = {
        {"a call from a stranger", strangers[0], "Hello", callOn(view->GetViewID()),
         {"dropped: the sender is not a player of this game"}},
        {"a call on a view that is not there", players[0], "Hello", callOn(NetworkViewID::MakeSceneID(9)),
         {"doesn't exist", "not found during lookup"}},
        {"a destroy of a view not its own", players[1], kRPCNetworkDestroy, std::move(destroy),
         {"only the server or the view's owner may destroy it"}},
        {"a batch asked for by a stranger", strangers[1], kRPCRequestViewIDBatch, qnet::BitStream(),
         {"not in the player list"}},
    };
    // Twice what one frame may take, so the flood cannot be drained in a single frame and the log
    // bound has to hold across frames.
    const size_t kFlood = 2 * NetworkManager::kMaxPacketsPerFrame;
    for (Flood& f : floods)
    {
        SCOPED_TRACE(f.what);
        nettest::RecordedLog().clear();
        const size_t queued = m_Manager->GetPeer().QueuedPackets();
        for (size_t i = 0; i < kFlood; ++i)
            ASSERT_TRUE(Call(f.from, f.name, f.arguments));
        // Sleeps instead of using RunUntil, which would let the server drain packets while they
        // arrive. The whole flood is queued first; the wait gives up after 20000 sleeps of 1 ms,
        // and the assertion below catches that.
        for (int i = 0; i < 20000 && m_Manager->GetPeer().QueuedPackets() < queued + kFlood; ++i)
            qnet::SleepMS(1);
        ASSERT_GE(m_Manager->GetPeer().QueuedPackets(), queued + kFlood);
        ASSERT_TRUE(RunUntil([&] { return m_Manager->GetPeer().QueuedPackets() == 0; }));
        for (const char* part : f.logged)
        {
            // The lower bound matters too: without it the upper one would pass even if the flood
            // never reached the refusing code.
            EXPECT_GE(nettest::LogCount(part), 1) << part;
            EXPECT_LE(nettest::LogCount(part), 80) << part;
        }
        EXPECT_FALSE(nettest::Logged("keeps sending unknown or malformed messages"));
        EXPECT_TRUE(f.from->IsConnected(Server()));
    }
    EXPECT_NE(NetworkView::Find(view->GetViewID(), false), nullptr) << "the view stays";
}

TEST_F(NetworkRPCRoutingTest, CallsFromAPeerThatHasNotJoinedAreDropped)
{
    NetworkView::RegisterRPCName("Hello");
    qnet::Peer* player = Client();
    NetworkView* view = NewView();
    view->SetViewID(NetworkViewID::MakeSceneID(1));
    // Connected to the kit, never admitted as a player.
    qnet::Peer* stranger = new qnet::Peer();
    m_Peers.push_back(stranger);
    ASSERT_TRUE(stranger->Startup(2, 1, 0));
    ASSERT_TRUE(stranger->Connect("127.0.0.1", ServerPort(), nullptr, 0));
    ASSERT_TRUE(RunUntil([&] { return stranger->IsConnected(Server()); }));
    qnet::BitStream call;
    view->GetViewID().Write(call);
    // The buffered bit is set on purpose: had the server accepted the call, it would have left an
    // entry, which gives the empty-buffer check below its meaning.
    uint8_t mode = 1 | 4; // others, buffered
    call.WriteBits(&mode, 3, true);
    call.Write<uint32_t>(5);
    ASSERT_TRUE(Call(stranger, "Hello", call));
    // A bare instantiation from the stranger is not taken either.
    m_Manager->SetLogLevel(1);
    ASSERT_TRUE(Call(stranger, kRPCNetworkInstantiate, UnknownPrefabInstantiation()));
    // Waits for both refusals, so that neither call is still on its way when the buffer is
    // checked.
    ASSERT_TRUE(RunUntil([] { return nettest::Logged("RPC 'Hello' from") && nettest::Logged("Network.Instantiate was ignored"); }));
    EXPECT_TRUE(nettest::Logged("dropped: the sender is not a player of this game"));
    EXPECT_TRUE(m_Manager->GetRPCBuffer().empty());
    // The same call from the player is relayed to nobody else but buffered.
    ASSERT_TRUE(Call(player, "Hello", call));
    ASSERT_TRUE(RunUntil([&] { return m_Manager->GetRPCBuffer().size() == 1; }));
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0].m_Sender, PlayerOf(player));
    // Mode 1 leaves out the caller, so the player does not hear its own call even though it is
    // buffered.
    EXPECT_EQ(CallCount(player, "Hello"), 0);
}
