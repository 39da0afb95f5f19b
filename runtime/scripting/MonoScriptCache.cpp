// Building a script class's method cache: the script type, the methods by
// name, the fixed message slots with their signature rules, the engine
// message slots, and the counted references shared through the registry.
#include "runtime/scripting/MonoScriptCache.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/core/utility/MurmurHash.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRegistrations.h"

#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/row-indexes.h>

#include <vector>

namespace
{
// Builds and shares one record per script class: its script type, its methods by name, and the
// slots through which the engine calls them. Build looks in the manager's registry under a lock,
// and on a miss BuildNew classifies the class and, for usable types only, collects methods, fills
// the slots and makes the thunks. A method that breaks its slot's signature rule leaves the slot
// null, in most cases with a logged error. Users share a record by counted references, and a
// registered record carries one more for the registry itself.
const char kCacheLogFile[] = "Runtime/Mono/MonoScriptCache";
// Key text for a null class, so scripts whose class was not found share one cache. A real key
// contains two colons and cannot equal it.
const char kMissingClassKey[] = "ClassNotFound";
const uint32_t kKeyHashSeed = 0xd00dd00d;

// How FillFixedSlots judges the method found for a slot. The first three rules refuse any
// parameter and differ in how they treat a coroutine; kParameterList checks the parameters and
// leaves the return type alone.
enum SlotRule
{
    kNoParametersNoCoroutine,
    kNoParametersQuietCoroutine, // a coroutine is dropped without a message
    kNoParametersAnyReturn,
    kParameterList,
};

// The count and the parameter classes are read only under kParameterList; the other rules leave
// them at zero and empty.
struct FixedSlot
{
    const char* name;
    SlotRule rule;
    int parameterCount;
    BuiltinClass parameters[2];
};

// The position in this table is the slot number, so entries must keep the order of the slot
// constants. Start and Main appear twice, at 4 and 5 for plain methods and at 10 and 11 for any
// return type: a void Start() fills slots 4 and 10, while an IEnumerator Start() fills only slot
// 10.
const FixedSlot kFixedSlots[kScriptMessageSlotCount] = {
    {"Update", kNoParametersNoCoroutine, 0, {}},
    {"LateUpdate", kNoParametersNoCoroutine, 0, {}},
    {"FixedUpdate", kNoParametersNoCoroutine, 0, {}},
    {"Awake", kNoParametersNoCoroutine, 0, {}},
    {"Start", kNoParametersQuietCoroutine, 0, {}},
    {"Main", kNoParametersQuietCoroutine, 0, {}},
    {"OnRenderObject", kNoParametersNoCoroutine, 0, {}},
    {"OnEnable", kNoParametersNoCoroutine, 0, {}},
    {"OnDisable", kNoParametersNoCoroutine, 0, {}},
    {"OnDisableINTERNAL", kNoParametersNoCoroutine, 0, {}},
    {"Start", kNoParametersAnyReturn, 0, {}},
    {"Main", kNoParametersAnyReturn, 0, {}},
    {"OnRenderImage", kParameterList, 2, {kBuiltinRenderTexture, kBuiltinRenderTexture}},
    {"OnDrawGizmos", kNoParametersNoCoroutine, 0, {}},
    {"OnGUI", kNoParametersNoCoroutine, 0, {}},
    {"OnValidate", kNoParametersNoCoroutine, 0, {}},
    // One parameter or two: the count is taken from the method.
    {"OnSerializeNetworkView", kParameterList, 2, {kBuiltinBitStream, kBuiltinNetworkMessageInfo}},
    {"OnNetworkInstantiate", kParameterList, 1, {kBuiltinNetworkMessageInfo}},
    {"OnDestroy", kNoParametersNoCoroutine, 0, {}},
    {"OnAudioFilterRead", kParameterList, 2, {kBuiltinSingleArray, kBuiltinInt32}},
    {"OnDidApplyAnimationProperties", kNoParametersNoCoroutine, 0, {}},
};

// Atomic because caches may be built on several threads while the callback is set. Classes whose
// cache was built before it was set are not reported afterwards.
std::atomic<RPCRegistrationCallback> gRPCRegistration{nullptr};

const BuiltinScriptingClasses* Builtins()
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? &manager->GetBuiltins() : nullptr;
}

