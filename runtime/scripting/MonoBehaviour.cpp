// MonoBehaviour: script assignment and the managed instance, the life-cycle
// messages, the per-frame calls, engine messages, destruction and the stored form.
//
// A script may destroy its own object from any message. The behaviour is
// then freed under the call, so every step that follows a call first checks
// the instance's native pointer (cleared by the destroy) through a local
// copy of the instance, never through `this`.
#include "runtime/scripting/MonoBehaviour.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/math/TruncateToInt.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoBehaviourPropertyBinding.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptUpdateDispatch.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/scripting/serialize/ScriptFieldSerialization.h"
#include "runtime/transfer/FieldRenameTable.h"

#include <cstring>

void InstallMonoBehaviourComponentHooks();
void RemoveMonoBehaviourComponentHooks();

namespace
{
const ClassID kClassCamera = 20;
const int kGUIEventUsed = 12;
const int kAwakeFromAnimation = 16;
// Scheduled start calls are due at once and run in whichever of the passes
// 1, 2 and 4 comes first.
const float kStartCallDelay = -10.0f;
// The three pass bits are or-ed into one mask, so a start call can run in a fixed, a dynamic or a
// startup pass. CallStartOnce makes sure that only the first of them has an effect.
const int kStartCallPasses = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;

// Counted per thread and as a depth, not a flag: a script constructor may cause another script
// object to be built on the same thread, and the outer construction must still count as running
// when the inner one ends.
thread_local int tConstructionDepth = 0;


// The test that follows calls into script code. The managed instance outlives the behaviour and
// its native pointer is cleared when the behaviour is destroyed, so a caller keeps the instance in
// a local and asks this before it touches a member again.
bool IsAlive(MonoObject* instance) { return instance != nullptr && ScriptObjectCachedPtr(instance) != nullptr; }

// Calls a parameterless method of the instance; a throw is logged with the
// behaviour's ID. The per-frame path goes through the slot's unmanaged entry
// (a result in the return register is ignored). True when the method threw.
bool CallNoArgs(const ScriptCacheSlot& slot, MonoObject* instance, int instanceID)
{
    // A thread unknown to the runtime may not run managed code, so the call is skipped and logged.
    // The answer is false here too: false means that nothing was thrown, not that the method ran.
    if (!ScriptCurrentThreadIsAttachedCached())
    {
        LogThreadNotAttached();
        return false;
    }
    MonoMethod* method = slot.method.method;
    if (slot.thunk != nullptr)
    {
        // The unmanaged entry takes the instance and an address for the exception, so a throw
        // comes back as a value instead of unwinding through native frames. The ID was passed in
        // by value because the behaviour may be gone by the time it is logged.
        MonoException* exception = nullptr;
        reinterpret_cast<ScriptNoArgsThunk>(slot.thunk)(instance, &exception);
        if (exception == nullptr)
            return false;
        LogManagedException(reinterpret_cast<MonoObject*>(exception), instanceID, "");
        return true;
    }
    MonoObject* exception = nullptr;
    ScriptMethodInvokeArgs(method, instance, nullptr, &exception);
    if (exception == nullptr)
        return false;
    LogManagedException(exception, instanceID, "");
    return true;
}

// A managed static method of the engine's builtin record, called with its
// exception logged; null when the engine assembly lacks it.
MonoObject* CallBuiltinStatic(BuiltinMethod entry, void** arguments, MonoObject** exception)
{
    // A throw comes back through `exception`, which is null on the paths that call nothing. A null
    // result alone therefore doesn't tell a missing method from one that returned null or threw.
    MonoManager* manager = MonoManagerPointer();
    const ScriptingMethod* method = manager != nullptr ? &manager->GetBuiltins().Method(entry) : nullptr;
    *exception = nullptr;
    if (method == nullptr || method->IsNull())
        return nullptr;
    return ScriptMethodInvokeArgs(method->method, nullptr, arguments, exception);
}

MonoClass* BuiltinClassOf(BuiltinClass entry)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

// Installed as a slot in InitializeClass. The cast is unchecked, so the object must be a
// MonoBehaviour. One without a resolvable script gets order 0, the same default that AddToManagers
// uses.
int ScriptOrderOf(Object* object)
{
    MonoScript* script = static_cast<MonoBehaviour*>(object)->ResolveScript();
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

void AdoptScript(Object& clone, Object& source)
{
    static_cast<MonoBehaviour&>(clone).CopyScriptFrom(static_cast<MonoBehaviour&>(source));
}

// True means that the method was found and called, even if it threw, as the throw is logged
// further down. Other components, behaviours without an instance and classes without such a method
// answer false, so a caller can tell that nobody received the call.
bool CallByNameOnComponent(Qorta::Component& component, const char* methodName, MonoObject* argument)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(&component);
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return false;
    ScriptingMethod method = behaviour->MethodByName(methodName);
    if (method.IsNull())
        return false;
    behaviour->CallMethodOrStartCoroutine(method, argument);
    return true;
}

const MonoBehaviourSlots kBehaviourSlots = {CallByNameOnComponent, nullptr};

// The message slot of an engine message, -1 when the message has none.
int MessageSlot(const MessageIdentifier& message)
{
    // Message slots follow the first kScriptMessageSlotCount slots: message index 3 reads slot
    // kScriptMessageSlotCount + 3. An index of -1 must be caught first, since the sum would name
    // the slot just before the message slots, which belongs to another method.
    return message.messageIndex < 0 ? -1 : kScriptMessageSlotCount + message.messageIndex;
}
} // namespace

int ScriptConstructionDepth() { return tConstructionDepth; }

// Accepts derived classes and gives null for null or any other object, so callers can pass an
// unchecked pointer and test only the result.
MonoBehaviour* AsMonoBehaviour(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassMonoBehaviour) ? static_cast<MonoBehaviour*>(object) : nullptr;
}

// Compares the exact class ID, unlike AsMonoBehaviour. ResolveScript relies on the null answer
// when an ID names an object of another kind.
MonoScript* AsMonoScript(Object* object)
{
    return object != nullptr && object->GetClassID() == kClassMonoScript ? static_cast<MonoScript*>(object) : nullptr;
}

