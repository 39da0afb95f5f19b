// State synchronisation: what a send pass sends to a player (one initial
// state, then only changes, or every pass when unreliable), and what each
// observed kind packs and applies. A kit peer stands in for the client.
#include "runtime/network/tests/NetworkViewFixture.h"

#include "runtime/network/BitstreamPacker.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "testing/GravityOnlyPhysics.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bodies keep their state here, by instance ID.
class RecordingPhysics : public GravityOnlyPhysics
{
public:
    void SetRigidbodyState(Object& body, const RigidbodyState& state) override { states[body.GetInstanceID()] = state; }
    void GetRigidbodyState(Object& body, RigidbodyState& state) override { state = states[body.GetInstanceID()]; }
    std::map<int, RigidbodyState> states;
};

class RecordingAnimation : public IAnimationStateNetworkProvider
{
public:
    int GetCount(Object& animation) override { return int(records[animation.GetInstanceID()].size()); }
    void Write(Object& animation, AnimationStateNetworkRecord* out, int count) override
    {
        for (int i = 0; i < count; ++i)
            out[i] = records[animation.GetInstanceID()][size_t(i)];
    }
    void Read(Object& animation, const AnimationStateNetworkRecord* in, int count) override
    {
        reads.push_back(count);
        records[animation.GetInstanceID()].assign(in, in + count);
    }
    std::map<int, std::vector<AnimationStateNetworkRecord>> records;
    std::vector<int> reads;
};

class NetworkStateSyncTest : public NetworkViewTest
{
protected:
    void SetUp() override
    {
        NetworkViewTest::SetUp();
        SetIPhysicsInstance(&m_Physics);
        SetIAnimationStateNetworkProviderInstance(&m_Animation);
        // Passes run only when a test asks for one.
        m_Manager->SetSendRate(0);
        Markers().clear();
    }
    void TearDown() override
    {
        SetIPhysicsInstance(nullptr);
        SetIAnimationStateNetworkProviderInstance(nullptr);
        NetworkViewTest::TearDown();
    }
    // State messages the peer received so far, by identifier.
    int Received(qnet::Peer* peer, uint8_t id)
    {
        int count = 0;
        for (const std::vector<uint8_t>& packet : m_Other[peer])
            count += packet.size() > 9 && packet[0] == qnet::kIdTimestamp && packet[9] == id ? 1 : 0;
        return count;
    }
    // One send pass, then everything the manager sent has arrived (a pass
    // with nothing to send is followed by a marker call that must arrive).
    void Pass()
    {
        m_Manager->SendStates();
        qnet::BitStream none;
        m_Manager->SendRPCToAll("Marker", none, qnet::kHighPriority, qnet::kUnassignedSystemAddress, nullptr, 0);
        ++m_Passes;
        ASSERT_TRUE(RunUntil([&] {
            for (qnet::Peer* peer : m_Peers)
                if (Markers()[peer] != m_Passes - m_JoinedAt[peer])
                    return false;
            return true;
        }));
    }
    qnet::Peer* Client()
    {
        qnet::Peer* peer = JoinClient();
        peer->RegisterRpc("Marker", OnMarker);
        m_JoinedAt[peer] = m_Passes;
        return peer;
    }
    Transform& TransformOf(NetworkView* view)
    {
        return *static_cast<Transform*>(view->GetGameObject().FindComponentDerivedFrom(kClassTransform));
    }
    // Packs `from` and applies the message to `to`, as a receiving peer does.
    void Relay(NetworkView* from, NetworkView* to, uint8_t id)
    {
        qnet::BitStream packet;
        std::vector<uint8_t> state;
        from->PackState(packet, from->GetStateSynchronization() == kStateSyncReliableDelta ? &state : nullptr,
                        nullptr, 0, id);
        uint8_t marker = 0, message = 0;
        uint64_t time = 0;
        NetworkViewID viewID;
        ASSERT_TRUE(packet.Read(marker) && packet.Read(time) && packet.Read(message) && viewID.Read(packet));
        EXPECT_EQ(marker, qnet::kIdTimestamp);
        EXPECT_EQ(message, id);
        NetworkMessageInfo info;
        to->UnpackState(packet, info, id);
    }

