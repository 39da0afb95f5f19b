// The operations of the four passes over script fields: every kind of single
// field, array and list element, nested class and callback, one function per
// pass and kind. Values move as the managed memory holds them, little-endian,
// with the padding of the stored form; matrices are held column by column and
// stored row by row.
#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/serialize/ScriptFieldCommands.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"
#include "runtime/transfer/ReferenceRemapTransfer.h"

#include <mono/metadata/object.h>

#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

namespace ScriptFields
{
namespace
{
// Supplies the functions that a list of serialization commands calls to read, write, describe or
// remap script fields, chosen by pass and field kind. Single fields are reached through their
// offset in the current object view. For an array or list, an outer operation finds the managed
// array, puts it with its count into the run context, lets the element operation work on it, and
// may then store the result back. Nested classes run the sub-commands that follow their own
// command. The read, write and layout branches must agree on sizes, order and padding, because
// together they define one stored form.
constexpr uint32_t kMetaVectorNode = 0x200000;

// Gives the bytes one value takes in the stored form, not in managed memory: a reference counts as
// 8 because it is described as two 4-byte integers. Kinds of variable length, such as strings and
// the engine values, give 0, and the helpers below rely on that to tell them apart.
constexpr int KindSize(FieldKind kind)
{
    switch (kind)
    {
        case kKindByte:
        case kKindSByte: return 1;
        case kKindUInt16:
        case kKindInt16: return 2;
        case kKindInt32:
        case kKindUInt32:
        case kKindFloat:
        case kKindColor32:
        case kKindLayerMask: return 4;
        case kKindInt64:
        case kKindUInt64:
        case kKindDouble:
        case kKindVector2:
        case kKindObject: return 8;
        case kKindVector3: return 12;
        case kKindVector4:
        case kKindRect:
        case kKindQuaternion:
        case kKindColor: return 16;
        case kKindBounds: return 24;
        case kKindMatrix: return 64;
        default: return 0;
    }
}

// The engine types a managed object wraps, stored in their native forms.
constexpr bool IsEngineValue(FieldKind kind)
{
    return kind == kKindCurve || kind == kKindGradient || kind == kKindRectOffset || kind == kKindGUIStyle;
}
// References are left out although they have a stored size: they must go through
// TransferReferenceID, so their bytes can't be copied straight from the managed slot.
constexpr bool IsFixed(FieldKind kind) { return kind != kKindObject && KindSize(kind) != 0; }
// Only elements of 1 or 2 bytes can leave the end of an array off a 4-byte boundary. Three 2-byte
// elements after a 4-byte count end at 10, so two bytes of padding follow; the larger fixed sizes
// are multiples of 4.
constexpr bool PadsAfterArray(FieldKind kind) { return KindSize(kind) == 1 || KindSize(kind) == 2; }
// The least number of bytes one stored element takes, for count checks.
constexpr size_t LeastStoredSize(FieldKind kind)
{
    // An empty string still stores its 4-byte length.
    if (kind == kKindString)
        return 4;
    if (kind == kKindCurve)
        return 12;
    if (kind == kKindGradient)
        return 68;
    if (kind == kKindRectOffset)
        return 16;
    if (kind == kKindGUIStyle)
        return kLeastStoredStyleSize;
    // The result is at least 1, so a count check gets a usable element size even for a kind
    // without a size of its own.
    return KindSize(kind) > 0 ? (size_t)KindSize(kind) : 1;
}

const char* KindTypeName(FieldKind kind)
{
    // The table is indexed by the numeric value of the kind, so its order must follow the
    // enumeration. A kind added in the middle without its name here would shift the names after
    // it, and one missing at the end would leave a null pointer.
    static const char* const kNames[kKindCount] = {
        "", "UInt8", "SInt8", "UInt16", "SInt16", "int", "unsigned int", "SInt64", "UInt64", "float", "double",
        "string", "Vector3f", "Vector2f", "Vector4f", "Rectf", "Quaternionf", "Matrix4x4f", "AABB", "ColorRGBA",
        "ColorRGBA", "BitField", "AnimationCurve", "GradientNEW", "RectOffset", "GUIStyle",
        "PPtr"};
    return kNames[kind];
}

// The context holds the transfer as an untyped pointer and this cast checks nothing. T must be the
// transfer type of the running pass, which holds as long as operations are picked with the same
// pass that the transfer belongs to.
template<class T>
T& TransferOf(CommandRunContext& context) { return *static_cast<T*>(context.transfer); }

// --- fixed-size values

template<FieldKind K>
void ReadFixedValue(StreamReadCursor& cursor, uint8_t* destination)
{
    if constexpr (K == kKindMatrix)
    {
        // The stream runs along rows while memory runs along columns, so the two indices swap
        // roles. The second stored float has row 0 and column 1 and goes to float index 1 * 4 + 0
        // = 4, byte offset 16.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                float value;
                cursor.Read(value);
                memcpy(destination + (column * 4 + row) * 4, &value, 4);
            }
    }
    else if constexpr (KindSize(K) == 1)
    {
        uint8_t value;
        cursor.Read(value);
        *destination = value;
    }
    else if constexpr (KindSize(K) == 2)
    {
        uint16_t value;
        cursor.Read(value);
        // Copying with memcpy makes no demand on the alignment of the destination, which is only
        // known as a byte pointer.
        memcpy(destination, &value, 2);
    }
    else if constexpr (K == kKindDouble || K == kKindInt64 || K == kKindUInt64)
    {
        uint64_t value;
        cursor.Read(value);
        memcpy(destination, &value, 8);
    }
    else
    {
        // The words as one move: the cursor copies inline when the block holds them.
        struct Words
        {
            // An array of bytes gives the structure exactly the stored size and no padding, so one
            // type serves values from 4 to 24 bytes.
            uint8_t bytes[KindSize(K)];
        } value;
        cursor.Read(value);
        memcpy(destination, &value, sizeof(value));
    }
}

template<FieldKind K>
void WriteFixedValue(StreamWriteCursor& cursor, const uint8_t* source)
{
    if constexpr (K == kKindMatrix)
    {
        // Mirrors the loop of ReadFixedValue: the source index is column * 4 + row while the
        // stream advances row by row. Both loops, and the names e00, e01 and so on in the layout,
        // must change together.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                float value;
                memcpy(&value, source + (column * 4 + row) * 4, 4);
                cursor.Write(value);
            }
    }
    else if constexpr (KindSize(K) == 1)
        cursor.WriteByte(*source);
    else if constexpr (KindSize(K) == 2)
    {
        uint16_t value;
        memcpy(&value, source, 2);
        cursor.Write(value);
    }
    else if constexpr (K == kKindDouble || K == kKindInt64 || K == kKindUInt64)
    {
        uint64_t value;
        memcpy(&value, source, 8);
        cursor.Write(value);
    }
    else
    {
        struct Words
        {
            uint8_t bytes[KindSize(K)];
        } value;
        memcpy(&value, source, sizeof(value));
        cursor.Write(value);
    }
}

