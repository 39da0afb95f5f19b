// The peer: its socket thread, connections and reliability layer.
#include "platform/net/Peer.h"

#include "platform/net/StringCoder.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qnet
{
namespace
{
// Datagram types, the first byte of every datagram.
enum DatagramType : uint8_t
{
    // The handshake runs open request, challenge, proof, accept, with a refusal possible after the
    // first or third. ProcessDatagram takes these and the two ping types from systems without a
    // connection; kData and the types after it count just from a connected one.
    kOpenRequest = 0xA1, // magic, protocol, guid
    kChallenge = 0xA2,   // server guid, cookie
    kAuth = 0xA3,        // guid, proof, client time, echoed cookie
    kAccept = 0xA4,      // server guid, the client's address as seen, echoed time, server time
    kRefuse = 0xA5,      // reason (16, 18, 23)
    kPing = 0xA6,        // time, reply-only-when-accepting flag
    kPong = 0xA7,        // echoed time, guid
    kData = 0xA8,        // reliability, channel, [reliable number], [order index], payload
    kAck = 0xA9,         // reliable number
    kLinkPing = 0xAA,    // time
    kLinkPong = 0xAB,    // echoed time, own time
    kDisconnect = 0xAC,
};
const uint32_t kMagic = 0x514E4554; // "QNET"
const uint8_t kProtocol = 3; // 2: the proof echoes the challenge's cookie; 3: padded open requests
const uint32_t kResendMs = 100;
const uint32_t kKeepAliveMs = 1000;
const uint32_t kPendingLifeMs = 10000;
// A challenge holds no state: its cookie is a keyed hash of the address, the
// GUID and the cookie period, and the proof that echoes it is taken while the
// period or the one after it lasts (10 to 20 s, more than a connect's attempts).
const uint64_t kCookiePeriodMs = 10000;
// Bounds on what a remote system can make this peer hold: reliable numbers
// and order indices this far ahead, ordered messages beyond what may wait for
// a gap, and messages while the game's queue is full are dropped
// unacknowledged (the sender resends them).
const uint32_t kReceiveWindow = 65536;
const size_t kMaxHeldOrdered = 4096;
const size_t kMaxHeldBytes = size_t(8) << 20; // per remote system, all channels
const size_t kMaxPendingPings = 1024;
// A stranger's address may be forged, so nothing sent to one is larger than
// what it sent: the open request and the ping are padded to the size of their
// answers, and shorter ones go unanswered.
const size_t kChallengeBytes = 1 + 8 + 16;
// A ping has 10 bytes of content (type, time, flag) and is padded to these 17; an open request has
// 14 and is padded to the 25 of a challenge.
const size_t kPongBytes = 1 + 8 + 8;
// Acknowledged message records kept for reuse: enough for a send pass to
// every player, only small ones (at most 1 MiB held in all).
const size_t kSpareOutgoingRecords = 4096;
const size_t kSpareOutgoingBytes = 256;

// The notices this peer makes itself: a remote system's message posing as one
// (say, a disconnection while it stays connected, or the kit's internal 1) is
// dropped. A wrong-password refusal travels on only from a system this peer
// connects to (a proxy relays the server's); from one that connected here it
// can only be a forgery.
bool PosesAsNotice(const uint8_t* data, size_t length, bool fromIncoming)
{
    // Needs at least one byte, which AcceptData sees to by dropping empty payloads. Behind a time
    // stamp the real identifier is byte 9, after the stamp's identifier and 8 bytes, so a notice
    // wrapped in a stamp is caught too.
    uint8_t id = data[0];
    if (id == kIdTimestamp && length > 9)
        id = data[9];
    if (id == kIdInvalidPassword)
        return fromIncoming;
    return id == 1 || (id >= kIdConnectionRequestAccepted && id <= 26) || id == kIdPong ||
           id == kIdNatPunchthroughSucceeded;
}

// Decides whether a datagram carries a reliable number. SendMessage and AcceptData both rely on
// this and on IsSequenced, so the two ends agree on the header; kReliableSequenced satisfies both
// and carries two numbers.
bool IsReliable(PacketReliability r)
{
    return r == kReliable || r == kReliableOrdered || r == kReliableSequenced;
}
bool IsSequenced(PacketReliability r)
{
    return r == kUnreliableSequenced || r == kReliableSequenced;
}

sockaddr_in ToSockaddr(const SystemAddress& address)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address.ip;
    to.sin_port = htons(address.port);
    return to;
}
} // namespace

// The GUID and the cookie key are drawn anew for each Peer, so a challenge made by an earlier
// instance does not open a connection on this one.
Peer::Peer()
{
    std::random_device device;
    m_Guid.g = (uint64_t(device()) << 32) ^ device();
    for (uint8_t& b : m_CookieKey)
        b = uint8_t(device());
}

Peer::~Peer()
{
    // Takes the mutex itself and joins the thread, so it must come before the lock below. Packets
    // the game has already received are not freed here; they go back through DeallocatePacket.
    Shutdown(0);
    std::lock_guard<std::mutex> lock(m_Mutex);
    DropQueuedPackets();
}

// Port 0 lets the system choose, which is why the bound port is read back with getsockname. A
// failure closes the socket and leaves the peer stopped, so the call can be repeated.
bool Peer::Startup(uint16_t maxConnections, uint32_t sleepMs, uint16_t localPort, int)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Running || maxConnections == 0)
        return false;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(localPort);
    socklen_t size = sizeof(local);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
    {
        close(fd);
        return false;
    }
    m_Socket = fd;
    m_BoundPort = ntohs(local.sin_port);
    m_MaxConnections = maxConnections;
    m_SleepMs = sleepMs == 0 ? 1 : sleepMs;
    m_Running = true;
    DropQueuedPackets();
    m_Thread = std::thread([this] { Run(); });
    return true;
}