    RecordingPhysics m_Physics;
    RecordingAnimation m_Animation;
    int m_Passes = 0;
    std::map<qnet::Peer*, int> m_JoinedAt;
    static std::map<qnet::Peer*, int>& Markers()
    {
        static std::map<qnet::Peer*, int> markers;
        return markers;
    }
    static void OnMarker(qnet::RpcParameters* parameters) { ++Markers()[parameters->recipient]; }
};
} // namespace

TEST_F(NetworkStateSyncTest, AStillReliableDeltaViewSendsOneInitialStateThenOnlyChanges)
{
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
    qnet::Peer* client = Client();
    NetworkView* view = NewView();
    view->SetViewID(NetworkViewID::MakeSceneID(1));
    for (int i = 0; i < 4; ++i)
        Pass();
    EXPECT_EQ(Received(client, kNetStateInitial), 1);
    EXPECT_EQ(Received(client, kNetStateUpdate), 0);
    TransformOf(view).SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Pass();
    Pass();
    EXPECT_EQ(Received(client, kNetStateUpdate), 1);

    // A drift of 4e-6 a pass is sent once it reaches 1e-5 since the last
    // value sent: at the third pass, then the sixth.
    std::vector<int> updatesAfter;
    for (int i = 1; i <= 6; ++i)
    {
        Vector3f p = TransformOf(view).GetLocalPosition();
        TransformOf(view).SetLocalPosition(Vector3f(p.x + 0.000004f, p.y, p.z));
        Pass();
        updatesAfter.push_back(Received(client, kNetStateUpdate) - 1);
    }
    EXPECT_EQ(updatesAfter, (std::vector<int>{0, 0, 1, 1, 1, 2}));
}

TEST_F(NetworkStateSyncTest, AnUnreliableViewSendsEveryPass)
{
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
    qnet::Peer* client = Client();
    NetworkView* view = NewView();
    view->ChangeEnabled(false);
    view->SetStateSynchronization(kStateSyncUnreliable);
    view->ChangeEnabled(true);
    view->SetViewID(NetworkViewID::MakeSceneID(1));
    for (int i = 0; i < 4; ++i)
        Pass();
    EXPECT_EQ(Received(client, kNetStateInitial), 1);
    EXPECT_EQ(Received(client, kNetStateUpdate), 3);
    // A player that joins gets its initial state in the pass that updates
    // the other.
    qnet::Peer* late = Client();
    Pass();
    EXPECT_EQ(Received(late, kNetStateInitial), 1);
    EXPECT_EQ(Received(late, kNetStateUpdate), 0);
    EXPECT_EQ(Received(client, kNetStateUpdate), 4);
}