// --- strings

bool HoldsASCIIText(MonoString* held, const char* bytes, size_t length)
{
    // The lengths are compared first, which also keeps the loop below inside both buffers. The
    // runtime counts UTF-16 units, and for ASCII text that number equals the number of bytes.
    if (held == nullptr || (size_t)mono_string_length(held) != length)
        return false;
    const mono_unichar2* characters = mono_string_chars(held);
    for (size_t i = 0; i < length; ++i)
    {
        // Going through unsigned char keeps a byte from being sign-extended where plain char is
        // signed.
        if (characters[i] != (mono_unichar2)(unsigned char)bytes[i])
            return false;
    }
    return true;
}

// The text ends at its first zero byte; invalid UTF-8 gives "". Plain ASCII
// (most stored text) is widened in place, without the runtime's converter,
// and a held string with the same text (a field initialiser's literal, a
// re-read) is kept: strings are immutable, so only a new allocation is saved.
MonoString* NewStoredString(const char* bytes, size_t length, MonoString* held)
{
    // Bytes after the first zero are dropped: a stored length of 7 holding "abc", a zero and three
    // more bytes gives end = 3. The bound also keeps the search inside a buffer that has no
    // terminator.
    const size_t end = strnlen(bytes, length);
    bool ascii = true;
    // The loop stops at the first byte of 0x80 or above, since one such byte is enough to need the
    // converter.
    for (size_t i = 0; i < end && ascii; ++i)
        ascii = (unsigned char)bytes[i] < 0x80;
    if (!ascii)
        return ScriptStringNewUTF8(EngineString(bytes, end).c_str());
    if (HoldsASCIIText(held, bytes, end))
        return held;
    // For ASCII the number of UTF-16 units equals the number of bytes, so the string can be
    // allocated at its final size and filled directly. No other code has seen it yet, so writing
    // into it doesn't break the immutability of strings.
    MonoString* string = mono_string_new_size(mono_domain_get(), (int32_t)end);
    mono_unichar2* characters = mono_string_chars(string);
    for (size_t i = 0; i < end; ++i)
        characters[i] = (mono_unichar2)(unsigned char)bytes[i];
    return string;
}

// Reads a 4-byte length, the bytes and the padding, then lets NewStoredString decide between the
// held string and a new one. The caller must store the returned object in the slot itself.
MonoString* ReadScriptString(BinaryReadTransfer& transfer, MonoString* held)
{
    int32_t length = 0;
    transfer.GetCursor().Read(length);
    // The length is checked before any buffer is sized from it. A refused length is treated as an
    // empty string, so the field still gets a valid value.
    if (!transfer.CheckArrayCount(length, 1))
        length = 0;
    // Text of up to 128 bytes stays on the stack and longer text uses the heap buffer. No
    // terminator is added in either case, which is why the length is passed on with the pointer.
    char small[128];
    EngineString large;
    char* text = small;
    if ((size_t)length > sizeof(small))
    {
        large.resize((size_t)length);
        text = &large[0];
    }
    if (length > 0)
        transfer.ReadRaw(text, (size_t)length);
    // Padding is skipped even for an empty text, matching WriteScriptString. A 5-byte text that
    // starts on a boundary takes 4 + 5 = 9 bytes and is padded to 12.
    transfer.AlignTo4();
    return NewStoredString(text, (size_t)length, held);
}

// A null string is written as length 0, just like an empty one. The difference is lost in the
// stored form, and reading gives an empty string.
void WriteScriptString(BinaryWriteTransfer& transfer, MonoString* string)
{
    EngineString text = string != nullptr ? ScriptStringToUTF8String(string) : EngineString();
    // Cuts the text at its first zero character, the same place where the reader would end it, so
    // the stored length counts only bytes that will be used.
    text.resize(strlen(text.c_str()));
    transfer.GetCursor().Write((int32_t)text.size());
    transfer.GetCursor().WriteBytes(text.data(), text.size());
    transfer.AlignTo4();
}

// --- object references

MonoObject* ObjectForReadID(int instanceID, uint32_t flags, MonoClass* expected)
{
    MonoObject* object = InstanceIDToScriptingObjectForTransfer(instanceID, (int)flags);
    // An ID can lead to an object of another class than the field declares. Storing it would put
    // an object into the slot that managed code could not treat as the declared type, so the field
    // becomes null instead.
    if (object != nullptr && !ScriptClassIsSubclassOf(mono_object_get_class(object), expected))
        return nullptr;
    return object;
}

