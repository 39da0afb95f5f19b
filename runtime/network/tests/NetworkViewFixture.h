// What the view and routing tests share: an object model with game objects,
// transforms and network views, one network manager whose lists the views
// join, plain kit peers standing in for the other systems, and the log.
#pragma once

#include "platform/net/Peer.h"
#include "runtime/core/log/Log.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/network/NetworkView.h"
#include "runtime/network/tests/NetTestSupport.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/NamedObject.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "testing/StandInClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The physics body, the Animation component and a light, standing in: only
// their class IDs matter to a view.
class StandInComponent : public Qorta::Component
{
public:
    StandInComponent(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return m_ClassID; }
    ClassID m_ClassID = kClassComponent;
};
const ClassID kStandInAnimation = 111;
const ClassID kStandInLight = 108;

// googletest builds a fresh fixture for each test, but the view manager override, the log handler
// and the recorded log are global. SetUp installs or empties them and TearDown withdraws the first
// two, so a test added here should not leave its own values in them.
class NetworkViewTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RegisterTestClassCallbacks();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterClass_GameObject();
        RegisterClass_Component();
        RegisterClass_Transform();
        RegisterClass_Behaviour();
        RegisterClass_NamedObject();
        RegisterClass_NetworkManager();
        RegisterClass_NetworkView();
        RegisterAllClasses();
        AddStandInClass<StandInComponent, kClassRigidbody>(kClassComponent, "Rigidbody");
        AddStandInClass<StandInComponent, kStandInAnimation>(kClassComponent, "Animation");
        AddStandInClass<StandInComponent, kStandInLight>(kClassComponent, "Light");
        AddStandInClass<StandInComponent, kClassMonoBehaviour>(kClassComponent, "MonoBehaviour");
        RegisterAllClasses();
        // The table is created before the classes are initialised and built after; keep the three
        // calls in this order.
        CreateMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        BuildComponentRequirementTable();
        GlobalManagerTable::SetupClassIDs();
        // The record outlives a test, so it is emptied before the handler is installed. Otherwise
        // Logged could match a message from an earlier test.
        nettest::RecordedLog().clear();
        SetLogEntryHandler(nettest::RecordLog);
        // The cast is unchecked and relies on the class registered above for this ID.
        m_Manager = static_cast<NetworkManager*>(
            Object::CreateByClassID(kClassNetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetNetworkViewManagerOverride(m_Manager);
    }
    void TearDown() override
    {
        // The fixture owns the peers through raw pointers, so this loop is what frees them.
        for (qnet::Peer* peer : m_Peers)
            delete peer;
        m_Peers.clear();
        SetNetworkViewManagerOverride(nullptr);
        SetLogEntryHandler(nullptr);
        ObjectModelTest::TearDown();
    }

    // A game object with a transform and a network view, awake and enabled.
    NetworkView* NewView(const char* name = "view")
    {
        // The null pointer ends the variable-length list of component names.
        Qorta::GameObject* object = NewGameObjectWithComponents(name, "Transform", "NetworkView", nullptr);
        return static_cast<NetworkView*>(object->FindComponentExactClass(kClassNetworkView));
    }

    // The port is read back from the manager, so this is useful only once a server has been
    // started.
    uint16_t ServerPort() const { return uint16_t(m_Manager->GetLocalPort()); }

    // Frame hooks of the manager and draining of the raw peers until done.
    bool RunUntil(const std::function<bool()>& done)
    {
        // With a sleep of 1 ms a round, failure takes at least about 20 seconds. The condition is
        // tested after both sides have been pumped, so even one that already holds costs a round.
        for (int i = 0; i < 20000; ++i)
        {
            m_Manager->FrameHook(0);
            Drain();
            if (done())
                return true;
            qnet::SleepMS(1);
        }
        return false;
    }
    void Drain()
    {
        for (qnet::Peer* peer : m_Peers)
            while (qnet::Packet* packet = peer->Receive())
            {
                // An init message replaces the one kept for that peer, while unclassified packets
                // pile up in arrival order. A call may also come behind a timestamp: its
                // identifier then sits at index 9, after one byte of packet type and eight more,
                // hence the length check before the read.
                if (packet->length > 0 && packet->data[0] == kNetClientInit)
                    m_Inits[peer].assign(packet->data, packet->data + packet->length);
                else if (packet->length > 0 && (packet->data[0] == qnet::kIdRpc ||
                                                (packet->data[0] == qnet::kIdTimestamp && packet->length > 9 &&
                                                 packet->data[9] == qnet::kIdRpc)))
                    peer->HandleRpcPacket(packet->data, packet->length, packet->systemAddress);
                else if (packet->length > 0)
                    m_Other[peer].emplace_back(packet->data, packet->data + packet->length);
                // Both maps hold copies of the bytes, so the packet can go back to its peer here.
                peer->DeallocatePacket(packet);
            }
    }
    // A kit peer that joins the manager's server as a client; its received
    // calls are recorded by name.
    qnet::Peer* JoinClient()
    {
        qnet::Peer* peer = new qnet::Peer();
        // The peer is listed before it connects because Drain pumps only listed peers, and so
        // TearDown deletes it even if a step below fails.
        m_Peers.push_back(peer);
        // Failures are reported with EXPECT since googletest's ASSERT macros need a void function.
        // A failed join therefore still returns the peer.
        EXPECT_TRUE(peer->Startup(2, 1, 0));
        EXPECT_TRUE(peer->Connect("127.0.0.1", ServerPort(), nullptr, 0));
        qnet::SystemAddress server;
        server.FromString("127.0.0.1", ServerPort());
        EXPECT_TRUE(RunUntil([&] { return peer->IsConnected(server); }));
        const std::vector<uint8_t> join = {kNetRequestClientInit, 0, 0, 0, 1};
        // The count is taken before sending, so the wait is relative: a third client starts from 2
        // and waits for 3 players as well as its own init reply.
        size_t before = m_Manager->GetPlayers().size();
        peer->Send(join.data(), uint32_t(join.size()), qnet::kHighPriority, qnet::kReliableOrdered, 0, server, false);
        EXPECT_TRUE(RunUntil([&] { return m_Manager->GetPlayers().size() == before + 1 && !m_Inits[peer].empty(); }));
        return peer;
    }
    qnet::SystemAddress Server() const
    {
        qnet::SystemAddress server;
        server.FromString("127.0.0.1", ServerPort());
        return server;
    }
    int PlayerOf(qnet::Peer* peer) const
    {
        // The port alone tells peers apart because they all connect over loopback. The result is a
        // player index, not a scope slot, and -1 if no record matches.
        for (const PlayerRecord& record : m_Manager->GetPlayers())
            if (record.m_Address.port == peer->GetBoundPort())
                return record.m_PlayerIndex;
        return -1;
    }

    NetworkManager* m_Manager = nullptr;
    std::vector<qnet::Peer*> m_Peers;
    // The last init message of each peer, including its leading type byte.
    std::map<qnet::Peer*, std::vector<uint8_t>> m_Inits;
    std::map<qnet::Peer*, std::vector<std::vector<uint8_t>>> m_Other;
};
