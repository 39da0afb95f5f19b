// NetworkManager: session life, settings, starting and connecting, the
// per-frame dispatch of what the kit received, and the player table.
#include "runtime/network/NetworkManager.h"

#include "platform/net/StringCoder.h"
#include "runtime/network/ConnectionTester.h"
#include "runtime/network/LocalAddresses.h"
#include "runtime/network/MasterServerInterface.h"
#include "runtime/network/NetworkView.h"
#include "runtime/network/Ping.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageIdentifier.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>

// Sent to the scripts through Notify. kServerInitialized carries a value that depends on the path:
// 0, the server's own player index, when no proxy is used; with a proxy it waits for the proxy's
// answer and carries -2 for a working relay or -1 for none.
extern MessageIdentifier kServerInitialized;
extern MessageIdentifier kPlayerConnected;
extern MessageIdentifier kConnectedToServer;
extern MessageIdentifier kPlayerDisconnected;
extern MessageIdentifier kDisconnectedFromServer;
extern MessageIdentifier kFailedToConnect;

namespace
{
// Default ports for addresses that have no host yet. NoHost stores them beside IP 0, so that
// setting only the host later, as SetConnectionTesterIP does, keeps a usable port.
const uint16_t kDefaultFacilitatorPort = 50005;
const uint16_t kDefaultTesterPort = 10737;
const uint16_t kDefaultProxyPort = 10746;
// Written into the join messages and compared for equality by both OnNewClient and OnClientInit.
// Changing it makes peers with the old number unable to join.
const uint32_t kProtocolVersion = 1;
const uint32_t kAllGroups = 0xFFFFFFFFu;
// Unknown or malformed messages a connected system may send (each logged)
// before it is closed; the allowance refills at a few a second.
const double kBadMessageAllowance = 64;
// With these two values an exhausted sender is back at its full 64 after 8 seconds of silence. A
// sender that stays at or below 8 bad messages a second is never closed.
const double kBadMessageRefillPerSecond = 8;

// Both hooks are shared by the whole process and not owned. Without a sink the script messages are
// dropped; without a clock Now falls back to the kit's milliseconds, divided down to seconds.
NetworkScriptMessageSink gSink = nullptr;
NetworkClock gClock = nullptr;

double Now()
{
    return gClock != nullptr ? gClock() : double(qnet::GetTimeMS()) / 1000.0;
}

void Notify(const MessageIdentifier& message)
{
    if (gSink != nullptr)
        gSink(message, false, 0);
}

void Notify(const MessageIdentifier& message, int value)
{
    if (gSink != nullptr)
        gSink(message, true, value);
}

// An address no one set: IPv4 0 with the service's default port.
qnet::SystemAddress NoHost(uint16_t port)
{
    qnet::SystemAddress address;
    address.ip = 0;
    address.port = port;
    return address;
}

bool HasHost(const qnet::SystemAddress& address)
{
    // Tested before an address is compared with a sender or connected to. Without it a service
    // nobody configured would take part in the comparisons with its IP of 0.
    return address.ip != 0 && !address.IsUnassigned();
}

// A group selects one bit; 32 and above select none.
uint32_t GroupBit(int group)
{
    // Group 3 gives 8 and group 31 gives 0x80000000; 32 to 255 give 0, so such a group always
    // tests as disabled and switching it changes nothing. The range test is needed because
    // shifting a 32-bit value by 32 or more is undefined. Just the low byte counts, so 256 selects
    // the same bit as 0.
    int low = group & 0xFF;
    return low < 32 ? (1u << low) : 0u;
}

std::string Text(const qnet::SystemAddress& address)
{
    return address.ToString(true);
}

void LogFormatted(int mode, const char* format, va_list arguments)
{
    char text[1024];
    vsnprintf(text, sizeof(text), format, arguments);
    LogString(mode, text);
}

// Works only in a variadic function whose last named parameter is called `format`, and it declares
// a local. It expands to several statements, so it must not be the body of an `if` without braces.
#define QORTA_NET_LOG(mode)                 \
    va_list arguments;                      \
    va_start(arguments, format);            \
    LogFormatted(mode, format, arguments);  \
    va_end(arguments)

void AlwaysError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AlwaysError(const char* format, ...)
{
    QORTA_NET_LOG(kLogModeError);
}

void AlwaysLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AlwaysLog(const char* format, ...)
{
    QORTA_NET_LOG(kLogModeMessage);
}

bool ReadU32(qnet::BitStream& in, uint32_t& value)
{
    return in.Read(value);
}
} // namespace

void SetNetworkScriptMessageSink(NetworkScriptMessageSink sink)
{
    gSink = sink;
}

void SetNetworkClock(NetworkClock clock)
{
    gClock = clock;
}

void SendNetworkScriptMessage(const MessageIdentifier& message, int value)
{
    Notify(message, value);
}

double NetworkTimeNow()
{
    return Now();
}

NetworkManager* NetworkManagerInstance()
{
    // The cast gives null if the slot is empty or holds some other type of manager, so callers
    // have to expect null.
    return dynamic_cast<NetworkManager*>(GlobalManagerAt(kNetworkManagerSlot));
}

NetworkManager::NetworkManager(MemoryLabel label, int creationMode)
    : GlobalGameManager(label, creationMode), m_Peer(std::make_unique<qnet::Peer>())
{
    m_Peer->SetOccasionalPing(true);
    // The engine calls are bound to the peer, which is why the initializer list creates it first.
    // The Disconnect below then serves to give the session fields their starting values; with no
    // session running it sends no script message.
    RegisterEngineRPCs();
    m_MinimumAllocatableViewIDs = 100;
    m_ViewIDAllocator.SetMinAvailableCount(100);
    Disconnect(0, true);
    m_FacilitatorAddress = NoHost(kDefaultFacilitatorPort);
    m_TesterAddress = NoHost(kDefaultTesterPort);
    m_ProxyAddress = NoHost(kDefaultProxyPort);
    m_ProxyPassword.clear();
    m_UseProxy = false;
    m_ConnectionTestResult = -1;
}

NetworkManager::~NetworkManager()
{
    // A running ping ends within its 1-second receive time-out; the queued
    // ones will never run, so they end done with no time (a script polling
    // isDone would otherwise wait forever) and lose the worker's reference.
    m_PingThread.Join();
    for (Ping* ping : m_PingQueue)
    {
        ping->Finish(-1);
        ping->Release();
    }
    m_PingQueue.clear();
    // Order matters from here: switching NAT off detaches the plug-in from the peer, and unbinding
    // takes the manager off it, so both need the peer alive. It is freed last.
    SetUseNat(false);
    BindPeer(false);
    m_Peer.reset();
}

// Creates or removes the punch-through plug-in along with the flag, so m_NatPunchthrough is set
// exactly while m_UseNat is true. Repeating the current value does nothing, which keeps a plug-in
// in use from being replaced.
void NetworkManager::SetUseNat(bool on)
{
    if (on == m_UseNat)
        return;
    m_UseNat = on;
    if (on)
    {
        m_NatPunchthrough = std::make_unique<qnet::NatPunchthroughClient>();
        m_NatPunchthrough->SetFacilitator(m_FacilitatorAddress);
        m_Peer->AttachPlugin(m_NatPunchthrough.get());
    }
    else
    {
        // The peer was given a raw pointer to the plug-in, so it has to let go before the plug-in
        // is freed.
        m_Peer->DetachPlugin(m_NatPunchthrough.get());
        m_NatPunchthrough.reset();
    }
}

void NetworkManager::RegisterClass()
{
    RegisterClassWithBase(kClassNetworkManager, kClassGlobalGameManager, GlobalGameManager::RegisterClass,
                          "NetworkManager", sizeof(NetworkManager), ProduceObject<NetworkManager>, false);
}

