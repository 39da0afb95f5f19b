// Object construction, instance IDs, the object map and its lookups,
// destruction, enumeration by class, events and the managed-wrapper link.
#include "runtime/scene/object/Object.h"
#include "runtime/scene/object/ObjectMapRemovals.h"

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/BaseAllocator.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/EventManager.h"
#include "runtime/scene/object/IntKeyHashMap.h"
#include "runtime/scene/object/ObjectPersistence.h"

#include <atomic>
#include <algorithm>

namespace
{
// Keeps every registered object reachable by its instance ID, through one process-wide map from ID
// to raw pointer. Creation builds an object through its class's factory, writes ID and class ID,
// then enters it here; lookups search the map and, for stored objects, may fall back to the
// persistence layer. Destruction runs the other way: event, map entry, destructor, memory. The
// map, the run-time ID counter and the removal count are shared state. Functions without "Locked"
// in their name mostly take no mutex and rely on the caller holding it or being on the main
// thread.
typedef IntKeyHashMap<Object*> ObjectMap;

// Instance IDs are even, so these two keys never name an object.
const int kEmptyInstanceID = -1;
const int kDeletedInstanceID = -2;
// Sized for a whole scene so that loading does not rehash: 131072 buckets.
const size_t kObjectMapExpectedObjects = 65535;

// NextRuntimeInstanceID subtracts before it returns, so the first run-time ID is -12, then -14,
// and the counter never yields either reserved key.
const int kFirstRuntimeInstanceIDCounter = -10;
const int kClampedRuntimeInstanceIDCounter = -10000;

ObjectMap* gObjectMap = nullptr;
// Bumped under the map's lock or on the main thread; read on the main thread.
std::atomic<uint64_t> gObjectMapRemovals{0};
int gLowestRuntimeInstanceID = kFirstRuntimeInstanceIDCounter;
bool gDestroyImmediateForbidden = false;
// Stays null until SetObjectPersistence is called; each use below checks for that and then treats
// the object as not loadable.
ObjectPersistence* gPersistence = nullptr;

// The map's two reserved keys can never be entered or looked up.
bool IsUsableKey(int instanceID)
{
    return instanceID != kEmptyInstanceID && instanceID != kDeletedInstanceID;
}

Mutex& ObjectMapMutex()
{
    // Built on the first call, so code that runs during static initialisation can take the lock
    // whatever the order of the source files.
    static Mutex mutex;
    return mutex;
}

void* gRegistryHook = AddStartupShutdownHook(&gRegistryHook, Object::InitializeRegistry, Object::CleanupRegistry, 0);

// --- the built-in wrapper binding: a wrapper is a plain NativeWrapperFields record
ScriptingGCHandle BuiltinNewPinnedHandle(ScriptingObject* wrapper) { return reinterpret_cast<ScriptingGCHandle>(wrapper); }
// The built-in handle is just the wrapper's address, so there is nothing to release.
void BuiltinFreeHandle(ScriptingGCHandle) {}
int BuiltinInstanceIDOf(ScriptingObject* wrapper) { return reinterpret_cast<NativeWrapperFields*>(wrapper)->instanceID; }
Object* BuiltinCachedPointerOf(ScriptingObject* wrapper) { return reinterpret_cast<NativeWrapperFields*>(wrapper)->cachedPointer; }
void BuiltinSetCachedPointer(ScriptingObject* wrapper, Object* object) { reinterpret_cast<NativeWrapperFields*>(wrapper)->cachedPointer = object; }

const ScriptingWrapperBinding kBuiltinWrapperBinding = {
    BuiltinNewPinnedHandle, BuiltinFreeHandle, BuiltinInstanceIDOf, BuiltinCachedPointerOf, BuiltinSetCachedPointer};
const ScriptingWrapperBinding* gWrapperBinding = &kBuiltinWrapperBinding;

// Counts the objects whose class is or derives from classID. A null output gives the count alone;
// otherwise matches are appended to what the vector already holds. It takes no lock, so the map
// must not change during the walk.
template<class Output, class Produce>
int CollectDerivedObjects(ClassID classID, Output* output, int sort, Produce produce)
{
    if (gObjectMap == nullptr)
        return 0;
    int count = 0;
    for (ObjectMap::const_iterator i = gObjectMap->begin(); i != gObjectMap->end(); ++i)
    {
        Object* object = i->second;
        // The test reads the class ID from the flags word, which is why registration writes those
        // bits before the object enters the map.
        if (object == nullptr || !Object::IsDerivedFromClassID(object->GetClassID(), classID))
            continue;
        ++count;
        if (output != nullptr)
            output->push_back(produce(object));
    }
    // The walk follows hash order, so a stable result needs the sort. It covers the whole vector,
    // not just the new matches: output {40} with finds 12 and 8 becomes {8, 12, 40}, while the
    // return value is 2.
    if (sort == 1 && output != nullptr && count > 0)
        std::sort(output->begin(), output->end(), [&](const auto& a, const auto& b) {
            return produce.instanceIDOf(a) < produce.instanceIDOf(b);
        });
    return count;
}

// The two producers let one walk fill either vector type: each turns an object into an element and
// tells the sort which ID an element stands for.
struct ProduceInstanceID
{
    int operator()(Object* object) const { return object->GetInstanceID(); }
    int instanceIDOf(int id) const { return id; }
};

struct ProducePointer
{
    Object* operator()(Object* object) const { return object; }
    int instanceIDOf(const Object* object) const { return object->GetInstanceID(); }
};
} // namespace