// With blockMs above zero, waits for connected systems to acknowledge what was sent reliably, then
// says goodbye and stops the thread. Packets still queued for the game are dropped, and it gets no
// notices for the closed connections.
void Peer::Shutdown(uint32_t blockMs, uint8_t, PacketPriority)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (!m_Running)
        return;
    if (blockMs > 0)
    {
        auto allAcked = [this] {
            for (auto& entry : m_Remotes)
                if (entry.second->state == kConnected && !entry.second->unacked.empty())
                    return false;
            return true;
        };
        // The wait releases the mutex, so the thread goes on receiving acknowledgements and
        // resending; it signals after each pass. CloseConnection signals too, as it may remove the
        // last system waited for.
        m_Acked.wait_for(lock, std::chrono::milliseconds(blockMs), allAcked);
    }
    FlushHeld();
    for (auto& entry : m_Remotes)
        if (entry.second->state == kConnected)
        {
            // Twice, as the notice is not resent.
            SendControl(kDisconnect, entry.first);
            SendControl(kDisconnect, entry.first);
        }
    m_Running = false;
    // Run takes the mutex to see that m_Running is false, so joining while holding it would
    // deadlock. The socket is closed after the join because the thread may poll it until then.
    lock.unlock();
    m_Thread.join();
    lock.lock();
    close(m_Socket);
    m_Socket = -1;
    m_BoundPort = 0;
    m_Remotes.clear();
    m_Pings.clear();
    m_Holding = false;
    DropQueuedPackets();
}

bool Peer::IsActive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Running;
}

bool Peer::IsConnected(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Remote* remote = Find(address);
    return remote != nullptr && remote->state == kConnected;
}

// Needs the mutex held, and the pointer is good until the entry is erased from m_Remotes or the
// mutex is released. Other entries coming or going do not move it, as the map holds pointers to
// the records.
Peer::Remote* Peer::Find(const SystemAddress& address)
{
    auto found = m_Remotes.find(address);
    return found == m_Remotes.end() ? nullptr : found->second.get();
}

const Peer::Remote* Peer::Find(const SystemAddress& address) const
{
    auto found = m_Remotes.find(address);
    return found == m_Remotes.end() ? nullptr : found->second.get();
}

uint16_t Peer::ConnectedCount(bool incomingOnly) const
{
    uint16_t count = 0;
    for (auto& entry : m_Remotes)
        if (entry.second->state == kConnected && (!incomingOnly || entry.second->incoming))
            ++count;
    return count;
}

// Just records the attempt: the thread's next Tick sends the open request, and the outcome reaches
// the game as a packet. True therefore means started, not connected.
bool Peer::Connect(const char* host, uint16_t port, const char* password, int passwordLength, uint32_t attempts,
                   uint32_t intervalMs, uint32_t timeoutMs)
{
    // Resolved before the mutex is taken, since a name lookup can block and the thread needs the
    // mutex for its traffic.
    SystemAddress address;
    if (host == nullptr || port == 0 || passwordLength < 0 || (passwordLength > 0 && password == nullptr) ||
        !address.FromString(host, port))
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Running || Find(address) != nullptr || (address.port == m_BoundPort && address.ip == htonl(INADDR_LOOPBACK)))
        return false;
    uint16_t outgoing = 0;
    for (auto& entry : m_Remotes)
        if (!entry.second->incoming)
            ++outgoing;
    // Outgoing attempts hold a place from the start. With a maximum of 8, five connected incoming
    // systems and three outgoing ones, connected or not, the next call is refused.
    if (ConnectedCount(true) + outgoing >= m_MaxConnections)
        return false;
    auto remote = std::make_unique<Remote>();
    remote->address = address;
    remote->state = kOpening;
    remote->attemptsLeft = attempts == 0 ? 1 : attempts;
    remote->intervalMs = intervalMs == 0 ? 500 : intervalMs;
    remote->timeoutMs = timeoutMs;
    remote->password.assign(password == nullptr ? "" : password, size_t(passwordLength));
    remote->nextAttempt = 0;
    remote->lastReceive = GetTimeMS();
    m_Remotes[address] = std::move(remote);
    return true;
}

// Queues no notice for the game, and packets already queued from the system stay. Without the
// notification the other side finds out by its timeout.
void Peer::CloseConnection(const SystemAddress& address, bool sendNotification, uint8_t, PacketPriority)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Remote* remote = Find(address);
    if (remote == nullptr)
        return;
    if (sendNotification && remote->state == kConnected && m_Running)
    {
        SendControl(kDisconnect, address);
        SendControl(kDisconnect, address);
    }
    m_Remotes.erase(address);
    m_Acked.notify_all();
}

void Peer::SetMaximumIncomingConnections(uint16_t count)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_MaxIncoming = count;
}

uint16_t Peer::GetMaximumIncomingConnections() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MaxIncoming;
}

uint16_t Peer::GetMaximumNumberOfPeers() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MaxConnections;
}

uint16_t Peer::NumberOfConnections() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return ConnectedCount(false);
}

void Peer::SetIncomingPassword(const char* password, int length)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (password == nullptr || length <= 0)
        m_IncomingPassword.clear();
    else
        m_IncomingPassword.assign(password, size_t(length));
}

void Peer::GetIncomingPassword(char* password, int* length) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (length == nullptr)
        return;
    // On entry *length is the room in the buffer, on return the full password length: a 10-byte
    // password and room for 4 copy 4 bytes and report 10. No terminating zero is added.
    if (password != nullptr && *length > 0)
        memcpy(password, m_IncomingPassword.data(), std::min(size_t(*length), m_IncomingPassword.size()));
    *length = int(m_IncomingPassword.size());
}

bool Peer::InitializeSecurity()
{
    return false;
}

bool Peer::Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections)
{
    SystemAddress address;
    if (host == nullptr || !address.FromString(host, port))
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Running || (m_Pings.size() >= kMaxPendingPings && m_Pings.count(address) == 0))
        return false;
    uint64_t now = GetTimeMS();
    // One time is kept per address, so a second ping replaces the first, whose answer is then
    // dropped. This is why a known address may be pinged again while the table is full.
    m_Pings[address] = now;
    BitStream out;
    out.Write<uint8_t>(kPing);
    out.Write<uint64_t>(now);
    out.Write<uint8_t>(onlyReplyOnAcceptingConnections ? 1 : 0);
    while (out.GetNumberOfBytesUsed() < kPongBytes)
        out.Write<uint8_t>(0);
    SendRaw(out, address);
    return true;
}

int Peer::GetLastPing(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Remote* remote = Find(address);
    return remote != nullptr && remote->state == kConnected ? remote->lastPing : -1;
}

void Peer::SetOccasionalPing(bool on)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_OccasionalPing = on;
}

bool Peer::Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability, uint8_t channel,
                const SystemAddress& address, bool broadcast)
{
    return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, channel, address, broadcast);
}

