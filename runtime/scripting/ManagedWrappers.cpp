// Managed wrappers of engine objects. The object-map lock guards the wrapper
// word of every object: the loading thread creates wrappers while it reads
// script fields, so a wrapper is read and attached under it, and the first
// attached wrapper wins.
#include "runtime/scripting/ManagedWrappers.h"

#include "runtime/scene/delayedcall/DelayedCallManager.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ObjectPersistence.h"
#include "runtime/scene/object/ScriptingWrapperBinding.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/transfer/TransferFlags.h"

#include <cmath>
#include <cstring>

namespace
{
// The static bit of a field's metadata flags.
const uint32_t kFieldAttributeStatic = 0x0010;

struct ObjectMapLock
{
    ObjectMapLock() { LockObjectMap(); }
    ~ObjectMapLock() { UnlockObjectMap(); }
    ObjectMapLock(const ObjectMapLock&) = delete;
    ObjectMapLock& operator=(const ObjectMapLock&) = delete;
};

MonoObject* CurrentWrapper(Object* object)
{
    ObjectMapLock lock;
    return ToMonoObject(object->GetManagedWrapper());
}

// Disabled at once so that OnDisable runs during the script's Destroy call and
// no update reaches the behaviour before it goes.
void DisableBehaviour(Object* object)
{
    if (object != nullptr && object->IsDerivedFrom(kClassBehaviour))
        static_cast<Behaviour*>(object)->ChangeEnabled(false);
}

Qorta::GameObject* LiveGameObject(int instanceID)
{
    return Qorta::AsGameObject(Object::InstanceIDToObjectNoLock(instanceID));
}

// Each OnDisable may change the component list or destroy anything (its own
// object, the parent being destroyed): the object is found again by its ID
// after every call, and the walk goes by index.
void DisableBehavioursOf(int gameObjectID)
{
    for (int i = 0;; ++i)
    {
        Qorta::GameObject* gameObject = LiveGameObject(gameObjectID);
        if (gameObject == nullptr || i >= gameObject->GetComponentCount())
            return;
        if (Object::IsDerivedFromClassID(gameObject->ComponentClassIDAtIndex(i), kClassBehaviour))
            DisableBehaviour(gameObject->ComponentAtIndex(i));
    }
}

// The object's behaviours, then one level down only: the children's own
// children go with the hierarchy when the destruction runs. The object, its
// transform and each child are found again after every OnDisable.
void DisableBehavioursAndChildren(int gameObjectID)
{
    DisableBehavioursOf(gameObjectID);
    for (int i = 0;; ++i)
    {
        Qorta::GameObject* gameObject = LiveGameObject(gameObjectID);
        Transform* transform = gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
        if (transform == nullptr || i >= transform->GetChildrenCount())
            return;
        Transform* child = transform->ChildAt(i);
        Qorta::GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject != nullptr)
            DisableBehavioursOf(childObject->GetInstanceID());
    }
}

// The first instance field of the class (the lowest offset in its whole
// chain), where a handle-cached counterpart keeps the address of its native
// record; -1 when the class has none.
int FirstInstanceFieldOffset(MonoClass* klass)
{
    int first = -1;
    for (MonoClass* walk = klass; walk != nullptr; walk = mono_class_get_parent(walk))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(walk, &iterator))
            if ((mono_field_get_flags(field) & kFieldAttributeStatic) == 0)
            {
                int offset = (int)mono_field_get_offset(field);
                first = first < 0 || offset < first ? offset : first;
            }
    }
    return first;
}

MonoClass* BuiltinScriptingClass(BuiltinClass entry)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

// Attaches `managedObject` unless the object has a wrapper already; `handle` is
// its pinned handle, made by the caller outside the lock. Tells whether it took
// the handle.
MonoObject* AttachManagedWrapperMapLocked(MonoObject* managedObject, Object* nativeObject, ScriptingGCHandle handle,
                                          bool& adopted)
{
    adopted = false;
    if (ScriptingObject* existing = nativeObject->GetManagedWrapper())
        return ToMonoObject(existing);
    ScriptObjectSetCachedPtr(managedObject, nativeObject);
    ScriptObjectSetInstanceIDField(managedObject, nativeObject->GetInstanceID());
    Object::AdoptManagedWrapper(nativeObject, ToScriptingObject(managedObject), handle);
    adopted = true;
    return managedObject;
}

