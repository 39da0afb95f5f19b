// Loading on the loading thread and integration on the main thread: objects
// read there wait as pending records, outside the object map, until the main
// thread enters them and awakes them, one by ID, a time budget's worth per
// frame, or all at once through the load queues.
#include "runtime/serialize/PersistentManager.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/threads/Thread.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/LoadedObjectQueues.h"
#include "runtime/serialize/LoadProgress.h"
#include "runtime/serialize/SerializedFile.h"

#include <algorithm>

namespace
{
// How often the loading thread looks whether the main thread integrated everything.
const double kIntegrationPollSeconds = 0.1;
}

// --- pending records (integration mutex held)

PersistentManager::PendingRecord* PersistentManager::FindPendingRecord(int instanceID)
{
    PendingIndex::iterator found = m_PendingIndex.find(instanceID);
    return found != m_PendingIndex.end() ? found->second : nullptr;
}

PersistentManager::PendingRecord* PersistentManager::AddPendingRecord(int instanceID)
{
    PendingRecord* record = static_cast<PendingRecord*>(m_RecordPool.Allocate(sizeof(PendingRecord)));
    if (record == nullptr)
        return nullptr;
    *record = PendingRecord{instanceID, 0, nullptr, 0, 0, m_LastPending, nullptr};
    if (m_LastPending != nullptr)
        m_LastPending->next = record;
    else
        m_FirstPending = record;
    m_LastPending = record;
    m_PendingIndex[instanceID] = record;
    return record;
}

void PersistentManager::RemovePendingRecord(PendingRecord* record)
{
    if (record->previous != nullptr)
        record->previous->next = record->next;
    else
        m_FirstPending = record->next;
    if (record->next != nullptr)
        record->next->previous = record->previous;
    else
        m_LastPending = record->previous;
    PendingIndex::iterator found = m_PendingIndex.find(record->instanceID);
    if (found != m_PendingIndex.end() && found->second == record)
        m_PendingIndex.erase(found);
    m_RecordPool.Deallocate(record);
}

bool PersistentManager::HasPendingIntegration()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return m_FirstPending != nullptr;
}

Object* PersistentManager::PendingObjectFor(int instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    PendingRecord* record = FindPendingRecord(instanceID);
    return record != nullptr ? record->object : nullptr;
}

bool PersistentManager::IsPendingOrLoading(int instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return FindPendingRecord(instanceID) != nullptr || m_LoadedByID.count(instanceID) != 0;
}

void PersistentManager::ClearLoadedByID()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    m_LoadedByID.clear();
}

void PersistentManager::ClearPendingAndLiveInstanceIDs(int* instanceIDs, int count)
{
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        for (int i = 0; i < count; ++i)
            if (FindPendingRecord(instanceIDs[i]) != nullptr)
                instanceIDs[i] = 0;
    }
    LockObjectMap();
    Object::ClearLiveInstanceIDs(instanceIDs, count);
    UnlockObjectMap();
}

// --- loading thread

Object* PersistentManager::LoadPendingObject(AssetFileStream& stream, int fileIndex, int localID, int instanceID,
                                             bool persistent, bool markLoadedByID, LoadProgress* progress)
{
    PendingRecord* record = nullptr;
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        // An ID listed twice, or already read by ID, is read once: a second
        // record would make a second object under the same ID.
        if (m_LoadedByID.count(instanceID) == 0 && FindPendingRecord(instanceID) == nullptr)
            record = AddPendingRecord(instanceID);
        if (record != nullptr && markLoadedByID)
            m_LoadedByID.insert(instanceID);
    }
    if (record == nullptr)
    {
        StepLoadProgress(progress);
        return nullptr;
    }

    // The object is read outside the integration mutex, so that the main
    // thread may integrate earlier records meanwhile; it is published only
    // once read, and handed over only once completed. References resolved
    // during the read on this thread find it through the list of objects
    // being read (a back-reference within one load), not through the record.
    Object* object = nullptr;
    m_ObjectsBeingRead.push_back(ObjectBeingRead{instanceID, &object});
    ReadStoredObject(stream, fileIndex, localID, instanceID, kCreateObjectFromNonMainThread, persistent, &object);
    m_ObjectsBeingRead.pop_back();
    {
        Mutex::AutoLock lock(m_IntegrationMutex);
        record->object = object;
    }
    StepLoadProgress(progress);
    if (object != nullptr)
        object->AwakeOnLoadingThread();
    Mutex::AutoLock lock(m_IntegrationMutex);
    record->completed = 1;
    return object;
}

Object* PersistentManager::ObjectBeingReadFor(int instanceID) const
{
    for (size_t i = m_ObjectsBeingRead.size(); i-- > 0;)
        if (m_ObjectsBeingRead[i].instanceID == instanceID)
            return *m_ObjectsBeingRead[i].slot;
    return nullptr;
}

Object* PersistentManager::LoadObjectById(int instanceID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    {
        // An ID with a record is this ID's one object, whether or not it
        // could be made: reading again would make a second. A record without
        // object whose read is in progress (further up this thread's stack)
        // hands out the object already made.
        Mutex::AutoLock integrationLock(m_IntegrationMutex);
        if (PendingRecord* record = FindPendingRecord(instanceID))
            return record->object != nullptr || record->completed ? record->object : ObjectBeingReadFor(instanceID);
    }
    SerializedObjectIdentifier identifier;
    AssetFileStream* stream = StreamForInstanceID(instanceID, identifier);
    if (stream == nullptr)
        return nullptr;
    bool persistent = !m_Remapper.IsInActiveBlock(instanceID);
    return LoadPendingObject(*stream, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID,
                             persistent, true, nullptr);
}