void RegisterClass_NetworkManager()
{
    RegisterClassCallbacks(kClassNetworkManager, NetworkManager::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

void NetworkManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    // The reverse map, which Instantiate uses to get from a prefab to its GUID, is not loaded but
    // derived here from m_AssetToPrefab. emplace keeps the first entry, so if two GUIDs resolve to
    // one prefab, the one met first is sent.
    m_PrefabToAsset.clear();
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset.emplace(entry.second.GetInstanceID(), entry.first);
}

bool NetworkManager::FindGUIDByPrefab(int prefabInstanceID, NetworkAssetGUID& guid) const
{
    auto found = m_PrefabToAsset.find(prefabInstanceID);
    if (found == m_PrefabToAsset.end())
        return false;
    guid = found->second;
    return true;
}

// --- Logs ---

void NetworkManager::ErrorLog(const char* format, ...) const
{
    // The levels build on each other: a negative m_DebugLevel silences even these errors, 0 lets
    // ErrorLog through, 1 adds InfoLog and 2 adds FullLog. AlwaysError and AlwaysLog do not look
    // at it.
    if (m_DebugLevel < 0)
        return;
    QORTA_NET_LOG(kLogModeError);
}

void NetworkManager::InfoLog(const char* format, ...) const
{
    if (m_DebugLevel < 1)
        return;
    QORTA_NET_LOG(kLogModeMessage);
}

void NetworkManager::FullLog(const char* format, ...) const
{
    if (m_DebugLevel < 2)
        return;
    QORTA_NET_LOG(kLogModeMessage);
}

// --- Session ---

void NetworkManager::Disconnect(int blockMs, bool reset)
{
    // The host's row goes before the peer that registered it.
    MasterServerInterface* master = MasterServerInterfaceInstance();
    // The instance test keeps a manager that is not the registered one, such as one still under
    // construction, from withdrawing the host entry of the running session.
    if (master != nullptr && NetworkManagerInstance() == this)
        master->OnSessionDisconnect();
    m_Peer->Shutdown(blockMs < 0 ? 0 : uint32_t(blockMs), 0, qnet::kLowPriority);
    // Kept because m_PeerType is cleared below, while the closing message depends on whether a
    // session was running. The start functions call Disconnect first, and on an idle manager that
    // passes without telling the scripts anything.
    int wasType = m_PeerType;
    // Cleared before the script hears of it, so that a script reacting to the
    // message sees the disconnected session (and may start a new one).
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendingGroups = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = qnet::kUnassignedSystemAddress;
    m_ConnectPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    m_LastSendTime = -1;
    m_ConnectingToNatTargets = false;
    m_ScopeSlots.clear();
    m_ScopeSlotBits = 0;
    m_RPCBuffer.clear();
    m_BadMessages.clear();
    // Scope slots are numbered from 0 again in the next session, so what the views hold per
    // connection must go too; otherwise a new player could inherit the state of an old one with
    // the same slot.
    for (NetworkViewListNode* node = m_AllViews.Begin(); node != m_AllViews.End(); node = node->next)
        node->owner->ClearConnectionState();
    // InitializeServer passes false here, because the game sets the server's password before it
    // starts the server and it has to survive this call.
    if (reset)
        m_Peer->SetIncomingPassword(nullptr, 0);
    if (wasType == kServer || wasType == kClient)
        Notify(kDisconnectedFromServer, qnet::kIdDisconnectionNotification);
}

// Ends the session first and then puts the settings back to the values the constructor gives them,
// so that nothing of one run carries over if the manager is used again in the same process.
void NetworkManager::QuitHook(int)
{
    Disconnect(100, true);
    SetMinimumAllocatableViewIDs(100);
    SetUseNat(false);
    m_FacilitatorAddress = NoHost(kDefaultFacilitatorPort);
    m_TesterAddress = NoHost(kDefaultTesterPort);
    m_ConnectionTester.reset();
    m_MaxConnections = 0;
    m_ConnectionTestResult = -1;
    m_ProxyAddress = NoHost(kDefaultProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

int NetworkManager::StartPeer(int connections, int port)
{
    // The ranges are checked before the casts to 16 bits, which would otherwise wrap: 65537
    // connections would become 1. Port 0 is accepted for the local side, whereas ConnectStarted
    // refuses it for the remote one.
    if (connections < 1 || connections > 0xFFFF || port < 0 || port > 0xFFFF)
        return kConnectPeerFailed;
    return m_Peer->Startup(uint16_t(connections), 1, uint16_t(port)) ? kConnectStarted : kConnectPeerFailed;
}

// Brings up a fresh session with this peer as player 0. Trouble with the facilitator or the proxy
// is only logged and the result stays kConnectStarted; just a peer that does not start makes the
// call fail.
int NetworkManager::InitializeServer(int connections, int listenPort, bool useNat)
{
    Disconnect(200, false);
    // Two spare connections serve the facilitator and the proxy or master server.
    if (connections < 0)
        connections = 0;
    // The upper clamp leaves room for the spare pair: 65535 requested becomes 65533, and with 2
    // added it still fits the 16 bits StartPeer allows.
    if (connections > 0xFFFF - 2)
        connections = 0xFFFF - 2;
    m_MaxConnections = connections;
    SetUseNat(useNat);
    if (StartPeer(connections + 2, listenPort) != kConnectStarted)
    {
        AlwaysError("Failed to initialize network interface. Is the listen port already in use?");
        return kConnectPeerFailed;
    }
    // The limit on incoming connections leaves the two spare ones out, so players cannot use them
    // up.
    m_Peer->SetMaximumIncomingConnections(uint16_t(connections));
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_SendingGroups = kAllGroups;
    // The server hands out identifiers in batches of 50 and books the first batch on itself, index
    // 0. This precedes the script message below, so a script that instantiates objects in its
    // handler finds identifiers ready.
    m_ViewIDAllocator.Initialize(50, m_MinimumAllocatableViewIDs, 0, -1);
    m_ViewIDAllocator.FeedOwnBatch(m_ViewIDAllocator.AllocateBatch(0));
    m_PeerType = kServer;
    InfoLog("Running as server. Player ID is 0.");
    if (m_UseNat)
    {
        if (!HasHost(m_FacilitatorAddress))
            AlwaysError("Cannot resolve facilitator address, make sure you are connected to the internet before "
                        "connecting to a server with NAT punchthrough enabled");
        else if (!m_Peer->IsConnected(m_FacilitatorAddress) &&
                 !m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, nullptr, 0))
            AlwaysError("Failed to connect to NAT facilitator\n");
    }
    // Without a proxy the server is ready now. With one the message waits: OnConnectionAccepted
    // asks the proxy for a relay, and OnProxyServerInit tells the scripts once the answer is in.
    if (!m_UseProxy)
    {
        Notify(kServerInitialized, m_PlayerID);
        return kConnectStarted;
    }
    if (!HasHost(m_ProxyAddress))
    {
        AlwaysError("Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.");
        return kConnectStarted;
    }
    if (!m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.data(),
                         int(m_ProxyPassword.size())))
        AlwaysError("Failed to connect to proxy server at %s.", Text(m_ProxyAddress).c_str());
    return kConnectStarted;
}

int NetworkManager::ConnectToSingleIP(const std::string& host, int remotePort, int localPort,
                                      const std::string& password)
{
    // A full reset, which also clears m_ConnectPassword and the incoming password. The password
    // for this connection travels as an argument instead.
    Disconnect(200, true);
    if (StartPeer(2, localPort) != kConnectStarted)
    {
        AlwaysError("Failed to initialize network connection before connecting.");
        return kConnectPeerFailed;
    }
    return ConnectStarted(host, remotePort, password);
}

// The part of connecting that needs a started peer; ConnectToSingleIP and the pong case in
// Dispatch share it. kConnectStarted means just that a request is on its way: success or failure
// shows up later as a packet in Dispatch.
int NetworkManager::ConnectStarted(const std::string& host, int port, const std::string& password)
{
    SetUseNat(false);
    if (m_UseProxy)
    {
        if (!HasHost(m_ProxyAddress) ||
            !m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.data(),
                             int(m_ProxyPassword.size())))
        {
            AlwaysError("Failed to connect to proxy server at %s\n", Text(m_ProxyAddress).c_str());
            return kConnectPeerFailed;
        }
        InfoLog("Sent connect request to proxy at %s\n", Text(m_ProxyAddress).c_str());
        // Through a proxy the connection goes to the proxy, so the real server is remembered here;
        // OnConnectionAccepted writes this address into the request that the proxy relays.
        qnet::SystemAddress server;
        if (port > 0 && port <= 0xFFFF && server.FromString(host.c_str(), uint16_t(port)))
            m_ServerAddress = server;
        if (!password.empty())
            m_ConnectPassword = password;
    }
    else
    {
        if (port <= 0 || port > 0xFFFF ||
            !m_Peer->Connect(host.c_str(), uint16_t(port), password.data(), int(password.size())))
        {
            AlwaysError("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                        "existing connections.");
            return kConnectRefused;
        }
    }
    InfoLog("Running as client. No player ID set yet.");
    return kConnectStarted;
}

// Starts a chain that runs on in Dispatch: connect to the facilitator, let OnConnectionAccepted
// open the path to m_NatTargetGUID, then let OnPunchthrough connect to the address that was found.
// The target and the password are kept in members for these later steps.
int NetworkManager::ConnectToGuid(uint64_t guid, int localPort, const std::string& password)
{
    SetUseNat(true);
    Disconnect(200, true);
    if (StartPeer(2, localPort) != kConnectStarted)
    {
        AlwaysError("Failed to initialize network connection before connecting.");
        return kConnectPeerFailed;
    }
    if (!HasHost(m_FacilitatorAddress))
    {
        AlwaysError("Cannot resolve facilitator address, make sure you are connected to the internet before "
                    "connecting to a server with NAT punchthrough enabled");
        return kConnectPeerFailed;
    }
    if (!m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, nullptr, 0))
    {
        AlwaysError("Failed to connect to NAT facilitator at %s\n", Text(m_FacilitatorAddress).c_str());
        return kConnectPeerFailed;
    }
    InfoLog("Sent connect request to facilitator at %s\n", Text(m_FacilitatorAddress).c_str());
    // Stored after Disconnect, which clears it; set any earlier, it would be lost before
    // OnPunchthrough needs it.
    if (!password.empty())
        m_ConnectPassword = password;
    m_NatTargetGUID.g = guid;
    return kConnectStarted;
}