// No wrapper is expressed as ID 0, so an empty slot passes through the write and remap passes like
// any other reference.
int InstanceIDOf(MonoObject* wrapper) { return wrapper != nullptr ? ScriptObjectInstanceIDField(wrapper) : 0; }

// Remaps one ID under the current field flags; the functor's answer is kept
// only when the transfer stores back.
void RemapID(ReferenceRemapTransfer& transfer, int32_t& instanceID) { transfer.TransferReferenceID(instanceID); }

// --- layout

void DescribeLeaf(LayoutTransfer& transfer, const char* name, const char* type, int size, uint32_t flags)
{
    // Each BeginField needs its EndField, and the byte size applies to the field that is open, so
    // it has to be set between the two.
    transfer.BeginField(name, type, nullptr, flags);
    transfer.SetActiveByteSize(size);
    transfer.EndField();
}

void DescribeFloats(LayoutTransfer& transfer, std::initializer_list<const char*> names, uint32_t flags = 0)
{
    // The order of the names is the order of the stored floats, since the description carries no
    // offsets of its own.
    for (const char* name : names)
        DescribeLeaf(transfer, name, "float", 4, flags);
}

// Describes a string as an array of one-byte characters inside a named node. The alignment belongs
// to the string itself, so an array of strings is padded after each element, as the read and write
// functions do.
void DescribeString(LayoutTransfer& transfer, const char* name, const void* address, uint32_t flags)
{
    transfer.BeginField(name, "string", address, flags);
    transfer.BeginArrayField("Array", "Array", nullptr, 1);
    DescribeLeaf(transfer, "data", "char", 1, 0);
    transfer.EndArrayField();
    transfer.AlignTo4();
    transfer.EndField();
}

// The node of one value of the kind, without alignment marks after it.
void DescribeValue(LayoutTransfer& transfer, FieldKind kind, const char* name, const void* address, uint32_t flags,
                   MonoClass* klass)
{
    // The nodes made here have to match byte for byte what the read and write branches move for
    // the same kind. Padding after one-byte values is left to the callers, because a lone value
    // and an array element are padded at different places.
    switch (kind)
    {
        case kKindString: DescribeString(transfer, name, address, flags); return;
        case kKindVector2:
        case kKindVector3:
        case kKindVector4:
        case kKindQuaternion:
        {
            transfer.BeginField(name, KindTypeName(kind), address, flags | kMetaVectorNode);
            if (kind == kKindVector2)
                DescribeFloats(transfer, {"x", "y"});
            else if (kind == kKindVector3)
                DescribeFloats(transfer, {"x", "y", "z"});
            else
                DescribeFloats(transfer, {"x", "y", "z", "w"});
            transfer.EndField();
            return;
        }
        case kKindRect:
            transfer.BeginField(name, "Rectf", address, flags);
            transfer.SetFieldVersion(2);
            DescribeFloats(transfer, {"x", "y", "width", "height"});
            transfer.EndField();
            return;
        case kKindMatrix:
            transfer.BeginField(name, "Matrix4x4f", address, flags);
            // The names run row by row, so e01 comes second. This is the order in which
            // WriteFixedValue emits the floats, not the order in managed memory.
            DescribeFloats(transfer, {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23",
                                      "e30", "e31", "e32", "e33"});
            transfer.EndField();
            return;
        case kKindBounds:
            transfer.BeginField(name, "AABB", address, flags);
            for (const char* part : {"m_Center", "m_Extent"})
            {
                transfer.BeginField(part, "Vector3f", nullptr, kMetaVectorNode);
                DescribeFloats(transfer, {"x", "y", "z"});
                transfer.EndField();
            }
            transfer.EndField();
            return;
        case kKindColor:
            transfer.BeginField(name, "ColorRGBA", address, flags | kMetaVectorNode);
            DescribeFloats(transfer, {"r", "g", "b", "a"}, kMetaFlag1);
            transfer.EndField();
            return;
        case kKindColor32:
            transfer.BeginField(name, "ColorRGBA", address, flags);
            transfer.SetFieldVersion(2);
            // The four colour bytes are described as one 4-byte integer, while the read and write
            // passes copy them unchanged as a block.
            DescribeLeaf(transfer, "rgba", "unsigned int", 4, kMetaFlag1);
            transfer.EndField();
            return;
        case kKindLayerMask:
            transfer.BeginField(name, "BitField", address, flags);
            transfer.SetFieldVersion(2);
            DescribeLeaf(transfer, "m_Bits", "unsigned int", 4, 0x400001);
            transfer.EndField();
            return;
        case kKindObject:
        {
            // The type name depends on the class of the field, so it is built for each call. The
            // two integers below add up to the 8 bytes that KindSize gives for a reference.
            EngineString type = MakeScriptPPtrTypeNameOf(klass);
            transfer.BeginField(name, type.c_str(), address, flags);
            DescribeLeaf(transfer, "m_FileID", "int", 4, kMetaFlag1);
            DescribeLeaf(transfer, "m_PathID", "int", 4, kMetaFlag1);
            transfer.EndField();
            return;
        }
        case kKindCurve:
        case kKindGradient:
        case kKindRectOffset:
        case kKindGUIStyle: DescribeEngineValue(transfer, kind, name, address, flags); return;
        default:
            transfer.BeginField(name, KindTypeName(kind), address, flags);
            transfer.SetActiveByteSize(KindSize(kind));
            transfer.EndField();
            return;
    }
}

// --- single fields