// True means handed to the reliability layer or the socket, not received by the other side.
// Without broadcast the address must be a connected system.
bool Peer::Send(const uint8_t* data, uint32_t length, PacketPriority, PacketReliability reliability, uint8_t channel,
                const SystemAddress& address, bool broadcast)
{
    if (data == nullptr || length == 0 || length > kMaxMessageBytes || channel >= kChannelCount)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Running)
        return false;
    if (broadcast)
    {
        // To everyone connected except `address`.
        bool any = false;
        // SendMessage stands to the left of `any`, or the first success would stop the rest from
        // being sent to.
        for (auto& entry : m_Remotes)
            if (entry.second->state == kConnected && entry.first != address)
                any = SendMessage(*entry.second, data, length, reliability, channel) || any;
        return any;
    }
    Remote* remote = Find(address);
    if (remote == nullptr || remote->state != kConnected)
        return false;
    return SendMessage(*remote, data, length, reliability, channel);
}

// Builds type, reliability, channel, then the reliable number, then the order or sequence index,
// which AcceptData reads in the same order: 3 bytes for kUnreliable, 7 for kReliable, 11 for
// kReliableOrdered. The caller holds the mutex and has checked length and channel.
bool Peer::SendMessage(Remote& remote, const uint8_t* data, uint32_t length, PacketReliability reliability,
                       uint8_t channel)
{
    // The header as the bit stream writes it (bytes, big-endian numbers).
    uint8_t header[11];
    size_t used = 0;
    auto put32 = [&](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            header[used++] = uint8_t(value >> shift);
    };
    header[used++] = kData;
    header[used++] = uint8_t(reliability);
    header[used++] = channel;
    uint32_t number = 0;
    if (IsReliable(reliability))
    {
        // Reliable numbers run across the channels of a remote system and serve acknowledgement
        // and duplicates; order and sequence indices run per channel and serve delivery.
        number = remote.nextReliable++;
        put32(number);
    }
    Channel& lane = remote.channels[channel];
    if (reliability == kReliableOrdered)
        put32(lane.nextOrderSend++);
    else if (IsSequenced(reliability))
        put32(lane.nextSequenceSend++);
    if (!IsReliable(reliability))
    {
        BitStream& out = m_SendScratch;
        out.Reset();
        out.WriteAlignedBytes(header, uint32_t(used));
        out.WriteAlignedBytes(data, length);
        SendRaw(out, remote.address);
        return true;
    }
    // A reliable message is built once, in the record it is resent from.
    Outgoing* pending = nullptr;
    // A spare record brings its map node and its buffer, so a small message can do without an
    // allocation. Its key can be changed while it is outside the map. Inserting under a number
    // still present would fail, hence the lookup; that case writes over the existing record.
    if (!m_SpareOutgoing.empty() && remote.unacked.find(number) == remote.unacked.end())
    {
        auto node = std::move(m_SpareOutgoing.back());
        m_SpareOutgoing.pop_back();
        node.key() = number;
        pending = &remote.unacked.insert(std::move(node)).position->second;
    }
    else
        pending = &remote.unacked[number];
    pending->datagram.assign(header, header + used);
    pending->datagram.insert(pending->datagram.end(), data, data + length);
    pending->firstSent = pending->lastSent = GetTimeMS();
    SendRaw(pending->datagram.data(), pending->datagram.size(), remote.address);
    return true;
}

Packet* Peer::Receive()
{
    for (;;)
    {
        Packet* packet = nullptr;
        {
            // The mutex is released before the plug-ins run, since they may call methods of this
            // peer that take it.
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_QueueTurns.empty())
                return nullptr;
            // The sender whose turn it is gives one packet and, with more
            // waiting, goes to the back of the line.
            SystemAddress sender = m_QueueTurns.front();
            m_QueueTurns.pop_front();
            // A sender stands in m_QueueTurns once for as long as its queue holds packets, so the
            // entry exists and has a front. PushPacket adds the turn when a queue goes from empty
            // to one.
            auto queue = m_Queues.find(sender);
            packet = queue->second.packets.front();
            queue->second.packets.pop_front();
            // Worked out before the plug-ins run, as they may change packet->length; it must equal
            // what PushPacket added or the totals drift.
            size_t cost = packet->length + kQueuedPacketOverhead;
            queue->second.bytes -= cost;
            m_QueuedBytes -= cost;
            --m_QueuedPackets;
            if (queue->second.packets.empty())
                m_Queues.erase(queue);
            else
                m_QueueTurns.push_back(sender);
        }
        bool consumed = false;
        // Plug-ins are asked in the order they were attached, and the first to return true ends
        // the packet, which is then freed here.
        for (PeerPlugin* plugin : m_Plugins)
            if (plugin->OnReceive(*this, *packet))
            {
                consumed = true;
                break;
            }
        if (!consumed)
            return packet;
        DeallocatePacket(packet);
    }
}

// Keeps the bare pointer without owning it: the plug-in must outlive the peer's use of it or be
// detached first. Attaching twice has no effect. The list is not under the mutex, so change it
// from the thread that calls Receive.
void Peer::AttachPlugin(PeerPlugin* plugin)
{
    if (plugin != nullptr && std::find(m_Plugins.begin(), m_Plugins.end(), plugin) == m_Plugins.end())
        m_Plugins.push_back(plugin);
}

void Peer::DetachPlugin(PeerPlugin* plugin)
{
    m_Plugins.erase(std::remove(m_Plugins.begin(), m_Plugins.end(), plugin), m_Plugins.end());
}

void Peer::DeallocatePacket(Packet* packet)
{
    if (packet == nullptr)
        return;
    delete[] packet->data;
    delete packet;
}

SystemAddress Peer::GetInternalID() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Running)
        return kUnassignedSystemAddress;
    SystemAddress own;
    own.ip = htonl(INADDR_LOOPBACK);
    own.port = m_BoundPort;
    return own;
}

// The address comes from a remote system's accept, so connections that came in have none. An
// unassigned target takes the first connected system that reported one.
SystemAddress Peer::GetExternalID(const SystemAddress& target) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Remote* remote = Find(target);
    if (remote != nullptr && remote->state == kConnected && !remote->seenAs.IsUnassigned())
        return remote->seenAs;
    if (target.IsUnassigned())
        for (auto& entry : m_Remotes)
            if (entry.second->state == kConnected && !entry.second->seenAs.IsUnassigned())
                return entry.second->seenAs;
    return kUnassignedSystemAddress;
}

Guid Peer::GetGuidFromSystemAddress(const SystemAddress& address) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (address.IsUnassigned())
        return m_Guid;
    const Remote* remote = Find(address);
    return remote != nullptr && remote->state == kConnected ? remote->guid : kUnassignedGuid;
}

