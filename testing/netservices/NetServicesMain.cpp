// qorta-net-services: loopback services of our own over the networking kit,
// one mode a run, for the networking tests. It prints its port as one JSON
// line and runs until its standard input closes.
//
//   qorta-net-services proxy    relays between proxied clients and servers:
//     a server registers with 136 and gets this service's port as its relay
//     port; a client's 132 names the server, and the client's messages reach
//     it as 135 (with the client's address); the server's 134 messages reach
//     the client; a client that leaves reaches the server as 135 + 19.
//
//   qorta-net-services facilitator    introduces peers by GUID: a peer's open
//     request (64, target GUID) gets 69 with the GUID when the target is not
//     connected here, else both get an introduction (65) with the other's
//     GUID and address, which their punch-through plug-ins turn into 74.
//
//   qorta-net-services tester <nat type>    a connection tester: a peer's NAT
//     type request (107) gets 108 with the type given here (any byte, so a
//     test can give a wrong one); 253 with a port (u32, network order) makes
//     it connect back to the sender's address on that port, answering 108
//     with type 0 (no NAT) when that connection is accepted and 254 when it
//     fails.
//
//   qorta-net-services master    a master server: one table per game type in
//     the kit's lightweight database form (update, remove, query; 79 for an
//     unknown table, 80 for any password); a new row is answered with 200
//     and its identifier. Rows hold four cells of its own, the host's cells
//     and the host's GUID. Lines on its standard input: "redirect <port>"
//     sends 201 (this host at that port, for both the master server and the
//     facilitator) and "message <text>" sends 202 to every connected system;
//     "overlong <text>" sends a 202 whose length claims more than it holds.
//
// It speaks the engine's session messages in the kit's format and poses as no
// outside service.
#include "platform/net/BitStream.h"
#include "platform/net/LightweightDatabaseClient.h"
#include "platform/net/NatPunchthroughClient.h"
#include "platform/net/NatTypeDetectionClient.h"
#include "platform/net/Peer.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
// Identifiers of the relay exchange, each carried in a packet's first byte. 136 serves both as the
// server's registration and as the answer to it. 131 is not accepted from the network here: the
// proxy writes it itself, as the message inside a 135 envelope.
const uint8_t kProxyClientInit = 132;
const uint8_t kRelayToServer = 133;
const uint8_t kRelayToClient = 134;
const uint8_t kProxyRelayed = 135;
const uint8_t kProxyServerInit = 136;
const uint8_t kRequestClientInit = 131;

