// State synchronisation of a network view: packing the observed component's
// values into state messages (full initial states, then updates), sending them
// to the players in scope, and applying received ones.
#include "runtime/network/NetworkView.h"

#include "runtime/core/log/Log.h"
#include "runtime/network/BitstreamPacker.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/modules/ModuleInterfaces.h"

#include <cstdio>
#include <string>

namespace
{
// While this is null, SerializeScriptState reports that nothing was written, so views observing a
// script send no updates.
NetworkScriptStateSerializer gScriptStateSerializer = nullptr;

// The number of records that fit in 1984 bytes of stack; SerializeAnimationState turns to the heap
// for more.
const uint32_t kAnimationRecordsOnStack = 1984 / sizeof(AnimationStateNetworkRecord);

void StateErrorWithObject(const std::string& text, int instanceID)
{
    LogString(kLogModeError, text.c_str(), instanceID);
}

// The relay form towards the proxy: 134, the player's address (its IPv4
// bytes complemented, then the port), then the message in whole bytes.
void WriteRelayedState(qnet::BitStream& out, const qnet::SystemAddress& player, const qnet::BitStream& message)
{
    // The manager's one relay packet is reused for each proxied player, so the previous player's
    // wrapping has to be cleared first.
    out.Reset();
    out.Write<uint8_t>(kNetRelayToClient);
    out.Write(player);
    out.WriteAlignedBytes(message.GetData(), message.GetNumberOfBytesUsed());
}
} // namespace

void SetNetworkScriptStateSerializer(NetworkScriptStateSerializer serializer)
{
    gScriptStateSerializer = serializer;
}

// One function serves both directions, so the order of the Serialize calls is the message layout
// for sender and receiver alike. Changing it changes what peers exchange.
bool SerializeRigidbodyState(Object& rigidbody, BitstreamPacker& packer)
{
    IPhysics* physics = IPhysicsInstance();
    if (physics == nullptr)
        return false;
    RigidbodyState state{};
    // When reading, the state stays zeroed here and the packer fills it below. Physics is touched
    // only once, after every field has been read.
    if (packer.IsWriting())
        physics->GetRigidbodyState(rigidbody, state);
    Quaternionf rotation(state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]);
    packer.Serialize(state.position, 0.00001f);
    packer.Serialize(rotation, 0.0001f);
    packer.Serialize(state.velocity, 0.00001f);
    packer.Serialize(state.angularVelocity, 0.00001f);
    if (packer.IsReading())
    {
        state.rotation[0] = rotation.x;
        state.rotation[1] = rotation.y;
        state.rotation[2] = rotation.z;
        state.rotation[3] = rotation.w;
        physics->SetRigidbodyState(rigidbody, state);
    }
    return packer.HasWritten();
}

// Writing has its own function so that packing a state never sets the transform. The order of
// position, rotation and scale must match DeserializeTransformState.
bool SerializeTransformState(Object& object, BitstreamPacker& packer)
{
    Transform& transform = static_cast<Transform&>(object);
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    packer.Serialize(position, 0.00001f);
    packer.Serialize(rotation, 0.0001f);
    packer.Serialize(scale, 0.00001f);
    return packer.HasWritten();
}

bool DeserializeTransformState(Object& object, BitstreamPacker& packer)
{
    Transform& transform = static_cast<Transform&>(object);
    Vector3f position(0.0f, 0.0f, 0.0f);
    // The zeros are only placeholders for the packer to fill; the transform's current values play
    // no part in reading.
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f scale(0.0f, 0.0f, 0.0f);
    packer.Serialize(position, 0.00001f);
    packer.Serialize(rotation, 0.0001f);
    packer.Serialize(scale, 0.00001f);
    // All three values are applied in one call, after the whole state has been read.
    transform.SetLocalTRS(position, rotation, scale);
    return packer.HasWritten();
}

bool SerializeAnimationState(Object& animation, BitstreamPacker& packer)
{
    IAnimationStateNetworkProvider* provider = IAnimationStateNetworkProviderInstance();
    if (provider == nullptr)
        return false;
    // The count is not part of the message: a receiver reads as many records as its own animation
    // reports. Both peers therefore need the same number of states for the fields to line up.
    int count = provider->GetCount(animation);
    if (count <= 0)
        return false;
    AnimationStateNetworkRecord onStack[kAnimationRecordsOnStack];
    std::vector<AnimationStateNetworkRecord> onHeap;
    AnimationStateNetworkRecord* records = onStack;
    // Compares as unsigned, which is valid because counts of zero or less have already returned.
    // The vector stays empty unless the stack array is too small.
    if (uint32_t(count) > kAnimationRecordsOnStack)
    {
        onHeap.resize(size_t(count));
        records = onHeap.data();
    }
    if (packer.IsWriting())
        provider->Write(animation, records, count);
    else
        for (int i = 0; i < count; ++i)
            records[i] = AnimationStateNetworkRecord{0, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i)
    {
        // The flag travels as a bool, not as the record's own field, and is put back as 1 or 0 so
        // that the provider gets a normalised value when reading.
        bool enabled = records[i].enabled != 0;
        packer.Serialize(enabled);
        packer.Serialize(records[i].weight, 0.01f);
        packer.Serialize(records[i].time, 0.01f);
        records[i].enabled = enabled ? 1 : 0;
    }
    if (packer.IsReading())
        provider->Read(animation, records, count);
    return packer.HasWritten();
}

