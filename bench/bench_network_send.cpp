// One state send pass of the network manager: 200 moving ReliableDelta
// Transform views to 8 players over loopback, against packing the same 200
// states once with the packer and calling the kit's send per player directly.
// Both sides move the same transforms; the players drain what arrives after
// each pass, in both sides' share.
#include "bench/support/BenchScene.h"
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchInTurn.h"
#include "platform/net/Peer.h"
#include "runtime/network/BitstreamPacker.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/network/NetworkView.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
const int kViews = 200;
const int kPlayers = 8;

struct Session
{
    NetworkManager* manager = nullptr;
    std::vector<std::unique_ptr<qnet::Peer>> players;
    std::vector<NetworkView*> views;
    std::vector<Transform*> transforms;
    // The baseline's own records and stream.
    std::vector<std::vector<uint8_t>> previous = std::vector<std::vector<uint8_t>>(kViews);
    std::vector<std::vector<uint8_t>> next = std::vector<std::vector<uint8_t>>(kViews);
    qnet::BitStream packet;
    int frame = 0;

    void Drain()
    {
        for (auto& player : players)
            while (qnet::Packet* p = player->Receive())
                player->DeallocatePacket(p);
    }
    void Move()
    {
        ++frame;
        for (Transform* t : transforms)
        {
            Vector3f p = t->GetLocalPosition();
            t->SetLocalPosition(Vector3f(p.x + 0.01f, p.y, p.z));
        }
    }
};

Session& TheSession()
{
    static Session* session = [] {
        auto* s = new Session;
        RegisterSceneClasses();
        RegisterClass_NetworkManager();
        RegisterClass_NetworkView();
        FinishBenchClassSetUp();
        s->manager = static_cast<NetworkManager*>(
            Object::CreateByClassID(kClassNetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetNetworkViewManagerOverride(s->manager);
        s->manager->SetSendRate(0);
        s->manager->InitializeServer(kPlayers, 0, false);
        qnet::SystemAddress server;
        server.FromString("127.0.0.1", uint16_t(s->manager->GetLocalPort()));
        const uint8_t join[] = {kNetRequestClientInit, 0, 0, 0, 1};
        for (int i = 0; i < kPlayers; ++i)
        {
            auto player = std::make_unique<qnet::Peer>();
            player->Startup(2, 1, 0);
            player->Connect("127.0.0.1", server.port, nullptr, 0);
            while (!player->IsConnected(server))
            {
                s->manager->FrameHook(0);
                qnet::SleepMS(1);
            }
            player->Send(join, sizeof(join), qnet::kHighPriority, qnet::kReliableOrdered, 0, server, false);
            while (s->manager->GetConnectionCount() < i + 1)
            {
                s->manager->FrameHook(0);
                qnet::SleepMS(1);
            }
            s->players.push_back(std::move(player));
        }
        for (int i = 0; i < kViews; ++i)
        {
            Qorta::GameObject* object = NewGameObjectWithComponents("view", "Transform", "NetworkView", nullptr);
            auto* view = static_cast<NetworkView*>(object->FindComponentExactClass(kClassNetworkView));
            view->SetViewID(NetworkViewID::MakeSceneID(uint32_t(i + 1)));
            s->views.push_back(view);
            s->transforms.push_back(static_cast<Transform*>(object->FindComponentDerivedFrom(kClassTransform)));
        }
        return s;
    }();
    return *session;
}

void EnginePass(Session& s)
{
    s.Move();
    s.manager->SendStates();
    s.Drain();
}

void PlainPass(Session& s)
{
    s.Move();
    qnet::Peer& peer = s.manager->GetPeer();
    const std::vector<PlayerRecord>& players = s.manager->GetPlayers();
    for (int i = 0; i < kViews; ++i)
    {
        s.packet.Reset();
        s.packet.Write<uint8_t>(qnet::kIdTimestamp);
        s.packet.Write<uint64_t>(qnet::GetTimeMS());
        s.packet.Write<uint8_t>(kNetStateUpdate);
        s.views[i]->GetViewID().Write(s.packet);
        Vector3f position = s.transforms[i]->GetLocalPosition();
        Quaternionf rotation = s.transforms[i]->GetLocalRotation();
        Vector3f scale = s.transforms[i]->GetLocalScale();
        BitstreamPacker packer(s.packet, &s.next[i], s.previous[i].data(), uint32_t(s.previous[i].size()), false);
        packer.Serialize(position, 0.00001f);
        packer.Serialize(rotation, 0.0001f);
        packer.Serialize(scale, 0.00001f);
        for (const PlayerRecord& player : players)
            peer.Send(s.packet, qnet::kHighPriority, qnet::kReliableOrdered, 0, player.m_Address, false);
        s.previous[i].swap(s.next[i]);
    }
    s.Drain();
}

// Allocations are counted on this thread only: the kit's peers receive (and
// allocate their packets) on threads of their own, and draining here frees
// without allocating, so each side's count is what its pass allocates itself.
// The kit reuses the records of acknowledged messages; a pass that starts
// while the players' acknowledgements of earlier passes are still on their
// way (a loaded machine) makes new ones, on either side, so the median pass
// is the steady one and the mean shows those bursts.
void BM_SendPass200ViewsTo8Players(benchmark::State& state)
{
    Session& s = TheSession();
    // Warm-up: initial states go out, records and streams settle.
    for (int i = 0; i < 8; ++i)
    {
        EnginePass(s);
        PlainPass(s);
    }
    std::vector<double> engineAllocations, plainAllocations;
    BenchTurnTimes times = TimeInTurn<false>(
        state,
        [&] {
            const uint64_t before = ThreadAllocationCount();
            EnginePass(s);
            engineAllocations.push_back(double(ThreadAllocationCount() - before));
        },
        [&] {
            const uint64_t before = ThreadAllocationCount();
            PlainPass(s);
            plainAllocations.push_back(double(ThreadAllocationCount() - before));
        });
    if (times.first.empty())
        return;
    auto mean = [](const std::vector<double>& values) {
        double sum = 0.0;
        for (double value : values)
            sum += value;
        return sum / double(values.size());
    };
    const double engineMedian = BenchMedian(times.first), plainMedian = BenchMedian(times.second);
    state.counters["runtime us"] = engineMedian * 1e6;
    state.counters["plain us"] = plainMedian * 1e6;
    state.counters["runtime / plain"] = engineMedian / plainMedian;
    state.counters["allocations mean"] = mean(engineAllocations);
    state.counters["plain allocations mean"] = mean(plainAllocations);
    state.counters["allocations_per_pass"] = BenchMedian(engineAllocations);
    state.counters["plain allocations_per_pass"] = BenchMedian(plainAllocations);
}
} // namespace

BENCHMARK(BM_SendPass200ViewsTo8Players)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