void SetScriptingWrapperBinding(const ScriptingWrapperBinding* binding)
{
    // Null restores the built-in binding, so gWrapperBinding can be dereferenced without a check.
    gWrapperBinding = binding != nullptr ? binding : &kBuiltinWrapperBinding;
}

const ScriptingWrapperBinding& GetScriptingWrapperBinding() { return *gWrapperBinding; }

Object* ManagedObjectToNative2(ScriptingObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    // The cached pointer spares the mutex and the search. Without one, only live objects are found
    // by ID; nothing is loaded here.
    if (Object* cached = gWrapperBinding->cachedPointerOf(wrapper))
        return cached;
    return Object::InstanceIDToObjectLocked(gWrapperBinding->instanceIDOf(wrapper));
}

void SetObjectPersistence(ObjectPersistence* persistence) { gPersistence = persistence; }
ObjectPersistence* GetObjectPersistence() { return gPersistence; }

void LockObjectMap() { ObjectMapMutex().Lock(); }
void UnlockObjectMap() { ObjectMapMutex().Unlock(); }

// --- the object

Object::Object(MemoryLabel label)
    : m_InstanceID(0), m_Flags((uint32_t)label & kMemLabelMask), m_EventList(nullptr), m_ManagedWrapperHandle(0),
      m_ManagedWrapper(nullptr)
{
    // A new object has ID 0 and no class ID, and is unknown to the map until it is registered. Its
    // label goes into the low 13 flag bits, because DestroyWithoutUnregister needs it to free the
    // memory.
    BaseAllocator* allocator = AllocatorRouterInstance()->AllocatorForLabel(label);
    if (allocator != nullptr && allocator->BlockHeader(this) != nullptr)
        m_Flags |= kBlockHeaderBit;
}

Object::~Object()
{
    // Clears the wrapper's pointer back to this object, which would otherwise outlive the memory
    // it names.
    if (m_ManagedWrapper != nullptr)
        SetManagedWrapper(this, nullptr);
}

void Object::ApplyHideFlags(int flags)
{
    // Only four bits are taken from the argument. Flags 0x13 are cut to 3 and stored as 0x18000;
    // without the mask, the extra bit would land on bit 19 and mark the object persistent.
    m_Flags = (m_Flags & ~kHideFlagsMask) | (((uint32_t)flags & 0xF) << kHideFlagsShift);
}

