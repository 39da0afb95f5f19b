// BuiltinResources: the table of default assets, its lookups and its hooks.
#include "runtime/player/BuiltinResources.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/core/utility/StringUtility.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/serialize/PersistentManager.h"

#include <algorithm>
#include <cstring>

// Maps a class ID and a file name to an object of the default resource file.
// InitializeBuiltinResources has the static rows turned into entries, each with the instance ID of
// its object, and sorted; Find does a binary search over them and Get resolves the entry it
// returns. The lookups for scripts go through the same table, which gBuiltinResources owns and the
// hooks create and destroy. Until the rows are registered the table is empty and a lookup finds
// nothing.
const char kDefaultResourcesPath[] = "Library/qorta default resources";

namespace
{
// A row gives its class twice, as a name and as a number. RegisterResource prefers the ID
// registered for the name and falls back on the number.
struct BuiltinRow
{
    int localFileID;
    const char* fileName;
    const char* className;
    ClassID classID;
};

// In registration order. Names are compared exactly as written here,
// misspellings included: callers ask for them by these names.
const BuiltinRow kBuiltinRows[] = {
    {17, "Internal-ErrorShader.shader", "Shader", 48},
    {60, "Shadow-ScreenBlur.shader", "Shader", 48},
    {61, "Camera-DepthTexture.shader", "Shader", 48},
    {62, "Camera-DepthNormalTexture.shader", "Shader", 48},
    {63, "Internal-PrePassLighting.shader", "Shader", 48},
    {64, "Internal-PrePassCollectShadows.shader", "Shader", 48},
    {65, "Internal-CombineDepthNormals.shader", "Shader", 48},
    {66, "Internal-BlitCopy.shader", "Shader", 48},
    {67, "Shadow-ScreenBlurRotated.shader", "Shader", 48},
    {68, "Internal-Clear.shader", "Shader", 48},
    {102, "Internal-Flare.shader", "Shader", 48},
    {105, "Internal-Halo.shader", "Shader", 48},
    {10001, "Soft.psd", "Texture2D", 28},
    {9000, "Internal-GUITextureClip.shader", "Shader", 48},
    {9001, "Internal-GUITextureClipText.shader", "Shader", 48},
    {9002, "Internal-GUITexture.shader", "Shader", 48},
    {9003, "Internal-GUITextureBlit.shader", "Shader", 48},
    {10100, "Arial.ttf", "Material", 21},
    {10101, "Font.shader", "Shader", 48},
    {10102, "Arial.ttf", "Font", 128},
    {10103, "Arial.ttf", "Texture2D", 28},
    {10202, "Cube.fbx", "Mesh", 43},
    {10206, "New-Cylinder.fbx", "Mesh", 43},
    {10207, "New-Sphere.fbx", "Mesh", 43},
    {10208, "New-Capsule.fbx", "Mesh", 43},
    {10209, "New-Plane.fbx", "Mesh", 43},
    {10210, "Quad.fbx", "Mesh", 43},
    {10211, "icosphere.fbx", "Mesh", 43},
    {10212, "icosahedron.fbx", "Mesh", 43},
    {10213, "pyramid.fbx", "Mesh", 43},
    {10200, "Sphere.fbx", "Mesh", 43},
    {10203, "Cylinder.fbx", "Mesh", 43},
    {10204, "Plane.fbx", "Mesh", 43},
    {10205, "Capsule.fbx", "Mesh", 43},
    {10401, "EscToExit_back.png", "Texture2D", 28},
    {10402, "EscToExit_text.png", "Texture2D", 28},
    {10411, "WarningSign.psd", "Texture2D", 28},
    {10753, "Sprites-Default.shader", "Shader", 48},
    {10754, "Sprites-Default.mat", "Material", 21},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour", 114},
    {11001, "GameSkin/box.png", "Texture2D", 28},
    {11002, "GameSkin/button active.png", "Texture2D", 28},
    {11003, "GameSkin/button hover.png", "Texture2D", 28},
    {11004, "GameSkin/button on hover.png", "Texture2D", 28},
    {11005, "GameSkin/button on.png", "Texture2D", 28},
    {11006, "GameSkin/button.png", "Texture2D", 28},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D", 28},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D", 28},
    {11009, "GameSkin/horizontalslider.png", "Texture2D", 28},
    {11010, "GameSkin/slider thumb active.png", "Texture2D", 28},
    {11011, "GameSkin/slider thumb.png", "Texture2D", 28},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D", 28},
    {11013, "GameSkin/toggle active.png", "Texture2D", 28},
    {11014, "GameSkin/toggle hover.png", "Texture2D", 28},
    {11015, "GameSkin/toggle on hover.png", "Texture2D", 28},
    {11016, "GameSkin/toggle on.png", "Texture2D", 28},
    {11017, "GameSkin/toggle on active.png", "Texture2D", 28},
    {11018, "GameSkin/toggle.png", "Texture2D", 28},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D", 28},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D", 28},
    {11021, "GameSkin/verticalslider.png", "Texture2D", 28},
    {11022, "GameSkin/window on.png", "Texture2D", 28},
    {11023, "GameSkin/window.png", "Texture2D", 28},
    {11024, "GameSkin/textfield.png", "Texture2D", 28},
    {11025, "GameSkin/textfield on.png", "Texture2D", 28},
    {11026, "GameSkin/textfield hover.png", "Texture2D", 28},
    {11998, "DeveloperConsole", "MonoScript", 115},
    {11999, "UserAuthorizationDialog", "MonoScript", 115},
    {12000, "Terrain", "MonoScript", 115},
    {12001, "GUISkin", "MonoScript", 115},
};

