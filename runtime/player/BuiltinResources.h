// BuiltinResources: the table of the engine's own default assets (error and
// internal shaders, primitive meshes, the default font, the GUI skin and its
// textures, a few scripts) living in the default resource file, looked up by
// class ID and file name. Not stored: it is filled once at initialisation.
#pragma once

#include "runtime/core/memory/StlAllocator.h"
#include "runtime/scene/object/ClassID.h"
#include "runtime/scripting/ScriptingTypes.h"

#include <vector>

class Object;

// The name the default resource file is known by; start-up maps it to the
// file in the bundle's Data folder.
extern const char kDefaultResourcesPath[];

class BuiltinResources
{
public:
    struct Entry
    {
        const char* fileName;
        ClassID classID;
        int localFileID;
        int instanceID;
    };
    typedef std::vector<Entry, StlAllocator<Entry, kMemResource>> EntryList;

    // Sets the resource file path, registers every row of the engine's table
    // in its order (instance IDs are handed out in that order), then sorts the
    // entries by file name and, for one name, by class ID.
    void RegisterDefaultResources();
    // The class ID comes from the registered class of that name; a class not
    // built yet keeps the ID the table lists beside its name, so that its
    // entry is still found (and reports that it could not be loaded). The
    // entry keeps the name's pointer: the text must outlive the table.
    void RegisterResource(int localFileID, const char* fileName, const char* className, ClassID listedClassID);

    // The entry of exactly this name and class, or null (binary search).
    const Entry* Find(ClassID classID, const char* fileName) const;
    // The entry's object, loaded from the resource file when needed, when it
    // is of the class or derives from it. No entry: null without a message;
    // an entry whose object is missing or of another class: null with an error.
    Object* Get(ClassID classID, const char* fileName) const;

    const EngineString& GetResourcePath() const { return m_ResourcePath; }
    const EntryList& GetEntries() const { return m_Entries; }

private:
    EngineString m_ResourcePath;
    EntryList m_Entries;
};

// The table, empty until InitializeBuiltinResources; it exists from the
// start-up hooks to the shut-down hooks, and is made empty when asked for
// outside them.
BuiltinResources& BuiltinResourcesInstance();
// Fills the table once (later calls leave it as it is).
void InitializeBuiltinResources();

// The scripts' lookup (Resources.GetBuiltinResource): the entry of the class
// ID the managed type stands for and of the path, as the wrapper of its
// object when that wrapper is of the type or of a class derived from it, else
// null. The table is keyed by exact class: a base class of the entry's class
// (Object for a font, say) names no entry and finds nothing. An empty path
// raises ArgumentException "Invalid path" and gives null. Main thread.
MonoObject* GetBuiltinResourceForScript(MonoObject* systemType, const EngineString& path);

// The stored script of the entry of that name (the engine's own behaviours
// it adds by name), loaded on first use; null when there is no such entry or
// it does not load. Logs nothing: a build without the entry simply has none.
Object* BuiltinScriptNamed(const char* name);
// Whether the behaviour runs the built-in resources' "Terrain" script.
bool RunsBuiltinTerrainScript(Object* behaviour);

// The start-up and shut-down hooks of the table; a second start-up keeps the
// table it finds.
void CreateBuiltinResourceTables();
void DestroyBuiltinResourceTables();
