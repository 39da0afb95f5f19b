// The punch-through client: a plug-in that asks a facilitator to introduce
// this peer to another by GUID. On the facilitator's answer it hands the game
// message 74 (byte 1: 1 when this side asked, 0 when it was asked for) from
// the other peer's address, or 69 with the target GUID when the target is not
// connected to the facilitator. Loopback hosts need no hole punching, so 71
// and 73 do not occur.
#pragma once

#include "platform/net/Peer.h"

namespace qnet
{
// Kit messages between the plug-in and a facilitator.
const uint8_t kIdNatOpenRequest = 64;  // u64 target GUID
const uint8_t kIdNatIntroduction = 65; // u64 other GUID, other address, u8 1 = this side asked

class NatPunchthroughClient : public PeerPlugin
{
public:
    // False when the peer is not connected to the facilitator.
    bool OpenNAT(Peer& peer, const Guid& target, const SystemAddress& facilitator);
    // Only this system's introductions are taken; any other system's pass on
    // to the game unchanged (as message 65), so no connected peer can send
    // this one to connect wherever it names.
    void SetFacilitator(const SystemAddress& facilitator) { m_Facilitator = facilitator; }
    bool OnReceive(Peer& peer, Packet& packet) override;

private:
    SystemAddress m_Facilitator;
};
} // namespace qnet
