/*
 * Registers this peer's game as a row in a master server's table and fetches the list of other
 * hosts from it. Registration travels over the session's peer, host queries over a separate peer
 * owned here. Both are asynchronous: without a connection, a request stores its arguments, starts
 * connecting and sets a pending flag, and ProcessPacket repeats the request once the connection is
 * accepted. FrameHook resends a changed row at intervals, drains the query peer and shuts it down
 * when idle. The two flows share the master server address and the game type.
 */
#include "runtime/network/MasterServerInterface.h"

#include "platform/net/BitStream.h"
#include "runtime/core/log/Log.h"
#include "runtime/network/ConnectionTester.h"
#include "runtime/network/LocalAddresses.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageIdentifier.h"

#include <arpa/inet.h>

#include <cmath>
#include <cstring>

extern MessageIdentifier kFailedToConnectToMasterServer;
extern MessageIdentifier kDisconnectedFromMasterServer;
extern MessageIdentifier kMasterServerEvent;

namespace
{
const uint16_t kDefaultMasterServerPort = 23466;
const char* const kCannotResolveMaster =
    "Cannot resolve master server address, you must be connected to the internet before using it or set the address "
    "to something accessible to you.";
std::string gDefaultMasterHost;

// The host row's cells, in their order.
enum HostCell
{
    kCellNat,
    kCellGameName,
    kCellConnectedPlayers,
    kCellPlayerLimit,
    kCellPasswordProtected,
    kCellIPAddress,
    kCellPort,
    kCellComment,
    kHostCellCount,
};
// Indexed by HostCell, so the names must stay in the enum's order. Both the constructor and
// RebuildHostCells copy them by index.
const char* const kHostCellNames[kHostCellCount] = {"NAT",  "Game name", "Connected players", "Player limit",
                                                    "Password protected", "IP address", "Port", "Comment"};
// In a host-list row, the host's cells start after the master server's own.
const size_t kFirstHostCell = 4;
// The cell right after the host's own: 4 leading cells plus the 8 of HostCell gives index 12. A
// cell added to the enum moves it.
const size_t kGuidCell = 12;

NetworkManager* Session()
{
    return NetworkManagerInstance();
}

// The arguments are evaluated only when a session exists. The do/while wrapper makes a use one
// statement, so it can stand in an unbraced if.
#define QORTA_SESSION_LOG(function, ...)       \
    do                                         \
    {                                          \
        if (NetworkManager* s = Session())     \
            s->function(__VA_ARGS__);          \
    } while (0)

// An ip of 0 means that no master server is set. IsFrom then matches no sender, and FillInAddress
// reports failure if resolving leaves it so.
qnet::SystemAddress NoMasterHost()
{
    qnet::SystemAddress address;
    address.ip = 0;
    address.port = kDefaultMasterServerPort;
    return address;
}

bool NumberCell(const qnet::DatabaseCell* cell, double& value)
{
    // The isfinite test matters to CountCell: a NaN would compare false against both of its bounds
    // and reach the int cast.
    if (cell == nullptr || cell->isEmpty || cell->type != qnet::kCellNumber || !std::isfinite(cell->number))
        return false;
    value = cell->number;
    return true;
}

// A count or flag cell: a finite whole number in [0, INT32_MAX].
bool CountCell(const qnet::DatabaseCell* cell, int& value)
{
    double number = 0;
    if (!NumberCell(cell, number) || number < 0 || number > 2147483647.0)
        return false;
    // The range check above comes first because casting a double outside int's range is undefined.
    // On failure value is left untouched, so callers keep their default.
    value = int(number);
    return true;
}

// Where a redirect may send this peer: a unicast address with a port. A
// master server off this machine may not point it at this machine's own
// services either; a loopback master server (a local test) may.
bool IsRedirectTarget(const qnet::SystemAddress& target, const qnet::SystemAddress& current)
{
    uint32_t a = ntohl(target.ip);
    auto isLoopback = [](uint32_t hostOrder) { return (hostOrder >> 24) == 127; };
    if (target.port == 0 || (a >> 24) == 0 || (a >> 28) >= 14) // this network, multicast, reserved, broadcast
        return false;
    return !isLoopback(a) || isLoopback(ntohl(current.ip));
}

bool TextCell(const qnet::DatabaseCell* cell, std::string& value)
{
    if (cell == nullptr || cell->isEmpty || cell->type != qnet::kCellText)
        return false;
    value = cell->text;
    return true;
}
} // namespace

