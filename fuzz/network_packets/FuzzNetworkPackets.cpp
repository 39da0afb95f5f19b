// What arrives from other peers: the kit's datagrams (handshake, data, acks,
// pings) from a stranger and as a run from a connected system, remote-call
// packets, the state packer's delta and plain reads with view identifiers
// and strings, and the engine's messages and own calls (view batches,
// destroy, instantiation, state) as the network manager dispatches them on a
// server (from a client or from its proxy) and on a client (from its server).
// The first byte picks the reader.
//
// Seeds: the datagrams two kit peers really exchange while connecting and
// sending, a remote call as the kit writes it, packer passes, and the
// engine's messages, with network views and a prefab for them to reach.
#include "fuzz/FuzzProcess.h"
#include "platform/net/Peer.h"
#include "runtime/network/BitstreamPacker.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/network/NetworkView.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/Object.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
void NoCall(qnet::RpcParameters*) {}

// One routine for both directions, as a script's serialisation is: writing
// sends these values, reading overwrites them.
void SerializeAll(BitstreamPacker& packer)
{
    bool b = true;
    char c = 'c';
    short s = 300;
    int i = -5;
    float f = 2.5f;
    Vector3f v(1, 2, 3);
    Quaternionf q(0, 0, 0, 1);
    NetworkViewID id{2, 700, 1};
    std::string text = "state";
    packer.Serialize(b);
    packer.Serialize(c);
    packer.Serialize(s);
    packer.Serialize(i);
    packer.Serialize(f, 0.01f);
    packer.Serialize(v, 0.01f);
    packer.Serialize(q, 0.01f);
    packer.Serialize(id);
    packer.Serialize(text);
}

void ReadPass(qnet::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* prev, uint32_t prevSize)
{
    BitstreamPacker back(stream, newState, prev, prevSize, true);
    SerializeAll(back);
}

std::string WritePass(bool delta, const std::vector<uint8_t>& prev)
{
    qnet::BitStream stream;
    std::vector<uint8_t> newState;
    BitstreamPacker out(stream, delta ? &newState : nullptr, prev.data(), uint32_t(prev.size()), false);
    SerializeAll(out);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetNumberOfBytesUsed());
}

qnet::SystemAddress Loopback(uint16_t port)
{
    qnet::SystemAddress a;
    a.FromString("127.0.0.1", port);
    return a;
}

// Datagram types of the kit's wire format (docs/modules/network.md).
const uint8_t kOpenRequest = 0xA1, kChallenge = 0xA2, kAuth = 0xA3, kAccept = 0xA4, kData = 0xA8;

// The datagrams of an input, each behind a 2-byte length (the last one cut
// to what is left).
template <typename Each> void ForEachFramed(const uint8_t* body, size_t length, Each each)
{
    while (length >= 2)
    {
        size_t n = size_t(body[0]) | size_t(body[1]) << 8;
        body += 2;
        length -= 2;
        if (n > length)
            n = length;
        each(body, n);
        body += n;
        length -= n;
    }
}

// Datagrams as a connected system sends them: each behind a 2-byte length.
std::string Framed(const std::vector<std::vector<uint8_t>>& datagrams)
{
    std::string out;
    for (const auto& d : datagrams)
    {
        out += char(d.size() & 0xFF);
        out += char(d.size() >> 8);
        out.append(d.begin(), d.end());
    }
    return out;
}

void Inject(qnet::Peer& peer, const qnet::BitStream& datagram, const qnet::SystemAddress& from)
{
    peer.InjectDatagram(datagram.GetData(), datagram.GetNumberOfBytesUsed(), from);
}

// `from` connecting to the peer (no password, so any proof passes), echoing
// the cookie of the challenge the peer sent it.
void ConnectIncoming(qnet::Peer& peer, const qnet::SystemAddress& from)
{
    qnet::BitStream open;
    open.Write<uint8_t>(kOpenRequest);
    open.Write<uint32_t>(0x514E4554);
    open.Write<uint8_t>(3);
    open.Write<uint64_t>(42);
    while (open.GetNumberOfBytesUsed() < 25) // padded to the challenge's size
        open.Write<uint8_t>(0);
    peer.CaptureDatagrams(true);
    Inject(peer, open, from);
    peer.CaptureDatagrams(false);
    uint8_t cookie[16] = {};
    for (const auto& datagram : peer.TakeCapturedDatagrams())
        if (datagram.size() == 25 && datagram[0] == kChallenge)
            memcpy(cookie, datagram.data() + 9, 16);
    qnet::BitStream auth;
    auth.Write<uint8_t>(kAuth);
    auth.Write<uint64_t>(42);
    uint8_t proof[32] = {};
    auth.WriteBits(proof, 256);
    auth.Write<uint64_t>(0);
    auth.WriteBits(cookie, 128);
    Inject(peer, auth, from);
}