// Null without a manager, and null entries are possible too, so a caller that compares a class
// with the result must first make sure its own class is not null.
MonoClass* BuiltinClassOrNull(BuiltinClass entry)
{
    const BuiltinScriptingClasses* builtins = Builtins();
    return builtins != nullptr ? builtins->Class(entry) : nullptr;
}

// The owner's ID ties the message to the script that caused the build; 0 means there was no owner.
void LogCacheError(const EngineString& message, int ownerInstanceID)
{
    MonoManager* manager = MonoManagerPointer();
    EmitLogMessage(message.c_str(), 0, kCacheLogFile, 0, kLogModeScriptCache, ownerInstanceID,
                   manager != nullptr ? manager->GetInstanceID() : 0);
}

// Null for a ref or out parameter: the engine passes its arguments by
// value, so such a parameter matches no expected class.
MonoClass* ParameterClass(MonoMethod* method, int index)
{
    MonoType* type = ScriptMethodGetParamType(method, index);
    return type != nullptr && !mono_type_is_byref(type) ? ScriptClassFromType(type) : nullptr;
}

// A method with type parameters of its own cannot be called without type
// arguments (making its unmanaged entry aborts the runtime). The runtime has
// no public test for it; the generic bit of the stored signature's calling
// convention byte says it.
bool IsGenericMethodDefinition(MonoMethod* method)
{
    const uint32_t token = mono_method_get_token(method);
    // Only a token of the method table leads to a stored signature that can be read here; a method
    // with any other token counts as not generic.
    if (mono_metadata_token_table(token) != MONO_TABLE_METHOD)
        return false;
    MonoImage* image = mono_class_get_image(mono_method_get_class(method));
    const MonoTableInfo* table = image != nullptr ? mono_image_get_table_info(image, MONO_TABLE_METHOD) : nullptr;
    const uint32_t row = mono_metadata_token_index(token);
    if (table == nullptr || row == 0 || row > (uint32_t)mono_table_info_get_rows(table))
        return false;
    // Token rows count from 1, with 0 meaning no row, while the table is decoded from 0: row 1 of
    // the token is read as row 0.
    const char* signature = mono_metadata_blob_heap(image, mono_metadata_decode_row_col(table, (int)row - 1, MONO_METHOD_SIGNATURE));
    // The blob begins with its own length, and this call moves the pointer past it to the calling
    // convention byte. For an ordinary instance method that byte is 0x20 and the test gives 0; for
    // a generic one it is 0x30 and the test gives 0x10.
    mono_metadata_decode_blob_size(signature, &signature);
    const unsigned char kGenericCallingConvention = 0x10;
    return ((unsigned char)*signature & kGenericCallingConvention) != 0;
}

bool ReturnsEnumerator(MonoMethod* method)
{
    // Only the exact IEnumerator class counts. A method that returns the generic IEnumerator<T> is
    // not treated as a coroutine, and nothing is while the built-in class is unknown.
    MonoType* type = ScriptMethodGetReturnType(method);
    MonoClass* enumerator = BuiltinClassOrNull(kBuiltinIEnumerator);
    return type != nullptr && enumerator != nullptr && ScriptClassFromType(type) == enumerator;
}