void Object::CreateObjectMap()
{
    Mutex::AutoLock lock(ObjectMapMutex());
    // A second call keeps the existing map and its entries.
    if (gObjectMap != nullptr)
        return;
    gObjectMap = QORTA_NEW(ObjectMap, kMemBaseObject)(kObjectMapExpectedObjects);
    gObjectMap->set_empty_key(kEmptyInstanceID);
    gObjectMap->set_deleted_key(kDeletedInstanceID);
    // Pointers cached against an earlier map must be rechecked, so making a map counts as a
    // removal too.
    gObjectMapRemovals.fetch_add(1, std::memory_order_relaxed);
    // A new map starts its run-time IDs afresh: no object can hold one.
    gLowestRuntimeInstanceID = kFirstRuntimeInstanceIDCounter;
}

void Object::DestroyObjectMap()
{
    Mutex::AutoLock lock(ObjectMapMutex());
    // Frees the table only; the objects it pointed to are not destroyed. From here on lookups give
    // null and insertions do nothing.
    QORTA_DELETE(gObjectMap, kMemBaseObject);
    gObjectMap = nullptr;
    gObjectMapRemovals.fetch_add(1, std::memory_order_relaxed);
}

// Relaxed order is enough because callers only compare the number with an earlier one; it
// publishes no other data.
uint64_t ObjectMapRemovalCount() { return gObjectMapRemovals.load(std::memory_order_relaxed); }

int Object::NextRuntimeInstanceID()
{
    // The counter is a plain int, so callers must hold the object-map mutex.
    gLowestRuntimeInstanceID -= 2;
    return gLowestRuntimeInstanceID;
}

void Object::ClampRuntimeInstanceIDCounter()
{
    Mutex::AutoLock lock(ObjectMapMutex());
    // Only ever moves the counter down. At -12 it jumps to -10000, making the next ID -10002; at
    // -12000 it stays, so IDs already given out are not repeated.
    if (gLowestRuntimeInstanceID > kClampedRuntimeInstanceIDCounter)
        gLowestRuntimeInstanceID = kClampedRuntimeInstanceIDCounter;
}

void Object::InsertEntry(Object* object)
{
    // An ID already present keeps its first object.
    if (gObjectMap != nullptr && object != nullptr && IsUsableKey(object->m_InstanceID))
        gObjectMap->insert(ObjectMap::value_type(object->m_InstanceID, object));
}

void Object::InsertIntoObjectMap(Object* object) { InsertEntry(object); }

void Object::InsertIntoObjectMapLocked(Object* object)
{
    Mutex::AutoLock lock(ObjectMapMutex());
    InsertEntry(object);
}

void Object::RegisterWithClassID(Object* object)
{
    if (object == nullptr)
        return;
    // Keeps the low 20 bits (label, hide flags, persistence) and replaces the 12 above them: class
    // ID 5 is stored as 0x500000. DynamicClassID is virtual, so the object must be fully
    // constructed, and its instance ID must already be set for the insertion that follows.
    object->m_Flags = (object->m_Flags & ((1u << kClassIDShift) - 1)) | ((uint32_t)object->DynamicClassID() << kClassIDShift);
    InsertEntry(object);
}

void Object::RegisterNewObject(Object* object)
{
    if (object == nullptr)
        return;
    // One lock spans both steps, so no other thread can draw from the counter or touch the map
    // between choosing the ID and entering it.
    Mutex::AutoLock lock(ObjectMapMutex());
    object->m_InstanceID = NextRuntimeInstanceID();
    RegisterWithClassID(object);
}