bool SerializeScriptState(Object& script, BitstreamPacker& packer, NetworkMessageInfo& info)
{
    if (gScriptStateSerializer == nullptr)
        return false;
    return gScriptStateSerializer(script, packer, info);
}

namespace
{
// The observed object's kind, in the order the kinds are tried.
enum ObservedKind
{
    kObservedNone,
    kObservedRigidbody,
    kObservedTransform,
    kObservedAnimation,
    kObservedScript,
    kObservedOther,
};

const int kClassAnimationComponent = 111;

// The first matching class wins, so the order of the tests decides for an object that would match
// several. A new kind needs a test here and a case in SerializeObserved.
ObservedKind KindOf(Object* observed)
{
    if (observed == nullptr)
        return kObservedNone;
    if (observed->IsDerivedFrom(kClassRigidbody))
        return kObservedRigidbody;
    if (observed->IsDerivedFrom(kClassTransform))
        return kObservedTransform;
    if (observed->IsDerivedFrom(kClassAnimationComponent))
        return kObservedAnimation;
    if (observed->IsDerivedFrom(kClassMonoBehaviour))
        return kObservedScript;
    return kObservedOther;
}

bool SerializeObserved(Object& observed, ObservedKind kind, BitstreamPacker& packer, NetworkMessageInfo& info)
{
    switch (kind)
    {
    case kObservedRigidbody:
        return SerializeRigidbodyState(observed, packer);
    case kObservedTransform:
        // Only the transform has a separate reader; the other serializers look at the packer's
        // direction themselves.
        return packer.IsReading() ? DeserializeTransformState(observed, packer)
                                  : SerializeTransformState(observed, packer);
    case kObservedAnimation:
        return SerializeAnimationState(observed, packer);
    case kObservedScript:
        return SerializeScriptState(observed, packer, info);
    // Covers no object and an unsupported one. PackState and UnpackState both deal with those
    // before calling, since the first has no object to refer to.
    default:
        return false;
    }
}
} // namespace