SystemAddress Peer::GetSystemAddressFromGuid(const Guid& guid) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto& entry : m_Remotes)
        if (entry.second->state == kConnected && entry.second->guid == guid)
            return entry.first;
    return kUnassignedSystemAddress;
}

void Peer::SetTimeoutTime(uint32_t milliseconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_TimeoutMs = milliseconds == 0 ? 10000 : milliseconds;
}

void Peer::ApplyNetworkSimulator(const NetworkSimulator& simulator)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    FlushHeld();
    m_Simulator = simulator;
    m_Simulating = simulator.lossChance > 0 || simulator.reorderChance > 0 || simulator.duplicateChance > 0;
    // Reseeding makes the loss, duplicate and reorder draws repeat for the same seed and the same
    // datagrams.
    m_SimulatorRandom.seed(simulator.seed);
}

uint16_t Peer::GetBoundPort() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_BoundPort;
}

PeerCounts Peer::GetCounts() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Counts;
}

size_t Peer::QueuedPackets() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_QueuedPackets;
}

size_t Peer::QueuedBytes() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_QueuedBytes;
}

void Peer::CaptureDatagrams(bool on)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Capturing = on;
}

std::vector<std::vector<uint8_t>> Peer::TakeCapturedDatagrams()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::vector<uint8_t>> taken;
    taken.swap(m_Captured);
    return taken;
}

// --- Sending datagrams (under the mutex) ---

void Peer::SendRawBytes(const uint8_t* data, size_t length, const SystemAddress& to)
{
    if (m_Socket < 0)
        return;
    sockaddr_in address = ToSockaddr(to);
    if (sendto(m_Socket, data, length, 0, reinterpret_cast<sockaddr*>(&address), sizeof(address)) >= 0)
        ++m_Counts.datagramsSent;
}

void Peer::FlushHeld()
{
    if (!m_Holding)
        return;
    // Goes out through SendRawBytes, past the simulator, so a held datagram is not lost, doubled
    // or held a second time.
    m_Holding = false;
    SendRawBytes(m_HeldDatagram.data(), m_HeldDatagram.size(), m_HeldTo);
}

void Peer::SendRaw(const BitStream& datagram, const SystemAddress& to)
{
    SendRaw(datagram.GetData(), datagram.GetNumberOfBytesUsed(), to);
}

void Peer::SendRaw(const uint8_t* data, size_t length, const SystemAddress& to)
{
    // Captured before the simulator acts, so lost datagrams are included and doubled ones appear
    // once.
    if (m_Capturing)
        m_Captured.emplace_back(data, data + length);
    if (!m_Simulating)
    {
        SendRawBytes(data, length, to);
        return;
    }
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(m_SimulatorRandom) < m_Simulator.lossChance)
    {
        ++m_Counts.datagramsDropped;
        return;
    }
    int copies = chance(m_SimulatorRandom) < m_Simulator.duplicateChance ? 2 : 1;
    // One datagram is held at a time. With A held, B goes first and A right after it through
    // FlushHeld; if no B comes, Tick sends A. Holding overrides a duplicate draw, so A goes once.
    if (!m_Holding && chance(m_SimulatorRandom) < m_Simulator.reorderChance)
    {
        // Held back until the next datagram has gone.
        m_HeldDatagram.assign(data, data + length);
        m_HeldTo = to;
        m_Holding = true;
        return;
    }
    for (int i = 0; i < copies; ++i)
        SendRawBytes(data, length, to);
    FlushHeld();
}

void Peer::SendControl(uint8_t type, const SystemAddress& to)
{
    BitStream out;
    out.Write<uint8_t>(type);
    SendRaw(out, to);
}

void Peer::SendRefuse(uint8_t reason, const SystemAddress& to)
{
    BitStream out;
    out.Write<uint8_t>(kRefuse);
    out.Write<uint8_t>(reason);
    SendRaw(out, to);
}

// Answers a challenge without sending the password: HMAC-SHA256 keyed with it over the 16-byte
// cookie and the client's GUID. The client passes the nonce it was given and the server the cookie
// it got back, so equal passwords give equal proofs.
void Peer::Proof(const std::string& password, const uint8_t* nonce, uint64_t clientGuid, uint8_t out[32]) const
{
    uint8_t message[24];
    memcpy(message, nonce, 16);
    memcpy(message + 16, &clientGuid, 8);
    unsigned int length = 32;
    static const uint8_t kEmptyKey = 0;
    const void* key = password.empty() ? static_cast<const void*>(&kEmptyKey) : password.data();
    if (HMAC(EVP_sha256(), key, int(password.size()), message, sizeof(message), out, &length) == nullptr)
        memset(out, 0, 32);
}

// The message is address (4), port (2), GUID (8) and period (8), 22 bytes, and the digest is cut
// to 16. Open requests and proofs are both served from this, so the server checks a cookie by
// making it again rather than storing it.
void Peer::Cookie(const SystemAddress& from, uint64_t guid, uint64_t period, uint8_t out[16]) const
{
    uint8_t message[22];
    memcpy(message, &from.ip, 4);
    memcpy(message + 4, &from.port, 2);
    memcpy(message + 6, &guid, 8);
    memcpy(message + 14, &period, 8);
    uint8_t digest[32];
    unsigned int length = 32;
    if (HMAC(EVP_sha256(), m_CookieKey, int(sizeof(m_CookieKey)), message, sizeof(message), digest, &length) == nullptr)
        memset(digest, 0, sizeof(digest));
    memcpy(out, digest, 16);
}

// --- Packets for the game ---

Packet* Peer::PushPacket(const SystemAddress& from, const Guid& guid, const uint8_t* data, size_t length)
{
    Packet* packet = new Packet;
    packet->systemAddress = from;
    packet->guid = guid;
    packet->length = uint32_t(length);
    packet->bitSize = uint32_t(length * 8);
    packet->data = new uint8_t[length == 0 ? 1 : length];
    if (length != 0)
        memcpy(packet->data, data, length);
    SenderQueue& queue = m_Queues[from];
    if (queue.packets.empty())
        m_QueueTurns.push_back(from);
    queue.packets.push_back(packet);
    // The overhead gives tiny messages a weight too, beyond their few bytes. QueueHasRoom, this
    // and Receive must count a packet alike.
    size_t cost = length + kQueuedPacketOverhead;
    queue.bytes += cost;
    m_QueuedBytes += cost;
    ++m_QueuedPackets;
    return packet;
}

