// Field tables per class and per script class, and the binding, reading and
// writing of animator curves through them.
#include "runtime/animation/animator/GenericCurveBinding.h"

#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/scripting/ComponentSearches.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/serialize/StreamHashes.h"
#include "runtime/transfer/TypeTree.h"

#include <mono/metadata/object.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{
// Binds an animation curve to one live value and then reads or writes that value with no further
// search. The two bind functions choose a route by custom type first and by class second. The
// field routes flatten an object's type tree into a table of path hashes sorted for binary search,
// and share most of those tables through one process-wide cache. A successful field bind leaves an
// address inside the live object in the CurveTarget, so the target is good only as long as that
// object. The get and set functions switch on the bound kind, and kinds they don't list go to the
// custom binding.
constexpr uint32_t kMetaNotAnimatable = 0x800000;
constexpr uint32_t kMetaIntegerShownAsBool = 0x100;
constexpr int kAwakeAfterAnimationWrite = 16;
constexpr uint16_t kAnimatorClassID = 95;

// One field that a curve can drive, stored as an offset so that a table built from one object
// serves others with the same layout.
struct PropertyEntry
{
    // Finished CRC-32 of the dot-joined field path, compared directly with a binding's attribute.
    uint32_t hash;
    // Counted from the component itself, or from the managed instance for a script field.
    int32_t offset;
    int kind;
    int classID; // the accepted class of an object-reference field, else -1
};

// Must stay sorted by hash, because BindFromTable searches it with lower_bound.
typedef std::vector<PropertyEntry> PropertyTable;

struct PropertyTables
{
    // Keyed by the component's own class: a curve naming a base class binds
    // components of several derived classes, whose fields sit at different
    // offsets.
    std::map<int, std::unique_ptr<PropertyTable>> classes;
    // Keyed by the class of the live managed instance, not by the script that the curve names.
    std::map<MonoClass*, std::unique_ptr<PropertyTable>> scripts;
};

// Null until the first field bind needs a cached table, and null again after
// ReleaseCurvePropertyTables.
PropertyTables* gPropertyTables = nullptr;

PropertyTables& Tables()
{
    if (gPropertyTables == nullptr)
        gPropertyTables = new PropertyTables();
    return *gPropertyTables;
}

// Hands over the release function during static initialization. No startup function is passed,
// since Tables() creates the cache on demand.
void* gPropertyTablesHook = AddStartupShutdownHook(&gPropertyTablesHook, nullptr, ReleaseCurvePropertyTables, 0);

uint32_t IsActiveHash()
{
    // Hashed the same way as a top-level field in CollectPropertyEntries: the register starts at
    // all ones and is inverted at the end. The 10 is the length of the name without its
    // terminator.
    static const uint32_t hash = ~Crc32Update(0xFFFFFFFFu, "m_IsActive", 10);
    return hash;
}

// Curves carry flags as floats, so a small band around zero counts as off: 0.0005 is off, 0.5 and
// -1 are on. NaN fails both comparisons and is off.
bool FlagOn(float value) { return value < -0.001f || value > 0.001f; }

int AnimatableValueKind(const TypeTree& node)
{
    // This refuses the node alone. CollectPropertyEntries still descends into its children, which
    // are judged by their own flags.
    if ((node.m_MetaFlag & kMetaNotAnimatable) != 0)
        return kCurveTargetUnbound;
    if (node.m_Type == "float")
        return kCurveTargetFloatField;
    // A byte counts as a flag only when its meta flag says so; a plain UInt8 stays unbound, like
    // the other integer types.
    if (node.m_Type == "bool" || (node.m_Type == "UInt8" && (node.m_MetaFlag & kMetaIntegerShownAsBool) != 0))
        return kCurveTargetBoolField;
    return kCurveTargetUnbound;
}

// The script object whose layout is being walked. Its start and size bound the memory in which a
// field may lie.
struct ManagedInstance
{
    MonoObject* instance = nullptr;
    MonoClass* klass = nullptr;
    uintptr_t start = 0;
    uintptr_t size = 0;
};

