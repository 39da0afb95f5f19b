// The engine's own remote procedures: view-identifier batches, network destroy
// and the gate before a network instantiation; with them the allocation of
// identifiers, the repair of scene identifiers and player-object destroy.
#include "runtime/network/NetworkManager.h"

#include "runtime/core/log/Log.h"
#include "runtime/network/NetworkRPC.h"
#include "runtime/network/NetworkView.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"

#include <cstdarg>
#include <cstdio>

// These names tie sender and handler together: RegisterEngineRPCs binds the static handlers under
// them and CallRpc, PerformRPC and the SendRPC calls address them. The first two form a round
// trip: a client short of identifiers asks with the request name, and the server answers that one
// client with the receive name and a batch number.
const char* const kRPCRequestViewIDBatch = "__RPCRequestViewIDBatch";
const char* const kRPCReceiveViewIDBatch = "__RPCReceiveViewIDBatch";
const char* const kRPCNetworkDestroy = "__RPCNetworkDestroy";
const char* const kRPCNetworkInstantiate = "__RPCNetworkInstantiate";

namespace
{
// The format is the second argument and the values start at the third, which lets the compiler
// check the calls. These lines are written whatever m_DebugLevel says, unlike those of ErrorLog,
// InfoLog and FullLog. vsnprintf cuts a text at 1023 characters.
void EngineRpcLog(int mode, const char* format, ...) __attribute__((format(printf, 2, 3)));
void EngineRpcLog(int mode, const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    LogString(mode, text);
}

// The call's argument bits as a stream read from the start.
qnet::BitStream ArgumentStream(const qnet::RpcParameters& parameters)
{
    qnet::BitStream stream;
    // A call without arguments may come with a null input. The stream then stays empty, and a
    // handler that tests its first read, such as OnReceiveViewIDBatch, treats the call as
    // malformed.
    if (parameters.input != nullptr)
        stream.WriteBits(parameters.input, parameters.numberOfBitsOfData, false);
    return stream;
}

// A view attached to a game object takes the whole object with it; a detached one goes alone.
// Either way the reference is dead on return, so callers read the view's group and identifier
// beforehand.
void DestroyViewObject(NetworkView& view)
{
    if (Qorta::GameObject* gameObject = view.GetGameObjectPtr())
        DestroyObjectWithChecks(gameObject, 0);
    else
        DestroyObjectWithChecks(&view, 0);
}
} // namespace

// BindPeer comes first because the handlers are static and get only the call's parameters: they
// find their manager through NetworkManagerOfPeer(recipient). The constructor calls this once
// m_Peer exists, and the destructor undoes the binding before it frees the peer.
void NetworkManager::RegisterEngineRPCs()
{
    BindPeer(true);
    RegisterRPC(kRPCRequestViewIDBatch, OnRequestViewIDBatch);
    RegisterRPC(kRPCReceiveViewIDBatch, OnReceiveViewIDBatch);
    RegisterRPC(kRPCNetworkDestroy, OnNetworkDestroy);
    RegisterRPC(kRPCNetworkInstantiate, OnNetworkInstantiate);
    RegisterScriptRPCNames(*this);
}

// On a client the new batches arrive later, through OnReceiveViewIDBatch, so the identifier
// returned now comes from batches already held. The outstanding count rises by the number asked
// for here and falls by one per answer. A server, or a peer without a session, feeds itself at
// once and can use the new batch in this same call.
NetworkViewID NetworkManager::AllocateViewID()
{
    int batches = m_ViewIDAllocator.BatchesToRequest();
    if (m_PeerType == kClient)
    {
        m_ViewIDAllocator.AddOutstandingBatchRequests(batches);
        qnet::BitStream none;
        for (int i = 0; i < batches; ++i)
            if (!m_Peer->CallRpc(kRPCRequestViewIDBatch, &none, qnet::kHighPriority, qnet::kReliableOrdered, 0,
                                 m_ServerAddress, false, nullptr))
                EngineRpcLog(kLogModeError, "Failed to request view id batch");
    }
    else
        for (int i = 0; i < batches; ++i)
            m_ViewIDAllocator.FeedOwnBatch(m_ViewIDAllocator.AllocateBatch(m_PlayerID));
    NetworkViewID id = m_ViewIDAllocator.AllocateViewID();
    // An empty pool is reported through the Unassigned identifier, so a caller that needs a usable
    // one has to compare the result.
    if (id == NetworkViewID::Unassigned())
    {
        EngineRpcLog(kLogModeError, "Failed to allocate view id because no NetworkView's were available to allocate "
                                    "from. You should increase the minimum client NetworkViewID count.");
        return id;
    }
    InfoLog("Allocating view ID %s.\n", id.GetString().c_str());
    return id;
}