template<class T, FieldKind K>
void SingleOp(const SerializationCommand& command, CommandRunContext& context)
{
    // Both T and K are fixed at compile time, so each instantiation keeps just the branch for its
    // pass and kind. In the remap pass only object references and GUI styles have a branch; for
    // the other kinds the function does nothing.
    T& transfer = TransferOf<T>(context);
    uint8_t* address = FieldAddress(context.view, command.offset);
    if constexpr (std::is_same_v<T, LayoutTransfer>)
    {
        DescribeValue(transfer, K, command.fieldName, address, command.metaFlags, command.fieldClass);
        // A lone one-byte value is padded to 4 bytes, and the same condition stands in the read
        // and write branches. All three have to agree, or the fields that follow would be
        // described at the wrong place.
        if (K == kKindByte || K == kKindSByte)
            transfer.AlignTo4();
    }
    else if constexpr (std::is_same_v<T, BinaryReadTransfer>)
    {
        if constexpr (IsFixed(K))
        {
            ReadFixedValue<K>(transfer.GetCursor(), address);
            if constexpr (KindSize(K) == 1)
            {
                // A stored boolean may be any byte, but managed code expects 0 or 1. A stored 0xFF
                // becomes 1, while plain byte fields without the flag keep their value.
                if ((command.metaFlags & kMetaBool) != 0 && address != nullptr)
                    *address = *address != 0 ? 1 : 0;
                transfer.AlignTo4();
            }
        }
        else if constexpr (K == kKindString)
            StoreObjectAt(address, (MonoObject*)ReadScriptString(transfer, (MonoString*)LoadObjectAt(address)));
        else if constexpr (K == kKindObject)
        {
            int32_t instanceID = 0;
            transfer.TransferReferenceID(instanceID);
            StoreObjectAt(address, ObjectForReadID(instanceID, transfer.GetFlags(), command.fieldClass));
        }
        else if constexpr (IsEngineValue(K))
            ReadEngineValueField(transfer, K, address, command.fieldClass);
    }
    else if constexpr (std::is_same_v<T, BinaryWriteTransfer>)
    {
        if constexpr (IsFixed(K))
        {
            WriteFixedValue<K>(transfer.GetCursor(), address);
            if constexpr (KindSize(K) == 1)
                transfer.AlignTo4();
        }
        else if constexpr (K == kKindString)
            WriteScriptString(transfer, (MonoString*)LoadObjectAt(address));
        else if constexpr (K == kKindObject)
        {
            int32_t instanceID = InstanceIDOf(LoadObjectAt(address));
            transfer.TransferReferenceID(instanceID);
        }
        else if constexpr (IsEngineValue(K))
            WriteEngineValueField(transfer, K, LoadObjectAt(address), command.fieldClass);
    }
    else if constexpr (K == kKindObject)
    {
        // The reference is turned into an ID, remapped and turned back into an object. The field's
        // flags are pushed only if there are any, and the same test guards the pop, so the two
        // stay balanced.
        int32_t instanceID = InstanceIDOf(LoadObjectAt(address));
        if (command.metaFlags != 0)
            transfer.PushFieldFlags(command.metaFlags);
        RemapID(transfer, instanceID);
        if (command.metaFlags != 0)
            transfer.PopFieldFlags();
        // The object is looked up from the ID in every case; when the transfer doesn't store back,
        // the ID is still the old one.
        StoreObjectAt(address, InstanceIDToScriptingObjectForTransfer(instanceID, (int)transfer.GetFlags()));
    }
    else if constexpr (K == kKindGUIStyle)
    {
        if (command.metaFlags != 0)
            transfer.PushFieldFlags(command.metaFlags);
        MonoObject* style = RemapStyleReferences(transfer, address, command.fieldClass);
        if (command.metaFlags != 0)
            transfer.PopFieldFlags();
        // The style is told only after its references are remapped and the field's flags are taken
        // off again.
        InvokeAfterDeserialize(style);
    }
}

// --- arrays and lists

struct ArrayAccess
{
    // Stays null for a plain array; for a list field it is the list object that owns the items
    // array.
    MonoObject* list;
    MonoArray* array;
    // Holds -1 while there is no array. For a list it counts the elements in use, which may be
    // fewer than the items array has room for.
    int count;
};

// Finds the managed array behind a field. A plain array is the field's own value, while a list
// keeps its items and its size at offsets recorded in the command. A list created here is not yet
// stored in the field; StoreScriptArrayBack does that.
ArrayAccess GetScriptArrayAndCount(const SerializationCommand& command, const ScriptObjectView& view, bool createList)
{
    ArrayAccess access{nullptr, nullptr, -1};
    uint8_t* address = FieldAddress(view, command.offset);
    if (address == nullptr)
        return access;
    MonoObject* value = LoadObjectAt(address);
    if (!command.isList)
    {
        access.array = reinterpret_cast<MonoArray*>(value);
        access.count = access.array != nullptr ? (int)mono_array_length(access.array) : -1;
        return access;
    }
    access.list = value;
    if (access.list == nullptr && createList)
        access.list = NewConstructedObject(command.fieldClass);
    if (access.list == nullptr)
        return access;
    uint8_t* list = reinterpret_cast<uint8_t*>(access.list);
    access.array = reinterpret_cast<MonoArray*>(LoadObjectAt(list + command.listItemsOffset));
    if (access.array != nullptr)
    {
        int size = 0;
        memcpy(&size, list + command.listSizeOffset, 4);
        // A size past the items array would send the elements out of it.
        const int length = (int)mono_array_length(access.array);
        // The size is limited to the range from 0 to the length of the items array: with room for
        // 4 elements, a size of 6 gives 4 and a size of -2 gives 0.
        access.count = size < 0 ? 0 : (size > length ? length : size);
    }
    return access;
}