// The line the message is reported under, as the engine always has.
const int kNotLoadedLine = 1122;

// Orders by name, then by class ID. With the listed IDs the three "Arial.ttf" rows come out as
// Material (21), Texture2D (28), Font (128), though the font is registered before the texture.
// strcmp makes the order and the match case-sensitive.
bool EntryLess(const BuiltinResources::Entry& a, const BuiltinResources::Entry& b)
{
    int byName = strcmp(a.fileName, b.fileName);
    if (byName != 0)
        return byName < 0;
    return a.classID < b.classID;
}

// Owned here: created by CreateBuiltinResourceTables and null again after
// DestroyBuiltinResourceTables.
BuiltinResources* gBuiltinResources = nullptr;

// The initialiser is run for its effect: it registers the create and destroy functions during
// static initialisation.
void* gBuiltinResourcesHook =
    AddStartupShutdownHook(&gBuiltinResourcesHook, CreateBuiltinResourceTables, DestroyBuiltinResourceTables, 0);
} // namespace

void BuiltinResources::RegisterDefaultResources()
{
    // Must come before the rows are registered, since RegisterResource asks for each instance ID
    // under this path.
    m_ResourcePath = kDefaultResourcesPath;
    // Clearing first means a repeated call rebuilds the table instead of doubling its rows. It
    // also ends the life of entry pointers that Find returned earlier.
    m_Entries.clear();
    m_Entries.reserve(sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0]));
    for (const BuiltinRow& row : kBuiltinRows)
        RegisterResource(row.localFileID, row.fileName, row.className, row.classID);
    // Stable: should two rows ever share a name and class, the first
    // registered stays first.
    std::stable_sort(m_Entries.begin(), m_Entries.end(), EntryLess);
}

void BuiltinResources::RegisterResource(int localFileID, const char* fileName, const char* className,
                                        ClassID listedClassID)
{
    // For "Mesh" this gives the ID the class registered with; while no such class is registered,
    // the row's 43 is used instead.
    ClassID classID = Object::ClassIDForName(className);
    if (classID == kClassIDNone)
        classID = listedClassID;
    int instanceID = PersistentManagerInstance().InstanceIdFor(m_ResourcePath, localFileID);
    // The two IDs at the end follow the order of Entry's members. Both are plain ints, so swapping
    // them would still compile. The entry goes to the end of the list, and Find works again only
    // after a sort.
    m_Entries.push_back(Entry{fileName, classID, localFileID, instanceID});
}

