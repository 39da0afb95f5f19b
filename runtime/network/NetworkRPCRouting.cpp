// Where remote procedure calls go (a client's to the server, the server's to
// all, one player or relayed for a client, through the proxy where a player is
// reached that way) and the server's buffer of calls for later players.
#include "runtime/network/NetworkManager.h"

#include "runtime/core/log/Log.h"

#include <cstdio>
#include <map>

namespace
{
// A call sent through the proxy goes to m_ProxyAddress with one of these two bytes as its relay
// header and the real destination as the final address. The first heads calls a client sends, the
// second calls the server sends. Direct calls pass 0 and the unassigned address instead.
const uint8_t kRouteRelayToServer = 133;
const uint8_t kRouteRelayToClient = 134;

// Turns a group number into its bit in a removal mask. Only the low byte counts, so group 3 gives
// 8 and group 259 also gives 8. Low bytes of 32 and above give 0, because shifting a 32-bit value
// that far is undefined; an entry with such a group matches no mask.
uint32_t RouteGroupBit(uint32_t group)
{
    uint32_t low = group & 0xFF;
    return low < 32 ? (1u << low) : 0u;
}

void RouteAlwaysError(const char* text)
{
    LogString(kLogModeError, text);
}

// The map is a function-local static, so it is built on first use and does not depend on the order
// in which static objects are initialised. It does not own the peers or managers it points to.
std::map<const qnet::Peer*, NetworkManager*>& PeerOwners()
{
    static std::map<const qnet::Peer*, NetworkManager*> owners;
    return owners;
}
} // namespace

// Uses find rather than operator[], so asking about an unbound peer returns null and leaves no
// empty entry behind.
NetworkManager* NetworkManagerOfPeer(const qnet::Peer* peer)
{
    auto it = PeerOwners().find(peer);
    return it != PeerOwners().end() ? it->second : nullptr;
}

// The key is the raw pointer m_Peer holds at the time of the call. Unbinding must therefore happen
// while m_Peer still holds the peer that was bound; after a swap or reset the old entry would stay
// and keep pointing at this manager.
void NetworkManager::BindPeer(bool bind)
{
    if (bind)
        PeerOwners()[m_Peer.get()] = this;
    else
        PeerOwners().erase(m_Peer.get());
}

// Decides by role whose calls are taken: a server takes them from addresses in its player table, a
// client from its server or by way of the proxy. In any other state every sender is refused.
bool NetworkManager::AcceptsCallFrom(const qnet::SystemAddress& sender) const
{
    if (m_PeerType == kServer)
        return FindPlayerIndex(sender) >= 0;
    if (m_PeerType == kClient)
        return sender == m_ServerAddress || FromProxy(sender);
    return false;
}

void NetworkManager::RegisterRPC(const char* name, qnet::RpcHandler handler)
{
    m_Peer->RegisterRpc(name, handler);
}

// The single exit for all calls sent here. It fixes reliable ordered delivery on channel 0, so
// callers vary only the priority, address, timestamp and relay data. The result goes back to the
// caller, which does the logging.
bool NetworkManager::SendRPC(const std::string& name, const qnet::BitStream& parameters,
                             qnet::PacketPriority priority, const qnet::SystemAddress& address,
                             const uint64_t* timestamp, uint8_t relayHeader, const qnet::SystemAddress& finalAddress)
{
    return m_Peer->CallRpc(name.c_str(), &parameters, priority, qnet::kReliableOrdered, 0, address, false, timestamp,
                           relayHeader, finalAddress);
}

