// What adding and removing components ask of script behaviours: the script's
// state, single inclusion and required components (answered by the engine
// assembly's AttributeHelperEngine), attaching the script to a new behaviour,
// and the scripts that depend on a component about to go.
#include "runtime/core/log/Log.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/scene/gameobject/ComponentScriptHooks.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <cstring>
#include <strings.h>

namespace
{
// Answers the scene code's questions about script components through one table of functions, which
// the install call sets and the remove call clears. On adding, CollectScriptRequirements checks
// the script's state, then single inclusion, then passes requirements that are still unmet to the
// caller's collect function; AttachScript binds the class once the component exists. On removal,
// AppendScriptDependent names the scripts that would lose a required component. Classes cross the
// table as ScriptingClass and are used as MonoClass inside, so both casts only change the
// pointer's type.
MonoClass* AsMonoClass(ScriptingClass* klass) { return reinterpret_cast<MonoClass*>(klass); }
ScriptingClass* AsScriptingClass(MonoClass* klass) { return reinterpret_cast<ScriptingClass*>(klass); }

// A static method of AttributeHelperEngine on a class's type object; a
// managed exception counts as no answer.
MonoObject* AskAttributeHelper(BuiltinMethod entry, MonoClass* klass)
{
    // The manager is tested before its builtins are read, so the hooks can be called while no
    // manager exists. A null answer from here is read by CollectScriptRequirements as no ban on a
    // second inclusion.
    MonoManager* manager = MonoManagerPointer();
    if (manager == nullptr || klass == nullptr || manager->GetBuiltins().Method(entry).IsNull())
        return nullptr;
    // The helper takes one argument, the type object of the class, and is static, hence the null
    // instance in the call.
    void* arguments[] = {ScriptClassGetTypeObject(klass)};
    MonoObject* exception = nullptr;
    MonoObject* result = ScriptMethodInvokeArgs(manager->GetBuiltins().Method(entry).method, nullptr, arguments, &exception);
    return exception != nullptr ? nullptr : result;
}

// The managed class a component stands for: its script's class, else the
// engine's managed class of its class ID.
MonoClass* ManagedClassOfComponent(ClassID classID, Qorta::Component* component)
{
    // The class ID says only that a component is some MonoBehaviour, so the exact class has to
    // come from the behaviour itself. Without a script class the answer is null, which
    // IsClassOrDerived treats as no match.
    if (Object::IsDerivedFromClassID(classID, kClassMonoBehaviour))
    {
        MonoBehaviour* behaviour = AsMonoBehaviour(component);
        return behaviour != nullptr ? behaviour->CachedScriptClass() : nullptr;
    }
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->BuiltinClassAt(classID) : nullptr;
}

// Null on either side answers false, so callers can pass unresolved classes without a test of
// their own. A class counts as its own base.
bool IsClassOrDerived(MonoClass* klass, MonoClass* base)
{
    return klass != nullptr && base != nullptr && (klass == base || ScriptClassIsSubclassOf(klass, base));
}

// Returns a format string with exactly one %s for the script's name; a new message must keep that,
// because the caller formats it with a single argument. The order decides which reason wins: a
// missing class is reported even for an editor script, and the editor folder comes before the type
// of the class.
const char* ScriptStateError(int code, bool isEditorScript)
{
    if (code == kScriptTypeClassDoesNotExist)
        return "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!";
    if (isEditorScript)
        return "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be outside the "
               "'Editor' folder.";
    switch (code)
    {
    case kScriptTypeInterface: return "Can't add script behaviour %s. The script can't be an interface!";
    case kScriptTypeAbstract: return "Can't add script behaviour %s. The script class can't be abstract!";
    case kScriptTypeNotInitialized:
        return "Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.";
    case kScriptTypeGeneric: return "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
    default: return "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
    }
}

// Answers 1 to go on and 0 to refuse the add, with the reason in error. This function never
// appends to the lists itself; they change only through collect, which is called for a requirement
// that is neither pending nor present. Without a class or a manager there is nothing to check, and
// the answer is 1.
int CollectScriptRequirements(Qorta::GameObject& gameObject, ScriptingClass* scriptClass, AddComponentLists& lists,
                              EngineString& error,
                              int (*collect)(Qorta::GameObject&, ClassID, ScriptingClass*, AddComponentLists&, EngineString&))
{
    MonoClass* klass = AsMonoClass(scriptClass);
    MonoManager* manager = MonoManagerPointer();
    if (klass == nullptr || manager == nullptr)
        return 1;
    // A class for which the manager finds no MonoScript skips the state check and goes by its
    // managed name.
    MonoScript* script = manager->FindScriptByClass(klass);
    if (script != nullptr && script->GetScriptType() != kScriptTypeMonoBehaviour)
    {
        error = FormatToString(ScriptStateError(script->GetScriptType(), script->IsEditorScript()), script->GetObjectName());
        return 0;
    }

    const char* ownName = script != nullptr ? script->GetScriptClassName().c_str() : ScriptClassGetName(klass);
    MonoObject* single = AskAttributeHelper(kBuiltinGetParentTypeDisallowingMultipleInclusion, klass);
    // The class returned may be a base of the one being added. Say Base carries the ban and A and
    // B derive from it: adding B to an object that holds A finds A derived from Base and refuses.
    if (MonoClass* disallowing = single != nullptr ? ScriptTypeObjectGetClass(single) : nullptr)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!Object::IsDerivedFromClassID(gameObject.ComponentClassIDAtIndex(i), kClassMonoBehaviour))
                continue;
            MonoClass* existing = ManagedClassOfComponent(kClassMonoBehaviour, gameObject.ComponentAtIndex(i));
            if (!IsClassOrDerived(existing, disallowing))
                continue;
            error = FormatToString("Can't add '%s' to %s because a '%s' is already added to the game object!", ownName,
                                   gameObject.GetObjectName(), ScriptClassGetName(existing));
            // The extra line explains a clash through a base class. In the case of A and B the
            // first line names A and this one names Base; when the existing component is Base
            // itself, the first line is enough.
            if (existing != disallowing)
                error += FormatToString("\nA GameObject can only contain one '%s' component", ScriptClassGetName(disallowing));
            return 0;
        }
    }

    // Unlike the check above, the requirements also look at what is pending, since one add can
    // bring in several components.
    MonoArray* required = reinterpret_cast<MonoArray*>(AskAttributeHelper(kBuiltinGetRequiredComponents, klass));
    for (int i = 0; i < ScriptArrayLength(required); ++i)
    {
        MonoObject* type = ScriptArrayGetObject(required, i);
        MonoClass* requiredClass = type != nullptr ? ScriptTypeObjectGetClass(type) : nullptr;
        if (requiredClass == nullptr)
            continue;
        bool present = false;
        // A pending entry without a script class is an engine component, so its managed class
        // comes from its class ID. A subclass of the required class is good enough. The loop ends
        // before collect is called, so collect may grow the list without disturbing the iteration.
        for (const ComponentToAdd& pending : lists.pending)
            present = present || IsClassOrDerived(pending.scriptClass != nullptr ? AsMonoClass(pending.scriptClass)
                                                                                 : manager->BuiltinClassAt(pending.classID),
                                                  requiredClass);
        // The object's own components are searched only when nothing pending matched.
        for (int c = 0; c < gameObject.GetComponentCount() && !present; ++c)
            present = IsClassOrDerived(ManagedClassOfComponent(gameObject.ComponentClassIDAtIndex(c), gameObject.ComponentAtIndex(c)),
                                       requiredClass);
        if (present)
            continue;
        // The namespace is compared without regard to case. A class from any other namespace gets
        // kClassIDNone and is looked up as a script instead.
        ClassID engineClass = strcasecmp(ScriptClassGetNamespace(requiredClass), "QortaEngine") == 0
                                  ? Object::ClassIDForName(ScriptClassGetName(requiredClass))
                                  : kClassIDNone;
        // An engine class that is not a component cannot be added by class ID, so it too falls
        // through to the script lookup.
        if (engineClass != kClassIDNone && Object::IsDerivedFromClassID(engineClass, kClassComponent))
        {
            // A failed collect has the whole add refused, with whatever error text it left.
            if (!collect(gameObject, engineClass, nullptr, lists, error))
                return 0;
            continue;
        }
        MonoScript* requiredScript = manager->FindScriptByClass(requiredClass);
        // A required class without a MonoScript is passed over with no error, and the remaining
        // requirements are still handled.
        if (requiredScript == nullptr)
            continue;
        if (!collect(gameObject, kClassMonoBehaviour, AsScriptingClass(requiredScript->GetClass()), lists, error))
            return 0;
    }
    return 1;
}

