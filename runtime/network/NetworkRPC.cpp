// Script remote procedure calls: checking a call's arguments against the
// [RPC] method of the view's scripts and packing them, the common receive
// handler of every script RPC name (relay of targeted calls, forwarding,
// invocation with decoded arguments) and the invocation itself.
#include "runtime/network/NetworkRPC.h"

#include "platform/net/StringCoder.h"
#include "runtime/core/log/Log.h"
#include "runtime/network/BitstreamPacker.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/network/NetworkView.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScriptCache.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/core/utility/Registration.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Counts bytes, closing NUL included: ReadRPCString decodes into a buffer of exactly this size, so
// WriteRPCString sends at most 4095 bytes of text. Both ends must agree on the value.
const uint32_t kRPCStringLimit = 4096;

// The attribute has the compiler check the values against the format string: the format is
// parameter 2 and the values start at parameter 3.
void RpcError(int instanceID, const char* format, ...) __attribute__((format(printf, 2, 3)));
void RpcError(int instanceID, const char* format, ...)
{
    // vsnprintf cuts a longer message to 1023 characters and a NUL, so long type or function names
    // can shorten the text but not overrun the buffer.
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    LogString(kLogModeError, text, instanceID);
}

// Gives null while there is no MonoManager. KindOfClass turns a null class away before it
// compares, so a null from here never counts as a match.
MonoClass* Builtin(BuiltinClass entry)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

// The set belongs to no NetworkManager: RegisterRPCName fills it, and RegisterScriptRPCNames
// copies it into a manager. Being a local static, it is built on first use, whichever caller comes
// first.
std::set<std::string>& RPCNames()
{
    static std::set<std::string> names;
    return names;
}

// The managed record of a call's details: time in seconds, the sender's
// player index and the view identifier's three words.
struct ManagedMessageInfo
{
    // InvokeRPCMethod passes this record's address to the runtime as the unboxed value of a
    // message info parameter, so order and sizes must match the managed struct: one 8-byte double,
    // then four 4-byte integers, 24 bytes without padding.
    double timestamp;
    int32_t sender;
    int32_t levelPrefix;
    int32_t id;
    int32_t type;
};

// Both the packing switch in PackRPCArguments and the decoding switch in InvokeRPCMethod go by
// these kinds. A new kind needs a case in each, reading exactly the bits the other writes, or
// every argument after it is misread.
enum RPCParameterKind
{
    kRPCBool,
    kRPCInt,
    kRPCFloat,
    kRPCString,
    kRPCPlayer,
    kRPCViewID,
    kRPCVector3,
    kRPCQuaternion,
    kRPCArray,
    // Never travels: the receiver fills it in from the call's sender, time and view.
    kRPCMessageInfo,
    kRPCUnsupported,
};

// Recognises the built-in structs by class identity, not by name or layout, so a script's own
// struct with the same fields is unsupported.
RPCParameterKind KindOfClass(MonoClass* klass)
{
    if (klass == nullptr)
        return kRPCUnsupported;
    if (klass == Builtin(kBuiltinNetworkPlayer))
        return kRPCPlayer;
    if (klass == Builtin(kBuiltinNetworkViewID))
        return kRPCViewID;
    if (klass == Builtin(kBuiltinVector3))
        return kRPCVector3;
    if (klass == Builtin(kBuiltinQuaternion))
        return kRPCQuaternion;
    if (klass == Builtin(kBuiltinNetworkMessageInfo))
        return kRPCMessageInfo;
    return kRPCUnsupported;
}

RPCParameterKind KindOfType(MonoType* type)
{
    // A ref or out parameter wants a pointer to the value, not the value:
    // a string or array there would be taken as an address.
    if (mono_type_is_byref(type))
        return kRPCUnsupported;
    // Other primitive widths, such as long, double or a lone byte, fall to the default and cannot
    // be parameters.
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_BOOLEAN:
        return kRPCBool;
    case MONO_TYPE_I4:
        return kRPCInt;
    case MONO_TYPE_R4:
        return kRPCFloat;
    case MONO_TYPE_STRING:
        return kRPCString;
    // Only one-dimensional, zero-based arrays have this type code. The element type is not looked
    // at here; callers must also ask IsSupportedRPCArrayElement.
    case MONO_TYPE_SZARRAY:
        return kRPCArray;
    // An enum lands here too, as a value type, and is refused because it is none of the built-in
    // structs.
    case MONO_TYPE_VALUETYPE:
        return KindOfClass(mono_class_from_mono_type(type));
    default:
        return kRPCUnsupported;
    }
}