// Polls with a zero timeout, so the service loops don't block here. Waiting input is read and
// thrown away, which is why RunMaster, which needs the lines, reads its input itself.
bool InputClosed()
{
    pollfd input{0, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both count as still open. A closed pipe makes poll
    // return a positive number even without data, so the read below gets to see the end.
    if (poll(&input, 1, 0) <= 0)
        return false;
    // At most 64 bytes go per call. With 200 bytes waiting, three calls empty most of it, the
    // fourth takes the rest, and the end is noticed on the fifth.
    char buffer[64];
    return read(0, buffer, sizeof(buffer)) <= 0;
}

// Messages built in a stream leave through here, reliable and ordered on channel 0. That order
// matters to the relay: a server gets a client's join before the messages that client sends
// afterwards.
void Forward(qnet::Peer& peer, const qnet::BitStream& stream, const qnet::SystemAddress& to)
{
    peer.Send(stream, qnet::kHighPriority, qnet::kReliableOrdered, 0, to, false);
}

// The relayed form for a server: 135, the client's address, the message.
void RelayToServer(qnet::Peer& peer, const qnet::SystemAddress& server, const qnet::SystemAddress& client,
                   const uint8_t* data, uint32_t length)
{
    qnet::BitStream out;
    out.Write<uint8_t>(kProxyRelayed);
    out.Write(client);
    out.WriteAlignedBytes(data, length);
    Forward(peer, out, server);
}

// Keeps two pieces of state: the addresses that registered as servers, and the one server each
// client joined. Data passes only between a client and the server it is paired with, so both relay
// directions look the sender up before they send.
int RunProxy(qnet::Peer& peer)
{
    std::set<qnet::SystemAddress> servers;
    std::map<qnet::SystemAddress, qnet::SystemAddress> clientServer; // client -> the server it joined
    while (!InputClosed())
    {
        while (qnet::Packet* packet = peer.Receive())
        {
            const qnet::SystemAddress from = packet->systemAddress;
            // An empty packet gets id 0, so its data is not read. The same guard stands in each of
            // the service loops.
            uint8_t id = packet->length > 0 ? packet->data[0] : 0;
            qnet::BitStream in(packet->data, packet->length);
            in.IgnoreBytes(1);
            if (id == kProxyServerInit)
            {
                // Registering twice changes nothing in the set and gets the same reply again.
                servers.insert(from);
                qnet::BitStream out;
                out.Write<uint8_t>(kProxyServerInit);
                out.Write<uint32_t>(1);
                // Clients and servers all talk to this one peer, so the relay port given to a
                // server is the peer's own port and is the same for every server.
                out.Write<uint16_t>(peer.GetBoundPort());
                Forward(peer, out, from);
            }
            else if (id == kProxyClientInit)
            {
                uint32_t version = 0;
                qnet::SystemAddress server;
                bool hasPassword = false;
                // The reads come first, so a short packet is refused before the server is looked
                // up. The version is read only to reach the fields behind it and is not compared.
                // A server that has not registered, or a request with a password, is refused too.
                // The refused client gets no packet, only a line on the error output.
                if (in.Read(version) && in.Read(server) && in.ReadBit(hasPassword) && servers.count(server) != 0 &&
                    !hasPassword)
                {
                    // A client has one server at a time: a second accepted request replaces the
                    // pair.
                    clientServer[from] = server;
                    // The join is 131 followed by the four bytes of the number 1, high byte first.
                    // It goes out under the client's address, in the same envelope as the client's
                    // later messages.
                    uint8_t join[5] = {kRequestClientInit, 0, 0, 0, 1};
                    RelayToServer(peer, server, from, join, sizeof(join));
                }
                else
                    fprintf(stderr, "proxy: refused a client init from %s\n", from.ToString().c_str());
            }
            else if (id == kRelayToServer || id == kRelayToClient)
            {
                qnet::SystemAddress target;
                // The header is the identifier and six bytes of address, so the message starts at
                // byte 7. A packet of 8 bytes relays one byte, and one of 7 has nothing to relay
                // and is dropped.
                if (packet->length > 7 && in.Read(target))
                {
                    // The count tests come before the lookups with brackets, which would otherwise
                    // add an empty entry for an unknown address. A message between systems that
                    // are not paired is dropped without an answer.
                    if (id == kRelayToServer && clientServer.count(from) != 0 && clientServer[from] == target)
                        RelayToServer(peer, target, from, packet->data + 7, packet->length - 7);
                    else if (id == kRelayToClient && servers.count(from) != 0 && clientServer.count(target) != 0 &&
                             clientServer[target] == from)
                        peer.Send(packet->data + 7, packet->length - 7, qnet::kHighPriority,
                                  qnet::kReliableOrdered, 0, target, false);
                }
            }
            else if (id == qnet::kIdDisconnectionNotification || id == qnet::kIdConnectionLost)
            {
                // The system that left may have been a client, a registered server or neither, so
                // both containers are checked.
                auto client = clientServer.find(from);
                if (client != clientServer.end())
                {
                    uint8_t left = qnet::kIdDisconnectionNotification;
                    // The entry still supplies the server's address here, so it can be erased only
                    // after this call.
                    RelayToServer(peer, client->second, from, &left, 1);
                    clientServer.erase(client);
                }
                servers.erase(from);
            }
            // The branches above read the packet's bytes in place, so it is released last. A
            // branch that skipped this line with a continue would leak the packet.
            peer.DeallocatePacket(packet);
        }
        // The pause comes once the queue is empty. Without it the loop would keep a processor core
        // busy, as nothing in it waits for input or packets.
        usleep(1000);
    }
    return 0;
}
// The last byte tells the two sides apart: 1 goes to the peer that asked, 0 to the peer it asked
// for.
void Introduce(qnet::Peer& peer, const qnet::SystemAddress& to, uint64_t otherGuid,
               const qnet::SystemAddress& other, bool asked)
{
    qnet::BitStream out;
    out.Write<uint8_t>(qnet::kIdNatIntroduction);
    out.Write<uint64_t>(otherGuid);
    out.Write(other);
    out.Write<uint8_t>(asked ? 1 : 0);
    Forward(peer, out, to);
}

int RunFacilitator(qnet::Peer& peer)
{
    // Connected peers by GUID, kept up to date by the connect and disconnect notices. A peer can
    // be found only while it is connected, and connecting again under the same GUID replaces the
    // old address.
    std::map<uint64_t, qnet::SystemAddress> peers;
    while (!InputClosed())
    {
        while (qnet::Packet* packet = peer.Receive())
        {
            uint8_t id = packet->length > 0 ? packet->data[0] : 0;
            if (id == qnet::kIdNewIncomingConnection)
                peers[packet->guid.g] = packet->systemAddress;
            else if (id == qnet::kIdDisconnectionNotification || id == qnet::kIdConnectionLost)
                peers.erase(packet->guid.g);
            else if (id == qnet::kIdNatOpenRequest)
            {
                qnet::BitStream in(packet->data, packet->length);
                in.IgnoreBytes(1);
                uint64_t target = 0;
                // A request too short to hold a GUID takes the same path as one for an unknown
                // peer.
                auto found = in.Read(target) ? peers.find(target) : peers.end();
                // A peer that asks for its own address is also told that the target is not
                // connected, as there is nobody to introduce it to.
                if (found == peers.end() || found->second == packet->systemAddress)
                {
                    qnet::BitStream out;
                    out.Write<uint8_t>(qnet::kIdNatTargetNotConnected);
                    out.Write<uint64_t>(target);
                    Forward(peer, out, packet->systemAddress);
                }
                else
                {
                    // When A asks for B, A receives B's GUID and address with 1, and B receives
                    // A's GUID and address with 0. Both must be sent, since each side needs the
                    // other's address to begin.
                    Introduce(peer, packet->systemAddress, target, found->second, true);
                    Introduce(peer, found->second, packet->guid.g, packet->systemAddress, false);
                }
            }
            peer.DeallocatePacket(packet);
        }
        usleep(1000);
    }
    return 0;
}
// The type goes out as it was given, without a range check, so the tester can report values that
// name no NAT type.
void SendNatType(qnet::Peer& peer, const qnet::SystemAddress& to, uint8_t type)
{
    uint8_t reply[2] = {qnet::kIdNatTypeDetectionResult, type};
    peer.Send(reply, sizeof(reply), qnet::kHighPriority, qnet::kReliableOrdered, 0, to, false);
}

int RunTester(qnet::Peer& peer, uint8_t natType)
{
    const uint8_t kTestPublicAddress = 253;
    const uint8_t kPortUnreachable = 254;
    // Keyed by the address that is dialled, because the outcome of a connection attempt arrives
    // under that address and not under the requester's.
    std::map<qnet::SystemAddress, qnet::SystemAddress> connectBacks; // target -> requester
    // Reports one outcome to the requester and forgets the attempt. A notice for an address with
    // no attempt on record is ignored, so a second notice for the same attempt sends nothing.
    auto answer = [&](const qnet::SystemAddress& target, bool reached) {
        auto found = connectBacks.find(target);
        if (found == connectBacks.end())
            return;
        if (reached)
            SendNatType(peer, found->second, 0);
        else
        {
            uint8_t unreachable = kPortUnreachable;
            peer.Send(&unreachable, 1, qnet::kHighPriority, qnet::kReliableOrdered, 0, found->second, false);
        }
        connectBacks.erase(found);
    };
    while (!InputClosed())
    {
        while (qnet::Packet* packet = peer.Receive())
        {
            const qnet::SystemAddress from = packet->systemAddress;
            uint8_t id = packet->length > 0 ? packet->data[0] : 0;
            if (id == qnet::kIdNatTypeDetectionRequest)
                SendNatType(peer, from, natType);
            else if (id == kTestPublicAddress && packet->length >= 5)
            {
                uint32_t port = 0;
                // Copied because the four bytes start at offset 1, where a direct 32-bit read
                // would be misaligned. Bytes 0, 0, 105, 135 give 105 * 256 + 135 = 27015 after the
                // conversion.
                memcpy(&port, packet->data + 1, 4);
                port = ntohl(port);
                // The requester's own host with the port it named in place of the one it sends
                // from.
                qnet::SystemAddress target = from;
                target.port = uint16_t(port);
                // Recorded before the attempt, so that a failure found at once can go through the
                // same answer as one reported later.
                connectBacks[target] = from;
                // The range test uses the full 32-bit value, because the target's port has already
                // been cut to 16 bits: 65537 would otherwise be dialled as port 1.
                if (port == 0 || port > 0xFFFF ||
                    !peer.Connect(target.ToString(false).c_str(), target.port, nullptr, 0, 4, 250))
                    answer(target, false);
            }
            else if (id == qnet::kIdConnectionRequestAccepted)
            {
                // Being accepted is all the test needs, so the connection is closed as soon as the
                // requester has its answer.
                answer(from, true);
                peer.CloseConnection(from, true);
            }
            else if (id == qnet::kIdConnectionAttemptFailed || id == qnet::kIdNoFreeIncomingConnections ||
                     id == qnet::kIdInvalidPassword || id == qnet::kIdAlreadyConnected ||
                     id == qnet::kIdConnectionBanned)
                answer(from, false);
            peer.DeallocatePacket(packet);
        }
        usleep(1000);
    }
    return 0;
}
// One host's entry. The owner is the address that sent it, and only a request from that address
// can change or remove the row. The cells are replaced as a whole by each update.
struct MasterRow
{
    qnet::SystemAddress owner;
    std::string guid;
    double lastUpdate = 0;
    std::vector<qnet::DatabaseNamedCell> cells;
};

// The column names are taken once, from the first update that carries cells. Rows are ordered by
// identifier, which is also their order in a query reply.
struct MasterTable
{
    std::vector<std::string> hostColumns; // the first row's cell names, in order
    std::map<uint32_t, MasterRow> rows;
};

void SendMasterText(qnet::Peer& peer, const qnet::SystemAddress& to, const std::string& text, uint32_t claimed)
{
    qnet::BitStream out;
    out.Write<uint8_t>(202);
    // The length written is the caller's claim, not the text's size: "message hi" claims 2,
    // "overlong hi" claims 102 with the same two bytes behind it.
    out.Write<uint32_t>(claimed);
    out.WriteAlignedBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    Forward(peer, out, to);
}

// Lays out four columns of the service's own, then the host's columns, then the GUID. With host
// columns "map" and "players" these are cells 4 and 5, and the GUID is cell 6.
void SendQueryReply(qnet::Peer& peer, const qnet::SystemAddress& to, const MasterTable& table)
{
    qnet::DatabaseTable reply;
    reply.columns = {{"_Row", qnet::kCellNumber},
                     {"_Last update", qnet::kCellNumber},
                     {"_System address", qnet::kCellText},
                     {"_System port", qnet::kCellNumber}};
    std::vector<std::string> names = table.hostColumns;
    for (const std::string& name : names)
    {
        // A column takes the type of the last filled cell of that name among the rows, and is a
        // number when no row has filled it.
        uint8_t type = qnet::kCellNumber;
        for (const auto& row : table.rows)
            for (const qnet::DatabaseNamedCell& named : row.second.cells)
                if (named.name == name && !named.cell.isEmpty)
                    type = named.cell.type;
        reply.columns.emplace_back(name, type);
    }
    reply.columns.emplace_back("GUID", qnet::kCellText);
    for (const auto& entry : table.rows)
    {
        qnet::DatabaseRow row;
        row.rowId = entry.first;
        // Every row gets a cell for every column, so a host that left one out still lines up with
        // the others.
        row.cells.resize(reply.columns.size());
        row.cells[0].SetNumber(entry.first);
        row.cells[1].SetNumber(entry.second.lastUpdate);
        row.cells[2].SetText(entry.second.owner.ToString(false));
        row.cells[3].SetNumber(entry.second.owner.port);
        // Cells are matched by name, so hosts may send them in different orders. A name that is
        // not among the table's columns stays in the row but does not appear in the reply. If a
        // row holds a name twice, the later cell wins.
        for (size_t c = 0; c < names.size(); ++c)
            for (const qnet::DatabaseNamedCell& named : entry.second.cells)
                if (named.name == names[c])
                    row.cells[4 + c] = named.cell;
        row.cells.back().SetText(entry.second.guid);
        reply.rows.push_back(row);
    }
    qnet::BitStream out;
    out.Write<uint8_t>(qnet::kIdDatabaseQueryReply);
    qnet::WriteDatabaseTable(out, reply);
    Forward(peer, out, to);
}

// Checks the header, then the refusals, then does one of query, remove or update. A request that
// cannot be read is dropped without an answer at any of these stages.
void HandleDatabaseRequest(qnet::Peer& peer, qnet::Packet& packet, std::map<std::string, MasterTable>& tables,
                           uint32_t& nextRow)
{
    const qnet::SystemAddress from = packet.systemAddress;
    qnet::BitStream in(packet.data, packet.length);
    qnet::DatabaseRequestHeader header;
    if (!qnet::ReadDatabaseRequestHeader(in, header))
        return;
    // Zero means accepted. The password is checked first, so a request with a password and an
    // unknown table gets the password refusal. An update may name an unknown table, because
    // updates are what create tables.
    uint8_t refusal = 0;
    if (!header.password.empty())
        refusal = qnet::kIdDatabaseIncorrectPassword;
    else if (header.id != qnet::kIdDatabaseUpdateRow && tables.count(header.table) == 0)
        refusal = qnet::kIdDatabaseUnknownTable;
    if (refusal != 0)
    {
        peer.Send(&refusal, 1, qnet::kHighPriority, qnet::kReliableOrdered, 0, from, false);
        return;
    }
    if (header.id == qnet::kIdDatabaseQueryTable)
    {
        // The table is known to exist by now, so the brackets don't create one.
        SendQueryReply(peer, from, tables[header.table]);
        return;
    }
    if (header.id == qnet::kIdDatabaseRemoveRow)
    {
        uint32_t rowId = 0;
        MasterTable& table = tables[header.table];
        auto found = in.Read(rowId) ? table.rows.find(rowId) : table.rows.end();
        // Only the owner can remove a row. A missing identifier, an unknown row and a row of
        // another host all leave the table as it is, with no answer.
        if (found != table.rows.end() && found->second.owner == from)
            table.rows.erase(found);
        return;
    }
    // The mode is read to reach the fields behind it and is not used.
    uint8_t mode = 0, hasRowId = 0;
    uint32_t rowId = 0;
    uint16_t count = 0;
    // Every cell takes at least 5 bytes, so a count the packet cannot hold is refused.
    if (!in.Read(mode) || !in.Read(hasRowId) || !in.Read(rowId) || !in.Read(count) ||
        count > in.GetNumberOfUnreadBits() / 8 / 5)
        return;
    // The limit on the count also bounds this allocation: with 12 bytes left, at most 2 cells are
    // accepted.
    std::vector<qnet::DatabaseNamedCell> cells(count);
    // All cells are read before any table is touched, so a packet that breaks off midway leaves
    // neither a new table nor a half-filled row.
    for (qnet::DatabaseNamedCell& named : cells)
    {
        uint8_t present = 0, type = 0;
        if (!qnet::ReadDatabaseString(in, named.name) || !in.Read(present))
            return;
        // A cell that is not present has no type or value in the packet and keeps its default
        // state.
        if (present != 0 && (!in.Read(type) || !qnet::ReadDatabaseValue(in, type, named.cell)))
            return;
    }
    MasterTable& table = tables[header.table];
    if (table.hostColumns.empty())
        for (const qnet::DatabaseNamedCell& named : cells)
            table.hostColumns.push_back(named.name);
    // An identifier counts only if the row exists and belongs to the sender. Naming another host's
    // row gives the sender a new row and leaves the other untouched.
    auto found = hasRowId != 0 ? table.rows.find(rowId) : table.rows.end();
    bool isNew = found == table.rows.end() || found->second.owner != from;
    // All tables share one counter, so an identifier is not handed out twice, even after its row
    // was removed.
    if (isNew)
        rowId = nextRow++;
    MasterRow& row = table.rows[rowId];
    row.owner = from;
    row.guid = packet.guid.ToString();
    row.lastUpdate = double(qnet::GetTimeMS()) / 1000.0;
    row.cells = cells;
    // Only a new row is answered. The host has to send this identifier with its next update, or
    // that update makes another row.
    if (isNew)
    {
        qnet::BitStream out;
        out.Write<uint8_t>(200);
        out.Write<uint32_t>(rowId);
        Forward(peer, out, from);
    }
}

// Each pass reads waiting input, runs the complete lines, then handles the packets. Lines act on
// the systems connected at that moment; one that connects later does not get an earlier message.
int RunMaster(qnet::Peer& peer)
{
    std::map<std::string, MasterTable> tables;
    std::set<qnet::SystemAddress> connected;
    uint32_t nextRow = 1;
    std::string input;
    for (;;)
    {
        pollfd wait{0, POLLIN, 0};
        if (poll(&wait, 1, 0) > 0)
        {
            char chunk[512];
            ssize_t got = read(0, chunk, sizeof(chunk));
            // The end of the input stops the service, and a last line without a line break is
            // dropped.
            if (got <= 0)
                return 0;
            input.append(chunk, size_t(got));
        }
        size_t end;
        // One read may bring several lines or only part of one, so complete lines are taken off
        // the front and the rest waits for the next read.
        while ((end = input.find('\n')) != std::string::npos)
        {
            std::string line = input.substr(0, end);
            input.erase(0, end + 1);
            // "message hello world" splits at its first space into "message" and "hello world".
            // Without a space the whole line is the command and the argument is empty.
            size_t space = line.find(' ');
            std::string command = line.substr(0, space);
            std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
            for (const qnet::SystemAddress& to : connected)
            {
                if (command == "redirect")
                {
                    qnet::SystemAddress target;
                    target.FromString("127.0.0.1", uint16_t(atoi(argument.c_str())));
                    qnet::BitStream out;
                    out.Write<uint8_t>(201);
                    out.Write(target);
                    out.Write(target);
                    Forward(peer, out, to);
                }
                else if (command == "message")
                    SendMasterText(peer, to, argument, uint32_t(argument.size()));
                else if (command == "overlong")
                    SendMasterText(peer, to, argument, uint32_t(argument.size() + 100));
            }
            // Printed once per line, after its sends, even when nobody is connected or the command
            // is unknown, so a test can wait for it.
            printf("{\"done\":\"%s\"}\n", command.c_str());
            fflush(stdout);
        }
        while (qnet::Packet* packet = peer.Receive())
        {
            uint8_t id = packet->length > 0 ? packet->data[0] : 0;
            if (id == qnet::kIdNewIncomingConnection)
                connected.insert(packet->systemAddress);
            else if (id == qnet::kIdDisconnectionNotification || id == qnet::kIdConnectionLost)
            {
                connected.erase(packet->systemAddress);
                // The port tells the test which of several systems on this one host has left.
                printf("{\"left\":%u}\n", unsigned(packet->systemAddress.port));
                fflush(stdout);
            }
            else if (id == qnet::kIdDatabaseUpdateRow || id == qnet::kIdDatabaseRemoveRow ||
                     id == qnet::kIdDatabaseQueryTable)
                HandleDatabaseRequest(peer, *packet, tables, nextRow);
            peer.DeallocatePacket(packet);
        }
        usleep(1000);
    }
}
} // namespace

