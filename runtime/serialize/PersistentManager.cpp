// The persistent manager's files and identities: stream slots opened on first
// use, the two file-ID tables per file, path remapping, instance IDs of
// stored objects and their references, and main-thread loading and detaching.
#include "runtime/serialize/PersistentManager.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "runtime/serialize/SerializedFile.h"
#include "runtime/transfer/FileCacherRead.h"
#include "runtime/transfer/TransferFlags.h"

#include <algorithm>

namespace
{
// Files on disk are read in blocks of this size.
const size_t kFileBlockSize = 7168;
// Instance IDs below this stay with the objects loaded at start-up.
const int kReservedStoredInstanceIDs = 10000;

// Connects instance IDs, file indices and open streams. A load turns an instance ID into a file
// index and local ID, opens that file's stream on demand, reads the object while its file is on
// top of the reading stack, then awakes it. References met during the read are translated through
// the file-ID tables of that top file. The manager mutex guards the tables and is taken again by
// nested calls on the same thread, so it has to be recursive. Where it is combined with the names,
// integration or object map lock, the manager mutex comes first.
PersistentManager* gPersistentManager = nullptr;

// The awake of an object loaded on first use may resolve a reference that
// loads and awakes the next object: a stored chain nests one load in the
// other as deep as the file goes. Past this many nested awakes on a thread an
// awake waits until the outermost one has returned, so that the thread's
// stack is not exhausted; ordinary hierarchies never come near it.
const int kNestedLoadAwakeLimit = 256;

// Kept per thread, so it needs no lock; the depth counts the awakes now running inside one another
// on that thread.
struct NestedLoadAwakes
{
    int depth = 0;
    std::vector<std::pair<int, int>> waiting; // (instance ID, awake mode) in the order loaded
};
thread_local NestedLoadAwakes tNestedLoadAwakes;
} // namespace

// In a chain of 300 objects, awakes 1 to 256 nest and object 257 is put in the waiting list. Once
// the outermost awake returns, 257 is awoken from the loop at depth 1 and its successors nest from
// depth 2 again, ending at 44. An object can therefore be returned to its loader before its awake
// has run.
void AwakeObjectLoadedOnFirstUse(Object& object, int mode)
{
    NestedLoadAwakes& nested = tNestedLoadAwakes;
    if (nested.depth >= kNestedLoadAwakeLimit)
    {
        // The ID is kept instead of a pointer, because the object may be destroyed before its
        // turn; the later lookup then finds nothing and the entry is skipped.
        nested.waiting.emplace_back(object.GetInstanceID(), mode);
        return;
    }
    ++nested.depth;
    object.AwakeAfterLoad(mode);
    // The depth stays at 1 throughout the loop, so awakes started from it see a depth of at least
    // 2 and do not walk the same list themselves.
    if (nested.depth == 1)
    {
        // Awakes run here may leave more waiting: the list grows as it is walked.
        for (size_t i = 0; i < nested.waiting.size(); ++i)
        {
            // Copied out, because the awake below may append to the list and move its storage.
            std::pair<int, int> entry = nested.waiting[i];
            if (Object* waiting = Object::InstanceIDToObjectLocked(entry.first))
                waiting->AwakeAfterLoad(entry.second);
        }
        nested.waiting.clear();
    }
    --nested.depth;
}

// The whole path has to match, not just its ending. A match makes the stream open with the
// builtin-resource transfer flag.
bool IsBuiltinResourceFileName(std::string_view path)
{
    static const char* const kBuiltinResourceFileNames[] = {
        "library/qorta default resources", "library/qorta_web_old", "library/qorta editor resources"};
    // Paths name files ignoring ASCII case, and a file keeps the spelling it
    // was first asked for under ("Library/..." from the builtin table).
    for (const char* name : kBuiltinResourceFileNames)
        if (EqualStringsIgnoreCase(path, name))
            return true;
    return false;
}

