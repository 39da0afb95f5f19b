// Managed arrays and objects: creation, element addresses through the
// runtime's accessors, boxing, constructors and the wrapper fields of engine
// objects.
#include "runtime/scripting/ScriptingGlue.h"

#include "runtime/core/log/Log.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedLookup.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptExceptionInfo.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace
{
// Offsets of the engine Object's instance ID and cached pointer fields; -1
// until the engine assembly supplied them.
int gInstanceIDOffset = -1;
int gCachedPtrOffset = -1;

const int kSignatureErrorLine = 243;
} // namespace

// --- arrays

int ScriptArrayLength(MonoArray* array) { return array != nullptr ? (int)mono_array_length(array) : 0; }
int ScriptArrayLengthWrap(MonoArray* array) { return ScriptArrayLength(array); }
// Has no null check, unlike ScriptArrayLength; the caller must already hold an array.
int ScriptArrayLengthUnchecked(MonoArray* array) { return (int)mono_array_length(array); }
int ScriptArrayLengthUncheckedWrap(MonoArray* array) { return ScriptArrayLengthUnchecked(array); }

// No bounds check is made here, and elementSize must be the array's real stride: index 3 with size
// 8 lies 24 bytes past the first element.
void* ScriptArrayElementAddress(MonoArray* array, int index, int elementSize)
{
    return mono_array_addr_with_size(array, elementSize, (uintptr_t)index);
}

// Valid only for arrays of references, whose stride is one pointer.
void* ScriptArrayObjectElementAddress(MonoArray* array, int index)
{
    return ScriptArrayElementAddress(array, index, (int)sizeof(MonoObject*));
}

void* ScriptArrayElementAddress4(MonoArray* array, int index) { return ScriptArrayObjectElementAddress(array, index); }

MonoObject* ScriptArrayGetObject(MonoArray* array, int index)
{
    return *static_cast<MonoObject**>(ScriptArrayObjectElementAddress(array, index));
}

MonoString* ScriptArrayGetString(MonoArray* array, int index)
{
    // The cast is unchecked, so the array's elements must be strings or null.
    return reinterpret_cast<MonoString*>(ScriptArrayGetObject(array, index));
}

void ScriptArraySetObject(MonoArray* array, int index, MonoObject* value)
{
    // The store goes through the runtime's write barrier so that the collector learns of the new
    // reference; a plain pointer store would bypass it.
    mono_gc_wbarrier_set_arrayref(array, ScriptArrayObjectElementAddress(array, index), value);
}

void ScriptArraySetElement4(MonoArray* array, int index, MonoObject* value) { ScriptArraySetObject(array, index, value); }

// The unnamed size parameter is ignored, as the runtime takes the element size from the class. The
// count must not be negative: the cast would turn -1 into the largest uintptr_t.
MonoArray* ScriptArrayNew(MonoClass* elementClass, int, int count)
{
    return mono_array_new(mono_domain_get(), elementClass, (uintptr_t)count);
}

MonoArray* ScriptByteArrayNew(const void* data, size_t size)
{
    // A managed array holds at most INT_MAX bytes; the runtime may refuse a
    // large one: null either way, never a copy past what was made.
    if (size > size_t(INT_MAX))
        return nullptr;
    // Byte arrays can be made before the manager exists or its builtins are filled: the runtime's
    // own byte class then stands in.
    MonoManager* manager = MonoManagerPointer();
    MonoClass* byteClass = manager != nullptr ? manager->GetBuiltins().Class(kBuiltinByte) : nullptr;
    MonoArray* bytes = ScriptArrayNew(byteClass != nullptr ? byteClass : mono_get_byte_class(), 1, (int)size);
    // With size 0 the result is an empty array and data is not read, so it may be null.
    if (bytes != nullptr && size > 0)
        memcpy(ScriptArrayElementAddress(bytes, 0, 1), data, size);
    return bytes;
}

