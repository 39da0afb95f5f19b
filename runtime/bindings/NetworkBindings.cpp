// Internal calls of the managed networking classes (NetworkPlayer,
// NetworkViewID, NetworkView, Network, BitStream, NetworkMessageInfo) and the
// script-state seam: a view observing a script hands it a managed BitStream
// over the packer for one callback.
#include "platform/net/NetTypes.h"
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/LentBitStreamPacker.h"
#include "runtime/bindings/OwnedRecordSet.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/EndlessValueRefusal.h"
#include "runtime/network/BitstreamPacker.h"
#include "runtime/network/MasterServerInterface.h"
#include "runtime/network/Ping.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/network/NetworkView.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScriptCache.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/object.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <vector>

namespace
{
// The managed NetworkViewID: level prefix, number, kind.
struct ManagedViewID
{
    // The order is a contract: word 0 is the level prefix, word 1 the number, word 2 the type.
    // FromManaged, ToManaged and the message info built in SerializeScriptStateThroughBitStream
    // rely on it, and managed code sees the same 12 bytes, so a word added or moved here has to
    // change in all of them.
    int32_t words[3];
};

// A null pointer reads as the unassigned id, so the calls below pass their argument straight in
// without a check of their own. The casts keep the bit pattern: a managed -1 becomes 4294967295,
// and ToManaged turns it back into -1.
NetworkViewID FromManaged(const ManagedViewID* id)
{
    return id != nullptr ? NetworkViewID{uint32_t(id->words[0]), uint32_t(id->words[1]), uint32_t(id->words[2])}
                         : NetworkViewID::Unassigned();
}

// Fills all three words, so the target may be uninitialised, but it has to be real storage: unlike
// FromManaged there is no null check. An unsigned number above 2147483647 shows up negative on the
// managed side, for example 0x80000000 as -2147483648, and survives the way back.
void ToManaged(const NetworkViewID& id, ManagedViewID* out)
{
    out->words[0] = int32_t(id.m_LevelPrefix);
    out->words[1] = int32_t(id.m_ID);
    out->words[2] = int32_t(id.m_Type);
}

// Can be null, so the bindings below test it before each use. Without a manager a getter answers
// with a neutral value and a setter does nothing; no exception is raised for it.
NetworkManager* Manager()
{
    return NetworkManagerInstance();
}

// Hands over a C string, so text with an embedded NUL ends there. The result is a managed object:
// return it or store it in a managed slot, and do not keep it in native memory the collector does
// not scan.
MonoString* NewString(const std::string& text)
{
    return ScriptStringNewUTF8(text.c_str());
}

// A null managed string becomes empty text, so the setters and connect calls below accept null
// without a check. The characters are copied into the returned string before the temporary
// conversion result is gone.
std::string ToText(MonoString* text)
{
    return text != nullptr ? std::string(ScriptStringToUTF8String(text).c_str()) : std::string();
}

// --- NetworkPlayer

MonoString* NetworkPlayer_Internal_GetIPAddress(int index)
{
    return NewString(Manager() != nullptr ? Manager()->GetIPAddress(index) : "");
}
// The index is passed on unchecked; what an unknown player yields is the manager's decision. The 0
// here stands for a missing manager.
int NetworkPlayer_Internal_GetPort(int index) { return Manager() != nullptr ? Manager()->GetPort(index) : 0; }
MonoString* NetworkPlayer_Internal_GetExternalIP()
{
    return NewString(Manager() != nullptr ? Manager()->GetExternalIP() : "");
}
int NetworkPlayer_Internal_GetExternalPort() { return Manager() != nullptr ? Manager()->GetExternalPort() : 0; }
MonoString* NetworkPlayer_Internal_GetLocalIP()
{
    return NewString(Manager() != nullptr ? Manager()->GetLocalIP() : "");
}
int NetworkPlayer_Internal_GetLocalPort() { return Manager() != nullptr ? Manager()->GetLocalPort() : 0; }
// -1 marks the absence of a manager, because 0 could be taken for a player index.
// Network_Internal_GetPlayer gives the same answer.
int NetworkPlayer_Internal_GetPlayerIndex() { return Manager() != nullptr ? Manager()->GetPlayerID() : -1; }
MonoString* NetworkPlayer_Internal_GetGUID(int index)
{
    // The fallback is the text "0" and not empty text: ParseGuid turns it into the number 0, the
    // same value it gives for text it can't read.
    return NewString(Manager() != nullptr ? Manager()->GetGUID(index) : "0");
}
MonoString* NetworkPlayer_Internal_GetLocalGUID()
{
    return NewString(Manager() != nullptr ? Manager()->GetLocalGUID() : "0");
}

// --- NetworkViewID

ManagedViewID NetworkViewID_get_unassigned()
{
    // Left uninitialised on purpose, since ToManaged sets every word before the struct is returned
    // by value.
    ManagedViewID id;
    ToManaged(NetworkViewID::Unassigned(), &id);
    return id;
}
bool NetworkViewID_INTERNAL_CALL_Internal_IsMine(ManagedViewID* id)
{
    // With no manager no id is mine. A null id is not an error here; it is asked about as the
    // unassigned id.
    return Manager() != nullptr && Manager()->IsViewIDMine(FromManaged(id));
}
// The answer goes out through the pointer, which is written on both paths, so the caller needs no
// default of its own. -1 is stored when there is no manager to ask.
void NetworkViewID_INTERNAL_CALL_Internal_GetOwner(ManagedViewID* id, int* player)
{
    *player = Manager() != nullptr ? Manager()->GetViewIDAllocator().FindOwner(FromManaged(id)) : -1;
}
MonoString* NetworkViewID_INTERNAL_CALL_Internal_GetString(ManagedViewID* id)
{
    return NewString(FromManaged(id).GetString());
}
// Works on the ids alone and needs no manager. Two null pointers are compared as two unassigned
// ids.
bool NetworkViewID_INTERNAL_CALL_Internal_Compare(ManagedViewID* lhs, ManagedViewID* rhs)
{
    return NetworkViewID::Compare(FromManaged(lhs), FromManaged(rhs));
}

// --- NetworkView

NetworkView* ViewSelf(MonoObject* self) { return ScriptingObjectToChecked<NetworkView>(self, kClassNetworkView); }

// Like the other instance calls of NetworkView, this does nothing when ViewSelf finds no native
// view behind the object.
void NetworkView_Internal_RPC(MonoObject* self, MonoString* name, int mode, MonoArray* args)
{
    // The converted name is a temporary that dies at the end of the call statement, so RPC has to
    // copy it if it needs the name afterwards. RPC_Target below is under the same rule.
    if (NetworkView* view = ViewSelf(self))
        view->RPC(ToText(name).c_str(), mode, args);
}
void NetworkView_Internal_RPC_Target(MonoObject* self, MonoString* name, int target, MonoArray* args)
{
    if (NetworkView* view = ViewSelf(self))
        view->RPC_Target(ToText(name).c_str(), target, args);
}
MonoObject* NetworkView_get_observed(MonoObject* self)
{
    NetworkView* view = ViewSelf(self);
    // The view is tested before it is asked for its observed component; a view that can't be
    // resolved reads as a null reference in the script.
    return view != nullptr ? GetOrCreateManagedWrapper(view->GetObserved()) : nullptr;
}
void NetworkView_set_observed(MonoObject* self, MonoObject* value)
{
    // The managed value is converted to a native Component first, with kClassComponent as the
    // expected class, so the view works with native objects and not with managed references.
    if (NetworkView* view = ViewSelf(self))
        view->SetObserved(ScriptingObjectTo<Qorta::Component>(value, kClassComponent));
}
int NetworkView_get_stateSynchronization(MonoObject* self)
{
    NetworkView* view = ViewSelf(self);
    return view != nullptr ? view->GetStateSynchronization() : 0;
}
void NetworkView_set_stateSynchronization(MonoObject* self, int mode)
{
    if (NetworkView* view = ViewSelf(self))
        view->SetStateSynchronization(mode);
}
// When no view is found the output stays untouched, so the managed caller keeps whatever it put
// there before the call.
void NetworkView_Internal_GetViewID(MonoObject* self, ManagedViewID* out)
{
    if (NetworkView* view = ViewSelf(self))
        ToManaged(view->GetViewID(), out);
}
void NetworkView_INTERNAL_CALL_Internal_SetViewID(MonoObject* self, ManagedViewID* id)
{
    // A null id is not skipped: it sets the view's id to the unassigned one.
    if (NetworkView* view = ViewSelf(self))
        view->SetViewID(FromManaged(id));
}
int NetworkView_get_group(MonoObject* self)
{
    NetworkView* view = ViewSelf(self);
    return view != nullptr ? view->GetGroup() : 0;
}
void NetworkView_set_group(MonoObject* self, int group)
{
    if (NetworkView* view = ViewSelf(self))
        view->SetGroup(group);
}
bool NetworkView_SetScope(MonoObject* self, int player, bool relevant)
{
    NetworkView* view = ViewSelf(self);
    // False has two causes a script can't tell apart: there is no native view, or SetScope itself
    // answered false.
    return view != nullptr && view->SetScope(player, relevant);
}
// A static lookup by id, without a self object and without asking the manager. An id with no view
// gives a null reference, not an exception.
MonoObject* NetworkView_INTERNAL_CALL_Find(ManagedViewID* id)
{
    NetworkView* view = NetworkView::Find(FromManaged(id));
    return view != nullptr ? GetOrCreateManagedWrapper(view) : nullptr;
}

// --- Network

int Network_InitializeServer(int connections, int port, bool useNat)
{
    // A missing manager is reported with the same kind of code a failed start gives, so a script
    // handles both through the returned number.
    return Manager() != nullptr ? Manager()->InitializeServer(connections, port, useNat) : kConnectPeerFailed;
}
// The older two-argument form: it forwards to the call above with NAT switched off, so any change
// there applies here too.
int Network_Internal_InitializeServerDeprecated(int connections, int port)
{
    return Network_InitializeServer(connections, port, false);
}
MonoString* Network_get_incomingPassword()
{
    return NewString(Manager() != nullptr ? Manager()->GetIncomingPassword() : "");
}
// A null value arrives at the manager as empty text, through ToText.
void Network_set_incomingPassword(MonoString* value)
{
    if (Manager() != nullptr)
        Manager()->SetIncomingPassword(ToText(value));
}
int Network_get_logLevel() { return Manager() != nullptr ? Manager()->GetLogLevel() : 0; }
void Network_set_logLevel(int level)
{
    if (Manager() != nullptr)
        Manager()->SetLogLevel(level);
}
void Network_InitializeSecurity()
{
    if (Manager() != nullptr)
        Manager()->InitializeSecurity();
}
// Both strings are converted before the manager sees them, so it works on native copies; a null
// password is passed as empty text.
int Network_Internal_ConnectToSingleIP(MonoString* ip, int remotePort, int localPort, MonoString* password)
{
    return Manager() != nullptr ? Manager()->ConnectToSingleIP(ToText(ip), remotePort, localPort, ToText(password))
                                : kConnectPeerFailed;
}
// The GUID is the decimal text of an unsigned 64-bit number (the kit's
// reading of it); anything else is 0.
uint64_t ParseGuid(const std::string& text)
{
    qnet::Guid guid;
    // The parsed number is used only when FromString reports success, so a half-read text can't
    // leak a partial value.
    return guid.FromString(text.c_str()) ? guid.g : 0;
}
int Network_Internal_ConnectToGuid(MonoString* guid, MonoString* password)
{
    // Text that is no GUID is not refused here: it goes to the manager as 0, and the returned code
    // is the manager's answer to that.
    return Manager() != nullptr ? Manager()->ConnectToGuid(ParseGuid(ToText(guid)), 0, ToText(password))
                                : kConnectPeerFailed;
}
// Builds the whole host list before the manager is asked. A null array gives an empty list, and a
// null entry gives an empty host at the same position, so the list keeps the length and order of
// the script's array.
int Network_Internal_ConnectToIPs(MonoArray* ips, int remotePort, int localPort, MonoString* password)
{
    std::vector<std::string> hosts;
    int count = ips != nullptr ? int(mono_array_length(ips)) : 0;
    for (int i = 0; i < count; ++i)
        hosts.push_back(ToText(mono_array_get(ips, MonoString*, i)));
    return Manager() != nullptr ? Manager()->ConnectToIPs(hosts, remotePort, localPort, ToText(password))
                                : kConnectPeerFailed;
}
void Network_Disconnect(int timeout)
{
    if (Manager() != nullptr)
        Manager()->Disconnect(timeout, true);
}
void Network_CloseConnection(int player, bool notify)
{
    if (Manager() != nullptr)
        Manager()->CloseConnection(player, notify);
}
MonoArray* Network_get_connections()
{
    // Works on a copy of the indices, so the array length and the bytes copied below come from the
    // same list. No manager gives an empty array and not null, which lets scripts loop over the
    // result without a check.
    std::vector<int> players = Manager() != nullptr ? Manager()->GetConnectionIndices() : std::vector<int>();
    // Each element is sized as one int, so this depends on the managed NetworkPlayer being a
    // struct with a single int in it. A further field there would break the raw copy below.
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinNetworkPlayer), sizeof(int), int(players.size()));
    // An empty list is skipped because there is no element 0 to take the address of. A plain
    // memcpy is enough: the elements are numbers, not object references, so the collector needs no
    // write barrier. Three players copy 3 * 4 = 12 bytes.
    if (!players.empty())
        memcpy(mono_array_addr_with_size(array, sizeof(int), 0), players.data(), players.size() * sizeof(int));
    return array;
}
int Network_Internal_GetPlayer() { return Manager() != nullptr ? Manager()->GetPlayerID() : -1; }
// The output is written on both paths; without a manager the script receives the unassigned id.
void Network_Internal_AllocateViewID(ManagedViewID* out)
{
    ToManaged(Manager() != nullptr ? Manager()->AllocateViewID() : NetworkViewID::Unassigned(), out);
}
MonoObject* Network_INTERNAL_CALL_Instantiate(MonoObject* prefab, const Vector3f* position,
                                              const Quaternionf* rotation, int group)
{
    Object* source = ScriptingObjectToObjectChecked(prefab);
    // Tested before the position and rotation are dereferenced, so those two pointers matter only
    // once there is something to create. From here on both have to be valid.
    if (source == nullptr || Manager() == nullptr)
        return nullptr;
    return GetOrCreateManagedWrapper(Manager()->Instantiate(source, *position, *rotation, group));
}
void Network_INTERNAL_CALL_Destroy(ManagedViewID* id)
{
    // The id is what travels, not the object: the manager finds what to destroy from it. A null
    // pointer means the unassigned id.
    if (Manager() != nullptr)
        Manager()->Destroy(FromManaged(id));
}
void Network_DestroyPlayerObjects(int player)
{
    if (Manager() != nullptr)
        Manager()->DestroyPlayerObjects(player);
}
void Network_INTERNAL_CALL_Internal_RemoveRPCs(int player, ManagedViewID* id, uint32_t mask)
{
    // The player and the mask pass through as they are; a null id pointer becomes the unassigned
    // id before the manager matches anything.
    if (Manager() != nullptr)
        Manager()->RemoveRPCs(player, FromManaged(id), mask);
}
// Without a manager both this and get_isServer are false, so a script can't take "not a client" to
// mean "is a server".
bool Network_get_isClient() { return Manager() != nullptr && Manager()->GetIsClient(); }
bool Network_get_isServer() { return Manager() != nullptr && Manager()->GetIsServer(); }
int Network_get_peerType() { return Manager() != nullptr ? Manager()->GetPeerType() : 0; }
void Network_SetLevelPrefix(int prefix)
{
    if (Manager() != nullptr)
        Manager()->SetLevelPrefix(prefix);
}
// -1 stands for a missing manager, because 0 would read as an instant answer. The average below
// does the same.
int Network_GetLastPing(int player) { return Manager() != nullptr ? Manager()->GetLastPing(player) : -1; }
int Network_GetAveragePing(int player) { return Manager() != nullptr ? Manager()->GetAveragePing(player) : -1; }
float Network_get_sendRate() { return Manager() != nullptr ? Manager()->GetSendRate() : 0.0f; }
// A rate of 0 or below stops the state updates on purpose, and an endless one
// sends every frame; NaN would stop them without a word, so it is refused.
void Network_set_sendRate(float rate)
{
    // The manager is tested first, so AcceptNumber is asked only when there is a rate to change. A
    // refused value leaves the current rate in force.
    if (Manager() != nullptr && AcceptNumber("Network.sendRate", rate))
        Manager()->SetSendRate(rate);
}
// Reads false without a manager, the same as a queue that was paused.
bool Network_get_isMessageQueueRunning() { return Manager() != nullptr && Manager()->GetIsMessageQueueRunning(); }
void Network_set_isMessageQueueRunning(bool running)
{
    if (Manager() != nullptr)
        Manager()->SetIsMessageQueueRunning(running);
}
void Network_SetReceivingEnabled(int player, int group, bool enabled)
{
    if (Manager() != nullptr)
        Manager()->SetReceivingEnabled(player, group, enabled);
}
// Applies to a group with no player named; the call below names one player as well. Both just
// forward, so how the two settings combine is decided in the manager.
void Network_Internal_SetSendingGlobal(int group, bool enabled)
{
    if (Manager() != nullptr)
        Manager()->SetSendingGlobal(group, enabled);
}
void Network_Internal_SetSendingSpecific(int player, int group, bool enabled)
{
    if (Manager() != nullptr)
        Manager()->SetSendingSpecific(player, group, enabled);
}
// Time leaves through a pointer as a double, and 0.0 is stored when there is no manager, so the
// caller's variable is set in either case.
void Network_Internal_GetTime(double* time) { *time = Manager() != nullptr ? Manager()->GetTime() : 0.0; }
int Network_get_minimumAllocatableViewIDs()
{
    return Manager() != nullptr ? Manager()->GetMinimumAllocatableViewIDs() : 0;
}
// The minimum only: the batch size is the session's.
void Network_set_minimumAllocatableViewIDs(int count)
{
    if (Manager() != nullptr)
        Manager()->SetMinimumAllocatableViewIDs(count);
}
bool Network_get_useNat() { return Manager() != nullptr && Manager()->GetUseNat(); }
void Network_set_useNat(bool on)
{
    if (Manager() != nullptr)
        Manager()->SetUseNat(on);
}
MonoString* Network_get_natFacilitatorIP()
{
    // The address is held as one value with its port; this call gives its text and
    // get_natFacilitatorPort gives the port.
    return NewString(Manager() != nullptr ? Manager()->GetFacilitatorAddress(true).ToString(false) : "");
}
void Network_set_natFacilitatorIP(MonoString* ip)
{
    // The manager takes IP and port together, so the present port is read back and passed in
    // again. Without that, setting the IP would replace the port as well.
    if (Manager() != nullptr)
        Manager()->SetFacilitatorAddress(ToText(ip), Manager()->GetFacilitatorAddress(false).port);
}
int Network_get_natFacilitatorPort()
{
    return Manager() != nullptr ? Manager()->GetFacilitatorAddress(true).port : 0;
}
void Network_set_natFacilitatorPort(int port)
{
    // Keeps the low 16 bits, so an out-of-range port wraps and is not refused: 65537 becomes 1,
    // 70000 becomes 4464 and -1 becomes 65535.
    if (Manager() != nullptr)
        Manager()->SetFacilitatorPort(uint16_t(port & 0xFFFF));
}
// This call and TestConnectionNAT share one manager method and differ in its first argument: false
// here, true for the NAT test. -1 is the answer when no manager can run a test.
int Network_TestConnection(bool force) { return Manager() != nullptr ? Manager()->TestConnection(false, force) : -1; }
int Network_TestConnectionNAT(bool force) { return Manager() != nullptr ? Manager()->TestConnection(true, force) : -1; }
MonoString* Network_get_connectionTesterIP()
{
    return NewString(Manager() != nullptr ? Manager()->GetConnectionTesterIP() : "");
}
void Network_set_connectionTesterIP(MonoString* ip)
{
    if (Manager() != nullptr)
        Manager()->SetConnectionTesterIP(ToText(ip));
}
int Network_get_connectionTesterPort() { return Manager() != nullptr ? Manager()->GetConnectionTesterPort() : 0; }
void Network_set_connectionTesterPort(int port)
{
    // The same 16-bit wrap as for the facilitator port, but handed over as an int: 65536 becomes
    // 0.
    if (Manager() != nullptr)
        Manager()->SetConnectionTesterPort(port & 0xFFFF);
}
bool Network_HavePublicAddress() { return Manager() != nullptr && Manager()->HavePublicAddress(); }
int Network_get_maxConnections() { return Manager() != nullptr ? Manager()->GetMaxConnections() : 0; }
void Network_set_maxConnections(int count)
{
    if (Manager() != nullptr)
        Manager()->SetMaxConnections(count);
}
MonoString* Network_get_proxyIP()
{
    // As with the facilitator, one address value serves two properties: its text here, its port in
    // get_proxyPort.
    return NewString(Manager() != nullptr ? Manager()->GetProxyAddress().ToString(false) : "");
}
void Network_set_proxyIP(MonoString* ip)
{
    // Only the IP is meant to change, so the current proxy port is read and handed back along with
    // it.
    if (Manager() != nullptr)
        Manager()->SetProxyAddress(ToText(ip), Manager()->GetProxyAddress().port);
}
int Network_get_proxyPort() { return Manager() != nullptr ? Manager()->GetProxyAddress().port : 0; }
void Network_set_proxyPort(int port)
{
    // Wraps to 16 bits like the other port setters, so the narrowing cast loses nothing further.
    if (Manager() != nullptr)
        Manager()->SetProxyPort(uint16_t(port & 0xFFFF));
}
bool Network_get_useProxy() { return Manager() != nullptr && Manager()->GetUseProxy(); }
void Network_set_useProxy(bool on)
{
    if (Manager() != nullptr)
        Manager()->SetUseProxy(on);
}
MonoString* Network_get_proxyPassword()
{
    return NewString(Manager() != nullptr ? Manager()->GetProxyPassword() : "");
}
void Network_set_proxyPassword(MonoString* password)
{
    // A null password is stored as empty text.
    if (Manager() != nullptr)
        Manager()->SetProxyPassword(ToText(password));
}

