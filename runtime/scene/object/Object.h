// The root of every engine object: its instance ID, the flags word (memory
// label, hide flags, persistence, class ID), its event callbacks and its
// managed wrapper; and the process-wide object map from instance ID to object.
#pragma once

#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/scene/object/ClassID.h"
#include "runtime/scene/object/ScriptingWrapperBinding.h"

#include <cstdint>
#include <vector>

class Object;
struct ClassRecord;
struct EventNode;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class ReferenceRemapTransfer;
class LayoutTransfer;

typedef Object* (*ObjectFactory)(MemoryLabel label, int creationMode);
typedef void (*ObjectEventCallback)(void* userData, Object* object, int eventCode);

// How Object::CreateByClassID enters a new object in the map.
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,      // enter it under the object-map mutex
    kCreateObjectFromNonMainThread = 1, // stored objects of the loading thread stay out of the map until integrated
    kCreateObjectDefaultNoLock = 2, // the caller already holds the object-map mutex
};

// Event codes that objects send to their callbacks.
enum ObjectEventCode
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    kWillDestroyEvent = 2,
    kAnimatorClearEvent = 3,
};

// Modes of Object::AwakeAfterLoad.
enum AwakeFromLoadMode
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 1,
    kDidLoadFromBundle = 2,
    kDidLoadThreaded = 3,
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,
    kActivateAwakeFromLoad = 8,
};

class Object
{
public:
    explicit Object(MemoryLabel label);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Virtual operations, in the engine's slot order after the destructors.
    virtual bool ReleaseMainThreadResources() { return false; }
    virtual void AwakeAfterLoad(int /*mode*/) {}
    virtual void AwakeOnLoadingThread() {}
    virtual void CheckConsistency() {}
    virtual void ResetToDefaults() {}
    virtual void ResetFromSiblings() {}
    virtual const char* GetObjectName() const { return ""; }
    virtual void SetObjectName(const char* /*name*/) {}
    virtual int ClassTraitFlag() const { return 0; }
    virtual void ApplyHideFlags(int flags);
    virtual int EstimateMemorySize() const { return 0; }
    virtual int DynamicClassID() const { return kClassObject; }
    virtual bool HasPerInstanceLayout() const { return false; }
    // Entries of the four transfer passes; Object stores no field.
    virtual void SerializeWrite(BinaryWriteTransfer&) {}
    virtual void SerializeRead(BinaryReadTransfer&) {}
    virtual void SerializeRemapReferences(ReferenceRemapTransfer&) {}
    virtual void SerializeTypeTree(LayoutTransfer&) {}
    // The body every class's transfer body begins with; Object stores nothing.
    template<class TransferFunction>
    void Transfer(TransferFunction&) {}

    int GetInstanceID() const { return m_InstanceID; }
    // The class ID written at registration (flags >> 20).
    ClassID GetClassID() const { return (ClassID)(m_Flags >> kClassIDShift); }
    uint32_t GetFlags() const { return m_Flags; }
    int GetHideFlags() const { return (int)((m_Flags >> kHideFlagsShift) & 0xF); }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    bool HasAllocatorBlockHeader() const { return (m_Flags & kBlockHeaderBit) != 0; }
    ScriptingObject* GetManagedWrapper() const { return m_ManagedWrapper; }
    ScriptingGCHandle GetManagedWrapperHandle() const { return m_ManagedWrapperHandle; }
    // Nearly every question names the object's own class, which it derives
    // from (an object is made only for a registered class): no look at the
    // class registry then.
    bool IsDerivedFrom(ClassID baseClassID) const
    {
        return GetClassID() == baseClassID || IsDerivedFromClassID(GetClassID(), baseClassID);
    }

    // --- class registry
    static void InitializeRegistry();
    static void CleanupRegistry();
    static void RegisterClass();
    static void AddClassRecord(ClassID classID, ClassID baseClassID, const char* name, int objectSize,
                               ObjectFactory factory, bool isAbstract);
    static const ClassRecord* FindClassRecord(ClassID classID);
    static const char* ClassNameForID(ClassID classID);
    static ClassID ClassIDForName(const char* name);
    static ClassID BaseClassIDOf(ClassID classID);
    static bool IsDerivedFromClassID(ClassID derivedClassID, ClassID baseClassID);
    static void CollectDerivedClassIDs(ClassID baseClassID, std::vector<ClassID>& output, int onlyConcrete);