// Entry point for a call made on this machine. A server sends to its players directly; a client
// hands the call to the server, directly or through the proxy. With neither role the call is
// dropped without a log line.
void NetworkManager::PerformRPC(const std::string& name, uint32_t mode, const qnet::BitStream& parameters,
                                const NetworkViewID& view, uint32_t group)
{
    uint64_t now = qnet::GetTimeMS();
    if (m_PeerType == kServer)
    {
        // The unassigned address as the excluded one means that no particular player is left out,
        // unlike in RelayRPC, which passes the original sender there.
        SendRPCToAll(name, parameters, qnet::kHighPriority, qnet::kUnassignedSystemAddress, &now, group);
        InfoLog("Sent RPC call '%s' to all connected clients\n", name.c_str());
        // Bit 4 of the mode asks for buffering, apart from the destination in the low two bits.
        // The entry is stored under the server's own player index, which exempts it from the
        // limits in AddRPCToBuffer.
        if ((mode & 4) != 0)
            AddRPCToBuffer(name, m_PlayerID, view, group, parameters);
        return;
    }
    if (m_PeerType != kClient)
        return;
    if (m_UseProxy && IsSendingEnabled(m_ServerAddress, int(group)))
    {
        FullLog("Performing proxied RPC '%s' to server %s", name.c_str(), m_ServerAddress.ToString(true).c_str());
        if (!SendRPC(name, parameters, qnet::kHighPriority, m_ProxyAddress, &now, kRouteRelayToServer,
                     m_ServerAddress))
            ErrorLog("Couldn't send proxied RPC function '%s' to proxy server\n", name.c_str());
        return;
    }
    if (!SendRPC(name, parameters, qnet::kHighPriority, m_ServerAddress, &now, 0, qnet::kUnassignedSystemAddress))
        ErrorLog("Couldn't send RPC function '%s' to server\n", name.c_str());
}

// Sends to one player if sending to that address is enabled for the group; otherwise it returns
// without an error. A server goes through the proxy only for players marked as proxied, while a
// client that uses the proxy does so for every target.
void NetworkManager::SendRPCToPlayer(const std::string& name, const PlayerRecord& player,
                                     const qnet::BitStream& parameters, uint32_t group)
{
    uint64_t now = qnet::GetTimeMS();
    if (!IsSendingEnabled(player.m_Address, int(group)))
        return;
    bool sent;
    if (m_PeerType == kServer && player.m_IsProxied)
    {
        FullLog("Server sending specific target RPC '%s' to %s", name.c_str(), player.m_Address.ToString(true).c_str());
        sent = SendRPC(name, parameters, qnet::kHighPriority, m_ProxyAddress, &now, kRouteRelayToClient,
                       player.m_Address);
    }
    else if (m_PeerType == kClient && m_UseProxy)
    {
        FullLog("Client sending specific target RPC '%s' to %s", name.c_str(), player.m_Address.ToString(true).c_str());
        sent = SendRPC(name, parameters, qnet::kHighPriority, m_ProxyAddress, &now, kRouteRelayToServer,
                       player.m_Address);
    }
    else
        sent = SendRPC(name, parameters, qnet::kHighPriority, player.m_Address, &now, 0,
                       qnet::kUnassignedSystemAddress);
    if (!sent)
        ErrorLog("Couldn't send RPC function '%s'\n", name.c_str());
}

// Delivers to each player that is not excluded, not marked as disconnected and has sending enabled
// for the group. The route is chosen per player, so one pass can mix direct and proxied sends. A
// failed send is logged and the loop goes on, so one bad connection does not keep the call from
// the others.
void NetworkManager::SendRPCToAll(const std::string& name, const qnet::BitStream& parameters,
                                  qnet::PacketPriority priority, const qnet::SystemAddress& excluded,
                                  const uint64_t* timestamp, uint32_t group)
{
    // A copy: nothing here changes the table, but a refused send must not
    // see a half-walked one.
    std::vector<PlayerRecord> players = m_Players;
    for (const PlayerRecord& player : players)
    {
        if (player.m_Address == excluded || !IsSendingEnabled(player.m_Address, int(group)) || player.m_Disconnected)
            continue;
        if (player.m_IsProxied)
        {
            if (!SendRPC(name, parameters, priority, m_ProxyAddress, timestamp, kRouteRelayToClient,
                         player.m_Address))
                ErrorLog("Couldn't send RPC function '%s' through proxy\n", name.c_str());
        }
        else if (!SendRPC(name, parameters, priority, player.m_Address, timestamp, 0, qnet::kUnassignedSystemAddress))
            ErrorLog("Couldn't send RPC function '%s'\n", name.c_str());
    }
}