// The order matters: AwakeAfterLoad comes last because it can run the script's Awake, which has to
// see the defaults and whatever was taken from the sibling components.
void InitializeNewScriptObject(Object& object)
{
    object.ResetToDefaults();
    object.ResetFromSiblings();
    object.AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

MonoBehaviour::MonoBehaviour(MemoryLabel label, int creationMode)
    : Behaviour(label, creationMode)
    , m_ScriptCache(nullptr)
    , m_Methods(nullptr)
    , m_GUIState(nullptr)
    , m_AudioFilter(nullptr)
    , m_DidAwake(0)
    , m_DidStart(0)
    , m_UseGUILayout(1)
    , m_IsDestroying(0)
{
    // The list nodes are members of the behaviour, so joining a list allocates nothing, and each
    // node points back here so that a manager walking its list can find the behaviour. This also
    // means a node must be unlinked before the behaviour's memory goes.
    SetEnabledStored(true);
    for (BehaviourListNode* node : {&m_UpdateNode, &m_FixedUpdateNode, &m_LateUpdateNode, &m_GUINode, &m_RenderObjectNode})
        node->behaviour = this;
}

MonoBehaviour::~MonoBehaviour()
{
    // The audio filter first: its release waits out a mixer block that may be
    // calling the script, which reads the instance and methods released below.
    if (m_AudioFilter != nullptr && Registered<ScriptAudioSlots>().releaseFilter != nullptr)
        Registered<ScriptAudioSlots>().releaseFilter(m_AudioFilter);
    m_AudioFilter = nullptr;
    // The wrapper word is guarded by the object-map lock, which stays held until the coroutines
    // are stopped as well. ReleaseInstance takes the same lock again while a wrapper is attached,
    // so this relies on the lock being re-entrant for its owner.
    LockObjectMap();
    ReleaseInstance();
    if (Registered<ScriptCoroutineSlots>().stopAll != nullptr)
        Registered<ScriptCoroutineSlots>().stopAll(*this);
    UnlockObjectMap();
    if (m_GUIState != nullptr && Registered<ScriptGUISlots>().freeState != nullptr)
        Registered<ScriptGUISlots>().freeState(m_GUIState);
    m_GUIState = nullptr;
    UnlinkNodes();
}

void MonoBehaviour::UnlinkNodes()
{
    // Called for all five nodes whether or not they were ever linked, because AddToManagers links
    // only those whose method the class has.
    for (BehaviourListNode* node : {&m_UpdateNode, &m_FixedUpdateNode, &m_LateUpdateNode, &m_GUINode, &m_RenderObjectNode})
        BaseBehaviourManager::RemoveBehaviour(*node);
}

// Gives up early much of what the destructor gives up. Each pointer is nulled after its release so
// that the destructor doesn't release the audio filter or the script cache a second time. The
// wrapper is left attached; the destructor clears it.
bool MonoBehaviour::ReleaseMainThreadResources()
{
    UnlinkNodes();
    if (m_AudioFilter != nullptr && Registered<ScriptAudioSlots>().releaseFilter != nullptr)
        Registered<ScriptAudioSlots>().releaseFilter(m_AudioFilter);
    m_AudioFilter = nullptr;
    m_Methods = nullptr;
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
    Behaviour::ReleaseMainThreadResources();
    return true;
}

const char* MonoBehaviour::GetObjectName() const
{
    // On a game object the behaviour shows the object's name, and SetObjectName renames that
    // object. m_Name serves only a behaviour without one, such as a ScriptableObject.
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetObjectName() : m_Name.c_str();
}

void MonoBehaviour::SetObjectName(const char* name)
{
    if (Qorta::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetObjectName(name);
    else
        m_Name = name != nullptr ? name : "";
}

bool MonoBehaviour::IsInstanceAlive() const { return IsAlive(GetInstance()); }

bool MonoBehaviour::IsGameObjectActiveInHierarchy() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// --- script assignment

MonoScript* MonoBehaviour::ResolveScript() const
{
    // The loading thread finds scripts of its own batch through the loader.
    return AsMonoScript(InstanceIDToObjectAnyThread(m_Script.GetInstanceID()));
}

// Assigns the script by ID and builds its instance. The same ID again keeps the present instance,
// ignores `existingInstance` and only warns if the class is missing.
void MonoBehaviour::SetScriptReference(int scriptInstanceID, MonoObject* existingInstance)
{
    if (scriptInstanceID == m_Script.GetInstanceID())
    {
        CheckScriptMissing();
        return;
    }
    // Stored first, because ResolveScript reads m_Script. An ID that resolves to nothing still
    // goes on with a null class, so that the instance of the previous script is released.
    m_Script.SetInstanceID(scriptInstanceID);
    MonoScript* script = ResolveScript();
    ApplyScriptClass(script != nullptr ? script->GetClass() : nullptr, existingInstance, script);
}

// Assigns a script when only the managed class is known. If the manager has a usable MonoScript
// for it, the assignment goes by that script's ID, so m_Script is set and gets stored. Otherwise,
// also after either error below, the instance is built from the class alone and m_Script keeps its
// value.
void MonoBehaviour::SetScriptFromClass(MonoClass* klass, MonoObject* existingInstance)
{
    if (klass == nullptr)
    {
        CheckScriptMissing();
        return;
    }
    MonoManager* manager = MonoManagerPointer();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClass(klass) : nullptr;
    if (script != nullptr)
    {
        if (!IsUsableScriptType(script->GetScriptType()))
            LogStringFormat(kLogModeError, 0,
                            "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                            ScriptClassGetName(klass));
        else if (script->GetClass() != nullptr)
        {
            SetScriptReference(script->GetInstanceID(), existingInstance);
            return;
        }
        else
            LogStringFormat(kLogModeError, 0, "Instance of %s couldn't be created. All script needs to successfully compile first!",
                            ScriptClassGetName(klass));
    }
    ApplyScriptClass(klass, existingInstance, nullptr);
}

// Takes over the script only, not the field values: a null existing instance makes this behaviour
// build an instance of its own. A source without a MonoScript passes on its cached class, and a
// source without a class ends in the missing-script warning.
void MonoBehaviour::CopyScriptFrom(MonoBehaviour& other)
{
    if (other.ResolveScript() != nullptr)
        SetScriptReference(other.m_Script.GetInstanceID(), nullptr);
    else
        SetScriptFromClass(other.CachedScriptClass(), nullptr);
}

void MonoBehaviour::ApplyScriptClass(MonoClass* klass, MonoObject* existingInstance, MonoScript* script)
{
    // The lists a behaviour belongs to depend on the methods of its class, so it leaves them under
    // the old class and joins them under the new one. Script code runs in between (OnDisable, then
    // the constructor), so the joined state is asked again before joining.
    const bool joined = IsJoined();
    if (joined)
        LeaveUpdateLists();
    RebuildInstance(klass, existingInstance, script);
    if (joined && IsJoined())
        JoinUpdateLists();
}

void MonoBehaviour::ReleaseInstance()
{
    // The component's managed face goes: searches kept by scripts are stale.
    Qorta::GameObject::NoteComponentSetChanged();
    if (GetManagedWrapper() != nullptr)
    {
        LockObjectMap();
        Object::SetManagedWrapper(this, nullptr);
        UnlockObjectMap();
    }
    // m_Methods points into the script cache. It is cleared before the release, which may drop the
    // last reference and take the slots with it.
    m_Methods = nullptr;
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
}

// Replaces the managed instance: lets go of the old one, picks the method cache, checks that the
// class can be a script, then either binds the given object or creates and constructs a new one. A
// step that fails returns with no instance attached.
void MonoBehaviour::RebuildInstance(MonoClass* klass, MonoObject* existingInstance, MonoScript* script)
{
    ReleaseInstance();
    // Searches kept on the object alone are stale too. Only a behaviour on a
    // live object matters: one being read (on the loading thread for a level,
    // its object named by ID) reaches the searches through its activation.
    if (!GameObjectReference().IsInstanceID() && CurrentThreadIsMainThread())
        if (Qorta::GameObject* owner = GetGameObjectPtr())
            owner->NoteOwnComponentSetChanged();
    // Behaviours of one script share its cache and each retains it. Without a shared cache one is
    // built here and not retained again. Either way this behaviour holds one reference, which
    // ReleaseInstance or ReleaseMainThreadResources lets go.
    if (script != nullptr && script->GetScriptCache() != nullptr)
    {
        m_ScriptCache = script->GetScriptCache();
        MonoScriptCache::Retain(m_ScriptCache);
    }
    else
        m_ScriptCache = MonoScriptCache::Build(script != nullptr ? script->GetClass() : klass, false, script);

    // An unusable type (a missing class, for instance) ends here with m_Methods still null and no
    // wrapper attached. The cache is kept, because its type is what the warning describes.
    const int type = m_ScriptCache->GetScriptType();
    if (!IsUsableScriptType(type))
    {
        EngineString text;
        FormatScriptTypeError(text, type, ScriptFullClassName().c_str());
        LogString(kLogModeWarning, text.c_str(), GetInstanceID());
        return;
    }
    m_Methods = m_ScriptCache->GetSlots();
    // An object made by script code is only bound. No constructor is run on it here, as that is up
    // to whoever created it.
    if (existingInstance != nullptr)
    {
        AttachManagedWrapper(existingInstance, this);
        return;
    }
    MonoObject* instance = ScriptObjectNew(m_ScriptCache->GetClass());
    if (instance == nullptr)
    {
        LogStringFormat(kLogModeWarning, GetInstanceID(), "The script behaviour '%s' could not be instantiated!",
                        ScriptFullClassName().c_str());
        return;
    }
    // Attached before the constructor runs, so that constructor code already finds the native
    // pointer and the instance ID in its object.
    AttachManagedWrapper(instance, this);
    MonoObject* exception = nullptr;
    // Raised only around the constructor. A throw comes back through `exception` rather than
    // leaving this function, so the depth is lowered on that path too. The object stays attached
    // after a throw, which is only logged.
    ++tConstructionDepth;
    ScriptObjectInvokeDefaultConstructor(instance, &exception);
    --tConstructionDepth;
    if (exception != nullptr)
        LogManagedException(exception, GetInstanceID(), "");
}

// Warns only when there is no cached class, and hands the class back so that a caller can test it.
MonoClass* MonoBehaviour::CheckScriptMissing()
{
    MonoClass* klass = CachedScriptClass();
    if (klass == nullptr)
        LogString(kLogModeWarning, "The referenced script on this Behaviour is missing!", GetInstanceID());
    return klass;
}

// --- queries

ScriptingMethod MonoBehaviour::MethodByName(const char* name) const
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr || name == nullptr)
        return kNullScriptingMethod;
    return m_ScriptCache->FindMethodByName(name);
}

// The script's own full name when there is one, otherwise put together from the cached class:
// namespace `Game` and class `Player` give `Game.Player`, and a class outside any namespace gives
// just `Player`. No class gives an empty text.
EngineString MonoBehaviour::ScriptFullClassName() const
{
    if (MonoScript* script = ResolveScript())
        return script->GetScriptFullClassName();
    MonoClass* klass = CachedScriptClass();
    if (klass == nullptr)
        return EngineString();
    const char* nameSpace = ScriptClassGetNamespace(klass);
    if (nameSpace == nullptr || nameSpace[0] == '\0')
        return ScriptClassGetName(klass);
    return EngineString(nameSpace) + "." + ScriptClassGetName(klass);
}

EngineString MonoBehaviour::ScriptNameText() const
{
    if (MonoScript* script = ResolveScript())
        return script->GetObjectName();
    MonoClass* klass = CachedScriptClass();
    return klass != nullptr ? EngineString(ScriptClassGetName(klass)) : EngineString();
}

// Asks a static managed method, passing the class's type object. Null when the class is missing or
// the engine assembly lacks the method, so callers have to handle null as well as an empty array.
MonoArray* MonoBehaviour::GetRequiredComponents() const
{
    MonoClass* klass = CachedScriptClass();
    if (klass == nullptr)
        return nullptr;
    void* arguments[] = {ScriptClassGetTypeObject(klass)};
    MonoObject* exception = nullptr;
    return reinterpret_cast<MonoArray*>(CallBuiltinStatic(kBuiltinGetRequiredComponents, arguments, &exception));
}

// m_GUIState goes to beginEvent by reference and is filled there, so one empty event scope is
// enough to create it. Later calls return the same state. It stays null as long as either GUI slot
// is not installed.
void* MonoBehaviour::GUIControlIDStateForCalls()
{
    const ScriptGUISlots& gui = Registered<ScriptGUISlots>();
    if (m_GUIState == nullptr && gui.beginEvent != nullptr && gui.endEvent != nullptr)
    {
        // The dispatcher makes the state at the first event scope.
        gui.beginEvent(m_GUIState, GetInstanceID());
        gui.endEvent(m_GUIState, false);
    }
    return m_GUIState;
}

// --- calls

bool MonoBehaviour::CallMethodNoArgs(const ScriptingMethod& method)
{
    MonoObject* instance = GetInstance();
    if (method.IsNull() || instance == nullptr)
        return false;
    // A slot without an unmanaged entry is made for the call, so this goes through the ordinary
    // invoke instead of the per-frame path.
    return !CallNoArgs(ScriptCacheSlot{method, nullptr}, instance, GetInstanceID());
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    MonoClass* klass = CachedScriptClass();
    if (GetInstance() == nullptr || klass == nullptr)
        return false;
    ScriptingMethod method = kNullScriptingMethod;
    // Goes from the class itself up to its bases, so the most derived match wins. Filter bit 1
    // asks for instance methods, and the other bit passes over overloads that take parameters.
    for (MonoClass* current = klass; current != nullptr && method.IsNull(); current = ScriptClassGetParent(current))
        method = ScriptClassFindMethodByNameFiltered(current, name, -1, kMethodFilterNoParameters | 1);
    if (method.IsNull())
        return false;
    CallMethodNoArgs(method);
    return true;
}

// Calls a method with at most one argument, fitting the argument to the parameter type where that
// is cheap and leaving the rest to managed reflection. `method` must not be null. A wrong
// parameter count is logged and gives null with no exception set.
MonoObject* MonoBehaviour::InvokeMethodWithArgument(const ScriptingMethod& method, MonoObject* argument, MonoObject** exception)
{
    *exception = nullptr;
    MonoObject* instance = GetInstance();
    const int parameterCount = ScriptMethodGetParamCount(method.method);
    const char* methodName = ScriptMethodGetName(method.method);
    // A method without parameters is called even if an argument was given; the argument is
    // dropped.
    if (parameterCount == 0)
        return ScriptMethodInvokeArgs(method.method, instance, nullptr, exception);
    // A null argument counts as none, so null can't be handed to a one-parameter method this way.
    // With an argument and a method of two parameters the message reads `with 1 parameter but the
    // function requires 2`.
    if (argument == nullptr || parameterCount > 1)
    {
        const char* count = argument == nullptr ? "no parameters" : "1 parameter";
        LogStringFormat(kLogModeError, GetInstanceID(), "Failed to call function %s of class %s\nCalling function %s with %s but the function requires %d.",
                        methodName, ScriptNameText().c_str(), methodName, count, parameterCount);
        return nullptr;
    }

    MonoType* parameter = ScriptMethodGetParamType(method.method, 0);
    MonoClass* parameterClass = mono_class_from_mono_type(parameter);
    MonoClass* argumentClass = ScriptObjectGetClass(argument);
    const int code = mono_type_get_type(parameter);
    void* passed = nullptr;
    // The codes from boolean to double are the primitive value types. The runtime wants a pointer
    // to the raw value for these, and the object itself for reference types, so some branches
    // unbox and others don't.
    if (code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8)
    {
        const int argumentCode = mono_type_get_type(mono_class_get_type(argumentClass));
        if (argumentCode == code)
            passed = ScriptObjectUnbox(argument);
        else
        {
            // Only these conversions: float, double and int into each other,
            // int truncating toward zero.
            double value = 0;
            // A double holds every int32 and every float exactly, so one variable can carry all
            // three source types without loss before the target type is chosen.
            bool numeric = true;
            switch (argumentCode)
            {
            case MONO_TYPE_R4: value = *static_cast<float*>(ScriptObjectUnbox(argument)); break;
            case MONO_TYPE_R8: value = *static_cast<double*>(ScriptObjectUnbox(argument)); break;
            case MONO_TYPE_I4: value = *static_cast<int32_t*>(ScriptObjectUnbox(argument)); break;
            default: numeric = false; break;
            }
            MonoObject* converted = nullptr;
            // An int 7 for a float parameter becomes 7.0, and a double 2.9 for an int parameter
            // becomes 2 (-2.9 becomes -2). A bool for an int, or an int for a long, converts to
            // nothing here and goes on to reflection. The result is boxed because `single` and
            // `integer` are out of scope by the time of the call.
            if (numeric && code == MONO_TYPE_R8)
                converted = ScriptValueBox(mono_get_double_class(), &value);
            else if (numeric && code == MONO_TYPE_R4)
            {
                float single = (float)value;
                converted = ScriptValueBox(mono_get_single_class(), &single);
            }
            else if (numeric && code == MONO_TYPE_I4 && argumentCode != MONO_TYPE_I4)
            {
                int32_t integer = TruncateToInt(value);
                converted = ScriptValueBox(mono_get_int32_class(), &integer);
            }
            if (converted != nullptr)
                passed = ScriptObjectUnbox(converted);
        }
    }
    else if (code == MONO_TYPE_STRING)
        passed = argumentClass == mono_get_string_class() ? argument : nullptr;
    else if (code == MONO_TYPE_VALUETYPE)
        passed = argumentClass == parameterClass ? ScriptObjectUnbox(argument) : nullptr;
    else if (code == MONO_TYPE_CLASS)
        passed = mono_object_isinst(argument, parameterClass) != nullptr ? argument : nullptr;
    else if (code == MONO_TYPE_OBJECT)
        passed = argument;

    // `passed` is null when the types didn't fit, and also for parameter kinds that no branch
    // above covers, such as arrays and generic instances. Those take the reflection call below.
    if (passed != nullptr)
    {
        void* arguments[] = {passed};
        return ScriptMethodInvokeArgs(method.method, instance, arguments, exception);
    }
    // Managed reflection converts what the engine does not.
    void* arguments[] = {instance, ScriptStringNewUTF8(methodName), argument};
    return CallBuiltinStatic(kBuiltinSetupCoroutineInvokeMember, arguments, exception);
}

void* MonoBehaviour::CallMethodOrStartCoroutine(const ScriptingMethod& method, MonoObject* argument)
{
    // Instance and ID are copied before the call, since the method may destroy this behaviour.
    // They are what the log and the IsAlive test need afterwards.
    MonoObject* instance = GetInstance();
    const int instanceID = GetInstanceID();
    MonoObject* exception = nullptr;
    MonoObject* result = InvokeMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, instanceID, "");
        return nullptr;
    }
    const ScriptCoroutineSlots& coroutines = Registered<ScriptCoroutineSlots>();
    // Only a non-null result can be an enumerator, and startIfEnumerator decides whether it is
    // one. `*this` may be used there only because the instance was found alive first.
    if (result == nullptr || coroutines.startIfEnumerator == nullptr || !IsAlive(instance))
        return nullptr;
    return coroutines.startIfEnumerator(*this, result, method.method);
}