// "Script error (Class): Method.\n" and the rest of the text after it.
bool CheckMethodParameters(MonoMethod* method, const char* className, const BuiltinClass* expected, int expectedCount,
                           int ownerInstanceID)
{
    const char* methodName = ScriptMethodGetName(method);
    // The count is checked first, so the loop below can ask for each expected index without
    // leaving the method's parameter list.
    if (ScriptMethodGetParamCount(method) != expectedCount)
    {
        EngineString message = FormatToString("Script error (%s): %s.\nThe function must have exactly %i parameters.\nThe function will be ignored.",
                                              className, methodName, expectedCount);
        LogCacheError(message, ownerInstanceID);
        return false;
    }
    MonoClass* systemObject = BuiltinClassOrNull(kBuiltinSystemObject);
    for (int i = 0; i < expectedCount; ++i)
    {
        MonoClass* parameter = ParameterClass(method, i);
        MonoClass* wanted = BuiltinClassOrNull(expected[i]);
        // The method may declare the wanted class, a base of it or System.Object, because the
        // engine passes an object of the wanted class. The null test comes first, as systemObject
        // can be null as well and a ref parameter would then match it.
        if (parameter != nullptr && (parameter == systemObject || ScriptClassIsSubclassOf(wanted, parameter)))
            continue;
        EngineString message = FormatToString("Script error(%s): %s.\nThe function parameters have to be of type: ", className, methodName);
        for (int j = 0; j < expectedCount; ++j)
        {
            MonoClass* klass = BuiltinClassOrNull(expected[j]);
            if (j != 0)
                message += " and ";
            // A built-in class that is not loaded is named from its table entry, so the message
            // still lists the full signature, such as "RenderTexture and RenderTexture" for
            // OnRenderImage.
            message += klass != nullptr ? ScriptClassGetName(klass) : BuiltinScriptingClasses::ClassEntry(expected[j]).className;
        }
        message += ".\nThe function will be ignored.";
        LogCacheError(message, ownerInstanceID);
        return false;
    }
    return true;
}

// The name a script sees for a message's parameter: the engine type the
// message names, else the C# name of a plain value.
const char* MessageParameterTypeName(const MessageIdentifier& message)
{
    if (message.scriptParameterClass != nullptr)
        return message.scriptParameterClass;
    switch (message.parameterType)
    {
    case kMessageParameterInt: return "int";
    case kMessageParameterBool: return "bool";
    case kMessageParameterFloat: return "float";
    default: return "";
    }
}

// A message's parameterType holds either an engine class ID or one of the kMessageParameter
// constants; only values inside this range are treated as class IDs.
bool IsEngineClassID(int classID) { return classID > 0 && classID < kClassIDRange; }

// The class ID of the nearest engine managed class up the parameter's
// hierarchy (so a script class counts as the engine class it derives from).
int EngineClassIDOf(MonoClass* klass)
{
    MonoManager* manager = MonoManagerPointer();
    // For a script class derived from MonoBehaviour, the first step finds no ID and a later one
    // returns MonoBehaviour's. A chain without any engine class, such as that of int, ends in -1.
    for (MonoClass* walk = klass; walk != nullptr && manager != nullptr; walk = ScriptClassGetParent(walk))
    {
        int classID = manager->ClassIDForScriptingClass(walk);
        if (classID >= 0)
            return classID;
    }
    return -1;
}

// The parameter must not be null: a built-in class that is not loaded is null too, and the
// comparisons below would then take the two for equal.
bool MessageParameterAccepted(const MessageIdentifier& message, MonoClass* parameter)
{
    const int type = message.parameterType;
    MonoManager* manager = MonoManagerPointer();
    if (message.scriptParameterClass != nullptr && manager != nullptr &&
        parameter == manager->GetEngineClass(message.scriptParameterClass, "QortaEngine", true))
        return true;
    if (parameter == BuiltinClassOrNull(kBuiltinSystemObject))
        return true;
    if (type == kMessageParameterCollision2D && parameter == BuiltinClassOrNull(kBuiltinCollision2D))
        return true;
    if (type == kMessageParameterCollision && parameter == BuiltinClassOrNull(kBuiltinCollision))
        return true;
    if (IsEngineClassID(type))
    {
        int classID = EngineClassIDOf(parameter);
        // The parameter's nearest engine class has to be the message's class or derive from it.
        // This is the opposite direction to CheckMethodParameters, which accepts base classes.
        if (classID >= 0 && Object::IsDerivedFromClassID(classID, type))
            return true;
    }
    if (type == kMessageParameterControllerColliderHit)
        return true;
    return (type == kMessageParameterBool && parameter == BuiltinClassOrNull(kBuiltinBoolean)) ||
           (type == kMessageParameterInt && parameter == BuiltinClassOrNull(kBuiltinInt32)) ||
           (type == kMessageParameterFloat && parameter == BuiltinClassOrNull(kBuiltinSingle));
}