// The bounds apply to messages only: the peer's own notices (one for each
// connection's start or end) and the answers to its pings are always kept.
bool Peer::QueueHasRoom(const SystemAddress& from, size_t length) const
{
    size_t cost = length + kQueuedPacketOverhead;
    if (m_QueuedPackets >= kMaxQueuedPackets || m_QueuedBytes + cost > kMaxQueuedBytes)
        return false;
    auto queue = m_Queues.find(from);
    if (queue == m_Queues.end())
        return true;
    // One share more than there are systems, so that the next one to connect
    // finds room even while every other fills its own.
    size_t senders = m_Remotes.size() + 1;
    // With three systems in m_Remotes there are four shares, so a sender with packets waiting may
    // fill a quarter of each bound.
    return queue->second.packets.size() < kMaxQueuedPackets / senders &&
           queue->second.bytes + cost <= kMaxQueuedBytes / senders;
}

void Peer::DropQueuedPackets()
{
    for (auto& queue : m_Queues)
        for (Packet* packet : queue.second.packets)
            DeallocatePacket(packet);
    m_Queues.clear();
    m_QueueTurns.clear();
    m_QueuedPackets = 0;
    m_QueuedBytes = 0;
}

void Peer::PushNotice(uint8_t id, const SystemAddress& from, const Guid& guid)
{
    PushPacket(from, guid, &id, 1);
}

void Peer::Deliver(Remote& remote, const uint8_t* data, size_t length)
{
    if (PosesAsNotice(data, length, remote.incoming))
        return;
    Packet* packet = PushPacket(remote.address, remote.guid, data, length);
    if (length >= 9 && data[0] == kIdTimestamp)
    {
        // Time stamps arrive in this peer's clock: rewritten in the packet's
        // own copy.
        uint8_t* bytes = packet->data;
        uint64_t stamp = 0;
        for (int i = 0; i < 8; ++i)
            stamp = (stamp << 8) | bytes[1 + i];
        // The offset is the remote clock minus this one: a stamp of 5000 with an offset of 1200
        // becomes 3800. The arithmetic is unsigned and wraps, so a remote clock that is behind
        // works too.
        stamp -= remote.clockOffset;
        for (int i = 7; i >= 0; --i, stamp >>= 8)
            bytes[1 + i] = uint8_t(stamp & 0xFF);
    }
}

// --- The thread ---

void Peer::Run()
{
    uint8_t buffer[65536];
    for (;;)
    {
        int fd;
        uint32_t sleepMs;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Running)
                return;
            fd = m_Socket;
            sleepMs = m_SleepMs;
        }
        // Waits without the mutex so that the game's calls are not held up; it wakes early when a
        // datagram comes. The wait is at least 10 ms, whatever Startup was given.
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, int(sleepMs < 10 ? 10 : sleepMs));
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Running)
            return;
        // Empties the socket before Tick runs, so acknowledgements that have arrived stop a resend
        // or a timeout. The socket does not block, and recvfrom returns a negative value once
        // nothing is left.
        for (;;)
        {
            sockaddr_in from{};
            socklen_t size = sizeof(from);
            ssize_t got = recvfrom(fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &size);
            if (got < 0)
                break;
            ++m_Counts.datagramsReceived;
            SystemAddress sender;
            sender.ip = from.sin_addr.s_addr;
            sender.port = ntohs(from.sin_port);
            if (got > 0)
                ProcessDatagram(buffer, size_t(got), sender);
        }
        Tick(GetTimeMS());
        m_Acked.notify_all();
    }
}

void Peer::Tick(uint64_t now)
{
    FlushHeld();
    for (auto ping = m_Pings.begin(); ping != m_Pings.end();)
        ping = now > ping->second + kPendingLifeMs ? m_Pings.erase(ping) : std::next(ping);
    for (auto it = m_Remotes.begin(); it != m_Remotes.end();)
    {
        Remote& remote = *it->second;
        bool drop = false;
        if (remote.state == kOpening || remote.state == kAuthSent)
        {
            if (now >= remote.nextAttempt)
            {
                if (remote.attemptsLeft == 0)
                {
                    PushNotice(kIdConnectionAttemptFailed, remote.address, remote.guid);
                    drop = true;
                }
                else
                {
                    --remote.attemptsLeft;
                    remote.nextAttempt = now + remote.intervalMs;
                    BitStream out;
                    if (remote.state == kOpening)
                    {
                        out.Write<uint8_t>(kOpenRequest);
                        out.Write<uint32_t>(kMagic);
                        out.Write<uint8_t>(kProtocol);
                        out.Write<uint64_t>(m_Guid.g);
                        while (out.GetNumberOfBytesUsed() < kChallengeBytes)
                            out.Write<uint8_t>(0);
                    }
                    else
                    {
                        uint8_t proof[32];
                        Proof(remote.password, remote.nonce, m_Guid.g, proof);
                        out.Write<uint8_t>(kAuth);
                        out.Write<uint64_t>(m_Guid.g);
                        out.WriteBits(proof, 256);
                        out.Write<uint64_t>(now);
                        out.WriteBits(remote.nonce, 128);
                    }
                    SendRaw(out, remote.address);
                }
            }
        }
        else
        {
            uint32_t timeout = remote.timeoutMs != 0 ? remote.timeoutMs : m_TimeoutMs;
            // A system that keeps talking but acknowledges nothing is as lost
            // as a silent one; else what it leaves unacknowledged grows, and
            // is resent, for ever. Reliable numbers rise with time, so the
            // oldest message is the first.
            bool unacknowledged = !remote.unacked.empty() && now > remote.unacked.begin()->second.firstSent + timeout;
            if (now > remote.lastReceive + timeout || unacknowledged)
            {
                PushNotice(kIdConnectionLost, remote.address, remote.guid);
                drop = true;
            }
            else
            {
                // The map runs in rising number order, so the oldest messages are resent first,
                // which lets the receiver close its gaps.
                for (auto& pending : remote.unacked)
                    if (now >= pending.second.lastSent + kResendMs)
                    {
                        pending.second.lastSent = now;
                        ++m_Counts.messagesResent;
                        SendRaw(pending.second.datagram.data(), pending.second.datagram.size(), remote.address);
                    }
                // Several pings fit into an ordinary timeout: 1500 ms gives one every 501 ms, and
                // 10000 ms the full 1000 ms. Occasional pings bring that down to 500 ms. Their
                // answers renew lastReceive on an otherwise idle link and refresh the ping and
                // clock offset.
                uint32_t every = std::min(kKeepAliveMs, timeout / 3 + 1);
                if (m_OccasionalPing)
                    every = std::min(every, 500u);
                if (now >= remote.nextPing)
                {
                    remote.nextPing = now + every;
                    BitStream out;
                    out.Write<uint8_t>(kLinkPing);
                    out.Write<uint64_t>(now);
                    SendRaw(out, remote.address);
                }
            }
        }
        if (drop)
            it = m_Remotes.erase(it);
        else
            ++it;
    }
}

