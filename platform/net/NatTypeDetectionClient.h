// The NAT type detection client: a plug-in that asks a detection server which
// kind of NAT this peer sits behind. The server's answer reaches the game as
// message 108 with the type in byte 1 (0 none, 1 full cone, 2 address
// restricted, 3 port restricted, 4 symmetric); only the server asked may
// answer.
#pragma once

#include "platform/net/Peer.h"

namespace qnet
{
const uint8_t kIdNatTypeDetectionRequest = 107; // no payload
const uint8_t kIdNatTypeDetectionResult = 108;  // u8 type

class NatTypeDetectionClient : public PeerPlugin
{
public:
    // False when the peer is not connected to the server.
    bool DetectNATType(Peer& peer, const SystemAddress& server);
    // The server whose results are taken, without asking it.
    void SetServer(const SystemAddress& server) { m_Server = server; }
    bool OnReceive(Peer& peer, Packet& packet) override;

private:
    SystemAddress m_Server;
};
} // namespace qnet