// --- BitStream: the holder's first field is the packer of one callback.

// A packer is taken only while it is lent (LentBitStreamPacker).
BitstreamPacker* PackerOf(MonoObject* self)
{
    // Tested before the field is read, since the read below goes through this pointer.
    if (self == nullptr)
        return nullptr;
    // Reads the word directly behind the Mono object header, so the managed BitStream must keep
    // its native pointer as its first instance field. The value is only a candidate: it is
    // compared with the lent addresses first, and a stale or overwritten one is dropped without
    // being dereferenced.
    BitstreamPacker* packer = *reinterpret_cast<BitstreamPacker**>(reinterpret_cast<char*>(self) + sizeof(MonoObject));
    return LentBitStreamPacker::IsLent(packer) ? packer : nullptr;
}
// Declares the local named packer, so use it once per function, as a statement of its own and not
// under an if without braces. When nothing is lent it raises a null reference exception and leaves
// the function. The extra argument is the value to return then: none in void functions, false in
// the two bool getters.
#define QORTA_BITSTREAM_PACKER(self, ...)                                                                          \
    BitstreamPacker* packer = PackerOf(self);                                                                      \
    if (packer == nullptr)                                                                                         \
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("CHECK_PTR"), ##__VA_ARGS__)

// The managed flag travels as an int by reference. It goes through a real bool, so any non-zero
// value counts as true: 5 is packed as true and comes back to the script as 1. While reading, the
// packer replaces the flag and the last line stores it.
void BitStream_Serializeb(MonoObject* self, int* value)
{
    QORTA_BITSTREAM_PACKER(self);
    bool flag = *value != 0;
    packer->Serialize(flag);
    *value = flag ? 1 : 0;
}
// One byte of the 16-bit character is packed. 'A' (0x0041) arrives intact, while 0x20AC is sent as
// 0xAC and read back as 0x00AC.
void BitStream_Serializec(MonoObject* self, uint16_t* value)
{
    QORTA_BITSTREAM_PACKER(self);
    char low = char(*value & 0xFF);
    packer->Serialize(low);
    // Stored only while reading; otherwise writing would cut the sender's own character down to
    // its low byte. The step through uint8_t prevents sign extension: where char is signed, 0xE9
    // would otherwise widen to 0xFFE9 and not 0x00E9.
    if (packer->IsReading())
        *value = uint16_t(uint8_t(low));
}
void BitStream_Serializes(MonoObject* self, short* value)
{
    QORTA_BITSTREAM_PACKER(self);
    // The packer works on the script's variable itself, by reference: it takes the value while
    // writing and replaces it while reading. The int, float, quaternion and vector calls below
    // work the same way.
    packer->Serialize(*value);
}
void BitStream_Serializei(MonoObject* self, int* value)
{
    QORTA_BITSTREAM_PACKER(self);
    packer->Serialize(*value);
}
void BitStream_Serializef(MonoObject* self, float* value, float maxDelta)
{
    QORTA_BITSTREAM_PACKER(self);
    // The permitted difference is passed on as it is; what it does to the packed value is up to
    // the packer.
    packer->Serialize(*value, maxDelta);
}
void BitStream_INTERNAL_CALL_Serializeq(MonoObject* self, Quaternionf* value, float maxDelta)
{
    QORTA_BITSTREAM_PACKER(self);
    packer->Serialize(*value, maxDelta);
}
void BitStream_INTERNAL_CALL_Serializev(MonoObject* self, Vector3f* value, float maxDelta)
{
    QORTA_BITSTREAM_PACKER(self);
    packer->Serialize(*value, maxDelta);
}
// The packer knows the native id type, so the managed struct is converted to a local, serialized
// and converted back. The last step is what delivers a received id to the script; while writing it
// stores the id that was just packed.
void BitStream_INTERNAL_CALL_Serializen(MonoObject* self, ManagedViewID* value)
{
    QORTA_BITSTREAM_PACKER(self);
    NetworkViewID id = FromManaged(value);
    packer->Serialize(id);
    ToManaged(id, value);
}
bool BitStream_get_isReading(MonoObject* self)
{
    // The false is a filler for the return after the exception is raised, not an answer about the
    // direction.
    QORTA_BITSTREAM_PACKER(self, false);
    return packer->IsReading();
}
bool BitStream_get_isWriting(MonoObject* self)
{
    QORTA_BITSTREAM_PACKER(self, false);
    return packer->IsWriting();
}
// Takes the address of the script's string reference, because reading has to put a new string
// object there.
void BitStream_Serialize(MonoObject* self, MonoString** value)
{
    QORTA_BITSTREAM_PACKER(self);
    // The script's string is converted only while writing. A reader starts from empty text, so the
    // old content of its variable plays no part.
    std::string working = packer->IsWriting() ? ToText(*value) : std::string();
    packer->Serialize(working);
    // The reference is replaced only while reading, so a writer keeps its own string object. The
    // store goes through Mono's write barrier because the slot may lie in a heap object; a plain
    // assignment could hide the new string from a generational collection.
    if (packer->IsReading())
        mono_gc_wbarrier_generic_store(value, reinterpret_cast<MonoObject*>(NewString(working)));
}