// Called with the mutex held, from Run or InjectDatagram. The first switch handles the handshake
// and pings, which need no connection; the second, traffic that does. Where a case erases the
// remote system it returns at once, as `remote` then points to freed memory.
void Peer::ProcessDatagram(const uint8_t* data, size_t length, const SystemAddress& from)
{
    BitStream in(data, length);
    uint8_t type = 0;
    in.Read(type);
    Remote* remote = Find(from);
    uint64_t now = GetTimeMS();
    switch (type)
    {
    case kOpenRequest:
    {
        uint32_t magic = 0;
        uint8_t protocol = 0;
        uint64_t guid = 0;
        if (length < kChallengeBytes || !in.Read(magic) || !in.Read(protocol) || !in.Read(guid) || magic != kMagic ||
            protocol != kProtocol)
            return;
        if (remote != nullptr && !remote->incoming)
            return; // we are connecting to it ourselves
        if (remote != nullptr && remote->state == kConnected && remote->guid.g == guid)
            return; // a late resend; the client's proof answers the challenge it holds
        for (auto& entry : m_Remotes)
            if (entry.first != from && entry.second->state == kConnected && entry.second->guid.g == guid)
            {
                SendRefuse(kIdAlreadyConnected, from);
                return;
            }
        // Same address but another GUID, as when a program restarts on the same port: refused
        // until the old connection ends.
        if (remote != nullptr && remote->state == kConnected)
        {
            SendRefuse(kIdAlreadyConnected, from);
            return;
        }
        // Checked here to answer early, and again with the proof, since others may connect in
        // between: two clients can both hold a challenge for one free place, and the second gets
        // the refusal then.
        if (ConnectedCount(true) >= m_MaxIncoming || ConnectedCount(false) >= m_MaxConnections)
        {
            SendRefuse(kIdNoFreeIncomingConnections, from);
            return;
        }
        uint8_t cookie[16];
        Cookie(from, guid, now / kCookiePeriodMs, cookie);
        BitStream out;
        out.Write<uint8_t>(kChallenge);
        out.Write<uint64_t>(m_Guid.g);
        out.WriteBits(cookie, 128);
        SendRaw(out, from);
        return;
    }
    case kChallenge:
    {
        uint64_t guid = 0;
        uint8_t nonce[16];
        if (remote == nullptr || remote->incoming || !in.Read(guid) || !in.ReadBits(nonce, 128))
            return;
        // A later challenge replaces the cookie even when a proof has gone out, so the next proof
        // echoes the newest one. Clearing nextAttempt lets the coming Tick act on it without
        // waiting for the interval.
        if (remote->state == kOpening || remote->state == kAuthSent)
        {
            remote->guid.g = guid;
            memcpy(remote->nonce, nonce, 16);
            remote->state = kAuthSent;
            remote->nextAttempt = 0;
            remote->lastReceive = now;
        }
        return;
    }
    case kAuth:
    {
        uint64_t guid = 0, clientTime = 0;
        uint8_t proof[32], cookie[16];
        if ((remote != nullptr && !remote->incoming) || !in.Read(guid) || !in.ReadBits(proof, 256) ||
            !in.Read(clientTime) || !in.ReadBits(cookie, 128))
            return;
        if (remote == nullptr)
        {
            // Only a proof that echoes a live cookie for this address and
            // GUID opens a connection, so a forged source address gets nowhere.
            uint64_t period = now / kCookiePeriodMs;
            uint8_t expected[16];
            bool live = false;
            for (uint64_t p : {period, period - 1})
            {
                Cookie(from, guid, p, expected);
                // The comparison comes first so that both periods are checked whatever the first
                // gave; CRYPTO_memcmp takes the same time wherever the bytes differ.
                live = CRYPTO_memcmp(expected, cookie, 16) == 0 || live;
            }
            if (!live)
                return;
            if (!m_IncomingPassword.empty())
            {
                uint8_t proven[32];
                // The echoed cookie doubles as the nonce of the proof, so nothing about the
                // challenge had to be kept.
                Proof(m_IncomingPassword, cookie, guid, proven);
                if (CRYPTO_memcmp(proven, proof, 32) != 0)
                {
                    SendRefuse(kIdInvalidPassword, from);
                    return;
                }
            }
            for (auto& entry : m_Remotes)
                if (entry.second->state == kConnected && entry.second->guid.g == guid)
                {
                    SendRefuse(kIdAlreadyConnected, from);
                    return;
                }
            if (ConnectedCount(true) >= m_MaxIncoming || ConnectedCount(false) >= m_MaxConnections)
            {
                SendRefuse(kIdNoFreeIncomingConnections, from);
                return;
            }
            auto created = std::make_unique<Remote>();
            created->address = from;
            created->incoming = true;
            created->state = kConnected;
            created->guid.g = guid;
            // A first estimate that ignores the travel time; setting nextPing to now makes the
            // next Tick send a link ping, whose answer corrects it.
            created->clockOffset = clientTime - now;
            created->nextPing = now;
            remote = created.get();
            m_Remotes[from] = std::move(created);
            PushNotice(kIdNewIncomingConnection, from, remote->guid);
        }
        else if (guid != remote->guid.g)
            return;
        // A resent proof (our accept was lost) is answered again.
        remote->lastReceive = now;
        BitStream out;
        out.Write<uint8_t>(kAccept);
        out.Write<uint64_t>(m_Guid.g);
        out.Write(from);
        out.Write<uint64_t>(clientTime);
        out.Write<uint64_t>(now);
        SendRaw(out, from);
        return;
    }
    case kAccept:
    {
        uint64_t guid = 0, echoed = 0, serverTime = 0;
        SystemAddress seenAs;
        // Accepted in kAuthSent alone, so a repeated accept gives the game no second notice; the
        // GUID must be the one from the challenge.
        if (remote == nullptr || remote->incoming || remote->state != kAuthSent || !in.Read(guid) ||
            !in.Read(seenAs) || !in.Read(echoed) || !in.Read(serverTime) || guid != remote->guid.g)
            return;
        remote->state = kConnected;
        remote->seenAs = seenAs;
        remote->lastReceive = now;
        remote->nextPing = now;
        if (echoed <= now)
        {
            remote->lastPing = int(now - echoed);
            // Assumes the server read its clock halfway through the round trip: sent at 1000, back
            // at 1040, server time 9020 gives 9020 - 1020 = 8000 and a ping of 40.
            remote->clockOffset = serverTime - (echoed + (now - echoed) / 2);
        }
        PushNotice(kIdConnectionRequestAccepted, from, remote->guid);
        return;
    }
    case kRefuse:
    {
        uint8_t reason = 0;
        if (remote == nullptr || remote->incoming || remote->state == kConnected || !in.Read(reason))
            return;
        // The reason becomes the packet's identifier, so another value could put an arbitrary
        // message before the game.
        if (reason != kIdAlreadyConnected && reason != kIdNoFreeIncomingConnections && reason != kIdInvalidPassword)
            return;
        PushNotice(reason, from, remote->guid);
        m_Remotes.erase(from);
        return;
    }
    case kPing:
    {
        uint64_t time = 0;
        uint8_t onlyWhenAccepting = 0;
        if (length < kPongBytes || !in.Read(time) || !in.Read(onlyWhenAccepting))
            return;
        if (onlyWhenAccepting != 0 && ConnectedCount(true) >= m_MaxIncoming)
            return;
        BitStream out;
        out.Write<uint8_t>(kPong);
        out.Write<uint64_t>(time);
        out.Write<uint64_t>(m_Guid.g);
        SendRaw(out, from);
        return;
    }
    case kPong:
    {
        uint64_t time = 0, guid = 0;
        if (!in.Read(time) || !in.Read(guid))
            return;
        // Unasked, it would have the game connect to whoever sent it.
        auto asked = m_Pings.find(from);
        if (asked == m_Pings.end() || asked->second != time)
            return;
        m_Pings.erase(asked);
        // The game gets the identifier and its own ping time, big-endian, which it can subtract
        // from GetTimeMS for the round trip.
        uint8_t pong[9];
        pong[0] = kIdPong;
        for (int i = 0; i < 8; ++i)
            pong[1 + i] = uint8_t(time >> (56 - 8 * i));
        Guid sender;
        sender.g = guid;
        PushPacket(from, sender, pong, sizeof(pong));
        return;
    }
    default:
        break;
    }

    // Connected traffic only.
    if (remote == nullptr || remote->state != kConnected)
        return;
    remote->lastReceive = now;
    switch (type)
    {
    case kData:
        AcceptData(*remote, in);
        return;
    case kAck:
    {
        uint32_t number = 0;
        if (in.Read(number))
        {
            // Taking the node out keeps its memory for SendMessage to use again. A repeated
            // acknowledgement finds nothing and gives an empty node. Records with large buffers
            // are freed, or the spares would hold on to them.
            auto node = remote->unacked.extract(number);
            if (!node.empty() && m_SpareOutgoing.size() < kSpareOutgoingRecords &&
                node.mapped().datagram.capacity() <= kSpareOutgoingBytes)
                m_SpareOutgoing.push_back(std::move(node));
        }
        return;
    }
    case kLinkPing:
    {
        uint64_t time = 0;
        if (!in.Read(time))
            return;
        BitStream out;
        out.Write<uint8_t>(kLinkPong);
        out.Write<uint64_t>(time);
        out.Write<uint64_t>(now);
        SendRaw(out, from);
        return;
    }
    case kLinkPong:
    {
        uint64_t echoed = 0, remoteTime = 0;
        if (!in.Read(echoed) || !in.Read(remoteTime) || echoed > now)
            return;
        remote->lastPing = int(now - echoed);
        remote->clockOffset = remoteTime - (echoed + (now - echoed) / 2);
        return;
    }
    case kDisconnect:
        // The sender sends this twice; the second copy finds no connection and ends at the check
        // above the switch.
        PushNotice(kIdDisconnectionNotification, from, remote->guid);
        m_Remotes.erase(from);
        return;
    default:
        return;
    }
}

