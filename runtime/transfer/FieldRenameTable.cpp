// Storage of the field rename table; it keeps its own copies of every name so
// that callers may pass temporary text.
#include "runtime/transfer/FieldRenameTable.h"

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/core/utility/StartupShutdownHooks.h"

#include <map>
#include <set>
#include <utility>

namespace
{
// Maps a class and current field name to a set of earlier names, behind one global pointer. The
// start-up hook or the first registration creates the table; the shutdown hook or a clear removes
// it, and a later registration builds a new one. Lookups return pointers into the stored strings,
// so they must not be used after the table is gone.
typedef std::pair<EngineString, EngineString> RenameKey;
typedef std::set<EngineString, std::less<EngineString>, StlAllocator<EngineString, kMemSerialization>> NameSet;
typedef std::map<RenameKey, NameSet, std::less<RenameKey>, StlAllocator<std::pair<const RenameKey, NameSet>, kMemSerialization>>
    RenameMap;

// Null by constant initialisation, so it is set before static initialisers in other files can
// register names.
RenameMap* gRenames = nullptr;

void CreateFieldRenameTable()
{
    // A second call must keep the table, or names registered ahead of the hook would be lost.
    if (gRenames == nullptr)
        gRenames = QORTA_NEW(RenameMap, kMemSerialization)();
}

void DestroyFieldRenameTable()
{
    QORTA_DELETE(gRenames, kMemSerialization);
    gRenames = nullptr;
}

void* gRenameHook = AddStartupShutdownHook(&gRenameHook, CreateFieldRenameTable, DestroyFieldRenameTable, 0);
}

void RegisterFieldRename(const char* className, const char* earlierName, const char* currentName)
{
    if (className == nullptr || earlierName == nullptr || currentName == nullptr)
        return;
    // Classes may register before the start-up hooks have run.
    CreateFieldRenameTable();
    (*gRenames)[RenameKey(className, currentName)].insert(EngineString(earlierName));
}

std::vector<const char*> EarlierFieldNames(const char* className, const char* currentName)
{
    std::vector<const char*> names;
    if (gRenames == nullptr || className == nullptr || currentName == nullptr)
        return names;
    // Uses find because operator[] would add an empty entry for each unknown name asked about.
    RenameMap::const_iterator found = gRenames->find(RenameKey(className, currentName));
    if (found != gRenames->end())
        for (const EngineString& name : found->second)
            names.push_back(name.c_str());
    return names;
}

void ClearFieldRenames()
{
    DestroyFieldRenameTable();
}
