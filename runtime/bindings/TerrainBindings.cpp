// Internal calls of the managed Terrain script and Tree component. A Terrain
// script holds a handle from the terrain instance table, not an address:
// every call checks the script, then looks the handle up and raises an
// empty NullReferenceException for one that is unknown or released.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/bindings/TerrainInstanceHandles.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/modules/ModuleInterfaces.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/shaders/Material.h"
#include "runtime/terrain/TerrainData.h"
#include "runtime/terrain/TerrainInstance.h"
#include "runtime/terrain/Tree.h"
#include "runtime/terrain/TreeDatabase.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <vector>

namespace
{
// The live instance of the handle after the script check; null with the
// exception pending.
TerrainInstance* TerrainOf(MonoObject* script, intptr_t handle)
{
    // The script is checked before the handle, and a failed check returns at once, so the table is
    // not consulted and no second exception is raised on top of the first.
    if (ScriptingObjectToMonoBehaviourChecked(script) == nullptr)
        return nullptr;
    TerrainInstance* instance = TerrainInstanceHandles::Find(handle);
    // Raising only leaves the exception pending: control carries on and the null is returned.
    // Callers therefore have to test the result before using it, and on null return a neutral
    // value without raising again.
    if (instance == nullptr)
        (void)ThrowEmptyNullReferenceException();
    return instance;
}

// A null object becomes a null managed reference without asking for a wrapper. The getters below
// rely on this when a stored reference resolves to nothing.
MonoObject* TerrainWrapperOf(Object* object) { return object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr; }

// The check is the whole of the work, with its exception as the answer. No handle is involved, so
// it also serves a script that has no instance in the table.
void Terrain_MakeSureObjectIsAlive(MonoObject* script) { (void)ScriptingObjectToMonoBehaviourChecked(script); }

// The returned handle is what the managed script passes back in its later calls, and
// Terrain_Cleanup is the counterpart that gives it up. A failed script check returns 0, the value
// Terrain_Cleanup accepts as nothing to release.
intptr_t Terrain_Construct(MonoObject* script)
{
    MonoBehaviour* behaviour = ScriptingObjectToMonoBehaviourChecked(script);
    if (behaviour == nullptr)
        return 0;
    // Ownership moves into the handle table here; the pointers the other calls get from Find are
    // only borrowed for the length of a call. The instance is tied to the game object its
    // behaviour has at this moment.
    return TerrainInstanceHandles::Add(std::make_unique<TerrainInstance>(behaviour->GetGameObjectPtr()));
}

// Handle 0 passes silently, so a script whose construction failed can still be cleaned up. A
// non-zero handle that the table cannot release raises, which makes a second cleanup of the same
// handle an error and not a silent no-op.
void Terrain_Cleanup(MonoObject*, intptr_t handle)
{
    // The script may be on its way out: only the handle counts here.
    if (handle != 0 && !TerrainInstanceHandles::Release(handle))
        (void)ThrowEmptyNullReferenceException();
}

void Terrain_Internal_OnEnable(MonoObject* script, intptr_t handle)
{
    // The pattern of the void calls here: a failed lookup skips the work, and the exception
    // TerrainOf left pending reports it to the script.
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->OnEnable();
}
void Terrain_Internal_OnDisable(MonoObject* script, intptr_t handle)
{
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->OnDisable();
}
void Terrain_Internal_Flush(MonoObject* script, intptr_t handle)
{
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->Flush();
}
void Terrain_Internal_OnTerrainChanged(MonoObject* script, intptr_t handle, int flags)
{
    // The flags are handed to the instance as they came; no bit is tested or masked here.
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->OnTerrainChanged(flags);
}

// Generates a getter and setter that touch the field directly. TERRAIN_SETTING(float,
// TreeDistance, treeDistance), for example, makes Terrain_Internal_GetTreeDistance and
// Terrain_Internal_SetTreeDistance. A failed lookup reads as Type(), so 0 or 0.0f. The value is
// stored as given, so a setting that needs more than a plain store must have its own functions, as
// the detail density does below.
#define TERRAIN_SETTING(Type, Name, Field)                                                                       \
    Type Terrain_Internal_Get##Name(MonoObject* script, intptr_t handle)                                         \
    {                                                                                                            \
        TerrainInstance* terrain = TerrainOf(script, handle);                                                    \
        return terrain != nullptr ? (Type)terrain->Field : Type();                                               \
    }                                                                                                            \
    void Terrain_Internal_Set##Name(MonoObject* script, intptr_t handle, Type value)                             \
    {                                                                                                            \
        if (TerrainInstance* terrain = TerrainOf(script, handle))                                                \
            terrain->Field = value;                                                                              \
    }
// The type named here is the one that crosses to managed code, so it has to match the managed
// declaration. The getter casts the field to it, which lets the field itself have another
// arithmetic type.
TERRAIN_SETTING(float, TreeDistance, treeDistance)
TERRAIN_SETTING(float, TreeBillboardDistance, treeBillboardDistance)
TERRAIN_SETTING(float, TreeCrossFadeLength, treeCrossFadeLength)
TERRAIN_SETTING(int, TreeMaximumFullLODCount, treeMaximumFullLODCount)
TERRAIN_SETTING(float, DetailObjectDistance, detailObjectDistance)
TERRAIN_SETTING(float, HeightmapPixelError, heightmapPixelError)
TERRAIN_SETTING(int, HeightmapMaximumLOD, heightmapMaximumLOD)
TERRAIN_SETTING(float, BasemapDistance, basemapDistance)
#undef TERRAIN_SETTING

// Bools are kept as one byte: any non-zero value is true.
#define TERRAIN_BOOL_SETTING(Name, Field)                                                                        \
    bool Terrain_Internal_Get##Name(MonoObject* script, intptr_t handle)                                         \
    {                                                                                                            \
        TerrainInstance* terrain = TerrainOf(script, handle);                                                    \
        return terrain != nullptr && terrain->Field;                                                             \
    }                                                                                                            \
    void Terrain_Internal_Set##Name(MonoObject* script, intptr_t handle, bool value)                             \
    {                                                                                                            \
        if (TerrainInstance* terrain = TerrainOf(script, handle))                                                \
            terrain->Field = value;                                                                              \
    }
TERRAIN_BOOL_SETTING(CastShadows, castShadows)
TERRAIN_BOOL_SETTING(DrawTreesAndFoliage, drawTreesAndFoliage)
TERRAIN_BOOL_SETTING(CollectDetailPatches, collectDetailPatches)
#undef TERRAIN_BOOL_SETTING

float Terrain_Internal_GetDetailObjectDensity(MonoObject* script, intptr_t handle)
{
    TerrainInstance* terrain = TerrainOf(script, handle);
    // The density goes through the instance's accessors and not straight to a field, so whatever
    // they do with the value also applies to calls from scripts.
    return terrain != nullptr ? terrain->GetDetailObjectDensity() : 0.0f;
}
void Terrain_Internal_SetDetailObjectDensity(MonoObject* script, intptr_t handle, float value)
{
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->SetDetailObjectDensity(value);
}
int Terrain_Internal_GetLightmapIndex(MonoObject* script, intptr_t handle)
{
    TerrainInstance* terrain = TerrainOf(script, handle);
    // A failed lookup gives 0, which can also be an ordinary index; only the pending exception
    // tells the two apart.
    return terrain != nullptr ? terrain->GetLightmapIndex() : 0;
}
void Terrain_Internal_SetLightmapIndex(MonoObject* script, intptr_t handle, int value)
{
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->SetLightmapIndex(value);
}
int Terrain_Internal_GetLightmapSize(MonoObject* script, intptr_t handle)
{
    TerrainInstance* terrain = TerrainOf(script, handle);
    // Reads the field that the setter below leaves untouched, so a script that writes a size still
    // reads back the kept one.
    return terrain != nullptr ? terrain->lightmapSize : 0;
}
// The lightmap size is kept at its default: nothing here reads another.
void Terrain_Internal_SetLightmapSize(MonoObject* script, intptr_t handle, int) { (void)TerrainOf(script, handle); }
// The managed names of this getter and its setter lack the Internal_ prefix, so they are
// registered with two single rows; TERRAIN_PAIR would build names that do not exist.
int Terrain_GetEditorRenderFlags(MonoObject* script, intptr_t handle)
{
    TerrainInstance* terrain = TerrainOf(script, handle);
    return terrain != nullptr ? terrain->editorRenderFlags : 0;
}
void Terrain_SetEditorRenderFlags(MonoObject* script, intptr_t handle, int value)
{
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->editorRenderFlags = value;
}
MonoObject* Terrain_Internal_GetMaterialTemplate(MonoObject* script, intptr_t handle)
{
    TerrainInstance* terrain = TerrainOf(script, handle);
    // The reference is resolved on every call, so the result follows the current state of the
    // material. Null can mean no template or a failed lookup, and only the latter leaves an
    // exception pending.
    return terrain != nullptr ? TerrainWrapperOf(terrain->materialTemplate.Resolve()) : nullptr;
}
void Terrain_Internal_SetMaterialTemplate(MonoObject* script, intptr_t handle, MonoObject* material)
{
    // Only the instance ID of the wrapped material is stored. The instance thus holds no direct
    // pointer to it, and the getter resolves the ID afresh.
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->materialTemplate = PPtr<Qorta::Material>(ScriptingObjectToInstanceID(material));
}
MonoObject* Terrain_Internal_GetTerrainData(MonoObject* script, intptr_t handle)
{
    TerrainInstance* terrain = TerrainOf(script, handle);
    return terrain != nullptr ? TerrainWrapperOf(terrain->terrainData.Resolve()) : nullptr;
}
void Terrain_Internal_SetTerrainData(MonoObject* script, intptr_t handle, MonoObject* data)
{
    // This replaces the reference and nothing else: neither Flush nor OnTerrainChanged is called
    // from here.
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->terrainData = PPtr<TerrainData>(ScriptingObjectToInstanceID(data));
}

// The INTERNAL_CALL_ functions receive structs by address. The position is read only after the
// lookup has succeeded.
float Terrain_INTERNAL_CALL_Internal_SampleHeight(MonoObject* script, intptr_t handle, const Vector3f* position)
{
    TerrainInstance* terrain = TerrainOf(script, handle);
    return terrain != nullptr ? terrain->SampleHeight(*position) : 0.0f;
}
void Terrain_Internal_ApplyDelayedHeightmapModification(MonoObject* script, intptr_t handle)
{
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->ApplyDelayedHeightmapModification();
}
void Terrain_INTERNAL_CALL_Internal_AddTreeInstance(MonoObject* script, intptr_t handle, const TreeInstance* tree)
{
    // The tree is passed by address from managed memory, so the native TreeInstance layout has to
    // agree with the managed struct field for field.
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->AddTreeInstance(*tree);
}
void Terrain_INTERNAL_CALL_Internal_RemoveTrees(MonoObject* script, intptr_t handle, const Vector2f* position,
                                                float radius, int prototypeIndex)
{
    // The two components are passed on as separate floats. Unlike the RemoveTrees call of
    // TerrainData, this one reports no result to the script.
    if (TerrainInstance* terrain = TerrainOf(script, handle))
        terrain->RemoveTrees(position->x, position->y, radius, prototypeIndex);
}
// Neighbour handles 0 stand for none; any other must be live.
void Terrain_Internal_SetNeighbors(MonoObject* script, intptr_t handle, intptr_t left, intptr_t top, intptr_t right,
                                   intptr_t bottom)
{
    TerrainInstance* terrain = TerrainOf(script, handle);
    if (terrain == nullptr)
        return;
    // The slots start out null, so a handle of 0 needs no further work. Both arrays keep the order
    // left, top, right, bottom that SetNeighbors takes.
    TerrainInstance* sides[4] = { nullptr, nullptr, nullptr, nullptr };
    const intptr_t handles[4] = { left, top, right, bottom };
    // All four handles are resolved before the terrain is changed, so one bad handle leaves the
    // previous neighbours in place. With left 5, top 0, right 9 and bottom 0, the sides become the
    // instance of 5, null, the instance of 9, null; if 9 is unknown, the call raises and
    // SetNeighbors is not reached.
    for (int i = 0; i < 4; ++i)
        if (handles[i] != 0 && (sides[i] = TerrainInstanceHandles::Find(handles[i])) == nullptr)
            SCRIPTINGAPI_RAISE_AND_RETURN(ThrowEmptyNullReferenceException());
    terrain->SetNeighbors(sides[0], sides[1], sides[2], sides[3]);
}
void Terrain_Internal_GetPosition(MonoObject* script, intptr_t handle, Vector3f* out)
{
    // The output is written on both paths, so the caller's struct holds zeros, not leftovers,
    // after a failed lookup.
    TerrainInstance* terrain = TerrainOf(script, handle);
    *out = terrain != nullptr ? terrain->GetPosition() : Vector3f(0, 0, 0);
}

// The managed Terrain script on the game object: the first behaviour whose
// managed class is QortaEngine.Terrain.
MonoObject* TerrainScriptOf(const TerrainInstance* instance)
{
    // A null instance is accepted and ends in a null result, which lets Terrain_get_activeTerrain
    // pass on the manager's answer untested.
    Qorta::GameObject* gameObject = instance != nullptr ? instance->GetGameObject() : nullptr;
    MonoClass* terrainClass = GetEngineScriptClass("Terrain", true);
    if (gameObject == nullptr || terrainClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // The class ID has to be tested before the cast below, because static_cast does not verify
        // that the component is a MonoBehaviour.
        if (gameObject->ComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(gameObject->ComponentAtIndex(i));
        // A behaviour can be without a managed object; it is then passed over and the search goes
        // on.
        MonoObject* script = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        // The classes are compared for identity, so a script of a class derived from Terrain does
        // not match.
        if (script != nullptr && mono_object_get_class(script) == terrainClass)
            return script;
    }
    return nullptr;
}

MonoObject* Terrain_get_activeTerrain()
{
    // No manager, no active terrain and a terrain without its script all give null, and nothing is
    // raised here for any of them.
    ITerrainManager* manager = ITerrainManagerInstance();
    return manager != nullptr ? TerrainScriptOf(manager->GetActiveTerrain()) : nullptr;
}
MonoArray* Terrain_get_activeTerrains()
{
    ITerrainManager* manager = ITerrainManagerInstance();
    // A copy: building the array runs managed code that may change the list.
    const std::vector<TerrainInstance*> terrains =
        manager != nullptr ? manager->GetActiveTerrains() : std::vector<TerrainInstance*>();
    // The length comes from the copied list, so without a manager the script gets an empty array
    // and not null.
    MonoArray* array = mono_array_new(mono_domain_get(), GetEngineScriptClass("Terrain"), (uintptr_t)terrains.size());
    // A terrain whose script is not found leaves null in its slot, so array indices keep matching
    // the list. The store uses mono_array_setref because the garbage collector has to learn of
    // references written into a managed array.
    for (size_t i = 0; i < terrains.size(); ++i)
        mono_array_setref(array, i, TerrainScriptOf(terrains[i]));
    return array;
}

// The two calls below discard the pointer: they want only the exception this check raises for an
// unusable Tree.
Tree* TreeSelf(MonoObject* self) { return ScriptingObjectToChecked<Tree>(self, kClassTree); }
// A tree's data object is not kept: the getter gives null, the setter drops it.
MonoObject* Tree_get_data(MonoObject* self)
{
    (void)TreeSelf(self);
    return nullptr;
}
void Tree_set_data(MonoObject* self, MonoObject*) { (void)TreeSelf(self); }

// One token yields both the managed name and the native function: TERRAIN_ROW(Construct) pairs
// "QortaEngine.Terrain::Construct" with Terrain_Construct. Renaming a function therefore also
// changes the managed name it is registered under.
#define TERRAIN_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.Terrain::" #Name, &Terrain_##Name)
// TERRAIN_PAIR(TreeDistance) gives the rows for Internal_GetTreeDistance and
// Internal_SetTreeDistance, which are the names the setting macros generate.
#define TERRAIN_PAIR(Name) TERRAIN_ROW(Internal_Get##Name), TERRAIN_ROW(Internal_Set##Name)
// A function defined above is reachable from scripts only through a row here, so a new setting
// needs both its macro line and its TERRAIN_PAIR.
const InternalCallRow kTerrainRows[] = {
    TERRAIN_ROW(MakeSureObjectIsAlive),
    TERRAIN_ROW(Construct),
    TERRAIN_ROW(Cleanup),
    TERRAIN_ROW(Internal_OnEnable),
    TERRAIN_ROW(Internal_OnDisable),
    TERRAIN_ROW(Internal_Flush),
    TERRAIN_ROW(Internal_OnTerrainChanged),
    TERRAIN_PAIR(TreeDistance),
    TERRAIN_PAIR(TreeBillboardDistance),
    TERRAIN_PAIR(TreeCrossFadeLength),
    TERRAIN_PAIR(TreeMaximumFullLODCount),
    TERRAIN_PAIR(DetailObjectDistance),
    TERRAIN_PAIR(DetailObjectDensity),
    TERRAIN_PAIR(HeightmapPixelError),
    TERRAIN_PAIR(HeightmapMaximumLOD),
    TERRAIN_PAIR(BasemapDistance),
    TERRAIN_PAIR(LightmapIndex),
    TERRAIN_PAIR(LightmapSize),
    TERRAIN_PAIR(CastShadows),
    TERRAIN_PAIR(MaterialTemplate),
    TERRAIN_PAIR(DrawTreesAndFoliage),
    TERRAIN_PAIR(CollectDetailPatches),
    TERRAIN_PAIR(TerrainData),
    TERRAIN_ROW(GetEditorRenderFlags),
    TERRAIN_ROW(SetEditorRenderFlags),
    TERRAIN_ROW(INTERNAL_CALL_Internal_SampleHeight),
    TERRAIN_ROW(Internal_ApplyDelayedHeightmapModification),
    TERRAIN_ROW(INTERNAL_CALL_Internal_AddTreeInstance),
    TERRAIN_ROW(INTERNAL_CALL_Internal_RemoveTrees),
    TERRAIN_ROW(Internal_SetNeighbors),
    TERRAIN_ROW(Internal_GetPosition),
    TERRAIN_ROW(get_activeTerrain),
    TERRAIN_ROW(get_activeTerrains),
    INTERNAL_CALL_ROW("QortaEngine.Tree::get_data", &Tree_get_data),
    INTERNAL_CALL_ROW("QortaEngine.Tree::set_data", &Tree_set_data),
};
#undef TERRAIN_PAIR
#undef TERRAIN_ROW
} // namespace

// The only function here with external linkage; everything else sits in the unnamed namespace and
// is reached through the addresses in the table.
InternalCallGroup TerrainBindingRows() { return MakeInternalCallGroup(kTerrainRows); }