bool CheckMessageMethod(const MessageIdentifier& message, MonoMethod* method, int ownerInstanceID)
{
    const int count = ScriptMethodGetParamCount(method);
    EngineString text = EngineString("Script error: ") + message.name + "\n";
    const char kIgnored[] = "The message will be ignored.";
    if (count >= 2)
    {
        LogCacheError(text + "The message must have 0 or 1 parameters.\n" + kIgnored, ownerInstanceID);
        return false;
    }
    // A handler may leave out the parameter of a message that carries one, so an empty list is
    // accepted whatever the message's type.
    if (count == 0)
        return true;
    if (message.parameterType == kMessageParameterNone)
    {
        LogCacheError(text + "The message may not have any parameters.\n" + kIgnored, ownerInstanceID);
        return false;
    }
    // A ref or out parameter comes back as null and is refused. For a message that carries an int,
    // a "ref int" handler is told that the type has to be "int".
    MonoClass* parameter = ParameterClass(method, 0);
    if (parameter != nullptr && MessageParameterAccepted(message, parameter))
        return true;
    const char* expected = message.parameterType == kMessageParameterCollision2D ? "Collision2D"
                           : message.parameterType == kMessageParameterCollision ? "Collision"
                           : IsEngineClassID(message.parameterType)           ? Object::ClassNameForID(message.parameterType)
                                                                              : MessageParameterTypeName(message);
    LogCacheError(text + "This message parameter has to be of type: " + expected + "\n" + kIgnored, ownerInstanceID);
    return false;
}
} // namespace