// The argument is ignored and the answer is null in every case.
MonoObject* NetworkMessageInfo_NullNetworkView(void*) { return nullptr; }

// --- MasterServer

MasterServerInterface* MasterServer() { return MasterServerInterfaceInstance(); }

// The master server calls follow the pattern of the network calls: the interface can be null,
// getters then give a neutral value and setters do nothing.
MonoString* MasterServer_get_ipAddress()
{
    return NewString(MasterServer() != nullptr ? MasterServer()->GetIPAddress() : "");
}
void MasterServer_set_ipAddress(MonoString* host)
{
    if (MasterServer() != nullptr)
        MasterServer()->SetIPAddress(ToText(host));
}
int MasterServer_get_port() { return MasterServer() != nullptr ? MasterServer()->GetPort() : 0; }
void MasterServer_set_port(int port)
{
    // The same wrap to 16 bits as in the network port setters.
    if (MasterServer() != nullptr)
        MasterServer()->SetPort(port & 0xFFFF);
}
void MasterServer_RequestHostList(MonoString* gameType)
{
    if (MasterServer() != nullptr)
        MasterServer()->RequestHostList(ToText(gameType));
}
// The value follows Mono's rule for mono_field_set_value: for a number or flag pass the address of
// storage as wide as the field, for a string or array pass the object itself. A field not found by
// name is skipped silently, so renaming one in the managed HostData leaves it at its default with
// no error.
void SetHostField(MonoObject* host, const char* name, void* value)
{
    if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(host), name))
        mono_field_set_value(host, field, value);
}
MonoArray* MasterServer_PollHostList()
{
    // The list is taken once, as a local copy, and the managed array is sized from it. No
    // interface, or no hosts yet, gives an empty array and not null.
    std::vector<HostData> hosts = MasterServer() != nullptr ? MasterServer()->PollHostList() : std::vector<HostData>();
    MonoClass* hostClass = BindingBuiltinClass(kBuiltinHostData);
    // The elements are object references, so each has the size of a pointer, unlike the int-sized
    // players in Network_get_connections.
    MonoArray* array = ScriptArrayNew(hostClass, sizeof(void*), int(hosts.size()));
    for (size_t i = 0; i < hosts.size(); ++i)
    {
        const HostData& data = hosts[i];
        // Mono allocates the object with zeroed fields and runs no constructor, so what a host
        // carries comes from the assignments below.
        MonoObject* host = mono_object_new(mono_domain_get(), hostClass);
        // MonoBoolean is one byte wide, like the managed bool field that is filled from its
        // address.
        MonoBoolean nat = data.useNat != 0, password = data.passwordProtected;
        // Copied into ints because Mono reads as many bytes as the managed field has from the
        // address it is given; the locals make that width right whatever the native record uses.
        int players = data.connectedPlayers, limit = data.playerLimit, port = data.port;
        // Each host gets its own address array; a host without addresses gets one of length 0. The
        // elements are stored with mono_array_setref, which includes the write barrier that
        // references need.
        MonoArray* ips = ScriptArrayNew(mono_get_string_class(), sizeof(void*), int(data.IP.size()));
        for (size_t k = 0; k < data.IP.size(); ++k)
            mono_array_setref(ips, k, NewString(data.IP[k]));
        SetHostField(host, "m_Nat", &nat);
        SetHostField(host, "m_GameType", NewString(data.gameType));
        SetHostField(host, "m_GameName", NewString(data.gameName));
        SetHostField(host, "m_ConnectedPlayers", &players);
        SetHostField(host, "m_PlayerLimit", &limit);
        SetHostField(host, "m_IP", ips);
        SetHostField(host, "m_Port", &port);
        SetHostField(host, "m_PasswordProtected", &password);
        SetHostField(host, "m_Comment", NewString(data.comment));
        SetHostField(host, "m_GUID", NewString(data.guid));
        // The host goes into the result once its fields are set, at the index it has in the native
        // list, so the order is kept.
        mono_array_setref(array, i, host);
    }
    return array;
}
void MasterServer_RegisterHost(MonoString* gameType, MonoString* gameName, MonoString* comment)
{
    // The three texts are converted to native strings first; a null one registers as empty text.
    if (MasterServer() != nullptr)
        MasterServer()->RegisterHost(ToText(gameType), ToText(gameName), ToText(comment));
}
void MasterServer_UnregisterHost()
{
    if (MasterServer() != nullptr)
        MasterServer()->UnregisterHost();
}
void MasterServer_ClearHostList()
{
    if (MasterServer() != nullptr)
        MasterServer()->ClearHostList();
}
int MasterServer_get_updateRate() { return MasterServer() != nullptr ? MasterServer()->GetUpdateRate() : 0; }
// The rate is passed on unchecked and unclamped.
void MasterServer_set_updateRate(int rate)
{
    if (MasterServer() != nullptr)
        MasterServer()->SetUpdateRate(rate);
}
bool MasterServer_get_dedicatedServer() { return MasterServer() != nullptr && MasterServer()->GetDedicatedServer(); }
void MasterServer_set_dedicatedServer(bool on)
{
    if (MasterServer() != nullptr)
        MasterServer()->SetDedicatedServer(on);
}