// Has the form of a delayed call, but the GUI and image callbacks use it directly too. Whichever
// caller comes first runs the start methods, and later ones find m_DidStart set and do nothing.
void MonoBehaviour::CallStartOnce(Object* object, void*)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
    if (!behaviour.m_DidStart)
        behaviour.CallStart();
}

void MonoBehaviour::CallStart()
{
    // Set before any script code runs, so that a callback raised from within Start can't start it
    // again, and a Start that throws is not repeated.
    m_DidStart = 1;
    MonoObject* instance = GetInstance();
    if (HasMethod(kSlotMainAnyReturn))
    {
        CallMethodOrStartCoroutine(m_Methods[kSlotMainAnyReturn].method, nullptr);
        if (!IsAlive(instance))
            return;
    }
    if (HasMethod(kSlotStartAnyReturn))
        CallMethodOrStartCoroutine(m_Methods[kSlotStartAnyReturn].method, nullptr);
}

// The entry for a per-frame method. It runs Start first if that is still due, so a script never
// sees an update before its Start, even if the scheduled start call has not come yet.
void MonoBehaviour::CallUpdateMethod(int slot)
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    // Until a call ran the behaviour is alive (its manager called it): the
    // instance's native pointer needs reading only after the start call.
    if (!m_DidStart)
    {
        // Start can destroy, disable or deactivate the behaviour, or change its script, so the
        // method slot and the joined state are read only after it. If Start deactivated the game
        // object, this frame's call is dropped.
        CallStart();
        if (!IsAlive(instance))
            return;
    }
    // Joined means enabled in an active game object: a deactivation leaves the
    // lists before any later member is called, so the game object itself is
    // only asked for behaviours called while not joined.
    if (m_Methods == nullptr || m_Methods[slot].method.IsNull() || (!IsJoined() && !IsGameObjectActiveInHierarchy()))
        return;
    CallNoArgs(m_Methods[slot], instance, GetInstanceID());
}