    // --- construction and registration
    static Object* CreateByClassID(ClassID classID, int instanceID, MemoryLabel label, int creationMode);
    static void RegisterNewObject(Object* object);
    static void RegisterWithClassID(Object* object);
    static void InsertIntoObjectMap(Object* object);
    static void InsertIntoObjectMapLocked(Object* object);
    static void ClampRuntimeInstanceIDCounter();

    // --- lookup
    static Object* InstanceIDToObjectNoLock(int instanceID);
    static Object* InstanceIDToObjectLocked(int instanceID);
    static void ClearLiveInstanceIDs(int* instanceIDs, int count);

    // --- destruction
    static void DestroyByInstanceID(int instanceID);
    static void DeleteObjectLocked(Object* object);
    static void DeleteObjectCallerLocked(Object* object);
    static void UnregisterObject(Object* object);
    static void DestroyWithoutUnregister(Object* object);

    // --- naming and flags
    static const char* ClassName(const Object* object);
    static MemoryLabel MemoryLabelOf(const Object* object);
    static void SetPersistentFlag(Object* object, bool persistent);

    // --- enumeration (main thread, no lock)
    static int FindAllDerivedObjects(ClassID classID, std::vector<int>* output, int sort);
    static int FindAllDerivedObjectPointers(ClassID classID, std::vector<Object*>* output, int sort);
    // The live objects of the map: their number, and each in the map's bucket order.
    static int LiveObjectCount();
    static void VisitLiveObjects(void (*visit)(Object* object, void* userData), void* userData);

    // --- events
    static void AddEventCallback(Object* object, ObjectEventCallback callback, void* userData);
    static void RemoveEventCallback(Object* object, ObjectEventCallback callback, void* userData);
    static bool HasEventCallback(const Object* object, ObjectEventCallback callback, void* userData);
    static void InvokeEventCallbacks(Object* object, int eventCode);

    // --- managed wrapper
    static void SetManagedWrapper(Object* object, ScriptingObject* wrapper);
    // Attaches a wrapper whose pinned handle the caller made beforehand, so that
    // no handle is made under the object-map lock (making one can wait on a
    // collection). The object must have no wrapper yet.
    static void AdoptManagedWrapper(Object* object, ScriptingObject* wrapper, ScriptingGCHandle handle);

    enum : uint32_t
    {
        kMemLabelMask = 0x1FFF,
        kBlockHeaderBit = 1u << 13,
        kHideFlagsShift = 15,
        kHideFlagsMask = 0xFu << kHideFlagsShift,
        kPersistentBit = 1u << 19,
        kClassIDShift = 20,
    };

private:
    static void CreateObjectMap();
    static void DestroyObjectMap();
    static int NextRuntimeInstanceID();
    static void InsertEntry(Object* object);

    int m_InstanceID;
    uint32_t m_Flags;
    EventNode* m_EventList;
    ScriptingGCHandle m_ManagedWrapperHandle;
    ScriptingObject* m_ManagedWrapper;
};

// The object-map mutex (recursive); taken by every access from threads other
// than the main thread.
void LockObjectMap();
void UnlockObjectMap();

// Instance-ID resolution. PPtrResolve is the main-thread path: a map hit, else
// a load of the stored object. ID 0 gives null without touching the map.
Object* PPtrResolve(int instanceID);
// The live object, else (main thread) a load on demand; used by the load queues.
Object* PPtrResolve3(int instanceID);
Object* LoadPersistentObject(int instanceID);
Object* InstanceIDToObjectAnyThread(int instanceID);
bool IsInstanceIDLiveOrLoadable(int instanceID);

struct FileReference;
void InstanceIDToFileReference(int instanceID, FileReference& reference);
void FileReferenceToInstanceID(const FileReference& reference, int& instanceID);

// Destroys an object at once: detaches it from its file when it is stored,
// sends its destroy event and frees it under its own memory label.
void DestroyObjectNoChecks(Object* object);

// Set while callbacks into scripts run in the middle of work (physics
// contacts, animation events) that must not lose objects under it.
void SetDestroyImmediateForbidden(bool forbidden);
bool IsDestroyImmediateForbidden();

// The scripting API's equality: a destroyed object equals null.
bool CompareBaseObjects(ScriptingObject* left, ScriptingObject* right);
bool IsNativeObjectAlive(ScriptingObject* wrapper);