// --- Ping: the holder's first field is the native record.

// The records managed pings hold (made by the constructor, not yet let go):
// the field is a plain field a script can overwrite, so an address is taken
// only when it is one of them. Kept to the end of the process: finalizers may
// let go late.
OwnedRecordSet& OwnedPings()
{
    // Only the pointer is static, so no destructor runs for the set at process exit, and a
    // finalizer that comes late still finds it whole.
    static OwnedRecordSet* pings = new OwnedRecordSet();
    return *pings;
}

// Returns a reference to the word behind the object header, so the constructor can store into it
// and the release can work on it. The object must not be null, and the managed Ping must keep its
// native pointer as its first field.
Ping*& PingField(MonoObject* self)
{
    return *reinterpret_cast<Ping**>(reinterpret_cast<char*>(self) + sizeof(MonoObject));
}
// Gives null for a null object, for a ping already let go and for an address the set doesn't know.
// The set is asked before anything is read through the pointer, so the getters below may use a
// non-null result directly.
Ping* PingOf(MonoObject* self)
{
    Ping* ping = self != nullptr ? PingField(self) : nullptr;
    return OwnedPings().Contains(ping) ? ping : nullptr;
}
void Ping_ctor(MonoObject* self, MonoString* address)
{
    // The address text is copied into a native string, so the record doesn't depend on the managed
    // one.
    Ping* ping = new Ping(ToText(address));
    // Adopted and stored before the ping is started: without the entry in the set, PingOf would
    // reject the record and Ping_DestroyPing would not let it go.
    PingField(self) = OwnedPings().Adopt(ping);
    // Without a manager the record still exists and is owned, but nobody starts it.
    if (Manager() != nullptr)
        Manager()->StartPing(ping);
}
// The finalizer calls this too: the record is released by whichever of the
// script object and the worker lets go last.
void Ping_DestroyPing(MonoObject* self)
{
    if (self == nullptr)
        return;
    Ping*& ping = PingField(self);
    // Release decides whether the address is still held. This matters because a script may destroy
    // the ping itself and the finalizer calls again later: the second call must not let go of the
    // same record twice.
    if (OwnedPings().Release(ping))
        Ping::DestroyPing(ping);
}
bool Ping_get_isDone(MonoObject* self)
{
    Ping* ping = PingOf(self);
    // A destroyed ping reads as not done, with no exception, unlike the time and the address
    // below. A loop that waits for the flag would therefore not end on a destroyed ping.
    return ping != nullptr && ping->GetIsDone();
}
int Ping_get_time(MonoObject* self)
{
    Ping* ping = PingOf(self);
    // A destroyed ping raises here; the -1 merely fills the return value.
    if (ping == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("the ping was destroyed"), -1);
    return ping->GetTime();
}
MonoString* Ping_get_ip(MonoObject* self)
{
    Ping* ping = PingOf(self);
    if (ping == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("the ping was destroyed"), nullptr);
    return NewString(ping->GetIp());
}

