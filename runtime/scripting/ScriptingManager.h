// The runtime-neutral part of the scripting manager: the script assets it
// knows, the shared script caches, the builtin classes, the managed class of every engine class ID and
// the reverse map from an engine managed class to its class ID.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/core/threads/Mutex.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

// The manager refers to script assets only by reference; the stored type
// name is all it needs of their class.
class MonoScript;
class MonoScriptCache;
template<>
struct PPtrClassName<MonoScript>
{
    static const char* Get() { return "MonoScript"; }
};

// The base of MonoManager. MonoManager itself, once whole, fills the manager's
// slot of the global manager table (as the table's loading does) and empties
// it first as it goes, so the slot never holds this base alone.
class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemoryLabel label, int creationMode);
    ~ScriptingManager() override;

    // Rebuilds the class-ID table and the engine class list from the
    // registered classes and the loaded engine assembly.
    virtual void RebuildClassIDToScriptingClass();

    // Entry of the class-ID table; null outside it.
    MonoClass* BuiltinClassAt(int classID) const;
    // Class ID of an exact engine managed class, -1 for any other class.
    int ClassIDForScriptingClass(MonoClass* klass) const;
    MonoObject* CreateInstance(MonoClass* klass) const;

    BuiltinScriptingClasses& GetBuiltins() { return m_Builtins; }
    const BuiltinScriptingClasses& GetBuiltins() const { return m_Builtins; }
    int ClassIDTableSize() const { return (int)m_ClassIDToClass.size(); }
    int EngineClassCount() const { return (int)m_EngineClasses.size(); }

    // Every script asset known to the player, in instance-ID order.
    typedef std::set<PPtr<MonoScript>, std::less<PPtr<MonoScript>>, StlAllocator<PPtr<MonoScript>, kMemScriptManager>> ScriptSet;
    ScriptSet& GetScripts() { return m_Scripts; }

    // The script cache registry: one cache per class key, each holding one
    // reference that belongs to the registry. It is reached from the main
    // thread and the loading thread; every step runs under its lock, which
    // MonoScriptCache::Build also holds across finding, building and taking
    // the caller's reference.
    MonoScriptCache* FindScriptCache(uint32_t keyHash) const;
    // Stores the cache unless one is stored under its key; answers the stored one.
    MonoScriptCache* RegisterScriptCache(MonoScriptCache* cache);
    // When only the registry still holds the cache under the key, erases it
    // and drops that last reference, which destroys it.
    void ReleaseScriptCache(uint32_t keyHash);
    int ScriptCacheCount() const;
    Mutex& GetScriptCacheLock() const { return m_ScriptCacheLock; }

protected:
    void ClearClassTables();

    typedef std::pair<MonoClass*, int> EngineClassPair;
    ScriptSet m_Scripts;
    BuiltinScriptingClasses m_Builtins;
    DynamicArray<MonoClass*> m_ClassIDToClass{kMemScriptManager};
    DynamicArray<EngineClassPair> m_EngineClasses{kMemScriptManager};

private:
    typedef std::map<uint32_t, MonoScriptCache*, std::less<uint32_t>, StlAllocator<std::pair<const uint32_t, MonoScriptCache*>, kMemScriptManager>> ScriptCacheMap;
    mutable Mutex m_ScriptCacheLock;
    ScriptCacheMap m_ScriptCaches;
};