TEST_F(NetworkStateSyncTest, EachObservedKindPacksAndApplies)
{
    // Transform: the three local values, the rotation normalised.
    NetworkView* from = NewView("from");
    NetworkView* to = NewView("to");
    TransformOf(from).SetLocalTRS(Vector3f(1.5f, -2.0f, 3.25f), Quaternionf(0.0f, 0.7071068f, 0.0f, 0.7071068f),
                                  Vector3f(2.0f, 2.0f, 2.0f));
    Relay(from, to, kNetStateInitial);
    EXPECT_TRUE(to->GetHasReceivedInitialState());
    EXPECT_NEAR(TransformOf(to).GetLocalPosition().z, 3.25f, 1e-5f);
    EXPECT_NEAR(TransformOf(to).GetLocalRotation().y, 0.7071068f, 1e-4f);
    EXPECT_NEAR(TransformOf(to).GetLocalScale().x, 2.0f, 1e-5f);

    // Rigidbody: its four values through the physics interface.
    auto observe = [&](NetworkView* view, ClassID classID) {
        Qorta::Component* component = AddComponentByClassID(view->GetGameObject(), classID, nullptr, nullptr);
        EXPECT_NE(component, nullptr);
        view->SetObserved(component);
        return component;
    };
    Qorta::Component* bodyFrom = observe(from, kClassRigidbody);
    Qorta::Component* bodyTo = observe(to, kClassRigidbody);
    m_Physics.states[bodyFrom->GetInstanceID()] =
        RigidbodyState{Vector3f(1, 2, 3), {0.0f, 0.0f, 0.0f, 1.0f}, Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
    Relay(from, to, kNetStateInitial);
    const RigidbodyState& applied = m_Physics.states[bodyTo->GetInstanceID()];
    EXPECT_EQ(applied.position.y, 2.0f);
    EXPECT_EQ(applied.rotation[3], 1.0f);
    EXPECT_EQ(applied.velocity.z, 6.0f);
    EXPECT_EQ(applied.angularVelocity.x, 7.0f);

    // Animation: enabled, weight and time of each state, never more states
    // than the provider counts.
    Qorta::Component* animationFrom = observe(from, kStandInAnimation);
    Qorta::Component* animationTo = observe(to, kStandInAnimation);
    m_Animation.records[animationFrom->GetInstanceID()] = {{1, 0.5f, 1.25f}, {0, 1.0f, 3.0f}};
    m_Animation.records[animationTo->GetInstanceID()] = {{0, 0.0f, 0.0f}, {0, 0.0f, 0.0f}};
    Relay(from, to, kNetStateInitial);
    const std::vector<AnimationStateNetworkRecord>& states = m_Animation.records[animationTo->GetInstanceID()];
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0].enabled, 1);
    EXPECT_EQ(states[0].weight, 0.5f);
    EXPECT_EQ(states[1].time, 3.0f);
    EXPECT_EQ(m_Animation.reads, std::vector<int>{2});

    // Any other kind is refused at both ends.
    observe(from, kStandInLight);
    observe(to, kStandInLight);
    Relay(from, to, kNetStateInitial);
    EXPECT_TRUE(nettest::Logged("is not supported. Pack the state manually from a script."));
    EXPECT_TRUE(nettest::Logged("Network View synchronization error. Received packet but the observed class is not "
                                "supported as a synchronization type"));
}

TEST_F(NetworkStateSyncTest, AnUpdateBeforeAnyInitialStateIsIgnoredUnlessUnreliable)
{
    NetworkView* from = NewView("from");
    NetworkView* to = NewView("to");
    TransformOf(from).SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    Relay(from, to, kNetStateUpdate);
    EXPECT_TRUE(nettest::Logged("but no initial state has ever been sent. Ignoring message."));
    EXPECT_EQ(TransformOf(to).GetLocalPosition().x, 0.0f);
    from->SetStateSynchronization(kStateSyncUnreliable);
    to->SetStateSynchronization(kStateSyncUnreliable);
    Relay(from, to, kNetStateUpdate);
    EXPECT_EQ(TransformOf(to).GetLocalPosition().x, 5.0f);
}

