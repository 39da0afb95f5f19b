// Network instantiation without scripts: the clone and its identifiers on the
// caller, the buffered call that reaches the others, and the receiving side's
// refusals of what a sender may not ask (a missing asset, a component index
// past the list, a view count beyond the prefab's).
#include "runtime/network/tests/NetworkViewFixture.h"

#include "runtime/network/BitstreamPacker.h"

namespace
{
// Runs Network.Instantiate on a server that holds two registered prefabs, one with a view and one
// without. Calls go in by three routes: Instantiate as the caller, a packed message given straight
// to InstantiateFromStream, and the same message sent by a joined client as a remote call. Each
// test then reads the outcome from the returned clone or view lookup, the recorded log and the
// buffer of calls. SetUp must fill the prefab table before any of this, and Message can pack a
// count that disagrees with the identifiers that follow it.
class NetworkInstantiateTest : public NetworkViewTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the lines below already use the manager.
        NetworkViewTest::SetUp();
        ASSERT_EQ(m_Manager->InitializeServer(4, 0, false), 0);
        m_Prefab = &NewView("prefab")->GetGameObject();
        m_Plain = NewGameObjectWithComponents("plain", "Transform", nullptr);
        m_Manager->GetAssetToPrefab()[Guid(1)] = PPtr<Qorta::GameObject>(m_Prefab);
        m_Manager->GetAssetToPrefab()[Guid(2)] = PPtr<Qorta::GameObject>(m_Plain);
        // Comes after both table entries: this step builds the reverse map from prefab to GUID,
        // which a caller needs to name the asset in its message.
        m_Manager->AwakeAfterLoad(0);
    }
    static NetworkAssetGUID Guid(uint32_t first)
    {
        // Words 1 and 2 stay zero. Only 1 and 2 are registered as first words, so Guid(9) is well
        // formed but finds no prefab.
        NetworkAssetGUID guid;
        guid.data[0] = first;
        guid.data[3] = 0xFEEDu;
        return guid;
    }
    // The message a sender packs, with any count and identifiers.
    static qnet::BitStream Message(uint32_t guid, int index, int count, int idsWritten)
    {
        // The write order is the wire format: group, four GUID words, one index byte, position,
        // rotation, count, identifiers. The receiver reads by position, so a field moved here
        // would shift all that follow.
        qnet::BitStream stream;
        BitstreamPacker packer(stream, false);
        int group = 0;
        packer.Serialize(group);
        NetworkAssetGUID g = Guid(guid);
        for (uint32_t word : g.data)
        {
            int value = int(word);
            packer.Serialize(value);
        }
        char c = char(uint8_t(index));
        packer.Serialize(c);
        Vector3f position(1.0f, 2.0f, 3.0f);
        Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
        packer.Serialize(position, -1.0f);
        packer.Serialize(rotation, -1.0f);
        packer.Serialize(count);
        // Writes idsWritten identifiers whatever count claims: count 1 with none written gives a
        // cut message.
        for (int i = 0; i < idsWritten; ++i)
        {
            // Starts at 60 because the first client to join owns it: identifiers are handed out in
            // batches of 50, and 60 / 50 falls in batch 1, while batch 0 stays with the server.
            NetworkViewID id = NetworkViewID::MakeAllocatedID(uint32_t(60 + i));
            packer.Serialize(id);
        }
        return stream;
    }
    Qorta::GameObject* m_Prefab = nullptr;
    Qorta::GameObject* m_Plain = nullptr;
};
} // namespace