// `from` accepting the connection the peer is opening to it.
void AcceptOutgoing(qnet::Peer& peer, const qnet::SystemAddress& from)
{
    qnet::BitStream challenge;
    challenge.Write<uint8_t>(kChallenge);
    challenge.Write<uint64_t>(43);
    uint8_t nonce[16] = {};
    challenge.WriteBits(nonce, 128);
    Inject(peer, challenge, from);
    qnet::BitStream accept;
    accept.Write<uint8_t>(kAccept);
    accept.Write<uint64_t>(43);
    accept.Write(from);
    accept.Write<uint64_t>(0);
    accept.Write<uint64_t>(0);
    Inject(peer, accept, from);
}

// Engine messages as reliable-ordered data datagrams on channel 0.
std::string FramedMessages(uint8_t role, const std::vector<std::vector<uint8_t>>& messages)
{
    std::vector<std::vector<uint8_t>> datagrams;
    uint32_t n = 0;
    for (const auto& m : messages)
    {
        qnet::BitStream out;
        out.Write<uint8_t>(kData);
        out.Write<uint8_t>(qnet::kReliableOrdered);
        out.Write<uint8_t>(0);
        out.Write<uint32_t>(n);
        out.Write<uint32_t>(n++);
        out.WriteAlignedBytes(m.data(), m.size());
        datagrams.emplace_back(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    }
    return std::string(1, '\5') + std::string(1, char(role)) + Framed(datagrams);
}

// A running peer whose replies the simulator drops, with `from` connected to
// it, for the traffic of a connected system.
// The script call name every manager of this process knows, and the
// networked objects a manager input meets: a scene view (1), a view of
// player 1's first batch (60) and a prefab of GUID 1 1 1 1 with one view.
const char* const kFuzzScriptCall = "FuzzScriptCall";

void AddNetworkedObjects(NetworkManager& manager)
{
    SetNetworkViewManagerOverride(&manager);
    NetworkView::RegisterRPCName(kFuzzScriptCall);
    auto networked = [](const char* name) {
        Qorta::GameObject* object = NewGameObjectWithComponents(name, "Transform", "NetworkView", nullptr);
        return static_cast<NetworkView*>(object->FindComponentExactClass(kClassNetworkView));
    };
    networked("fuzz-scene")->SetViewID(NetworkViewID::MakeSceneID(1));
    networked("fuzz-owned")->SetViewID(NetworkViewID::MakeAllocatedID(60));
    NetworkAssetGUID guid;
    for (uint32_t& word : guid.data)
        word = 1;
    manager.GetAssetToPrefab()[guid] = PPtr<Qorta::GameObject>(&networked("fuzz-prefab")->GetGameObject());
}

// Every networked object left (clones included) goes before its manager.
void RemoveNetworkedObjects(NetworkManager& manager)
{
    std::vector<int> objects;
    NetworkViewList& views = manager.GetAllViews();
    for (NetworkViewListNode* node = views.Begin(); node != views.End(); node = node->next)
        objects.push_back(node->owner->GetGameObject().GetInstanceID());
    for (int id : objects)
        if (Object* object = Object::InstanceIDToObjectNoLock(id))
            DestroyObjectWithChecks(object, 0);
    SetNetworkViewManagerOverride(nullptr);
}

qnet::Peer& ConnectedPeer(const qnet::SystemAddress& from)
{
    static qnet::Peer* peer = [] {
        auto* p = new qnet::Peer;
        p->Startup(4, 1, 0);
        p->SetMaximumIncomingConnections(4);
        p->ApplyNetworkSimulator(qnet::NetworkSimulator{1.0, 0, 0, 1});
        return p;
    }();
    ConnectIncoming(*peer, from);
    return *peer;
}
} // namespace