// Builds a whole message: an optional relay byte, the timestamp marker and time, the message kind,
// the view identifier, then the state. `prev` is the base for a delta and `newState` collects the
// state that SendState keeps as the next base. The result tells whether any state was written; on
// false the packet may still hold the header.
bool NetworkView::PackState(qnet::BitStream& packet, std::vector<uint8_t>* newState, const uint8_t* prev,
                            uint32_t prevSize, uint8_t messageID)
{
    NetworkManager* manager = GetNetworkViewManager();
    packet.Reset();
    // A client using the proxy puts the relay byte ahead of everything else, so the timestamp is
    // then no longer the first byte.
    if (manager != nullptr && manager->GetUseProxy() && manager->GetIsClient())
        packet.Write<uint8_t>(kNetRelayToServer);
    packet.Write<uint8_t>(qnet::kIdTimestamp);
    packet.Write<uint64_t>(qnet::GetTimeMS());
    packet.Write<uint8_t>(messageID);
    m_ViewID.Write(packet);
    BitstreamPacker packer(packet, newState, prev, prevSize, false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    Object* observed = m_Observed.Resolve();
    ObservedKind kind = KindOf(observed);
    if (kind == kObservedNone)
        return false;
    if (kind == kObservedOther)
    {
        StateErrorWithObject(std::string("Network View synchronization of  ") + m_ViewID.GetString() +
                                 " is not supported. Pack the state manually from a script.",
                             GetInstanceID());
        return false;
    }
    return SerializeObserved(*observed, kind, packer, info);
}

// On a server, `broadcast` means everyone except `address`, otherwise only `address` is served.
// Players are split into those who still need a full initial state and those who get an update,
// and each group is packed once and then sent player by player.
void NetworkView::SendState(const qnet::SystemAddress& address, bool broadcast)
{
    NetworkManager* manager = GetNetworkViewManager();
    if (manager == nullptr)
        return;
    // A copy: the players' table may change while the kit sends.
    static thread_local std::vector<PlayerRecord> players;
    // Both lists point into the copied table, so `players` must not be changed until the sends
    // below are finished. Being static, the vectors keep their capacity between calls.
    static thread_local std::vector<const PlayerRecord*> updates;
    static thread_local std::vector<const PlayerRecord*> initials;
    players = manager->GetPlayers();
    updates.clear();
    initials.clear();
    bool client = manager->GetIsClient();
    for (const PlayerRecord& player : players)
    {
        // A client takes every player in its table and ignores `address`, `broadcast` and the
        // group setting. The scope test below still applies to it.
        bool qualifies = client || ((broadcast ? player.m_Address != address : player.m_Address == address) &&
                                    manager->IsSendingEnabled(player.m_Address, m_Group));
        // A negative slot has to be ruled out before the casts, which would turn it into a huge
        // index.
        if (!qualifies || player.m_ScopeSlot < 0 || !IsInScope(uint32_t(player.m_ScopeSlot)))
            continue;
        if (m_InitialStateSent.Test(uint32_t(player.m_ScopeSlot)))
            updates.push_back(&player);
        else
        {
            initials.push_back(&player);
            // Marked before anything is sent. The two lambdas below take the mark back if the send
            // fails or the state is too large, which puts the player among the initials again next
            // time.
            SetInitialStateSent(uint32_t(player.m_ScopeSlot), true);
        }
    }
    bool delta = m_StateSynchronization == kStateSyncReliableDelta;
    // Updates and initial states share this one packet, so the updates must be sent completely
    // before the initial state is packed over them.
    qnet::BitStream& packet = manager->GetStatePacket();
    qnet::BitStream& relayed = manager->GetRelayPacket();
    qnet::Peer& peer = manager->GetPeer();
    // True when the message went to at least one player. A player whose
    // initial state did not go out gets it at the next pass.
    auto sendAll = [&](const std::vector<const PlayerRecord*>& list, qnet::PacketReliability reliability,
                       const char* failed, const char* failedRelayed, const char* relayLog, bool initial) {
        bool any = false;
        for (const PlayerRecord* player : list)
        {
            bool sent;
            if (player->m_IsProxied)
            {
                manager->FullLog(relayLog, player->m_Address.ToString(true).c_str());
                // Wrapped anew for each player, because the destination address is inside the
                // message while the send itself goes to the proxy.
                WriteRelayedState(relayed, player->m_Address, packet);
                sent = peer.Send(relayed, qnet::kHighPriority, reliability, 0, manager->GetProxyAddress(), false);
                if (!sent)
                    StateErrorWithObject(failedRelayed, GetInstanceID());
            }
            else
            {
                sent = peer.Send(packet, qnet::kHighPriority, reliability, 0, player->m_Address, false);
                if (!sent)
                    StateErrorWithObject(failed, GetInstanceID());
            }
            if (!sent && initial)
                SetInitialStateSent(uint32_t(player->m_ScopeSlot), false);
            any = any || sent;
        }
        return any;
    };
    // A state larger than one message is refused here, once while it stays
    // so, and goes out again once it fits.
    auto fits = [&](const std::vector<const PlayerRecord*>& list, bool initial) {
        uint32_t bytes = packet.GetNumberOfBytesUsed();
        // Initial states and updates have separate flags. A small delta that fits would otherwise
        // reset the flag of an oversized initial state, and its error would be logged again on
        // every pass.
        bool& over = initial ? m_InitialOverMessageSize : m_UpdateOverMessageSize;
        // A packet of exactly the limit is still sent. Clearing the flag here lets a later
        // oversize be reported again.
        if (bytes <= qnet::kMaxMessageBytes)
        {
            over = false;
            return true;
        }
        if (!over)
            StateErrorWithObject("The state of view ID " + m_ViewID.GetString() + " packs " + std::to_string(bytes) +
                                     " bytes, more than the " + std::to_string(qnet::kMaxMessageBytes) +
                                     " a message carries: it is not sent",
                                 GetInstanceID());
        over = true;
        // Nothing was sent, so each of these players must count as still waiting for an initial
        // state.
        if (initial)
            for (const PlayerRecord* player : list)
                SetInitialStateSent(uint32_t(player->m_ScopeSlot), false);
        return false;
    };
    // A script packing the state may destroy this view: nothing of it is
    // touched afterwards, and its destroy has already gone out. The delta
    // base moves only when its message went out, so that the players' base
    // stays the sender's.
    int self = GetInstanceID();
    if (!updates.empty())
    {
        // A delta view packs against the state it last sent and collects the new one. Other views
        // pass no base, so their updates stand on their own.
        bool wrote = delta ? PackState(packet, &m_NewState, m_LastSentState.data(), uint32_t(m_LastSentState.size()),
                                       kNetStateUpdate)
                           : PackState(packet, nullptr, nullptr, 0, kNetStateUpdate);
        if (!NetworkObjectAlive(this, self))
            return;
        // An update that wrote nothing is dropped here without being sent, and the delta base
        // stays as it was.
        if (wrote && fits(updates, false))
        {
            // A delta makes sense only on top of the one before it, so it must arrive, and in
            // order. A self-contained update may be lost, since the next one replaces it.
            bool sent = sendAll(updates, delta ? qnet::kReliableOrdered : qnet::kUnreliableSequenced,
                                "Failed to send state update", "Failed to send relayed state update",
                                "Sending state update relay message through proxy, destination is %s", false);
            // The identifier's text is made only when it is logged: a pass sends every view.
            if (manager->GetLogLevel() >= 2)
                manager->FullLog("Sending generic state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off",
                                 m_ViewID.GetString().c_str());
            // Swapping avoids a copy. If no send succeeded, the old base stays and the next update
            // is packed against it again, so it covers the lost changes too.
            if (delta && sent)
                m_LastSentState.swap(m_NewState);
        }
    }
    if (!initials.empty())
    {
        // With no previous state to compare against, the packer writes a full state. For a delta
        // view it is still collected in m_NewState, to become the base of later updates.
        if (delta)
            PackState(packet, &m_NewState, nullptr, 0, kNetStateInitial);
        else
            PackState(packet, nullptr, nullptr, 0, kNetStateInitial);
        if (!NetworkObjectAlive(this, self))
            return;
        // PackState's result is not consulted here, unlike for updates: the arrival of an initial
        // message is itself what allows a delta receiver to accept updates.
        if (!fits(initials, true))
            return;
        // Reliable even for views whose updates are not, because a player marked as served gets no
        // second initial state.
        bool sent = sendAll(initials, qnet::kReliableOrdered, "Failed to send initial update",
                            "Failed to send relayed initial update",
                            "Sending initial state relay message through proxy, destination is %s", true);
        if (manager->GetLogLevel() >= 2)
            manager->FullLog("Sending generic initial state update, broadcast %s, view ID '%s'\n",
                             broadcast ? "on" : "off", m_ViewID.GetString().c_str());
        if (delta && sent)
            m_LastSentState.swap(m_NewState);
    }
}

// The receiving side of PackState, starting after the header: the view has already been found and
// the stream stands at the state. For delta views m_LastReceivedState mirrors the sender's
// m_LastSentState.
void NetworkView::UnpackState(qnet::BitStream& stream, NetworkMessageInfo& info, uint8_t messageID)
{
    NetworkManager* manager = GetNetworkViewManager();
    bool delta = m_StateSynchronization == kStateSyncReliableDelta;
    if (messageID == kNetStateInitial)
    {
        // An initial state replaces whatever came before, so the old base is dropped and the
        // message is read against an empty one.
        m_HasReceivedInitialState = true;
        m_LastReceivedState.clear();
    }
    else if (delta && !m_HasReceivedInitialState)
    {
        if (manager != nullptr)
            manager->ErrorLog("Received state update for view ID %s but no initial state has ever been sent. Ignoring "
                              "message.\n",
                              m_ViewID.GetString().c_str());
        return;
    }
    m_NewState.clear();
    // A delta reader needs the previous state to fill in what the message leaves out, and collects
    // the complete result in m_NewState. Other views read without a base.
    BitstreamPacker packer = delta ? BitstreamPacker(stream, &m_NewState, m_LastReceivedState.data(),
                                                     uint32_t(m_LastReceivedState.size()), true)
                                   : BitstreamPacker(stream, true);
    Object* observed = m_Observed.Resolve();
    ObservedKind kind = KindOf(observed);
    if (kind == kObservedOther)
        StateErrorWithObject("Network View synchronization error. Received packet but the observed class is not "
                             "supported as a synchronization type",
                             GetInstanceID());
    else if (kind == kObservedNone)
        LogString(kLogModeMessage,
                  "Receiving state for an object whose network view exists but the observed object no longer exists",
                  GetInstanceID());
    else
    {
        // The script applying the state may destroy this view.
        int self = GetInstanceID();
        // The result is ignored, as it only matters to a sender deciding whether to send.
        SerializeObserved(*observed, kind, packer, info);
        if (!NetworkObjectAlive(this, self))
            return;
    }
    if (manager != nullptr && manager->GetLogLevel() >= 2)
        manager->FullLog("Received state update for view ID %s\n", m_ViewID.GetString().c_str());
    // The state just read becomes the base for the next delta. This must come after the reading,
    // because the packer was given a pointer into the old base.
    if (delta)
        m_LastReceivedState.swap(m_NewState);
    else
        m_LastReceivedState.clear();
}