int NetworkManager::ConnectToIPs(const std::vector<std::string>& hosts, int remotePort, int localPort,
                                 const std::string& password)
{
    // A list of empty entries pings no one: it would report a start and never an outcome.
    if (std::all_of(hosts.begin(), hosts.end(), [](const std::string& host) { return host.empty(); }) &&
        hosts.size() != 1)
    {
        AlwaysError("Empty host IP list given in Connect\n");
        return kConnectEmptyList;
    }
    // A single entry skips the pinging and is connected to directly, even if it is empty, which
    // then fails in Connect.
    if (hosts.size() == 1)
        return ConnectToSingleIP(hosts[0], remotePort, localPort, password);
    // With several addresses it is not yet known which can be reached. Each one is pinged, and the
    // first pong makes Dispatch connect to its sender with this stored password.
    if (!password.empty())
        m_ConnectPassword = password;
    for (const std::string& host : hosts)
    {
        if (host.empty())
            continue;
        if (!m_Peer->IsActive() && StartPeer(2, localPort) != kConnectStarted)
        {
            AlwaysError("Failed to initialize network connection before connecting.");
            return kConnectPeerFailed;
        }
        if (remotePort > 0 && remotePort <= 0xFFFF)
            m_Peer->Ping(host.c_str(), uint16_t(remotePort), false);
        m_ConnectingToNatTargets = true;
        // The start is cut to whole seconds, so the wait in FrameHook lasts between 4 and 5
        // seconds. Started at 12.9 it is stored as 12.0 and runs out once the clock passes 17.0,
        // after 4.1 seconds.
        m_ConnectStartTime = double(int64_t(Now()));
    }
    return kConnectStarted;
}

// --- Settings ---

void NetworkManager::InitializeSecurity()
{
    if (m_Peer->IsActive())
    {
        AlwaysError("You may not be connected when initializing security layer.");
        return;
    }
    // The kit has no encryption to turn on: saying so beats a session that
    // believes itself secure.
    m_Peer->InitializeSecurity();
    AlwaysError("Secure connections are not available in this build: the connection stays unencrypted.");
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    m_Peer->SetIncomingPassword(password.data(), int(password.size()));
}

std::string NetworkManager::GetIncomingPassword() const
{
    int length = 0;
    // Asked twice: the first call, without a buffer, yields the length and the second fills a
    // string of that size. Working by length lets a password contain zero bytes.
    m_Peer->GetIncomingPassword(nullptr, &length);
    std::string password(size_t(length), '\0');
    if (length > 0)
        m_Peer->GetIncomingPassword(&password[0], &length);
    return password;
}

void NetworkManager::SetMaxConnections(int connections)
{
    // -1 stands for the present number of players, which admits nobody new beyond those already
    // there. Other negative values become 0.
    if (connections == -1)
        connections = int(m_Players.size());
    if (connections < 0)
        connections = 0;
    m_Peer->SetMaximumIncomingConnections(uint16_t(connections > 0xFFFF ? 0xFFFF : connections));
    m_MaxConnections = connections;
}

std::vector<int> NetworkManager::GetConnectionIndices() const
{
    std::vector<int> indices;
    for (const PlayerRecord& record : m_Players)
        indices.push_back(record.m_PlayerIndex);
    return indices;
}

void NetworkManager::SetMinimumAllocatableViewIDs(int count)
{
    // The member is kept for the next session's Initialize and for OnNewClient, which sizes a
    // client's first batches by it; the allocator is told as well so that the change takes effect
    // at once.
    m_MinimumAllocatableViewIDs = count;
    m_ViewIDAllocator.SetMinAvailableCount(count);
}

bool NetworkManager::SetProxyAddress(const std::string& host, int port)
{
    qnet::SystemAddress address;
    // The address is parsed into a local first, so a bad port or host returns false and leaves the
    // previous proxy in force.
    if (port <= 0 || port > 0xFFFF || !address.FromString(host.c_str(), uint16_t(port)))
        return false;
    m_ProxyAddress = address;
    return true;
}

bool NetworkManager::SetFacilitatorAddress(const std::string& host, int port)
{
    qnet::SystemAddress address;
    if (port <= 0 || port > 0xFFFF || !address.FromString(host.c_str(), uint16_t(port)))
        return false;
    m_FacilitatorAddress = address;
    // The plug-in is told the facilitator separately, so each function that changes
    // m_FacilitatorAddress during a session has to pass the new value on to it.
    if (m_NatPunchthrough != nullptr)
        m_NatPunchthrough->SetFacilitator(address);
    return true;
}

void NetworkManager::SetFacilitatorPort(uint16_t port)
{
    m_FacilitatorAddress.port = port;
    if (m_NatPunchthrough != nullptr)
        m_NatPunchthrough->SetFacilitator(m_FacilitatorAddress);
}

qnet::SystemAddress NetworkManager::GetFacilitatorAddress(bool resolve) const
{
    // Nothing is looked up here: `resolve` only decides whether an unset address is reported, and
    // the stored one is returned in both cases.
    if (resolve && !HasHost(m_FacilitatorAddress))
        AlwaysError("Cannot resolve facilitator address, make sure you are connected to the internet before "
                    "connecting to a server with NAT punchthrough enabled");
    return m_FacilitatorAddress;
}

void NetworkManager::ChangeFacilitatorAddress(const qnet::SystemAddress& address)
{
    qnet::SystemAddress previous = m_FacilitatorAddress;
    // This kit forgets a closed connection at once: ask before closing.
    bool wasConnected = m_Peer->IsConnected(previous);
    m_Peer->CloseConnection(previous, true, 0, qnet::kLowPriority);
    // Remembered so that OnDisconnection on a server can recognise a late notice from the previous
    // facilitator and ignore it, instead of treating it as a player who left.
    m_OldFacilitatorAddress = previous;
    m_FacilitatorAddress = address;
    if (m_NatPunchthrough != nullptr)
        m_NatPunchthrough->SetFacilitator(address);
    if (wasConnected &&
        !m_Peer->Connect(address.ToString(false).c_str(), address.port, nullptr, 0))
        AlwaysError("Internal problem connecting to new facilitator address");
}

// --- Players ---

int NetworkManager::FindPlayerIndex(const qnet::SystemAddress& address) const
{
    for (const PlayerRecord& record : m_Players)
        if (record.m_Address == address)
            return record.m_PlayerIndex;
    return -1;
}

// The pointer leads into m_Players and is good only until the table changes. Code that runs
// scripts in between has to look the record up again, as RemovePlayer does.
PlayerRecord* NetworkManager::FindPlayer(const qnet::SystemAddress& address)
{
    for (PlayerRecord& record : m_Players)
        if (record.m_Address == address)
            return &record;
    return nullptr;
}

PlayerRecord* NetworkManager::FindPlayerByIndex(int player)
{
    for (PlayerRecord& record : m_Players)
        if (record.m_PlayerIndex == player)
            return &record;
    return nullptr;
}

qnet::SystemAddress NetworkManager::FindAddress(int player) const
{
    for (const PlayerRecord& record : m_Players)
        if (record.m_PlayerIndex == player)
            return record.m_Address;
    return qnet::kUnassignedSystemAddress;
}

std::string NetworkManager::GetIPAddress(int player) const
{
    // -2 is the index a proxied server is given by kServerInitialized. It has no record in the
    // table, so it is answered with the address under which clients reach it: the proxy's IP here,
    // the relay port in GetPort and the proxy's GUID in GetGUID.
    if (player == -2 && m_PeerType == kServer && m_UseProxy)
        return m_ProxyAddress.ToString(false);
    qnet::SystemAddress address = FindAddress(player);
    return address.IsUnassigned() ? std::string() : address.ToString(false);
}

int NetworkManager::GetPort(int player) const
{
    if (player == -2 && m_PeerType == kServer && m_UseProxy)
        return m_RelayPort;
    qnet::SystemAddress address = FindAddress(player);
    return address.IsUnassigned() ? 0 : address.port;
}

std::string NetworkManager::GetGUID(int player) const
{
    if (player == -2 && m_PeerType == kServer && m_UseProxy)
        return m_Peer->GetGuidFromSystemAddress(m_ProxyAddress).ToString();
    for (const PlayerRecord& record : m_Players)
        if (record.m_PlayerIndex == player)
            return record.m_GUID;
    return "0";
}

std::string NetworkManager::GetExternalIP() const
{
    qnet::SystemAddress address = m_Peer->GetExternalID(qnet::kUnassignedSystemAddress);
    return address.IsUnassigned() ? std::string() : address.ToString(false);
}

int NetworkManager::GetExternalPort() const
{
    qnet::SystemAddress address = m_Peer->GetExternalID(qnet::kUnassignedSystemAddress);
    return address.IsUnassigned() ? 0 : address.port;
}

int NetworkManager::GetLocalPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetBoundPort() : 0;
}

std::string NetworkManager::GetLocalGUID() const
{
    return m_Peer->GetGuid().ToString();
}

int NetworkManager::GetLastPing(int player) const
{
    qnet::SystemAddress address = FindAddress(player);
    return address.IsUnassigned() ? -1 : m_Peer->GetLastPing(address);
}