// Null when the slot is empty or its manager is of another type, so callers must check.
MasterServerInterface* MasterServerInterfaceInstance()
{
    return dynamic_cast<MasterServerInterface*>(GlobalManagerAt(kMasterServerInterfaceSlot));
}

void MasterServerInterface::SetDefaultHost(const std::string& host)
{
    gDefaultMasterHost = host;
}

MasterServerInterface::MasterServerInterface(MemoryLabel label, int creationMode)
    : GlobalGameManager(label, creationMode),
      m_QueryPeer(std::make_unique<qnet::Peer>()),
      m_QueryClient(std::make_unique<qnet::LightweightDatabaseClient>()),
      m_RegistrationClient(std::make_unique<qnet::LightweightDatabaseClient>()),
      m_MasterServerAddress(NoMasterHost()),
      m_HostCells(kHostCellCount)
{
    for (int i = 0; i < kHostCellCount; ++i)
        m_HostCells[i].name = kHostCellNames[i];
    // Starts the idle clock that FrameHook measures its 20 seconds against.
    m_LastQueryTime = NetworkTimeNow();
}

MasterServerInterface::~MasterServerInterface()
{
    // The session's peer was given a raw pointer to the registration client, which this object
    // owns, so it must be detached before the client is destroyed.
    if (NetworkManager* session = Session())
        session->GetPeer().DetachPlugin(m_RegistrationClient.get());
    m_QueryPeer->DetachPlugin(m_QueryClient.get());
    // Destroys the query peer before the members go, so it cannot outlive its client whatever
    // order they are declared in.
    m_QueryPeer.reset();
}

void MasterServerInterface::RegisterClass()
{
    RegisterClassWithBase(kClassMasterServerInterface, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          "MasterServerInterface", sizeof(MasterServerInterface),
                          ProduceObject<MasterServerInterface>, false);
}

