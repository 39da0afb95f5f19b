// The runtime-neutral tables of the scripting manager: the builtin classes,
// the managed class of every engine class ID and the reverse map from an
// engine managed class to its class ID.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/core/object/Object.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"

#include <set>
#include <utility>
#include <vector>

// The base of MonoManager. Its own base is the global game manager; until
// that class joins the engine it derives from Object directly.
class ScriptingManager : public Object
{
public:
    explicit ScriptingManager(MemoryLabel label);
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

    typedef std::set<int, std::less<int>, StlAllocator<int, kMemScriptManager>> ScriptSet;
    ScriptSet& GetScripts() { return m_Scripts; }

protected:
    void ClearClassTables();

    typedef std::pair<MonoClass*, int> EngineClassPair;
    ScriptSet m_Scripts;
    BuiltinScriptingClasses m_Builtins;
    std::vector<MonoClass*, StlAllocator<MonoClass*, kMemScriptManager>> m_ClassIDToClass;
    std::vector<EngineClassPair, StlAllocator<EngineClassPair, kMemScriptManager>> m_EngineClasses;
};