// Both maps draw their nodes from m_IndexPool through the address handed over here, so the pool
// has to exist before them and outlast them.
PersistentManager::PersistentManager(int cachedBlockCount, int spareWord)
    : m_CachedBlockCount(cachedBlockCount), m_SpareWord(spareWord), m_IntegrationAllowed(false),
      m_RecordPool(false, "Remapper pool", kMemoryPoolNodeSize, kMemoryPoolLargeBlockSize, kMemSerialization),
      m_IndexPool(false, "RemapperMap pool", kMemoryPoolNodeSize, kMemoryPoolLargeBlockSize, kMemSerialization),
      m_FirstPending(nullptr), m_LastPending(nullptr),
      m_PendingIndex(std::less<int>(), MemoryPoolAllocator<PendingIndexEntry>(&m_IndexPool)),
      m_LoadedByID(std::less<int>(), MemoryPoolAllocator<int>(&m_IndexPool))
{
}

PersistentManager::~PersistentManager()
{
    Mutex::AutoLock lock(m_ManagerMutex);
    for (size_t i = 0; i < m_Streams.size(); ++i)
        DestroyStream((int)i);
    Mutex::AutoLock integrationLock(m_IntegrationMutex);
    // Objects still waiting for integration belong to no one else: they never
    // reached the object map.
    while (m_FirstPending != nullptr)
    {
        // Fetched before the record is removed, as the record may not be used afterwards. The loop
        // ends because each removal moves m_FirstPending on.
        Object* object = m_FirstPending->object;
        RemovePendingRecord(m_FirstPending);
        Object::DestroyWithoutUnregister(object);
    }
    m_LoadedByID.clear();
}

// --- the global instance

void SetPersistentManager(PersistentManager* manager)
{
    // The object system is given the same pointer, so the two change together, also when null is
    // set at shut-down.
    gPersistentManager = manager;
    SetObjectPersistence(manager);
}

// Needs an installed manager; callers that may run before creation or after DestroyGlobal have to
// test the pointer variant.
PersistentManager& PersistentManagerInstance() { return *gPersistentManager; }
PersistentManager* PersistentManagerPointer() { return gPersistentManager; }

void PersistentManager::DestroyGlobal()
{
    PersistentManager* manager = gPersistentManager;
    if (manager == nullptr)
        return;
    // Uninstalled before deletion, so code reached from the destructor finds no global manager
    // instead of a half-destroyed one.
    SetPersistentManager(nullptr);
    QORTA_DELETE(manager, kMemManager);
}

// --- file-ID tables: sorted arrays of (key, value) searched by halving

int PersistentManager::LookUpFileID(const FileIDTable& table, int key)
{
    // In a table holding (0, 4) and (2, 7), key 2 gives 7, while key 1 stops at the entry for 2
    // and gives -1. Zero cannot signal a miss, because it is the file ID a file has for itself.
    FileIDTable::const_iterator found =
        std::lower_bound(table.begin(), table.end(), key, [](const FileIDPair& entry, int k) { return entry.first < k; });
    return found != table.end() && found->first == key ? found->second : -1;
}

void PersistentManager::InsertFileID(FileIDTable& table, int key, int value)
{
    // The insert position is the first entry not below the key, which keeps the table sorted for
    // the lookup. An existing key gets the new value, so keys stay unique.
    FileIDTable::iterator found =
        std::lower_bound(table.begin(), table.end(), key, [](const FileIDPair& entry, int k) { return entry.first < k; });
    if (found != table.end() && found->first == key)
        found->second = value;
    else
        table.insert(found, FileIDPair(key, value));
}

// The three arrays grow in step, so a file index valid in one is valid in the others. References
// into them must not be held across a call that can enter a new path.
void PersistentManager::AddFileSlot()
{
    Mutex::AutoLock lock(m_ManagerMutex);
    m_Streams.push_back(StreamSlot{nullptr, 0, false});
    m_OutwardFileIDs.emplace_back();
    m_InwardFileIDs.emplace_back();
}

// --- streams