TEST_F(NetworkStateSyncTest, AProxiedPlayersStateGoesToTheProxyWrappedIn134)
{
    qnet::Peer proxy;
    ASSERT_TRUE(proxy.Startup(4, 1, 0));
    proxy.SetMaximumIncomingConnections(4);
    m_Manager->SetUseProxy(true);
    ASSERT_TRUE(m_Manager->SetProxyAddress("127.0.0.1", proxy.GetBoundPort()));
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
    qnet::SystemAddress server = Server();
    auto take = [&](uint8_t first) {
        std::vector<uint8_t> found;
        RunUntil([&] {
            while (qnet::Packet* p = proxy.Receive())
            {
                if (p->length > 0 && p->data[0] == first && found.empty())
                    found.assign(p->data, p->data + p->length);
                proxy.DeallocatePacket(p);
            }
            return !found.empty();
        });
        return found;
    };
    ASSERT_FALSE(take(kNetProxyServerInit).empty());
    const uint8_t ready[] = {kNetProxyServerInit, 0, 0, 0, 1, 0x10, 0x92};
    ASSERT_TRUE(proxy.Send(ready, sizeof(ready), qnet::kHighPriority, qnet::kReliableOrdered, 0, server, false));
    qnet::SystemAddress relayed;
    relayed.FromString("127.0.0.1", 23456);
    qnet::BitStream join;
    join.Write<uint8_t>(kNetProxyRelayed);
    join.Write(relayed);
    join.Write<uint8_t>(kNetRequestClientInit);
    join.Write<uint32_t>(1);
    ASSERT_TRUE(proxy.Send(join, qnet::kHighPriority, qnet::kReliableOrdered, 0, server, false));
    ASSERT_FALSE(take(kNetRelayToClient).empty());
    ASSERT_EQ(m_Manager->GetConnectionCount(), 1);

    NetworkView* view = NewView();
    view->SetViewID(NetworkViewID::MakeSceneID(1));
    m_Manager->SendStates();
    std::vector<uint8_t> wrapped = take(kNetRelayToClient);
    // 134, 127.0.0.1 with each byte complemented, port 23456, then the state
    // message: 27, eight time bytes, 128 and the scene identifier 1.
    qnet::BitStream id;
    NetworkViewID::MakeSceneID(1).Write(id);
    std::vector<uint8_t> head = {134, 0x80, 0xFF, 0xFF, 0xFE, 0x5B, 0xA0, qnet::kIdTimestamp};
    ASSERT_GT(wrapped.size(), head.size() + 8 + 1 + id.GetNumberOfBytesUsed());
    EXPECT_EQ(std::vector<uint8_t>(wrapped.begin(), wrapped.begin() + 8), head);
    EXPECT_EQ(wrapped[16], kNetStateInitial);
    EXPECT_EQ(wrapped[17], id.GetData()[0]);
    proxy.Shutdown(0);
}

TEST_F(NetworkStateSyncTest, AClientThroughTheProxyPrefixes133)
{
    qnet::Peer proxy;
    ASSERT_TRUE(proxy.Startup(4, 1, 0));
    proxy.SetMaximumIncomingConnections(4);
    qnet::SystemAddress proxyAddress;
    proxyAddress.FromString("127.0.0.1", proxy.GetBoundPort());
    auto take = [&](uint8_t first, qnet::SystemAddress* from) {
        std::vector<uint8_t> found;
        RunUntil([&] {
            while (qnet::Packet* p = proxy.Receive())
            {
                if (p->length > 0 && p->data[0] == first && found.empty())
                {
                    found.assign(p->data, p->data + p->length);
                    if (from != nullptr)
                        *from = p->systemAddress;
                }
                proxy.DeallocatePacket(p);
            }
            return !found.empty();
        });
        return found;
    };
    m_Manager->SetUseProxy(true);
    ASSERT_TRUE(m_Manager->SetProxyAddress("127.0.0.1", proxy.GetBoundPort()));
    ASSERT_EQ(m_Manager->ConnectToSingleIP("127.0.0.1", 4321, 0, ""), 0);
    qnet::SystemAddress client;
    ASSERT_FALSE(take(kNetProxyClientInit, &client).empty());
    // The proxy hands on the server's answer: player 1, batches 1 and 2.
    const uint8_t init[] = {kNetClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                            50,             0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2};
    ASSERT_TRUE(proxy.Send(init, sizeof(init), qnet::kHighPriority, qnet::kReliableOrdered, 0, client, false));
    ASSERT_TRUE(RunUntil([&] { return m_Manager->GetIsClient(); }));

    NetworkView* view = NewView();
    view->SetViewID(NetworkViewID::MakeAllocatedID(50));
    m_Manager->SendStates();
    std::vector<uint8_t> state = take(kNetRelayToServer, nullptr);
    qnet::BitStream id;
    NetworkViewID::MakeAllocatedID(50).Write(id);
    ASSERT_GT(state.size(), 12u);
    EXPECT_EQ(state[1], qnet::kIdTimestamp);
    EXPECT_EQ(state[10], kNetStateInitial);
    EXPECT_EQ(std::vector<uint8_t>(state.begin() + 11, state.begin() + 13),
              std::vector<uint8_t>(id.GetData(), id.GetData() + 2));
    proxy.Shutdown(0);
}

