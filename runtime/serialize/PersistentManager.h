// The one owner of every open serialized file: gives each file path a file
// index, opens its stream on first use, hands out the instance IDs of stored
// objects, translates stored references, and loads objects on the main thread
// or on the loading thread with their integration on the main thread.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/MemoryPool.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/scene/object/ObjectPersistence.h"
#include "runtime/transfer/InstanceIDRemapper.h"
#include "runtime/transfer/MemoryPoolAllocator.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

class AssetFileStream;
class LoadedObjectQueues;
class Object;
struct LoadProgress;

// The built-in resource files, recognised by exact name: their streams skip
// the version check and give their objects all hide flags.
bool IsBuiltinResourceFileName(std::string_view path);

class PersistentManager : public ObjectPersistence
{
public:
    PersistentManager(int cachedBlockCount, int spareWord);
    ~PersistentManager() override;

    // --- the path keys, left to the derived class (manager mutex held)
    // The file index of a path (-1 when absent and not created).
    virtual int IndexForPath(const char* path, int create) = 0;
    virtual int IndexForPath(std::string_view path, int create) = 0;
    // The path as first spelled; empty for an unknown index.
    virtual EngineString PathForIndex(int fileIndex) = 0;

    static void DestroyGlobal();

    // For callers that make several calls in a row.
    void EnterLock() { m_ManagerMutex.Lock(); }
    void LeaveLock() { m_ManagerMutex.Unlock(); }

    // --- paths and streams
    AssetFileStream* StreamAt(int fileIndex);
    AssetFileStream* StreamForPath(std::string_view path);
    bool IsStreamLoaded(std::string_view path);
    // An empty real path removes the path's entry; an existing entry stays.
    // Names match ignoring ASCII case, as the path keys do.
    void SetPathRemap(std::string_view path, std::string_view realPath);
    bool LoadStreamFromFile(std::string_view name, std::string_view realPath);
    bool LoadStreamAtOffset(std::string_view name, std::string_view realPath, uint32_t flags, size_t baseOffset);
    // The file lies in [start, end) of memory blocks of the container block size.
    bool LoadStreamFromMemory(std::string_view name, uint8_t* const* blocks, size_t start, size_t end);
    void CloseStream(std::string_view name);
    bool IsStreamNameLoaded(std::string_view name);
    void UnloadUnusedStreams();

    // --- instance IDs and references
    int InstanceIdFor(std::string_view path, int localID);
    int ClassIdOfFileObject(std::string_view path, int localID);
    void ForgetFileInstanceIDs(std::string_view path);
    void CollectLiveInstanceIDsOfFile(std::string_view path, std::set<int>& instanceIDs);
    void ReserveInstanceIDRanges();
    // Relative to the file on top of the reading stack.
    int LocalFileReferenceToInstanceID(int fileID, int pathID);
    FileReference InstanceIDToLocalFileReference(int instanceID);
    bool IsLoadableInstanceID(int instanceID) override;
    // The remapper itself, for callers holding the manager mutex.
    InstanceIDRemapper& GetRemapper() { return m_Remapper; }

    // --- loading on the main thread and detaching
    Object* LoadObjectImmediately(int instanceID) override;
    bool RereadObjectFromFile(Object* object);
    void DetachObjectFromFile(int instanceID, int markInFile) override;

    // --- loading thread (each holds the manager mutex for its whole run)
    Object* LoadObjectById(int instanceID) override;
    void LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress* progress);
    // Count -1 loads every creatable object of the file. Returns 1 when the
    // file has no index or cannot be opened, else 0.
    int LoadObjectsForIntegration(std::string_view path, const int* localIDs, DynamicArray<int>& instanceIDs, int count,
                                  bool blockMode, LoadProgress* progress);
    void WaitForIntegration();
    void MovePendingToQueues(LoadedObjectQueues& queues);

    // --- main thread integration
    Object* IntegrateObjectByID(int instanceID);
    void IntegrateThreadedObjects(double budgetSeconds);
    void IntegrateAllThreadedObjects();
    bool HasPendingIntegration();
    Object* PendingObjectFor(int instanceID);
    bool IsPendingOrLoading(int instanceID);
    // Set only while the loading thread waits for integration.
    void SetIntegrationAllowed(bool allowed) { m_IntegrationAllowed.store(allowed, std::memory_order_release); }
    bool IsIntegrationAllowed() const { return m_IntegrationAllowed.load(std::memory_order_acquire); }

    // --- ObjectPersistence: the reference translation of the transfer passes
    void InstanceIDToFileReference(int instanceID, FileReference& reference) override;
    void FileReferenceToInstanceID(const FileReference& reference, int& instanceID) override;

protected:
    // The derived class grows the per-file tables when it enters a new path.
    void AddFileSlot();