// On a client the table is filled by OnClientInit with the server alone, so closing a listed
// player there ends the session. On a server just that player is removed.
void NetworkManager::CloseConnection(int player, bool sendNotification)
{
    qnet::SystemAddress address = FindAddress(player);
    if (address.IsUnassigned())
    {
        AlwaysError("Couldn't close connection because the player is not connected.");
        return;
    }
    m_Peer->CloseConnection(address, sendNotification, 0, qnet::kLowPriority);
    // The kit reports no notice for a connection closed from this side.
    if (m_PeerType == kServer)
        RemovePlayer(address);
    else
    {
        m_PeerType = kDisconnected;
        m_Players.clear();
        Notify(kDisconnectedFromServer, qnet::kIdDisconnectionNotification);
    }
}

// An address outside the table counts as disabled, so calls and state from a system that never
// joined are dropped along with those for switched-off groups.
bool NetworkManager::IsReceivingEnabled(const qnet::SystemAddress& address, int group) const
{
    for (const PlayerRecord& record : m_Players)
        if (record.m_Address == address)
            return (record.m_ReceivingGroups & GroupBit(group)) != 0;
    return false;
}

bool NetworkManager::IsSendingEnabled(const qnet::SystemAddress& address, int group) const
{
    for (const PlayerRecord& record : m_Players)
        if (record.m_Address == address)
            return (record.m_SendingGroups & GroupBit(group)) != 0;
    InfoLog("NetworkPlayer instance not found for address %s, probably not connected", Text(address).c_str());
    return false;
}

void NetworkManager::SetReceivingEnabled(int player, int group, bool enabled)
{
    PlayerRecord* record = FindPlayerByIndex(player);
    if (record == nullptr)
    {
        AlwaysError("SetReceivingEnabled failed because the player is not connected.");
        return;
    }
    if (enabled)
        record->m_ReceivingGroups |= GroupBit(group);
    else
        record->m_ReceivingGroups &= ~GroupBit(group);
}

// This mask applies to the whole session and is the one SendStates tests before a view sends at
// all. SetSendingSpecific changes a separate mask in one player's record, which IsSendingEnabled
// reads.
void NetworkManager::SetSendingGlobal(int group, bool enabled)
{
    if (enabled)
        m_SendingGroups |= GroupBit(group);
    else
        m_SendingGroups &= ~GroupBit(group);
}

void NetworkManager::SetSendingSpecific(int player, int group, bool enabled)
{
    PlayerRecord* record = FindPlayerByIndex(player);
    if (record == nullptr)
    {
        AlwaysError("SetSendingEnabled failed because the player is not connected.");
        return;
    }
    if (enabled)
    {
        record->m_SendingGroups |= GroupBit(group);
        InfoLog("Enabling sending group %d for player %d", group, player);
    }
    else
    {
        record->m_SendingGroups &= ~GroupBit(group);
        InfoLog("Disabling sending group %d for player %d", group, player);
    }
}

bool NetworkManager::IsGroupEnabled(int group) const
{
    return (m_SendingGroups & GroupBit(group)) != 0;
}

// Gives out the lowest free slot, so numbers stay small as players come and go. With 0, 1 and 2
// taken and 1 released, the next is 1. With 32 slots taken, slot 32 is added: the count becomes
// 33, which one word of 32 bits cannot hold, so a second word is appended and its bit 0 set.
int NetworkManager::NextScopeSlot()
{
    for (uint32_t bit = 0; bit < m_ScopeSlotBits; ++bit)
        if ((m_ScopeSlots[bit / 32] & (1u << (bit % 32))) == 0)
        {
            m_ScopeSlots[bit / 32] |= 1u << (bit % 32);
            return int(bit);
        }
    uint32_t bit = m_ScopeSlotBits++;
    if (m_ScopeSlots.size() * 32 < m_ScopeSlotBits)
        m_ScopeSlots.push_back(0);
    m_ScopeSlots[bit / 32] |= 1u << (bit % 32);
    return int(bit);
}

void NetworkManager::RemovePlayer(const qnet::SystemAddress& address)
{
    int index = FindPlayerIndex(address);
    if (index == -1)
    {
        AlwaysError("A client which was not in the connected player list disconnected. ???");
        return;
    }
    // The record is marked but stays in the table while the scripts hear of the departure, so they
    // can still ask for the player's address or GUID. It is erased, and its scope slot released,
    // only afterwards.
    FindPlayer(address)->m_Disconnected = true;
    Notify(kPlayerDisconnected, index);
    // The script may have changed the table: look the record up again.
    for (auto it = m_Players.begin(); it != m_Players.end(); ++it)
        if (it->m_Address == address)
        {
            // A negative slot turns into a very large unsigned number and fails the range test, so
            // no bit is touched for a record without a slot. The same test covers a slot table
            // that a script's Disconnect has emptied.
            uint32_t slot = uint32_t(it->m_ScopeSlot);
            if (slot < m_ScopeSlotBits)
                m_ScopeSlots[slot / 32] &= ~(1u << (slot % 32));
            m_Players.erase(it);
            break;
        }
}

// --- Dispatch ---

void NetworkManager::FailedToConnect(int error)
{
    Notify(kFailedToConnect, error);
}

bool NetworkManager::FromProxy(const qnet::SystemAddress& sender) const
{
    // All three conditions are needed: a proxy address left over from earlier settings must not
    // give its owner the right to speak for others once the proxy is switched off.
    return m_UseProxy && HasHost(m_ProxyAddress) && sender == m_ProxyAddress;
}

std::string NetworkManager::GetLocalIP() const
{
    // The leading :: selects the free function; without it the member would call itself forever.
    // The same holds for HavePublicAddress below.
    return ::GetLocalIP();
}

bool NetworkManager::HavePublicAddress() const
{
    return ::HavePublicAddress();
}

void NetworkManager::StartPing(Ping* ping)
{
    if (ping == nullptr)
        return;
    // The reference taken here belongs to the worker, or to the queue until the worker gets the
    // ping, so a script may drop its own at any time. One thread handles one ping after another:
    // if it is busy or others wait, the ping goes to the back and FrameHook starts it in turn.
    ping->Retain();
    if (m_PingThread.IsRunning() || !m_PingQueue.empty())
    {
        m_PingQueue.push_back(ping);
        return;
    }
    m_PingThread.Join(0);
    m_PingThread.Start(Ping::PingWorker, ping);
}

int NetworkManager::TestConnection(bool natTestWanted, bool force)
{
    // -1 means no outcome yet. A known outcome is returned again without a new test unless `force`
    // is set; while a tester exists, FrameHook overwrites the member with its progress every
    // frame.
    if (m_ConnectionTestResult != -1 && !force)
        return m_ConnectionTestResult;
    if (m_ConnectionTester == nullptr)
        m_ConnectionTester = std::make_unique<ConnectionTester>(*this, m_TesterAddress);
    m_ConnectionTestResult = m_ConnectionTester->RunTest(natTestWanted);
    return m_ConnectionTestResult;
}

void NetworkManager::SetConnectionTesterAddress(const qnet::SystemAddress& address)
{
    m_TesterAddress = address;
    if (m_ConnectionTester == nullptr)
        m_ConnectionTester = std::make_unique<ConnectionTester>(*this, m_TesterAddress);
    m_ConnectionTester->SetAddress(m_TesterAddress);
    // A result obtained from the previous tester address says nothing about the new one, so it is
    // dropped and the next TestConnection runs again.
    m_ConnectionTestResult = -1;
}

bool NetworkManager::SetConnectionTesterIP(const std::string& address)
{
    in_addr parsed{};
    // inet_pton accepts numeric dotted addresses and no host names, and it delivers the bytes in
    // network order, the order in which `ip` is stored. The present port is kept.
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
    {
        AlwaysError("'%s' is not an IPv4 address for the connection tester", address.c_str());
        return false;
    }
    qnet::SystemAddress next = m_TesterAddress;
    next.ip = parsed.s_addr;
    SetConnectionTesterAddress(next);
    return true;
}

void NetworkManager::SetConnectionTesterPort(int port)
{
    if (port < 0 || port > 0xFFFF)
    {
        AlwaysError("%d is not a port for the connection tester", port);
        return;
    }
    qnet::SystemAddress next = m_TesterAddress;
    next.port = uint16_t(port);
    SetConnectionTesterAddress(next);
}