// The server's handling of a call that a client made for others. Low mode bits 1 and 2 pass it on
// to everyone but its sender, and bit 4 buffers it. Mode 6, for instance, is 2 + 4: relayed and
// buffered. Mode 4 is buffered without being relayed.
void NetworkManager::RelayRPC(const std::string& name, uint32_t mode, const NetworkViewID& view, uint32_t group,
                              uint64_t timestamp, const qnet::SystemAddress& sender,
                              const qnet::BitStream& parameters)
{
    FullLog("Relay RPC - name: %s - mode %d - sender %s", name.c_str(), int(mode & 3),
            sender.ToString(true).c_str());
    if (m_PeerType != kServer)
        return;
    // The caller's timestamp is forwarded rather than a new one, so receivers see the time handed
    // in with the call and not the time of the relay.
    if ((mode & 3) == 1 || (mode & 3) == 2)
        SendRPCToAll(name, parameters, qnet::kHighPriority, sender, &timestamp, group);
    if ((mode & 4) != 0)
        AddRPCToBuffer(name, FindPlayerIndex(sender), view, group, parameters);
}

// Here the target is a player index, which must be looked up first because the player may have
// left since the call was made. In that case the call is logged and dropped. The timestamp is
// taken anew at this point.
void NetworkManager::RelayRPCToPlayer(const std::string& name, const qnet::BitStream& parameters, int player)
{
    PlayerRecord* record = FindPlayerByIndex(player);
    if (record == nullptr)
    {
        ErrorLog("Couldn't relay RPC call '%s' because the player %d is not connected", name.c_str(), player);
        return;
    }
    uint64_t now = qnet::GetTimeMS();
    bool sent;
    if (record->m_IsProxied)
    {
        FullLog("Server sending proxied relay specific target RPC '%s' to %s", name.c_str(),
                record->m_Address.ToString(true).c_str());
        sent = SendRPC(name, parameters, qnet::kHighPriority, m_ProxyAddress, &now, kRouteRelayToClient,
                       record->m_Address);
    }
    else
        sent = SendRPC(name, parameters, qnet::kHighPriority, record->m_Address, &now, 0,
                       qnet::kUnassignedSystemAddress);
    if (!sent)
        ErrorLog("Couldn't relay RPC call '%s'", name.c_str());
}

// Negative limits become 0. An entry limit of 0 refuses every client call, since the test in
// AddRPCToBuffer is entries >= limit; the server's own calls are still stored.
void NetworkManager::SetRPCBufferLimits(int entriesPerSender, int bytesPerSender)
{
    m_RPCBufferEntryLimit = entriesPerSender < 0 ? 0 : entriesPerSender;
    m_RPCBufferByteLimit = bytesPerSender < 0 ? 0 : bytesPerSender;
}

void NetworkManager::AddRPCToBuffer(const std::string& name, int sender, const NetworkViewID& view, uint32_t group,
                                    const qnet::BitStream& parameters)
{
    // Every client's buffered calls stay until removed: without a bound one
    // client could make the server hold without end. The server's own calls
    // are the game's and not bounded.
    uint32_t bytes = parameters.GetNumberOfBytesUsed() + uint32_t(name.size());
    if (sender != m_PlayerID)
    {
        int entries = 0;
        uint64_t held = 0;
        // The sender's share is counted afresh from the buffer each time instead of being kept in
        // a counter, so whatever RemoveRPCs erases frees its allowance at once with no second
        // tally to keep in step.
        for (const BufferedRPC& entry : m_RPCBuffer)
            if (entry.m_Sender == sender)
            {
                ++entries;
                held += entry.m_Data.GetNumberOfBytesUsed() + entry.m_Name.size();
            }
        // The entry limit is checked before adding and the byte limit with the new call included.
        // With a limit of 1000 bytes and 990 held, a call of 8 data bytes and a 4-letter name
        // makes 1002 and is refused; 10 bytes in all would still fit. The sum is done in 64 bits
        // so that it cannot wrap.
        if (entries >= m_RPCBufferEntryLimit || held + bytes > uint64_t(m_RPCBufferByteLimit))
        {
            char text[512];
            // The name can be of any length; snprintf cuts the text to the array's size and still
            // terminates it.
            snprintf(text, sizeof(text),
                     "RPC '%s' from player %d was not buffered: the player already holds %d buffered calls of %llu "
                     "bytes (limits %d calls, %d bytes)",
                     name.c_str(), sender, entries, (unsigned long long)held, m_RPCBufferEntryLimit,
                     m_RPCBufferByteLimit);
            RouteAlwaysError(text);
            return;
        }
    }
    BufferedRPC entry;
    entry.m_Name = name;
    entry.m_ViewID = view;
    entry.m_Sender = sender;
    entry.m_Group = group;
    // Copies by bit count, not byte count, so a payload of 13 bits is replayed as 13 bits and not
    // padded to 16. The entry has its own data and does not depend on the caller's stream.
    entry.m_Data.WriteBits(parameters.GetData(), parameters.GetNumberOfBitsUsed(), false);
    m_RPCBuffer.push_back(std::move(entry));
    InfoLog("Added RPC '%s' to buffer.", name.c_str());
}