Object* Object::CreateByClassID(ClassID classID, int instanceID, MemoryLabel label, int creationMode)
{
    const ClassRecord* record = FindClassRecord(classID);
    // An unregistered class, or one registered without a factory, cannot be instantiated and gives
    // null.
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, creationMode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        // Written even when the object stays out of the map, since the later InsertIntoObjectMap
        // call does not set the class ID.
        object->m_Flags = (object->m_Flags & ((1u << kClassIDShift) - 1)) | ((uint32_t)classID << kClassIDShift);
        if (creationMode == kCreateObjectDefault)
            InsertIntoObjectMapLocked(object);
        else if (creationMode == kCreateObjectDefaultNoLock)
            InsertEntry(object);
        // Objects of the loading thread wait for their integration.
    }
    else if (creationMode == kCreateObjectDefaultNoLock)
    {
        // The caller holds the mutex in this mode, which protects both the counter and the
        // insertion.
        object->m_InstanceID = NextRuntimeInstanceID();
        RegisterWithClassID(object);
    }
    else
    {
        // Without a given ID, kCreateObjectFromNonMainThread ends here as well, so such an object
        // enters the map at once instead of waiting.
        RegisterNewObject(object);
    }
    return object;
}

// --- lookup

Object* Object::InstanceIDToObjectNoLock(int instanceID)
{
    if (gObjectMap == nullptr || !IsUsableKey(instanceID))
        return nullptr;
    ObjectMap::const_iterator found = gObjectMap->find(instanceID);
    return found == gObjectMap->end() ? nullptr : found->second;
}

Object* Object::InstanceIDToObjectLocked(int instanceID)
{
    // The lock covers the search only; it does not keep the returned object alive afterwards.
    Mutex::AutoLock lock(ObjectMapMutex());
    return InstanceIDToObjectNoLock(instanceID);
}

Object* LoadPersistentObject(int instanceID)
{
    // Stored objects have positive IDs. A run-time ID such as -12 has nothing to load, so a miss
    // on it is final.
    if (instanceID <= 0 || gPersistence == nullptr)
        return nullptr;
    return gPersistence->LoadObjectImmediately(instanceID);
}

Object* PPtrResolve(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // Searches without the mutex, hence for the main thread; PPtrResolve3 is the variant that
    // locks.
    Object* object = Object::InstanceIDToObjectNoLock(instanceID);
    return object != nullptr ? object : LoadPersistentObject(instanceID);
}

Object* PPtrResolve3(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::InstanceIDToObjectLocked(instanceID);
    // Off the main thread a miss gives null, because LoadPersistentObject is called from the main
    // thread only on this path.
    if (object != nullptr || !CurrentThreadIsMainThread())
        return object;
    return LoadPersistentObject(instanceID);
}

Object* InstanceIDToObjectAnyThread(int instanceID)
{
    if (CurrentThreadIsMainThread())
        return PPtrResolve(instanceID);
    Object* object = Object::InstanceIDToObjectLocked(instanceID);
    if (object != nullptr || instanceID <= 0 || gPersistence == nullptr)
        return object;
    // Other threads load through LoadObjectById, not the LoadObjectImmediately call behind
    // PPtrResolve. The mutex is already released by then.
    return gPersistence->LoadObjectById(instanceID);
}

bool IsInstanceIDLiveOrLoadable(int instanceID)
{
    if (Object::InstanceIDToObjectNoLock(instanceID) != nullptr)
        return true;
    return gPersistence != nullptr && gPersistence->IsLoadableInstanceID(instanceID);
}

