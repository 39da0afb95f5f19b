// The runtime-neutral part of the scripting manager: the script assets it
// knows, the builtin classes, the managed class of every engine class ID and
// the reverse map from an engine managed class to its class ID.
#pragma once

#include "runtime/core/managers/GameManager.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/serialize/PPtr.h"

#include <set>
#include <utility>

// The manager refers to script assets only by reference; the stored type
// name is all it needs of their class.
class MonoScript;
template<>
struct PPtrClassName<MonoScript>
{
    static const char* Get() { return "MonoScript"; }
};

// The base of MonoManager; constructing it puts the manager into its slot of
// the global manager table.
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

protected:
    void ClearClassTables();

    typedef std::pair<MonoClass*, int> EngineClassPair;
    ScriptSet m_Scripts;
    BuiltinScriptingClasses m_Builtins;
    DynamicArray<MonoClass*> m_ClassIDToClass{kMemScriptManager};
    DynamicArray<EngineClassPair> m_EngineClasses{kMemScriptManager};
};