namespace
{
// Remapped names follow the path keys: a file's name may reach the manager
// spelled with other capitals than the mapping (start-up maps
// "library/qorta default resources", the builtin table asks for "Library/...").
EngineString RemapKey(std::string_view path)
{
    EngineString key(path);
    for (char& c : key)
        c = ToLowerAscii(c);
    return key;
}

bool RemapKeyLess(const std::pair<EngineString, EngineString>& entry, const EngineString& key) { return entry.first < key; }
} // namespace

// A mapped target is returned just as it was registered; only unmapped paths are made absolute.
// The mapping is applied once, so a target that is itself a mapped name is not followed further.
EngineString PersistentManager::ResolvePath(const EngineString& path)
{
    EngineString key = RemapKey(path);
    std::vector<PathRemap, StlAllocator<PathRemap, kMemSerialization>>::const_iterator found =
        std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), key, RemapKeyLess);
    if (found != m_PathRemap.end() && found->first == key)
        return found->second;
    return MakeAbsolutePath(path);
}

// An empty real path removes the mapping. A path that is already mapped keeps its first target, so
// changing it takes a removal followed by a new call.
void PersistentManager::SetPathRemap(std::string_view path, std::string_view realPath)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    EngineString key = RemapKey(path);
    std::vector<PathRemap, StlAllocator<PathRemap, kMemSerialization>>::iterator found =
        std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), key, RemapKeyLess);
    bool present = found != m_PathRemap.end() && found->first == key;
    if (realPath.empty())
    {
        if (present)
            m_PathRemap.erase(found);
        return;
    }
    if (!present)
        m_PathRemap.insert(found, PathRemap(std::move(key), EngineString(realPath)));
}

// Fills both directions for one file. If its second external reference names the file with index
// 9, the outward table gets 9 -> 2 and the inward table 2 -> 9.
void PersistentManager::RegisterStreamReferences(int fileIndex, AssetFileStream& stream)
{
    // Used before the loop only: entering paths there may move m_Streams and leave this reference
    // dangling.
    StreamSlot& slot = m_Streams[fileIndex];
    // The maximum survives closing and reopening, since DestroyStream does not reset it.
    slot.highestLocalID = std::max(slot.highestLocalID, (int)stream.HighestLocalID());
    const AssetFileStream::ExternalReferences& externals = stream.GetExternalReferences();
    for (size_t j = 0; j < externals.size(); ++j)
    {
        // Entering a new path grows the tables, so they are looked up afresh.
        int referencedIndex = IndexForPath(std::string_view(externals[j].pathName), 1);
        InsertFileID(m_OutwardFileIDs[fileIndex], referencedIndex, (int)j + 1);
        InsertFileID(m_InwardFileIDs[fileIndex], (int)j + 1, referencedIndex);
    }
    // Written last, so that a file listing itself among its externals still maps outward to 0.
    InsertFileID(m_OutwardFileIDs[fileIndex], fileIndex, 0);
    InsertFileID(m_InwardFileIDs[fileIndex], 0, fileIndex);
}

void PersistentManager::DestroyStream(int fileIndex)
{
    StreamSlot& slot = m_Streams[fileIndex];
    if (slot.stream != nullptr)
    {
        QORTA_DELETE(slot.stream, kMemSerialization);
        slot.stream = nullptr;
    }
    // Clearing the mark lets the next request try the file again. The tables go as well, because
    // their file IDs follow the closed stream's external list.
    slot.refused = false;
    m_OutwardFileIDs[fileIndex].clear();
    m_InwardFileIDs[fileIndex].clear();
}