void Object::ClearLiveInstanceIDs(int* instanceIDs, int count)
{
    // Zeroes the IDs that are live and leaves the others: {8, 12, 14} with only 12 live becomes
    // {8, 0, 14}. A null array is skipped.
    for (int i = 0; instanceIDs != nullptr && i < count; ++i)
        if (Object::InstanceIDToObjectNoLock(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

void InstanceIDToFileReference(int instanceID, FileReference& reference)
{
    // Set first, so the caller gets a defined result when there is no persistence layer.
    reference = FileReference{0, 0};
    if (gPersistence != nullptr)
        gPersistence->InstanceIDToFileReference(instanceID, reference);
}

void FileReferenceToInstanceID(const FileReference& reference, int& instanceID)
{
    instanceID = 0;
    if (gPersistence != nullptr)
        gPersistence->FileReferenceToInstanceID(reference, instanceID);
}

// --- destruction

void Object::UnregisterObject(Object* object)
{
    if (object == nullptr)
        return;
    // Listeners hear of the destruction while the object is still in the map.
    if (object->m_EventList != nullptr)
    {
        // Under DeleteObjectLocked the listeners run with the mutex held. It is recursive, so they
        // can still look objects up on this thread.
        InvokeEventCallbacks(object, kWillDestroyEvent);
        EventManagerInstance().ClearEvents(object->m_EventList);
        // With the list gone, a second call sends no second event.
        object->m_EventList = nullptr;
    }
    if (gObjectMap != nullptr && IsUsableKey(object->m_InstanceID))
    {
        ObjectMap::iterator found = gObjectMap->find(object->m_InstanceID);
        // Only this object's own entry: another object may hold the ID.
        if (found != gObjectMap->end() && found->second == object)
        {
            gObjectMap->erase(found);
            gObjectMapRemovals.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Callers that need the ID must read it before this point.
    object->m_InstanceID = 0;
}

void Object::DestroyWithoutUnregister(Object* object)
{
    if (object == nullptr)
        return;
    // The label lives inside the object, so it is read before the destructor ends the object's
    // life. No event is sent and no map entry removed here; UnregisterObject has to come first for
    // a registered object.
    MemoryLabel label = MemoryLabelOf(object);
    object->~Object();
    LabelFree(object, label);
}

void Object::DeleteObjectCallerLocked(Object* object)
{
    if (object == nullptr)
        return;
    UnregisterObject(object);
    DestroyWithoutUnregister(object);
}

void Object::DeleteObjectLocked(Object* object)
{
    Mutex::AutoLock lock(ObjectMapMutex());
    DeleteObjectCallerLocked(object);
}

void DestroyObjectNoChecks(Object* object)
{
    if (object == nullptr)
        return;
    // Detaching needs the ID, which DeleteObjectLocked resets to 0, so it comes first.
    if (object->IsPersistent() && gPersistence != nullptr)
        gPersistence->DetachObjectFromFile(object->GetInstanceID(), 1);
    Object::DeleteObjectLocked(object);
}

void Object::DestroyByInstanceID(int instanceID)
{
    // Done for the ID itself, whether or not a live object has it, and before the mutex is taken.
    if (gPersistence != nullptr)
        gPersistence->DetachObjectFromFile(instanceID, 0);
    // Search and deletion share one lock, so no other thread can delete the object in between.
    Mutex::AutoLock lock(ObjectMapMutex());
    Object* object = InstanceIDToObjectNoLock(instanceID);
    if (object != nullptr)
        DeleteObjectCallerLocked(object);
}

void SetDestroyImmediateForbidden(bool forbidden) { gDestroyImmediateForbidden = forbidden; }
bool IsDestroyImmediateForbidden() { return gDestroyImmediateForbidden; }

// --- naming and flags

const char* Object::ClassName(const Object* object)
{
    return ClassNameForID(object != nullptr ? object->GetClassID() : kClassIDNone);
}

MemoryLabel Object::MemoryLabelOf(const Object* object)
{
    return (MemoryLabel)(object->m_Flags & kMemLabelMask);
}

void Object::SetPersistentFlag(Object* object, bool persistent)
{
    if (persistent)
        object->m_Flags |= kPersistentBit;
    else
        object->m_Flags &= ~kPersistentBit;
}

// --- enumeration

int Object::FindAllDerivedObjects(ClassID classID, std::vector<int>* output, int sort)
{
    return CollectDerivedObjects(classID, output, sort, ProduceInstanceID());
}

int Object::LiveObjectCount() { return gObjectMap != nullptr ? (int)gObjectMap->size() : 0; }

void Object::VisitLiveObjects(void (*visit)(Object* object, void* userData), void* userData)
{
    if (gObjectMap == nullptr)
        return;
    // An iterator stays open across each visit, so the callback must not create or destroy
    // objects.
    for (ObjectMap::const_iterator i = gObjectMap->begin(); i != gObjectMap->end(); ++i)
        if (i->second != nullptr)
            visit(i->second, userData);
}

int Object::FindAllDerivedObjectPointers(ClassID classID, std::vector<Object*>* output, int sort)
{
    return CollectDerivedObjects(classID, output, sort, ProducePointer());
}

// --- events

void Object::AddEventCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    // The list head may change when a node is added, so the returned head replaces the old one.
    object->m_EventList = EventManagerInstance().AddEvent(callback, userData, object->m_EventList);
}

void Object::RemoveEventCallback(Object* object, ObjectEventCallback callback, void* userData)
{
    object->m_EventList = EventManagerInstance().RemoveEvent(object->m_EventList, callback, userData);
}

bool Object::HasEventCallback(const Object* object, ObjectEventCallback callback, void* userData)
{
    return EventManager::HasEvent(object->m_EventList, callback, userData);
}

void Object::InvokeEventCallbacks(Object* object, int eventCode)
{
    EventManager::InvokeEvents(object->m_EventList, object, eventCode);
}

// --- managed wrapper

void Object::SetManagedWrapper(Object* object, ScriptingObject* wrapper)
{
    const ScriptingWrapperBinding& binding = *gWrapperBinding;
    if (wrapper != nullptr)
    {
        // A wrapper replaced by another lets go of its handle first.
        if (object->m_ManagedWrapper != nullptr && object->m_ManagedWrapper != wrapper)
            SetManagedWrapper(object, nullptr);
        // Attaching the same wrapper again makes no second handle, which would never be freed.
        if (object->m_ManagedWrapper == wrapper)
            return;
        // Only the object's side is recorded; the wrapper's cached pointer is not written here.
        object->m_ManagedWrapperHandle = binding.newPinnedHandle(wrapper);
        object->m_ManagedWrapper = wrapper;
        return;
    }
    if (object->m_ManagedWrapper == nullptr)
        return;
    // The handle keeps the wrapper pinned, so the wrapper is written to before the handle is
    // freed.
    binding.setCachedPointer(object->m_ManagedWrapper, nullptr);
    binding.freeHandle(object->m_ManagedWrapperHandle);
    object->m_ManagedWrapperHandle = 0;
    object->m_ManagedWrapper = nullptr;
}

void Object::AdoptManagedWrapper(Object* object, ScriptingObject* wrapper, ScriptingGCHandle handle)
{
    // Overwrites both fields without releasing anything, which is why no wrapper may be attached
    // yet.
    object->m_ManagedWrapperHandle = handle;
    object->m_ManagedWrapper = wrapper;
}

bool IsNativeObjectAlive(ScriptingObject* wrapper)
{
    if (wrapper == nullptr)
        return false;
    const ScriptingWrapperBinding& binding = *gWrapperBinding;
    if (binding.cachedPointerOf(wrapper) != nullptr)
        return true;
    // Without a cached pointer the ID decides, and this may load a stored object, so merely asking
    // can bring one into memory. A MonoBehaviour found this way still counts as dead: it needs the
    // cached pointer.
    Object* object = PPtrResolve(binding.instanceIDOf(wrapper));
    return object != nullptr && Object::FindClassRecord(object->GetClassID()) != nullptr &&
           object->GetClassID() != kClassMonoBehaviour;
}

bool CompareBaseObjects(ScriptingObject* left, ScriptingObject* right)
{
    bool leftDead = !IsNativeObjectAlive(left);
    bool rightDead = !IsNativeObjectAlive(right);
    // Comparing with null asks whether the other side is dead, so two nulls are equal and a
    // destroyed object equals null.
    if (right == nullptr)
        return leftDead;
    if (left == nullptr)
        return rightDead;
    // Two dead wrappers are equal whatever their IDs, say 12 and 40, while a live and a dead one
    // differ even if both carry 12. IDs are compared only when both are alive.
    if (leftDead || rightDead)
        return leftDead == rightDead;
    const ScriptingWrapperBinding& binding = *gWrapperBinding;
    return binding.instanceIDOf(left) == binding.instanceIDOf(right);
}