// Calls the method if the class has it and tells whether the behaviour still exists. A missing
// method or a logged throw still answers true. On false the caller must return at once without
// reading a member, as `this` may be freed.
bool MonoBehaviour::CallSlotAndSurvive(int slot)
{
    MonoObject* instance = GetInstance();
    if (HasMethod(slot))
        CallNoArgs(m_Methods[slot], instance, GetInstanceID());
    return IsAlive(instance);
}

void MonoBehaviour::RenderImageCallback(MonoBehaviour& behaviour, Object* source, Object* destination)
{
    MonoObject* instance = behaviour.GetInstance();
    if (instance == nullptr)
        return;
    // An image can be rendered before the first update, so Start is made up for here. It may
    // destroy the behaviour, hence the check before its methods are read.
    CallStartOnce(&behaviour, nullptr);
    if (!IsAlive(instance) || !behaviour.HasMethod(kSlotRenderImage))
        return;
    // A null source or destination reaches the script as null. Missing wrappers are created here,
    // before the call.
    void* arguments[] = {GetOrCreateManagedWrapper(source), GetOrCreateManagedWrapper(destination)};
    MonoObject* exception = nullptr;
    ScriptMethodInvokeArgs(behaviour.m_Methods[kSlotRenderImage].method.method, instance, arguments, &exception);
    if (exception != nullptr)
        LogManagedException(exception, behaviour.GetInstanceID(), "");
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    const ScriptAudioSlots& audio = Registered<ScriptAudioSlots>();
    if (audio.setBypass == nullptr)
        return;
    bool made = false;
    // The filter is made at the first need only, and only for a class with the audio method on an
    // active game object. Joining the lists calls this with false and leaving them with true, so a
    // disabled script stays in the chain but is bypassed.
    if (m_AudioFilter == nullptr && audio.createCustomFilter != nullptr && HasMethod(kSlotAudioFilterRead) &&
        IsGameObjectActiveInHierarchy())
    {
        m_AudioFilter = audio.createCustomFilter(*this);
        made = m_AudioFilter != nullptr;
    }
    if (m_AudioFilter != nullptr)
        audio.setBypass(m_AudioFilter, bypass);
    // A script added at run time is told apart as a filter only once its
    // script is set, after its game object heard of the new component: its
    // source and listener would never have heard of the filter.
    if (made && audio.hangCustomFilter != nullptr)
        audio.hangCustomFilter(*this);
}