namespace
{
NetworkManager* gDestroyingManager = nullptr;
bool gLaterViewFound = false;
// A script state handler that destroys its own view, as Network.Destroy in
// OnSerializeNetworkView does.
bool DestroyOwnView(Object& script, BitstreamPacker&, NetworkMessageInfo&)
{
    Qorta::GameObject& gameObject = static_cast<Qorta::Component&>(script).GetGameObject();
    // A view the pass has not reached yet is still found.
    gLaterViewFound = NetworkView::Find(NetworkViewID::MakeSceneID(2)) != nullptr;
    gDestroyingManager->Destroy(
        static_cast<NetworkView*>(gameObject.FindComponentExactClass(kClassNetworkView))->GetViewID());
    return false;
}
} // namespace

TEST_F(NetworkStateSyncTest, AScriptDestroyingItsViewWhileSerializingEndsOnlyThatView)
{
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
    qnet::Peer* client = Client();
    gDestroyingManager = m_Manager;
    SetNetworkScriptStateSerializer(DestroyOwnView);
    auto scripted = [&](const char* name, uint32_t id) {
        NetworkView* view = NewView(name);
        view->SetViewID(NetworkViewID::MakeSceneID(id));
        view->SetObserved(AddComponentByClassID(view->GetGameObject(), kClassMonoBehaviour, nullptr, nullptr));
        return view->GetGameObject().GetInstanceID();
    };
    // Sending: the first view dies in its pass, the one after it still sends.
    int doomed = scripted("doomed", 1);
    NetworkView* kept = NewView("kept");
    kept->SetViewID(NetworkViewID::MakeSceneID(2));
    Pass();
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(doomed), nullptr);
    EXPECT_EQ(Received(client, kNetStateInitial), 1);
    EXPECT_TRUE(gLaterViewFound);
    // Receiving: the view dies while it applies the state.
    int target = scripted("target", 3);
    NetworkView* receiver = static_cast<NetworkView*>(static_cast<Qorta::GameObject*>(
        Object::InstanceIDToObjectNoLock(target))->FindComponentExactClass(kClassNetworkView));
    Relay(kept, receiver, kNetStateInitial);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(target), nullptr);
    SetNetworkScriptStateSerializer(nullptr);
}

namespace
{
// A script's state: a count, then that many values, packed or applied as
// OnSerializeNetworkView does.
std::vector<int> gScriptValues;
std::vector<int> gAppliedValues;
bool PackValues(Object&, BitstreamPacker& packer, NetworkMessageInfo&)
{
    std::vector<int>& values = packer.IsWriting() ? gScriptValues : gAppliedValues;
    int count = int(values.size());
    packer.Serialize(count);
    values.resize(size_t(std::max(count, 0)));
    for (int& value : values)
        packer.Serialize(value);
    return true;
}

// A view of scene ID 1 whose script packs the values above.
void ObserveValues(NetworkView& view)
{
    SetNetworkScriptStateSerializer(PackValues);
    view.SetViewID(NetworkViewID::MakeSceneID(1));
    view.SetObserved(AddComponentByClassID(view.GetGameObject(), kClassMonoBehaviour, nullptr, nullptr));
}
} // namespace