private:
    struct StreamSlot
    {
        AssetFileStream* stream;
        int highestLocalID;
        // The file was missing or damaged when first asked for: it was named
        // in the log then and is not opened again until the slot is reset.
        bool refused;
    };
    typedef std::pair<int, int> FileIDPair;
    typedef std::vector<FileIDPair, StlAllocator<FileIDPair, kMemSerialization>> FileIDTable;
    typedef std::pair<EngineString, EngineString> PathRemap;

    struct PendingRecord
    {
        int instanceID;
        int spare;
        Object* object;
        uint8_t spareByte;
        uint8_t completed;
        PendingRecord* previous;
        PendingRecord* next;
    };
    typedef std::pair<const int, PendingRecord*> PendingIndexEntry;
    typedef std::map<int, PendingRecord*, std::less<int>, MemoryPoolAllocator<PendingIndexEntry>> PendingIndex;
    typedef std::set<int, std::less<int>, MemoryPoolAllocator<int>> InstanceIDSet;
    // An object whose read on the loading thread is in progress: its ID and
    // the slot the read makes it in.
    struct ObjectBeingRead
    {
        int instanceID;
        Object* const* slot;
    };

    // Streams
    EngineString ResolvePath(const EngineString& path);
    void RegisterStreamReferences(int fileIndex, AssetFileStream& stream);
    void DestroyStream(int fileIndex);
    // The open stream of the file an ID maps into, or null.
    AssetFileStream* StreamForInstanceID(int instanceID, SerializedObjectIdentifier& identifier);
    bool OpenNamedStream(std::string_view name, std::string_view realPath, uint32_t flags, size_t baseOffset, bool onlyWhenEmpty);
    bool InstallNamedStream(int fileIndex, std::string_view name, AssetFileStream* stream, bool opened);
    static int LookUpFileID(const FileIDTable& table, int key);
    static void InsertFileID(FileIDTable& table, int key, int value);

    // Reading one stored object with the file on the reading stack.
    void ReadStoredObject(AssetFileStream& stream, int fileIndex, int localID, int instanceID, int creationMode,
                          bool persistent, Object** slot);
    // A pending record read and awakened on the loading thread; skipped (one
    // progress step) when the ID is pending or loaded by ID already.
    Object* LoadPendingObject(AssetFileStream& stream, int fileIndex, int localID, int instanceID, bool persistent,
                              bool markLoadedByID, LoadProgress* progress);
    // Sets IDs that are pending or alive to 0.
    void ClearPendingAndLiveInstanceIDs(int* instanceIDs, int count);
    void ClearLoadedByID();
    // The object made for the ID by a read in progress (manager mutex held), or null.
    Object* ObjectBeingReadFor(int instanceID) const;

    // Pending records (integration mutex held)
    PendingRecord* AddPendingRecord(int instanceID);
    PendingRecord* FindPendingRecord(int instanceID);
    void RemovePendingRecord(PendingRecord* record);
    // Entered with the integration mutex held; releases it before the awake
    // so that the awake may load further objects.
    void IntegrateLoadedObjectAndUnlock(Object* object);
    Object* IntegrateRecordByID(int instanceID, bool& hadRecord);

    std::vector<StreamSlot, StlAllocator<StreamSlot, kMemSerialization>> m_Streams;
    std::vector<FileIDTable, StlAllocator<FileIDTable, kMemSerialization>> m_OutwardFileIDs;
    std::vector<FileIDTable, StlAllocator<FileIDTable, kMemSerialization>> m_InwardFileIDs;
    InstanceIDRemapper m_Remapper;
    std::vector<PathRemap, StlAllocator<PathRemap, kMemSerialization>> m_PathRemap;
    int m_CachedBlockCount;
    std::vector<int, StlAllocator<int, kMemSerialization>> m_ReadingStack;
    int m_SpareWord;
    std::set<EngineString, std::less<>, StlAllocator<EngineString, kMemSerialization>> m_LoadedNames;
    Mutex m_ManagerMutex;
    Mutex m_IntegrationMutex;
    Mutex m_NamesMutex;
    std::atomic<bool> m_IntegrationAllowed;

    MemoryPool m_RecordPool;
    MemoryPool m_IndexPool;
    PendingRecord* m_FirstPending;
    PendingRecord* m_LastPending;
    PendingIndex m_PendingIndex;
    InstanceIDSet m_LoadedByID;
    // Nested loading-thread reads, innermost last (manager mutex held).
    std::vector<ObjectBeingRead, StlAllocator<ObjectBeingRead, kMemSerialization>> m_ObjectsBeingRead;
};

PersistentManager& PersistentManagerInstance();
// The global instance or null before start-up made it.
PersistentManager* PersistentManagerPointer();
// Registers the global instance and installs it as the object map's persistence.
void SetPersistentManager(PersistentManager* manager);

// The awake of an object loaded or integrated on demand. Deeply nested loads
// (an awake that loads the next object, and so on down a stored chain) wake
// in load order once the outermost awake returns: such a load hands back its
// object before its awake.
void AwakeObjectLoadedOnFirstUse(Object& object, int mode);