// --- the life cycle

void MonoBehaviour::AwakeAfterLoad(int mode)
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // This behaviour's message interest depends on its script.
    if (gameObject != nullptr)
        gameObject->UpdateMessageMask();
    MonoObject* instance = GetInstance();
    if (instance != nullptr)
    {
        const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
        // Comes before any Awake handling. A false answer means that the script destroyed its
        // behaviour, so the base class must not be called either.
        if ((mode & kAwakeFromAnimation) != 0 && active && !CallSlotAndSurvive(kSlotDidApplyAnimationProperties))
            return;
        // Enabled and active: Awake comes from joining the lists.
        if (!(GetEnabled() && active) && !m_DidAwake)
        {
            // On an active game object a disabled behaviour gets Awake now but no OnEnable. On an
            // inactive one nothing happens yet. A ScriptableObject never counts as active, since
            // it has no game object, so it gets Awake and OnEnable right here.
            if (active || IsScriptable())
            {
                CallAwake();
                if (!IsAlive(instance))
                    return;
            }
            if (IsScriptable() && !CallSlotAndSurvive(kSlotEnable))
                return;
        }
    }
    Behaviour::AwakeAfterLoad(mode);
}

void MonoBehaviour::CallAwake()
{
    // Set even when the class has no Awake, because OnDisable and OnDestroy are sent only to
    // behaviours whose Awake stage has passed. It is set before the call so that nothing the
    // script does in Awake can start it again.
    m_DidAwake = 1;
    if (!HasMethod(kSlotAwake))
        return;
    MonoObject* instance = GetInstance();
    const bool threw = CallNoArgs(m_Methods[kSlotAwake], instance, GetInstanceID());
    // A script whose Awake threw is switched off, as its state may be half set up. JoinUpdateLists
    // notices that and leaves out OnEnable. The alive test comes first because Awake can destroy
    // the behaviour and then throw.
    if (threw && IsAlive(instance))
        ChangeEnabled(false);
}

void MonoBehaviour::ScheduleStart()
{
    // Scheduled on every join, also after the start has run, since CallStartOnce then does
    // nothing. LeaveUpdateLists cancels by the same function and object, so the two must name the
    // same pair.
    if (DelayedCallManager* calls = DelayedCallManagerInstance())
        calls->ScheduleCall(CallStartOnce, this, kStartCallDelay, nullptr, 0.0f, nullptr, kStartCallPasses);
}