// Checks come in a fixed order: header, bounds, acknowledgement, duplicate, delivery. What a bound
// turns away is not acknowledged, so a reliable sender tries again; once acknowledged, the sender
// has dropped its copy and this peer alone answers for the message.
void Peer::AcceptData(Remote& remote, BitStream& in)
{
    uint8_t reliabilityByte = 0, channel = 0;
    if (!in.Read(reliabilityByte) || !in.Read(channel) || reliabilityByte > kReliableSequenced ||
        channel >= kChannelCount)
        return;
    PacketReliability reliability = PacketReliability(reliabilityByte);
    uint32_t number = 0, index = 0;
    if (IsReliable(reliability) && !in.Read(number))
        return;
    if ((reliability == kReliableOrdered || IsSequenced(reliability)) && !in.Read(index))
        return;
    // Rounded up to a whole byte: an 11-byte header is 88 bits and the payload starts at 11. An
    // empty payload ends here, which lets Deliver read the first byte.
    uint32_t start = (in.GetReadOffset() + 7) / 8;
    uint32_t total = in.GetNumberOfBytesUsed();
    if (start >= total)
        return;
    const uint8_t* payload = in.GetData() + start;
    size_t length = total - start;

    // With 100 as the lowest number missing, 100 to 65635 pass and 65636 is dropped. Lower numbers
    // pass as well, to be acknowledged as duplicates below.
    if (IsReliable(reliability) && number - remote.lowestUnreceived >= kReceiveWindow &&
        number >= remote.lowestUnreceived)
        return;
    Channel& lane = remote.channels[channel];
    // Limits just the messages ahead of a gap; the expected one passes, as it is what closes the
    // gap and frees the held ones.
    if (reliability == kReliableOrdered && index > lane.expectedOrder &&
        (index - lane.expectedOrder >= kReceiveWindow || lane.heldOrdered.size() >= kMaxHeldOrdered ||
         remote.heldBytes + length > kMaxHeldBytes))
        return; // not acknowledged: it comes again once the gap has filled
    if (!QueueHasRoom(remote.address, length))
        return; // nor while the game leaves its packets untaken
    if (IsReliable(reliability))
    {
        // Sent before the duplicate check, because a duplicate can mean the earlier
        // acknowledgement was lost; without a new one the sender would resend until it gave up.
        BitStream ack;
        ack.Write<uint8_t>(kAck);
        ack.Write<uint32_t>(number);
        SendRaw(ack, remote.address);
        if (number < remote.lowestUnreceived || remote.receivedAbove.count(number) != 0)
            return; // a duplicate
        remote.receivedAbove.insert(number);
        // Moves the lower edge over what has arrived: with 5 missing and 6 and 7 received, number
        // 5 takes it to 8 and empties the set.
        while (!remote.receivedAbove.empty() && *remote.receivedAbove.begin() == remote.lowestUnreceived)
        {
            remote.receivedAbove.erase(remote.receivedAbove.begin());
            ++remote.lowestUnreceived;
        }
    }
    // Sequenced messages may skip but not go back: after index 7, indices 5 and 6 are dropped
    // though a reliable one was acknowledged. Both sequenced kinds share the channel's counter,
    // here and in SendMessage.
    if (IsSequenced(reliability))
    {
        if (index < lane.nextSequenceAccepted)
            return; // older than one already delivered
        lane.nextSequenceAccepted = index + 1;
        Deliver(remote, payload, length);
        return;
    }
    if (reliability != kReliableOrdered)
    {
        Deliver(remote, payload, length);
        return;
    }
    if (index < lane.expectedOrder)
        return;
    if (index > lane.expectedOrder)
    {
        // An index already held is not replaced, and its bytes are counted just on insertion so
        // that the subtraction below comes out even.
        if (lane.heldOrdered.emplace(index, std::vector<uint8_t>(payload, payload + length)).second)
            remote.heldBytes += length;
        return;
    }
    Deliver(remote, payload, length);
    ++lane.expectedOrder;
    // With 3 expected and 4, 5 and 7 held, the arrival of 3 delivers 3, 4 and 5 and leaves 6
    // expected; 7 goes on waiting.
    for (auto held = lane.heldOrdered.begin(); held != lane.heldOrdered.end() && held->first == lane.expectedOrder;
         held = lane.heldOrdered.erase(held))
    {
        Deliver(remote, held->second.data(), held->second.size());
        remote.heldBytes -= held->second.size();
        ++lane.expectedOrder;
    }
}