TEST_F(NetworkInstantiateTest, TheCallerClonesWithNewIdentifiersAndBuffersTheCall)
{
    Object* clone = m_Manager->Instantiate(m_Prefab, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(clone, nullptr);
    NetworkView* view = static_cast<NetworkView*>(
        Qorta::AsGameObject(clone)->FindComponentExactClass(kClassNetworkView));
    // The first clone on this fresh manager takes identifier 1. The same number must be on the
    // view, in the lookup and on the buffered call.
    EXPECT_EQ(view->GetViewID(), NetworkViewID::MakeAllocatedID(1));
    EXPECT_EQ(NetworkView::Find(NetworkViewID::MakeAllocatedID(1)), view);
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0].m_Name, kRPCNetworkInstantiate);
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0].m_ViewID, NetworkViewID::MakeAllocatedID(1));
    // Without views: n = 0 and the unassigned identifier as the buffer's key.
    ASSERT_NE(m_Manager->Instantiate(m_Plain, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    EXPECT_EQ(m_Manager->GetRPCBuffer()[1].m_ViewID, NetworkViewID::Unassigned());
    // Through a component: the clone's component at the same index.
    Qorta::Component* transform = m_Prefab->FindComponentDerivedFrom(kClassTransform);
    Object* viaComponent = m_Manager->Instantiate(transform, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(viaComponent, nullptr);
    EXPECT_TRUE(viaComponent->IsDerivedFrom(kClassTransform));
    EXPECT_NE(viaComponent, transform);
    // Not a registered prefab.
    Qorta::GameObject* stranger = NewGameObjectWithComponents("stranger", "Transform", nullptr);
    // The stranger has no entry in the prefab table, so there is no GUID to send and no clone is
    // made.
    EXPECT_EQ(m_Manager->Instantiate(stranger, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    EXPECT_TRUE(nettest::Logged("The object stranger must be a prefab in the project view."));
}

TEST_F(NetworkInstantiateTest, TheReceiverRefusesWhatTheSenderMayNotAsk)
{
    // A null message means nothing about Network.Instantiate may be logged. A wrong count still
    // creates the clone with a logged mismatch; only a right count with missing identifiers yields
    // null. For 10^9 the mismatch with the prefab's one view is reported, not a cut message,
    // though one identifier follows.
    struct Case
    {
        const char* what;
        uint32_t guid;
        int index;
        int count;
        int idsWritten;
        bool created;
        const char* message;
    } cases[] = {
        {"one view", 1, 255, 1, 1, true, nullptr},
        {"missing asset", 9, 255, 1, 1, false, "the asset couldn't be found in the project"},
        {"index past the components", 1, 7, 1, 1, false, "Network.Instantiate component index is out of bounds."},
        {"a count of 10^9", 1, 255, 1000000000, 1, true, "non-matching number of view id's"},
        {"a negative count", 1, 255, -5, 0, true, "non-matching number of view id's"},
        {"fewer identifiers than views", 1, 255, 0, 0, true, "non-matching number of view id's"},
        {"a cut message", 1, 255, 1, 0, false, "its view identifiers are cut short"},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, or the mismatch line of one case would satisfy the next.
        nettest::RecordedLog().clear();
        qnet::BitStream message = Message(c.guid, c.index, c.count, c.idsWritten);
        Object* clone = m_Manager->InstantiateFromStream(message, m_Manager->GetPeer().GetInternalID(), 5000);
        EXPECT_EQ(clone != nullptr, c.created) << c.what;
        if (c.message != nullptr)
            EXPECT_TRUE(nettest::Logged(c.message)) << c.what;
        else
            EXPECT_FALSE(nettest::Logged("Network.Instantiate")) << c.what;
    }
}

TEST_F(NetworkInstantiateTest, AClientsInstantiationIsCreatedRelayedAndBuffered)
{
    qnet::Peer* sender = JoinClient();
    qnet::Peer* other = JoinClient();
    int received = 0;
    // The handler captures nothing, so it reaches the local count through this static pointer.
    static int* counter = nullptr;
    counter = &received;
    other->RegisterRpc(kRPCNetworkInstantiate, [](qnet::RpcParameters*) { ++*counter; });
    qnet::BitStream message = Message(1, 255, 1, 1);
    uint64_t now = qnet::GetTimeMS();
    ASSERT_TRUE(sender->CallRpc(kRPCNetworkInstantiate, &message, qnet::kHighPriority, qnet::kReliableOrdered, 0,
                                Server(), false, &now));
    ASSERT_TRUE(RunUntil([&] { return received == 1; }));
    EXPECT_NE(NetworkView::Find(NetworkViewID::MakeAllocatedID(60)), nullptr);
    ASSERT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    // The buffered call keeps the client as its sender, although the server stored it.
    EXPECT_EQ(m_Manager->GetRPCBuffer()[0].m_Sender, PlayerOf(sender));
    // A disabled group is neither created nor relayed.
    m_Manager->SetReceivingEnabled(PlayerOf(sender), 0, false);
    // Sends identifier 60 again, now in use, yet the expected notice is the one about the group.
    ASSERT_TRUE(sender->CallRpc(kRPCNetworkInstantiate, &message, qnet::kHighPriority, qnet::kReliableOrdered, 0,
                                Server(), false, &now));
    m_Manager->SetLogLevel(1);
    ASSERT_TRUE(RunUntil([] { return nettest::Logged("Network.Instantiate was ignored since the group"); }));
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
}

TEST_F(NetworkInstantiateTest, AClientMayNotInstantiateWithIdentifiersThatAreNotFreeAndItsOwn)
{
    qnet::Peer* owner = JoinClient();
    qnet::Peer* other = JoinClient();
    static int received = 0;
    // The static outlives the test body, so a repeated run must start from zero again.
    received = 0;
    other->RegisterRpc(kRPCNetworkInstantiate, [](qnet::RpcParameters*) { ++received; });
    // The owner counts too: if the server echoed the call to its sender, the final count would
    // exceed 1.
    owner->RegisterRpc(kRPCNetworkInstantiate, [](qnet::RpcParameters*) { ++received; });
    ASSERT_EQ(m_Manager->GetViewIDAllocator().FindOwner(NetworkViewID::MakeAllocatedID(60)), PlayerOf(owner));
    auto send = [&](qnet::Peer* peer) {
        qnet::BitStream message = Message(1, 255, 1, 1); // identifier 60
        uint64_t now = qnet::GetTimeMS();
        return peer->CallRpc(kRPCNetworkInstantiate, &message, qnet::kHighPriority, qnet::kReliableOrdered, 0,
                             Server(), false, &now);
    };
    // Another player's identifier, then the owner's (created), then the
    // owner's again while a view carries it.
    ASSERT_TRUE(send(other));
    ASSERT_TRUE(RunUntil([] { return nettest::LogCount("is not a free identifier of that player") == 1; }));
    EXPECT_TRUE(m_Manager->GetRPCBuffer().empty());
    ASSERT_TRUE(send(owner));
    ASSERT_TRUE(RunUntil([] { return received == 1; }));
    ASSERT_TRUE(send(owner));
    // The log is not cleared between sends, so exactly 2 proves a second refusal, not the first
    // one seen again.
    ASSERT_TRUE(RunUntil([] { return nettest::LogCount("is not a free identifier of that player") == 2; }));
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    // A cut message is not passed on either.
    qnet::BitStream cut = Message(1, 255, 1, 0);
    uint64_t now = qnet::GetTimeMS();
    ASSERT_TRUE(owner->CallRpc(kRPCNetworkInstantiate, &cut, qnet::kHighPriority, qnet::kReliableOrdered, 0, Server(),
                               false, &now));
    ASSERT_TRUE(RunUntil([] { return nettest::Logged("its view identifiers are cut short"); }));
    EXPECT_EQ(m_Manager->GetRPCBuffer().size(), 1u);
    // Still 1 after four sends: only the owner's first valid call was relayed, and only to the
    // other client.
    EXPECT_EQ(received, 1);
}
