// NetworkView: registration, list membership, identifier, group and scope.
#include "runtime/network/NetworkView.h"

#include "runtime/core/log/Log.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/MonoScriptCache.h"

#include <cstdio>

namespace
{
// Not owned: whoever sets the override must clear it with null before that manager is destroyed.
NetworkManager* gViewManagerOverride = nullptr;

void ViewAlwaysError(const std::string& text)
{
    LogString(kLogModeError, text.c_str());
}
} // namespace

// The result can be null when there is neither an override nor a global manager, so the methods
// below test it before use.
NetworkManager* GetNetworkViewManager()
{
    return gViewManagerOverride != nullptr ? gViewManagerOverride : NetworkManagerInstance();
}

void SetNetworkViewManagerOverride(NetworkManager* manager)
{
    gViewManagerOverride = manager;
}

// Bits at or past the count are ignored, so a caller that wants a new bit must call Resize first.
// Bit 37, for example, is bit 5 of word 1.
void NetworkBitSet::Set(uint32_t bit, bool on)
{
    if (bit >= count)
        return;
    if (on)
        words[bit / 32] |= 1u << (bit % 32);
    else
        words[bit / 32] &= ~(1u << (bit % 32));
}

void NetworkBitSet::Resize(uint32_t bits, bool fill)
{
    if (bits == 0)
    {
        Clear();
        return;
    }
    uint32_t old = count;
    words.resize((bits + 31) / 32, 0u);
    // The count must be raised before the loop, because Set ignores bits at or past it. Growing
    // from 3 to 40 with fill sets bits 3 to 39 and leaves 0 to 2 as they were. When shrinking, the
    // loop does not run.
    count = bits;
    for (uint32_t bit = old; bit < bits; ++bit)
        Set(bit, fill);
    // Bits past the count stay 0.
    if (bits % 32 != 0)
        words.back() &= (1u << (bits % 32)) - 1u;
}

NetworkView::NetworkView(MemoryLabel label, int creationMode) : Behaviour(label, creationMode)
{
    // The list nodes are embedded in the view, and a list walk gets from node to view through this
    // back pointer, as Find does.
    m_SyncListNode.owner = this;
    m_AllViewsNode.owner = this;
    m_OwnerAddress = qnet::kUnassignedSystemAddress;
    // An ip of 0 marks a view with no known owner; SetViewID and ClearConnectionState use the same
    // mark.
    m_OwnerAddress.ip = 0;
    SetEnabledStored(true);
}

// The nodes are part of this object's memory, so both must leave their lists before it is freed,
// or the neighbours would point at dead memory.
NetworkView::~NetworkView()
{
    m_SyncListNode.Unlink();
    m_AllViewsNode.Unlink();
}

Object* NetworkView::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<NetworkView>(label, creationMode);
}

void NetworkView::RegisterClass()
{
    RegisterClassWithBase(kClassNetworkView, kClassBehaviour, Behaviour::RegisterClass, "NetworkView",
                          sizeof(NetworkView), Factory, false);
}

void RegisterClass_NetworkView()
{
    RegisterClassCallbacks(kClassNetworkView, NetworkView::RegisterClass, NetworkView::InitializeClass, nullptr,
                           nullptr);
}

void NetworkView::InitializeClass()
{
    SetRPCRegistrationCallback(RegisterRPCName);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

void NetworkView::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    // An observed component that still resolves is kept; the object's transform is only the
    // default for a view that has none.
    if (m_Observed.Resolve() != nullptr)
        return;
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
    {
        Qorta::Component* transform = gameObject->FindComponentDerivedFrom(kClassTransform);
        if (transform != nullptr)
            m_Observed = PPtr<Qorta::Component>(transform);
    }
}

// Enters the view in the list of all views, which is separate from the update lists that
// JoinUpdateLists and LeaveUpdateLists handle. The level prefix is applied only to identifiers of
// type 1 on views loaded from disk; others keep theirs.
void NetworkView::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    NetworkManager* manager = GetNetworkViewManager();
    if (manager == nullptr)
        return;
    manager->GetAllViews().PushBack(m_AllViewsNode);
    if ((mode & kDidLoadFromDisk) != 0 && m_ViewID.m_Type == 1)
        m_ViewID.SetLevelPrefix(uint32_t(manager->GetLevelPrefix()));
}

// One node serves both update lists, so a view is in at most one of them. The list is picked by
// the synchronisation mode at the time of joining.
void NetworkView::JoinUpdateLists()
{
    NetworkManager* manager = GetNetworkViewManager();
    if (manager == nullptr)
        return;
    if (m_StateSynchronization != kStateSyncOff)
        manager->GetSyncViews().PushBack(m_SyncListNode);
    else
        manager->GetNonSyncViews().PushBack(m_SyncListNode);
}

void NetworkView::LeaveUpdateLists()
{
    m_SyncListNode.Unlink();
}

