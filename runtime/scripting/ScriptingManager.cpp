// The class-ID table and the engine class list: which managed class stands
// for native objects of every class ID, and the way back.
#include "runtime/scripting/ScriptingManager.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/scripting/MonoScriptCache.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <algorithm>

namespace
{
// Looks the class up by its native name, first in the root engine namespace and then in the Audio
// one, so a name present in both resolves to the root class.
MonoClass* FindEngineManagedClassForClassID(int classID, MonoClass* engineObjectClass)
{
    // Without the engine's Object class nothing can be accepted, so a rebuild then leaves null in
    // the whole table and an empty engine class list.
    if (engineObjectClass == nullptr)
        return nullptr;
    const char* name = Object::ClassNameForID(classID);
    if (name[0] == '\0')
        return nullptr;
    MonoClass* klass = FindScriptClassByName("QortaEngine.dll", "QortaEngine", name);
    if (klass == nullptr)
        klass = FindScriptClassByName("QortaEngine.dll", "QortaEngine.Audio", name);
    // The base check rejects a managed class that merely shares its name with a native one.
    return ScriptClassIsSubclassOf(klass, engineObjectClass) ? klass : nullptr;
}
} // namespace

ScriptingManager::ScriptingManager(MemoryLabel label, int creationMode)
    : GlobalGameManager(label, creationMode)
{
}

ScriptingManager::~ScriptingManager()
{
    // Caches that holders still use outlive the registry; the last holder frees them.
    Mutex::AutoLock lock(m_ScriptCacheLock);
    for (auto& entry : m_ScriptCaches)
        if (entry.second->DropReference())
            QortaDelete(entry.second, kMemScriptManager);
    m_ScriptCaches.clear();
}

// Takes no reference for the caller, and the lock is released on return, so the pointer alone does
// not keep the cache alive.
MonoScriptCache* ScriptingManager::FindScriptCache(uint32_t keyHash) const
{
    Mutex::AutoLock lock(m_ScriptCacheLock);
    auto found = m_ScriptCaches.find(keyHash);
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

MonoScriptCache* ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return nullptr;
    Mutex::AutoLock lock(m_ScriptCacheLock);
    // Indexing inserts a null slot for a new key, so one lookup both tests and fills it. The first
    // cache under a key stays; a caller whose cache lost gets the other one back. No reference is
    // added here.
    MonoScriptCache*& stored = m_ScriptCaches[cache->GetKeyHash()];
    if (stored == nullptr)
        stored = cache;
    return stored;
}

void ScriptingManager::ReleaseScriptCache(uint32_t keyHash)
{
    Mutex::AutoLock lock(m_ScriptCacheLock);
    auto found = m_ScriptCaches.find(keyHash);
    // A holder that finds the cache takes its reference under this lock, so
    // the count read here cannot grow behind it.
    if (found == m_ScriptCaches.end() || MonoScriptCache::RefCount(found->second) > 1)
        return;
    MonoScriptCache* cache = found->second;
    // Erased before the reference is dropped, so the map never holds a pointer to a destroyed
    // cache.
    m_ScriptCaches.erase(found);
    if (cache->DropReference())
        QortaDelete(cache, kMemScriptManager);
}

int ScriptingManager::ScriptCacheCount() const
{
    Mutex::AutoLock lock(m_ScriptCacheLock);
    return (int)m_ScriptCaches.size();
}

void ScriptingManager::ClearClassTables()
{
    m_ClassIDToClass.clear();
    m_EngineClasses.clear();
}

// Fills two tables with different rules: the class-ID table lets a class inherit its nearest
// base's managed class, while the engine class list takes exact matches only.
void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<ClassID> classIDs;
    Object::CollectDerivedClassIDs(kClassObject, classIDs, 0);
    // The table is indexed by class ID directly: IDs 1, 4 and 20 give 21 entries, and the gaps
    // stay null.
    int length = 1;
    for (ClassID classID : classIDs)
        length = std::max(length, (int)classID + 1);

    m_ClassIDToClass.clear();
    m_ClassIDToClass.resize((size_t)length, nullptr);
    m_EngineClasses.clear();

    MonoClass* engineObjectClass = FindScriptClassByName("QortaEngine.dll", "QortaEngine", "Object");
    for (ClassID classID : classIDs)
    {
        MonoClass* klass = nullptr;
        // Climbs from the class to its bases until one has a managed class. The root is tested
        // too, then ends the walk without being asked for its base.
        for (ClassID walk = classID; walk != kClassIDNone; walk = walk == kClassObject ? kClassIDNone : Object::BaseClassIDOf(walk))
        {
            klass = FindEngineManagedClassForClassID(walk, engineObjectClass);
            if (klass != nullptr)
                break;
        }
        m_ClassIDToClass[(size_t)classID] = klass;

        // If ID 20 borrows class K from its base 4, both table entries hold K but only (K, 4) is
        // listed, so the way back from K gives 4.
        MonoClass* own = FindEngineManagedClassForClassID(classID, engineObjectClass);
        if (own != nullptr)
            m_EngineClasses.push_back(EngineClassPair(own, classID));
    }

    // Ordered by class pointer for the binary search in ClassIDForScriptingClass. The stable sort
    // keeps equal classes in collection order, so the first collected ID survives the removal of
    // duplicates.
    std::stable_sort(m_EngineClasses.begin(), m_EngineClasses.end(),
                     [](const EngineClassPair& a, const EngineClassPair& b) { return a.first < b.first; });
    auto unique = std::unique(m_EngineClasses.begin(), m_EngineClasses.end(),
                              [](const EngineClassPair& a, const EngineClassPair& b) { return a.first == b.first; });
    m_EngineClasses.resize((size_t)(unique - m_EngineClasses.begin()));
}

MonoClass* ScriptingManager::BuiltinClassAt(int classID) const
{
    return classID >= 0 && classID < (int)m_ClassIDToClass.size() ? m_ClassIDToClass[(size_t)classID] : nullptr;
}

int ScriptingManager::ClassIDForScriptingClass(MonoClass* klass) const
{
    // The search yields the first entry not below klass, which may be another class, hence the
    // equality test. Null gives -1, since null classes are not listed.
    auto found = std::lower_bound(m_EngineClasses.begin(), m_EngineClasses.end(), klass,
                                  [](const EngineClassPair& pair, MonoClass* value) { return pair.first < value; });
    return found != m_EngineClasses.end() && found->first == klass ? found->second : -1;
}

// Allocates only; the managed constructor has not run on the returned object.
MonoObject* ScriptingManager::CreateInstance(MonoClass* klass) const
{
    return klass != nullptr ? ScriptObjectNew(klass) : nullptr;
}