// A pinned handle is made before the map lock is taken and let go after it is
// released when another wrapper won: making a handle can wait on a collection,
// and a collection must be able to stop the threads that wait on the lock.
ScriptingGCHandle NewWrapperHandle(MonoObject* managedObject)
{
    return GetScriptingWrapperBinding().newPinnedHandle(ToScriptingObject(managedObject));
}

void DropUnusedWrapperHandle(ScriptingGCHandle handle, bool adopted)
{
    if (!adopted)
        GetScriptingWrapperBinding().freeHandle(handle);
}

// The loading thread holds no claim on a mapped object: the main thread may
// destroy it whenever the map lock is free. So the object is only touched
// under the lock, and found again by its ID after the wrapper's allocation
// (which runs outside the lock: it may start a collection). `mapped` tells
// whether the map held the ID at first.
MonoObject* WrapperOfMappedObject(int instanceID, bool& mapped)
{
    int classID = 0;
    {
        ObjectMapLock lock;
        Object* object = Object::InstanceIDToObjectNoLock(instanceID);
        mapped = object != nullptr;
        if (object == nullptr)
            return nullptr;
        if (ScriptingObject* wrapper = object->GetManagedWrapper())
            return ToMonoObject(wrapper);
        classID = object->GetClassID();
    }
    if (classID == kClassMonoBehaviour)
        return nullptr;
    MonoObject* fresh = ScriptObjectNewForClassID(classID);
    if (fresh == nullptr)
        return nullptr;
    ScriptingGCHandle handle = NewWrapperHandle(fresh);
    bool adopted = false;
    MonoObject* wrapper = nullptr;
    {
        ObjectMapLock lock;
        Object* object = Object::InstanceIDToObjectNoLock(instanceID);
        if (object != nullptr && object->GetClassID() == classID)
            wrapper = AttachManagedWrapperMapLocked(fresh, object, handle, adopted);
    }
    DropUnusedWrapperHandle(handle, adopted);
    return wrapper;
}
} // namespace

MonoObject* GetOrCreateManagedWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (MonoObject* wrapper = CurrentWrapper(object))
        return wrapper;
    if (object->GetClassID() == kClassMonoBehaviour)
        return nullptr;
    // Allocated outside the lock: an allocation may start a collection.
    MonoObject* fresh = ScriptObjectNewForClassID(object->GetClassID());
    if (fresh == nullptr)
        return nullptr;
    return AttachManagedWrapper(fresh, object);
}

MonoObject* GetOrCreateManagedWrapperCall(Object* object, void*, void*) { return GetOrCreateManagedWrapper(object); }

MonoObject* AttachManagedWrapper(MonoObject* managedObject, Object* nativeObject)
{
    if (managedObject == nullptr || nativeObject == nullptr)
        return nullptr;
    ScriptingGCHandle handle = NewWrapperHandle(managedObject);
    bool adopted = false;
    MonoObject* wrapper = nullptr;
    {
        ObjectMapLock lock;
        wrapper = AttachManagedWrapperMapLocked(managedObject, nativeObject, handle, adopted);
    }
    DropUnusedWrapperHandle(handle, adopted);
    return wrapper;
}

MonoObject* InstanceIDToScriptingObject(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateManagedWrapper(PPtrResolve(instanceID));
}

MonoObject* InstanceIDToScriptingObjectForTransfer(int instanceID, int transferFlags)
{
    if ((transferFlags & kTransferOnLoadingThread) == 0)
        return InstanceIDToScriptingObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    bool mapped = false;
    MonoObject* wrapper = WrapperOfMappedObject(instanceID, mapped);
    if (mapped)
        return wrapper;
    // A loaded object waits outside the map until the main thread integrates
    // it, so no other thread can destroy it meanwhile.
    ObjectPersistence* persistence = GetObjectPersistence();
    return GetOrCreateManagedWrapper(persistence != nullptr ? persistence->LoadObjectById(instanceID) : nullptr);
}