// Size of one element as stored inside an array, without an object header. The runtime also
// reports an alignment, which is not used.
uint32_t ElementSize(MonoClass* element)
{
    int alignment = 0;
    return uint32_t(mono_class_value_size(element, reinterpret_cast<uint32_t*>(&alignment)));
}

std::string TypeName(MonoType* type)
{
    // The runtime allocates the name for the caller, so it is copied into a std::string first and
    // then released with mono_free.
    char* name = mono_type_get_name(type);
    std::string text = name != nullptr ? name : "?";
    mono_free(name);
    return text;
}

std::string ClassName(MonoClass* klass)
{
    return klass != nullptr ? TypeName(mono_class_get_type(klass)) : std::string("null");
}

// Lists the declared parameters in order. The signature walk leaves out the instance, so entry i
// belongs to argument i on both the sending and the receiving side.
std::vector<MonoType*> ParameterTypes(MonoMethod* method)
{
    std::vector<MonoType*> types;
    MonoMethodSignature* signature = mono_method_signature(method);
    // The runtime keeps its position in this opaque pointer; it must start as null, and the walk
    // ends when a null type comes back.
    void* iterator = nullptr;
    while (MonoType* type = mono_signature_get_params(signature, &iterator))
        types.push_back(type);
    return types;
}