void MonoBehaviour::AddToManagers()
{
    MonoScript* script = ResolveScript();
    // The execution order sorts the three update lists. The render-object and GUI lists get no
    // order from here.
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    if (HasMethod(kSlotUpdate))
        BehaviourManagerInstance().AddBehaviour(m_UpdateNode, order);
    if (HasMethod(kSlotFixedUpdate))
        FixedBehaviourManagerInstance().AddBehaviour(m_FixedUpdateNode, order);
    if (HasMethod(kSlotLateUpdate))
        LateBehaviourManagerInstance().AddBehaviour(m_LateUpdateNode, order);
    if (HasMethod(kSlotRenderObject) && Registered<ScriptCameraSlots>().appendRenderObject != nullptr)
        Registered<ScriptCameraSlots>().appendRenderObject(m_RenderObjectNode);
    if (HasMethod(kSlotGUI) && Registered<ScriptGUISlots>().linkBehaviour != nullptr)
        Registered<ScriptGUISlots>().linkBehaviour(m_GUINode);
}

// Runs when the behaviour becomes enabled on an active object: start call, lists, Awake if still
// due, OnEnable, then camera and audio hooks. Awake and OnEnable may each destroy or disable the
// behaviour, and then the remaining steps are left out.
void MonoBehaviour::JoinUpdateLists()
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    if (HasMethod(kSlotStartAnyReturn) || HasMethod(kSlotMainAnyReturn))
        ScheduleStart();
    AddToManagers();
    if (!m_DidAwake)
    {
        CallAwake();
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    if (HasMethod(kSlotEnable) && IsGameObjectActiveInHierarchy())
    {
        CallNoArgs(m_Methods[kSlotEnable], instance, GetInstanceID());
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    AttachRenderAndAudioHooks();
}

Qorta::Component* MonoBehaviour::ExactCamera() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindComponentExactClass(kClassCamera) : nullptr;
}

void MonoBehaviour::AttachRenderAndAudioHooks()
{
    const ScriptCameraSlots& cameras = Registered<ScriptCameraSlots>();
    // The method is looked for first, so only scripts with an image method pay for the camera
    // search. ExactCamera takes a component of exactly the camera class, not of one derived from
    // it.
    Qorta::Component* camera = HasMethod(kSlotRenderImage) ? ExactCamera() : nullptr;
    if (camera != nullptr && cameras.addImageFilter != nullptr)
    {
        MonoMethod* method = m_Methods[kSlotRenderImage].method.method;
        // The two attributes are read off the script's method here, once per join, so the camera
        // doesn't have to ask the managed side for every image.
        cameras.addImageFilter(*camera, *this, RenderImageCallback,
                               ScriptMethodHasAttribute(method, BuiltinClassOf(kBuiltinImageEffectTransformsToLDR)),
                               ScriptMethodHasAttribute(method, BuiltinClassOf(kBuiltinImageEffectOpaque)));
    }
    SetAudioFilterBypass(false);
}

void MonoBehaviour::LeaveUpdateLists()
{
    // Unlinked before OnDisable runs, so no per-frame call can reach the behaviour while or after
    // it is told to stop. This also happens when there is no instance.
    UnlinkNodes();
    MonoObject* instance = GetInstance();
    if (instance == nullptr)
        return;
    const ScriptCameraSlots& cameras = Registered<ScriptCameraSlots>();
    Qorta::Component* camera = HasMethod(kSlotRenderImage) ? ExactCamera() : nullptr;
    if (camera != nullptr && cameras.removeImageFilter != nullptr)
        cameras.removeImageFilter(*camera, *this, RenderImageCallback);
    // OnDisable goes only to a behaviour whose Awake stage has passed, which keeps the two in
    // pairs. After either call a false answer ends the function, as `this` may be gone.
    if (IsAlive(instance) && m_DidAwake)
    {
        if (!CallSlotAndSurvive(kSlotDisable) || !CallSlotAndSurvive(kSlotDisableInternal))
            return;
    }
    if (!IsAlive(instance))
        return;
    if (HasMethod(kSlotStartAnyReturn) || HasMethod(kSlotMainAnyReturn))
        if (DelayedCallManager* calls = DelayedCallManagerInstance())
            calls->CancelCalls(this, CallStartOnce, nullptr, nullptr);
    SetAudioFilterBypass(true);
}

void MonoBehaviour::OnDeactivate(int deactivationMode)
{
    // Coroutines end when the game object is deactivated. LeaveUpdateLists doesn't stop them, so
    // disabling only the script leaves them running as far as that function goes.
    if (Registered<ScriptCoroutineSlots>().stopAll != nullptr)
        Registered<ScriptCoroutineSlots>().stopAll(*this);
    Behaviour::OnDeactivate(deactivationMode);
}

// Runs one GUI event for the script: Start if due, event scope, managed begin, the GUI method,
// managed end. True only when the current event ends up marked as used.
bool MonoBehaviour::InvokeGUICallback(int layoutType, int skinMode)
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr || !HasMethod(kSlotGUI))
        return false;
    CallStartOnce(this, nullptr);
    if (!IsAlive(instance))
        return false;
    const ScriptGUISlots& gui = Registered<ScriptGUISlots>();
    if (gui.beginEvent != nullptr)
        gui.beginEvent(m_GUIState, GetInstanceID());
    // Read after beginEvent, which may just have created the state. State and ID are kept in
    // locals because the GUI method can destroy the behaviour, and both are needed after it.
    void* state = m_GUIState;
    const int instanceID = GetInstanceID();
    MonoObject* exception = nullptr;
    void* beginArguments[] = {&skinMode, const_cast<int*>(&instanceID), &layoutType};
    CallBuiltinStatic(kBuiltinBeginGUI, beginArguments, &exception);
    // Skipped when the managed begin threw. Either throw is then dealt with in the one block
    // below.
    if (exception == nullptr)
        ScriptMethodInvokeArgs(m_Methods[kSlotGUI].method.method, instance, nullptr, &exception);
    if (exception != nullptr)
    {
        // The managed side gets the exception first. If its method answers true, the throw was
        // meant to end the pass early and isn't logged as an error.
        MonoClass* utility = GetEngineManagedClass("GUIUtility", true);
        ScriptingMethod endFromException = ScriptClassFindMethodByName(utility, "EndGUIFromException", 1);
        bool handled = false;
        if (!endFromException.IsNull())
        {
            void* arguments[] = {exception};
            MonoObject* thrown = nullptr;
            handled = ScriptObjectIsBoxedTrue(ScriptMethodInvokeArgs(endFromException.method, nullptr, arguments, &thrown));
        }
        // The pass ends even when the GUI method destroyed its behaviour (its
        // state is gone then): otherwise the GUI depth and clips stay raised.
        if (gui.endEvent != nullptr)
            gui.endEvent(IsAlive(instance) ? state : nullptr, true);
        if (!handled)
        {
            LogManagedException(exception, instanceID, "");
            return false;
        }
        // The managed GUI ended the pass itself: the event may still count as used.
        return gui.currentEventType != nullptr && gui.currentEventType() == kGUIEventUsed;
    }
    void* endArguments[] = {&layoutType};
    CallBuiltinStatic(kBuiltinEndGUI, endArguments, &exception);
    if (gui.endEvent != nullptr)
        gui.endEvent(IsAlive(instance) ? state : nullptr, false);
    return gui.currentEventType != nullptr && gui.currentEventType() == kGUIEventUsed;
}

