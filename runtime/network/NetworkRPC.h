// Script remote procedure calls: argument checks and packing on the sending
// side, method lookup and invocation with decoded arguments on the receiving
// side.
#pragma once

#include "platform/net/BitStream.h"
#include "platform/net/NetTypes.h"
#include "runtime/network/NetworkViewID.h"

#include <cstdint>

typedef struct _MonoArray MonoArray;
typedef struct _MonoClass MonoClass;
typedef struct _MonoMethod MonoMethod;
class MonoBehaviour;
class NetworkManager;
class NetworkView;
namespace Qorta
{
class Component;
class GameObject;
} // namespace Qorta

enum RPCMethodLookup
{
    kRPCLookupFound,
    kRPCLookupNotHere,
    kRPCLookupError,
};

bool IsSupportedRPCArrayElement(MonoClass* arrayClass);
// Checks the arguments against the method and, with write, packs them.
bool PackRPCArguments(MonoMethod* method, qnet::BitStream& stream, MonoArray* arguments, NetworkView& view,
                      bool write);
bool PackRPCCall(Qorta::GameObject& gameObject, const char* name, qnet::BitStream& stream, MonoArray* arguments,
                 NetworkView& view);
RPCMethodLookup FindRPCMethod(Qorta::Component& component, const char* name, NetworkView* view, MonoMethod*& method);
// True when the method ran without throwing.
bool InvokeRPCMethod(MonoBehaviour& behaviour, MonoMethod* method, qnet::BitStream& stream,
                     const qnet::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                     NetworkView* view);
bool InvokeRPCOnGameObject(Qorta::GameObject& gameObject, const char* name, qnet::BitStream& stream,
                           const qnet::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                           NetworkView* view);
// A new manager's peer learns every script RPC name seen so far.
void RegisterScriptRPCNames(NetworkManager& manager);