// The session's heartbeat: it advances the connection test and the ping queue, ends a wait for
// pongs that ran out, dispatches the received packets, and finally sends the views' state if it is
// due.
void NetworkManager::FrameHook(int)
{
    if (m_ConnectionTester != nullptr)
        m_ConnectionTestResult = m_ConnectionTester->Update();
    if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
    {
        Ping* next = m_PingQueue.front();
        m_PingQueue.pop_front();
        // Collects the finished thread before it is started again for the next ping.
        m_PingThread.Join(0);
        m_PingThread.Start(Ping::PingWorker, next);
    }
    m_Packet = nullptr;
    // While the message queue is paused nothing is taken from the kit, so packets wait there in
    // their order until it is resumed.
    if (m_MessageQueueRunning)
        m_Packet = m_Peer->Receive();
    if (m_ConnectingToNatTargets && Now() > m_ConnectStartTime + 5.0)
    {
        m_ConnectingToNatTargets = false;
        AlwaysError("Unable to connect internally to NAT target(s), no response.");
        FailedToConnect(kConnectNoDirectConnection);
    }
    // A frame takes a bounded number of packets, so that a flood cannot stall
    // it; the rest stay queued in the kit for the next frames.
    m_PacketsLastFrame = 0;
    while (m_Packet != nullptr)
    {
        // A local pointer is kept because a handler may run scripts that end or restart the
        // session; the packet that was received is still the one given back.
        qnet::Packet* packet = m_Packet;
        ++m_PacketsLastFrame;
        Dispatch(*packet);
        m_Peer->DeallocatePacket(packet);
        m_Packet = nullptr;
        // Tested again after each packet, as its handler may have run a script that paused the
        // queue. The packets behind it must then stay where they are.
        if (!m_MessageQueueRunning || m_PacketsLastFrame >= kMaxPacketsPerFrame)
            break;
        m_Packet = m_Peer->Receive();
        if (m_Packet == nullptr)
        {
            // Nothing of a closed or departed system is left in the queue.
            for (auto it = m_BadMessages.begin(); it != m_BadMessages.end();)
                it = m_Peer->IsConnected(it->first) ? std::next(it) : m_BadMessages.erase(it);
        }
    }
    double now = Now();
    // With a rate of 20 at least 50 ms lie between two passes. A long frame is followed by one
    // pass and not by several to catch up. Testing the rate for more than 0 avoids a division by
    // zero, and the -1 that Disconnect leaves in m_LastSendTime makes the first pass of a session
    // due at once.
    if (m_Peer->IsActive() && m_Sendrate > 0 && now > m_LastSendTime + 1.0 / m_Sendrate && !m_Players.empty())
    {
        SendStates();
        m_LastSendTime = now;
    }
}

void NetworkManager::SendStates()
{
    qnet::SystemAddress own = m_Peer->GetInternalID();
    // A script's state handler may destroy views (its own or others) mid-pass:
    // the views are taken first and each is looked up again before it sends.
    // The lists stay whole, so that lookups from scripts still find every view.
    m_SendPassViews.clear();
    for (NetworkViewListNode* node = m_SyncViews.Begin(); node != m_SyncViews.End(); node = node->next)
        m_SendPassViews.emplace_back(node->owner, node->owner->GetInstanceID());
    for (const std::pair<NetworkView*, int>& entry : m_SendPassViews)
    {
        NetworkView* view = entry.first;
        if (!NetworkObjectAlive(view, entry.second) || (m_SendingGroups & GroupBit(view->GetGroup())) == 0)
            continue;
        if (m_PeerType == kClient)
        {
            // State flows one way: a client sends just the views it owns, to the server, and the
            // server sends each view on to everyone but the owner. OnStateMessage enforces the
            // same direction on the receiving side.
            if (view->GetOwnerAddress() == own)
                view->SendState(m_ServerAddress, false);
        }
        else if (m_PeerType == kServer)
            view->SendStateToAllButOwner();
    }
}

void NetworkManager::Dispatch(qnet::Packet& packet)
{
    if (packet.length == 0)
        return;
    uint8_t id = packet.data[0];
    // A timestamped message starts with the marker byte and an 8-byte time, which puts its real
    // identifier at index 9. Without the length test a short packet would be read past its end.
    if (id == qnet::kIdTimestamp && packet.length > 9)
        id = packet.data[9];
    const qnet::SystemAddress& sender = packet.systemAddress;
    // Decided by sender before the identifier is looked at: whatever the master server sends goes
    // to its own handler and never reaches the cases below.
    if (MasterServerInterface* master = MasterServerInterfaceInstance(); master != nullptr && master->IsFrom(sender))
    {
        master->ProcessPacket(packet);
        return;
    }
    if (auto found = m_BadMessages.find(sender); found != m_BadMessages.end() && found->second.closed)
    {
        // What a closed system left queued goes unread, until it connects anew.
        if (id != qnet::kIdNewIncomingConnection && id != qnet::kIdConnectionRequestAccepted)
            return;
        m_BadMessages.erase(found);
    }
    std::string from = Text(sender);
    switch (id)
    {
    case 1:
        return;
    case qnet::kIdRpc:
        // A null result means the call was handled; otherwise it is the error text. The log line
        // depends on the charge, so a flood of bad calls cannot fill the log and in the end closes
        // its sender.
        if (const char* error = m_Peer->HandleRpcPacket(packet.data, packet.length, sender))
            if (ChargeBadMessage(sender))
                ErrorLog("%s", error);
        return;
    case qnet::kIdConnectionRequestAccepted:
        OnConnectionAccepted(packet);
        return;
    case qnet::kIdConnectionAttemptFailed:
        AlwaysError("The connection request to %s failed. Are you sure the server can be connected to?", from.c_str());
        FailedToConnect(id);
        return;
    case qnet::kIdAlreadyConnected:
        ErrorLog("Failed to connect to %s because this system is already connected. This can occur when the network "
                 "connection is disconnected too quickly for the remote system to receive the disconnect "
                 "notification, for example when using Network.Disconnect(0).",
                 from.c_str());
        FailedToConnect(id);
        return;
    case qnet::kIdNewIncomingConnection:
        // The tester connects in from outside as part of its test, so it is neither a player nor a
        // reason to complain on a peer that is no server.
        if (sender == m_TesterAddress)
            return;
        // A new connection is not a player yet. The record, index and identifiers come with the
        // client's own request, in OnNewClient.
        if (m_PeerType == kServer)
            InfoLog("New connection established (%s)", from.c_str());
        else
        {
            m_Peer->CloseConnection(sender, true, 0, qnet::kLowPriority);
            ErrorLog("New incoming connection but not a server.");
        }
        return;
    case qnet::kIdNoFreeIncomingConnections:
        AlwaysError("The system we attempted to connect to is not accepting new connections.");
        FailedToConnect(id);
        return;
    case qnet::kIdDisconnectionNotification:
    case qnet::kIdConnectionLost:
        OnDisconnection(packet, id);
        return;
    case qnet::kIdRsaPublicKeyMismatch:
        AlwaysError("We preset an RSA public key which does not match what the system we connected to is using.");
        FailedToConnect(id);
        return;
    case qnet::kIdConnectionBanned:
        AlwaysError("We are banned from the system we attempted to connect to.");
        FailedToConnect(id);
        return;
    case qnet::kIdInvalidPassword:
        // The kit's own refusal comes from a system it was connecting to and
        // no longer holds; the proxy relays the server's while this client
        // connects through it. Any other copy is a connected system's forgery.
        if (m_Peer->IsConnected(sender) && !(m_UseProxy && sender == m_ProxyAddress && m_PeerType == kDisconnected))
        {
            if (ChargeBadMessage(sender))
                ErrorLog("Unexpected connection refusal from %s, which is connected", from.c_str());
            return;
        }
        if (sender == m_ProxyAddress)
            AlwaysError("The proxy server is using a password and has refused our connection because we did not set "
                        "it correctly.");
        else
            AlwaysError("The remote system is using a password and has refused our connection because we did not set "
                        "the correct password.");
        FailedToConnect(id);
        return;
    case 26:
        AlwaysError("A packet has been tampered with in transit.");
        return;
    case qnet::kIdPong:
        AlwaysLog("Received pong from %s", from.c_str());
        if (m_ConnectingToNatTargets)
        {
            // Cleared at the first pong, so the answers of slower addresses are just logged. The
            // peer is already running, hence ConnectStarted: ConnectToSingleIP would begin with
            // Disconnect and wipe the stored password.
            m_ConnectingToNatTargets = false;
            ConnectStarted(sender.ToString(false), sender.port, m_ConnectPassword);
        }
        return;
    case qnet::kIdNatTargetNotConnected:
    case qnet::kIdNatConnectionToTargetLost:
    case qnet::kIdNatPunchthroughFailed:
    case qnet::kIdNatPunchthroughSucceeded:
        OnPunchthrough(packet, id);
        return;
    case kNetStateUpdate:
    case kNetStateInitial:
        OnStateMessage(packet, sender, 0);
        return;
    case kNetClientInit:
        OnClientInit(packet);
        return;
    case kNetRemoveRPCs:
        OnRemoveRPCs(packet);
        return;
    case kNetRequestClientInit:
        // The version number follows directly on the identifier byte, hence offset 1; a relayed
        // request passes a larger offset.
        OnNewClient(packet, nullptr, 1);
        return;
    case kNetProxyRelayed:
        OnProxyRelayed(packet);
        return;
    case kNetProxyServerInit:
        OnProxyServerInit(packet);
        return;
    default:
        if (ChargeBadMessage(sender))
            ErrorLog("Unhandled message %d from %s", int(id), from.c_str());
        return;
    }
}

// True while the sender's allowance lasts (the message is logged). Past it a
// system is closed, but not the proxy (`mayClose` false for what it relays):
// one of its clients must not cut every other one off; their messages are
// then only no longer logged.
bool NetworkManager::ChargeBadMessage(const qnet::SystemAddress& sender, bool mayClose)
{
    double now = Now();
    // try_emplace adds a full allowance for a sender not seen before and leaves an existing entry
    // as it is, so repeated offences share one account.
    BadMessageAllowance& allowance =
        m_BadMessages.try_emplace(sender, BadMessageAllowance{kBadMessageAllowance, now, false}).first->second;
    if (allowance.closed)
        return false;
    // A sender with 0.5 left that stays quiet for 2 seconds has 0.5 + 2 * 8 = 16.5; the minimum
    // caps it at 64. If the clock steps backwards nothing is added.
    if (now > allowance.since)
        allowance.left = std::min(kBadMessageAllowance,
                                  allowance.left + (now - allowance.since) * kBadMessageRefillPerSecond);
    allowance.since = now;
    if (allowance.left >= 1)
    {
        allowance.left -= 1;
        return true;
    }
    if (!mayClose)
        return false;
    // Marked before the close, because closing runs scripts, and a Disconnect called from one
    // clears m_BadMessages and leaves this reference dangling. The mark also makes Dispatch skip
    // what the system still has queued.
    allowance.closed = true;
    CloseMisbehavingSystem(sender);
    return false;
}

