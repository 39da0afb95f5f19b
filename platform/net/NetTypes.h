// The kit's plain values: addresses, GUIDs, the clock, packet identifiers,
// priorities and reliabilities.
#pragma once

#include <cstdint>
#include <string>

namespace qnet
{
// Identifiers in the first byte of every packet the kit hands over.
enum MessageId : uint8_t
{
    kIdRpc = 11,
    kIdConnectionRequestAccepted = 14,
    kIdConnectionAttemptFailed = 15,
    kIdAlreadyConnected = 16,
    kIdNewIncomingConnection = 17,
    kIdNoFreeIncomingConnections = 18,
    kIdDisconnectionNotification = 19,
    kIdConnectionLost = 20,
    kIdRsaPublicKeyMismatch = 21, // never produced: the kit has no encryption
    kIdConnectionBanned = 22,
    kIdInvalidPassword = 23,
    kIdModifiedPacket = 24,
    kIdTimestamp = 27,
    kIdPong = 28,
    kIdNatTargetNotConnected = 69,
    kIdNatConnectionToTargetLost = 71,
    kIdNatPunchthroughFailed = 73,
    kIdNatPunchthroughSucceeded = 74,
    kIdUserPacketEnum = 127,
};

enum PacketPriority
{
    kSystemPriority,
    kHighPriority,
    kMediumPriority,
    kLowPriority,
};

enum PacketReliability
{
    kUnreliable,
    kUnreliableSequenced,
    kReliable,
    kReliableOrdered,
    kReliableSequenced,
};

// An IPv4 address and port; `ip` is in network byte order. All ones is the
// unassigned address.
struct SystemAddress
{
    uint32_t ip = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    bool operator==(const SystemAddress& o) const { return ip == o.ip && port == o.port; }
    bool operator!=(const SystemAddress& o) const { return !(*this == o); }
    bool operator<(const SystemAddress& o) const { return ip < o.ip || (ip == o.ip && port < o.port); }
    bool IsUnassigned() const { return ip == 0xFFFFFFFFu && port == 0xFFFF; }

    // "a.b.c.d" (with ":port" when withPort).
    std::string ToString(bool withPort = true) const;
    // Parses a dotted address or resolves a host name (IPv4 only); false
    // leaves the address unchanged.
    bool FromString(const char* host, uint16_t portNumber);
};

const SystemAddress kUnassignedSystemAddress{};

struct Guid
{
    uint64_t g = ~0ull;
    bool operator==(const Guid& o) const { return g == o.g; }
    bool operator!=(const Guid& o) const { return g != o.g; }
    std::string ToString() const;
    bool FromString(const char* text);
};

const Guid kUnassignedGuid{};

// Milliseconds of a monotonic clock, shared by every process of the host.
uint64_t GetTimeMS();
void SleepMS(uint32_t milliseconds);
} // namespace qnet