// pathRegister is the running CRC register of the dot-joined path above the
// node; topLevel marks the fields directly below the root.
void CollectPropertyEntries(const TypeTree& node, const ManagedInstance* managed, uint32_t pathRegister, bool topLevel,
                            PropertyTable& out)
{
    const char* name = node.m_Name.c_str();
    // Continuing the parent's register gives the hash of the whole path without joining strings: a
    // field x inside pos hashes as "pos.x". Top-level fields start afresh and get no leading dot.
    uint32_t state = topLevel ? 0xFFFFFFFFu : Crc32Update(pathRegister, ".", 1);
    state = Crc32Update(state, name, std::strlen(name));
    // Only the stored hash is inverted. The children need the raw register in state to carry on
    // from.
    const uint32_t hash = ~state;
    const int kind = AnimatableValueKind(node);
    if (managed == nullptr)
    {
        // An offset of -1 marks a node without a fixed place in the object, so no entry could
        // address it.
        if (kind != kCurveTargetUnbound && node.m_ByteOffset != -1)
            out.push_back({ hash, node.m_ByteOffset, kind, -1 });
    }
    else if (kind != kCurveTargetUnbound)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(node.m_DirectPtr);
        // Values held outside the instance's own memory are dropped, since their distance from it
        // would mean nothing for another instance. With start 0x1000 and size 0x40, address 0x1018
        // gives offset 0x18 and 0x1040 is refused. Testing the lower bound first keeps the
        // unsigned subtraction from wrapping.
        if (node.m_DirectPtr != nullptr && address >= managed->start && address - managed->start < managed->size)
            out.push_back({ hash, (int32_t)(address - managed->start), kind, -1 });
    }
    else if (topLevel)
    {
        // Object references are looked up by name in the script class, which works only for its
        // direct fields; a reference nested in another field gets no entry.
        MonoClassField* field = ScriptClassGetFieldFromName(managed->klass, name);
        MonoClass* fieldClass = field != nullptr ? ScriptFieldGetTypeClass(field) : nullptr;
        if (fieldClass != nullptr && !ScriptClassIsValueType(fieldClass))
        {
            const int classID = ManagedClassToClassId(fieldClass);
            // Fields whose class maps to no usable class ID are left out, and so are fields typed
            // as a script class.
            if (classID != -1 && classID != 0 && classID != kClassMonoBehaviour)
                out.push_back({ hash, ScriptFieldGetOffset(field), kCurveTargetObjectReferenceField, classID });
        }
    }
    for (const TypeTree& child : node.m_Children)
        CollectPropertyEntries(child, managed, state, false, out);
}

std::unique_ptr<PropertyTable> BuildPropertyTable(Object& object, const ManagedInstance* managed)
{
    TypeTree layout;
    BuildObjectLayout(object, layout, 0);
    auto table = std::make_unique<PropertyTable>();
    // The root adds nothing to the path, so the walk starts at its children.
    for (const TypeTree& child : layout.m_Children)
        CollectPropertyEntries(child, managed, 0xFFFFFFFFu, true, *table);
    std::sort(table->begin(), table->end(), [](const PropertyEntry& a, const PropertyEntry& b) { return a.hash < b.hash; });
    return table;
}

int BindFromTable(const PropertyTable& table, const GenericBinding& binding, Object& targetObject, uintptr_t base,
                  CurveTarget& target)
{
    auto found = std::lower_bound(table.begin(), table.end(), binding.attribute,
                                  [](const PropertyEntry& e, uint32_t hash) { return e.hash < hash; });
    // lower_bound yields the first hash that is not smaller, which may belong to another field, so
    // equality needs its own test.
    if (found == table.end() || found->hash != binding.attribute)
        return kBindingFailed;
    // The curve's type has to match the field's: a float curve on a reference field fails, and so
    // does the reverse. For a reference the result is the accepted class ID instead of a value
    // kind.
    int result = kBindingFailed;
    if (binding.isObjectReference == 0 && found->kind == kCurveTargetBoolField)
        result = kBoundValueBool;
    else if (binding.isObjectReference == 0 && found->kind == kCurveTargetFloatField)
        result = kBoundValueFloat;
    else if (binding.isObjectReference != 0 && found->kind == kCurveTargetObjectReferenceField)
        result = found->classID;
    if (result == kBindingFailed)
        return kBindingFailed;
    // Nothing is written to the target before this point, so a failed bind leaves it as the caller
    // prepared it.
    target.targetAddress = base + (uintptr_t)found->offset;
    target.boundKind = found->kind;
    target.targetObject = &targetObject;
    target.referenceClassID = found->kind == kCurveTargetObjectReferenceField ? found->classID : 0;
    return result;
}

MonoScript* ScriptOf(const GenericBinding& binding)
{
    // A zero script ID gives null, and the component search then receives a null script.
    return binding.script != 0 ? AsMonoScript(PPtrResolve(binding.script)) : nullptr;
}