namespace
{
// The lengths array must hold rank entries. Passing null for the lower bounds makes each dimension
// start at index 0.
MonoArray* NewMultiDimensional(MonoClass* elementClass, const uintptr_t* lengths, int rank)
{
    MonoClass* arrayClass = mono_array_class_get(elementClass, (uint32_t)rank);
    return mono_array_new_full(mono_domain_get(), arrayClass, const_cast<uintptr_t*>(lengths), nullptr);
}
} // namespace

MonoArray* ScriptArrayNew2D(MonoClass* elementClass, int length0, int length1)
{
    // Elements lie row by row, the last index running fastest: in a 2 by 3 array, element (1, 2)
    // is at flat index 1 * 3 + 2 = 5.
    uintptr_t lengths[2] = {(uintptr_t)length0, (uintptr_t)length1};
    return NewMultiDimensional(elementClass, lengths, 2);
}

MonoArray* ScriptArrayNew3D(MonoClass* elementClass, int length0, int length1, int length2)
{
    // The same layout with one more level: in a 2 by 3 by 4 array, element (1, 2, 3) is at (1 * 3
    // + 2) * 4 + 3 = 23, the last of 24.
    uintptr_t lengths[3] = {(uintptr_t)length0, (uintptr_t)length1, (uintptr_t)length2};
    return NewMultiDimensional(elementClass, lengths, 3);
}

MonoArray* ScriptArrayNew2DCall(MonoClass* elementClass, int length0, int length1)
{
    return ScriptArrayNew2D(elementClass, length0, length1);
}

MonoArray* ScriptArrayNew3DCall(MonoClass* elementClass, int length0, int length1, int length2)
{
    return ScriptArrayNew3D(elementClass, length0, length1, length2);
}

MonoClass* ScriptArrayClassGet(MonoClass* elementClass, int rank) { return mono_array_class_get(elementClass, (uint32_t)rank); }
// Expects the array class itself, whereas ScriptClassArrayElementSize below takes the element
// class and tells how much room it needs inside an array.
int ScriptArrayClassElementSize(MonoClass* arrayClass) { return mono_array_element_size(arrayClass); }
int ScriptClassArrayElementSize(MonoClass* klass) { return mono_class_array_element_size(klass); }

// --- objects

MonoClass* ScriptObjectGetClass(MonoObject* object) { return mono_object_get_class(object); }
// The object comes back with zeroed fields and no constructor run; one of the constructor
// functions below has to follow if managed initialisation is needed.
MonoObject* ScriptObjectNew(MonoClass* klass) { return mono_object_new(mono_domain_get(), klass); }
MonoObject* ScriptObjectNewForClassID(int classID) { return ScriptingObjectNewForClassID(classID); }
// Gives the caller no exception out; ScriptObjectInvokeDefaultConstructor is the variant that
// reports a throw.
void ScriptObjectRunConstructor(MonoObject* object) { mono_runtime_object_init(object); }

// Walks the methods declared by the object's own class and runs its parameterless constructor. If
// there is none, nothing runs and the exception out is set to null.
void ScriptObjectInvokeDefaultConstructor(MonoObject* object, MonoObject** exception)
{
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        // An unreadable signature is logged and passed over, so one bad method does not hide a
        // usable constructor after it.
        if (signature == nullptr)
        {
            char message[512];
            snprintf(message, sizeof(message), "Error looking up signature for method %s.%s", mono_class_get_name(klass),
                     mono_method_get_name(method));
            EmitLogMessage(message, 0, "", kSignatureErrorLine, kLogModeError, 0, 0);
            continue;
        }
        // Constructors with parameters are skipped, and a static constructor does not match
        // because its name is ".cctor".
        if (mono_signature_get_param_count(signature) != 0 || strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        // Tested only once a constructor is found. This return leaves the exception out as the
        // caller set it.
        if (!ScriptCurrentThreadIsAttached())
        {
            LogThreadNotAttached();
            return;
        }
        mono_runtime_invoke(method, object, nullptr, exception);
        return;
    }
    *exception = nullptr;
}

