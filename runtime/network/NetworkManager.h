// NetworkManager: the global manager (slot 13) that owns the session's kit
// peer, the player table, the view-identifier allocator, the auxiliary service
// addresses and the networking log level; it starts servers and connects,
// and once a frame dispatches what the kit received.
#pragma once

#include "platform/net/BitStream.h"
#include "platform/net/NatPunchthroughClient.h"
#include "platform/net/NetTypes.h"
#include "platform/net/Peer.h"
#include "runtime/network/NetworkViewID.h"
#include "runtime/network/NetworkViewIDAllocator.h"
#include "runtime/network/NetworkViewList.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct MessageIdentifier;
class NetworkView;
class Ping;
class ConnectionTester;

enum : ClassID
{
    kClassNetworkManager = 149,
};

// The engine's own session messages (first byte of a packet).
enum NetworkMessageID : uint8_t
{
    kNetStateUpdate = 127,
    kNetStateInitial = 128,
    kNetClientInit = 129,
    kNetRemoveRPCs = 130,
    kNetRequestClientInit = 131,
    kNetProxyClientInit = 132,
    kNetRelayToServer = 133,
    kNetRelayToClient = 134,
    kNetProxyRelayed = 135,
    kNetProxyServerInit = 136,
};

enum SessionRole
{
    kDisconnected = 0,
    kServer = 1,
    kClient = 2,
};

// Script-facing connection results.
enum NetworkConnectResult
{
    kConnectStarted = 0,
    kConnectPeerFailed = -2,
    kConnectRefused = -3,
    kConnectEmptyList = -4,
    kConnectNoDirectConnection = -5,
};

struct PlayerRecord
{
    int m_PlayerIndex = -1;
    int m_ScopeSlot = 0;
    qnet::SystemAddress m_Address;
    uint32_t m_ReceivingGroups = 0xFFFFFFFFu;
    uint32_t m_SendingGroups = 0xFFFFFFFFu;
    bool m_Disconnected = false;
    bool m_IsProxied = false;
    std::string m_GUID;
};

// A prefab table key: an asset GUID, stored as "GUID" with four words and
// ordered word by word.
struct NetworkAssetGUID
{
    uint32_t data[4] = {0, 0, 0, 0};
    bool operator<(const NetworkAssetGUID& o) const
    {
        for (int i = 0; i < 4; ++i)
            if (data[i] != o.data[i])
                return data[i] < o.data[i];
        return false;
    }
    bool operator==(const NetworkAssetGUID& o) const { return !(*this < o) && !(o < *this); }
    static const char* GetTypeString() { return "GUID"; }
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};

// A call the server keeps for players that join later.
struct BufferedRPC
{
    std::string m_Name;
    NetworkViewID m_ViewID;
    int m_Sender = 0;
    uint32_t m_Group = 0;
    qnet::BitStream m_Data;
};

// The engine's own remote procedures.
extern const char* const kRPCRequestViewIDBatch;
extern const char* const kRPCReceiveViewIDBatch;
extern const char* const kRPCNetworkDestroy;
extern const char* const kRPCNetworkInstantiate;

// Where the manager's script messages go: every active game object in the
// player; a test may listen instead. hasValue false: no argument.
typedef void (*NetworkScriptMessageSink)(const MessageIdentifier& message, bool hasValue, int value);
void SetNetworkScriptMessageSink(NetworkScriptMessageSink sink);
void SendNetworkScriptMessage(const MessageIdentifier& message, int value);
// Seconds of real time; tests and the headless peer inject their own.
typedef double (*NetworkClock)();
void SetNetworkClock(NetworkClock clock);
double NetworkTimeNow();

class NetworkManager : public GlobalGameManager
{
public:
    NetworkManager(MemoryLabel label, int creationMode);
    ~NetworkManager() override;
    int DynamicClassID() const override { return kClassNetworkManager; }
    void AwakeAfterLoad(int mode) override;
    void QuitHook(int) override;
    void FrameHook(int) override;

    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(NetworkManager)

    // Session.
    void Disconnect(int blockMs, bool reset);
    int InitializeServer(int connections, int listenPort, bool useNat);
    int ConnectToIPs(const std::vector<std::string>& hosts, int remotePort, int localPort, const std::string& password);
    int ConnectToSingleIP(const std::string& host, int remotePort, int localPort, const std::string& password);
    int ConnectToGuid(uint64_t guid, int localPort, const std::string& password);
    void SetUseNat(bool on);
    bool GetUseNat() const { return m_UseNat; }