Object* FindTargetComponent(Qorta::GameObject& gameObject, const GenericBinding& binding)
{
    // All scripts share one class ID, so the script is needed to tell them apart. Other classes
    // also match through a base class.
    if (binding.classID == kClassMonoBehaviour)
        return FindComponentOfClassOrScript(gameObject, kClassMonoBehaviour, ScriptOf(binding));
    return gameObject.FindComponentDerivedFrom(binding.classID);
}

int BindThroughCustomBinding(AnimationBindingRegistry& registry, const GenericBinding& binding, Transform& transform,
                             CurveTarget& target)
{
    IAnimationBinding* custom = registry.GetBinding(binding.customType);
    Qorta::GameObject* gameObject = transform.GetGameObjectPtr();
    Object* component = custom != nullptr && gameObject != nullptr ? FindTargetComponent(*gameObject, binding) : nullptr;
    if (component == nullptr)
        return kBindingFailed;
    // Resolve works on a scratch target, so one that fails halfway cannot leave a partly filled
    // target with the caller.
    CurveTarget scratch;
    scratch.boundKind = binding.customType;
    scratch.customBinding = custom;
    scratch.targetObject = component;
    const int result = custom->Resolve(*component, binding, scratch);
    if (result != kBindingFailed)
        target = scratch;
    return result;
}

int BindScriptField(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    Qorta::GameObject* gameObject = transform.GetGameObjectPtr();
    Object* component =
        gameObject != nullptr ? FindComponentOfClassOrScript(*gameObject, kClassMonoBehaviour, ScriptOf(binding)) : nullptr;
    MonoBehaviour* behaviour = AsMonoBehaviour(component);
    // A behaviour without a managed object has no fields to address, and the bind fails.
    MonoObject* instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
    MonoClass* klass = instance != nullptr ? ScriptObjectGetClass(instance) : nullptr;
    if (klass == nullptr)
        return kBindingFailed;
    // The lookup inserts an empty slot for a new class, and the reference lets the code below fill
    // it in place.
    std::unique_ptr<PropertyTable>& table = Tables().scripts[klass];
    if (table == nullptr)
    {
        ManagedInstance managed;
        managed.instance = instance;
        managed.klass = klass;
        managed.start = reinterpret_cast<uintptr_t>(instance);
        // Clamped because a negative size would become a huge unsigned one and let every higher
        // address pass the range test.
        managed.size = (uintptr_t)std::max(ScriptClassGetInstanceSize(klass), 0);
        table = BuildPropertyTable(*behaviour, &managed);
    }
    return BindFromTable(*table, binding, *behaviour, reinterpret_cast<uintptr_t>(instance), target);
}

int BindNativeField(const GenericBinding& binding, Transform& transform, CurveTarget& target)
{
    Qorta::GameObject* gameObject = transform.GetGameObjectPtr();
    Object* component = gameObject != nullptr ? gameObject->FindComponentDerivedFrom(binding.classID) : nullptr;
    if (component == nullptr)
        return kBindingFailed;
    if (component->HasPerInstanceLayout())
    {
        // Its fields depend on the instance: no table describes its class.
        std::unique_ptr<PropertyTable> own = BuildPropertyTable(*component, nullptr);
        // The target keeps an address inside the component and nothing from the table, so the
        // table can be dropped on return.
        return BindFromTable(*own, binding, *component, reinterpret_cast<uintptr_t>(component), target);
    }
    std::unique_ptr<PropertyTable>& table = Tables().classes[component->GetClassID()];
    if (table == nullptr)
        table = BuildPropertyTable(*component, nullptr);
    return BindFromTable(*table, binding, *component, reinterpret_cast<uintptr_t>(component), target);
}
} // namespace

void ReleaseCurvePropertyTables()
{
    // Targets already bound hold no pointer into the tables and are unaffected; the next bind that
    // needs a table builds it again.
    delete gPropertyTables;
    gPropertyTables = nullptr;
}

int BindFloatCurve(AnimationBindingRegistry& registry, const GenericBinding& binding, Transform& transform,
                   CurveTarget& target)
{
    // The custom type is tested before the class, so a custom binding also takes precedence for
    // scripts and game objects.
    if (binding.customType != 0)
        return BindThroughCustomBinding(registry, binding, transform, target);
    if (binding.classID == kClassMonoBehaviour)
        return BindScriptField(binding, transform, target);
    // Succeeds without filling in the target.
    if (binding.classID == kAnimatorClassID)
        return kBoundValueFloat; // animator parameters: the controller reads them from the values
    if (binding.classID != kClassGameObject)
        return BindNativeField(binding, transform, target);
    // The animated object's own game object cannot be switched off by its curves.
    if (binding.attribute != IsActiveHash() || binding.path == 0 || transform.GetGameObjectPtr() == nullptr)
        return kBindingFailed;
    // The active state is read and set through the game object's methods, so there is no address
    // to keep.
    target.targetAddress = 0;
    target.boundKind = kCurveTargetGameObjectActive;
    target.targetObject = transform.GetGameObjectPtr();
    return kBoundValueBool;
}