void RegisterClass_MasterServerInterface()
{
    RegisterClassCallbacks(kClassMasterServerInterface, MasterServerInterface::RegisterClass, nullptr, nullptr,
                           nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)

bool MasterServerInterface::SetIPAddress(const std::string& host)
{
    // Parsing works on a copy, so a host that cannot be resolved leaves the current address as it
    // was.
    qnet::SystemAddress next = m_MasterServerAddress;
    if (!next.FromString(host.c_str(), m_MasterServerAddress.port))
    {
        LogStringFormat(kLogModeError, 0, "Cannot resolve master server address %s", host.c_str());
        return false;
    }
    m_MasterServerAddress = next;
    return true;
}

void MasterServerInterface::SetPort(int port)
{
    // Checked before the narrowing cast, which would wrap: 70000 would become port 4464.
    if (port < 0 || port > 0xFFFF)
    {
        LogStringFormat(kLogModeError, 0, "%d is not a port for the master server", port);
        return;
    }
    m_MasterServerAddress.port = uint16_t(port);
}

bool MasterServerInterface::IsFrom(const qnet::SystemAddress& sender) const
{
    // The ip test comes first so that an unset address never counts as a match, even for a sender
    // that equals it.
    return m_MasterServerAddress.ip != 0 && !m_MasterServerAddress.IsUnassigned() && sender == m_MasterServerAddress;
}

bool MasterServerInterface::FillInAddress()
{
    ResolveDefaultHostAddress(m_MasterServerAddress, gDefaultMasterHost, kCannotResolveMaster);
    return m_MasterServerAddress.ip != 0;
}

// True means that the session's peer is connected now. Starting an attempt also returns false, but
// with m_PendingRegistration set, so callers simply return and the accepted case in ProcessPacket
// calls RegisterHost later. Without a session or a resolved address it returns false and leaves
// the flag alone.
bool MasterServerInterface::EnsureSessionConnected()
{
    NetworkManager* session = Session();
    if (session == nullptr || !FillInAddress())
        return false;
    qnet::Peer& peer = session->GetPeer();
    if (peer.IsActive() && peer.IsConnected(m_MasterServerAddress))
        return true;
    if (!peer.Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, nullptr, 0, 12,
                      500))
    {
        LogString(kLogModeError, "Internal error while attempting to connect to master server\n");
        SendNetworkScriptMessage(kFailedToConnectToMasterServer, kConnectNoDirectConnection);
        return false;
    }
    session->InfoLog("Attempting to connect to master server at %s:%d", m_MasterServerAddress.ToString(false).c_str(),
                     int(m_MasterServerAddress.port));
    m_PendingRegistration = true;
    return false;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    double now = NetworkTimeNow();
    // Ignores calls while an attempt runs or within two seconds of the last row sent. After a row
    // at 10.0, a call at 11.5 returns here and one at 12.0 goes on.
    if (m_PendingRegistration || (m_SentRegistration && now - m_LastUpdateTime < 2.0))
        return;
    NetworkManager* session = Session();
    // The checks run to the end before giving up, so a call with both an empty type and an empty
    // name reports both events.
    bool refused = false;
    if (gameType.empty())
    {
        LogString(kLogModeError, "Empty game type given during host registration, aborting");
        SendNetworkScriptMessage(kMasterServerEvent, kRegistrationFailedGameType);
        refused = true;
    }
    if (gameName.empty())
    {
        LogString(kLogModeError, "Empty game name given during host registration, aborting");
        SendNetworkScriptMessage(kMasterServerEvent, kRegistrationFailedGameName);
        refused = true;
    }
    // The null test comes first, and a null session sets refused, which is why session can be used
    // freely after the return below.
    if (session == nullptr || session->GetLocalPort() == 0)
    {
        LogString(kLogModeError, "It's not possible to register a host until it is running.");
        SendNetworkScriptMessage(kMasterServerEvent, kRegistrationFailedNoServer);
        refused = true;
    }
    if (refused)
        return;
    // Stored before connecting, because the accepted case reads these members to repeat the call
    // when the connection is not up yet.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    // The registration client is attached only here; the destructor and, on a server,
    // UnregisterHost take it off again.
    session->GetPeer().AttachPlugin(m_RegistrationClient.get());
    if (!EnsureSessionConnected())
        return;
    // The result is ignored on purpose of sending in any case: an explicit registration goes out
    // even when no cell changed, unlike SendHostUpdate.
    RebuildHostCells();
    m_LastUpdateTime = now;
    m_SentRegistration = true;
    // No row identifier is passed here, only false and 0. The master server's reply brings one,
    // and later updates name the row by it.
    m_RegistrationClient->UpdateRow(session->GetPeer(), m_GameType, m_ProtocolVersion, "",
                                    qnet::kDatabaseUpdateModeCreateOrUpdate, false, 0, m_HostCells, m_MasterServerAddress,
                                    false);
    session->FullLog("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, "
                     "%d, %s, \"%s\"",
                     session->GetUseNat() ? "" : "non-", m_GameName.c_str(),
                     int(m_HostCells[kCellConnectedPlayers].cell.number), int(m_HostCells[kCellPlayerLimit].cell.number),
                     session->HasIncomingPassword() ? "password protected" : "not password protected",
                     m_Comment.c_str());
    m_Registered = true;
}