    // Settings behind the scripting API.
    void InitializeSecurity();
    void SetIncomingPassword(const std::string& password);
    std::string GetIncomingPassword() const;
    bool HasIncomingPassword() const { return !GetIncomingPassword().empty(); }
    void SetMaxConnections(int connections);
    int GetMaxConnections() const { return m_MaxConnections; }
    int GetConnectionCount() const { return int(m_Players.size()); }
    std::vector<int> GetConnectionIndices() const;
    bool GetIsServer() const { return m_PeerType == kServer; }
    bool GetIsClient() const { return m_PeerType == kClient; }
    int GetPeerType() const { return m_PeerType; }
    int GetPlayerID() const { return m_PlayerID; }
    int GetLogLevel() const { return m_DebugLevel; }
    void SetLogLevel(int level) { m_DebugLevel = level; }
    void SetIsMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetIsMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetMinimumAllocatableViewIDs(int count);
    int GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }
    int GetLevelPrefix() const { return m_LevelPrefix; }
    double GetTime() const { return double(qnet::GetTimeMS()) / 1000.0; }
    // Auxiliary services; hosts default to empty, so nothing is contacted
    // until the game names one.
    bool SetProxyAddress(const std::string& host, int port);
    void SetUseProxy(bool on) { m_UseProxy = on; }
    bool GetUseProxy() const { return m_UseProxy; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    const std::string& GetProxyPassword() const { return m_ProxyPassword; }
    void SetProxyPort(uint16_t port) { m_ProxyAddress.port = port; }
    // Only the port: the facilitator's address stays.
    void SetFacilitatorPort(uint16_t port);
    bool SetFacilitatorAddress(const std::string& host, int port);
    // With resolve, says so when no facilitator host is set.
    qnet::SystemAddress GetFacilitatorAddress(bool resolve) const;
    // A master server's redirect: the old facilitator is closed and its notices
    // ignored; the new one is connected when the old one was.
    void ChangeFacilitatorAddress(const qnet::SystemAddress& address);
    void SetOldMasterServerAddress(const qnet::SystemAddress& address) { m_OldMasterServerAddress = address; }
    const qnet::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    uint16_t GetRelayPort() const { return m_RelayPort; }

    // Players.
    std::string GetIPAddress(int player) const;
    int GetPort(int player) const;
    std::string GetGUID(int player) const;
    std::string GetExternalIP() const;
    int GetExternalPort() const;
    int GetLocalPort() const;
    std::string GetLocalGUID() const;
    int GetLastPing(int player) const;
    int GetAveragePing(int player) const { return GetLastPing(player); }
    void CloseConnection(int player, bool sendNotification);
    int FindPlayerIndex(const qnet::SystemAddress& address) const;
    PlayerRecord* FindPlayer(const qnet::SystemAddress& address);
    PlayerRecord* FindPlayerByIndex(int player);
    qnet::SystemAddress FindAddress(int player) const;
    const std::vector<PlayerRecord>& GetPlayers() const { return m_Players; }
    bool IsReceivingEnabled(const qnet::SystemAddress& address, int group) const;
    bool IsSendingEnabled(const qnet::SystemAddress& address, int group) const;
    void SetReceivingEnabled(int player, int group, bool enabled);
    void SetSendingGlobal(int group, bool enabled);
    void SetSendingSpecific(int player, int group, bool enabled);
    bool IsGroupEnabled(int group) const;
    const std::vector<uint32_t>& GetScopeSlotWords() const { return m_ScopeSlots; }

    // Connection test: the cached result unless it is -1 or forced.
    int TestConnection(bool natTestWanted, bool force);
    void SetConnectionTesterAddress(const qnet::SystemAddress& address);
    // Dotted IPv4 text; false (nothing changed) when it is not one.
    bool SetConnectionTesterIP(const std::string& address);
    void SetConnectionTesterPort(int port);
    std::string GetConnectionTesterIP() const { return m_TesterAddress.ToString(false); }
    int GetConnectionTesterPort() const { return m_TesterAddress.port; }
    ConnectionTester* GetConnectionTester() const { return m_ConnectionTester.get(); }

    // Local addresses and ping.
    std::string GetLocalIP() const;
    bool HavePublicAddress() const;
    // The worker takes its own reference; one ping runs at a time, the others
    // wait in creation order and start from the frame hook.
    void StartPing(Ping* ping);
    bool IsPingRunning() const { return m_PingThread.IsRunning(); }

    // Views: enabled ones that synchronise state, enabled ones that do not,
    // and every awake one.
    NetworkViewList& GetSyncViews() { return m_SyncViews; }
    NetworkViewList& GetNonSyncViews() { return m_NonSyncViews; }
    NetworkViewList& GetAllViews() { return m_AllViews; }
    uint32_t GetScopeSlotCount() const { return m_ScopeSlotBits; }
    bool IsViewIDMine(const NetworkViewID& id) const { return m_ViewIDAllocator.FindOwner(id) == m_PlayerID; }
    NetworkViewID AllocateViewID();
    NetworkViewID NextFreeSceneViewID();
    // The identifier a scene view keeps: its own when it is a scene identifier
    // with a number not 0 that no other view has, else the next free one.
    NetworkViewID ValidateSceneViewID(const NetworkView* view, const NetworkViewID& id);
    void Destroy(const NetworkViewID& id);
    void DestroyPlayerObjects(int player);
    // A prefab's copy on every peer, including later ones; the local clone.
    Object* Instantiate(Object* prefab, const Vector3f& position, const Quaternionf& rotation, int group);
    // `refused` (when given) tells a message dropped as malformed or hostile
    // from one that only found nothing to clone here.
    Object* InstantiateFromStream(qnet::BitStream& stream, const qnet::SystemAddress& sender, uint64_t timestamp,
                                  bool* refused = nullptr);
    Qorta::GameObject* FindPrefabByGUID(const NetworkAssetGUID& guid);

    // Remote procedure calls: routing and the server's buffer.
    // Whether a script call from `sender` is taken: on the server only from a
    // joined player, on a client only from the server (directly or through
    // the proxy).
    bool AcceptsCallFrom(const qnet::SystemAddress& sender) const;
    void RegisterRPC(const char* name, qnet::RpcHandler handler);
    void PerformRPC(const std::string& name, uint32_t mode, const qnet::BitStream& parameters,
                    const NetworkViewID& view, uint32_t group);
    void SendRPCToPlayer(const std::string& name, const PlayerRecord& player, const qnet::BitStream& parameters,
                         uint32_t group);
    void SendRPCToAll(const std::string& name, const qnet::BitStream& parameters, qnet::PacketPriority priority,
                      const qnet::SystemAddress& excluded, const uint64_t* timestamp, uint32_t group);
    void RelayRPC(const std::string& name, uint32_t mode, const NetworkViewID& view, uint32_t group,
                  uint64_t timestamp, const qnet::SystemAddress& sender, const qnet::BitStream& parameters);
    void RelayRPCToPlayer(const std::string& name, const qnet::BitStream& parameters, int player);
    void AddRPCToBuffer(const std::string& name, int sender, const NetworkViewID& view, uint32_t group,
                        const qnet::BitStream& parameters);
    void SendBufferedRPCs(const PlayerRecord& player);
    void RemoveRPCs(int player, const NetworkViewID& view, uint32_t groupMask);
    const std::deque<BufferedRPC>& GetRPCBuffer() const { return m_RPCBuffer; }
    // What one sender may keep in the buffer: beyond either limit its calls
    // are logged and not kept.
    void SetRPCBufferLimits(int entriesPerSender, int bytesPerSender);
    int GetRPCBufferEntryLimit() const { return m_RPCBufferEntryLimit; }
    int GetRPCBufferByteLimit() const { return m_RPCBufferByteLimit; }
    const qnet::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    // The state pass's scratch streams, kept so that a pass does not allocate.
    qnet::BitStream& GetStatePacket() { return m_StatePacket; }
    qnet::BitStream& GetRelayPacket() { return m_RelayPacket; }
    // One send pass: a client sends the views it owns to the server, the
    // server every view to all players but its owner.
    void SendStates();

    NetworkViewIDAllocator& GetViewIDAllocator() { return m_ViewIDAllocator; }
    qnet::Peer& GetPeer() { return *m_Peer; }
    // Packets the last frame hook took from the kit (at most
    // kMaxPacketsPerFrame; the rest wait for the next frame).
    int GetPacketsLastFrame() const { return m_PacketsLastFrame; }
    static constexpr int kMaxPacketsPerFrame = 1024;
    // Charges one refused message to the system it came from: true while its
    // allowance lasts (the refusal is then logged). Past it a system is
    // closed when `mayClose`, else its refusals are only no longer logged.
    bool ChargeBadMessage(const qnet::SystemAddress& sender, bool mayClose = true);

    // Log functions of every networking operation, gated by the log level.
    void ErrorLog(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void InfoLog(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void FullLog(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // Prefab table (stored).
    std::map<NetworkAssetGUID, PPtr<Qorta::GameObject>>& GetAssetToPrefab() { return m_AssetToPrefab; }
    bool FindGUIDByPrefab(int prefabInstanceID, NetworkAssetGUID& guid) const;

private:
    int StartPeer(int connections, int port);
    int ConnectStarted(const std::string& host, int port, const std::string& password);
    void Dispatch(qnet::Packet& packet);
    void OnConnectionAccepted(const qnet::Packet& packet);
    void OnDisconnection(const qnet::Packet& packet, uint8_t id);
    void OnClientInit(const qnet::Packet& packet);
    void OnNewClient(const qnet::Packet& packet, const qnet::SystemAddress* proxiedAddress, uint32_t versionOffset);
    void OnRemoveRPCs(const qnet::Packet& packet);
    void OnProxyRelayed(const qnet::Packet& packet);
    void OnProxyServerInit(const qnet::Packet& packet);
    void OnStateMessage(const qnet::Packet& packet, const qnet::SystemAddress& sender, uint32_t offset);
    bool SendRPC(const std::string& name, const qnet::BitStream& parameters, qnet::PacketPriority priority,
                 const qnet::SystemAddress& address, const uint64_t* timestamp, uint8_t relayHeader,
                 const qnet::SystemAddress& finalAddress);
    void RegisterEngineRPCs();
    void BindPeer(bool bind);
    static void OnRequestViewIDBatch(qnet::RpcParameters* parameters);
    static void OnReceiveViewIDBatch(qnet::RpcParameters* parameters);
    static void OnNetworkDestroy(qnet::RpcParameters* parameters);
    static void OnNetworkInstantiate(qnet::RpcParameters* parameters);
    void RemovePlayer(const qnet::SystemAddress& address);
    int NextScopeSlot();
    void FailedToConnect(int error);
    void OnPunchthrough(const qnet::Packet& packet, uint8_t id);
    bool FromProxy(const qnet::SystemAddress& sender) const;
    void CloseMisbehavingSystem(const qnet::SystemAddress& sender);

    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    double m_LastSendTime = -1;
    int m_PeerType = kDisconnected;
    int m_PlayerID = -1;
    int m_HighestPlayerID = 0;
    int m_MinimumAllocatableViewIDs = 100;
    std::unique_ptr<qnet::Peer> m_Peer;
    qnet::Packet* m_Packet = nullptr;
    int m_LevelPrefix = 0;
    qnet::BitStream m_MessageStream;
    qnet::SystemAddress m_ServerAddress;
    std::string m_ConnectPassword;
    std::vector<PlayerRecord> m_Players;
    int m_DebugLevel = 0;
    NetworkViewIDAllocator m_ViewIDAllocator;
    uint32_t m_SendingGroups = 0;
    bool m_UseNat = false;
    std::unique_ptr<qnet::NatPunchthroughClient> m_NatPunchthrough;
    qnet::Guid m_NatTargetGUID;
    qnet::SystemAddress m_FacilitatorAddress;
    bool m_ConnectingToNatTargets = false;
    double m_ConnectStartTime = 0;
    qnet::SystemAddress m_OldMasterServerAddress;
    qnet::SystemAddress m_OldFacilitatorAddress;
    std::vector<uint32_t> m_ScopeSlots; // bit words
    uint32_t m_ScopeSlotBits = 0;
    int m_ConnectionTestResult = -1;
    qnet::SystemAddress m_TesterAddress;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    int m_MaxConnections = 0;
    qnet::SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    std::map<NetworkAssetGUID, PPtr<Qorta::GameObject>> m_AssetToPrefab;
    std::map<int, NetworkAssetGUID> m_PrefabToAsset;
    Thread m_PingThread;
    std::deque<Ping*> m_PingQueue;
    NetworkViewList m_SyncViews;
    NetworkViewList m_NonSyncViews;
    NetworkViewList m_AllViews;
    std::deque<BufferedRPC> m_RPCBuffer;
    int m_RPCBufferEntryLimit = 1024;
    int m_RPCBufferByteLimit = 1 << 20;
    qnet::BitStream m_StatePacket;
    qnet::BitStream m_RelayPacket;
    // The views of one send pass with their instance IDs (kept between passes).
    std::vector<std::pair<NetworkView*, int>> m_SendPassViews;
    int m_PacketsLastFrame = 0;
    // Connected systems that sent unknown or malformed messages: what they may
    // still send before they are closed (it refills slowly), and whether they
    // were, so that what they left queued is dropped unread.
    struct BadMessageAllowance
    {
        double left = 0;
        double since = 0;
        bool closed = false;
    };
    std::map<qnet::SystemAddress, BadMessageAllowance> m_BadMessages;
};

// Counts (assign false) or hands out (assign true, counting `count` down to
// -1 when the identifiers run out) the views of a hierarchy in the order
// both ends walk it; the number of identifiers handed out.
class Transform;
int CountOrAssignViewIDs(Transform& root, const NetworkViewID* ids, int& count, bool assign);

// The manager whose kit peer received a call (several share a process in tests).
NetworkManager* NetworkManagerOfPeer(const qnet::Peer* peer);

// The manager of the global manager table, or null.
NetworkManager* NetworkManagerInstance();
void RegisterClass_NetworkManager();

template <class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab", 1);
}