void NetworkManager::CloseMisbehavingSystem(const qnet::SystemAddress& sender)
{
    std::string from = Text(sender);
    AlwaysError("Closed the connection to %s: it keeps sending unknown or malformed messages", from.c_str());
    m_Peer->CloseConnection(sender, true, 0, qnet::kLowPriority);
    // Closing from this side brings no notice back: the session hears of it now.
    if (m_PeerType == kServer && FindPlayer(sender) != nullptr)
    {
        InfoLog("A client has disconnected from this server. Player ID %d, IP %s", FindPlayerIndex(sender),
                from.c_str());
        RemovePlayer(sender);
    }
    else if (m_PeerType == kClient && sender == m_ServerAddress)
    {
        m_PeerType = kDisconnected;
        m_Players.clear();
        Notify(kDisconnectedFromServer, qnet::kIdDisconnectionNotification);
    }
}

// Tells from the sender's address which connection has come up. The facilitator is asked to open
// the path to the target, the proxy of a server is asked for a relay, and anything else is a
// client's way to its server, direct or through the proxy, and gets the join request.
void NetworkManager::OnConnectionAccepted(const qnet::Packet& packet)
{
    const qnet::SystemAddress& sender = packet.systemAddress;
    std::string from = Text(sender);
    if (HasHost(m_FacilitatorAddress) && sender == m_FacilitatorAddress)
    {
        InfoLog("Connected to facilitator at %s\n", from.c_str());
        if (m_UseNat && m_PeerType != kServer && m_NatPunchthrough != nullptr)
        {
            InfoLog("Doing NAT punch through to %s using %s\n", m_NatTargetGUID.ToString().c_str(), from.c_str());
            m_NatPunchthrough->OpenNAT(*m_Peer, m_NatTargetGUID, sender);
        }
        return;
    }
    if (HasHost(m_ProxyAddress) && sender == m_ProxyAddress && m_PeerType == kServer)
    {
        if (!m_UseProxy)
        {
            AlwaysError("Connected to proxy server but proxy support not enabled.");
            return;
        }
        // m_MessageStream is one scratch stream shared by the handlers: Reset before writing,
        // SetData before reading. Its content does not outlive the next handler that uses it.
        m_MessageStream.Reset();
        m_MessageStream.Write<uint8_t>(kNetProxyServerInit);
        m_MessageStream.Write<uint32_t>(kProtocolVersion);
        InfoLog("Sending init req. to proxy server at %s", from.c_str());
        if (!m_Peer->Send(m_MessageStream, qnet::kHighPriority, qnet::kReliableOrdered, 0, sender, false))
            AlwaysError("Failed to send server init to proxy server.");
        return;
    }
    m_MessageStream.Reset();
    if (m_UseProxy)
    {
        // The proxy is a third party: the game server's password never goes
        // to it, and a password-protected server refuses proxied clients.
        m_MessageStream.Write<uint8_t>(kNetProxyClientInit);
        m_MessageStream.Write<uint32_t>(kProtocolVersion);
        m_MessageStream.Write(m_ServerAddress);
        m_MessageStream.Write0();
        m_MessageStream.WriteBit(m_UseNat);
        m_MessageStream.Write<uint32_t>(1);
        InfoLog("Sending init req. to %s, relayed through proxy", Text(m_ServerAddress).c_str());
    }
    else
    {
        m_MessageStream.Write<uint8_t>(kNetRequestClientInit);
        m_MessageStream.Write<uint32_t>(kProtocolVersion);
        // The address that accepted the connection becomes the server's, and OnClientInit
        // afterwards takes an index only from it or from the configured proxy.
        m_ServerAddress = sender;
    }
    if (!m_Peer->Send(m_MessageStream, qnet::kHighPriority, qnet::kReliableOrdered, 0, sender, false))
        AlwaysError("Failed to send client init to server.");
    InfoLog("Connected to %s\n", from.c_str());
}