void MasterServerInterface::SendHostUpdate()
{
    NetworkManager* session = Session();
    // The order matters. RebuildHostCells stores the new cells when it returns true, so running it
    // before the connection is known to be up would record a change as sent, and later updates
    // would find nothing new.
    if (session == nullptr || !EnsureSessionConnected() || !RebuildHostCells())
        return;
    m_LastUpdateTime = NetworkTimeNow();
    m_SentRegistration = true;
    // All bits set means that the master server has not assigned an identifier, so the update goes
    // out without one.
    bool hasIdentifier = m_Identifier != 0xFFFFFFFFu;
    m_RegistrationClient->UpdateRow(session->GetPeer(), m_GameType, m_ProtocolVersion, "",
                                    qnet::kDatabaseUpdateModeCreateOrUpdate, hasIdentifier, m_Identifier, m_HostCells,
                                    m_MasterServerAddress, false);
    if (hasIdentifier)
        session->InfoLog("Sent host update to master server with identifier %d", int(m_Identifier));
    else
        session->InfoLog("Sent new host update to master server");
    m_Registered = true;
}

// Builds a fresh row from the session's state and compares it with the stored one. True means that
// the row changed and was stored; false means that it is the same or that there is no session.
bool MasterServerInterface::RebuildHostCells()
{
    NetworkManager* session = Session();
    if (session == nullptr)
        return false;
    char addresses[kMaxLocalIPv4Addresses * kLocalIPv4SlotSize];
    int count = GetLocalIPv4Addresses(addresses);
    if (count == 0)
        LogString(kLogModeError, "Could not retrieve internal IP address. Host registration failed.");
    // A host that is not dedicated also plays, so it counts itself: 3 connections are listed as 4
    // players, and the limit grows by one as well.
    int extra = m_DedicatedServer ? 0 : 1;
    std::vector<qnet::DatabaseNamedCell> next(kHostCellCount);
    for (int i = 0; i < kHostCellCount; ++i)
        next[i].name = kHostCellNames[i];
    next[kCellNat].cell.SetNumber(session->GetUseNat() ? 1 : 0);
    next[kCellGameName].cell.SetText(m_GameName);
    next[kCellConnectedPlayers].cell.SetNumber(session->GetConnectionCount() + extra);
    next[kCellPlayerLimit].cell.SetNumber(session->GetMaxConnections() + extra);
    next[kCellPasswordProtected].cell.SetNumber(session->HasIncomingPassword() ? 1 : 0);
    // Only the filled slots are sent, so two addresses make 32 bytes. ReadHostList cuts them apart
    // by the same slot size.
    next[kCellIPAddress].cell.SetBytes(reinterpret_cast<const uint8_t*>(addresses), size_t(count) * kLocalIPv4SlotSize);
    next[kCellPort].cell.SetNumber(session->GetLocalPort());
    next[kCellComment].cell.SetText(m_Comment);
    // A row without a stored address counts as changed whatever its other cells hold. This covers
    // the first build and the redirect case, which clears the address cell to force a send.
    bool unchanged = !m_HostCells[kCellIPAddress].cell.isEmpty && !m_HostCells[kCellIPAddress].cell.bytes.empty();
    for (int i = 0; i < kHostCellCount && unchanged; ++i)
        unchanged = m_HostCells[i].cell == next[i].cell;
    if (unchanged)
        return false;
    m_HostCells = next;
    return true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* session = Session())
    {
        qnet::Peer& peer = session->GetPeer();
        // IsFrom is given our own address here, so it only tests that one is set. A row can be
        // removed only by its identifier, so without one nothing is sent.
        if (peer.IsActive() && IsFrom(m_MasterServerAddress) && peer.IsConnected(m_MasterServerAddress) &&
            m_Identifier != 0xFFFFFFFFu)
            m_RegistrationClient->RemoveRow(peer, m_GameType, m_ProtocolVersion, "", m_Identifier,
                                            m_MasterServerAddress, false);
        // Comes after the removal above, which still goes through this client and peer.
        if (session->GetIsServer())
            peer.DetachPlugin(m_RegistrationClient.get());
    }
    // Runs without a session too, so the local registration state is dropped even when the master
    // server could not be told.
    m_Identifier = 0xFFFFFFFFu;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

void MasterServerInterface::OnSessionDisconnect()
{
    UnregisterHost();
    ShutdownQueryPeer(200);
}