// Returns the open stream or opens it now. Null covers an index out of range, an empty path, a
// missing file and a failed opening; the last two are remembered in the slot.
AssetFileStream* PersistentManager::StreamAt(int fileIndex)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    if (fileIndex < 0 || (size_t)fileIndex >= m_Streams.size())
        return nullptr;
    StreamSlot& slot = m_Streams[fileIndex];
    if (slot.stream != nullptr)
        return slot.stream;
    // Without this mark, each object wanted from a missing file would search the disk and log the
    // error again.
    if (slot.refused)
        return nullptr;

    EngineString path = PathForIndex(fileIndex);
    if (path.empty())
        return nullptr;
    EngineString resolved = ResolvePath(path);
    if (!IsExistingFile(resolved))
    {
        LogStringFormat(kLogModeError, 0, kCouldNotOpenFileForReadMessage, MakeAbsolutePath(resolved).c_str());
        slot.refused = true;
        return nullptr;
    }

    ResourceImage* images[kResourceImageKindCount];
    for (int kind = 0; kind < kResourceImageKindCount; ++kind)
    {
        EngineString imagePath = AppendPathExtension(resolved, ResourceImageExtension((ResourceImageKind)kind));
        // Kinds without a file beside the main one are passed as null.
        images[kind] = IsExistingFile(imagePath)
            ? QORTA_NEW(ResourceImage, kMemResource)(imagePath, kind == kStreamedResourceImage)
            : nullptr;
    }
    AssetFileStream* stream = QORTA_NEW(AssetFileStream, kMemSerialization)();
    // Tested on the name asked for, not the resolved one, because a remap may lead to a file with
    // a quite different name.
    uint32_t flags = IsBuiltinResourceFileName(path) ? (uint32_t)kTransferBuiltinResourceFile : 0u;
    if (!stream->OpenFile(resolved, images, kFileBlockSize, (size_t)m_CachedBlockCount, flags, 0))
    {
        // The opening named the file.
        QORTA_DELETE(stream, kMemSerialization);
        m_Streams[fileIndex].refused = true;
        return nullptr;
    }
    m_Streams[fileIndex].stream = stream;
    RegisterStreamReferences(fileIndex, *stream);
    return stream;
}

// The identifier is meaningful when a stream comes back. On null it may be filled or not,
// depending on whether the ID was unknown or the file would not open.
AssetFileStream* PersistentManager::StreamForInstanceID(int instanceID, SerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    if (!m_Remapper.FileReferenceFor(instanceID, identifier))
        return nullptr;
    return StreamAt(identifier.serializedFileIndex);
}

AssetFileStream* PersistentManager::StreamForPath(std::string_view path)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    return StreamAt(IndexForPath(path, 1));
}

bool PersistentManager::IsStreamLoaded(std::string_view path)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    // Looked up without creating, so that asking about a path does not enter it into the tables.
    int fileIndex = IndexForPath(path, 0);
    return fileIndex != -1 && m_Streams[fileIndex].stream != nullptr;
}

// A replaced stream is closed only once its successor opened: a failed second
// opening leaves the working stream in place.
bool PersistentManager::InstallNamedStream(int fileIndex, std::string_view name, AssetFileStream* stream, bool opened)
{
    if (!opened)
    {
        QORTA_DELETE(stream, kMemSerialization);
        return false;
    }
    DestroyStream(fileIndex);
    m_Streams[fileIndex].stream = stream;
    // Keeps UnloadUnusedStreams from closing it. Memory streams need no mark, as that method skips
    // them by their own test.
    if (!stream->IsFromMemory())
        stream->SetKept(true);
    RegisterStreamReferences(fileIndex, *stream);
    Mutex::AutoLock namesLock(m_NamesMutex);
    m_LoadedNames.insert(EngineString(name));
    return true;
}

bool PersistentManager::OpenNamedStream(std::string_view name, std::string_view realPath, uint32_t flags,
                                        size_t baseOffset, bool onlyWhenEmpty)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    int fileIndex = IndexForPath(name, 1);
    if (fileIndex == -1)
        return false;
    if (m_Streams[fileIndex].stream != nullptr)
    {
        // Separates the two callers: LoadStreamAtOffset refuses an occupied slot silently, while
        // LoadStreamFromFile logs and goes on to replace the stream.
        if (onlyWhenEmpty)
            return false;
        LogString(kLogModeError, "Tryng to load a stream which is already loaded.");
    }
    if (!IsExistingFile(realPath))
        return false;
    // Streams opened by name get no resource images, unlike those StreamAt opens by itself.
    ResourceImage* noImages[kResourceImageKindCount] = {nullptr, nullptr, nullptr};
    AssetFileStream* stream = QORTA_NEW(AssetFileStream, kMemSerialization)();
    bool opened = stream->OpenFile(realPath, noImages, kFileBlockSize, (size_t)m_CachedBlockCount, flags, baseOffset);
    return InstallNamedStream(fileIndex, name, stream, opened);
}