// The component must already be a MonoBehaviour, because the static_cast does not check it. False
// means that the component did not survive the attachment.
bool AttachScript(Qorta::Component& component, ScriptingClass* scriptClass, EngineString&)
{
    // The ID is read first because attaching the script may destroy the component. Afterwards only
    // its address is compared with what the ID now finds, so a dead object is never dereferenced.
    const int instanceID = component.GetInstanceID();
    static_cast<MonoBehaviour&>(component).SetScriptFromClass(AsMonoClass(scriptClass), nullptr);
    return Object::InstanceIDToObjectNoLock(instanceID) == &component;
}

// Looks at one component per call, so the caller goes through the object's components. Engine
// components and the removed component itself add nothing.
void AppendScriptDependent(Qorta::GameObject& gameObject, Qorta::Component& component, Qorta::Component& removed,
                           std::vector<EngineString>& dependents)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(&component);
    if (behaviour == nullptr || &component == &removed)
        return;
    MonoArray* required = reinterpret_cast<MonoArray*>(AskAttributeHelper(kBuiltinGetRequiredComponents, behaviour->CachedScriptClass()));
    MonoClass* removedClass = ManagedClassOfComponent(removed.GetClassID(), &removed);
    for (int i = 0; i < ScriptArrayLength(required); ++i)
    {
        MonoObject* type = ScriptArrayGetObject(required, i);
        MonoClass* requiredClass = type != nullptr ? ScriptTypeObjectGetClass(type) : nullptr;
        // Only requirements that the removed component satisfies matter. A null required class
        // fails this test as well, so it needs no check of its own.
        if (!IsClassOrDerived(removedClass, requiredClass))
            continue;
        bool standIn = false;
        for (int c = 0; c < gameObject.GetComponentCount() && !standIn; ++c)
        {
            Qorta::Component* other = gameObject.ComponentAtIndex(c);
            standIn = other != &removed && other != &component &&
                      IsClassOrDerived(ManagedClassOfComponent(gameObject.ComponentClassIDAtIndex(c), other), requiredClass);
        }
        if (!standIn)
            dependents.push_back(EngineString(ScriptClassGetName(behaviour->CachedScriptClass())) + " (Script)");
    }
}

