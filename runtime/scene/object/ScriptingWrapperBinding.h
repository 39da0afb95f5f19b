// How the object model reaches the managed wrapper of an object: the pinned
// garbage-collector handle that keeps it alive and its first two fields (the
// instance ID and the cached native pointer). The scripting glue installs its
// own binding; the built-in one treats a wrapper as the plain record below,
// which is what native code and tests use while no managed runtime runs.
#pragma once

#include <cstdint>

class Object;
struct ScriptingObject; // the managed runtime's object, opaque here

typedef uintptr_t ScriptingGCHandle;

struct ScriptingWrapperBinding
{
    ScriptingGCHandle (*newPinnedHandle)(ScriptingObject* wrapper);
    void (*freeHandle)(ScriptingGCHandle handle);
    int (*instanceIDOf)(ScriptingObject* wrapper);
    Object* (*cachedPointerOf)(ScriptingObject* wrapper);
    void (*setCachedPointer)(ScriptingObject* wrapper, Object* object);
};

// The layout the built-in binding reads: the wrapper's instance ID, then the
// cached pointer to the native object.
struct NativeWrapperFields
{
    int32_t instanceID;
    Object* cachedPointer;
};

// Null restores the built-in binding.
void SetScriptingWrapperBinding(const ScriptingWrapperBinding* binding);
const ScriptingWrapperBinding& GetScriptingWrapperBinding();

// The native object behind a managed wrapper: its cached pointer, else the live
// engine object of its instance ID; null for a null wrapper or when neither
// names a live object.
Object* ManagedObjectToNative2(ScriptingObject* wrapper);