void MasterServerInterface::ShutdownQueryPeer(uint32_t blockMs)
{
    if (m_QueryPeer->IsActive())
        m_QueryPeer->Shutdown(blockMs, 0, qnet::kLowPriority);
    // Detached even if the peer was not running. RequestHostList attaches the client again before
    // it connects.
    m_QueryPeer->DetachPlugin(m_QueryClient.get());
}

void MasterServerInterface::RequestHostList(const std::string& gameType)
{
    // Set before any early return, so even a request that does nothing postpones FrameHook's idle
    // shutdown.
    m_LastQueryTime = NetworkTimeNow();
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        LogString(kLogModeError, "Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    // Kept for later steps: the accepted and redirect cases repeat the query with it, and
    // ReadHostList labels each host with it, since it takes no type from the row.
    m_GameType = gameType;
    if (!FillInAddress())
        return;
    // With a connection up the query goes out at once and no pending flag is needed.
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
    {
        m_QueryClient->QueryTable(*m_QueryPeer, m_GameType, m_ProtocolVersion, "", m_MasterServerAddress, false);
        return;
    }
    // The peer may still run from an earlier query, so it is started only when inactive.
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 30, 0))
    {
        SendNetworkScriptMessage(kFailedToConnectToMasterServer, kConnectPeerFailed);
        return;
    }
    m_QueryPeer->AttachPlugin(m_QueryClient.get());
    if (!m_QueryPeer->Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, nullptr, 0,
                              12, 500))
    {
        if (m_QueryPeer->NumberOfConnections() >= m_QueryPeer->GetMaximumNumberOfPeers())
            LogString(kLogModeError, "Internal error while connecting to master server. Too many connected peers.");
        else
        {
            LogString(kLogModeError, "Internal error while attempting to connect to master server.");
            SendNetworkScriptMessage(kFailedToConnectToMasterServer, kConnectRefused);
        }
        // No connection attempt runs, so nothing would ever clear a pending
        // query and every later query would do nothing.
        return;
    }
    // Set only once an attempt is under way. The accepted case clears it and repeats the request;
    // the failure and disconnect cases clear it so that new requests can start.
    m_PendingQuery = true;
}