// Null stands both for an engine component and for a behaviour that has no script class.
ScriptingClass* ScriptClassOf(Qorta::Component& component)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(&component);
    return behaviour != nullptr ? AsScriptingClass(behaviour->CachedScriptClass()) : nullptr;
}

const char* ScriptNameText(Qorta::Component& component)
{
    // The destroy message reads it before the next call on this thread.
    thread_local EngineString text;
    MonoBehaviour* behaviour = AsMonoBehaviour(&component);
    // Each call overwrites the text of the last one on the same thread, so a caller that needs two
    // names at once must copy the first. A component that is not a script gives an empty string.
    text = behaviour != nullptr ? behaviour->ScriptNameText() : EngineString();
    return text.c_str();
}

bool IsBeingDestroyed(Qorta::Component& component)
{
    MonoBehaviour* behaviour = AsMonoBehaviour(&component);
    return behaviour != nullptr && behaviour->IsDestroying();
}

// The manager's scripts come first, and the builtin lookup is tried only for a name they do not
// have. A null or empty name never reaches that lookup.
ScriptingClass* ScriptClassForName(const char* className)
{
    MonoManager* manager = MonoManagerPointer();
    MonoScript* script = manager != nullptr ? manager->FindScriptByClassName(className) : nullptr;
    if (script == nullptr && className != nullptr && *className != '\0')
        if (Object* (*builtin)(const char*) = Registered<MonoBehaviourSlots>().BuiltinScriptNamed)
        {
            Object* stored = builtin(className);
            // The class ID is checked before the cast, so a builtin object of another type under
            // the same name is ignored and the answer stays null.
            if (stored != nullptr && stored->GetClassID() == kClassMonoScript)
                script = static_cast<MonoScript*>(stored);
        }
    return script != nullptr ? AsScriptingClass(script->GetClass()) : nullptr;
}

// The entries are matched to the record's fields by position, so their order must follow
// ComponentScriptHooks. The table has static storage, so its address stays valid while it is
// installed.
const ComponentScriptHooks kHooks = {CollectScriptRequirements, AttachScript, AppendScriptDependent, ScriptClassOf,
                                     ScriptNameText, IsBeingDestroyed, ScriptClassForName};
} // namespace

void InstallMonoBehaviourComponentHooks() { SetComponentScriptHooks(&kHooks); }
void RemoveMonoBehaviourComponentHooks() { SetComponentScriptHooks(nullptr); }
