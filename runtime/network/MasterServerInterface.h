// MasterServerInterface: the global manager (slot 14) through which a server
// advertises itself on a master server and a client lists the advertised
// servers. Registration and host updates go out through the session's peer
// (so the master server sees the server's public address); host-list queries
// through a peer of its own, which closes 20 seconds after the last query.
#pragma once

#include "platform/net/LightweightDatabaseClient.h"
#include "platform/net/NetTypes.h"
#include "platform/net/Peer.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum : ClassID
{
    kClassMasterServerInterface = 155,
};

// Master-server messages of its own (first byte).
enum MasterServerMessageID : uint8_t
{
    kMasterRegistrationAccepted = 200, // u32 row identifier
    kMasterRedirect = 201,             // new master-server address, new facilitator address
    kMasterTextMessage = 202,          // u32 length, the text
};

enum MasterServerEventValue
{
    kRegistrationFailedGameType = 0,
    kRegistrationFailedGameName = 1,
    kRegistrationFailedNoServer = 2,
    kRegistrationSucceeded = 3,
    kHostListReceived = 4,
};

struct HostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> IP;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
public:
    MasterServerInterface(MemoryLabel label, int creationMode);
    ~MasterServerInterface() override;
    int DynamicClassID() const override { return kClassMasterServerInterface; }
    void QuitHook(int) override;
    void FrameHook(int) override;

    static void RegisterClass();
    QORTA_DECLARE_OBJECT_SERIALIZE(MasterServerInterface)

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void UnregisterHost();
    void RequestHostList(const std::string& gameType);
    std::vector<HostData> PollHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }

    // Dotted IPv4 text or a host name, resolved now; false (unchanged) when
    // it does not resolve.
    bool SetIPAddress(const std::string& host);
    std::string GetIPAddress() const { return m_MasterServerAddress.ToString(false); }
    void SetPort(int port);
    int GetPort() const { return m_MasterServerAddress.port; }
    const qnet::SystemAddress& GetAddress() const { return m_MasterServerAddress; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetDedicatedServer(bool on) { m_DedicatedServer = on; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    // The master-server host looked up when no address is set; empty by
    // default, so nothing is contacted until the game names one.
    static void SetDefaultHost(const std::string& host);

    // Packets of the query peer and, from the session's dispatch, the
    // session's packets whose sender is the master server.
    bool IsFrom(const qnet::SystemAddress& sender) const;
    void ProcessPacket(qnet::Packet& packet);
    // The session's disconnect: unregisters and closes the query peer.
    void OnSessionDisconnect();

    qnet::Peer& GetQueryPeer() { return *m_QueryPeer; }
    uint32_t GetIdentifier() const { return m_Identifier; }
    bool GetRegistered() const { return m_Registered; }

private:
    bool FillInAddress();
    bool EnsureSessionConnected();
    bool RebuildHostCells();
    void SendHostUpdate();
    void ReadHostList(qnet::Packet& packet);
    void ShutdownQueryPeer(uint32_t blockMs);

    std::unique_ptr<qnet::Peer> m_QueryPeer;
    std::unique_ptr<qnet::LightweightDatabaseClient> m_QueryClient;
    std::unique_ptr<qnet::LightweightDatabaseClient> m_RegistrationClient;
    bool m_PendingRegistration = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    uint32_t m_Identifier = 0xFFFFFFFFu;
    bool m_Registered = false;
    double m_LastUpdateTime = 0;
    qnet::SystemAddress m_MasterServerAddress;
    uint8_t m_ProtocolVersion[3] = {2, 0, 0};
    int m_UpdateRate = 10;
    std::vector<qnet::DatabaseNamedCell> m_HostCells;
    bool m_DedicatedServer = false;
    double m_LastQueryTime = 0;
    bool m_SentRegistration = false; // m_LastUpdateTime holds a send
};

MasterServerInterface* MasterServerInterfaceInstance();
void RegisterClass_MasterServerInterface();

template <class TransferFunction> void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
}
