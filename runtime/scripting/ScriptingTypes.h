// The runtime's handle types as the engine names them, and the managed method
// handle that the engine passes around by value.
#pragma once

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>

struct ScriptingObject; // the object model's opaque name for a managed object

// A managed method and whether its signature has an implicit this. The null
// method (no handle, flag 0) means "not found".
struct ScriptingMethod
{
    MonoMethod* method;
    uint8_t isInstance;

    bool IsNull() const { return method == nullptr; }
};
typedef ScriptingMethod ScriptMethodHandle;

inline constexpr ScriptingMethod kNullScriptingMethod = {nullptr, 0};

inline MonoObject* ToMonoObject(ScriptingObject* object) { return reinterpret_cast<MonoObject*>(object); }
inline ScriptingObject* ToScriptingObject(MonoObject* object) { return reinterpret_cast<ScriptingObject*>(object); }