namespace
{
MonoObject* HandleCachedObject(uint32_t* handleWord, void* nativeRecord, MonoClass* klass, bool weak)
{
    if (handleWord == nullptr)
        return nullptr;
    if (*handleWord != 0)
    {
        if (MonoObject* alive = ScriptGCHandleTarget(*handleWord))
            return alive;
        ScriptGCHandleFree(*handleWord);
        *handleWord = 0;
    }
    if (klass == nullptr)
        return nullptr;
    MonoObject* object = ScriptObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    int offset = FirstInstanceFieldOffset(klass);
    if (offset >= 0)
        memcpy(reinterpret_cast<char*>(object) + offset, &nativeRecord, sizeof(void*));
    *handleWord = weak ? ScriptGCHandleNewWeak(object) : ScriptGCHandleNewPinned(object);
    return object;
}
} // namespace

MonoObject* GetOrCreateHandleCachedObject(uint32_t* handleWord, void* nativeRecord, MonoClass* klass)
{
    return HandleCachedObject(handleWord, nativeRecord, klass, false);
}

MonoObject* GetOrCreateTrackedWrapper(uint32_t* handleWord, void* nativeRecord, MonoClass* klass)
{
    return HandleCachedObject(handleWord, nativeRecord, klass, true);
}

void ScheduleObjectDestroy(int instanceID, float delay)
{
    Object* object = PPtrResolve(instanceID);
    if (object == nullptr)
        return;
    // A delay that is not finite is 0: the behaviours stop now and the object
    // goes in the next pass instead of never coming due.
    delay = ScriptDelayOrNextPass(delay);
    if (!(delay > 0.0f))
    {
        if (Qorta::AsGameObject(object) != nullptr)
            DisableBehavioursAndChildren(instanceID);
        else
            DisableBehaviour(object);
        // Script code run by OnDisable may have destroyed it already.
        object = PPtrResolve(instanceID);
        if (object == nullptr)
            return;
    }
    DestroyObjectDelayed(object, delay);
}

void DestroyObjectImmediateFromScript(Object* object)
{
    if (object != nullptr && !RefuseAssetDestroyWhenForbidden(*object))
        DestroyObjectWithChecks(object, 0);
}

void UnloadObjectFromScript(Object* object)
{
    if (object != nullptr && !RefuseAssetUnloadWhenForbidden(object->GetInstanceID()))
        Object::DeleteObjectLocked(object);
}

int ManagedClassToClassId(MonoClass* klass)
{
    MonoClass* engineObject = BuiltinScriptingClass(kBuiltinObject);
    MonoClass* monoBehaviour = BuiltinScriptingClass(kBuiltinMonoBehaviour);
    MonoClass* scriptableObject = BuiltinScriptingClass(kBuiltinScriptableObject);
    for (MonoClass* walk = klass; walk != nullptr && ScriptClassIsSubclassOf(walk, engineObject); walk = ScriptClassGetParent(walk))
    {
        const char* name = ScriptClassGetName(walk);
        if (strcmp(name, "ScriptableObject") == 0 && strcmp(ScriptClassGetNamespace(walk), "QortaEngine") == 0)
            name = "MonoBehaviour";
        ClassID classID = Object::ClassIDForName(name);
        if (classID == kClassIDNone)
            continue;
        // A script class never stands for a native class, nor the reverse.
        bool scriptClass = ScriptClassIsSubclassOf(walk, monoBehaviour) || ScriptClassIsSubclassOf(walk, scriptableObject);
        bool scriptID = Object::IsDerivedFromClassID(classID, kClassMonoBehaviour);
        if (scriptClass == scriptID)
            return classID;
    }
    return -1;
}

MonoClass* ManagedClassForClassID(int classID)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->BuiltinClassAt(classID) : nullptr;
}

MonoArray* ScriptArrayFromObjectList(MonoObject* const* objects, int count, MonoClass* elementClass)
{
    MonoArray* array = ScriptArrayNew(elementClass, (int)sizeof(MonoObject*), count);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        ScriptArraySetElement4(array, i, objects[i]);
    return array;
}