// The engine's conversion: the runtime's own gives no text at all for an
// emoji cut in half. The text still ends at a NUL, as it always has.
void WriteRPCString(qnet::BitStream& stream, MonoString* text)
{
    // Held in a local so that the pointer from c_str() stays valid until the text is encoded.
    const EngineString utf8 = ScriptStringToUTF8String(text);
    size_t length = strlen(utf8.c_str());
    if (length >= kRPCStringLimit)
    {
        // Reports the cut but does not stop the call: the shortened text is still sent.
        RpcError(0, "Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
        // Cut before a character that would not fit whole: the receiver's
        // decoder refuses a broken sequence, and the handler would get null.
        length = kRPCStringLimit - 1;
        // Steps back while the first byte left out is a UTF-8 continuation byte. With a three-byte
        // character at 4094 to 4096, length starts at 4095, finds a continuation byte there and
        // moves to the lead byte at 4094, so 4094 bytes go out and the whole character is dropped.
        while (length > 0 && (uint8_t(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    qnet::EncodeString(utf8.c_str(), length, stream);
}

MonoString* ReadRPCString(qnet::BitStream& stream)
{
    char buffer[kRPCStringLimit];
    if (!qnet::DecodeString(buffer, sizeof(buffer), stream))
        return nullptr;
    // Creates the string in the calling thread's current domain, which is one reason
    // InvokeRPCMethod checks that the thread is attached before it decodes anything.
    return mono_string_new(mono_domain_get(), buffer);
}
} // namespace

// Takes the array's class, not the element's. Elements are copied as raw memory, so only plain
// value types qualify; strings or nested arrays would put references on the wire. Sender and
// receiver both ask here and so accept the same arrays.
bool IsSupportedRPCArrayElement(MonoClass* arrayClass)
{
    MonoClass* element = mono_class_get_element_class(arrayClass);
    switch (mono_type_get_type(mono_class_get_type(element)))
    {
    case MONO_TYPE_BOOLEAN:
    // Bytes are accepted as array elements although a single byte parameter is not.
    case MONO_TYPE_U1:
    case MONO_TYPE_I4:
    case MONO_TYPE_R4:
        return true;
    case MONO_TYPE_VALUETYPE:
    {
        RPCParameterKind kind = KindOfClass(element);
        return kind == kRPCPlayer || kind == kRPCViewID || kind == kRPCVector3 || kind == kRPCQuaternion;
    }
    default:
        return false;
    }
}

// Checks the boxed arguments one by one against the method's declaration and, when write is set,
// appends them to the stream. A failure can come after earlier arguments were written, so on false
// the caller must give up the stream.
bool PackRPCArguments(MonoMethod* method, qnet::BitStream& stream, MonoArray* arguments, NetworkView& view,
                      bool write)
{
    const char* name = mono_method_get_name(method);
    int viewID = view.GetInstanceID();
    std::vector<MonoType*> parameters = ParameterTypes(method);
    // A null argument array counts as a call with no arguments.
    size_t supplied = arguments != nullptr ? mono_array_length(arguments) : 0;
    size_t declared = parameters.size();
    // One argument too few passes for now, because a method may end in a message info that the
    // caller does not supply. With three declared, two or three supplied go on; one or four are
    // refused.
    if (supplied != declared && supplied + 1 != declared)
    {
        RpcError(viewID,
                 "Sending RPC '%s' failed because the number of supplied parameters doesn't match the rpc declaration. "
                 "Expected %zu but got %zu parameters.",
                 name, declared, supplied);
        return false;
    }
    // False makes the packer write; InvokeRPCMethod passes true to read the same layout back.
    BitstreamPacker packer(stream, false);
    for (size_t i = 0; i < declared; ++i)
    {
        RPCParameterKind kind = KindOfType(parameters[i]);
        // Reached only when the last declared parameter was not supplied. A message info there is
        // complete as it stands, with nothing to pack; any other kind means an argument was left
        // out.
        if (i == supplied)
        {
            if (kind == kRPCMessageInfo)
                return true;
            RpcError(viewID,
                     "Sending RPC '%s' failed because the number of supplied parameters doesn't match the RPC "
                     "declaration. Expected %zu but got %zu parameters.",
                     name, declared, supplied);
            return false;
        }
        MonoObject* argument = mono_array_get(arguments, MonoObject*, i);
        // Null has no form on the wire, so a null string or array is refused as well.
        if (argument == nullptr)
        {
            RpcError(viewID, "Sending RPC failed because '%s' parameter %zu was null", name, i);
            return false;
        }
        MonoClass* expected = mono_class_from_mono_type(parameters[i]);
        MonoClass* given = mono_object_get_class(argument);
        // The classes must be identical and nothing is converted: an int given for a float
        // parameter is an error.
        if (expected != given)
        {
            RpcError(viewID, "Sending RPC failed because '%s' parameter %zu didn't match the RPC declaration. Expected "
                     "'%s' but got '%s'",
                     name, i, TypeName(parameters[i]).c_str(), ClassName(given).c_str());
            return false;
        }
        // A message info the caller passes explicitly is refused too, since the receiver makes its
        // own. Once past this test, the switch below meets only kinds it can write.
        if (kind == kRPCUnsupported || kind == kRPCMessageInfo ||
            (kind == kRPCArray && !IsSupportedRPCArrayElement(given)))
        {
            RpcError(viewID, "Sending RPC failed because '%s' parameter %zu (%s) is not supported.", name, i,
                     ClassName(given).c_str());
            return false;
        }
        // Check-only pass, used by PackRPCCall for further scripts on the object once the first
        // has filled the stream.
        if (!write)
            continue;
        // A boxed value type is read through the address of its data. Strings and arrays are
        // reference objects, which cannot be unboxed, and their cases use the object itself.
        void* data = kind == kRPCString || kind == kRPCArray ? nullptr : mono_object_unbox(argument);
        switch (kind)
        {
        case kRPCBool:
        {
            // A managed bool is one byte; any non-zero value is sent as true.
            bool value = *static_cast<uint8_t*>(data) != 0;
            packer.Serialize(value);
            break;
        }
        case kRPCInt:
        // A player is handled as a single 32-bit integer, so it shares the int path here and in
        // InvokeRPCMethod.
        case kRPCPlayer:
            packer.Serialize(*static_cast<int*>(data));
            break;
        case kRPCFloat:
            packer.Serialize(*static_cast<float*>(data), 0.0f);
            break;
        case kRPCString:
            WriteRPCString(stream, reinterpret_cast<MonoString*>(argument));
            break;
        case kRPCViewID:
        {
            const int32_t* words = static_cast<const int32_t*>(data);
            NetworkViewID id{uint32_t(words[0]), uint32_t(words[1]), uint32_t(words[2])};
            packer.Serialize(id);
            break;
        }
        case kRPCVector3:
        {
            const float* f = static_cast<const float*>(data);
            Vector3f value(f[0], f[1], f[2]);
            packer.Serialize(value, 0.0f);
            break;
        }
        case kRPCQuaternion:
        {
            const float* f = static_cast<const float*>(data);
            Quaternionf value(f[0], f[1], f[2], f[3]);
            packer.Serialize(value, 0.0f);
            break;
        }
        case kRPCArray:
        {
            MonoArray* array = reinterpret_cast<MonoArray*>(argument);
            // The element count goes first, then the elements as one block of memory. Two Vector3
            // values of 12 bytes each give the count 2 and 24 bytes. An empty array sends only its
            // count, as it has no element 0 whose address could be taken.
            int count = int(mono_array_length(array));
            packer.Serialize(count);
            uint32_t size = ElementSize(mono_class_get_element_class(given));
            if (count > 0)
                packer.Serialize(reinterpret_cast<uint8_t*>(mono_array_addr_with_size(array, int(size), 0)),
                                 uint32_t(count) * size);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// Looks for the named method on one component. Found sets method; not-here is silent and lets the
// caller try the next script; an error has already been logged and ends the caller's walk. In the
// last two cases method is left as it was.
RPCMethodLookup FindRPCMethod(Qorta::Component& component, const char* name, NetworkView* view, MonoMethod*& method)
{
    int context = view != nullptr ? view->GetInstanceID() : 0;
    MonoBehaviour* behaviour = AsMonoBehaviour(&component);
    if (behaviour == nullptr)
    {
        RpcError(context, "RPC call failed because the observed object is not a script.");
        return kRPCLookupError;
    }
    MonoScriptCache* cache = behaviour->GetScriptCache();
    // The search goes by name alone. Argument types are compared later, in PackRPCArguments when
    // sending and through the parameter kinds when receiving.
    ScriptingMethod found = cache != nullptr ? cache->FindMethodByName(name) : ScriptingMethod{nullptr, 0};
    if (found.method != nullptr)
    {
        MonoClass* rpc = Builtin(kBuiltinRPC);
        // If the RPC attribute class itself cannot be had, the method is refused just like one
        // without the attribute.
        if (rpc != nullptr && ScriptMethodHasAttribute(found.method, rpc))
        {
            method = found.method;
            return kRPCLookupFound;
        }
        RpcError(context,
                 "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need to add "
                 "the RPC attribute in front of the function declaration",
                 name, mono_class_get_name(mono_method_get_class(found.method)));
        return kRPCLookupError;
    }
    // A script with a live instance simply lacks the method, which is normal when several scripts
    // share an object. Without an instance the script did not load, so nobody can tell whether it
    // has the method, and that is an error.
    if (behaviour->GetInstance() != nullptr)
        return kRPCLookupNotHere;
    RpcError(context, "RPC call failed because the script couldn't be loaded. The function was '%s'.", name);
    return kRPCLookupError;
}

// Packs the arguments once for all scripts of the object that have the method. True means at least
// one script has it and all that do accept the arguments; on false the reason has been logged and
// the stream must not be sent.
bool PackRPCCall(Qorta::GameObject& gameObject, const char* name, qnet::BitStream& stream, MonoArray* arguments,
                 NetworkView& view)
{
    bool packed = false;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.ComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        MonoMethod* method = nullptr;
        RPCMethodLookup lookup = FindRPCMethod(*gameObject.ComponentAtIndex(i), name, &view, method);
        if (lookup == kRPCLookupNotHere)
            continue;
        // One bad script stops the whole call, even if an earlier one has already accepted and
        // packed the arguments.
        if (lookup == kRPCLookupError)
            return false;
        // Packed for the first script only; the others must accept the same.
        if (!PackRPCArguments(method, stream, arguments, view, !packed))
            return false;
        packed = true;
    }
    if (!packed)
        RpcError(view.GetInstanceID(),
                 "RPC call failed because the function '%s' does not exist in the any script attached to'%s'", name,
                 gameObject.GetObjectName());
    return packed;
}

bool InvokeRPCMethod(MonoBehaviour& behaviour, MonoMethod* method, qnet::BitStream& stream,
                     const qnet::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                     NetworkView* view)
{
    // Arguments are managed objects too: nothing is made on a thread the
    // runtime does not know. The call counts as handled, so no other script
    // is tried.
    if (!ScriptCurrentThreadIsAttached())
    {
        // Logged here, and true is returned although no method ran; true tells
        // InvokeRPCOnGameObject to end its walk.
        LogThreadNotAttached();
        return true;
    }
    NetworkManager* manager = GetNetworkViewManager();
    std::vector<MonoType*> parameters = ParameterTypes(method);
    // Argument slots: value types point into `values` (8-byte words, enough
    // for the largest, a quaternion, in two slots' room each).
    std::vector<void*> slots(parameters.size(), nullptr);
    // Sized once and never grown, because the slots hold addresses into it. Each parameter owns
    // three words, so parameter 2 starts at word 6.
    std::vector<uint64_t> values(parameters.size() * 3, 0);
    // A call made here names this peer's own player.
    int senderIndex = manager == nullptr                               ? -1
                      : sender == manager->GetPeer().GetInternalID() ? manager->GetPlayerID()
                                                                     : manager->FindPlayerIndex(sender);
    // The timestamp arrives in milliseconds and scripts get seconds: 2500 becomes 2.5.
    ManagedMessageInfo info{double(timestamp) / 1000.0, senderIndex,
                            int32_t(viewID.m_LevelPrefix), int32_t(viewID.m_ID), int32_t(viewID.m_Type)};
    BitstreamPacker packer(stream, true);
    bool mismatch = false;
    // Parameters must be read in declaration order, since the stream carries no names or type
    // marks. Packer reads that fail are picked up by the IsOk test after the loop, before the
    // method runs.
    for (size_t i = 0; i < parameters.size() && !mismatch; ++i)
    {
        // The runtime wants the address of the raw value for a value type, but the object pointer
        // itself for a string or array; those cases replace the slot.
        void* value = &values[i * 3];
        slots[i] = value;
        switch (KindOfType(parameters[i]))
        {
        case kRPCBool:
        {
            bool read = false;
            packer.Serialize(read);
            *static_cast<uint8_t*>(value) = read ? 1 : 0;
            break;
        }
        case kRPCInt:
        case kRPCPlayer:
            packer.Serialize(*static_cast<int*>(value));
            break;
        case kRPCFloat:
            packer.Serialize(*static_cast<float*>(value), 0.0f);
            break;
        case kRPCString:
            // A failed decode gives null; the call goes on.
            slots[i] = ReadRPCString(stream);
            break;
        case kRPCViewID:
        {
            NetworkViewID id;
            packer.Serialize(id);
            int32_t* words = static_cast<int32_t*>(value);
            // Same word order as PackRPCArguments uses when it takes a view identifier apart.
            words[0] = int32_t(id.m_LevelPrefix);
            words[1] = int32_t(id.m_ID);
            words[2] = int32_t(id.m_Type);
            break;
        }
        case kRPCVector3:
        {
            Vector3f v(0.0f, 0.0f, 0.0f);
            packer.Serialize(v, 0.0f);
            memcpy(value, &v, sizeof(float) * 3);
            break;
        }
        case kRPCQuaternion:
        {
            Quaternionf q(0.0f, 0.0f, 0.0f, 0.0f);
            packer.Serialize(q, 0.0f);
            // Copied by component name, so the managed side gets x, y, z, w in the order the
            // sender read them.
            float words[4] = {q.x, q.y, q.z, q.w};
            memcpy(value, words, sizeof(words));
            break;
        }
        case kRPCMessageInfo:
            // Consumes no bits. The record lives in this function's frame and so outlasts the
            // invocation.
            slots[i] = &info;
            break;
        case kRPCArray:
        {
            MonoClass* arrayClass = mono_class_from_mono_type(parameters[i]);
            if (!IsSupportedRPCArrayElement(arrayClass))
            {
                // The break leaves only the switch; the flag is what ends the loop and triggers
                // the error below.
                mismatch = true;
                break;
            }
            int count = 0;
            packer.Serialize(count);
            MonoClass* element = mono_class_get_element_class(arrayClass);
            // Used for both the limit check and the copy. Sixteen elements of 12 bytes need 16 *
            // 12 * 8 = 1536 unread bits. The product is formed in 64 bits, so a huge count cannot
            // wrap round to a small number and pass.
            uint32_t size = ElementSize(element);
            // The count comes from the network: refuse what the unread bits
            // cannot hold before the array is made.
            if (!packer.IsOk() || count < 0 || uint64_t(count) * size * 8 > stream.GetNumberOfUnreadBits())
            {
                RpcError(view != nullptr ? view->GetInstanceID() : 0,
                         "RPC '%s' refused: its array argument %zu claims %d elements, more than the call holds",
                         mono_method_get_name(method), i, count);
                return false;
            }
            MonoArray* array = mono_array_new(mono_domain_get(), element, uintptr_t(count));
            if (count > 0)
                packer.Serialize(reinterpret_cast<uint8_t*>(mono_array_addr_with_size(array, int(size), 0)),
                                 uint32_t(count) * size);
            slots[i] = array;
            break;
        }
        default:
            mismatch = true;
            break;
        }
    }
    // Tested before the invocation, so the script never runs with arguments of the wrong kind or
    // from a packer read that failed.
    if (mismatch || !packer.IsOk())
    {
        RpcError(view != nullptr ? view->GetInstanceID() : 0,
                 "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. "
                 "'%s' of '%s'.",
                 mono_method_get_name(method), mono_class_get_name(mono_method_get_class(method)));
        return false;
    }
    MonoObject* instance = behaviour.GetInstance();
    if (instance == nullptr)
        return false;
    // The method may destroy its own object (Network.Destroy is immediate).
    int behaviourID = behaviour.GetInstanceID();
    MonoObject* exception = nullptr;
    // Because an exception pointer is passed, a managed exception is stored there instead of
    // propagating through this native code.
    MonoObject* result = mono_runtime_invoke(method, instance, slots.empty() ? nullptr : slots.data(), &exception);
    if (exception != nullptr)
    {
        // Uses the ID saved before the call, as the behaviour may be gone by now. The false
        // returned next lets the caller try another script.
        LogManagedException(exception, behaviourID, "");
        return false;
    }
    const ScriptCoroutineSlots& coroutines = Registered<ScriptCoroutineSlots>();
    // A void method gives a null result and is done. Otherwise the result goes to the registered
    // hook, but only if the behaviour still exists, since the hook is given a reference to it.
    if (result != nullptr && coroutines.startIfEnumerator != nullptr && NetworkObjectAlive(&behaviour, behaviourID))
        coroutines.startIfEnumerator(behaviour, result, method);
    return true;
}

bool InvokeRPCOnGameObject(Qorta::GameObject& gameObject, const char* name, qnet::BitStream& stream,
                           const qnet::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp,
                           NetworkView* view)
{
    // The method lookups read the runtime's metadata: not from a thread it
    // does not know. Handled, as the invocation would have been.
    if (!ScriptCurrentThreadIsAttached())
    {
        LogThreadNotAttached();
        return true;
    }
    // Every script that is tried decodes the same arguments, so the position of the first one is
    // kept for rewinding.
    uint32_t start = stream.GetReadOffset();
    bool found = false;
    // A script that throws after destroying the object ends the walk.
    int gameObjectID = gameObject.GetInstanceID();
    // Read before any script runs: afterwards the view may be destroyed, and its pointer could no
    // longer be asked for the ID.
    int viewInstanceID = view != nullptr ? view->GetInstanceID() : 0;
    // The component count is fetched again on each turn, because a script that ran and threw may
    // have changed the object.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.ComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        MonoMethod* method = nullptr;
        RPCMethodLookup lookup = FindRPCMethod(*gameObject.ComponentAtIndex(i), name, view, method);
        if (lookup == kRPCLookupNotHere)
            continue;
        if (lookup == kRPCLookupError)
            return false;
        found = true;
        stream.SetReadOffset(start);
        // The first script that runs without throwing ends the walk.
        if (InvokeRPCMethod(*static_cast<MonoBehaviour*>(gameObject.ComponentAtIndex(i)), method, stream, sender,
                            viewID, timestamp, view))
            return true;
        // A failed attempt may have run script code, so the object and the view are checked by
        // pointer and saved ID before the loop touches either again.
        if (!NetworkObjectAlive(&gameObject, gameObjectID) || (view != nullptr && !NetworkObjectAlive(view, viewInstanceID)))
            return false;
    }
    // Reported only when no script has the method. Where one was found but failed, InvokeRPCMethod
    // has already dealt with the reason.
    if (!found)
        RpcError(view != nullptr ? view->GetInstanceID() : 0,
                 "RPC call failed because the function '%s' does not exist in any script attached to'%s'", name,
                 gameObject.GetObjectName());
    return false;
}

void NetworkView::RegisterRPCName(const char* name)
{
    // A name already in the set was handled the first time, so repeated calls do nothing.
    if (!RPCNames().insert(name).second)
        return;
    // With no manager yet, the name just waits in the set until RegisterScriptRPCNames hands it
    // over.
    if (NetworkManager* manager = GetNetworkViewManager())
        manager->RegisterRPC(name, ReceiveRPC);
}

// Gives a manager all names collected so far. They share one handler, which tells calls apart by
// the function name in its parameters.
void RegisterScriptRPCNames(NetworkManager& manager)
{
    for (const std::string& name : RPCNames())
        manager.RegisterRPC(name.c_str(), NetworkView::ReceiveRPC);
}

void NetworkView::RPC(const char* name, int mode, MonoArray* arguments)
{
    NetworkManager* manager = GetNetworkViewManager();
    if (manager == nullptr || manager->GetPeerType() == kDisconnected)
    {
        if (manager != nullptr)
            manager->ErrorLog("Can't send RPC function since no connection was started.");
        else
            RpcError(0, "Can't send RPC function since no connection was started.");
        return;
    }
    if (!manager->IsGroupEnabled(m_Group))
    {
        manager->InfoLog("RPC %s is ignored since the group of its network view is disabled.", name);
        return;
    }
    qnet::BitStream stream;
    // The wire order is view identifier, three mode bits, arguments. ReceiveRPC reads in that
    // order, so the two must change together.
    m_ViewID.Write(stream);
    uint8_t modeBits = uint8_t(mode & 7);
    stream.WriteBits(&modeBits, 3, true);
    uint32_t afterMode = stream.GetNumberOfBitsUsed();
    // Nothing is run or sent if packing fails, so a call with wrong arguments has no effect here
    // or elsewhere.
    if (GetGameObjectPtr() == nullptr || !PackRPCCall(GetGameObject(), name, stream, arguments, *this))
        return;
    // The local call may destroy this view; the others still get the call.
    NetworkViewID viewID = m_ViewID;
    uint32_t group = uint32_t(m_Group);
    // Only the low two bits decide on the local call; the third is passed along. Mode 6, for
    // example, is 2 after the mask, so it runs here too and is sent as 6.
    if ((mode & 3) == 2)
    {
        stream.SetReadOffset(afterMode);
        InvokeRPCOnGameObject(GetGameObject(), name, stream, manager->GetPeer().GetInternalID(), viewID,
                              qnet::GetTimeMS(), this);
        // The local call moved the read position into the arguments; it goes back to the start
        // before the stream is handed on for sending.
        stream.ResetReadPointer();
    }
    manager->PerformRPC(name, uint32_t(mode & 7), stream, viewID, group);
}

// Sends a call to one player. The header is that of RPC with mode 3 plus one relay bit: clear when
// the receiver is the target, set when a 32-bit target index follows and the server must pass the
// call on. Unlike RPC, it runs nothing locally.
void NetworkView::RPC_Target(const char* name, int target, MonoArray* arguments)
{
    NetworkManager* manager = GetNetworkViewManager();
    if (manager == nullptr || manager->GetPeerType() == kDisconnected)
    {
        RpcError(0, "Can't send RPC function since no connection was started.");
        return;
    }
    if (!manager->IsGroupEnabled(m_Group))
    {
        manager->InfoLog("RPC %s is ignored since the group of its network view is disabled.", name);
        return;
    }
    qnet::BitStream stream;
    m_ViewID.Write(stream);
    uint8_t modeBits = 3;
    stream.WriteBits(&modeBits, 3, true);
    PlayerRecord record;
    if (PlayerRecord* direct = manager->FindPlayerByIndex(target))
    {
        stream.Write0();
        record = *direct;
    }
    else if (manager->GetIsClient() && manager->FindPlayerByIndex(0) != nullptr)
    {
        // Takes the way round through player 0. For target 5, the stream gets a set bit and the
        // number 5 but is addressed to player 0, whose ReceiveRPC forwards it.
        stream.Write1();
        stream.Write<uint32_t>(uint32_t(target));
        record = *manager->FindPlayerByIndex(0);
    }
    else
    {
        RpcError(GetInstanceID(), "Can't send RPC function because the target is not connected to the server.");
        return;
    }
    if (GetGameObjectPtr() == nullptr || !PackRPCCall(GetGameObject(), name, stream, arguments, *this))
        return;
    manager->SendRPCToPlayer(name, record, stream, uint32_t(m_Group));
}

// Common handler for every registered script RPC. Its order matters: the sender is checked before
// anything is relayed or run, a targeted relay ends early, and an ordinary call is relayed before
// the local scripts run, as they may destroy the view.
void NetworkView::ReceiveRPC(qnet::RpcParameters* parameters)
{
    NetworkManager* manager = NetworkManagerOfPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    qnet::BitStream stream;
    if (parameters->input != nullptr)
        stream.WriteBits(parameters->input, parameters->numberOfBitsOfData, false);
    NetworkViewID viewID;
    viewID.Read(stream);
    uint8_t mode = 0;
    stream.ReadBits(&mode, 3, true);
    const char* name = parameters->functionName;
    manager->FullLog("Received RPC '%s'- mode %d - sender %s", name, int(mode & 3),
                     parameters->sender.ToString(true).c_str());
    // A peer that has not joined (or, on a client, anyone but the server)
    // would otherwise have its calls run, relayed and buffered.
    if (!manager->AcceptsCallFrom(parameters->sender))
    {
        // The result decides whether the drop is logged, so a repeating sender need not fill the
        // log.
        if (manager->ChargeBadMessage(parameters->sender, false))
            RpcError(0, "RPC '%s' from %s dropped: the sender is not a player of this game", name,
                     parameters->sender.ToString(true).c_str());
        return;
    }
    bool relayFlag = false;
    // Only mode 3 carries the relay bit. In other modes the next bit already belongs to the
    // arguments and must stay unread.
    if ((mode & 3) == 3 && stream.GetNumberOfUnreadBits() > 0)
    {
        uint32_t flagOffset = stream.GetReadOffset();
        stream.ReadBit(relayFlag);
        if (!relayFlag)
            stream.SetReadOffset(flagOffset + 1);
    }
    if (relayFlag)
    {
        uint32_t target = 0;
        if (!stream.Read(target))
        {
            if (manager->ChargeBadMessage(parameters->sender, false))
                manager->ErrorLog("RPC '%s' from %s dropped: its relay target is cut short", name,
                                  parameters->sender.ToString(true).c_str());
            return;
        }
        manager->FullLog("Relay RPC to specifc target - player ID %s", std::to_string(target).c_str());
        // Rebuilds the message as RPC_Target writes it for a direct target: same view identifier,
        // mode 3, clear relay bit, then the remaining bits unchanged. The target index is left
        // out, so the receiver treats the call as its own.
        qnet::BitStream relayed;
        viewID.Write(relayed);
        uint8_t three = 3;
        relayed.WriteBits(&three, 3, true);
        relayed.Write0();
        uint32_t rest = stream.GetNumberOfUnreadBits();
        // Rounds up to whole bytes: 13 remaining bits need a buffer of 2 bytes. The exact bit
        // count is still used for reading and writing.
        std::vector<uint8_t> bits((rest + 7) / 8, 0);
        stream.ReadBits(bits.data(), rest, false);
        relayed.WriteBits(bits.data(), rest, false);
        // Only a server forwards. On any other peer the rebuilt call is dropped, and in both cases
        // no local script runs.
        if (manager->GetIsServer())
            manager->RelayRPCToPlayer(name, relayed, int(int32_t(target)));
        return;
    }
    // (A call for a view that is not there, as after a destroy, is logged a
    // bounded number of times when a system keeps sending them.)
    NetworkView* view = NetworkView::Find(viewID, false);
    if (view == nullptr)
    {
        if (manager->ChargeBadMessage(parameters->sender, false))
        {
            NetworkView::ReportMissing(viewID);
            manager->ErrorLog("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                              viewID.GetString().c_str());
        }
        return;
    }
    // Stands before the relay, so a call for a group this sender is disabled in is neither passed
    // on nor run.
    if (!manager->IsReceivingEnabled(parameters->sender, view->GetGroup()))
    {
        manager->InfoLog("RPC %s is ignored since the group of the network view is disabled.", name);
        return;
    }
    // Relaying needs the message from its first bit, while the local scripts need it from the
    // first argument, so that position is saved here and restored after the relay.
    uint32_t argumentsAt = stream.GetReadOffset();
    stream.ResetReadPointer();
    manager->RelayRPC(name, mode, viewID, uint32_t(view->GetGroup()), parameters->remoteTimestamp, parameters->sender,
                      stream);
    stream.SetReadOffset(argumentsAt);
    // A targeted call reaches the server's scripts only when the server is
    // the target: mode 3 without the relay flag.
    if (view->GetGameObjectPtr() != nullptr)
        InvokeRPCOnGameObject(view->GetGameObject(), name, stream, parameters->sender, viewID,
                              parameters->remoteTimestamp, view);
}
