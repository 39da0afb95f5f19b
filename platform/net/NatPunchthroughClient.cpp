// The punch-through client.
#include "platform/net/NatPunchthroughClient.h"

namespace qnet
{
// The facilitator is not recorded here: OnReceive matches introductions against the address given
// to SetFacilitator, so that must be set before the answer arrives.
bool NatPunchthroughClient::OpenNAT(Peer& peer, const Guid& target, const SystemAddress& facilitator)
{
    BitStream out;
    out.Write<uint8_t>(kIdNatOpenRequest);
    out.Write<uint64_t>(target.g);
    return peer.Send(out, kHighPriority, kReliableOrdered, 0, facilitator, false);
}

bool NatPunchthroughClient::OnReceive(Peer&, Packet& packet)
{
    if (packet.length == 0 || packet.data[0] != kIdNatIntroduction || m_Facilitator.IsUnassigned() ||
        packet.systemAddress != m_Facilitator)
        return false;
    BitStream in(packet.data, packet.length);
    in.IgnoreBytes(1);
    uint64_t other = 0;
    SystemAddress address;
    uint8_t asked = 0;
    if (!in.Read(other) || !in.Read(address) || !in.Read(asked))
        return true; // a broken introduction is dropped
    // The packet becomes the punch-through result, from the other peer.
    packet.data[0] = kIdNatPunchthroughSucceeded;
    // The reads above prove the packet holds more than two bytes, so the result fits in place;
    // Peer::Receive has already taken the old length off its queue totals. Returning false lets
    // the changed packet travel on.
    packet.data[1] = asked != 0 ? 1 : 0;
    packet.length = 2;
    packet.bitSize = 16;
    packet.systemAddress = address;
    packet.guid.g = other;
    return false;
}
} // namespace qnet
