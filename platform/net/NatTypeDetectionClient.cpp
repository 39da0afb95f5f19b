#include "platform/net/NatTypeDetectionClient.h"

namespace qnet
{
bool NatTypeDetectionClient::DetectNATType(Peer& peer, const SystemAddress& server)
{
    if (!peer.IsConnected(server))
        return false;
    m_Server = server;
    uint8_t request = kIdNatTypeDetectionRequest;
    return peer.Send(&request, 1, kHighPriority, kReliableOrdered, 0, server, false);
}

bool NatTypeDetectionClient::OnReceive(Peer&, Packet& packet)
{
    if (packet.length == 0 || packet.data[0] != kIdNatTypeDetectionResult)
        return false;
    // A result from anyone but the server asked, or without its type byte,
    // is dropped.
    return m_Server.IsUnassigned() || packet.systemAddress != m_Server || packet.length < 2;
}
} // namespace qnet