bool PersistentManager::LoadStreamFromFile(std::string_view name, std::string_view realPath)
{
    return OpenNamedStream(name, realPath, kTransferFromSerializedFile, 0, false);
}

bool PersistentManager::LoadStreamAtOffset(std::string_view name, std::string_view realPath, uint32_t flags,
                                           size_t baseOffset)
{
    return OpenNamedStream(name, realPath, flags, baseOffset, true);
}

bool PersistentManager::LoadStreamFromMemory(std::string_view name, uint8_t* const* blocks, size_t start, size_t end)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    int fileIndex = IndexForPath(name, 1);
    if (fileIndex == -1 || blocks == nullptr || end < start)
        return false;
    if (m_Streams[fileIndex].stream != nullptr)
        LogString(kLogModeError, "Tryng to load a stream which is already loaded.");
    uint32_t flags = kTransferFromSerializedFile;
    if (IsBuiltinResourceFileName(name))
        flags |= kTransferBuiltinResourceFile;
    AssetFileStream* stream = QORTA_NEW(AssetFileStream, kMemSerialization)();
    // OpenMemory takes the end before the start, the reverse of this method's parameters.
    bool opened = stream->OpenMemory(blocks, end, start, flags);
    return InstallNamedStream(fileIndex, name, stream, opened);
}

void PersistentManager::CloseStream(std::string_view name)
{
    {
        // The inner block releases the manager mutex before the names are locked. The name is
        // dropped even if no stream was open under it.
        Mutex::AutoLock lock(m_ManagerMutex);
        int fileIndex = IndexForPath(name, 0);
        if (fileIndex != -1)
            DestroyStream(fileIndex);
    }
    Mutex::AutoLock namesLock(m_NamesMutex);
    std::set<EngineString, std::less<>, StlAllocator<EngineString, kMemSerialization>>::iterator found =
        m_LoadedNames.find(name);
    if (found != m_LoadedNames.end())
        m_LoadedNames.erase(found);
}

bool PersistentManager::IsStreamNameLoaded(std::string_view name)
{
    // Takes just the names mutex, so the question does not wait for a load that holds the manager
    // mutex.
    Mutex::AutoLock namesLock(m_NamesMutex);
    return m_LoadedNames.find(name) != m_LoadedNames.end();
}

void PersistentManager::UnloadUnusedStreams()
{
    Mutex::AutoLock lock(m_ManagerMutex);
    int closed = 0;
    int stillOpen = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        AssetFileStream* stream = m_Streams[i].stream;
        if (stream == nullptr)
            continue;
        // What remains to be closed are streams opened on demand from disk; StreamAt opens them
        // again when next needed. Slots marked as refused have no stream and keep their mark.
        if (stream->IsKept() || stream->IsFromMemory())
        {
            ++stillOpen;
            continue;
        }
        DestroyStream((int)i);
        ++closed;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty serialized files: %d)\n",
                 closed, stillOpen, 0);
}

// --- instance IDs and references

int PersistentManager::InstanceIdFor(std::string_view path, int localID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    // Enters the path if it is new but does not open the file, so an ID can be had for an object
    // whose file is not loaded.
    return m_Remapper.InstanceIDFor(IndexForPath(path, 1), localID);
}

// Opens the file if necessary. A file that will not open and a local ID it does not hold both give
// -1.
int PersistentManager::ClassIdOfFileObject(std::string_view path, int localID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    AssetFileStream* stream = StreamForPath(path);
    if (stream == nullptr || !stream->ObjectExists(localID))
        return -1;
    return stream->ClassIdOfObject(localID);
}

