// A kit peer: one UDP socket (IPv4, any local address) served by the peer's
// own thread, with connections, acknowledgements and resends, ordering and
// sequencing on 32 channels, unconnected pings, a password proof and named
// remote calls. The wire format is described in docs/modules/network.md.
#pragma once

#include "platform/net/BitStream.h"
#include "platform/net/NetTypes.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qnet
{
struct Packet
{
    SystemAddress systemAddress;
    Guid guid;
    uint32_t length = 0;
    uint32_t bitSize = 0;
    uint8_t* data = nullptr;
};

class Peer;

// A plug-in sees every packet before the game; true when it consumed it.
class PeerPlugin
{
public:
    virtual ~PeerPlugin() = default;
    virtual bool OnReceive(Peer& peer, Packet& packet) = 0;
};

struct RpcParameters
{
    const uint8_t* input = nullptr; // the argument bits, from a byte boundary
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    uint64_t remoteTimestamp = 0; // 0 when the call carried none
    const char* functionName = nullptr;
    Peer* recipient = nullptr;
};
typedef void (*RpcHandler)(RpcParameters* parameters);

// Test hooks: losses, reorders and duplicates applied to every datagram this
// peer sends, from a seeded generator.
struct NetworkSimulator
{
    double lossChance = 0;
    double reorderChance = 0;
    double duplicateChance = 0;
    uint32_t seed = 1;
};

struct PeerCounts
{
    uint64_t datagramsSent = 0;
    uint64_t datagramsReceived = 0;
    uint64_t datagramsDropped = 0; // by the simulator
    uint64_t messagesResent = 0;
};

// Relay headers of remote calls sent through a proxy: the header byte and the
// final address come before the call.
const uint8_t kRelayToServer = 133;
const uint8_t kRelayToClient = 134;
// The largest message one datagram carries (the kit does not split messages).
const uint32_t kMaxMessageBytes = 60000;
const uint32_t kChannelCount = 32;
// What the packets the game has not taken may hold: a count, and bytes with
// each packet's own bookkeeping counted, so that a flood of one-byte messages
// meets a bound as soon as one of large ones. While several systems are
// connected, each may fill only its share of both.
const size_t kMaxQueuedPackets = 65536;
const size_t kMaxQueuedBytes = size_t(64) << 20;
const size_t kQueuedPacketOverhead = sizeof(Packet) + 32;

class Peer
{
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Binds the socket (port 0: any free port) and starts the thread; false
    // when the socket cannot be bound or the peer already runs.
    bool Startup(uint16_t maxConnections, uint32_t sleepMs, uint16_t localPort, int threadPriority = -99999);
    // Waits up to blockMs for the outstanding reliable messages to be
    // acknowledged, tells every connected system, stops the thread and closes
    // the socket. Undelivered packets are dropped.
    void Shutdown(uint32_t blockMs, uint8_t orderingChannel = 0, PacketPriority priority = kLowPriority);
    bool IsActive() const;
    bool IsConnected(const SystemAddress& address) const;

    // Starts connecting; the outcome comes later as message 14, 15, 16, 18 or
    // 23. False for bad parameters, an unresolvable host, a system already
    // connected or being connected, or no free connection.
    bool Connect(const char* host, uint16_t port, const char* password, int passwordLength, uint32_t attempts = 12,
                 uint32_t intervalMs = 500, uint32_t timeoutMs = 0);
    void CloseConnection(const SystemAddress& address, bool sendNotification, uint8_t orderingChannel = 0,
                         PacketPriority priority = kLowPriority);

    void SetMaximumIncomingConnections(uint16_t count);
    uint16_t GetMaximumIncomingConnections() const;
    uint16_t GetMaximumNumberOfPeers() const;
    uint16_t NumberOfConnections() const;

    void SetIncomingPassword(const char* password, int length);
    // Copies at most *length bytes and sets *length to the password's length.
    void GetIncomingPassword(char* password, int* length) const;
    // The kit has no encryption: always false, security stays off.
    bool InitializeSecurity();
    void DisableSecurity() {}

    // An unconnected ping; the host answers with message 28 (time of the
    // ping, big-endian 64-bit) unless onlyReplyOnAcceptingConnections and it
    // is full. Only the answer to this peer's latest ping of that address is
    // taken; false when too many pings wait for an answer.
    bool Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections);
    int GetLastPing(const SystemAddress& address) const;
    void SetOccasionalPing(bool on);

    bool Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, uint8_t orderingChannel,
              const SystemAddress& address, bool broadcast);
    bool Send(const uint8_t* data, uint32_t length, PacketPriority priority, PacketReliability reliability,
              uint8_t orderingChannel, const SystemAddress& address, bool broadcast);
    Packet* Receive();
    void DeallocatePacket(Packet* packet);
    void AttachPlugin(PeerPlugin* plugin);
    void DetachPlugin(PeerPlugin* plugin);

    // The bound address (127.0.0.1 and the bound port), the address a
    // connected system saw this peer at, and the GUIDs.
    SystemAddress GetInternalID() const;
    SystemAddress GetExternalID(const SystemAddress& target) const;
    Guid GetGuid() const { return m_Guid; }
    Guid GetGuidFromSystemAddress(const SystemAddress& address) const;
    SystemAddress GetSystemAddressFromGuid(const Guid& guid) const;

    void RegisterRpc(const char* name, RpcHandler handler);
    // A named call: [27, time]? 11, name, argument bit count, argument bits.
    // The relay form (header 133 or 134) prefixes the header byte and the final
    // address and goes to `address`, the proxy.
    bool CallRpc(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability,
                 uint8_t orderingChannel, const SystemAddress& address, bool broadcast, const uint64_t* timestamp,
                 uint8_t relayHeader = 0, const SystemAddress& finalAddress = kUnassignedSystemAddress);
    // The call's bytes as CallRpc sends them.
    static bool WriteRpcPacket(BitStream& out, const char* name, const BitStream* parameters, const uint64_t* timestamp,
                               uint8_t relayHeader = 0, const SystemAddress& finalAddress = kUnassignedSystemAddress);
    // Runs the handler of a call packet (starting at 27 or 11); the error text,
    // or nullptr when the handler ran.
    const char* HandleRpcPacket(const uint8_t* data, uint32_t length, const SystemAddress& sender);

    // Test hooks.
    void SetTimeoutTime(uint32_t milliseconds);
    void ApplyNetworkSimulator(const NetworkSimulator& simulator);
    uint16_t GetBoundPort() const;
    void SeedGuid(uint64_t guid) { m_Guid.g = guid; }
    PeerCounts GetCounts() const;
    // Packets received and not yet taken.
    size_t QueuedPackets() const;
    size_t QueuedBytes() const;
    // Handles a datagram as if it had arrived from `from` (replies are sent
    // only while the peer runs).
    void InjectDatagram(const uint8_t* data, size_t length, const SystemAddress& from);
    // Keeps a copy of every datagram sent from now on.
    void CaptureDatagrams(bool on);
    std::vector<std::vector<uint8_t>> TakeCapturedDatagrams();