// Replaces the whole host list with the reply's rows. A table that cannot be read leaves the list
// empty, and ProcessPacket announces the list in either case.
void MasterServerInterface::ReadHostList(qnet::Packet& packet)
{
    m_HostList.clear();
    qnet::BitStream in(packet.data, packet.length);
    // Skips the message id that ProcessPacket has already switched on.
    in.IgnoreBytes(1);
    qnet::DatabaseTable table;
    if (!qnet::ReadDatabaseTable(in, table))
    {
        LogString(kLogModeError, "Received malformed data in the host list from the master server\n");
        return;
    }
    // A reply's malformed rows are logged once, however many it holds.
    bool malformedLogged = false;
    for (const qnet::DatabaseRow& row : table.rows)
    {
        // Gives null past the end of a short row. The cell readers treat null as a missing cell,
        // so rows of differing length need no other bounds check.
        auto cell = [&](size_t index) { return index < row.cells.size() ? &row.cells[index] : nullptr; };
        HostData host;
        host.gameType = m_GameType;
        const qnet::DatabaseCell* ip = cell(kFirstHostCell + kCellIPAddress);
        int port = 0;
        // A host needs a name, address bytes, a port from 1 to 65535 and a guid, or its row is
        // dropped. The null test on ip must precede the tests that look into it.
        bool whole = TextCell(cell(kFirstHostCell + kCellGameName), host.gameName) && ip != nullptr &&
                     !ip->isEmpty && ip->type == qnet::kCellBytes && !ip->bytes.empty() &&
                     CountCell(cell(kFirstHostCell + kCellPort), port) && port > 0 && port <= 0xFFFF &&
                     TextCell(cell(kGuidCell), host.guid);
        if (!whole)
        {
            if (!malformedLogged)
                LogString(kLogModeError, "Received malformed data in the host list from the master server\n");
            malformedLogged = true;
            continue;
        }
        host.port = port;
        // The optional cells: a wrong type or value is logged and the host
        // enters without that field.
        auto optionalCount = [&](int hostCell, int& value, const char* what) {
            const qnet::DatabaseCell* c = cell(kFirstHostCell + hostCell);
            if (c != nullptr && !c->isEmpty && !CountCell(c, value))
            {
                LogStringFormat(kLogModeError, 0, "Malformed %s in the host list from the master server", what);
                // CountCell leaves value alone when it fails, so the zero is written here.
                value = 0;
            }
        };
        int flag = 0;
        optionalCount(kCellNat, host.useNat, "NAT flag");
        optionalCount(kCellConnectedPlayers, host.connectedPlayers, "player count");
        optionalCount(kCellPlayerLimit, host.playerLimit, "player limit");
        optionalCount(kCellPasswordProtected, flag, "password flag");
        host.passwordProtected = flag != 0;
        const qnet::DatabaseCell* comment = cell(kFirstHostCell + kCellComment);
        if (comment != nullptr && !comment->isEmpty && !TextCell(comment, host.comment))
            LogString(kLogModeError, "Malformed comment in the host list from the master server");
        size_t size = ip->bytes.size();
        // A size that does not divide into slots, such as 40 bytes with slots of 16, is logged and
        // no address is taken from it. The host still enters the list, with IP empty.
        if (size % kLocalIPv4SlotSize != 0)
            LogStringFormat(kLogModeError, 0, "Malformed data inside IP information packet. Size was %f", double(size));
        else
            for (size_t slot = 0; slot < size / kLocalIPv4SlotSize; ++slot)
            {
                const char* text = reinterpret_cast<const char*>(ip->bytes.data()) + slot * kLocalIPv4SlotSize;
                // A full slot may have no terminator, so the length is capped at the slot size.
                // The first empty slot ends the list.
                size_t length = strnlen(text, kLocalIPv4SlotSize);
                if (length == 0)
                    break;
                host.IP.emplace_back(text, length);
            }
        m_HostList.push_back(std::move(host));
    }
}

