// Compiling a script class's stored fields into the four command lists:
// which fields are stored, which operation each gets, nested classes built
// into temporary lists and copied in after their owner's command.
#include "runtime/core/log/Log.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/MonoScriptCache.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRegistrations.h"
#include "runtime/scripting/serialize/ScriptFieldCommands.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <cstring>

namespace ScriptFields
{
namespace
{
// The class itself is built at depth 0 and each nested class one deeper. Classes at depth 8 are
// still built, but their class, array and list fields are refused, which ends composition cycles.
constexpr int kDepthLimit = 8;
constexpr int kMetaScriptField = 0x800;
// Metadata bits of two separate sets: kField values are tested against a field's flags, kType
// values against a class's flags. 0x80 and 0x20 occur in both with different meanings, so the sets
// must not be mixed.
constexpr int kFieldStatic = 0x10;
constexpr int kFieldInitOnly = 0x20;
constexpr int kFieldNotSerialized = 0x80;
constexpr int kTypeSerializable = 0x2000;
constexpr int kTypeAbstract = 0x80;
constexpr int kTypeInterface = 0x20;

struct BuildContext
{
    Pass pass;
    // Set for the remap pass only: fields whose kind holds no object references are then left out
    // of the list.
    bool referencesOnly;
    MonoManager* manager;
    const BuiltinScriptingClasses* builtins;
    bool* depthError; // shared by the builds of one cache, so the message comes once
};

bool IsList(MonoClass* klass) { return klass != nullptr && ScriptClassIsCorlibList(klass); }

// These kinds are refused as plain fields and as array elements, but list elements are not tested:
// short and short[] are dropped, while List<short> is stored as kKindInt16. That is why SelectKind
// still knows them.
bool IsRefusedNumberKind(int kind)
{
    return kind == MONO_TYPE_CHAR || kind == MONO_TYPE_I2 || kind == MONO_TYPE_U2 || kind == MONO_TYPE_U4 ||
           kind == MONO_TYPE_I8 || kind == MONO_TYPE_U8;
}

int ClassTypeKind(MonoClass* klass) { return mono_type_get_type(mono_class_get_type(klass)); }

bool HoldsReferences(FieldKind kind) { return kind == kKindObject || kind == kKindGUIStyle; }

// Decides whether a class without a kind of its own is stored field by field. It must be marked
// serializable, be neither abstract nor an interface, lie outside the core library and come from
// an assembly image the manager has an index for.
bool IsSerializableNestedClass(const BuildContext& build, MonoClass* klass)
{
    if (klass == nullptr)
        return false;
    const int flags = (int)mono_class_get_flags(klass);
    if ((flags & kTypeSerializable) == 0 || (flags & kTypeAbstract) != 0 || (flags & kTypeInterface) != 0)
        return false;
    if (ScriptClassIsInterfaceOrTypeParameter(klass) || mono_class_get_image(klass) == mono_get_corlib())
        return false;
    return build.manager->ImageIndex(mono_class_get_image(klass)) != -1;
}

// The flag is shared by all four lists of a cache, so a cycle that every pass runs into is logged
// once and not four times.
void ReportDepthLimit(const BuildContext& build, MonoClass* declaringClass)
{
    if (*build.depthError)
        return;
    *build.depthError = true;
    EngineString name;
    const char* nameSpace = mono_class_get_namespace(declaringClass);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        name = EngineString(nameSpace) + "::";
    name += mono_class_get_name(declaringClass);
    EngineString message = "Serialization depth limit exceeded at '" + name +
                           "'. There may be an object composition cycle in one or more of your serialized classes.";
    // Off the main thread the message still goes out, only with context 0, so it names the class
    // but points to no script object.
    int context = 0;
    // Looking the script up walks the manager's script set: main thread only.
    if (CurrentThreadIsMainThread())
    {
        if (MonoScript* script = build.manager->FindScriptByClass(declaringClass))
            context = script->GetInstanceID();
    }
    EmitLogMessage(message.c_str(), 0, "", 67, kLogModeError, context, 0);
}

bool ShouldSerializeField(const BuildContext& build, MonoClass* declaringClass, int depth, MonoClassField* field,
                          MonoClass* fieldClass, int typeKind)
{
    // Tested first, so a static, readonly or non-serialized field stays out even when it is public
    // or carries the attribute asked for at the end.
    const int attributes = (int)mono_field_get_flags(field);
    if ((attributes & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (IsRefusedNumberKind(typeKind))
        return false;
    if (typeKind == MONO_TYPE_SZARRAY && IsRefusedNumberKind(ClassTypeKind(mono_class_get_element_class(fieldClass))))
        return false;
    if (typeKind == MONO_TYPE_CLASS)
    {
        if (ScriptClassIsSubclassOf(fieldClass, build.builtins->Class(kBuiltinMulticastDelegate)))
            return false;
        // A field of its own declaring class is dropped silently unless it is an engine object,
        // which is stored as a reference and cannot recurse. With "Node next" in Node nothing is
        // built; "Node[] children" passes this test and is nested until the depth limit cuts it
        // off with a message.
        if (fieldClass == declaringClass && !ScriptClassIsSubclassOf(fieldClass, build.builtins->Class(kBuiltinObject)))
            return false;
    }
    // Structures need no test here: one cannot contain itself except through a class, an array or
    // a list, and those are stopped. References to engine objects are of the class kind too, so at
    // this depth they are refused along with nested classes.
    if (depth >= kDepthLimit &&
        (typeKind == MONO_TYPE_CLASS || typeKind == MONO_TYPE_SZARRAY || (typeKind == MONO_TYPE_GENERICINST && IsList(fieldClass))))
    {
        ReportDepthLimit(build, declaringClass);
        return false;
    }
    if (strchr(mono_field_get_name(field), '.') != nullptr)
        return false;
    // Public fields need no attribute. The attribute lookups come last, so they run only for
    // non-public fields that passed all the other tests.
    if (ScriptFieldIsPublic(attributes))
        return true;
    if (ScriptClassHasAttribute(declaringClass, build.builtins->Class(kBuiltinSerializePrivateVariables)))
        return true;
    return ScriptFieldHasAttribute(declaringClass, field, build.builtins->Class(kBuiltinSerializeField));
}

// The stored kind of a value of the class; unsupported marks an enum whose
// underlying type cannot be stored (reported, and no nested-class path).
FieldKind SelectKind(const BuildContext& build, int typeKind, MonoClass* klass, MonoClassField* field, bool& unsupported)
{
    // Set before any return, so callers can rely on it whatever the result is.
    unsupported = false;
    // Primitives and strings are settled by type number alone. An enum arrives as a value type,
    // not as its underlying number, and so falls through to the class tests.
    switch (typeKind)
    {
        case MONO_TYPE_BOOLEAN:
        case MONO_TYPE_U1: return kKindByte;
        case MONO_TYPE_I1: return kKindSByte;
        case MONO_TYPE_CHAR:
        case MONO_TYPE_U2: return kKindUInt16;
        case MONO_TYPE_I2: return kKindInt16;
        case MONO_TYPE_I4: return kKindInt32;
        case MONO_TYPE_U4: return kKindUInt32;
        case MONO_TYPE_I8: return kKindInt64;
        case MONO_TYPE_U8: return kKindUInt64;
        case MONO_TYPE_R4: return kKindFloat;
        case MONO_TYPE_R8: return kKindDouble;
        case MONO_TYPE_STRING: return kKindString;
        default: break;
    }
    if (klass == nullptr)
        return kKindNone;
    const BuiltinScriptingClasses& b = *build.builtins;
    static const struct
    {
        BuiltinClass entry;
        FieldKind kind;
    } kByIdentity[] = {
        {kBuiltinVector3, kKindVector3}, {kBuiltinVector2, kKindVector2}, {kBuiltinVector4, kKindVector4},
        {kBuiltinRect, kKindRect}, {kBuiltinQuaternion, kKindQuaternion}, {kBuiltinMatrix4x4, kKindMatrix},
        {kBuiltinBounds, kKindBounds}, {kBuiltinColor, kKindColor}, {kBuiltinColor32, kKindColor32},
        {kBuiltinLayerMask, kKindLayerMask},
    };
    // Matched by class identity before the nested-class path can see them, so these structures get
    // one operation each and are not taken apart into their fields.
    for (const auto& entry : kByIdentity)
    {
        if (b.Class(entry.entry) != nullptr && b.Class(entry.entry) == klass)
            return entry.kind;
    }
    // Only int and byte enums are stored. An enum on short, for example, is logged and answered
    // with kKindNone plus the unsupported flag, and the callers then drop the field.
    if (mono_class_is_enum(klass))
    {
        const int underlying = mono_type_get_type(mono_class_enum_basetype(klass));
        if (underlying == MONO_TYPE_I4)
            return kKindInt32;
        if (underlying == MONO_TYPE_U1)
            return kKindByte;
        EngineString message;
        FormatUnsupportedEnumMessage(message, field);
        EmitLogMessage(message.c_str(), 0, "", 190, kLogModeError, 0, 0);
        unsupported = true;
        return kKindNone;
    }
    // The read table is asked whatever pass is being built, so the four lists agree on the kind.
    // Asking by build.pass could make a field a curve in one list and a nested class in another.
    // Without a read operation the class is treated like any other.
    if (b.Class(kBuiltinAnimationCurve) != nullptr && klass == b.Class(kBuiltinAnimationCurve) && SingleOperation(kPassRead, kKindCurve) != nullptr)
        return kKindCurve;
    if (b.Class(kBuiltinGradient) != nullptr && klass == b.Class(kBuiltinGradient) && SingleOperation(kPassRead, kKindGradient) != nullptr)
        return kKindGradient;
    if (b.Class(kBuiltinRectOffset) != nullptr && klass == b.Class(kBuiltinRectOffset) && SingleOperation(kPassRead, kKindRectOffset) != nullptr)
        return kKindRectOffset;
    if (b.Class(kBuiltinGUIStyle) != nullptr && klass == b.Class(kBuiltinGUIStyle) && SingleOperation(kPassRead, kKindGUIStyle) != nullptr)
        return kKindGUIStyle;
    // Any class derived from the engine's object class becomes a reference; its fields are never
    // built into the owner's list.
    if (typeKind == MONO_TYPE_CLASS && ScriptClassIsSubclassOf(klass, b.Class(kBuiltinObject)))
        return kKindObject;
    return kKindNone;
}

// Declared ahead because field and array commands of nested classes recurse into it. The depth
// counts nesting, not inheritance; baseRecursion marks the fields of a base class being added to
// the list of a derived one.
void BuildClassCommands(const BuildContext& build, MonoClass* klass, int depth, CommandList& out, bool baseRecursion);

// The names are pointers into Mono's class data, not copies, so a command is valid only while the
// class stays loaded. The offset counts the object header even for structures, and FieldAddress
// takes it off for unboxed views: with a 16-byte header, offset 24 becomes byte 8 of the
// structure.
SerializationCommand FieldData(MonoClassField* field, MonoClass* fieldClass, int typeKind)
{
    SerializationCommand command;
    command.field = field;
    command.fieldName = mono_field_get_name(field);
    command.fieldClass = fieldClass;
    command.typeName = fieldClass != nullptr ? mono_class_get_name(fieldClass) : "";
    command.typeKind = typeKind;
    command.offset = (int)mono_field_get_offset(field);
    command.metaFlags = kMetaScriptField;
    return command;
}

// The count covers the whole subtree, not just direct fields, because the nested list is already
// flat. A nested class with three fields, one of them a class with two fields of its own, gives 3
// + 2 = 5, and skipping five commands lands on the owner's next field.
void AppendWithSubCommands(CommandList& out, SerializationCommand command, const CommandList& nested)
{
    command.subCommandCount = (int)nested.commands.size();
    out.commands.push_back(command);
    out.commands.insert(out.commands.end(), nested.commands.begin(), nested.commands.end());
}

// The command is taken by value and completed here. It reaches the list only at the end, so each
// early return leaves the field out of this pass altogether.
void BuildArrayCommand(const BuildContext& build, SerializationCommand command, int depth, CommandList& out)
{
    MonoClass* elementClass = nullptr;
    if (command.typeKind == MONO_TYPE_SZARRAY)
        elementClass = mono_class_get_element_class(command.fieldClass);
    else
    {
        // A List is read through its private backing array and its count. If either field is
        // missing under that name, the layout is not the expected one and the field is not stored.
        MonoClassField* items = mono_class_get_field_from_name(command.fieldClass, "_items");
        MonoClassField* size = mono_class_get_field_from_name(command.fieldClass, "_size");
        if (items == nullptr || size == nullptr)
            return;
        // The declared type of _items is an array of T, so its element class is the T of the list.
        elementClass = mono_class_get_element_class(mono_class_from_mono_type(mono_field_get_type(items)));
        command.isList = true;
        command.listItemsOffset = (int)mono_field_get_offset(items);
        command.listSizeOffset = (int)mono_field_get_offset(size);
    }
    if (elementClass == nullptr)
        return;
    const int elementKind = ClassTypeKind(elementClass);
    command.elementClass = elementClass;
    command.elementClassName = mono_class_get_name(elementClass);
    command.elementSize = mono_class_array_element_size(elementClass);
    command.operation = ArrayOperation(build.pass);
    bool unsupported = false;
    const FieldKind kind = SelectKind(build, elementKind, elementClass, command.field, unsupported);
    if (kind != kKindNone)
    {
        // In the remap list an int[] is dropped here, while an array of engine objects stays.
        if (build.referencesOnly && !HoldsReferences(kind))
            return;
        // Bool and byte share kKindByte; the flag keeps the two apart for the operations.
        if (elementKind == MONO_TYPE_BOOLEAN)
            command.metaFlags |= kMetaBool;
        command.elementKind = kind;
        command.elementOperation = ElementOperation(build.pass, kind);
        if (command.elementOperation != nullptr)
            out.commands.push_back(command);
        return;
    }
    // Arrays of arrays and lists of lists end here: their element kind is neither a value type nor
    // a class, so they are not stored.
    if (unsupported || (elementKind != MONO_TYPE_VALUETYPE && elementKind != MONO_TYPE_CLASS) ||
        !IsSerializableNestedClass(build, elementClass))
        return;
    // Built aside because the owner's command comes first in the list yet needs the number of
    // sub-commands, and because the remap pass drops the owner when nothing was added. Callback
    // commands count as content too. In the other passes an empty class is kept, with a count of
    // 0.
    CommandList nested;
    BuildClassCommands(build, elementClass, depth + 1, nested, false);
    if (build.referencesOnly && nested.commands.empty())
        return;
    command.elementOperation = NestedElementOperation(build.pass);
    AppendWithSubCommands(out, command, nested);
}

void BuildFieldCommand(const BuildContext& build, MonoClassField* field, MonoClass* fieldClass, int typeKind, int depth,
                       CommandList& out)
{
    SerializationCommand command = FieldData(field, fieldClass, typeKind);
    // Arrays and lists are sorted out before SelectKind, which has no kind for them. Other generic
    // types go on, match no kind and are dropped at the nested-class test.
    if (typeKind == MONO_TYPE_SZARRAY || (typeKind == MONO_TYPE_GENERICINST && IsList(fieldClass)))
    {
        BuildArrayCommand(build, command, depth, out);
        return;
    }
    bool unsupported = false;
    const FieldKind kind = SelectKind(build, typeKind, fieldClass, field, unsupported);
    if (kind != kKindNone)
    {
        if (typeKind == MONO_TYPE_BOOLEAN)
            command.metaFlags |= kMetaBool;
        if (build.referencesOnly && !HoldsReferences(kind))
            return;
        command.kind = kind;
        command.operation = SingleOperation(build.pass, kind);
        // A kind without an operation in this pass leaves the field out of this list only; the
        // other passes decide for themselves.
        if (command.operation != nullptr)
            out.commands.push_back(command);
        return;
    }
    if (unsupported || (typeKind != MONO_TYPE_VALUETYPE && typeKind != MONO_TYPE_CLASS) ||
        !IsSerializableNestedClass(build, fieldClass))
        return;
    CommandList nested;
    BuildClassCommands(build, fieldClass, depth + 1, nested, false);
    if (build.referencesOnly && nested.commands.empty())
        return;
    command.operation = NestedOperation(build.pass);
    AppendWithSubCommands(out, command, nested);
}

void AddCallbackCommand(const BuildContext& build, MonoClass* klass, bool before, CommandList& out)
{
    MonoClass* receiver = build.builtins->Class(kBuiltinISerializationCallbackReceiver);
    if (receiver == nullptr || !mono_class_is_assignable_from(receiver, klass))
        return;
    // This is the interface's own method. It is only the key for the lookup below, which finds the
    // method that the class implements it with.
    const ScriptingMethod& declared = build.builtins->Method(before ? kBuiltinOnBeforeSerialize : kBuiltinOnAfterDeserialize);
    if (declared.IsNull())
        return;
    // A probe instance (no constructor) only to find the class's override.
    MonoObject* probe = ScriptObjectNew(klass);
    // The lookup needs an object because it goes by the object's real class. The probe is not
    // kept; only the method goes into the command.
    MonoMethod* method = probe != nullptr ? mono_object_get_virtual_method(probe, declared.method) : nullptr;
    if (method == nullptr)
        return;
    // The only command without a field: field stays null and the name empty. Both callbacks are
    // added in each pass, and the before and after flags tell the operation which of the two it
    // has.
    SerializationCommand command;
    command.operation = CallbackOperation(build.pass);
    command.callback = method;
    command.before = before;
    command.after = !before;
    out.commands.push_back(command);
}

// Order for C : B : MonoBehaviour: the before callback, B's fields, C's fields, the after
// callback. Base levels skip the callbacks, so the hierarchy gets one pair, looked up on the most
// derived class.
void BuildClassCommands(const BuildContext& build, MonoClass* klass, int depth, CommandList& out, bool baseRecursion)
{
    if (!baseRecursion)
        AddCallbackCommand(build, klass, true, out);
    MonoClass* parent = mono_class_get_parent(klass);
    const BuiltinScriptingClasses& b = *build.builtins;
    // The climb stops at the engine's script base classes and at the root object class, so their
    // own fields never become commands.
    if (parent != nullptr && parent != b.Class(kBuiltinMonoBehaviour) && parent != b.Class(kBuiltinScriptableObject) &&
        parent != mono_get_object_class())
        BuildClassCommands(build, parent, depth, out, true);
    void* iterator = nullptr;
    // Mono lists only the fields that klass itself declares, starting from a null iterator, hence
    // the separate climb to the parent above.
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        MonoType* type = mono_field_get_type(field);
        const int typeKind = mono_type_get_type(type);
        MonoClass* fieldClass = mono_class_from_mono_type(type);
        // klass is the level that declares the field, so an attribute on a derived class does not
        // expose private fields of its base.
        if (ShouldSerializeField(build, klass, depth, field, fieldClass, typeKind))
            BuildFieldCommand(build, field, fieldClass, typeKind, depth, out);
    }
    if (!baseRecursion)
        AddCallbackCommand(build, klass, false, out);
}

// The cache that a MonoScriptCache owns: the four lists in slot order.
struct ScriptSerializationCache
{
    // The number of filled slots; lookups stop here and never reach the unused ones.
    int count = 0;
    struct Slot
    {
        uint8_t pass = 0;
        uint8_t referencesOnly = 0;
        CommandList list;
    } slots[7];
};

constexpr Pass kBuildOrder[] = {kPassRead, kPassWrite, kPassLayout, kPassRemap};

bool BuildList(MonoClass* klass, Pass pass, bool* depthError, CommandList& out)
{
    MonoManager* manager = MonoManagerPointer();
    if (manager == nullptr)
        return false;
    // An empty list is still a success: false comes back only when there is no manager.
    BuildContext build{pass, pass == kPassRemap, manager, &manager->GetBuiltins(), depthError};
    BuildClassCommands(build, klass, 0, out, false);
    return true;
}

// The script cache holds the lists as an untyped pointer, so deleting them has to come back here,
// where the type is known.
void DestroyCache(void* commands) { delete static_cast<ScriptSerializationCache*>(commands); }
const ScriptFieldCommandSlots kCommandSlots = {DestroyCache};
} // namespace

void InstallCommandCacheSlots() { Registered<ScriptFieldCommandSlots>() = kCommandSlots; }

const CommandList* GetScriptSerializationCommands(MonoScriptCache* cache, MonoClass* klass, Pass pass, CommandList& scratch)
{
    if (klass == nullptr)
        return nullptr;
    // Without a cache only the requested pass is built, on every call, and the result points to
    // the caller's scratch list: it is valid until that list is changed or destroyed.
    if (cache == nullptr)
    {
        bool depthError = false;
        scratch.commands.clear();
        return BuildList(klass, pass, &depthError, scratch) ? &scratch : nullptr;
    }
    auto* built = static_cast<ScriptSerializationCache*>(cache->GetFieldCommands());
    if (built == nullptr)
    {
        auto* fresh = new ScriptSerializationCache();
        bool depthError = false;
        // All four lists are built even though one was asked for, because they are published
        // together as one object that is not changed afterwards.
        for (Pass each : kBuildOrder)
        {
            ScriptSerializationCache::Slot& slot = fresh->slots[fresh->count];
            // Nothing has been published yet, so a later call starts again from the beginning.
            if (!BuildList(klass, each, &depthError, slot.list))
            {
                delete fresh;
                return nullptr;
            }
            slot.pass = each;
            slot.referencesOnly = each == kPassRemap ? 1 : 0;
            ++fresh->count;
        }
        if (!cache->PublishFieldCommands(fresh))
            delete fresh; // another thread published first: use its lists
        // Read back from the cache and not taken from fresh, which has been deleted if another
        // thread won. From here on the lists belong to the cache.
        built = static_cast<ScriptSerializationCache*>(cache->GetFieldCommands());
    }
    const uint8_t referencesOnly = pass == kPassRemap ? 1 : 0;
    for (int i = 0; i < built->count; ++i)
    {
        if (built->slots[i].pass == pass && built->slots[i].referencesOnly == referencesOnly)
            return &built->slots[i].list;
    }
    return nullptr;
}

MonoObject* NewConstructedObject(MonoClass* klass)
{
    MonoObject* object = ScriptObjectNew(klass);
    ScriptObjectConstructLogged(object);
    return object;
}

void StoreObjectAt(void* address, MonoObject* value)
{
    // Reads mostly store back what the field held (a reused array, a kept string).
    if (LoadObjectAt(address) != value)
        mono_gc_wbarrier_generic_store(address, value);
}

void RunSerializationCommands(const SerializationCommand* begin, const SerializationCommand* end, void* transfer,
                              const ScriptObjectView& view)
{
    CommandRunContext context{view, begin, end, transfer, nullptr, -1};
    while (context.current < context.end)
    {
        // The position moves on before the call, so an operation with sub-commands finds
        // context.current at the first of them and has to move it past subCommandCount itself.
        // Otherwise this loop would run them against the owner's view, with the wrong base
        // address.
        const SerializationCommand& command = *context.current++;
        command.operation(command, context);
    }
}
} // namespace ScriptFields
