// What arrives from other peers: the kit's datagrams (handshake, data, acks,
// pings), remote-call packets, and the state packer's delta and plain reads
// with view identifiers and strings. The first byte picks the reader.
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
    for (qnet::Peer* peer : {&server, &client})
        for (const auto& datagram : peer->TakeCapturedDatagrams())
            FuzzSeeds::Add("datagram" + std::to_string(n++), std::string(1, '\0') + std::string(datagram.begin(), datagram.end()));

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
    switch (selector % 4)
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