const BuiltinResources::Entry* BuiltinResources::Find(ClassID classID, const char* fileName) const
{
    if (fileName == nullptr)
        return nullptr;
    // The comparison looks at the name and class alone, so the key's two zero IDs play no part in
    // the search.
    Entry key{fileName, classID, 0, 0};
    EntryList::const_iterator found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key, EntryLess);
    // lower_bound gives the first entry not less than the key, which need not be a match. With the
    // listed IDs, asking for "Arial.ttf" as a Shader (48) lands on the Font entry (128), and the
    // class test turns that into null.
    if (found == m_Entries.end() || found->classID != classID || strcmp(found->fileName, fileName) != 0)
        return nullptr;
    // Points into m_Entries, so it holds until the table is registered again, grows or is
    // destroyed.
    return &*found;
}

Object* BuiltinResources::Get(ClassID classID, const char* fileName) const
{
    const Entry* entry = Find(classID, fileName);
    if (entry == nullptr)
        return nullptr;
    Object* object = PPtrResolve(entry->instanceID);
    // The entry matched by its stored class ID; this tests the class of the object that was really
    // resolved, since callers cast the result to that class.
    if (object != nullptr && object->IsDerivedFrom(classID))
        return object;
    EngineString message = FormatToString("The resource %s could not be loaded from the resource file!", fileName);
    EmitLogMessage(message.c_str(), 0, "", kNotLoadedLine, kLogModeError, 0, 0);
    return nullptr;
}

BuiltinResources& BuiltinResourcesInstance()
{
    // Asked for before the start-up hooks (or after the shut-down ones), the
    // table is an empty one rather than a null dereference.
    CreateBuiltinResourceTables();
    return *gBuiltinResources;
}

void InitializeBuiltinResources()
{
    // An empty entry list serves as the "not filled yet" mark, so a table created anew after a
    // shut-down is filled again.
    if (!BuiltinResourcesInstance().GetEntries().empty())
        return;
    BuiltinResourcesInstance().RegisterDefaultResources();
}

MonoObject* GetBuiltinResourceForScript(MonoObject* systemType, const EngineString& path)
{
    if (path.empty())
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("Invalid path"), nullptr);
    MonoClass* klass = ScriptingClassFromSystemType(systemType);
    Object* object = BuiltinResourcesInstance().Get(ManagedClassToClassId(klass), path.c_str());
    // A script class maps to the MonoBehaviour ID, so the entry found may hold
    // an instance of another script class.
    MonoObject* wrapper = GetOrCreateManagedWrapper(object);
    if (wrapper == nullptr || !ScriptClassIsSubclassOf(ScriptObjectGetClass(wrapper), klass))
        return nullptr;
    return wrapper;
}

Object* BuiltinScriptNamed(const char* name)
{
    // Goes through Find and PPtrResolve instead of Get, because Get logs an error when the object
    // does not load.
    const BuiltinResources::Entry* entry = BuiltinResourcesInstance().Find(kClassMonoScript, name);
    Object* object = entry != nullptr ? PPtrResolve(entry->instanceID) : nullptr;
    // Takes the exact class, where Get would also accept a derived one.
    return object != nullptr && object->GetClassID() == kClassMonoScript ? object : nullptr;
}

bool RunsBuiltinTerrainScript(Object* behaviour)
{
    // This test has to come before the static_cast below, which does not check the class itself.
    if (behaviour == nullptr || !behaviour->IsDerivedFrom(kClassMonoBehaviour))
        return false;
    const Object* terrain = BuiltinScriptNamed("Terrain");
    // Scripts are compared by instance ID. A build without the "Terrain" entry gives a null
    // terrain and the answer false for every behaviour.
    return terrain != nullptr && static_cast<MonoBehaviour*>(behaviour)->GetScriptInstanceID() == terrain->GetInstanceID();
}

void CreateBuiltinResourceTables()
{
    // Start-up run again keeps the filled table.
    if (gBuiltinResources == nullptr)
        gBuiltinResources = QORTA_NEW(BuiltinResources, kMemResource)();
}

void DestroyBuiltinResourceTables()
{
    QORTA_DELETE(gBuiltinResources, kMemResource);
    // The null lets CreateBuiltinResourceTables make a new table later. References handed out by
    // BuiltinResourcesInstance before this point are no longer valid.
    gBuiltinResources = nullptr;
}
