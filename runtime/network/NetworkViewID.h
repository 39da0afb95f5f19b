// The identifier of a network view across all peers: level prefix, number and
// kind (0 allocated, 1 scene), and its compact bit form.
#pragma once

#include "platform/net/BitStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct NetworkViewID
{
    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = 0;

    static NetworkViewID MakeSceneID(uint32_t number) { return NetworkViewID{0, number, 1}; }
    static NetworkViewID MakeAllocatedID(uint32_t number) { return NetworkViewID{0, number, 0}; }
    static NetworkViewID Unassigned() { return NetworkViewID{}; }
    void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }

    static bool Compare(const NetworkViewID& a, const NetworkViewID& b)
    {
        return a.m_LevelPrefix == b.m_LevelPrefix && a.m_ID == b.m_ID && a.m_Type == b.m_Type;
    }
    static bool NotEqual(const NetworkViewID& a, const NetworkViewID& b) { return !Compare(a, b); }
    bool operator==(const NetworkViewID& o) const { return Compare(*this, o); }
    bool operator!=(const NetworkViewID& o) const { return NotEqual(*this, o); }

    std::string GetString() const;
    // True when the identifier has a compact form.
    bool IsEncodable() const;
    // Appends the compact form. An identifier without one is written as the
    // unassigned identifier (so the rest of the stream stays readable) and
    // false is returned; the caller drops the message.
    bool Write(qnet::BitStream& stream) const;
    // False, leaving the unassigned identifier, for a stream too short or a
    // form this engine never writes.
    bool Read(qnet::BitStream& stream);

    // Stored in a view as its number and kind; the level prefix belongs to
    // the running session and is not stored.
    static const char* GetTypeString() { return "NetworkViewID"; }
    static constexpr size_t kMinStoredSize = 8;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }
};