// --- Remote calls ---

void Peer::RegisterRpc(const char* name, RpcHandler handler)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (handler == nullptr)
        m_Rpcs.erase(name);
    else
        m_Rpcs[name] = handler;
}

// Writes the optional relay header and final address, the optional time stamp, the call
// identifier, the coded name, the argument bit count and the byte-aligned arguments.
// HandleRpcPacket reads from the time stamp on, so a relay header must come off first. On false,
// `out` may be partly written, and CallRpc discards it.
bool Peer::WriteRpcPacket(BitStream& out, const char* name, const BitStream* parameters, const uint64_t* timestamp,
                          uint8_t relayHeader, const SystemAddress& finalAddress)
{
    if (name == nullptr || (relayHeader != 0 && relayHeader != kRelayToServer && relayHeader != kRelayToClient))
        return false;
    if (relayHeader != 0)
    {
        out.Write<uint8_t>(relayHeader);
        out.Write(finalAddress);
    }
    if (timestamp != nullptr)
    {
        out.Write<uint8_t>(kIdTimestamp);
        out.Write<uint64_t>(*timestamp);
    }
    out.Write<uint8_t>(kIdRpc);
    if (!EncodeString(name, strlen(name), out))
        return false;
    uint32_t bits = parameters == nullptr ? 0 : parameters->GetNumberOfBitsUsed();
    out.Write<uint32_t>(bits);
    if (bits != 0)
        out.WriteAlignedBytes(parameters->GetData(), parameters->GetNumberOfBytesUsed());
    return true;
}

bool Peer::CallRpc(const char* name, const BitStream* parameters, PacketPriority priority,
                   PacketReliability reliability, uint8_t channel, const SystemAddress& address, bool broadcast,
                   const uint64_t* timestamp, uint8_t relayHeader, const SystemAddress& finalAddress)
{
    BitStream out;
    if (!WriteRpcPacket(out, name, parameters, timestamp, relayHeader, finalAddress))
        return false;
    return Send(out, priority, reliability, channel, address, broadcast);
}

// Handles the bytes as if they had come from the socket, under the same mutex as Run. Length zero
// is left out because ProcessDatagram reads a type byte.
void Peer::InjectDatagram(const uint8_t* data, size_t length, const SystemAddress& from)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (data != nullptr && length > 0)
        ProcessDatagram(data, length, from);
}

// Returns null once the handler has run, else a constant text with the reason.
const char* Peer::HandleRpcPacket(const uint8_t* data, uint32_t length, const SystemAddress& sender)
{
    if (data == nullptr || length == 0)
        return "empty remote call";
    BitStream in(data, length);
    uint8_t id = 0;
    in.Read(id);
    uint64_t stamp = 0;
    if (id == kIdTimestamp && (!in.Read(stamp) || !in.Read(id)))
        return "remote call cut short";
    if (id != kIdRpc)
        return "not a remote call";
    char name[kMaxCodedStringBytes + 1];
    uint32_t bits = 0;
    if (!DecodeString(name, sizeof(name), in) || !in.Read(bits))
        return "remote call cut short";
    uint32_t start = (in.GetReadOffset() + 7) / 8;
    // The sum is made in 64 bits since bits + 7 could wrap in 32, and start is compared first so
    // that length - start cannot.
    if (bits != 0 && (start > length || (uint64_t(bits) + 7) / 8 > length - start))
        return "remote call arguments cut short";
    RpcHandler handler = nullptr;
    {
        // The handler is copied out and called after the mutex is released, so it may use this
        // peer, for example to call Send.
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto found = m_Rpcs.find(name);
        if (found != m_Rpcs.end())
            handler = found->second;
    }
    if (handler == nullptr)
        return "unknown remote call";
    RpcParameters parameters;
    // Points into the caller's data, and functionName below into a local array, so a handler must
    // copy what it wants to keep after returning. Without arguments the pointer is null.
    parameters.input = bits == 0 ? nullptr : data + start;
    parameters.numberOfBitsOfData = bits;
    parameters.sender = sender;
    parameters.remoteTimestamp = stamp;
    parameters.functionName = name;
    parameters.recipient = this;
    handler(&parameters);
    return nullptr;
}
} // namespace qnet