// --- engine messages

bool MonoBehaviour::CanHandleMessage(Object* receiver, int messageIndex, MessageData&)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    const int slot = kScriptMessageSlotCount + messageIndex;
    // The slot is compared with the cache's method count before it is read, so a message index
    // beyond the script's table gives false rather than a read past its end.
    return behaviour.GetInstance() != nullptr && behaviour.m_ScriptCache != nullptr &&
           slot < behaviour.m_ScriptCache->GetMethodCount() && behaviour.HasMethod(slot);
}

// Delivers an engine message to the script: checks for a receiver, turns the message's data into
// one managed argument, calls the method and starts a coroutine if it returned an enumerator.
void MonoBehaviour::HandleMessage(Object* receiver, int messageIndex, MessageData& data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    MonoObject* instance = behaviour.GetInstance();
    MessageData none;
    if (!CanHandleMessage(receiver, messageIndex, none))
        return;
    const MessageHandlerTable* table = MessageHandlerTableInstance();
    const MessageIdentifier message = table->MessageAt(messageIndex);
    // Disabled scripts do receive messages, except for those whose options say otherwise.
    if (!behaviour.GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabledScripts) != 0)
        return;

    const ScriptingMethod& method = behaviour.m_Methods[kScriptMessageSlotCount + messageIndex].method;
    // These are declared outside the switch because `argument` keeps the address of one of them
    // until the call is made.
    int32_t integer = 0;
    MonoBoolean boolean = 0;
    float single = 0;
    void* argument = nullptr;
    switch (message.parameterType)
    {
    case kMessageParameterNone: break;
    case kMessageParameterInt: integer = data.GetInt(); argument = &integer; break;
    case kMessageParameterBool: boolean = data.GetBool() ? 1 : 0; argument = &boolean; break;
    // Senders store the float's bits, never an integer value.
    case kMessageParameterFloat: single = data.GetFloat(); argument = &single; break;
    case kMessageParameterControllerColliderHit:
    {
        MonoObject* object = reinterpret_cast<MonoObject*>(data.scriptObject);
        MonoClass* parameterClass = mono_class_from_mono_type(ScriptMethodGetParamType(method.method, 0));
        // The object is checked against the declared parameter type before the call, since the
        // invoke itself would pass a wrong type through unchecked. A null object is let through.
        if (object != nullptr && parameterClass != nullptr && mono_object_isinst(object, parameterClass) == nullptr)
        {
            LogStringFormat(kLogModeError, 0, "%s couldn't be called because the expected parameter %s doesn't match %s.",
                            ScriptMethodGetName(method.method), ScriptClassGetName(parameterClass),
                            ScriptClassGetName(ScriptObjectGetClass(object)));
            return;
        }
        argument = object;
        break;
    }
    case kMessageParameterCollision:
    case kMessageParameterCollision2D:
    {
        // Without the physics interface there is no managed collision to hand over.
        const ScriptPhysicsSlots& physics = Registered<ScriptPhysicsSlots>();
        auto convert = message.parameterType == kMessageParameterCollision ? physics.collisionToScripting
                                                                           : physics.collision2DToScripting;
        if (convert == nullptr)
            return;
        argument = convert(reinterpret_cast<const void*>(data.data));
        break;
    }
    // What remains carries an engine object, handed over as its managed wrapper. A null object
    // gives a null argument.
    default: argument = GetOrCreateManagedWrapper(data.GetObject()); break;
    }

    void* arguments[] = {argument};
    // A script may declare the method without the parameter, for example a collision message that
    // ignores the collision. It is then called with no arguments at all.
    const bool takesArgument = ScriptMethodGetParamCount(method.method) > 0;
    MonoObject* exception = nullptr;
    MonoObject* result = ScriptMethodInvokeArgs(method.method, instance, takesArgument ? arguments : nullptr, &exception);
    if (exception != nullptr)
    {
        // The ID comes from the instance's own field, because the behaviour may have been
        // destroyed by the call that threw.
        LogManagedException(exception, ScriptObjectInstanceIDField(instance), "");
        return;
    }
    const ScriptCoroutineSlots& coroutines = Registered<ScriptCoroutineSlots>();
    if (result != nullptr && coroutines.startIfEnumerator != nullptr && IsAlive(instance))
        coroutines.startIfEnumerator(behaviour, result, method.method);
}

// Tells which groups of engine messages the script has methods for. A class with OnCollisionEnter
// and OnWillRenderObject gives 2 | 16 = 18. Enter and exit share a bit, stay has its own, and the
// three 2D collision messages share one. No instance gives 0.
uint32_t MonoBehaviour::MessageInterestMask()
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return 0;
    auto has = [this](const MessageIdentifier& message) {
        const int slot = MessageSlot(message);
        return slot >= 0 && slot < m_ScriptCache->GetMethodCount() && HasMethod(slot);
    };
    uint32_t mask = 0;
    if (has(kOnCollisionEnter) || has(kOnCollisionExit))
        mask |= 2;
    if (has(kOnCollisionStay))
        mask |= 1;
    if (has(kOnWillRenderObject))
        mask |= 16;
    if (has(kAnimatorMove))
        mask |= 64;
    if (has(kAnimatorIK))
        mask |= 128;
    if (has(kOnCollisionEnter2D) || has(kOnCollisionExit2D) || has(kOnCollisionStay2D))
        mask |= 256;
    return mask;
}