// Replays the buffer to one player in the order the calls were added, which matters where a later
// call builds on an earlier one. All carry the time of this replay, not that of the original call.
// A failed send is logged and the rest are still tried.
void NetworkManager::SendBufferedRPCs(const PlayerRecord& player)
{
    uint64_t now = qnet::GetTimeMS();
    for (const BufferedRPC& entry : m_RPCBuffer)
    {
        if (player.m_IsProxied)
        {
            if (!SendRPC(entry.m_Name, entry.m_Data, qnet::kHighPriority, m_ProxyAddress, &now, kRouteRelayToClient,
                         player.m_Address))
                RouteAlwaysError("Couldn't send buffered RPCs to proxied client");
        }
        else if (!SendRPC(entry.m_Name, entry.m_Data, qnet::kHighPriority, player.m_Address, &now, 0,
                          qnet::kUnassignedSystemAddress))
            RouteAlwaysError("Couldn't send buffered RPCs to client");
    }
}

// A client holds no authority over the buffer, so it only sends the request to the server.
// Otherwise the local buffer is filtered, and an entry goes only if group, view and player all
// match.
void NetworkManager::RemoveRPCs(int player, const NetworkViewID& view, uint32_t groupMask)
{
    if (m_PeerType == kClient)
    {
        // The message stream is a member that is reused, so it must be reset before writing. The
        // fields have no labels; the reader has to take them in this same order. A player of -1
        // travels as 4294967295 and becomes -1 again when cast back to int.
        m_MessageStream.Reset();
        m_MessageStream.Write<uint8_t>(kNetRemoveRPCs);
        m_MessageStream.Write<uint32_t>(uint32_t(player));
        view.Write(m_MessageStream);
        m_MessageStream.Write<uint32_t>(groupMask);
        if (m_Peer->Send(m_MessageStream, qnet::kHighPriority, qnet::kReliableOrdered, 0, m_ServerAddress, false))
            InfoLog("Sent remove RPCs player command to server");
        else
            ErrorLog("Failed to send remove RPCs command to network");
        return;
    }
    int removed = 0;
    bool anyView = view == NetworkViewID::Unassigned();
    for (auto it = m_RPCBuffer.begin(); it != m_RPCBuffer.end();)
    {
        // The unassigned view and player -1 act as wildcards, but the group mask has none: a mask
        // of 0 removes nothing. An entry in group 3 has bit 8, so mask 12 (8 + 4) matches it, as
        // it does group 2.
        bool match = (RouteGroupBit(it->m_Group) & groupMask) != 0 && (anyView || it->m_ViewID == view) &&
                     (player == -1 || it->m_Sender == player);
        if (!match)
        {
            ++it;
            continue;
        }
        InfoLog("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", it->m_Name.c_str(),
                it->m_ViewID.GetString().c_str(), it->m_Sender, int(it->m_Group & 0xFF));
        // Erasing invalidates the iterator, so the loop continues from the one erase returns and
        // advances by itself only when nothing was removed.
        it = m_RPCBuffer.erase(it);
        ++removed;
    }
    InfoLog("%d RPC function were removed with RemoveRPC", removed);
}