// Kept apart from the network table because PingBindingRows hands it out as a group of its own.
// Each row ties a full managed name to a native function, so the text and the function's
// parameters both have to match the managed declaration.
const InternalCallRow kPingRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.Ping::.ctor", &Ping_ctor),
    INTERNAL_CALL_ROW("QortaEngine.Ping::DestroyPing", &Ping_DestroyPing),
    INTERNAL_CALL_ROW("QortaEngine.Ping::get_isDone", &Ping_get_isDone),
    INTERNAL_CALL_ROW("QortaEngine.Ping::get_time", &Ping_get_time),
    INTERNAL_CALL_ROW("QortaEngine.Ping::get_ip", &Ping_get_ip),
};

// A script observed by a view packs or applies its state in its
// "OnSerializeNetworkView" (BitStream, NetworkMessageInfo).
bool SerializeScriptStateThroughBitStream(Object& script, BitstreamPacker& packer, NetworkMessageInfo& info)
{
    // Comes before anything else because Mono calls are valid only on a thread attached to the
    // runtime. The refusal is logged, and false tells the view that no state was packed.
    if (!ScriptCurrentThreadIsAttached())
    {
        LogThreadNotAttached();
        return false;
    }
    MonoBehaviour* behaviour = AsMonoBehaviour(&script);
    // The order of the tests counts: each one makes the next call possible, and the game object
    // pointer is checked before GetGameObject is used. A script on an inactive object is not
    // called at all.
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr || behaviour->GetGameObjectPtr() == nullptr ||
        !behaviour->GetGameObject().IsActiveInHierarchy())
        return false;
    MonoScriptCache* cache = behaviour->GetScriptCache();
    // A missing cache is turned into an empty method, so the one test below covers both that case
    // and a script without the callback.
    ScriptingMethod method = cache != nullptr ? cache->FindMethodByName("OnSerializeNetworkView")
                                              : ScriptingMethod{nullptr, 0};
    MonoClass* streamClass = BindingBuiltinClass(kBuiltinBitStream);
    if (method.method == nullptr || streamClass == nullptr)
        return false;
    // Made anew for each callback, so a stream a script kept from an earlier call is a different
    // object from this one.
    MonoObject* stream = mono_object_new(mono_domain_get(), streamClass);
    // The same word PackerOf reads: the first field behind the object header. The two must agree
    // on the position.
    BitstreamPacker** handle =
        reinterpret_cast<BitstreamPacker**>(reinterpret_cast<char*>(stream) + sizeof(MonoObject));
    *handle = &packer;
    // The stream works only while both hold: its field carries the address, and the address is on
    // the lent list. The registration must therefore be in place before the callback runs, and it
    // ends when this object leaves scope on return.
    LentBitStreamPacker lent(packer);
    // Laid out to match the managed NetworkMessageInfo byte for byte: the timestamp at 0, the
    // sender at 8 and the view id's three words from 12, 24 bytes in all. The id words stand in
    // the order of ManagedViewID.
    struct
    {
        double timestamp;
        int32_t sender;
        int32_t words[3];
    } managedInfo{info.timestamp, info.sender,
                  {int32_t(info.viewID.m_LevelPrefix), int32_t(info.viewID.m_ID), int32_t(info.viewID.m_Type)}};
    // mono_runtime_invoke takes a reference argument as the object itself and a struct argument as
    // a pointer to its raw data, which is why the two entries differ in kind.
    void* arguments[2] = {stream, &managedInfo};
    MonoObject* exception = nullptr;
    // An exception thrown by the script is caught into the last argument and doesn't pass through
    // this function, so the log and the clearing of the handle below still happen.
    mono_runtime_invoke(method.method, behaviour->GetInstance(), arguments, &exception);
    if (exception != nullptr)
        LogManagedException(exception, behaviour->GetInstanceID(), "");
    // A kept reference can no longer reach the packer.
    *handle = nullptr;
    // The answer comes from the packer and not from the outcome of the call, so what a script
    // packed before it threw still counts.
    return packer.HasWritten();
}