void PersistentManager::ForgetFileInstanceIDs(std::string_view path)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    int fileIndex = IndexForPath(path, 0);
    if (fileIndex == -1)
        return;
    // Required by the remapper's call and then dropped: the callers of this method do not learn
    // which IDs went.
    std::vector<int> removed;
    m_Remapper.RemoveFile(fileIndex, removed);
}

// Adds to the caller's set without clearing it, so results for several files can be gathered in
// one.
void PersistentManager::CollectLiveInstanceIDsOfFile(std::string_view path, std::set<int>& instanceIDs)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    int fileIndex = IndexForPath(path, 0);
    if (fileIndex == -1)
        return;
    std::vector<int> mapped;
    m_Remapper.InstanceIDsOfFile(fileIndex, mapped);
    // The object map is locked once around the loop, which is why the lookup inside is the variant
    // that takes no lock.
    LockObjectMap();
    for (int instanceID : mapped)
        if (Object::InstanceIDToObjectNoLock(instanceID) != nullptr)
            instanceIDs.insert(instanceID);
    UnlockObjectMap();
}

void PersistentManager::ReserveInstanceIDRanges()
{
    {
        // The block ends the manager lock before the object system's counter is adjusted.
        Mutex::AutoLock lock(m_ManagerMutex);
        m_Remapper.RaiseHighestInstanceID(kReservedStoredInstanceIDs);
    }
    Object::ClampRuntimeInstanceIDCounter();
}

// Valid during a read, when the stack's top names the file whose numbering applies. File ID 0
// means that file itself, and others go through its inward table. A zero path ID, an unknown file
// ID or an empty stack gives 0, the null reference.
int PersistentManager::LocalFileReferenceToInstanceID(int fileID, int pathID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    if (pathID == 0 || m_ReadingStack.empty())
        return 0;
    int fileIndex = m_ReadingStack.back();
    int referencedIndex = fileID == 0 ? fileIndex : LookUpFileID(m_InwardFileIDs[fileIndex], fileID);
    if (referencedIndex == -1)
        return 0;
    return m_Remapper.InstanceIDFor(referencedIndex, pathID);
}

// The reverse translation, again relative to the file on top of the stack; (0, 0) stands for no
// reference.
FileReference PersistentManager::InstanceIDToLocalFileReference(int instanceID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    FileReference reference = {0, 0};
    SerializedObjectIdentifier identifier;
    if (instanceID == 0 || m_ReadingStack.empty() || !m_Remapper.FileReferenceFor(instanceID, identifier))
        return reference;
    int fileIndex = m_ReadingStack.back();
    int fileID = LookUpFileID(m_OutwardFileIDs[fileIndex], identifier.serializedFileIndex);
    // The target file is not yet among this file's externals. It is added to the stream, and both
    // tables learn the new ID, so the next reference to the same file reuses it.
    if (fileID == -1)
    {
        AssetFileStream* written = m_Streams[fileIndex].stream;
        if (written == nullptr)
            return reference;
        fileID = written->AddExternalReference(PathForIndex(identifier.serializedFileIndex));
        InsertFileID(m_OutwardFileIDs[fileIndex], identifier.serializedFileIndex, fileID);
        InsertFileID(m_InwardFileIDs[fileIndex], fileID, identifier.serializedFileIndex);
    }
    reference.fileID = fileID;
    reference.pathID = identifier.localIdentifierInFile;
    return reference;
}

void PersistentManager::InstanceIDToFileReference(int instanceID, FileReference& reference)
{
    reference = InstanceIDToLocalFileReference(instanceID);
}

void PersistentManager::FileReferenceToInstanceID(const FileReference& reference, int& instanceID)
{
    instanceID = LocalFileReferenceToInstanceID(reference.fileID, reference.pathID);
}

// Objects already read or being read count at once. For others the file is opened and its object
// table consulted, without creating the object; unknown and abstract classes are rejected.
bool PersistentManager::IsLoadableInstanceID(int instanceID)
{
    if (IsPendingOrLoading(instanceID))
        return true;
    Mutex::AutoLock lock(m_ManagerMutex);
    SerializedObjectIdentifier identifier;
    AssetFileStream* stream = StreamForInstanceID(instanceID, identifier);
    if (stream == nullptr || !stream->ObjectExists(identifier.localIdentifierInFile))
        return false;
    const ClassRecord* record = Object::FindClassRecord(stream->ClassIdOfObject(identifier.localIdentifierInFile));
    return record != nullptr && !record->isAbstract;
}