void PersistentManager::LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress)
{
    if (count <= 0 || instanceIDs == nullptr)
        return;
    Mutex::AutoLock lock(m_ManagerMutex);
    DynamicArray<int> toLoad(kMemTempAlloc);
    toLoad.assign(instanceIDs, instanceIDs + count);
    ClearPendingAndLiveInstanceIDs(toLoad.data(), count);

    for (int instanceID : toLoad)
    {
        SerializedObjectIdentifier identifier;
        AssetFileStream* stream = instanceID != 0 ? StreamForInstanceID(instanceID, identifier) : nullptr;
        if (stream == nullptr)
        {
            StepLoadProgress(progress);
            continue;
        }
        LoadPendingObject(*stream, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, true,
                          false, progress);
    }
    ClearLoadedByID();
}

int PersistentManager::LoadObjectsForIntegration(std::string_view path, const int* localIDs, DynamicArray<int>& instanceIDs,
                                                 int count, bool blockMode, LoadProgress* progress)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    int fileIndex = IndexForPath(path, 1);
    if (fileIndex == -1)
        return 1;
    AssetFileStream* stream = StreamAt(fileIndex);
    if (stream == nullptr)
        return 1;

    DynamicArray<int> locals(kMemTempAlloc);
    if (count == -1)
    {
        std::vector<int32_t> creatable;
        stream->CollectCreatableObjects(creatable);
        locals.assign(creatable.begin(), creatable.end());
        if (progress != nullptr)
            progress->totalCount += (float)creatable.size();
    }
    else if (count > 0 && localIDs != nullptr)
        locals.assign(localIDs, localIDs + count);
    int n = (int)locals.size();
    instanceIDs.resize(locals.size());

    if (blockMode)
    {
        int highestLocalID = 0;
        for (int localID : locals)
            highestLocalID = std::max(highestLocalID, localID);
        // A block that would leave the positive ID range is not started; the
        // objects then get ordinary mapped IDs.
        blockMode = m_Remapper.BeginActiveBlock(fileIndex, highestLocalID);
    }
    for (int i = 0; i < n; ++i)
        instanceIDs[i] = m_Remapper.InstanceIDFor(fileIndex, locals[i]);
    if (!blockMode)
        ClearPendingAndLiveInstanceIDs(instanceIDs.data(), n);

    for (int i = 0; i < n; ++i)
    {
        if (instanceIDs[i] == 0)
            StepLoadProgress(progress);
        else
            LoadPendingObject(*stream, fileIndex, locals[i], instanceIDs[i], !blockMode, false, progress);
    }
    ClearLoadedByID();
    if (blockMode)
        m_Remapper.EndActiveBlock();
    return 0;
}

void PersistentManager::WaitForIntegration()
{
    SetIntegrationAllowed(true);
    while (HasPendingIntegration())
        Thread::SleepSeconds(kIntegrationPollSeconds);
    SetIntegrationAllowed(false);
}

// Only completed records move: an object still being read or awakened on the
// loading thread stays pending until it is finished.
void PersistentManager::MovePendingToQueues(LoadedObjectQueues& queues)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    queues.Reserve(m_PendingIndex.size());
    PendingRecord* record = m_FirstPending;
    while (record != nullptr)
    {
        PendingRecord* next = record->next;
        if (record->completed)
        {
            queues.Add(record->object);
            RemovePendingRecord(record);
        }
        record = next;
    }
}

// --- main thread

void PersistentManager::IntegrateLoadedObjectAndUnlock(Object* object)
{
    if (object != nullptr)
        Object::InsertIntoObjectMapLocked(object);
    m_IntegrationMutex.Unlock();
    if (object != nullptr)
        AwakeObjectLoadedOnFirstUse(*object, kDidLoadThreaded);
}

Object* PersistentManager::IntegrateRecordByID(int instanceID, bool& hadRecord)
{
    m_IntegrationMutex.Lock();
    PendingRecord* record = FindPendingRecord(instanceID);
    hadRecord = record != nullptr;
    if (record == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    if (!record->completed)
    {
        LogString(kLogModeError, "Internal thread activation error. Activating object that has not been fully thread loaded.",
                  instanceID);
        m_IntegrationMutex.Unlock();
        return nullptr;
    }
    Object* object = record->object;
    RemovePendingRecord(record);
    IntegrateLoadedObjectAndUnlock(object);
    return object;
}

Object* PersistentManager::IntegrateObjectByID(int instanceID)
{
    bool hadRecord = false;
    return IntegrateRecordByID(instanceID, hadRecord);
}

void PersistentManager::IntegrateThreadedObjects(double budgetSeconds)
{
    // A frame never waits for the loading thread.
    if (!IsIntegrationAllowed() || !m_IntegrationMutex.TryLock())
        return;
    if (m_FirstPending == nullptr)
    {
        m_IntegrationMutex.Unlock();
        return;
    }
    double start = MonotonicSeconds();
    for (;;)
    {
        PendingRecord* record = m_FirstPending;
        if (!record->completed)
        {
            LogString(kLogModeError, "Stalling Integration because ThreadAwake for object is not completed",
                      record->instanceID);
            m_IntegrationMutex.Unlock();
            return;
        }
        Object* object = record->object;
        RemovePendingRecord(record);
        IntegrateLoadedObjectAndUnlock(object);

        if (!IsIntegrationAllowed() || !m_IntegrationMutex.TryLock())
            return;
        // At least one record per call, whatever the budget.
        if (m_FirstPending == nullptr || MonotonicSeconds() - start >= budgetSeconds)
        {
            m_IntegrationMutex.Unlock();
            return;
        }
    }
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    LoadedObjectQueues queues;
    queues.Init(kMemSerialization);
    MovePendingToQueues(queues);
    queues.RegisterAll();
    queues.AwakeAll(kDidLoadThreaded);
    queues.ClearAll();
}