void NetworkManager::OnPunchthrough(const qnet::Packet& packet, uint8_t id)
{
    const qnet::SystemAddress& sender = packet.systemAddress;
    // Only the facilitator reports on punch-through (the plug-in's 74 carries
    // the other peer's address and comes from the facilitator's introduction).
    if (id != qnet::kIdNatPunchthroughSucceeded && (!HasHost(m_FacilitatorAddress) || sender != m_FacilitatorAddress))
    {
        if (ChargeBadMessage(sender, false))
            ErrorLog("Punch-through message %d from %s ignored: it is not the facilitator", int(id),
                     Text(sender).c_str());
        return;
    }
    // The stream starts at the identifier byte, which is skipped. What follows depends on the
    // message: a 64-bit target for the first two failures, a single bit for the third.
    qnet::BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    if (id == qnet::kIdNatTargetNotConnected || id == qnet::kIdNatConnectionToTargetLost)
    {
        uint64_t target = 0;
        in.Read(target);
        qnet::Guid guid;
        guid.g = target;
        if (id == qnet::kIdNatTargetNotConnected)
            AlwaysError("NAT target %s not connected to NAT facilitator %s\n", guid.ToString().c_str(),
                        Text(sender).c_str());
        else
            AlwaysError("Connection to target %s lost\n", guid.ToString().c_str());
        FailedToConnect(id);
        return;
    }
    if (id == qnet::kIdNatPunchthroughFailed)
    {
        bool initiated = false;
        // Only the side that started the attempt was trying to join a session, so only there do
        // the scripts hear of a failed connection. On the accepting side, usually a server, it is
        // logged and the session goes on; a bit that cannot be read counts as not initiated.
        if (in.ReadBit(initiated) && initiated)
        {
            AlwaysError("Initiating NAT punchthrough attempt to target %s failed\n", packet.guid.ToString().c_str());
            FailedToConnect(id);
        }
        else
            AlwaysError("Receiving NAT punchthrough attempt from target %s failed\n", packet.guid.ToString().c_str());
        return;
    }
    // A byte other than 0 marks the initiating side, which now connects to the opened address with
    // the password kept since ConnectToGuid. The other side waits for that connection to come in.
    if (packet.length > 1 && packet.data[1] != 0)
    {
        InfoLog("Successfully performed NAT punchthrough to %s\n", Text(sender).c_str());
        m_ServerAddress = sender;
        if (!m_Peer->Connect(sender.ToString(false).c_str(), sender.port, m_ConnectPassword.data(),
                             int(m_ConnectPassword.size())))
            AlwaysError("Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                        "existing connections.");
    }
    else
        InfoLog("Successfully accepted NAT punchthrough connection from %s\n", Text(sender).c_str());
}

void NetworkManager::OnDisconnection(const qnet::Packet& packet, uint8_t id)
{
    const qnet::SystemAddress& sender = packet.systemAddress;
    std::string from = Text(sender);
    // The services are sorted out first, since none of them is a player and RemovePlayer would
    // report an unknown client. Former addresses matter too: after a move the notice of the old
    // connection may still arrive.
    if (m_PeerType == kServer && ((HasHost(m_OldMasterServerAddress) && sender == m_OldMasterServerAddress) ||
                                  (HasHost(m_OldFacilitatorAddress) && sender == m_OldFacilitatorAddress)))
        return;
    if (HasHost(m_TesterAddress) && sender == m_TesterAddress)
        return;
    if (m_PeerType == kServer && HasHost(m_FacilitatorAddress) && sender == m_FacilitatorAddress)
    {
        // The server needs the facilitator for as long as it runs, because new clients are
        // introduced through it; a lost connection is therefore requested anew at once.
        if (m_Peer->Connect(sender.ToString(false).c_str(), sender.port, nullptr, 0))
            AlwaysLog("Connection lost to NAT facilitator, reconnecting.\n");
        else
            AlwaysError("Failed to reconnect to NAT facilitator at %s\n", from.c_str());
        return;
    }
    if (HasHost(m_ProxyAddress) && sender == m_ProxyAddress)
    {
        FullLog("Lost connection to proxy server at %s", from.c_str());
        if (m_PeerType == kClient)
            Notify(kDisconnectedFromServer, id);
        return;
    }
    if (m_PeerType == kServer)
    {
        InfoLog("A client has disconnected from this server. Player ID %d, IP %s", FindPlayerIndex(sender),
                from.c_str());
        RemovePlayer(sender);
        return;
    }
    // On a client only the server's own connection ends the session (the
    // facilitator, for one, may come and go).
    if (!m_ServerAddress.IsUnassigned() && sender != m_ServerAddress)
    {
        FullLog("Connection to %s closed", from.c_str());
        return;
    }
    AlwaysLog("The server has disconnected from the client. Most likely the server has shut down.");
    m_PeerType = kDisconnected;
    m_Players.clear();
    Notify(kDisconnectedFromServer, id);
}

void NetworkManager::OnClientInit(const qnet::Packet& packet)
{
    const qnet::SystemAddress& sender = packet.systemAddress;
    // Only the server this peer is joining may hand it an index.
    bool fromServer = sender == m_ServerAddress || FromProxy(sender);
    if (m_PeerType == kServer || !fromServer)
    {
        if (ChargeBadMessage(sender, false))
            ErrorLog("Client initialisation from %s ignored: it is not the server this peer connects to",
                     Text(sender).c_str());
        return;
    }
    // The layout mirrors what OnNewClient writes after the identifier: version, server index, own
    // index, batch size, number of batches, then the batches.
    m_MessageStream.SetData(packet.data, packet.length);
    m_MessageStream.IgnoreBytes(1);
    uint32_t version = 0, serverIndex = 0, ownIndex = 0, batchSize = 0, count = 0;
    bool ok = ReadU32(m_MessageStream, version) && ReadU32(m_MessageStream, serverIndex) &&
              ReadU32(m_MessageStream, ownIndex) && ReadU32(m_MessageStream, batchSize) &&
              ReadU32(m_MessageStream, count);
    std::vector<uint32_t> batches;
    // Each batch is four bytes: a count beyond the packet is a lie.
    if (ok && count > m_MessageStream.GetNumberOfUnreadBits() / 32)
        ok = false;
    for (uint32_t i = 0; ok && i < count; ++i)
    {
        uint32_t batch = 0;
        ok = ReadU32(m_MessageStream, batch);
        batches.push_back(batch);
    }
    // Both limits make the later casts to int hold: the batch size stays positive, and an index of
    // 0x80000000 or more turns negative and is refused. Index 0 is refused as well, since it is
    // the server's.
    if (!ok || version != kProtocolVersion || batchSize == 0 || batchSize > 0x7FFFFFFF || int32_t(ownIndex) < 1)
    {
        if (ChargeBadMessage(sender))
            ErrorLog("Malformed client initialisation from %s dropped", Text(sender).c_str());
        return;
    }
    m_PlayerID = int(ownIndex);
    // Initialize comes before the batches are fed, as it sets up the allocator they go into with
    // the server's batch size and this player's index.
    m_ViewIDAllocator.Initialize(int(batchSize), m_MinimumAllocatableViewIDs, int(serverIndex), m_PlayerID);
    for (uint32_t batch : batches)
        m_ViewIDAllocator.FeedReceivedBatch(batch);
    PlayerRecord server;
    server.m_PlayerIndex = int(serverIndex);
    server.m_ScopeSlot = 0;
    // Through a proxy the sender is the proxy, so the server is listed under the address its
    // messages actually come from. m_ServerAddress is changed to match below, and from then on
    // comparing a sender with it works in both cases.
    server.m_Address = sender;
    server.m_GUID = packet.guid.ToString();
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_SendingGroups = kAllGroups;
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    // Comes after the index, identifiers, table and type are in place, because a script may
    // instantiate or send calls from within this message.
    Notify(kConnectedToServer);
    InfoLog("Set player ID to %d\n", m_PlayerID);
}

// Serves direct joins and those relayed by the proxy. `sender` stays the system that carried the
// packet and receives the replies; `client` is the one joining, under whose address the player is
// recorded.
void NetworkManager::OnNewClient(const qnet::Packet& packet, const qnet::SystemAddress* proxiedAddress,
                                 uint32_t versionOffset)
{
    const qnet::SystemAddress& sender = packet.systemAddress;
    if (m_PeerType != kServer)
    {
        if (ChargeBadMessage(sender))
            ErrorLog("Unhandled message %d from %s", int(kNetRequestClientInit), Text(sender).c_str());
        return;
    }
    qnet::SystemAddress client = proxiedAddress != nullptr ? *proxiedAddress : sender;
    uint32_t version = 0;
    // Puts the number together from four bytes, highest first: 0, 0, 0, 1 gives 1. If the packet
    // is too short the value stays 0, which never equals kProtocolVersion, so the client is
    // refused.
    if (packet.length >= versionOffset + 4)
        for (uint32_t i = 0; i < 4; ++i)
            version = (version << 8) | packet.data[versionOffset + i];
    if (version != kProtocolVersion)
    {
        AlwaysError("Refused client %s: network protocol version %u is not supported", Text(client).c_str(), version);
        // A proxied client is refused without closing anything, since the connection belongs to
        // the proxy and carries its other clients as well.
        if (proxiedAddress == nullptr)
        {
            m_Peer->CloseConnection(sender, true, 0, qnet::kLowPriority);
            // Closing from this side brings no notice back: the player goes now.
            if (FindPlayer(sender) != nullptr)
                RemovePlayer(sender);
        }
        return;
    }
    if (FindPlayer(client) != nullptr)
    {
        if (ChargeBadMessage(sender, false))
            ErrorLog("Client %s asked to join twice; ignored", Text(client).c_str());
        return;
    }
    if (proxiedAddress != nullptr && HasIncomingPassword())
    {
        // The proxy never carries the password, so it cannot be checked.
        AlwaysError("Refused proxied client %s: this server is password protected", Text(client).c_str());
        // Replies to a proxied client are wrapped: the relay identifier and the client's address
        // come first, then the message proper. The proxy needs that address to know where to
        // deliver it.
        m_MessageStream.Reset();
        m_MessageStream.Write<uint8_t>(kNetRelayToClient);
        m_MessageStream.Write(client);
        m_MessageStream.Write<uint8_t>(qnet::kIdInvalidPassword);
        m_Peer->Send(m_MessageStream, qnet::kHighPriority, qnet::kReliableOrdered, 0, sender, false);
        return;
    }
    // Raised before use, so the first client gets 1. An index is not given out again within a
    // session, which keeps the identifiers and buffered calls of a departed player apart from
    // those of a newcomer.
    int index = ++m_HighestPlayerID;
    FullLog("Network protocol version %u connected", version);
    m_MessageStream.Reset();
    PlayerRecord record;
    record.m_PlayerIndex = index;
    record.m_ScopeSlot = NextScopeSlot();
    record.m_GUID = packet.guid.ToString();
    if (proxiedAddress != nullptr)
    {
        record.m_Address = *proxiedAddress;
        record.m_IsProxied = true;
        InfoLog("Registering new proxied client %s", Text(client).c_str());
        m_MessageStream.Write<uint8_t>(kNetRelayToClient);
        m_MessageStream.Write(client);
    }
    else
        record.m_Address = sender;
    m_Players.push_back(record);

    int batchSize = m_ViewIDAllocator.GetBatchSize();
    int minimum = m_MinimumAllocatableViewIDs < 0 ? 0 : m_MinimumAllocatableViewIDs;
    // Rounds up to whole batches. With a minimum of 100 and batches of 50 it is (100 + 49) / 50 =
    // 2; a minimum of 120 gives 3. The clamp above makes a negative minimum count as 0, and then
    // no batch is sent.
    uint32_t count = uint32_t((minimum + batchSize - 1) / batchSize);
    m_MessageStream.Write<uint8_t>(kNetClientInit);
    m_MessageStream.Write<uint32_t>(kProtocolVersion);
    m_MessageStream.Write<uint32_t>(uint32_t(m_PlayerID));
    m_MessageStream.Write<uint32_t>(uint32_t(index));
    m_MessageStream.Write<uint32_t>(uint32_t(batchSize));
    m_MessageStream.Write<uint32_t>(count);
    for (uint32_t i = 0; i < count; ++i)
        m_MessageStream.Write<uint32_t>(m_ViewIDAllocator.AllocateBatch(index));
    FullLog("Allocated %u batches of size %d for player %d", count, batchSize, index);
    if (!m_Peer->Send(m_MessageStream, qnet::kHighPriority, qnet::kReliableOrdered, 0, sender, false))
    {
        // A client without its index has no session: drop it rather than keep
        // a player no one can reach.
        AlwaysError("Failed to send initialization message to new client");
        if (proxiedAddress == nullptr)
            m_Peer->CloseConnection(sender, true, 0, qnet::kLowPriority);
        // Taken out by hand and not through RemovePlayer: the scripts have not been told of this
        // player yet, so they must not hear that it left.
        for (auto it = m_Players.begin(); it != m_Players.end(); ++it)
            if (it->m_PlayerIndex == index)
            {
                uint32_t slot = uint32_t(it->m_ScopeSlot);
                if (slot < m_ScopeSlotBits)
                    m_ScopeSlots[slot / 32] &= ~(1u << (slot % 32));
                m_Players.erase(it);
                break;
            }
        return;
    }
    InfoLog("Sent initalization to player %d", index);
    // The initialisation went out first on an ordered channel, so the client knows its index
    // before the buffered calls arrive. The calls get a copy of the record, which does not depend
    // on the table staying as it is.
    if (PlayerRecord* joined = FindPlayerByIndex(index))
    {
        PlayerRecord copy = *joined;
        SendBufferedRPCs(copy);
    }
    // Sent last, so that calls a script makes to the new player follow the buffered ones, which
    // recreate the objects those calls may refer to.
    Notify(kPlayerConnected, index);
}

void NetworkManager::OnRemoveRPCs(const qnet::Packet& packet)
{
    const qnet::SystemAddress& sender = packet.systemAddress;
    // The index comes from the sender's address and is the one used for the removal. If client 3
    // names player 5, its own calls in the given groups are removed and those of player 5 stay.
    int senderIndex = FindPlayerIndex(sender);
    if (m_PeerType != kServer || senderIndex < 0)
    {
        if (ChargeBadMessage(sender, false))
            ErrorLog("Remove-RPCs command from %s ignored: not a connected client", Text(sender).c_str());
        return;
    }
    m_MessageStream.SetData(packet.data, packet.length);
    m_MessageStream.IgnoreBytes(1);
    uint32_t player = 0, groups = 0;
    NetworkViewID view;
    if (!ReadU32(m_MessageStream, player) || !view.Read(m_MessageStream) || !ReadU32(m_MessageStream, groups))
    {
        if (ChargeBadMessage(sender))
            ErrorLog("Malformed remove-RPCs command from %s dropped", Text(sender).c_str());
        return;
    }
    // A client may clear only its own buffered calls.
    if (int(player) != senderIndex && ChargeBadMessage(sender, false))
        ErrorLog("Client %d asked to remove the buffered calls of player %d; only its own are removed", senderIndex,
                 int(player));
    FullLog("Removing buffered RPCs of player %d, view %s, groups %08x", senderIndex, view.GetString().c_str(), groups);
    RemoveRPCs(senderIndex, view, groups);
}

// `sender` is the peer the update speaks for and `offset` is where its message begins: 0 for a
// direct packet, 7 for a relayed one, behind the relay identifier and the 6-byte address.
void NetworkManager::OnStateMessage(const qnet::Packet& packet, const qnet::SystemAddress& sender, uint32_t offset)
{
    m_MessageStream.SetData(packet.data + offset, packet.length - offset);
    uint8_t id = 0;
    // -1 is what the view gets if the message has no timestamp. A stamp is sent in milliseconds
    // and passed on in seconds, so 1500 becomes 1.5.
    double time = -1.0;
    m_MessageStream.Read(id);
    if (id == qnet::kIdTimestamp)
    {
        uint64_t stamp = 0;
        if (!m_MessageStream.Read(stamp) || !m_MessageStream.Read(id))
            return;
        time = double(stamp) / 1000.0;
    }
    // Refusals are charged to the system that sent the packet (the proxy for
    // what it relays, which is never closed for it); only an unreadable one
    // may close that system, the others may come of a view just destroyed.
    const qnet::SystemAddress& carrier = packet.systemAddress;
    NetworkViewID view;
    if (!view.Read(m_MessageStream))
    {
        if (ChargeBadMessage(carrier, carrier == sender))
            ErrorLog("Malformed state update from %s dropped", Text(sender).c_str());
        return;
    }
    // Looked up without a report, as the report costs log lines and is made below only while the
    // carrier's allowance lasts.
    NetworkView* target = NetworkView::Find(view, false);
    if (target == nullptr)
    {
        if (ChargeBadMessage(carrier, false))
        {
            NetworkView::ReportMissing(view);
            ErrorLog("Received state update for view id' %s' but the NetworkView doesn't exist",
                     view.GetString().c_str());
        }
        return;
    }
    if (!IsReceivingEnabled(sender, target->GetGroup()))
    {
        InfoLog("Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                view.GetString().c_str(), target->GetGroup());
        return;
    }
    if (m_PeerType == kClient)
    {
        // The owner's copy is the authoritative one; taking an update for it would overwrite the
        // local state with an older echo of itself.
        if (IsViewIDMine(view))
        {
            if (ChargeBadMessage(carrier, false))
                ErrorLog("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (!(sender == m_ServerAddress || FromProxy(sender)))
        {
            if (ChargeBadMessage(carrier, false))
                ErrorLog("State update was received from someone else than the server. Packet was ignored. Sender "
                         "was %s",
                         Text(sender).c_str());
            return;
        }
    }
    // On the server, state comes only from the view's owner: any other client
    // could otherwise steer every object of the game.
    else if (m_PeerType == kServer && !(target->GetOwnerAddress() == sender))
    {
        if (ChargeBadMessage(carrier, false))
            AlwaysError("State update for view ID %s from %s refused: it is not the view's owner",
                        view.GetString().c_str(), Text(sender).c_str());
        return;
    }
    NetworkMessageInfo info;
    info.timestamp = time;
    info.sender = FindPlayerIndex(sender);
    info.viewID = view;
    // By now the identifier, the time and the view have been read, so the stream stands at the
    // view's data. The message identifier goes along because initial and regular updates share
    // this handler.
    target->UnpackState(m_MessageStream, info, id);
}

void NetworkManager::OnProxyRelayed(const qnet::Packet& packet)
{
    const qnet::SystemAddress& sender = packet.systemAddress;
    // Only the proxy the game configured may speak for other peers.
    if (!FromProxy(sender))
    {
        if (ChargeBadMessage(sender, false))
            ErrorLog("Relayed message from %s ignored: it is not the configured proxy server", Text(sender).c_str());
        return;
    }
    if (m_PeerType != kServer || packet.length < 8)
    {
        ErrorLog("Malformed relayed message from %s dropped", Text(sender).c_str());
        return;
    }
    // A relayed packet has its own identifier at 0, the client's address in bytes 1 to 6 and the
    // inner message from 7. If that one is timestamped, the marker and 8 bytes of time push its
    // identifier to 7 + 1 + 8 = 16. The length is therefore tested a second time once `inner` is
    // known.
    qnet::BitStream header(packet.data + 1, 6);
    qnet::SystemAddress relayed;
    header.Read(relayed);
    uint32_t inner = 7;
    if (packet.data[7] == qnet::kIdTimestamp)
        inner = 16;
    if (packet.length <= inner)
    {
        ErrorLog("Malformed relayed message from %s dropped", Text(sender).c_str());
        return;
    }
    uint8_t id = packet.data[inner];
    // Beyond a join, the proxy speaks only for the clients that joined through it.
    const PlayerRecord* record = FindPlayer(relayed);
    if (id != kNetRequestClientInit && record != nullptr && !record->m_IsProxied)
    {
        ErrorLog("Relayed message %d ignored: %s is not a client of the proxy", int(id), Text(relayed).c_str());
        return;
    }
    switch (id)
    {
    case qnet::kIdRpc:
        // The call is handled under the client's own address, so the handlers' tests of sender and
        // ownership apply to that client and not to the proxy. Errors are charged to the proxy,
        // which carried the packet, but without closing it.
        if (const char* error = m_Peer->HandleRpcPacket(packet.data + 7, packet.length - 7, relayed))
            if (ChargeBadMessage(sender, false))
                ErrorLog("Error receiving proxy RPC: %s", error);
        return;
    case qnet::kIdDisconnectionNotification:
        InfoLog("A proxied client has disconnected from this server. Player ID %d, IP %s", FindPlayerIndex(relayed),
                Text(relayed).c_str());
        // The connection to the proxy stays open; only the player recorded under the relayed
        // address goes.
        RemovePlayer(relayed);
        return;
    case kNetStateUpdate:
    case kNetStateInitial:
        FullLog("State update from client %s, through proxy", Text(relayed).c_str());
        OnStateMessage(packet, relayed, 7);
        return;
    case kNetRequestClientInit:
    {
        uint32_t version = 0;
        // Read here for the log line alone. OnNewClient gets the same position, 8 or 17, and makes
        // its own check of the version.
        for (uint32_t i = inner + 1; i < inner + 5 && i < packet.length; ++i)
            version = (version << 8) | packet.data[i];
        FullLog("Proxy version %u", version);
        OnNewClient(packet, &relayed, inner + 1);
        return;
    }
    default:
        if (ChargeBadMessage(sender, false))
            ErrorLog("Unhandled relayed message %d from %s", int(id), Text(relayed).c_str());
        return;
    }
}

void NetworkManager::OnProxyServerInit(const qnet::Packet& packet)
{
    const qnet::SystemAddress& sender = packet.systemAddress;
    if (!FromProxy(sender) || m_PeerType != kServer)
    {
        if (ChargeBadMessage(sender, false))
            ErrorLog("Proxy answer from %s ignored: it is not the configured proxy server", Text(sender).c_str());
        return;
    }
    m_MessageStream.SetData(packet.data, packet.length);
    m_MessageStream.IgnoreBytes(1);
    uint32_t version = 0;
    uint16_t port = 0;
    // The answer holds a version and a 16-bit port; if either cannot be read, the scripts are not
    // told that the server is ready.
    if (!m_MessageStream.Read(version) || !m_MessageStream.Read(port))
    {
        ErrorLog("Malformed proxy answer from %s dropped", Text(sender).c_str());
        return;
    }
    FullLog("Proxy version %u", version);
    if (port != 0)
    {
        // Stored before the scripts are told, so that one asking GetPort(-2) from its handler
        // already gets the relay port. Port 0 means that the proxy has none to give, which is
        // reported as -1.
        m_RelayPort = port;
        FullLog("Successfully initialized relay service from proxy server. Using port %u.", unsigned(port));
        Notify(kServerInitialized, -2);
    }
    else
    {
        FullLog("Failed to initialize relay service from proxy server. No available ports reported.");
        Notify(kServerInitialized, -1);
    }
}