// A script state larger than a message is refused at the sender, naming the
// view, once while it stays so; the players' delta base stays the last one
// sent, so the changes after it apply as the sender holds them, and a player
// that joined meanwhile gets its initial state once the state fits again.
TEST_F(NetworkStateSyncTest, AStateOverAMessagesSizeIsRefusedAndMovesNoBase)
{
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
    qnet::Peer* client = Client();
    ObserveValues(*NewView("big"));
    NetworkView* receiver = NewView("receiver");
    receiver->SetObserved(AddComponentByClassID(receiver->GetGameObject(), kClassMonoBehaviour, nullptr, nullptr));
    receiver->ChangeEnabled(false); // it only applies what the client received
    size_t applied = 0;
    // The client's state messages so far, applied in order as a client does.
    auto apply = [&] {
        for (; applied < m_Other[client].size(); ++applied)
        {
            std::vector<uint8_t>& message = m_Other[client][applied];
            if (message.size() <= 9 || message[0] != qnet::kIdTimestamp)
                continue;
            qnet::BitStream stream(message.data(), uint32_t(message.size()));
            uint8_t stamp = 0, id = 0;
            uint64_t time = 0;
            NetworkViewID viewID;
            ASSERT_TRUE(stream.Read(stamp) && stream.Read(time) && stream.Read(id) && viewID.Read(stream));
            NetworkMessageInfo info;
            receiver->UnpackState(stream, info, id);
        }
    };

    gScriptValues = {1, 2, 3};
    Pass();
    apply();
    EXPECT_EQ(gAppliedValues, gScriptValues);
    gScriptValues.resize(20000);
    for (size_t i = 0; i < gScriptValues.size(); ++i)
        gScriptValues[i] = int(1000 + i);
    Pass();
    Pass();
    EXPECT_EQ(nettest::LogCount("The state of view ID SceneID: 1 Level Prefix: 0 packs"), 1);
    EXPECT_TRUE(nettest::Logged("a message carries: it is not sent"));
    EXPECT_FALSE(nettest::Logged("Failed to send state update"));
    qnet::Peer* late = Client();
    Pass();
    EXPECT_EQ(Received(late, kNetStateInitial), 0);

    // Back within a message: two of the values match the refused state,
    // none the one the client holds.
    gScriptValues = {1000, 1001, 7};
    Pass();
    apply();
    EXPECT_EQ(gAppliedValues, gScriptValues);
    EXPECT_EQ(Received(late, kNetStateInitial), 1);
    EXPECT_EQ(Received(client, kNetStateUpdate), 1);
    SetNetworkScriptStateSerializer(nullptr);
}

// A player that joins while the whole state is over a message's size, as
// the others' small deltas go on: the refusal is logged once, not at every
// pass, and the player waits for its initial state.
TEST_F(NetworkStateSyncTest, AnInitialStateOverAMessagesSizeIsLoggedOnceWhileDeltasGoOn)
{
    ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
    qnet::Peer* client = Client();
    ObserveValues(*NewView("big"));
    // About 33 bits a changed value: 14,000 fit a message, 15,000 do not,
    // while a delta of 1,000 new values does.
    gScriptValues.resize(14000);
    for (size_t i = 0; i < gScriptValues.size(); ++i)
        gScriptValues[i] = int(1000 + i);
    Pass();
    gScriptValues.resize(15000, 7);
    Pass();
    ASSERT_EQ(Received(client, kNetStateInitial), 1);
    ASSERT_EQ(Received(client, kNetStateUpdate), 1);
    qnet::Peer* late = Client();
    for (int pass = 0; pass < 3; ++pass)
    {
        ++gScriptValues[0];
        Pass();
    }
    EXPECT_EQ(Received(client, kNetStateUpdate), 4);
    EXPECT_EQ(Received(late, kNetStateInitial), 0);
    EXPECT_EQ(nettest::LogCount("The state of view ID SceneID: 1 Level Prefix: 0 packs"), 1);
    SetNetworkScriptStateSerializer(nullptr);
}