// --- destruction

void MonoBehaviour::WillDestroyGameObject()
{
    // The flag is never cleared again here, so a script that destroys its object from within these
    // last messages ends in this error instead of a second round of them.
    if (m_IsDestroying)
    {
        LogString(kLogModeError, "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                  GetInstanceID());
        return;
    }
    m_IsDestroying = 1;
    MonoObject* instance = GetInstance();
    if (instance == nullptr || !m_DidAwake)
        return;
    // A ScriptableObject isn't on the update lists, so its OnDisable is sent here. Other
    // behaviours get theirs from LeaveUpdateLists. OnDestroy comes last, and only if Awake ran and
    // the object survived OnDisable.
    if (IsScriptable() && (!CallSlotAndSurvive(kSlotDisable) || !CallSlotAndSurvive(kSlotDisableInternal)))
        return;
    CallSlotAndSurvive(kSlotDestroy);
}

// The answer tells whether the object can still be used: false when a message destroyed it, true
// when there was nothing to call. After a false from the first message the second isn't sent.
bool MonoBehaviour::DisableScriptableObject()
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr || ResolveScript() == nullptr)
        return true;
    if (IsScriptable())
    {
        if (!CallSlotAndSurvive(kSlotDisable))
            return false;
        CallSlotAndSurvive(kSlotDisableInternal);
    }
    return IsAlive(instance);
}

// --- stored form

template<class TransferFunction>
void MonoBehaviour::TransferOwnFields(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        // Read into a local, not into m_Script: SetScriptReference compares the two, and reading
        // straight into the member would make them equal, so no instance would be built. It comes
        // last because it runs the script's constructor.
        PPtr<MonoScript> script;
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(m_Name, "m_Name");
        transfer.AlignTo4();
        SetScriptReference(script.GetInstanceID(), nullptr);
    }
    else if constexpr (TransferFunction::kIsRemapping)
    {
        // The copy lets a changed ID be noticed, and only then is the instance rebuilt. An ID that
        // stays the same leaves the instance and its field values alone.
        PPtr<MonoScript> script = m_Script;
        transfer.Transfer(script, "m_Script");
        // A remap that writes back hands in a new ID.
        if (script.GetInstanceID() != m_Script.GetInstanceID())
            SetScriptReference(script.GetInstanceID(), nullptr);
    }
    else
    {
        // Must name the same fields in the same order and with the same alignment as the reading
        // branch, or the script's own fields that follow would be read from the wrong place.
        transfer.Transfer(m_Script, "m_Script");
        transfer.Transfer(m_Name, "m_Name");
        transfer.AlignTo4();
    }
}

void MonoBehaviour::SerializeWrite(BinaryWriteTransfer& transfer)
{
    // The engine's fields come first and the script's after them, in all four Serialize methods.
    // Without an instance only the engine's part is written.
    TransferOwnFields(transfer);
    if (GetInstance() != nullptr && Registered<ScriptFieldTransferSlots>().write != nullptr)
        Registered<ScriptFieldTransferSlots>().write(transfer, GetInstance(), CachedScriptClass(), m_ScriptCache);
}

void MonoBehaviour::SerializeRead(BinaryReadTransfer& transfer)
{
    // This builds the instance from the script reference, so GetInstance has to be asked after it.
    // If the script can't be resolved, the script's fields are left unread.
    TransferOwnFields(transfer);
    if (GetInstance() != nullptr && Registered<ScriptFieldTransferSlots>().read != nullptr)
        Registered<ScriptFieldTransferSlots>().read(transfer, GetInstance(), CachedScriptClass(), m_ScriptCache);
}

void MonoBehaviour::SerializeRemapReferences(ReferenceRemapTransfer& transfer)
{
    TransferOwnFields(transfer);
    if (GetInstance() != nullptr && Registered<ScriptFieldTransferSlots>().remap != nullptr)
        Registered<ScriptFieldTransferSlots>().remap(transfer, GetInstance(), CachedScriptClass(), m_ScriptCache);
}

void MonoBehaviour::SerializeTypeTree(LayoutTransfer& transfer)
{
    // The script's fields are described inside the same base node as the engine's, so the node is
    // closed only after both.
    transfer.BeginField("Base", "MonoBehaviour", this, 0);
    TransferOwnFields(transfer);
    if (GetInstance() != nullptr && Registered<ScriptFieldTransferSlots>().layout != nullptr)
        Registered<ScriptFieldTransferSlots>().layout(transfer, GetInstance(), CachedScriptClass(), m_ScriptCache);
    transfer.EndField();
}

// --- registration

Object* MonoBehaviour::Produce(MemoryLabel label, int creationMode) { return ProduceObject<MonoBehaviour>(label, creationMode); }

void MonoBehaviour::RegisterClass()
{
    RegisterClassWithBase(kClassMonoBehaviour, kClassBehaviour, Behaviour::RegisterClass, "MonoBehaviour",
                          sizeof(MonoBehaviour), Produce, false);
}

// Connects scripts to the rest of the engine: message handling for every message, renamed fields
// of stored data, and the slots through which other code reaches behaviours. CleanupClass empties
// both slot tables again, so users must test a slot for null before they call it.
void MonoBehaviour::InitializeClass()
{
    RegisterAllMessagesHandler(kClassMonoBehaviour, HandleMessage, CanHandleMessage);
    RegisterFieldRename("GUISkin", "customStyles", "m_CustomStyles");
    RegisterFieldRename("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    RegisterMonoBehaviourPropertyBinding();
    Registered<MonoBehaviourSlots>() = kBehaviourSlots;
    Registered<ScriptBehaviourSlots>() = {ScriptOrderOf, AdoptScript};
    InstallMonoBehaviourComponentHooks();
    InstallCoroutines();
    InstallScriptFieldSerialization();
    InstallScriptUpdateDispatch();
}

void MonoBehaviour::CleanupClass()
{
    UnregisterMonoBehaviourPropertyBinding();
    Registered<MonoBehaviourSlots>() = {};
    Registered<ScriptBehaviourSlots>() = {};
    RemoveMonoBehaviourComponentHooks();
    RemoveScriptFieldSerialization();
    RemoveScriptUpdateDispatch();
}

void RegisterClass_MonoBehaviour()
{
    RegisterClassCallbacks(kClassMonoBehaviour, MonoBehaviour::RegisterClass, MonoBehaviour::InitializeClass, nullptr,
                           MonoBehaviour::CleanupClass);
}