// Scripts reach the functions above through these names, so a new binding needs a row as well as a
// function. The native parameters must match the managed declaration in number and type. The
// letter at the end of the BitStream names picks the type, for example b for the flag, s for short
// and q for the quaternion.
const InternalCallRow kNetworkRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.NetworkPlayer::Internal_GetIPAddress", &NetworkPlayer_Internal_GetIPAddress),
    INTERNAL_CALL_ROW("QortaEngine.NetworkPlayer::Internal_GetPort", &NetworkPlayer_Internal_GetPort),
    INTERNAL_CALL_ROW("QortaEngine.NetworkPlayer::Internal_GetExternalIP", &NetworkPlayer_Internal_GetExternalIP),
    INTERNAL_CALL_ROW("QortaEngine.NetworkPlayer::Internal_GetExternalPort", &NetworkPlayer_Internal_GetExternalPort),
    INTERNAL_CALL_ROW("QortaEngine.NetworkPlayer::Internal_GetLocalIP", &NetworkPlayer_Internal_GetLocalIP),
    INTERNAL_CALL_ROW("QortaEngine.NetworkPlayer::Internal_GetLocalPort", &NetworkPlayer_Internal_GetLocalPort),
    INTERNAL_CALL_ROW("QortaEngine.NetworkPlayer::Internal_GetPlayerIndex", &NetworkPlayer_Internal_GetPlayerIndex),
    INTERNAL_CALL_ROW("QortaEngine.NetworkPlayer::Internal_GetGUID", &NetworkPlayer_Internal_GetGUID),
    INTERNAL_CALL_ROW("QortaEngine.NetworkPlayer::Internal_GetLocalGUID", &NetworkPlayer_Internal_GetLocalGUID),
    INTERNAL_CALL_ROW("QortaEngine.NetworkViewID::get_unassigned", &NetworkViewID_get_unassigned),
    INTERNAL_CALL_ROW("QortaEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine", &NetworkViewID_INTERNAL_CALL_Internal_IsMine),
    INTERNAL_CALL_ROW("QortaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner", &NetworkViewID_INTERNAL_CALL_Internal_GetOwner),
    INTERNAL_CALL_ROW("QortaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString", &NetworkViewID_INTERNAL_CALL_Internal_GetString),
    INTERNAL_CALL_ROW("QortaEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare", &NetworkViewID_INTERNAL_CALL_Internal_Compare),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::Internal_RPC", &NetworkView_Internal_RPC),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::Internal_RPC_Target", &NetworkView_Internal_RPC_Target),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::get_observed", &NetworkView_get_observed),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::set_observed", &NetworkView_set_observed),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::get_stateSynchronization", &NetworkView_get_stateSynchronization),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::set_stateSynchronization", &NetworkView_set_stateSynchronization),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::Internal_GetViewID", &NetworkView_Internal_GetViewID),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::INTERNAL_CALL_Internal_SetViewID", &NetworkView_INTERNAL_CALL_Internal_SetViewID),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::get_group", &NetworkView_get_group),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::set_group", &NetworkView_set_group),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::SetScope", &NetworkView_SetScope),
    INTERNAL_CALL_ROW("QortaEngine.NetworkView::INTERNAL_CALL_Find", &NetworkView_INTERNAL_CALL_Find),
    INTERNAL_CALL_ROW("QortaEngine.Network::InitializeServer", &Network_InitializeServer),
    INTERNAL_CALL_ROW("QortaEngine.Network::Internal_InitializeServerDeprecated", &Network_Internal_InitializeServerDeprecated),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_incomingPassword", &Network_get_incomingPassword),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_incomingPassword", &Network_set_incomingPassword),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_logLevel", &Network_get_logLevel),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_logLevel", &Network_set_logLevel),
    INTERNAL_CALL_ROW("QortaEngine.Network::InitializeSecurity", &Network_InitializeSecurity),
    INTERNAL_CALL_ROW("QortaEngine.Network::Internal_ConnectToSingleIP", &Network_Internal_ConnectToSingleIP),
    INTERNAL_CALL_ROW("QortaEngine.Network::Internal_ConnectToGuid", &Network_Internal_ConnectToGuid),
    INTERNAL_CALL_ROW("QortaEngine.Network::Internal_ConnectToIPs", &Network_Internal_ConnectToIPs),
    INTERNAL_CALL_ROW("QortaEngine.Network::Disconnect", &Network_Disconnect),
    INTERNAL_CALL_ROW("QortaEngine.Network::CloseConnection", &Network_CloseConnection),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_connections", &Network_get_connections),
    INTERNAL_CALL_ROW("QortaEngine.Network::Internal_GetPlayer", &Network_Internal_GetPlayer),
    INTERNAL_CALL_ROW("QortaEngine.Network::Internal_AllocateViewID", &Network_Internal_AllocateViewID),
    INTERNAL_CALL_ROW("QortaEngine.Network::INTERNAL_CALL_Instantiate", &Network_INTERNAL_CALL_Instantiate),
    INTERNAL_CALL_ROW("QortaEngine.Network::INTERNAL_CALL_Destroy", &Network_INTERNAL_CALL_Destroy),
    INTERNAL_CALL_ROW("QortaEngine.Network::DestroyPlayerObjects", &Network_DestroyPlayerObjects),
    INTERNAL_CALL_ROW("QortaEngine.Network::INTERNAL_CALL_Internal_RemoveRPCs", &Network_INTERNAL_CALL_Internal_RemoveRPCs),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_isClient", &Network_get_isClient),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_isServer", &Network_get_isServer),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_peerType", &Network_get_peerType),
    INTERNAL_CALL_ROW("QortaEngine.Network::SetLevelPrefix", &Network_SetLevelPrefix),
    INTERNAL_CALL_ROW("QortaEngine.Network::GetLastPing", &Network_GetLastPing),
    INTERNAL_CALL_ROW("QortaEngine.Network::GetAveragePing", &Network_GetAveragePing),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_sendRate", &Network_get_sendRate),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_sendRate", &Network_set_sendRate),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_isMessageQueueRunning", &Network_get_isMessageQueueRunning),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_isMessageQueueRunning", &Network_set_isMessageQueueRunning),
    INTERNAL_CALL_ROW("QortaEngine.Network::SetReceivingEnabled", &Network_SetReceivingEnabled),
    INTERNAL_CALL_ROW("QortaEngine.Network::Internal_SetSendingGlobal", &Network_Internal_SetSendingGlobal),
    INTERNAL_CALL_ROW("QortaEngine.Network::Internal_SetSendingSpecific", &Network_Internal_SetSendingSpecific),
    INTERNAL_CALL_ROW("QortaEngine.Network::Internal_GetTime", &Network_Internal_GetTime),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_minimumAllocatableViewIDs", &Network_get_minimumAllocatableViewIDs),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_minimumAllocatableViewIDs", &Network_set_minimumAllocatableViewIDs),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_useNat", &Network_get_useNat),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_useNat", &Network_set_useNat),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_natFacilitatorIP", &Network_get_natFacilitatorIP),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_natFacilitatorIP", &Network_set_natFacilitatorIP),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_natFacilitatorPort", &Network_get_natFacilitatorPort),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_natFacilitatorPort", &Network_set_natFacilitatorPort),
    INTERNAL_CALL_ROW("QortaEngine.Network::TestConnection", &Network_TestConnection),
    INTERNAL_CALL_ROW("QortaEngine.Network::TestConnectionNAT", &Network_TestConnectionNAT),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_connectionTesterIP", &Network_get_connectionTesterIP),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_connectionTesterIP", &Network_set_connectionTesterIP),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_connectionTesterPort", &Network_get_connectionTesterPort),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_connectionTesterPort", &Network_set_connectionTesterPort),
    INTERNAL_CALL_ROW("QortaEngine.Network::HavePublicAddress", &Network_HavePublicAddress),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_maxConnections", &Network_get_maxConnections),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_maxConnections", &Network_set_maxConnections),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_proxyIP", &Network_get_proxyIP),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_proxyIP", &Network_set_proxyIP),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_proxyPort", &Network_get_proxyPort),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_proxyPort", &Network_set_proxyPort),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_useProxy", &Network_get_useProxy),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_useProxy", &Network_set_useProxy),
    INTERNAL_CALL_ROW("QortaEngine.Network::get_proxyPassword", &Network_get_proxyPassword),
    INTERNAL_CALL_ROW("QortaEngine.Network::set_proxyPassword", &Network_set_proxyPassword),
    INTERNAL_CALL_ROW("QortaEngine.BitStream::Serializeb", &BitStream_Serializeb),
    INTERNAL_CALL_ROW("QortaEngine.BitStream::Serializec", &BitStream_Serializec),
    INTERNAL_CALL_ROW("QortaEngine.BitStream::Serializes", &BitStream_Serializes),
    INTERNAL_CALL_ROW("QortaEngine.BitStream::Serializei", &BitStream_Serializei),
    INTERNAL_CALL_ROW("QortaEngine.BitStream::Serializef", &BitStream_Serializef),
    INTERNAL_CALL_ROW("QortaEngine.BitStream::INTERNAL_CALL_Serializeq", &BitStream_INTERNAL_CALL_Serializeq),
    INTERNAL_CALL_ROW("QortaEngine.BitStream::INTERNAL_CALL_Serializev", &BitStream_INTERNAL_CALL_Serializev),
    INTERNAL_CALL_ROW("QortaEngine.BitStream::INTERNAL_CALL_Serializen", &BitStream_INTERNAL_CALL_Serializen),
    INTERNAL_CALL_ROW("QortaEngine.BitStream::get_isReading", &BitStream_get_isReading),
    INTERNAL_CALL_ROW("QortaEngine.BitStream::get_isWriting", &BitStream_get_isWriting),
    INTERNAL_CALL_ROW("QortaEngine.BitStream::Serialize", &BitStream_Serialize),
    INTERNAL_CALL_ROW("QortaEngine.NetworkMessageInfo::NullNetworkView", &NetworkMessageInfo_NullNetworkView),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::get_ipAddress", &MasterServer_get_ipAddress),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::set_ipAddress", &MasterServer_set_ipAddress),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::get_port", &MasterServer_get_port),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::set_port", &MasterServer_set_port),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::RequestHostList", &MasterServer_RequestHostList),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::PollHostList", &MasterServer_PollHostList),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::RegisterHost", &MasterServer_RegisterHost),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::UnregisterHost", &MasterServer_UnregisterHost),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::ClearHostList", &MasterServer_ClearHostList),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::get_updateRate", &MasterServer_get_updateRate),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::set_updateRate", &MasterServer_set_updateRate),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::get_dedicatedServer", &MasterServer_get_dedicatedServer),
    INTERNAL_CALL_ROW("QortaEngine.MasterServer::set_dedicatedServer", &MasterServer_set_dedicatedServer),
};
} // namespace

