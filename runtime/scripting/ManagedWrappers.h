// The managed wrapper of an engine object: finding or creating it, binding a
// new managed object to a native one, turning stored references into
// wrappers, destroying objects for scripts, and the way between managed
// classes and engine class IDs. A wrapper holds the object's instance ID and a
// pointer to it that the engine clears when the object dies, so a wrapper
// whose object is gone reads as destroyed.
#pragma once

#include "runtime/scripting/ScriptExceptionInfo.h" // LogManagedException
#include "runtime/scripting/ScriptingTypes.h"

#include <cstdint>

class Object;

// Null for null; the cached wrapper when there is one; null for a
// MonoBehaviour without one (only its script assignment creates its
// instance); otherwise a new object of the class registered for the class ID
// (no constructor runs), attached. Any thread that is attached to the runtime.
MonoObject* GetOrCreateManagedWrapper(Object* object);
// The calling form of the Component bindings; the two words are ignored.
MonoObject* GetOrCreateManagedWrapperCall(Object* object, void* ignored0, void* ignored1);
// Binds the managed object to the native one under the object-map lock and
// answers the wrapper in force: when another thread attached one first, that
// one (the given object is dropped).
MonoObject* AttachManagedWrapper(MonoObject* managedObject, Object* nativeObject);

// 0 gives null; otherwise the wrapper of the live or loaded object.
MonoObject* InstanceIDToScriptingObject(int instanceID);
// As above without the loading-thread flag (kTransferOnLoadingThread); with it
// the map is read under its lock and a missing object is loaded through the
// persistent manager, never through the main thread's resolve.
MonoObject* InstanceIDToScriptingObjectForTransfer(int instanceID, int transferFlags);

// A native record with a managed counterpart keeps a collector handle in one
// word; the counterpart's first field holds the record's address (the word's
// owner). Recreated when the handle's target is gone; null word gives null.
MonoObject* GetOrCreateHandleCachedObject(uint32_t* handleWord, void* nativeRecord, MonoClass* klass);
// The same with a weak handle: the counterpart lives only as long as scripts
// hold it, and is reused while it does.
MonoObject* GetOrCreateTrackedWrapper(uint32_t* handleWord, void* nativeRecord, MonoClass* klass);

// Destroy for scripts. With a delay not above 0 (not a number counts as 0) a
// behaviour is disabled at once (OnDisable runs now), a game object's
// behaviours and those of its direct children too; the destruction itself
// runs in a later delayed-call pass (delay 0: the next one). An ID naming
// nothing does nothing.
void ScheduleObjectDestroy(int instanceID, float delay);
void DestroyObjectImmediateFromScript(Object* object);
// Frees a loaded object at once; null does nothing.
void UnloadObjectFromScript(Object* object);

// The engine class ID a managed class stands for: a script class maps to the
// MonoBehaviour ID, a subclass of an engine class without its own
// registration to its nearest registered ancestor, anything else to -1.
int ManagedClassToClassId(MonoClass* klass);
// The class-ID table's entry; null outside it or without a manager.
MonoClass* ManagedClassForClassID(int classID);

// A new array of the element class holding the objects in order.
MonoArray* ScriptArrayFromObjectList(MonoObject* const* objects, int count, MonoClass* elementClass);
