// The command lists of script-field serialization, shared by the pass files:
// one command per stored field, its operation a plain function pointer
// chosen when the list is built, and nested classes flattened so that a
// nested-class or array command is followed by its sub-commands.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <cstdint>
#include <vector>

class MonoScriptCache;

namespace ScriptFields
{
// What a stored value is; the operation of each pass is chosen by it.
enum FieldKind : uint8_t
{
    kKindNone,
    kKindByte, // bool, byte and enums on byte
    kKindSByte,
    kKindUInt16, // char and ushort (list elements only)
    kKindInt16,
    kKindInt32, // int and enums on int
    kKindUInt32,
    kKindInt64,
    kKindUInt64,
    kKindFloat,
    kKindDouble,
    kKindString,
    kKindVector3,
    kKindVector2,
    kKindVector4,
    kKindRect,
    kKindQuaternion,
    kKindMatrix,
    kKindBounds,
    kKindColor,
    kKindColor32,
    kKindLayerMask,
    kKindCurve,
    kKindGradient,
    kKindRectOffset,
    kKindGUIStyle,
    kKindObject, // a reference to an engine object
    kKindCount
};

enum Pass : uint8_t
{
    kPassRead = 1,
    kPassWrite = 3,
    kPassLayout = 6,
    kPassRemap = 7,
};

// The type-tree flag of a bool field or bool array: its stored bytes are
// read as 0 or 1, whatever byte the data holds.
constexpr uint32_t kMetaBool = 0x100;

// The managed object header on this host: field offsets count it, memory
// of a structure inside another object has none.
constexpr int kObjectHeaderSize = (int)sizeof(MonoObject);

struct ScriptObjectView
{
    bool boxed;
    uint8_t* address; // null: a description without an object (layout of an element)
    MonoClass* klass;
};

struct SerializationCommand;
struct CommandRunContext;
typedef void (*CommandOperation)(const SerializationCommand& command, CommandRunContext& context);

struct SerializationCommand
{
    CommandOperation operation = nullptr;
    CommandOperation elementOperation = nullptr;
    MonoClassField* field = nullptr;
    const char* fieldName = "";
    const char* typeName = ""; // the managed class name of the field's type
    MonoClass* fieldClass = nullptr;
    MonoClass* elementClass = nullptr;
    const char* elementClassName = "";
    int typeKind = 0;
    int offset = 0;
    uint32_t metaFlags = 0;
    int subCommandCount = 0;
    FieldKind kind = kKindNone;
    FieldKind elementKind = kKindNone;
    bool isList = false;
    int elementSize = 0;
    int listItemsOffset = 0; // inside the boxed list object
    int listSizeOffset = 0;
    MonoMethod* callback = nullptr;
    bool before = false;
    bool after = false;
};

struct CommandList
{
    std::vector<SerializationCommand> commands;
};

struct CommandRunContext
{
    ScriptObjectView view;
    const SerializationCommand* current;
    const SerializationCommand* end;
    void* transfer;
    MonoArray* array; // the array command's array and element count (-1: none)
    int count;
};

inline uint8_t* FieldAddress(const ScriptObjectView& view, int offset)
{
    if (view.address == nullptr)
        return nullptr;
    return view.address + offset - (view.boxed ? 0 : kObjectHeaderSize);
}

// Runs [begin, end) over the view.
void RunSerializationCommands(const SerializationCommand* begin, const SerializationCommand* end, void* transfer,
                              const ScriptObjectView& view);

// The list of a pass for the class: from the cache (built and published on
// first use), or built into scratch when there is no cache. Null when the
// scripting manager is missing.
const CommandList* GetScriptSerializationCommands(MonoScriptCache* cache, MonoClass* klass, Pass pass, CommandList& scratch);

// The per-pass operation tables (defined with the pass operations).
CommandOperation SingleOperation(Pass pass, FieldKind kind);
CommandOperation ElementOperation(Pass pass, FieldKind kind);
CommandOperation NestedOperation(Pass pass);
CommandOperation NestedElementOperation(Pass pass);
CommandOperation ArrayOperation(Pass pass);
CommandOperation CallbackOperation(Pass pass);

// A constructed new instance (a thrown constructor is logged).
MonoObject* NewConstructedObject(MonoClass* klass);
void StoreObjectAt(void* address, MonoObject* value);
inline MonoObject* LoadObjectAt(const void* address) { return *static_cast<MonoObject* const*>(address); }
} // namespace ScriptFields