// Ping's calls also come from the finalizer thread; its record is shared with
// the ping worker under its own lock.
InternalCallGroup PingBindingRows() { return MakeInternalCallGroup(kPingRows); }

// Does more than return the table: it also installs the function that passes a view's state to an
// observed script. A host that skips this call has neither the bindings nor the callback.
InternalCallGroup NetworkBindingRows()
{
    SetNetworkScriptStateSerializer(SerializeScriptStateThroughBitStream);
    return MakeInternalCallGroup(kNetworkRows);
}

namespace
{
// The lent packers, innermost last.
std::vector<const BitstreamPacker*>& LentPackers()
{
    // One list for the whole process, created on first use and shared by the constructor, the
    // destructor and IsLent. It has no lock, so callers are expected to lend and check on one
    // thread.
    static std::vector<const BitstreamPacker*> packers;
    return packers;
}
} // namespace

// Remembers the address and takes no ownership, so the packer must outlive this object. A packer
// lent twice is listed twice, and each entry is taken off by its own destructor.
LentBitStreamPacker::LentBitStreamPacker(const BitstreamPacker& packer) : m_Packer(&packer) { LentPackers().push_back(m_Packer); }

LentBitStreamPacker::~LentBitStreamPacker()
{
    std::vector<const BitstreamPacker*>& packers = LentPackers();
    // Searched from the back so that nested lending of one packer gives up the innermost entry
    // first and the outer loan stays valid.
    auto found = std::find(packers.rbegin(), packers.rend(), m_Packer);
    // A reverse iterator's base lies one place behind the element it names, so it is advanced once
    // before the conversion. With entries A, B, A the search stops at index 2, and the erased
    // position is 2 and not the end.
    if (found != packers.rend())
        packers.erase(std::next(found).base());
}

// Compares addresses and doesn't touch the packer, so it may be asked about any pointer value,
// even one whose object is gone.
bool LentBitStreamPacker::IsLent(const BitstreamPacker* packer)
{
    const std::vector<const BitstreamPacker*>& packers = LentPackers();
    // Null is refused first, which covers a stream whose handle was cleared after its callback.
    return packer != nullptr && std::find(packers.begin(), packers.end(), packer) != packers.end();
}