// --- loading on the main thread

void PersistentManager::ReadStoredObject(AssetFileStream& stream, int fileIndex, int localID, int instanceID,
                                         int creationMode, bool persistent, Object** slot)
{
    // Nested loads push their own file on top, so after the pop the outer read resolves its
    // references against its own file again.
    m_ReadingStack.push_back(fileIndex);
    stream.ReadObject(localID, instanceID, creationMode, persistent, slot);
    m_ReadingStack.pop_back();
}

// Three sources are tried in order: a record waiting for integration, an object already alive, and
// finally the file. The mutex is held through the awake, so loads nested in it lock it again.
Object* PersistentManager::LoadObjectImmediately(int instanceID)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    bool hadRecord = false;
    Object* integrated = IntegrateRecordByID(instanceID, hadRecord);
    // A record read on the loading thread is that ID's object: reading the
    // file again would make a second object under the same ID.
    if (hadRecord)
        return integrated;
    if (Object* alive = Object::InstanceIDToObjectLocked(instanceID))
        return alive;

    SerializedObjectIdentifier identifier;
    AssetFileStream* stream = StreamForInstanceID(instanceID, identifier);
    if (stream == nullptr)
        return nullptr;
    Object* object = nullptr;
    // The slot starts out null here and stays so if the read makes no object, in which case
    // nothing is awoken.
    ReadStoredObject(*stream, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID,
                     kCreateObjectDefault, true, &object);
    if (object != nullptr)
        AwakeObjectLoadedOnFirstUse(*object, kDidLoadFromDisk);
    return object;
}

// Refreshes a living object in place. An object without a file mapping and one whose file cannot
// be opened are each logged and refused before anything is read.
bool PersistentManager::RereadObjectFromFile(Object* object)
{
    if (object == nullptr)
        return false;
    Mutex::AutoLock lock(m_ManagerMutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper.FileReferenceFor(object->GetInstanceID(), identifier))
    {
        LogString(kLogModeError, "Trying to reload asset from disk that is not stored on disk", object->GetInstanceID());
        return false;
    }
    AssetFileStream* stream = StreamAt(identifier.serializedFileIndex);
    if (stream == nullptr)
    {
        LogString(kLogModeError, "Trying to reload asset but can't find object on disk", object->GetInstanceID());
        return false;
    }
    // Handed in already filled, unlike in LoadObjectImmediately, so that the read works on the
    // existing object.
    Object* slot = object;
    ReadStoredObject(*stream, identifier.serializedFileIndex, identifier.localIdentifierInFile, object->GetInstanceID(),
                     kCreateObjectDefault, true, &slot);
    object->AwakeAfterLoad(kDidLoadFromDisk);
    return true;
}

// Cuts the link between an instance ID and its stored object. With no living object the mapping is
// still removed, but a living object that is not persistent leaves everything as it is.
void PersistentManager::DetachObjectFromFile(int instanceID, int markInFile)
{
    Mutex::AutoLock lock(m_ManagerMutex);
    Object* object = Object::InstanceIDToObjectLocked(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    SerializedObjectIdentifier identifier;
    if (markInFile != 0 && m_Remapper.FileReferenceFor(instanceID, identifier))
    {
        // Read straight from the slot and not through StreamAt, so a closed file is not opened
        // just to be marked.
        AssetFileStream* stream = m_Streams[identifier.serializedFileIndex].stream;
        if (stream != nullptr)
            stream->MarkDestroyed(identifier.localIdentifierInFile);
    }
    // Has to follow the lookup above, which needs the mapping removed here.
    m_Remapper.RemoveInstanceID(instanceID);
    if (object != nullptr)
        Object::SetPersistentFlag(object, false);
}