// Walks the synchronised views, then the others, and returns the first match. A view that has left
// the update lists is not found, even though it may still be in the list of all views. Without a
// manager the result is the same as for an unknown identifier.
NetworkView* NetworkView::Find(const NetworkViewID& id, bool reportMissing)
{
    NetworkManager* manager = GetNetworkViewManager();
    if (manager != nullptr)
        for (NetworkViewList* list : {&manager->GetSyncViews(), &manager->GetNonSyncViews()})
            for (NetworkViewListNode* node = list->Begin(); node != list->End(); node = node->next)
                if (node->owner->m_ViewID == id)
                    return node->owner;
    if (reportMissing)
        ReportMissing(id);
    return nullptr;
}

void NetworkView::ReportMissing(const NetworkViewID& id)
{
    ViewAlwaysError("View ID " + id.GetString() + " not found during lookup. Strange behaviour may occur");
}

// Stores the identifier and works out the owner's address from it. Without a manager only the
// identifier is stored, and owner and scope stay as they were.
void NetworkView::SetViewID(const NetworkViewID& id)
{
    NetworkManager* manager = GetNetworkViewManager();
    if (manager == nullptr)
    {
        m_ViewID = id;
        return;
    }
    manager->FullLog("Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.GetString().c_str(),
                     id.GetString().c_str());
    // Three cases: an identifier of our own gives this peer's internal address; on a server, one
    // allocated to a connected player gives that player's address; anything else is marked as
    // having no known owner.
    if (manager->IsViewIDMine(id))
        m_OwnerAddress = manager->GetPeer().GetInternalID();
    else if (manager->GetIsServer() && manager->FindPlayerByIndex(manager->GetViewIDAllocator().FindOwner(id)))
        m_OwnerAddress = manager->FindPlayerByIndex(manager->GetViewIDAllocator().FindOwner(id))->m_Address;
    else
        m_OwnerAddress.ip = 0;
    // Slots added here start in scope, while slots already present keep the choice made for them.
    m_Scope.Resize(manager->GetScopeSlotCount(), true);
    m_ViewID = id;
}

void NetworkView::SetGroup(int group)
{
    // The cast makes a negative group a huge number (-1 becomes 4294967295), so one comparison
    // rejects both ends. A refused group leaves the old one in place.
    if (uint32_t(group) >= 32)
    {
        ViewAlwaysError("Groups must be between 0 and 31.");
        return;
    }
    m_Group = group;
}

// Scope bits are indexed by slot, not by player index, so the player is first looked up in the
// table. An unknown player changes nothing and returns false.
bool NetworkView::SetScope(int playerIndex, bool relevant)
{
    NetworkManager* manager = GetNetworkViewManager();
    // A copy: the table may change under a script's handlers.
    std::vector<PlayerRecord> players;
    if (manager != nullptr)
        players = manager->GetPlayers();
    int slot = -1;
    for (const PlayerRecord& player : players)
        if (player.m_PlayerIndex == playerIndex)
            slot = player.m_ScopeSlot;
    if (slot < 0)
    {
        if (manager != nullptr)
            manager->ErrorLog("Player index %d not found when setting scope in network view %s", playerIndex,
                              m_ViewID.GetString().c_str());
        return false;
    }
    SetScopeBit(uint32_t(slot), relevant);
    return true;
}

void NetworkView::SetScopeBit(uint32_t slot, bool relevant)
{
    NetworkManager* manager = GetNetworkViewManager();
    const char* state = relevant ? "in" : "out of";
    if (slot < m_Scope.count)
    {
        m_Scope.Set(slot, relevant);
        if (manager != nullptr)
            manager->InfoLog("Scope index %u is now %s scope for %s", slot, state, m_ViewID.GetString().c_str());
        return;
    }
    // Growing fills with 0, so slots skipped on the way are out of scope: with a count of 2 and
    // slot 5, slots 2 to 4 are cleared and only 5 gets the requested value.
    m_Scope.Resize(slot + 1, false);
    m_Scope.Set(slot, relevant);
    if (manager != nullptr)
        manager->InfoLog("New scope index %u is now %s scope for %s", slot, state, m_ViewID.GetString().c_str());
}

// This query can change the view: a slot not yet covered is added as in scope, so new players are
// relevant until told otherwise. That is why it is not const.
bool NetworkView::IsInScope(uint32_t slot)
{
    if (slot < m_Scope.count)
        return m_Scope.Test(slot);
    SetScopeBit(slot, true);
    return true;
}

void NetworkView::SetInitialStateSent(uint32_t slot, bool sent)
{
    if (slot < m_InitialStateSent.count)
    {
        m_InitialStateSent.Set(slot, sent);
        if (NetworkManager* manager = GetNetworkViewManager())
            manager->InfoLog("Initial state being sent to index %u", slot);
        return;
    }
    // A slot past the count already reads as not sent, so clearing it needs no growth.
    if (!sent)
        return;
    m_InitialStateSent.Resize(slot + 1, false);
    m_InitialStateSent.Set(slot, true);
}

// Slots may go to other players on the next connection, so the sent marks must not survive. The
// scope bits are left alone.
void NetworkView::ClearConnectionState()
{
    m_InitialStateSent.Clear();
    m_OwnerAddress.ip = 0;
}