// Writes the array found or replaced during the pass back into its field. For a list, the items
// and the size are set first and the list object goes into the field last, so the field receives a
// list that is already filled.
void StoreScriptArrayBack(const SerializationCommand& command, const ScriptObjectView& view, ArrayAccess& access)
{
    uint8_t* address = FieldAddress(view, command.offset);
    if (address == nullptr)
        return;
    if (!command.isList)
    {
        StoreObjectAt(address, reinterpret_cast<MonoObject*>(access.array));
        return;
    }
    if (access.list == nullptr)
        access.list = NewConstructedObject(command.fieldClass);
    uint8_t* list = reinterpret_cast<uint8_t*>(access.list);
    StoreObjectAt(list + command.listItemsOffset, reinterpret_cast<MonoObject*>(access.array));
    // A missing array has count -1, but a list's size can't be negative, so it is stored as 0.
    const int32_t size = access.count < 0 ? 0 : access.count;
    memcpy(list + command.listSizeOffset, &size, 4);
    StoreObjectAt(address, access.list);
}

// The slot's array resized to count: a new array whenever the count differs
// (or there is none); the same length keeps the array object. A field may
// hold an array of a narrower element class than its own (arrays convert to
// arrays of base classes); reading elements of the field's class into it
// would put objects into it that it cannot hold, so it is replaced as well.
void ResizeScriptArray(const SerializationCommand& command, CommandRunContext& context, int count)
{
    // For a list, the count compared is the number of elements in use, so a kept items array may
    // be longer than count. Reading 3 elements into a list that uses 3 of 4 places keeps the array
    // of 4.
    if (context.array == nullptr || context.count != count ||
        mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(context.array))) != command.elementClass)
        context.array = mono_array_new(mono_domain_get(), command.elementClass, (uintptr_t)count);
    context.count = count;
}

uint8_t* ElementAddress(const SerializationCommand& command, MonoArray* array, int index)
{
    // No bounds are checked here: the index must lie inside the array, and the array must not be
    // null. The callers ask for element 0 only when the count is above zero.
    return reinterpret_cast<uint8_t*>(mono_array_addr_with_size(array, command.elementSize, (uintptr_t)index));
}

template<class T>
void ArrayOp(const SerializationCommand& command, CommandRunContext& context)
{
    // A description needs no actual elements, so the element operation runs without looking up an
    // array.
    if constexpr (std::is_same_v<T, LayoutTransfer>)
    {
        command.elementOperation(command, context);
        return;
    }
    else
    {
        constexpr bool reading = std::is_same_v<T, BinaryReadTransfer>;
        // Only reading creates a missing list, because it is about to fill it.
        ArrayAccess access = GetScriptArrayAndCount(command, context.view, reading);
        if (access.count < 0 && !reading)
        {
            // Nothing stored yet: an empty array stands in.
            access.array = mono_array_new(mono_domain_get(), command.elementClass, 0);
            access.count = 0;
        }
        // The array and count of the context are lent to the element operation and restored
        // afterwards, so the values of the surrounding operation are unchanged.
        MonoArray* savedArray = context.array;
        const int savedCount = context.count;
        context.array = access.array;
        context.count = access.count;
        command.elementOperation(command, context);
        // The array is taken from the context again because ResizeScriptArray may have replaced
        // it. This must happen before the saved values are put back, or the new array would be
        // lost.
        access.array = context.array;
        access.count = context.count;
        context.array = savedArray;
        context.count = savedCount;
        if constexpr (reading)
            StoreScriptArrayBack(command, context.view, access);
        else if constexpr (std::is_same_v<T, ReferenceRemapTransfer>)
        {
            // When the transfer only looks at references, the field is left alone. When it stores
            // back, a field that was null receives the empty array from above, inside a new list
            // if it is a list field.
            if (TransferOf<T>(context).StoresBack() && access.count != -1)
                StoreScriptArrayBack(command, context.view, access);
        }
    }
}