void ScriptObjectInvokeDefaultConstructorCall(MonoObject* object, MonoObject** exception)
{
    ScriptObjectInvokeDefaultConstructor(object, exception);
}

void ScriptObjectConstructLogged(MonoObject* object)
{
    if (object == nullptr)
        return;
    // Must start as null: on an unattached thread the call below does not write it, and the test
    // after it would read an indeterminate pointer.
    MonoObject* exception = nullptr;
    ScriptObjectInvokeDefaultConstructor(object, &exception);
    if (exception != nullptr)
        LogManagedException(exception, 0, "");
}

void ScriptObjectConstructLoggedWrap(MonoObject* object) { ScriptObjectConstructLogged(object); }

// Boxing copies the bytes at value into a new object, so the source may change or go away
// afterwards.
MonoObject* ScriptValueBox(MonoClass* klass, void* value) { return mono_value_box(mono_domain_get(), klass, value); }
// Points into the boxed object instead of copying, so the result is usable only while that object
// lives.
void* ScriptObjectUnbox(MonoObject* boxed) { return mono_object_unbox(boxed); }

bool ScriptObjectIsBoxedTrue(MonoObject* object)
{
    // The order matters: null is ruled out before the class is read, and the type is checked
    // before unboxing. A boxed int 1 therefore answers false.
    return object != nullptr && mono_type_get_type(mono_class_get_type(mono_object_get_class(object))) == MONO_TYPE_BOOLEAN &&
           *static_cast<uint8_t*>(mono_object_unbox(object)) != 0;
}

// Offsets count from the start of the managed object, header included, because the accessors add
// them to the wrapper's own address. A negative offset turns the matching accessors off.
void SetScriptObjectWrapperFieldOffsets(int instanceIDOffset, int cachedPtrOffset)
{
    gInstanceIDOffset = instanceIDOffset;
    gCachedPtrOffset = cachedPtrOffset;
}

int ScriptObjectInstanceIDOffset() { return gInstanceIDOffset; }

// Answers 0 for a null wrapper or an unknown offset, which a caller cannot tell from a stored 0.
int ScriptObjectInstanceIDField(MonoObject* wrapper)
{
    if (wrapper == nullptr || gInstanceIDOffset < 0)
        return 0;
    int32_t instanceID;
    // With an offset of 16, for example, this copies bytes 16 to 19 of the object.
    memcpy(&instanceID, reinterpret_cast<char*>(wrapper) + gInstanceIDOffset, sizeof(instanceID));
    return instanceID;
}

// Does nothing, and reports nothing, while the offset is unknown; a wrapper handled before the
// offsets are set keeps its old field value.
void ScriptObjectSetInstanceIDField(MonoObject* wrapper, int instanceID)
{
    if (wrapper != nullptr && gInstanceIDOffset >= 0)
        memcpy(reinterpret_cast<char*>(wrapper) + gInstanceIDOffset, &instanceID, sizeof(int32_t));
}

void ScriptObjectSetCachedPtr(MonoObject* wrapper, void* nativeObject)
{
    // The field holds a native address and not a managed reference, so it is written without a
    // write barrier.
    if (wrapper != nullptr && gCachedPtrOffset >= 0)
        memcpy(reinterpret_cast<char*>(wrapper) + gCachedPtrOffset, &nativeObject, sizeof(void*));
}

// Null can mean a null wrapper, an offset not yet set, or a field that holds null.
void* ScriptObjectCachedPtr(MonoObject* wrapper)
{
    void* pointer = nullptr;
    if (wrapper != nullptr && gCachedPtrOffset >= 0)
        memcpy(&pointer, reinterpret_cast<char*>(wrapper) + gCachedPtrOffset, sizeof(void*));
    return pointer;
}

MonoObject* ScriptObjectPassThrough(MonoObject* object) { return object; }
MonoObject* ScriptNullObject() { return nullptr; }