void FormatScriptTypeError(EngineString& output, int code, const char* className)
{
    // A null or empty class name is shown as "Unknown".
    const char* name = className != nullptr && className[0] != '\0' ? className : "Unknown";
    switch (code)
    {
    case kScriptTypeMissing: output = "The referenced script on this Behaviour is missing!"; break;
    case kScriptTypeGeneric: output = FormatToString("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name); break;
    case kScriptTypeInterface: output = FormatToString("The class named '%s' is an interface. The script can't be an interface!", name); break;
    case kScriptTypeAbstract: output = FormatToString("The class named '%s' is abstract. The script class can't be abstract!", name); break;
    case kScriptTypeClassDoesNotExist: output = FormatToString("The class named '%s' does not exist!", name); break;
    case kScriptTypeNotDerived: output = FormatToString("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name); break;
    case kScriptTypeNotInitialized: output = FormatToString("The class named '%s' is not yet initialized!", name); break;
    // Usable types and unknown codes empty the string, so a caller that reuses it does not see an
    // older error.
    default: output.clear(); break;
    }
}

bool IsUsableScriptType(int code) { return code >= 0 && code <= 2; }

void SetRPCRegistrationCallback(RPCRegistrationCallback callback) { gRPCRegistration.store(callback); }

// Class Menu in namespace Game.UI of image Game gives "Game:Game.UI:Menu"; in the global namespace
// it gives "Game::Menu".
EngineString ScriptingClassKey(MonoClass* klass)
{
    if (klass == nullptr)
        return EngineString();
    return FormatToString("%s:%s:%s", ScriptClassGetImageName(klass), ScriptClassGetNamespace(klass), ScriptClassGetName(klass));
}

// The count starts at 1 for whoever receives the new cache from BuildNew: the registry on the
// usual path, the caller when the cache stays unregistered.
MonoScriptCache::MonoScriptCache(MonoClass* klass, uint32_t keyHash)
    : m_RefCount(1), m_Class(klass), m_ScriptType(kScriptTypeNotInitialized), m_KeyHash(keyHash), m_FieldCommands(nullptr)
{
}

MonoScriptCache::~MonoScriptCache()
{
    // The commands are an opaque pointer here, so the code that registered the slots has to
    // destroy them. The acquire load pairs with the exchange in PublishFieldCommands, so their
    // contents are visible to this thread.
    void* commands = m_FieldCommands.load(std::memory_order_acquire);
    if (commands != nullptr && Registered<ScriptFieldCommandSlots>().destroyCommands != nullptr)
        Registered<ScriptFieldCommandSlots>().destroyCommands(commands);
}

namespace
{
EngineString KeyText(MonoClass* klass)
{
    return klass != nullptr ? ScriptingClassKey(klass) : EngineString(kMissingClassKey);
}
} // namespace

// Returns a cache that already carries the caller's reference, to be given back with Release. A
// null class is valid and gives the cache for missing classes.
MonoScriptCache* MonoScriptCache::Build(MonoClass* klass, bool, const MonoScript* owner)
{
    EngineString key = KeyText(klass);
    uint32_t keyHash = MurmurHash2A(key.data(), key.size(), kKeyHashSeed);

    MonoManager* manager = MonoManagerPointer();
    if (manager == nullptr)
        return BuildNew(klass, keyHash, owner); // unregistered: its one reference is the caller's

    // Building under the lock too: two threads resolving one class build and
    // report it once.
    Mutex::AutoLock lock(manager->GetScriptCacheLock());
    // The registry is searched by the 32-bit hash and not by the key text, so a hit still has to
    // be checked against the class.
    MonoScriptCache* cache = manager->FindScriptCache(keyHash);
    if (cache != nullptr && cache->m_Class != klass && KeyText(cache->m_Class) != key)
    {
        // Another class's key hashes alike: its cache must not serve this
        // class. This one stays out of the registry, its one reference the
        // caller's; releases under the shared hash only ever erase a
        // registered cache that nobody else holds.
        return BuildNew(klass, keyHash, owner);
    }
    if (cache == nullptr)
        cache = manager->RegisterScriptCache(BuildNew(klass, keyHash, owner));
    // This is the caller's reference, on top of the registry's. A new cache goes from 1 to 2 here,
    // and a second script of the same class takes it to 3.
    cache->m_RefCount.fetch_add(1, std::memory_order_acq_rel);
    return cache;
}

// The first test that fits decides the type, so a class that is both abstract and generic is
// reported as abstract. The null test has to stay first, since the others read the class.
MonoScriptCache* MonoScriptCache::BuildNew(MonoClass* klass, uint32_t keyHash, const MonoScript* owner)
{
    MonoScriptCache* cache = QORTA_NEW(MonoScriptCache, kMemScriptManager)(klass, keyHash);
    MonoClass* behaviour = BuiltinClassOrNull(kBuiltinMonoBehaviour);
    MonoClass* scriptable = BuiltinClassOrNull(kBuiltinScriptableObject);
    // Interfaces carry the abstract attribute, so they report as abstract.
    if (klass == nullptr)
        cache->m_ScriptType = kScriptTypeMissing;
    else if (ScriptClassIsAbstract(klass))
        cache->m_ScriptType = kScriptTypeAbstract;
    else if (ScriptClassGenericFlag(klass))
        cache->m_ScriptType = kScriptTypeGeneric;
    else if (ScriptClassIsSubclassOf(klass, behaviour))
        cache->m_ScriptType = kScriptTypeMonoBehaviour;
    else if (ScriptClassIsSubclassOf(klass, scriptable))
        cache->m_ScriptType = kScriptTypeScriptableObject;
    else
        cache->m_ScriptType = kScriptTypeNotDerived;
    // Failure types are negative. Their cache keeps no methods and no slots, but Build registers
    // it all the same, so the next script of the class gets the verdict without a new build.
    if (cache->m_ScriptType < 0)
        return cache;

    // The owner serves only the error messages. Scripts that later share this cache do not log the
    // errors again.
    const int ownerInstanceID = owner != nullptr ? owner->GetInstanceID() : 0;
    // The order matters: both fill steps look names up in the map made here, FillFixedSlots also
    // sizes the slot array that FillMessageSlots writes to, and thunks are made only for slots
    // already filled.
    cache->CollectMethods();
    cache->FillFixedSlots(ownerInstanceID);
    cache->FillMessageSlots(ownerInstanceID);
    cache->ReportRPCMethods();
    cache->CreateThunks();
    return cache;
}

void MonoScriptCache::CollectMethods()
{
    std::vector<ScriptingMethod> methods;
    // Static methods are left out, so a static Update is not called. Of several overloads only the
    // first one listed is kept, and the slot rules then judge that one alone.
    CollectScriptingMethods(m_Class, methods, kMethodFilterInstanceOnly);
    // Generic methods are dropped before the insert; otherwise one could take the name from a
    // plain overload that comes after it.
    for (const ScriptingMethod& method : methods)
        if (!IsGenericMethodDefinition(method.method))
            m_MethodsByName.emplace(EngineString(ScriptMethodGetName(method.method)), method); // the first of a name stays
}

void MonoScriptCache::FillFixedSlots(int ownerInstanceID)
{
    const MessageHandlerTable* table = MessageHandlerTableInstance();
    const int messageCount = table != nullptr ? table->MessageCount() : 0;
    // Fixed slots come first, then one slot for each engine message: with the 21 fixed entries,
    // message 3 has slot 24. The array is sized once, so the message count must be the same when
    // FillMessageSlots runs.
    m_Methods.resize((size_t)(kScriptMessageSlotCount + messageCount), ScriptCacheSlot{kNullScriptingMethod, nullptr});

    const char* className = ScriptClassGetName(m_Class);
    for (int slot = 0; slot < kScriptMessageSlotCount; ++slot)
    {
        const FixedSlot& rule = kFixedSlots[slot];
        ScriptingMethod method = FindMethodByName(rule.name);
        // Scripts need not have any of these methods, so a missing one leaves the slot null
        // without a message.
        if (method.IsNull())
            continue;
        if (rule.rule == kParameterList)
        {
            int count = rule.parameterCount;
            // With one parameter only the BitStream is compared. With three the count stays at 2,
            // and the error asks for exactly 2.
            if (slot == kSlotSerializeNetworkView && ScriptMethodGetParamCount(method.method) == 1)
                count = 1;
            if (CheckMethodParameters(method.method, className, rule.parameters, count, ownerInstanceID))
                m_Methods[(size_t)slot].method = method;
            continue;
        }
        if (ScriptMethodGetParamCount(method.method) != 0)
        {
            LogCacheError(FormatToString("Script error (%s): %s() can not take parameters.", className, rule.name), ownerInstanceID);
            continue;
        }
        if (rule.rule != kNoParametersAnyReturn && ReturnsEnumerator(method.method))
        {
            // A coroutine Update is logged and left out. A coroutine Start or Main is dropped
            // quietly here, because its second slot takes it.
            if (rule.rule == kNoParametersNoCoroutine)
                LogCacheError(FormatToString("Script error (%s): %s() can not be a coroutine.", className, rule.name), ownerInstanceID);
            continue;
        }
        m_Methods[(size_t)slot].method = method;
    }
}

void MonoScriptCache::FillMessageSlots(int ownerInstanceID)
{
    const MessageHandlerTable* table = MessageHandlerTableInstance();
    const int messageCount = table != nullptr ? table->MessageCount() : 0;
    for (int index = 0; index < messageCount; ++index)
    {
        MessageIdentifier message = table->MessageAt(index);
        // A message that is not sent to scripts still owns its slot, left null, so that slot
        // numbers follow the message index directly.
        if ((message.options & MessageIdentifier::kSendToScripts) == 0)
            continue;
        ScriptingMethod method = FindMethodByName(message.name);
        if (!method.IsNull() && CheckMessageMethod(message, method.method, ownerInstanceID))
            m_Methods[(size_t)(kScriptMessageSlotCount + index)].method = method;
    }
}

// Works only on the methods kept by name. The callback runs while Build holds the script cache
// lock, and the text it gets belongs to this cache, so it must copy a name that it wants to keep
// longer.
void MonoScriptCache::ReportRPCMethods() const
{
    RPCRegistrationCallback callback = gRPCRegistration.load();
    MonoClass* rpc = BuiltinClassOrNull(kBuiltinRPC);
    if (callback == nullptr || rpc == nullptr)
        return;
    for (const auto& entry : m_MethodsByName)
        if (ScriptMethodHasAttribute(entry.second.method, rpc))
            callback(entry.first.c_str());
}

void MonoScriptCache::CreateThunks()
{
    // Making an entry compiles a wrapper, which needs the runtime on this thread.
    if (!ScriptCurrentThreadIsAttached())
        return;
    // A slot can hold a method and still have no thunk, and on an unattached thread that is true
    // of each filled slot. Users of GetThunk must be ready to call the method another way.
    for (ScriptCacheSlot& slot : m_Methods)
    {
        if (slot.method.IsNull())
            continue;
        MonoType* result = ScriptMethodGetReturnType(slot.method.method);
        // A method that returns a plain value, such as an int, gets no thunk. Void is tested by
        // itself because its class, System.Void, is a value type too and the second test would
        // turn it away.
        if (mono_type_get_type(result) == MONO_TYPE_VOID || !ScriptClassIsValueType(mono_class_from_mono_type(result)))
            slot.thunk = mono_method_get_unmanaged_thunk(slot.method.method);
    }
}

ScriptingMethod MonoScriptCache::GetMethod(int slot) const
{
    // The range check also covers caches of unusable types, whose slot array is empty: any slot
    // number gives the null method.
    return slot >= 0 && slot < (int)m_Methods.size() ? m_Methods[(size_t)slot].method : kNullScriptingMethod;
}

void* MonoScriptCache::GetThunk(int slot) const
{
    return slot >= 0 && slot < (int)m_Methods.size() ? m_Methods[(size_t)slot].thunk : nullptr;
}

ScriptingMethod MonoScriptCache::FindMethodByName(const char* name) const
{
    // Searching by view avoids building a string for each lookup. The name must not be null, since
    // the view measures its length.
    auto found = m_MethodsByName.find(std::string_view(name));
    return found != m_MethodsByName.end() ? found->second : kNullScriptingMethod;
}

bool MonoScriptCache::PublishFieldCommands(void* commands)
{
    void* expected = nullptr;
    // The pointer is stored only while the field is still null. If two threads publish, the second
    // gets false and still owns its own commands; the destructor destroys the published ones.
    return m_FieldCommands.compare_exchange_strong(expected, commands, std::memory_order_acq_rel);
}

void MonoScriptCache::Retain(MonoScriptCache* cache)
{
    // The caller must already have a reference that keeps the cache alive while the count goes up.
    if (cache != nullptr)
        cache->m_RefCount.fetch_add(1, std::memory_order_acq_rel);
}

void MonoScriptCache::Release(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    // Read before the reference goes: after it the cache may be freed by
    // another thread's release.
    const uint32_t keyHash = cache->m_KeyHash;
    // Only an unregistered cache reaches zero here, and it is deleted at once. A registered one
    // goes from 2 to 1 when its last user leaves, and the manager is then asked to drop it by
    // hash.
    if (cache->DropReference())
    {
        QortaDelete(cache, kMemScriptManager);
        return;
    }
    if (MonoManager* manager = MonoManagerPointer())
        manager->ReleaseScriptCache(keyHash);
}

int MonoScriptCache::RefCount(const MonoScriptCache* cache)
{
    // The registry's own reference is included, so a registered cache used by a single script
    // reads 2.
    return cache != nullptr ? cache->m_RefCount.load(std::memory_order_acquire) : 0;
}