template<class T, FieldKind K>
void ElementOp(const SerializationCommand& command, CommandRunContext& context)
{
    // Handles a whole array whose elements are of one kind: the stored form is a 4-byte count, the
    // elements, and padding for small ones. ArrayOp must already have put the array and its count
    // into the context.
    T& transfer = TransferOf<T>(context);
    if constexpr (std::is_same_v<T, LayoutTransfer>)
    {
        transfer.BeginField(command.fieldName, "vector", FieldAddress(context.view, command.offset), command.metaFlags);
        transfer.BeginArrayField("Array", "Array", nullptr, 0);
        // One "data" node describes every element, so the description doesn't depend on how many
        // there are.
        DescribeValue(transfer, K, "data", nullptr, 0, command.elementClass);
        transfer.EndArrayField();
        if (K == kKindByte)
            transfer.AlignTo4();
        transfer.EndField();
        if (PadsAfterArray(K))
            transfer.AlignTo4();
    }
    else if constexpr (std::is_same_v<T, BinaryReadTransfer>)
    {
        int32_t count = 0;
        transfer.GetCursor().Read(count);
        // The count is checked against the least size of an element before anything is allocated.
        // A refused count becomes 0, and the field ends up with an empty array.
        if (!transfer.CheckArrayCount(count, LeastStoredSize(K)))
            count = 0;
        ResizeScriptArray(command, context, count);
        if constexpr (IsFixed(K) && K != kKindMatrix)
        {
            // Elements of fixed size lie next to each other in the managed array just as in the
            // stream, so one read fills them all. This requires that the element size equals
            // KindSize. Matrices are left out because their rows and columns have to be swapped.
            if (count > 0)
                transfer.ReadRaw(ElementAddress(command, context.array, 0), (size_t)count * KindSize(K));
            if constexpr (KindSize(K) == 1)
            {
                // The block read copies bytes as they are, so booleans are brought to 0 or 1 in a
                // second walk, as for a single field.
                if ((command.metaFlags & kMetaBool) != 0)
                    for (int i = 0; i < count; ++i)
                    {
                        uint8_t* element = ElementAddress(command, context.array, i);
                        *element = *element != 0 ? 1 : 0;
                    }
            }
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                uint8_t* element = ElementAddress(command, context.array, i);
                if constexpr (K == kKindMatrix)
                    ReadFixedValue<K>(transfer.GetCursor(), element);
                else if constexpr (K == kKindString)
                    StoreObjectAt(element, (MonoObject*)ReadScriptString(transfer, (MonoString*)LoadObjectAt(element)));
                else if constexpr (K == kKindObject)
                {
                    int32_t instanceID = 0;
                    transfer.TransferReferenceID(instanceID);
                    StoreObjectAt(element, ObjectForReadID(instanceID, transfer.GetFlags(), command.elementClass));
                }
                else if constexpr (IsEngineValue(K))
                    ReadEngineValueField(transfer, K, element, command.elementClass);
            }
        }
        // Padding comes once after the whole array, not after each element. Three bytes take 4 + 3
        // = 7 and are padded to 8, whereas three single byte fields would take 12.
        if constexpr (PadsAfterArray(K))
            transfer.AlignTo4();
    }
    else if constexpr (std::is_same_v<T, BinaryWriteTransfer>)
    {
        // A count of -1 is written as 0, since a negative count has no stored form.
        const int count = context.count < 0 ? 0 : context.count;
        transfer.GetCursor().Write((int32_t)count);
        if constexpr (IsFixed(K) && K != kKindMatrix)
        {
            if (count > 0)
                transfer.GetCursor().WriteBytes(ElementAddress(command, context.array, 0), (size_t)count * KindSize(K));
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                uint8_t* element = ElementAddress(command, context.array, i);
                if constexpr (K == kKindMatrix)
                    WriteFixedValue<K>(transfer.GetCursor(), element);
                else if constexpr (K == kKindString)
                    WriteScriptString(transfer, (MonoString*)LoadObjectAt(element));
                else if constexpr (K == kKindObject)
                {
                    int32_t instanceID = InstanceIDOf(LoadObjectAt(element));
                    transfer.TransferReferenceID(instanceID);
                }
                else if constexpr (IsEngineValue(K))
                    WriteEngineValueField(transfer, K, LoadObjectAt(element), command.elementClass);
            }
        }
        if constexpr (PadsAfterArray(K))
            transfer.AlignTo4();
    }
    else if constexpr (K == kKindObject)
    {
        // IDs first, all of them, then the objects: a functor may look at
        // every reference before any field changes.
        const int count = context.count < 0 ? 0 : context.count;
        if (command.metaFlags != 0)
            transfer.PushFieldFlags(command.metaFlags);
        // The IDs are kept in a plain vector of numbers, so the first loop changes no element.
        // With three references, all three IDs are remapped before the first slot is written.
        std::vector<int32_t> ids((size_t)count);
        for (int i = 0; i < count; ++i)
        {
            ids[(size_t)i] = InstanceIDOf(LoadObjectAt(ElementAddress(command, context.array, i)));
            RemapID(transfer, ids[(size_t)i]);
        }
        if (command.metaFlags != 0)
            transfer.PopFieldFlags();
        for (int i = 0; i < count; ++i)
            StoreObjectAt(ElementAddress(command, context.array, i),
                          InstanceIDToScriptingObjectForTransfer(ids[(size_t)i], (int)transfer.GetFlags()));
    }
    else if constexpr (K == kKindGUIStyle)
    {
        // The field's flags once around all the styles, each style's
        // references in element order; then every style hears of it.
        const int count = context.count < 0 ? 0 : context.count;
        if (command.metaFlags != 0)
            transfer.PushFieldFlags(command.metaFlags);
        std::vector<MonoObject*> styles((size_t)count);
        for (int i = 0; i < count; ++i)
            styles[(size_t)i] = RemapStyleReferences(transfer, ElementAddress(command, context.array, i), command.elementClass);
        if (command.metaFlags != 0)
            transfer.PopFieldFlags();
        for (MonoObject* style : styles)
            InvokeAfterDeserialize(style);
    }
}

// --- nested classes

ScriptObjectView ResolveNestedView(const SerializationCommand& command, const ScriptObjectView& outer)
{
    // Gives the memory on which the commands of a nested class run: the inline data for a
    // structure, or the referenced object for a class.
    const bool valueType = mono_class_is_valuetype(command.fieldClass);
    uint8_t* address = FieldAddress(outer, command.offset);
    if (address == nullptr)
    {
        // Without an outer instance there is nothing to point into. A structure gets a null
        // address, while a class gets a new object that is not stored anywhere.
        if (valueType)
            return ScriptObjectView{false, nullptr, command.fieldClass};
        return ScriptObjectView{true, reinterpret_cast<uint8_t*>(ScriptObjectNew(command.fieldClass)), command.fieldClass};
    }
    if (valueType)
        return ScriptObjectView{false, address, command.fieldClass};
    MonoObject* object = LoadObjectAt(address);
    // A null nested object is constructed and stored in the field, whichever pass is running. The
    // commands thus have an object to work on, and the field is no longer null afterwards.
    if (object == nullptr)
    {
        object = NewConstructedObject(command.fieldClass);
        StoreObjectAt(address, object);
    }
    // The class is taken from the object itself, since the field may hold an instance of a derived
    // class.
    return ScriptObjectView{true, reinterpret_cast<uint8_t*>(object), mono_object_get_class(object)};
}

