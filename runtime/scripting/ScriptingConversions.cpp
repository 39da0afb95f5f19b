// Conversions the binding files share.
#include "runtime/scripting/ScriptingConversions.h"

#include "runtime/scripting/ScriptingGlue.h"

#include <cstring>

MonoClass* ScriptingClassFromSystemType(MonoObject* systemType) { return ScriptTypeObjectGetClass(systemType); }

// True both for a missing variable and for a variable that holds null.
bool ScriptingObjectIsNull(MonoObject* const* reference) { return reference == nullptr || *reference == nullptr; }

MonoObject* ScriptingObjectRefGet(MonoObject* const* variable) { return variable != nullptr ? *variable : nullptr; }

// A null variable makes this a no-op, so an omitted out argument needs no check by the caller.
void ScriptingObjectRefSet(MonoObject** variable, MonoObject* reference)
{
    if (variable != nullptr)
        *variable = reference;
}

EngineString ScriptingStringToStdString(MonoString* string)
{
    return string != nullptr ? ScriptStringToUTF8String(string) : EngineString();
}

EngineString ScriptingStringToStdStringCall(MonoString* string) { return ScriptingStringToStdString(string); }

MonoClass* ScriptingClassOfObject(MonoObject* object) { return ScriptObjectGetClass(object); }

// The header: the vtable and the monitor word.
constexpr size_t kObjectHeaderSize = 2 * sizeof(void*);

// Unlike the helpers above it makes no null check: object must be a live instance with at least
// one pointer-sized field.
void* ScriptingObjectGetCachedPtr(MonoObject* object)
{
    void* first;
    // Copies the bytes instead of dereferencing a cast pointer, which avoids aliasing trouble.
    // With 8-byte pointers the read starts at byte 16.
    std::memcpy(&first, reinterpret_cast<const char*>(object) + kObjectHeaderSize, sizeof(first));
    return first;
}

int ScriptMethodGetParamCountCall(MonoMethod* method) { return ScriptMethodGetParamCount(method); }

MonoType* ScriptMethodGetParamTypeCall(MonoMethod* method, int index) { return ScriptMethodGetParamType(method, index); }
