// What arrives from other peers: the kit's datagrams (handshake, data, acks,
// pings) from a stranger and as a run from a connected system, remote-call
// packets, and the state packer's delta and plain reads with view identifiers
// and strings. The first byte picks the reader.
//
// Seeds: the datagrams two kit peers really exchange while connecting and
// sending, a remote call as the kit writes it, and packer passes.
#include "fuzz/FuzzProcess.h"
#include "platform/net/Peer.h"
#include "runtime/network/BitstreamPacker.h"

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

// Datagram types of the kit's wire format (docs/architecture.md).
const uint8_t kOpenRequest = 0xA1, kAuth = 0xA3, kData = 0xA8;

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

// A running peer whose replies the simulator drops, with `from` connected to
// it (no password, so any proof passes), for the traffic of a connected system.
qnet::Peer& ConnectedPeer(const qnet::SystemAddress& from)
{
    static qnet::Peer* peer = [] {
        auto* p = new qnet::Peer;
        p->Startup(4, 1, 0);
        p->SetMaximumIncomingConnections(4);
        p->ApplyNetworkSimulator(qnet::NetworkSimulator{1.0, 0, 0, 1});
        return p;
    }();
    qnet::BitStream open;
    open.Write<uint8_t>(kOpenRequest);
    open.Write<uint32_t>(0x514E4554);
    open.Write<uint8_t>(1);
    open.Write<uint64_t>(42);
    peer->InjectDatagram(open.GetData(), open.GetNumberOfBytesUsed(), from);
    qnet::BitStream auth;
    auth.Write<uint8_t>(kAuth);
    auth.Write<uint64_t>(42);
    uint8_t proof[32] = {};
    auth.WriteBits(proof, 256);
    auth.Write<uint64_t>(0);
    peer->InjectDatagram(auth.GetData(), auth.GetNumberOfBytesUsed(), from);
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
    switch (selector % 5)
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
        while (length >= 2)
        {
            size_t n = size_t(body[0]) | size_t(body[1]) << 8;
            body += 2;
            length -= 2;
            if (n > length)
                n = length;
            peer.InjectDatagram(body, n, from);
            body += n;
            length -= n;
        }
        while (qnet::Packet* packet = peer.Receive())
            peer.DeallocatePacket(packet);
        peer.CloseConnection(from, false);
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