template<class T>
void NestedOp(const SerializationCommand& command, CommandRunContext& context)
{
    // The sub-commands lie directly behind their own command, and context.current points at the
    // first of them. Moving it forward at once makes the outer run continue behind them: for a
    // command at index 4 with three sub-commands, these are 5 to 7 and the run goes on at 8.
    const SerializationCommand* first = context.current;
    context.current += command.subCommandCount;
    ScriptObjectView nested = ResolveNestedView(command, context.view);
    T& transfer = TransferOf<T>(context);
    if constexpr (std::is_same_v<T, LayoutTransfer>)
    {
        transfer.BeginField(command.fieldName, command.typeName, FieldAddress(context.view, command.offset), command.metaFlags);
        RunSerializationCommands(first, context.current, context.transfer, nested);
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<T, ReferenceRemapTransfer>)
    {
        // The flags stay pushed while all the sub-commands run, so they cover every reference
        // inside the nested value.
        if (command.metaFlags != 0)
            transfer.PushFieldFlags(command.metaFlags);
        RunSerializationCommands(first, context.current, context.transfer, nested);
        if (command.metaFlags != 0)
            transfer.PopFieldFlags();
    }
    else
        RunSerializationCommands(first, context.current, context.transfer, nested);
}

// The fewest stored bytes that one value of the commands [first, end) takes:
// a bound for the element count of an array of a nested class, so that a
// damaged count cannot construct more elements than the data can hold.
size_t LeastStoredSize(const SerializationCommand* first, const SerializationCommand* end)
{
    // Adds up the smallest size of each field and ignores padding, so the result is never above
    // what a value really takes. A class with an integer, a string and an array gives 4 + 4 + 4 =
    // 12.
    size_t bytes = 0;
    for (const SerializationCommand* command = first; command < end; ++command)
    {
        // Callbacks store no bytes.
        if (command->callback != nullptr)
            continue;
        if (command->elementClass != nullptr)
            bytes += 4; // an array stores its count; its elements may be none
        else if (command->kind != kKindNone)
            bytes += LeastStoredSize(command->kind);
        else
            bytes += LeastStoredSize(command + 1, command + 1 + command->subCommandCount);
        // Skips the sub-commands, which are either counted by the recursion already or belong to
        // array elements that may be absent. Without this step they would be counted as fields of
        // the outer class.
        command += command->subCommandCount;
    }
    return bytes;
}

ScriptObjectView ElementView(const SerializationCommand& command, MonoArray* array, int index)
{
    // Works like ResolveNestedView for one array element. A structure is viewed in place, so
    // changes land directly in the array; a null object is constructed and stored in its slot. A
    // freshly resized array of a class therefore gets its objects here, one by one.
    uint8_t* element = ElementAddress(command, array, index);
    if (mono_class_is_valuetype(command.elementClass))
        return ScriptObjectView{false, element, command.elementClass};
    MonoObject* object = LoadObjectAt(element);
    if (object == nullptr)
    {
        object = NewConstructedObject(command.elementClass);
        StoreObjectAt(element, object);
    }
    return ScriptObjectView{true, reinterpret_cast<uint8_t*>(object), mono_object_get_class(object)};
}

template<class T>
void NestedElementOp(const SerializationCommand& command, CommandRunContext& context)
{
    // The same sub-commands are run again for each element, so both ends are kept. context.current
    // is moved past them before the count is known, so an empty array also skips them.
    const SerializationCommand* first = context.current;
    const SerializationCommand* end = first + command.subCommandCount;
    context.current = end;
    T& transfer = TransferOf<T>(context);
    if constexpr (std::is_same_v<T, LayoutTransfer>)
    {
        transfer.BeginField(command.fieldName, command.elementClassName, FieldAddress(context.view, command.offset),
                            command.metaFlags);
        transfer.BeginArrayField("Array", "Array", nullptr, 0);
        transfer.BeginField("data", "Generic Mono", nullptr, 0);
        // One element stands for all in the description, and there may be no array to take it
        // from. The view is therefore made from the class alone, with a null address for a
        // structure.
        ScriptObjectView element = mono_class_is_valuetype(command.elementClass)
                                       ? ScriptObjectView{false, nullptr, command.elementClass}
                                       : ScriptObjectView{true, reinterpret_cast<uint8_t*>(ScriptObjectNew(command.elementClass)),
                                                          command.elementClass};
        RunSerializationCommands(first, end, context.transfer, element);
        transfer.EndField();
        transfer.EndArrayField();
        transfer.EndField();
        return;
    }
    else
    {
        int count = context.count < 0 ? 0 : context.count;
        if constexpr (std::is_same_v<T, BinaryReadTransfer>)
        {
            int32_t stored = 0;
            transfer.GetCursor().Read(stored);
            const size_t elementBytes = LeastStoredSize(first, end);
            // A class whose commands store nothing has a least size of 0, so 1 is used for the
            // check instead.
            if (!transfer.CheckArrayCount(stored, elementBytes > 0 ? elementBytes : 1))
                stored = 0;
            // The resize comes before the loop, because ElementView takes its elements from the
            // array in the context.
            ResizeScriptArray(command, context, stored);
            count = stored;
        }
        else if constexpr (std::is_same_v<T, BinaryWriteTransfer>)
            transfer.GetCursor().Write((int32_t)count);
        if constexpr (std::is_same_v<T, ReferenceRemapTransfer>)
        {
            // The flags are pushed once around all the elements rather than for each of them.
            if (command.metaFlags != 0)
                transfer.PushFieldFlags(command.metaFlags);
        }
        for (int i = 0; i < count; ++i)
            RunSerializationCommands(first, end, context.transfer, ElementView(command, context.array, i));
        if constexpr (std::is_same_v<T, ReferenceRemapTransfer>)
        {
            if (command.metaFlags != 0)
                transfer.PopFieldFlags();
        }
    }
}