int main(int argc, char** argv)
{
    // With the signal ignored, printing after the reader of the output has gone makes the write
    // fail instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    std::string mode = argc > 1 ? argv[1] : "";
    if ((mode != "proxy" && mode != "facilitator" && mode != "tester" && mode != "master") || (mode == "tester" && argc < 3))
    {
        fprintf(stderr, "usage: qorta-net-services proxy|facilitator|master|tester <nat type>\n");
        return 2;
    }
    qnet::Peer peer;
    if (!peer.Startup(64, 1, 0))
    {
        fprintf(stderr, "qorta-net-services: no socket\n");
        return 1;
    }
    peer.SetMaximumIncomingConnections(64);
    // The port is read back from the started peer. The flush is needed because output to a pipe is
    // held in a buffer, and a test waiting for the port would see nothing.
    printf("{\"mode\":\"%s\",\"port\":%u}\n", mode.c_str(), unsigned(peer.GetBoundPort()));
    fflush(stdout);
    if (mode == "master")
        return RunMaster(peer);
    // The argument is cut to one byte, so 300 becomes 44, and text that is not a number becomes 0.
    if (mode == "tester")
        return RunTester(peer, uint8_t(atoi(argv[2])));
    return mode == "proxy" ? RunProxy(peer) : RunFacilitator(peer);
}