void MasterServerInterface::ProcessPacket(qnet::Packet& packet)
{
    if (packet.length == 0)
        return;
    NetworkManager* session = Session();
    bool isServer = session != nullptr && session->GetIsServer();
    // The length test above guarantees this byte. It also serves as the event's data in the
    // connection failure cases below.
    uint8_t id = packet.data[0];
    std::string address = m_MasterServerAddress.ToString(true);
    switch (id)
    {
    case qnet::kIdConnectionRequestAccepted:
        QORTA_SESSION_LOG(InfoLog, "Connected to master server at %s", address.c_str());
        if (m_PendingRegistration)
        {
            // Cleared before the call because RegisterHost returns at once while it is set.
            m_PendingRegistration = false;
            // RegisterHost takes references and assigns to these same members, so it is given
            // copies.
            std::string type = m_GameType, name = m_GameName, comment = m_Comment;
            RegisterHost(type, name, comment);
        }
        if (m_PendingQuery)
        {
            // As above, RequestHostList would return at once with the flag still set.
            m_PendingQuery = false;
            std::string type = m_GameType;
            RequestHostList(type);
        }
        return;
    case qnet::kIdConnectionAttemptFailed:
        LogStringFormat(kLogModeError, 0, "Failed to connect to master server at %s", address.c_str());
        SendNetworkScriptMessage(kFailedToConnectToMasterServer, id);
        // Both: a query left pending would make every later query do nothing.
        m_PendingRegistration = false;
        m_PendingQuery = false;
        return;
    case qnet::kIdAlreadyConnected:
        QORTA_SESSION_LOG(ErrorLog, "Already connected to the master server, the server probably hasn't cleaned up "
                                    "because of an abrupt disconnection.");
        SendNetworkScriptMessage(kFailedToConnectToMasterServer, id);
        m_PendingQuery = false;
        return;
    case qnet::kIdDisconnectionNotification:
        QORTA_SESSION_LOG(InfoLog, "Disconnected from master server");
        SendNetworkScriptMessage(kDisconnectedFromMasterServer, id);
        m_PendingQuery = false;
        return;
    case qnet::kIdConnectionLost:
        if (isServer)
        {
            session->InfoLog("Lost connection to master server, reconnecting and resending host info");
            // Cleared so that the loss does not look like a running attempt. SendHostUpdate then
            // finds the connection gone, starts a new one and sets the flag again, which leaves
            // the accepted case to call RegisterHost.
            m_PendingRegistration = false;
            SendHostUpdate();
        }
        else
        {
            LogString(kLogModeError, "Connection with master server lost");
            SendNetworkScriptMessage(kDisconnectedFromMasterServer, id);
            m_PendingQuery = false;
        }
        return;
    case qnet::kIdConnectionBanned:
        LogString(kLogModeError, "Temporarily banned from the master server");
        SendNetworkScriptMessage(kFailedToConnectToMasterServer, id);
        return;
    case qnet::kIdDatabaseQueryReply:
        QORTA_SESSION_LOG(InfoLog, "Incoming host list query response from master server.");
        ReadHostList(packet);
        SendNetworkScriptMessage(kMasterServerEvent, kHostListReceived);
        return;
    case qnet::kIdDatabaseUnknownTable:
        LogString(kLogModeError, "Unkown game type");
        return;
    case qnet::kIdDatabaseIncorrectPassword:
        LogString(kLogModeError, "Incorrect master server password");
        return;
    case kMasterRegistrationAccepted:
    {
        qnet::BitStream in(packet.data, packet.length);
        in.IgnoreBytes(1);
        uint32_t identifier = 0;
        // A packet too short for the identifier leaves before the success event and keeps the old
        // m_Identifier.
        if (!in.Read(identifier))
        {
            LogString(kLogModeError, "Received a registration without its identifier from the master server");
            return;
        }
        QORTA_SESSION_LOG(InfoLog, "Received identifier %u from master server", identifier);
        SendNetworkScriptMessage(kMasterServerEvent, kRegistrationSucceeded);
        // From here on SendHostUpdate names this row in its updates, and UnregisterHost can remove
        // it.
        m_Identifier = identifier;
        return;
    }
    case kMasterRedirect:
    {
        qnet::BitStream in(packet.data, packet.length);
        in.IgnoreBytes(1);
        // Read in this order, master server first. Both must be readable and acceptable before any
        // state changes, so a redirect with one bad address changes nothing.
        qnet::SystemAddress master, facilitator;
        // The addresses are the sender's word: this peer connects to both.
        if (!in.Read(master) || !in.Read(facilitator) || !IsRedirectTarget(master, m_MasterServerAddress) ||
            !IsRedirectTarget(facilitator, m_MasterServerAddress))
        {
            LogString(kLogModeError, "Received a malformed redirect from the master server");
            return;
        }
        // Saved because the member is overwritten below, while the session and the closing of the
        // connection still need the former address.
        qnet::SystemAddress old = m_MasterServerAddress;
        if (session != nullptr)
        {
            session->ChangeFacilitatorAddress(facilitator);
            session->SetOldMasterServerAddress(old);
        }
        m_MasterServerAddress = master;
        // Both flags belong to attempts at the former server. Left set, they would make
        // RegisterHost and RequestHostList return early.
        m_PendingRegistration = false;
        m_PendingQuery = false;
        std::string to = master.ToString(true), facilitatorText = facilitator.ToString(true);
        if (isServer)
        {
            session->GetPeer().CloseConnection(old, true, 0, qnet::kLowPriority);
            session->InfoLog("Redirecting master server host updates to %s", to.c_str());
            session->InfoLog("Changing facilitator location to %s", facilitatorText.c_str());
            m_HostCells[kCellIPAddress].cell.Clear(); // the new master server has no row yet
            // The identifier was the former server's. Without it the next update asks the new
            // server to create a row.
            m_Identifier = 0xFFFFFFFFu;
            SendHostUpdate();
        }
        else
        {
            QORTA_SESSION_LOG(InfoLog, "Redirecting master server host list queries to %s", to.c_str());
            QORTA_SESSION_LOG(InfoLog, "Changing facilitator location to %s", facilitatorText.c_str());
            // Drops the connection to the former server, so that RequestHostList starts the peer
            // afresh and connects to the new address.
            ShutdownQueryPeer(200);
            std::string type = m_GameType;
            RequestHostList(type);
        }
        return;
    }
    case kMasterTextMessage:
    {
        qnet::BitStream in(packet.data, packet.length);
        in.IgnoreBytes(1);
        uint32_t length = 0;
        if (!in.Read(length))
            return;
        // Whole bytes only, as the division rounds down. A claim of 500 bytes with 20 left is
        // dropped below before any string of that size is allocated.
        uint32_t unread = in.GetNumberOfUnreadBits() / 8;
        // The length is the sender's word: only what the packet holds is read.
        if (length > unread)
        {
            LogStringFormat(kLogModeError, 0,
                            "Dropped a message from master server claiming %u bytes with %u in the packet", length,
                            unread);
            return;
        }
        if (length > 0)
        {
            std::string text(length, '\0');
            // Writes straight into the string, which was sized to length, and length was checked
            // against the packet above.
            in.ReadAlignedBytes(reinterpret_cast<uint8_t*>(text.data()), length);
            LogStringFormat(kLogModeMessage, 0, "Message from master server: %s", text.c_str());
        }
        return;
    }
    default:
        QORTA_SESSION_LOG(ErrorLog, "Unknown message from master server (%s) %d", address.c_str(), int(id));
        return;
    }
}