// --- callbacks of ISerializationCallbackReceiver

template<class T>
void CallbackOp(const SerializationCommand& command, CommandRunContext& context)
{
    // Decides whether this pass calls the method: reading calls those marked "after", writing
    // those marked "before". The remap pass calls "before" methods in every case and the others
    // only when the transfer stores back, since otherwise no reference has changed. The layout
    // pass calls none.
    bool call = false;
    if constexpr (std::is_same_v<T, BinaryReadTransfer>)
        call = command.after;
    else if constexpr (std::is_same_v<T, BinaryWriteTransfer>)
        call = command.before;
    else if constexpr (std::is_same_v<T, ReferenceRemapTransfer>)
        call = command.before || TransferOf<T>(context).StoresBack();
    if (!call || context.view.address == nullptr)
        return;
    // A structure held inline (a record in a behaviour's field) is called in
    // place: a value type's own method takes the address of its data as its
    // object, so what the callback changes (a clamp after loading) stays.
    ScriptingInvocationNoArgs invocation(command.callback, true);
    invocation.target = reinterpret_cast<MonoObject*>(context.view.address);
    invocation.Call();
}

template<class T, size_t... I>
constexpr std::array<CommandOperation, kKindCount> SingleTable(std::index_sequence<I...>)
{
    return {{&SingleOp<T, (FieldKind)I>...}};
}
template<class T, size_t... I>
constexpr std::array<CommandOperation, kKindCount> ElementTable(std::index_sequence<I...>)
{
    return {{&ElementOp<T, (FieldKind)I>...}};
}

// Both tables are built at compile time and instantiate each pass with every kind, including
// kKindNone. The operations must therefore compile for kinds they have no branch for.
template<class T>
struct PassTables
{
    static constexpr std::array<CommandOperation, kKindCount> single = SingleTable<T>(std::make_index_sequence<kKindCount>());
    static constexpr std::array<CommandOperation, kKindCount> element = ElementTable<T>(std::make_index_sequence<kKindCount>());
};

// Selects the instantiation for a pass. A function template can't be passed as a template
// argument, so Op must be a class template with a static Run function.
template<template<class> class Op>
CommandOperation ByPass(Pass pass)
{
    switch (pass)
    {
        case kPassRead: return &Op<BinaryReadTransfer>::Run;
        case kPassWrite: return &Op<BinaryWriteTransfer>::Run;
        case kPassLayout: return &Op<LayoutTransfer>::Run;
        case kPassRemap: return &Op<ReferenceRemapTransfer>::Run;
    }
    return nullptr;
}
// These four wrappers give the function templates the form that ByPass needs and just forward
// their arguments.
template<class T> struct ArrayOpOf { static void Run(const SerializationCommand& c, CommandRunContext& x) { ArrayOp<T>(c, x); } };
template<class T> struct NestedOpOf { static void Run(const SerializationCommand& c, CommandRunContext& x) { NestedOp<T>(c, x); } };
template<class T> struct NestedElementOpOf { static void Run(const SerializationCommand& c, CommandRunContext& x) { NestedElementOp<T>(c, x); } };
template<class T> struct CallbackOpOf { static void Run(const SerializationCommand& c, CommandRunContext& x) { CallbackOp<T>(c, x); } };

bool KindHasOperations(FieldKind kind)
{
    // This check also guards the table lookups: a kind of kKindCount or above would index past the
    // end.
    if (kind == kKindNone || kind >= kKindCount)
        return false;
    // Engine values depend on types that may not be available at run time, so their kinds are
    // refused then, although the tables have entries for them.
    if (kind == kKindCurve || kind == kKindGradient)
        return EngineValueTypesAvailable();
    if (kind == kKindRectOffset || kind == kKindGUIStyle)
        return EngineValueKindAvailable(kind);
    return true;
}
} // namespace

// Returns the function for a single field of the kind. Null means that the kind has no operation
// or the pass is unknown, so the caller has to test the result before storing it in a command.
CommandOperation SingleOperation(Pass pass, FieldKind kind)
{
    if (!KindHasOperations(kind))
        return nullptr;
    switch (pass)
    {
        case kPassRead: return PassTables<BinaryReadTransfer>::single[kind];
        case kPassWrite: return PassTables<BinaryWriteTransfer>::single[kind];
        case kPassLayout: return PassTables<LayoutTransfer>::single[kind];
        case kPassRemap: return PassTables<ReferenceRemapTransfer>::single[kind];
    }
    return nullptr;
}

// Follows the same rules as SingleOperation, but its functions expect the array and count that
// ArrayOperation's function places in the context. The two are used together, with this one as the
// command's elementOperation.
CommandOperation ElementOperation(Pass pass, FieldKind kind)
{
    if (!KindHasOperations(kind))
        return nullptr;
    switch (pass)
    {
        case kPassRead: return PassTables<BinaryReadTransfer>::element[kind];
        case kPassWrite: return PassTables<BinaryWriteTransfer>::element[kind];
        case kPassLayout: return PassTables<LayoutTransfer>::element[kind];
        case kPassRemap: return PassTables<ReferenceRemapTransfer>::element[kind];
    }
    return nullptr;
}

// These four depend on the pass alone, so no kind is checked; a pass outside the four gives null.
CommandOperation NestedOperation(Pass pass) { return ByPass<NestedOpOf>(pass); }
CommandOperation NestedElementOperation(Pass pass) { return ByPass<NestedElementOpOf>(pass); }
CommandOperation ArrayOperation(Pass pass) { return ByPass<ArrayOpOf>(pass); }
CommandOperation CallbackOperation(Pass pass) { return ByPass<CallbackOpOf>(pass); }
} // namespace ScriptFields