private:
    struct Outgoing
    {
        std::vector<uint8_t> datagram;
        uint64_t firstSent = 0;
        uint64_t lastSent = 0;
    };
    struct Channel
    {
        uint32_t nextOrderSend = 0;
        uint32_t nextSequenceSend = 0;
        uint32_t expectedOrder = 0;
        uint32_t nextSequenceAccepted = 0;
        std::map<uint32_t, std::vector<uint8_t>> heldOrdered;
    };
    enum RemoteState
    {
        kOpening,     // we asked for a challenge
        kAuthSent,    // we sent our proof
        kConnected,
    };
    struct Remote
    {
        SystemAddress address;
        Guid guid;
        RemoteState state = kOpening;
        bool incoming = false;
        uint64_t lastReceive = 0;
        uint64_t nextAttempt = 0;
        uint32_t attemptsLeft = 0;
        uint32_t intervalMs = 500;
        uint32_t timeoutMs = 0;
        std::string password;
        uint8_t nonce[16] = {}; // the server's cookie, echoed with our proof
        uint32_t nextReliable = 0;
        std::map<uint32_t, Outgoing> unacked;
        uint32_t lowestUnreceived = 0;
        std::set<uint32_t> receivedAbove;
        Channel channels[kChannelCount];
        size_t heldBytes = 0; // ordered messages waiting for a gap, all channels
        int lastPing = -1;
        uint64_t nextPing = 0;
        // The remote clock minus ours, modulo 2^64: the remote's times are
        // whatever it sends, so no sum of them may overflow.
        uint64_t clockOffset = 0;
        SystemAddress seenAs;
    };

    void Run();
    void ProcessDatagram(const uint8_t* data, size_t length, const SystemAddress& from);
    void Tick(uint64_t now);
    void SendRaw(const BitStream& datagram, const SystemAddress& to);
    void SendRaw(const uint8_t* data, size_t length, const SystemAddress& to);
    void SendRawBytes(const uint8_t* data, size_t length, const SystemAddress& to);
    void SendControl(uint8_t type, const SystemAddress& to);
    void SendRefuse(uint8_t reason, const SystemAddress& to);
    bool SendMessage(Remote& remote, const uint8_t* data, uint32_t length, PacketReliability reliability,
                     uint8_t channel);
    void Deliver(Remote& remote, const uint8_t* data, size_t length);
    Packet* PushPacket(const SystemAddress& from, const Guid& guid, const uint8_t* data, size_t length);
    bool QueueHasRoom(const SystemAddress& from, size_t length) const;
    void DropQueuedPackets();
    void PushNotice(uint8_t id, const SystemAddress& from, const Guid& guid);
    void AcceptData(Remote& remote, BitStream& in);
    Remote* Find(const SystemAddress& address);
    const Remote* Find(const SystemAddress& address) const;
    uint16_t ConnectedCount(bool incomingOnly) const;
    void Proof(const std::string& password, const uint8_t* nonce, uint64_t clientGuid, uint8_t out[32]) const;
    void Cookie(const SystemAddress& from, uint64_t guid, uint64_t period, uint8_t out[16]) const;
    void FlushHeld();

    mutable std::mutex m_Mutex;
    std::condition_variable m_Acked;
    std::thread m_Thread;
    int m_Socket = -1;
    bool m_Running = false;
    uint16_t m_BoundPort = 0;
    uint16_t m_MaxConnections = 0;
    uint16_t m_MaxIncoming = 0;
    uint32_t m_SleepMs = 1;
    uint32_t m_TimeoutMs = 10000;
    bool m_OccasionalPing = false;
    Guid m_Guid;
    std::string m_IncomingPassword;
    uint8_t m_CookieKey[32] = {}; // keys the challenges' cookies, never sent
    std::map<SystemAddress, std::unique_ptr<Remote>> m_Remotes;
    // Packets for the game, queued by sender: Receive takes them from the
    // senders in turn, so one that floods cannot hold back the others' packets.
    struct SenderQueue
    {
        std::deque<Packet*> packets;
        size_t bytes = 0;
    };
    std::map<SystemAddress, SenderQueue> m_Queues;
    std::deque<SystemAddress> m_QueueTurns; // senders with packets waiting, next first
    size_t m_QueuedPackets = 0;
    size_t m_QueuedBytes = 0;
    std::map<std::string, RpcHandler> m_Rpcs;
    // Unanswered pings (address, time sent): only their answers become 28.
    std::map<SystemAddress, uint64_t> m_Pings;
    std::vector<PeerPlugin*> m_Plugins; // main thread only

    NetworkSimulator m_Simulator;
    bool m_Simulating = false;
    std::mt19937 m_SimulatorRandom;
    std::vector<uint8_t> m_HeldDatagram;
    SystemAddress m_HeldTo;
    bool m_Holding = false;
    PeerCounts m_Counts;
    bool m_Capturing = false;
    std::vector<std::vector<uint8_t>> m_Captured;
    // Reused by every send, so that a steady stream of messages allocates
    // nothing: the datagram is built in one stream, and acknowledged
    // messages' records (map nodes with their buffers) wait to be reused.
    BitStream m_SendScratch;
    std::vector<std::map<uint32_t, Outgoing>::node_type> m_SpareOutgoing;
};
} // namespace qnet
