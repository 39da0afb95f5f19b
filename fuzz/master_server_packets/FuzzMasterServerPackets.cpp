// What a master server and a NAT type detection server send: the kit's
// database table form on its own, the master-server messages as the
// master-server interface handles them (host-list replies, identifiers,
// texts, redirects and the connection notices; no game type is ever set here,
// so a followed redirect queries nothing and nothing is sent), and a
// detection result through its plug-in. The first byte picks the reader.
//
// Seeds: host tables written by the kit's own table writer, and the
// identifier and text messages as our master server writes them.
#include "fuzz/FuzzProcess.h"
#include "platform/net/BitStream.h"
#include "platform/net/LightweightDatabaseClient.h"
#include "platform/net/NatTypeDetectionClient.h"
#include "platform/net/Peer.h"
#include "runtime/network/MasterServerInterface.h"
#include "runtime/scene/object/Object.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string Bytes(const qnet::BitStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetNumberOfBytesUsed());
}

std::string HostTable(size_t ipBytes)
{
    qnet::DatabaseTable table;
    const char* names[] = {"_Row", "_Last update", "_System address", "_System port", "NAT", "Game name",
                           "Connected players", "Player limit", "Password protected", "IP address", "Port",
                           "Comment", "GUID"};
    for (const char* name : names)
        table.columns.emplace_back(name, qnet::kCellNumber);
    qnet::DatabaseRow row;
    row.rowId = 7;
    row.cells.resize(13);
    for (int i : {0, 1, 3, 4, 6, 7, 8, 10})
        row.cells[size_t(i)].SetNumber(i);
    row.cells[2].SetText("127.0.0.1");
    row.cells[5].SetText("Game");
    std::vector<uint8_t> ip(ipBytes, 0);
    memcpy(ip.data(), "10.0.0.1", 8);
    row.cells[9].SetBytes(ip.data(), ip.size());
    row.cells[11].SetText("comment");
    row.cells[12].SetText("123456");
    table.rows.push_back(row);
    table.rows.push_back(row);
    qnet::BitStream out;
    qnet::WriteDatabaseTable(out, table);
    return Bytes(out);
}

MasterServerInterface& Master()
{
    static MasterServerInterface* master = static_cast<MasterServerInterface*>(
        Object::CreateByClassID(kClassMasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
    return *master;
}
} // namespace

void RegisterFuzzTargetClasses() {}

void WriteFuzzSeeds()
{
    FuzzSeeds::Add("table", std::string(1, '\0') + HostTable(16));
    FuzzSeeds::Add("host-list", std::string(1, '\1') + char(qnet::kIdDatabaseQueryReply) + HostTable(32));
    FuzzSeeds::Add("host-list-ip20", std::string(1, '\1') + char(qnet::kIdDatabaseQueryReply) + HostTable(20));
    qnet::BitStream identifier;
    identifier.Write<uint8_t>(kMasterRegistrationAccepted);
    identifier.Write<uint32_t>(42);
    FuzzSeeds::Add("identifier", std::string(1, '\1') + Bytes(identifier));
    qnet::BitStream text;
    text.Write<uint8_t>(kMasterTextMessage);
    text.Write<uint32_t>(5);
    text.WriteAlignedBytes(reinterpret_cast<const uint8_t*>("hello"), 5);
    FuzzSeeds::Add("text", std::string(1, '\1') + Bytes(text));
    qnet::BitStream redirect;
    redirect.Write<uint8_t>(kMasterRedirect);
    qnet::SystemAddress to;
    to.FromString("127.0.0.1", 23466);
    redirect.Write(to);
    to.port = 50005;
    redirect.Write(to);
    FuzzSeeds::Add("redirect", std::string(1, '\1') + Bytes(redirect));
    FuzzSeeds::Add("nat-type", std::string("\2") + char(qnet::kIdNatTypeDetectionResult) + '\3');
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    uint8_t selector = data[0];
    std::vector<uint8_t> body(data + 1, data + size);
    switch (selector % 3)
    {
    case 0:
    {
        qnet::BitStream in(body.data(), uint32_t(body.size()));
        qnet::DatabaseTable table;
        qnet::ReadDatabaseTable(in, table);
        return 0;
    }
    case 1:
    {
        if (body.empty())
            return 0;
        qnet::Packet packet;
        packet.data = body.data();
        packet.length = uint32_t(body.size());
        packet.bitSize = packet.length * 8;
        Master().ProcessPacket(packet);
        Master().ClearHostList();
        packet.data = nullptr;
        return 0;
    }
    default:
    {
        qnet::Peer peer;
        qnet::NatTypeDetectionClient detection;
        qnet::SystemAddress server;
        server.FromString("127.0.0.1", 1);
        detection.SetServer(server);
        qnet::Packet packet;
        packet.data = body.data();
        packet.length = uint32_t(body.size());
        packet.systemAddress = server;
        detection.OnReceive(peer, packet);
        packet.data = nullptr;
        return 0;
    }
    }
}