void MasterServerInterface::FrameHook(int)
{
    if (m_QueryPeer == nullptr)
        return;
    double now = NetworkTimeNow();
    // An update rate of 0 or less turns the repeats off. SendHostUpdate moves m_LastUpdateTime
    // only when it sends, so once the interval has passed an unchanged row is compared again each
    // frame until a cell differs.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastUpdateTime > m_UpdateRate && m_GameName.size() >= 2 &&
        !m_PendingRegistration)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    // The idle shutdown applies only while no host is registered or being registered. After a
    // request at 100.0 the peer is shut down on the first frame past 120.0, and the next
    // RequestHostList starts it again.
    if (!m_Registered && !m_PendingRegistration && now - m_LastQueryTime > 20.0)
    {
        m_QueryPeer->Shutdown(50, 0, qnet::kLowPriority);
        return;
    }
    // A frame takes a bounded number of packets, as the session's does: a
    // master server that floods replies cannot stall it.
    for (int taken = 0; taken < NetworkManager::kMaxPacketsPerFrame; ++taken)
    {
        qnet::Packet* packet = m_QueryPeer->Receive();
        if (packet == nullptr)
            break;
        // The query peer talks only to the master server; anyone else's
        // packets (an old master server's after a redirect) are dropped.
        if (IsFrom(packet->systemAddress))
            ProcessPacket(*packet);
        // Runs for dropped packets too, since each one received must be given back to the peer.
        m_QueryPeer->DeallocatePacket(packet);
        // Handling a packet can stop the peer: a redirect shuts it down, and the new request may
        // fail to start it again.
        if (!m_QueryPeer->IsActive())
            break;
    }
}

// Puts the members back to a state without host or query. The address returns to ip 0, so the next
// use resolves the default host again, and clearing the pending flags keeps a broken-off attempt
// from blocking later requests.
void MasterServerInterface::QuitHook(int)
{
    ShutdownQueryPeer(100);
    m_HostList.clear();
    m_MasterServerAddress = NoMasterHost();
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegistration = false;
    m_PendingQuery = false;
    m_Identifier = 0xFFFFFFFFu;
    m_Registered = false;
    m_SentRegistration = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}