// The player is derived from the sender's address and not from the message, so a client cannot ask
// on behalf of another. The batch is booked on that index, and FindOwner later reports it to the
// owner tests in OnNetworkDestroy and InstantiateFromStream.
void NetworkManager::OnRequestViewIDBatch(qnet::RpcParameters* parameters)
{
    NetworkManager* self = NetworkManagerOfPeer(parameters->recipient);
    if (self == nullptr || self->m_PeerType != kServer)
        return;
    int player = self->FindPlayerIndex(parameters->sender);
    if (player < 0)
    {
        if (self->ChargeBadMessage(parameters->sender, false))
            self->ErrorLog("Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    uint32_t batch = self->m_ViewIDAllocator.AllocateBatch(player);
    qnet::BitStream answer;
    answer.Write<uint32_t>(batch);
    if (self->m_Peer->CallRpc(kRPCReceiveViewIDBatch, &answer, qnet::kHighPriority, qnet::kReliableOrdered, 0,
                              parameters->sender, false, nullptr))
        self->FullLog("Sent batch %u of size %d to %d\n", batch, self->m_ViewIDAllocator.GetBatchSize(), player);
    else
        self->ErrorLog("Failed to send RPC batch to client!");
}

void NetworkManager::OnReceiveViewIDBatch(qnet::RpcParameters* parameters)
{
    NetworkManager* self = NetworkManagerOfPeer(parameters->recipient);
    if (self == nullptr)
        return;
    qnet::BitStream in = ArgumentStream(*parameters);
    uint32_t batch = 0;
    // A batch counts only on a client and only from its server, since the server alone keeps the
    // record of who owns which identifiers. Accepting one from elsewhere could make two peers hand
    // out the same identifiers. The false given to ChargeBadMessage means the sender is not closed
    // for it.
    if (!in.Read(batch) || self->m_PeerType != kClient || parameters->sender != self->m_ServerAddress)
    {
        if (self->ChargeBadMessage(parameters->sender, false))
            self->ErrorLog("Failed receiving RPC batch index");
        return;
    }
    self->m_ViewIDAllocator.FeedReceivedBatch(batch);
    self->m_ViewIDAllocator.AddOutstandingBatchRequests(-1);
}

// Takes the highest scene identifier (m_Type 1) of both view lists plus one; gaps are not filled.
// With scene views 1, 2 and 7 the result is 8, and with none it is 1, which keeps clear of 0, the
// value ValidateSceneViewID rejects.
NetworkViewID NetworkManager::NextFreeSceneViewID()
{
    uint32_t highest = 0;
    for (NetworkViewList* list : {&m_SyncViews, &m_NonSyncViews})
        for (NetworkViewListNode* node = list->Begin(); node != list->End(); node = node->next)
            if (node->owner->GetViewID().m_Type == 1 && node->owner->GetViewID().m_ID > highest)
                highest = node->owner->GetViewID().m_ID;
    return NetworkViewID::MakeSceneID(highest + 1);
}

// The view itself is skipped in the comparison, otherwise its own identifier would count as a
// duplicate. Nothing is stored here: the caller has to give the returned identifier to the view.
// If view A holds 4 and view B is checked with 4, B gets the next free number.
NetworkViewID NetworkManager::ValidateSceneViewID(const NetworkView* view, const NetworkViewID& id)
{
    bool valid = id.m_Type == 1 && id.m_ID != 0;
    for (NetworkViewList* list : {&m_SyncViews, &m_NonSyncViews})
        for (NetworkViewListNode* node = list->Begin(); valid && node != list->End(); node = node->next)
            if (node->owner != view && node->owner->GetViewID() == id)
                valid = false;
    if (valid)
        return id;
    EngineRpcLog(kLogModeMessage, "Fixing invalid scene view ID %s", id.GetString().c_str());
    return NextFreeSceneViewID();
}

void NetworkManager::Destroy(const NetworkViewID& requested)
{
    // A copy: the caller's may be the view's own identifier, gone with it.
    const NetworkViewID id = requested;
    if (m_DebugLevel >= 1)
        EngineRpcLog(kLogModeMessage, "Destroying object with view ID '%s'", id.GetString().c_str());
    NetworkView* view = NetworkView::Find(id);
    if (view == nullptr)
    {
        EngineRpcLog(kLogModeError, "Couldn't destroy object because the associate network view was not found");
        return;
    }
    // The group is read while the view still exists; DestroyViewObject ends it, yet the group is
    // needed for the messages below. The local object goes first, then a client tells the server
    // (index 0), which passes the call on from OnNetworkDestroy, while a server tells its clients
    // directly.
    uint32_t group = uint32_t(view->GetGroup());
    DestroyViewObject(*view);
    qnet::BitStream arguments;
    id.Write(arguments);
    if (m_PeerType == kClient)
    {
        if (PlayerRecord* server = FindPlayerByIndex(0))
        {
            // The send works on a copy, so it does not depend on a pointer into m_Players staying
            // valid.
            PlayerRecord copy = *server;
            SendRPCToPlayer(kRPCNetworkDestroy, copy, arguments, group);
        }
    }
    else if (m_PeerType == kServer)
        SendRPCToAll(kRPCNetworkDestroy, arguments, qnet::kHighPriority, qnet::kUnassignedSystemAddress, nullptr,
                     group);
}

void NetworkManager::OnNetworkDestroy(qnet::RpcParameters* parameters)
{
    NetworkManager* self = NetworkManagerOfPeer(parameters->recipient);
    if (self == nullptr)
        return;
    qnet::BitStream in = ArgumentStream(*parameters);
    NetworkViewID id;
    if (!id.Read(in))
    {
        if (self->ChargeBadMessage(parameters->sender, false))
            self->ErrorLog("Malformed network destroy from %s dropped", parameters->sender.ToString(true).c_str());
        return;
    }
    self->FullLog("Network destroying view ID '%s'", id.GetString().c_str());
    // Only the server, or on the server the view's owner, may destroy a view:
    // any client could otherwise remove every object of the game.
    bool allowed = self->m_PeerType == kClient ? parameters->sender == self->m_ServerAddress
                   : self->m_PeerType == kServer
                       ? self->FindPlayerIndex(parameters->sender) >= 0 &&
                             self->m_ViewIDAllocator.FindOwner(id) == self->FindPlayerIndex(parameters->sender)
                       : false;
    if (!allowed)
    {
        if (self->ChargeBadMessage(parameters->sender, false))
            EngineRpcLog(kLogModeError,
                         "Network destroy of view ID '%s' from %s refused: only the server or the view's owner may "
                         "destroy it",
                         id.GetString().c_str(), parameters->sender.ToString(true).c_str());
        return;
    }
    uint32_t group = 0;
    if (NetworkView* view = NetworkView::Find(id))
    {
        group = uint32_t(view->GetGroup());
        DestroyViewObject(*view);
    }
    else
        self->ErrorLog("Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                       id.GetString().c_str());
    // The server passes the call on even if it had no such view itself, since clients may still
    // have one. The read pointer goes back to the start because the identifier has already been
    // consumed and the arguments must travel whole. The original sender is named in the call: it
    // destroyed its own copy before sending.
    if (self->m_PeerType == kServer)
    {
        in.ResetReadPointer();
        self->SendRPCToAll(kRPCNetworkDestroy, in, qnet::kHighPriority, parameters->sender, nullptr, group);
    }
}

void NetworkManager::DestroyPlayerObjects(int player)
{
    // A client may act only for itself here, matching OnNetworkDestroy, where the server refuses a
    // destroy of views the sender does not own.
    if (m_PeerType == kClient && player != m_PlayerID)
    {
        ErrorLog("A client can only destroy his own player objects, %d is a remote player", player);
        return;
    }
    InfoLog("Destroying objects belonging to player %d", player);
    int destroyed = 0;
    for (NetworkViewList* list : {&m_SyncViews, &m_NonSyncViews})
    {
        // Collect first: a destroy removes views from the lists mid-walk.
        std::vector<NetworkViewID> owned;
        ForEachViewSafely(*list, [&](NetworkView* view) {
            if (m_ViewIDAllocator.FindOwner(view->GetViewID()) == player)
                owned.push_back(view->GetViewID());
        });
        for (const NetworkViewID& id : owned)
        {
            Destroy(id);
            ++destroyed;
        }
    }
    if (destroyed == 0)
        EngineRpcLog(kLogModeMessage, "No objects for the given player ID were deleted %d", player);
}

void NetworkManager::OnNetworkInstantiate(qnet::RpcParameters* parameters)
{
    NetworkManager* self = NetworkManagerOfPeer(parameters->recipient);
    if (self == nullptr)
        return;
    qnet::BitStream in = ArgumentStream(*parameters);
    // The group is the first field Instantiate packs, so it can be peeked at before the rest is
    // decoded; the rewind below then lets InstantiateFromStream read from the start. An unknown
    // sender or a disabled group stops the call before anything is created or relayed.
    uint32_t group = 0;
    in.Read(group);
    PlayerRecord* record = self->FindPlayer(parameters->sender);
    if (record == nullptr || !self->IsReceivingEnabled(parameters->sender, int(group)))
    {
        self->InfoLog("Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    in.ResetReadPointer();
    bool refused = false;
    self->InstantiateFromStream(in, parameters->sender, parameters->remoteTimestamp, &refused);
    // A malformed or hostile message goes no further (nor into the buffer).
    if (refused)
        return;
    in.ResetReadPointer();
    self->RelayRPC(parameters->functionName, 6, NetworkViewID::Unassigned(), group, parameters->remoteTimestamp,
                   parameters->sender, in);
}