void WriteFuzzSeeds()
{
    // A real exchange, captured on both sides.
    qnet::Peer server, client;
    server.Startup(4, 1, 0);
    server.SetMaximumIncomingConnections(4);
    server.SetIncomingPassword("pw", 2);
    client.Startup(1, 1, 0);
    server.CaptureDatagrams(true);
    client.CaptureDatagrams(true);
    client.Connect("127.0.0.1", server.GetBoundPort(), "pw", 2);
    for (int i = 0; i < 5000 && !client.IsConnected(Loopback(server.GetBoundPort())); ++i)
        qnet::SleepMS(1);
    uint8_t message[] = {200, 1, 2, 3};
    for (qnet::PacketReliability r : {qnet::kUnreliable, qnet::kUnreliableSequenced, qnet::kReliable,
                                      qnet::kReliableOrdered, qnet::kReliableSequenced})
        client.Send(message, sizeof(message), qnet::kHighPriority, r, 2, Loopback(server.GetBoundPort()), false);
    client.Ping("127.0.0.1", server.GetBoundPort(), false);
    qnet::SleepMS(50);
    client.Shutdown(100);
    int n = 0;
    std::vector<std::vector<uint8_t>> dataFromClient;
    for (qnet::Peer* peer : {&server, &client})
        for (const auto& datagram : peer->TakeCapturedDatagrams())
        {
            FuzzSeeds::Add("datagram" + std::to_string(n++), std::string(1, '\0') + std::string(datagram.begin(), datagram.end()));
            if (peer == &client && !datagram.empty() && datagram[0] >= kData)
                dataFromClient.push_back(datagram);
        }
    FuzzSeeds::Add("connected", std::string(1, '\4') + Framed(dataFromClient));

    // Engine messages: a client joining a server, asking to remove calls and
    // sending a state update; a proxy answering and relaying a join; a
    // server initialising its client.
    qnet::BitStream remove;
    remove.Write<uint8_t>(kNetRemoveRPCs);
    remove.Write<uint32_t>(1);
    NetworkViewID::MakeAllocatedID(60).Write(remove);
    remove.Write<uint32_t>(0xFFFFFFFF);
    std::vector<uint8_t> removeBytes(remove.GetData(), remove.GetData() + remove.GetNumberOfBytesUsed());
    qnet::BitStream update;
    update.Write<uint8_t>(kNetStateUpdate);
    NetworkViewID::MakeAllocatedID(7).Write(update);
    std::vector<uint8_t> updateBytes(update.GetData(), update.GetData() + update.GetNumberOfBytesUsed());
    FuzzSeeds::Add("manager-client", FramedMessages(0, {{kNetRequestClientInit, 0, 0, 0, 1}, removeBytes, updateBytes,
                                                        {qnet::kIdRpc, 0x00, 0x20, 'x', 'y', 0, 0, 0, 0}}));
    // The engine's own calls from a client: a batch request, a destroy, an
    // instantiation claiming 10^9 views, and the state of an unknown view.
    auto engineCall = [](const char* name, const qnet::BitStream& arguments) {
        qnet::BitStream call;
        uint64_t at = 1000;
        qnet::Peer::WriteRpcPacket(call, name, &arguments, &at);
        return std::vector<uint8_t>(call.GetData(), call.GetData() + call.GetNumberOfBytesUsed());
    };
    qnet::BitStream none, destroyed, instantiate;
    NetworkViewID::MakeAllocatedID(60).Write(destroyed);
    {
        BitstreamPacker out(instantiate, false);
        int group = 0, word = 1, views = 1000000000;
        char index = char(255);
        Vector3f position(0, 0, 0);
        Quaternionf rotation(0, 0, 0, 1);
        out.Serialize(group);
        for (int i = 0; i < 4; ++i)
            out.Serialize(word);
        out.Serialize(index);
        out.Serialize(position, -1.0f);
        out.Serialize(rotation, -1.0f);
        out.Serialize(views);
    }
    qnet::BitStream initial;
    initial.Write<uint8_t>(kNetStateInitial);
    NetworkViewID::MakeSceneID(1).Write(initial);
    initial.Write<uint32_t>(0x3F800000);
    FuzzSeeds::Add("manager-engine-calls",
                   FramedMessages(0, {{kNetRequestClientInit, 0, 0, 0, 1}, engineCall(kRPCRequestViewIDBatch, none),
                                      engineCall(kRPCNetworkDestroy, destroyed),
                                      engineCall(kRPCNetworkInstantiate, instantiate),
                                      std::vector<uint8_t>(initial.GetData(),
                                                           initial.GetData() + initial.GetNumberOfBytesUsed())}));
    qnet::BitStream batch;
    batch.Write<uint32_t>(3);
    FuzzSeeds::Add("manager-server-calls",
                   FramedMessages(2, {{kNetClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 0},
                                      engineCall(kRPCReceiveViewIDBatch, batch),
                                      engineCall(kRPCNetworkDestroy, destroyed)}));
    // Calls and state for the networked objects from a joined client: a
    // buffered script call to all, a targeted one the server relays to
    // player 2, a state for the scene view (not the client's) and for its own,
    // an instantiation of the prefab with the client's identifier 61, and the
    // destroy of its view 60.
    auto scriptCall = [&](uint8_t mode, bool relay) {
        qnet::BitStream arguments;
        NetworkViewID::MakeSceneID(1).Write(arguments);
        arguments.WriteBits(&mode, 3, true);
        if (relay)
        {
            arguments.Write1();
            arguments.Write<uint32_t>(2);
        }
        arguments.Write<int32_t>(5);
        return engineCall(kFuzzScriptCall, arguments);
    };
    qnet::BitStream ownState;
    ownState.Write<uint8_t>(kNetStateInitial);
    NetworkViewID::MakeAllocatedID(60).Write(ownState);
    for (int i = 0; i < 10; ++i)
        ownState.Write<float>(i == 6 ? 1.0f : 0.0f);
    qnet::BitStream prefabCopy;
    {
        BitstreamPacker out(prefabCopy, false);
        int group = 0, word = 1, views = 1;
        char index = char(255);
        Vector3f position(0, 0, 0);
        Quaternionf rotation(0, 0, 0, 1);
        NetworkViewID id = NetworkViewID::MakeAllocatedID(61);
        out.Serialize(group);
        for (int i = 0; i < 4; ++i)
            out.Serialize(word);
        out.Serialize(index);
        out.Serialize(position, -1.0f);
        out.Serialize(rotation, -1.0f);
        out.Serialize(views);
        out.Serialize(id);
    }
    FuzzSeeds::Add("manager-views",
                   FramedMessages(0, {{kNetRequestClientInit, 0, 0, 0, 1}, scriptCall(6, false), scriptCall(3, true),
                                      std::vector<uint8_t>(initial.GetData(),
                                                           initial.GetData() + initial.GetNumberOfBytesUsed()),
                                      std::vector<uint8_t>(ownState.GetData(),
                                                           ownState.GetData() + ownState.GetNumberOfBytesUsed()),
                                      engineCall(kRPCNetworkInstantiate, prefabCopy),
                                      engineCall(kRPCNetworkDestroy, destroyed)}));
    FuzzSeeds::Add("manager-client-views",
                   FramedMessages(2, {{kNetClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 0},
                                      scriptCall(2, false), scriptCall(3, true),
                                      std::vector<uint8_t>(initial.GetData(),
                                                           initial.GetData() + initial.GetNumberOfBytesUsed()),
                                      engineCall(kRPCNetworkInstantiate, prefabCopy),
                                      engineCall(kRPCNetworkDestroy, destroyed)}));

    qnet::BitStream relayed;
    relayed.Write<uint8_t>(kNetProxyRelayed);
    relayed.Write(Loopback(23456));
    relayed.Write<uint8_t>(kNetRequestClientInit);
    relayed.Write<uint32_t>(1);
    std::vector<uint8_t> relayedBytes(relayed.GetData(), relayed.GetData() + relayed.GetNumberOfBytesUsed());
    FuzzSeeds::Add("manager-proxy", FramedMessages(1, {{kNetProxyServerInit, 0, 0, 0, 1, 0x10, 0x92}, relayedBytes}));
    FuzzSeeds::Add("manager-server", FramedMessages(2, {{kNetClientInit, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                                         50, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2}}));

    qnet::BitStream arguments;
    arguments.Write<uint32_t>(77);
    qnet::BitStream call;
    uint64_t stamp = 1000;
    qnet::Peer::WriteRpcPacket(call, "__Fuzz", &arguments, &stamp);
    FuzzSeeds::Add("rpc", std::string(1, '\1') + std::string(reinterpret_cast<const char*>(call.GetData()), call.GetNumberOfBytesUsed()));

    FuzzSeeds::Add("plain", std::string(1, '\2') + WritePass(false, {}));
    // Delta: a 2-byte record length, the previous record, then the stream.
    qnet::BitStream first;
    std::vector<uint8_t> record;
    {
        qnet::BitStream stream;
        BitstreamPacker out(stream, &record, nullptr, 0, false);
        int i = -5;
        std::string text = "state";
        out.Serialize(i);
        out.Serialize(text);
    }
    std::string delta(1, '\3');
    delta += char(record.size() & 0xFF);
    delta += char(record.size() >> 8);
    delta += std::string(record.begin(), record.end());
    delta += WritePass(true, record);
    FuzzSeeds::Add("delta", delta);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    uint8_t selector = data[0];
    const uint8_t* body = data + 1;
    size_t length = size - 1;
    switch (selector % 6)
    {
    case 0:
    {
        // A peer that is not running handles the datagram but sends nothing.
        static qnet::Peer peer;
        peer.SetMaximumIncomingConnections(2);
        peer.InjectDatagram(body, length, Loopback(4000));
        while (qnet::Packet* packet = peer.Receive())
            peer.DeallocatePacket(packet);
        break;
    }
    case 1:
    {
        static qnet::Peer peer;
        peer.RegisterRpc("__Fuzz", NoCall);
        peer.HandleRpcPacket(body, uint32_t(length), Loopback(4001));
        break;
    }
    case 2:
    {
        qnet::BitStream stream(body, length);
        ReadPass(stream, nullptr, nullptr, 0);
        break;
    }
    case 4:
    {
        // The traffic of a connected system, then the connection is dropped
        // so that the next input starts afresh.
        qnet::SystemAddress from = Loopback(4002);
        qnet::Peer& peer = ConnectedPeer(from);
        ForEachFramed(body, length, [&](const uint8_t* datagram, size_t n) { peer.InjectDatagram(datagram, n, from); });
        while (qnet::Packet* packet = peer.Receive())
            peer.DeallocatePacket(packet);
        peer.CloseConnection(from, false);
        break;
    }
    case 5:
    {
        if (length < 1)
            return 0;
        uint8_t role = body[0] % 3;
        ++body;
        --length;
        qnet::SystemAddress from = Loopback(4004);
        auto* manager = static_cast<NetworkManager*>(
            Object::CreateByClassID(kClassNetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        qnet::Peer& peer = manager->GetPeer();
        AddNetworkedObjects(*manager);
        // Before it starts, so that nothing this peer sends leaves it.
        peer.ApplyNetworkSimulator(qnet::NetworkSimulator{1.0, 0, 0, 1});
        if (role == 2)
        {
            manager->ConnectToSingleIP("127.0.0.1", from.port, 0, "");
            AcceptOutgoing(peer, from);
        }
        else
        {
            manager->SetUseProxy(role == 1);
            manager->SetProxyAddress("127.0.0.1", from.port);
            manager->InitializeServer(4, 0, false);
            if (role == 1)
                AcceptOutgoing(peer, from);
            else
                ConnectIncoming(peer, from);
        }
        manager->FrameHook(0);
        ForEachFramed(body, length, [&](const uint8_t* datagram, size_t n) {
            peer.InjectDatagram(datagram, n, from);
            manager->FrameHook(0);
        });
        RemoveNetworkedObjects(*manager);
        DestroyObjectNoChecks(manager);
        break;
    }
    default:
    {
        if (length < 2)
            return 0;
        size_t recordSize = size_t(body[0]) | size_t(body[1]) << 8;
        if (recordSize > length - 2)
            recordSize = length - 2;
        std::vector<uint8_t> newState;
        qnet::BitStream stream(body + 2 + recordSize, length - 2 - recordSize);
        ReadPass(stream, &newState, body + 2, uint32_t(recordSize));
        break;
    }
    }
    return 0;
}