int BindObjectReferenceCurve(AnimationBindingRegistry& registry, const GenericBinding& binding, Transform& transform,
                             CurveTarget& target)
{
    if (binding.customType != 0)
        return BindThroughCustomBinding(registry, binding, transform, target);
    if (binding.classID == kClassMonoBehaviour)
        return BindScriptField(binding, transform, target);
    // Tables of native classes contain only float and bool fields, so a native reference can be
    // bound only through a custom binding.
    return kBindingFailed;
}

float GetBoundFloatValue(const CurveTarget& target)
{
    switch (target.boundKind)
    {
    case kCurveTargetGameObjectActive:
        return static_cast<Qorta::GameObject*>(target.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    case kCurveTargetBoolField:
        return *reinterpret_cast<const uint8_t*>(target.targetAddress) != 0 ? 1.0f : 0.0f;
    case kCurveTargetFloatField:
        return *reinterpret_cast<const float*>(target.targetAddress);
    default:
        // An unbound target has no custom binding and reads as 0.
        return target.customBinding != nullptr ? target.customBinding->ReadFloat(target) : 0.0f;
    }
}

bool SetBoundFloatValue(const CurveTarget& target, float value)
{
    switch (target.boundKind)
    {
    case kCurveTargetGameObjectActive:
        static_cast<Qorta::GameObject*>(target.targetObject)->SetActive(FlagOn(value));
        return false;
    case kCurveTargetBoolField:
    {
        uint8_t& stored = *reinterpret_cast<uint8_t*>(target.targetAddress);
        // The byte is normalized to 0 or 1, so a stored 2 written with 1.0 counts as changed.
        const uint8_t written = FlagOn(value) ? 1 : 0;
        const bool changed = stored != written;
        stored = written;
        return changed;
    }
    case kCurveTargetFloatField:
    {
        float& stored = *reinterpret_cast<float*>(target.targetAddress);
        // (a NaN on either side compares unequal: it counts as a change)
        const bool changed = !(stored == value);
        // Stored even when equal: writing -0.0 over 0.0 reports no change but still replaces the
        // sign.
        stored = value;
        return changed;
    }
    default:
        if (target.customBinding != nullptr)
            target.customBinding->WriteFloat(target, value);
        return false;
    }
}

int GetBoundObjectReference(const CurveTarget& target)
{
    if (target.boundKind == kCurveTargetObjectReferenceField)
    {
        MonoObject* held = *reinterpret_cast<MonoObject* const*>(target.targetAddress);
        return held != nullptr ? ScriptObjectInstanceIDField(held) : 0;
    }
    return target.customBinding != nullptr ? target.customBinding->ReadReference(target) : 0;
}

bool SetBoundObjectReference(const CurveTarget& target, int instanceID)
{
    if (target.boundKind == kCurveTargetObjectReferenceField)
    {
        MonoBehaviour* behaviour = AsMonoBehaviour(target.targetObject);
        // The instance is fetched again because the write barrier below needs the object that
        // contains the field.
        MonoObject* owner = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (owner == nullptr)
            return false;
        // An object of another class than the field's (a clip made for an
        // older field type) would be a wrongly typed managed reference: the
        // field reads as empty instead.
        Object* object = instanceID != 0 ? PPtrResolve(instanceID) : nullptr;
        const bool fits = object != nullptr && object->IsDerivedFrom(target.referenceClassID);
        // An instance ID of 0, an ID that doesn't resolve and an object of the wrong class all end
        // as null, which clears the field.
        MonoObject* wrapper = fits ? InstanceIDToScriptingObject(instanceID) : nullptr;
        MonoObject** field = reinterpret_cast<MonoObject**>(target.targetAddress);
        const bool changed = *field != wrapper;
        // A managed reference has to be stored through the barrier, or a generational collector
        // could miss it.
        mono_gc_wbarrier_set_field(owner, field, wrapper);
        return changed;
    }
    if (target.customBinding != nullptr)
        target.customBinding->WriteReference(target, instanceID);
    return false;
}

// The setters store plain fields directly in memory, so the object learns of the new values only
// through this call.
void NotifyAnimatedTarget(Object& object) { object.AwakeAfterLoad(kAwakeAfterAnimationWrite); }

bool IsTransformClassID(int classID) { return classID == kClassTransform || classID == kClassRectTransform; }
