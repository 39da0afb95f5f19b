// NetworkView: the component that makes a game object part of a network game.
// It carries the object's view identifier, the one component whose state is
// synchronised and how, its group and per-player scope, and is the target of
// remote procedure calls.
#pragma once

#include "platform/net/BitStream.h"
#include "platform/net/NetTypes.h"
#include "platform/net/Peer.h"
#include "runtime/network/NetworkViewID.h"
#include "runtime/network/NetworkViewList.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <vector>

typedef struct _MonoArray MonoArray;
class BitstreamPacker;
class NetworkManager;

// True while `instanceID` still names `object`: a script may destroy a view
// (Network.Destroy is immediate) from inside a handler the engine called.
inline bool NetworkObjectAlive(const Object* object, int instanceID)
{
    return object != nullptr && Object::InstanceIDToObjectNoLock(instanceID) == object;
}

// What a script's state or call handler is told about the message.
struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int sender = -1;
    NetworkViewID viewID;
};

// Packs or unpacks a script's state through its "OnSerializeNetworkView";
// filled by the scripting bindings. Returns whether the packer wrote.
typedef bool (*NetworkScriptStateSerializer)(Object& script, BitstreamPacker& packer, NetworkMessageInfo& info);
void SetNetworkScriptStateSerializer(NetworkScriptStateSerializer serializer);

enum : ClassID
{
    kClassNetworkView = 148,
};

enum StateSyncMode
{
    kStateSyncOff = 0,
    kStateSyncReliableDelta = 1,
    kStateSyncUnreliable = 2,
};

// Bits over player slot indices, in 32-bit words; bits past the count in the
// last word stay 0.
struct NetworkBitSet
{
    std::vector<uint32_t> words;
    uint32_t count = 0;

    bool Test(uint32_t bit) const { return bit < count && (words[bit / 32] >> (bit % 32) & 1u) != 0; }
    void Set(uint32_t bit, bool on);
    // Growing fills the new bits with `fill`; shrinking drops the high bits.
    void Resize(uint32_t bits, bool fill);
    void Clear()
    {
        words.clear();
        count = 0;
    }
};

class NetworkView : public Behaviour
{
public:
    NetworkView(MemoryLabel label, int creationMode);
    ~NetworkView() override;

    int DynamicClassID() const override { return kClassNetworkView; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(NetworkView)
    static const char* GetClassStringStatic() { return "NetworkView"; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    // Script calls: to the mode's destination, or to one player.
    void RPC(const char* name, int mode, MonoArray* arguments);
    void RPC_Target(const char* name, int targetPlayer, MonoArray* arguments);
    // Every [RPC] method name is registered once with this handler.
    static void RegisterRPCName(const char* name);
    static void ReceiveRPC(qnet::RpcParameters* parameters);

    // The view with that identifier in the manager's lists, or null (with the
    // lookup error unless `reportMissing` is false: the caller reports it).
    static NetworkView* Find(const NetworkViewID& id, bool reportMissing = true);
    // The lookup error for an identifier no view has.
    static void ReportMissing(const NetworkViewID& id);

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& id);
    int GetGroup() const { return m_Group; }
    void SetGroup(int group);
    int GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    Qorta::Component* GetObserved() const { return m_Observed.Resolve(); }
    void SetObserved(Qorta::Component* component) { m_Observed = PPtr<Qorta::Component>(component); }
    const qnet::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }

    bool SetScope(int playerIndex, bool relevant);
    void SetScopeBit(uint32_t slot, bool relevant);
    bool IsInScope(uint32_t slot);
    void SetInitialStateSent(uint32_t slot, bool sent);
    bool GetInitialStateSent(uint32_t slot) const { return m_InitialStateSent.Test(slot); }
    const NetworkBitSet& GetScope() const { return m_Scope; }
    // On disconnect: every player gets its initial state again.
    void ClearConnectionState();

    bool GetHasReceivedInitialState() const { return m_HasReceivedInitialState; }
    std::vector<uint8_t>& GetLastSentState() { return m_LastSentState; }
    std::vector<uint8_t>& GetLastReceivedState() { return m_LastReceivedState; }
    void SetHasReceivedInitialState(bool received) { m_HasReceivedInitialState = received; }

    // Sends initial states and updates to the players the address and flag
    // select (broadcast: all but that address; else only it).
    void SendState(const qnet::SystemAddress& address, bool broadcast);
    void SendStateToAllButOwner() { SendState(m_OwnerAddress, true); }
    // Builds one state message into `packet`; true when the packer wrote.
    bool PackState(qnet::BitStream& packet, std::vector<uint8_t>* newState, const uint8_t* prev, uint32_t prevSize,
                   uint8_t messageID);
    // Applies one received state message; the stream stands after the
    // message identifier and the view identifier.
    void UnpackState(qnet::BitStream& stream, NetworkMessageInfo& info, uint8_t messageID);

    NetworkViewListNode m_SyncListNode;
    NetworkViewListNode m_AllViewsNode;

private:
    NetworkViewID m_ViewID;
    PPtr<Qorta::Component> m_Observed;
    qnet::SystemAddress m_OwnerAddress;
    int32_t m_Group = 0;
    int32_t m_StateSynchronization = kStateSyncReliableDelta;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    NetworkBitSet m_InitialStateSent;
    NetworkBitSet m_Scope;
    bool m_HasReceivedInitialState = false;
    // The packed update, or initial state, was over a message's size at its
    // last pass (the error is logged when it goes over, not at every pass).
    // Apart: a small delta goes on while a joining player's whole state does not fit.
    bool m_UpdateOverMessageSize = false;
    bool m_InitialOverMessageSize = false;
    // Scratch of the send pass, kept so that a pass does not allocate.
    std::vector<uint8_t> m_NewState;
};

bool SerializeRigidbodyState(Object& rigidbody, BitstreamPacker& packer);
bool SerializeTransformState(Object& transform, BitstreamPacker& packer);
bool DeserializeTransformState(Object& transform, BitstreamPacker& packer);
bool SerializeAnimationState(Object& animation, BitstreamPacker& packer);
bool SerializeScriptState(Object& script, BitstreamPacker& packer, NetworkMessageInfo& info);

// The manager whose lists views join: the global one, or the one a test
// names (several managers share one process there).
NetworkManager* GetNetworkViewManager();
void SetNetworkViewManagerOverride(NetworkManager* manager);

void RegisterClass_NetworkView();

template <class TransferFunction> void NetworkView::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID", kMetaFlag10);
}
