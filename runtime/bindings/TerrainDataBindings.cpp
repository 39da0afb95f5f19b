// Internal calls of the managed TerrainData (its height map, details, trees,
// splats and users) and of the managed TerrainCollider. Arrays of a block
// are made here at the block's size; blocks coming in are read only as far
// as the array holds them. The rows with prototype arrays and tree
// instances live with the prototype conversions.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/BindingArrays.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/terrain/TerrainCollider.h"
#include "runtime/terrain/TerrainData.h"

#include <cstdint>
#include <cstring>

namespace
{
// These texts are passed as the argument of a "%s" format and not as the format itself, so a
// percent sign in one would print as it stands.
const char* const kHeightsOutOfBounds = "Trying to access out-of-bounds terrain height information.";
const char* const kInvalidAlphamapArgument = "Invalid argument for GetAlphaMaps";
const char* const kInvalidDetailArgument = "Invalid argument for GetDetailLayer";
// Shared by the three setters that take a block: heights, detail layers and alphamaps.
const char* const kBlockLargerThanArray = "The array holds fewer values than the block it is to fill";

// Turns a null object into a null managed reference without asking for a wrapper, for unset
// materials, textures and terrain data.
MonoObject* TerrainDataWrapperOf(Object* object) { return object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr; }

// Declares self in the calling function and returns the macro's argument from it when the check
// fails. It reads a parameter that must be called selfObject. With no argument it becomes a plain
// return, which is the form for void functions. It expands to several statements, so it cannot be
// the body of an if without braces.
#define TERRAIN_SELF(...)                                                                                        \
    TerrainData* self = ScriptingObjectToChecked<TerrainData>(selfObject, kClassTerrainData);                    \
    if (self == nullptr)                                                                                         \
        return __VA_ARGS__;

// Whether a managed array holds at least count elements (a null one none).
bool HoldsAtLeast(MonoArray* array, int64_t count)
{
    // A block without elements passes even with a null array, so callers must not take the address
    // of its first element on the strength of this alone. The comparison is made in 64 bits to
    // match the products callers pass in.
    return count <= 0 || (array != nullptr && (int64_t)ScriptArrayLength(array) >= count);
}

// --- Height map

void TerrainData_Internal_Create(MonoObject* selfObject)
{
    TerrainData* terrain = static_cast<TerrainData*>(
        Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    // When no native object could be made, the managed one is left without a partner and nothing
    // is raised here.
    if (terrain == nullptr)
        return;
    // The ID is read while the object is certainly alive. Survived needs it later, when the
    // pointer alone can no longer show whether the object still exists.
    const int instanceID = terrain->GetInstanceID();
    terrain->ResetToDefaults();
    // The resolution is set after the defaults, so that the reset cannot replace the 0 requested
    // here.
    terrain->GetHeightmap().SetResolution(0);
    // The wrapper is attached before AwakeAfterLoad, so code run by the awake step finds the
    // managed object already connected. The object is checked again in between and the awake step
    // is skipped if it is gone.
    AttachManagedWrapper(selfObject, terrain);
    if (TerrainData::Survived(instanceID, terrain))
        terrain->AwakeAfterLoad(4);
}

MonoObject* TerrainData_get_physicMaterial(MonoObject* selfObject)
{
    TERRAIN_SELF(nullptr);
    // The heightmap keeps a reference, not a pointer. It is resolved on each call, and an unset or
    // unresolvable material gives null.
    return TerrainDataWrapperOf(self->GetHeightmap().GetDefaultPhysicMaterial().Resolve());
}
void TerrainData_set_physicMaterial(MonoObject* selfObject, MonoObject* material)
{
    TERRAIN_SELF();
    // Only the instance ID is taken from the managed material, so the material need not be
    // resolved to be assigned.
    self->GetHeightmap().SetDefaultPhysicMaterial(PPtr<PhysicMaterial>(ScriptingObjectToInstanceID(material)));
}
int TerrainData_get_heightmapWidth(MonoObject* selfObject)
{
    TERRAIN_SELF(0);
    // This function also answers get_heightmapResolution in the table below, so the resolution a
    // script reads is the width.
    return self->GetHeightmap().GetWidth();
}
int TerrainData_get_heightmapHeight(MonoObject* selfObject)
{
    TERRAIN_SELF(0);
    return self->GetHeightmap().GetHeight();
}
void TerrainData_set_heightmapResolution(MonoObject* selfObject, int resolution)
{
    TERRAIN_SELF();
    // The number is passed on as the script gave it; any adjustment is up to the heightmap.
    self->GetHeightmap().SetResolution(resolution);
}
// This vector is returned by value, while the size below travels through a pointer. Each form has
// to match its managed declaration, so one cannot be swapped for the other on this side alone.
Vector3f TerrainData_get_heightmapScale(MonoObject* selfObject)
{
    TERRAIN_SELF(Vector3f(0.0f, 0.0f, 0.0f));
    return self->GetHeightmap().GetScale();
}
void TerrainData_INTERNAL_get_size(MonoObject* selfObject, Vector3f* value)
{
    // If the check fails, the function returns before the output is written; the pending exception
    // is then the only result.
    TERRAIN_SELF();
    *value = self->GetHeightmap().GetSize();
}
void TerrainData_INTERNAL_set_size(MonoObject* selfObject, const Vector3f* value)
{
    TERRAIN_SELF();
    self->GetHeightmap().SetSize(*value);
}
float TerrainData_GetHeight(MonoObject* selfObject, int x, int y)
{
    TERRAIN_SELF(0.0f);
    // Takes whole sample indices, while GetInterpolatedHeight below takes fractional coordinates.
    return self->GetHeightmap().GetHeight(x, y);
}
float TerrainData_GetInterpolatedHeight(MonoObject* selfObject, float x, float y)
{
    TERRAIN_SELF(0.0f);
    return self->GetHeightmap().GetInterpolatedHeight(x, y);
}

// float[height, width] of the normalised heights; the block must lie on the
// map (a negative width or height counts as outside).
MonoArray* TerrainData_GetHeights(MonoObject* selfObject, int xBase, int yBase, int width, int height)
{
    TERRAIN_SELF(nullptr);
    const Heightmap& map = self->GetHeightmap();
    // The ends are exclusive and computed in 64 bits, because an int sum could wrap: xBase
    // 2147483647 with width 1 gives 2147483648 here and is refused, where 32 bits would turn
    // negative and slip under the upper limit.
    const int64_t xEnd = (int64_t)xBase + width, yEnd = (int64_t)yBase + height;
    // The end may equal the map size. On a map 513 wide, xBase 500 with width 13 ends at 513 and
    // is accepted, while width 14 is refused. An empty block inside these limits is valid and
    // gives an empty array. The test precedes the allocation, so a refused request allocates
    // nothing.
    if (xBase < 0 || yBase < 0 || width < 0 || height < 0 || xEnd < 0 || yEnd < 0 || xEnd > map.GetWidth() ||
        yEnd > map.GetHeight())
    {
        (void)ThrowArgumentException("%s", kHeightsOutOfBounds);
        return nullptr;
    }
    // Height is the first dimension, so scripts index the result as [y, x] and the values of one
    // row lie next to each other.
    MonoArray* array = ScriptArrayNew2D(BindingBuiltinClass(kBuiltinSingle), height, width);
    // The fill is skipped when the allocation failed or the block is empty, since there is then no
    // first element whose address could be taken.
    if (array != nullptr && width > 0 && height > 0)
        map.GetHeights(xBase, yBase, width, height,
                       static_cast<float*>(ScriptArrayElementAddress(array, 0, sizeof(float))));
    return array;
}

// The heights go in as far as the array holds the block; a shorter array is
// refused whole rather than read past its end.
bool SetHeightsBlock(TerrainData& terrain, int xBase, int yBase, int width, int height, MonoArray* heights,
                     bool delayLOD)
{
    // An empty block counts as success and the array is not looked at, so it may be null.
    // Internal_SetHeights consequently still recalculates its trees after such a call.
    if (width <= 0 || height <= 0)
        return true;
    // One factor is widened before multiplying: 65536 by 65536 is 4294967296 values, which 32 bits
    // would reduce to 0 and so let any array pass. Only the total is compared, not the shape of
    // the array.
    if (!HoldsAtLeast(heights, (int64_t)width * height))
    {
        (void)ThrowArgumentException("%s", kBlockLargerThanArray);
        return false;
    }
    // The array is read as one run of floats from its first element, and the heightmap receives a
    // pointer without a length. The check above is what keeps the read inside the array.
    terrain.GetHeightmap().SetHeights(xBase, yBase, width, height,
                                      static_cast<const float*>(ScriptArrayElementAddress(heights, 0, sizeof(float))),
                                      delayLOD);
    return true;
}
void TerrainData_Internal_SetHeights(MonoObject* selfObject, int xBase, int yBase, int width, int height,
                                     MonoArray* heights)
{
    TERRAIN_SELF();
    // Taken before the heights are written, because self must not be touched afterwards until
    // Survived has confirmed it.
    const int instanceID = self->GetInstanceID();
    // A user told of the new heights may destroy the asset.
    if (SetHeightsBlock(*self, xBase, yBase, width, height, heights, false) && TerrainData::Survived(instanceID, self))
        self->GetTreeDatabase().RecalculateTreePositions();
}
void TerrainData_Internal_SetHeightsDelayLOD(MonoObject* selfObject, int xBase, int yBase, int width, int height,
                                             MonoArray* heights)
{
    // The result can be ignored because nothing follows and a refusal has already left its
    // exception. Tree positions are not recalculated here, unlike in Internal_SetHeights; a script
    // can ask for that through RecalculateTreePositions.
    TERRAIN_SELF();
    SetHeightsBlock(*self, xBase, yBase, width, height, heights, true);
}
float TerrainData_GetSteepness(MonoObject* selfObject, float x, float y)
{
    TERRAIN_SELF(0.0f);
    return self->GetHeightmap().GetSteepness(x, y);
}
Vector3f TerrainData_GetInterpolatedNormal(MonoObject* selfObject, float x, float y)
{
    // A failed check returns a zero vector, which is not a usable direction.
    TERRAIN_SELF(Vector3f(0.0f, 0.0f, 0.0f));
    return self->GetHeightmap().GetInterpolatedNormal(x, y);
}
int TerrainData_GetAdjustedSize(MonoObject* selfObject, int size)
{
    TERRAIN_SELF(0);
    // The calculation is static and depends on the size alone; the object is checked but none of
    // its state is used.
    return Heightmap::GetAdjustedSize(size);
}

// --- Details

#define WAVING_PAIR(NAME, GET, SET)                                                                              \
    float TerrainData_get_##NAME(MonoObject* selfObject)                                                         \
    {                                                                                                            \
        TERRAIN_SELF(0.0f);                                                                                      \
        return self->GetDetailDatabase().GET();                                                                  \
    }                                                                                                            \
    void TerrainData_set_##NAME(MonoObject* selfObject, float value)                                             \
    {                                                                                                            \
        TERRAIN_SELF();                                                                                          \
        self->GetDetailDatabase().SET(value);                                                                    \
    }
// Each line makes a getter and a setter, such as TerrainData_get_wavingGrassStrength and
// TerrainData_set_wavingGrassStrength. Both go through the detail database's own accessors and not
// to a field, so the database sees every change. The table still needs a row for each of the two.
WAVING_PAIR(wavingGrassStrength, GetWavingGrassStrength, SetWavingGrassStrength)
WAVING_PAIR(wavingGrassAmount, GetWavingGrassAmount, SetWavingGrassAmount)
WAVING_PAIR(wavingGrassSpeed, GetWavingGrassSpeed, SetWavingGrassSpeed)
#undef WAVING_PAIR

void TerrainData_INTERNAL_get_wavingGrassTint(MonoObject* selfObject, ColorRGBAf* value)
{
    TERRAIN_SELF();
    *value = self->GetDetailDatabase().GetWavingGrassTint();
}
void TerrainData_INTERNAL_set_wavingGrassTint(MonoObject* selfObject, const ColorRGBAf* value)
{
    TERRAIN_SELF();
    // The colour arrives by address and is read only once the object has been checked.
    self->GetDetailDatabase().SetWavingGrassTint(*value);
}
int TerrainData_get_detailResolution(MonoObject* selfObject)
{
    // Registered under get_detailWidth and get_detailHeight as well, so scripts see the same
    // number for both sides of the detail map.
    TERRAIN_SELF(0);
    return self->GetDetailDatabase().GetResolution();
}
int TerrainData_get_detailResolutionPerPatch(MonoObject* selfObject)
{
    TERRAIN_SELF(0);
    return self->GetDetailDatabase().GetPatchSamples();
}
void TerrainData_SetDetailResolution(MonoObject* selfObject, int detailResolution, int resolutionPerPatch)
{
    TERRAIN_SELF();
    // Both numbers go to the database in one call, so it never sees a new resolution with an old
    // patch size from here.
    self->GetDetailDatabase().SetDetailResolution(detailResolution, resolutionPerPatch);
}
void TerrainData_ResetDirtyDetails(MonoObject* selfObject)
{
    TERRAIN_SELF();
    self->GetDetailDatabase().ResetDirtyDetails();
}
void TerrainData_RefreshPrototypes(MonoObject* selfObject)
{
    TERRAIN_SELF();
    // One managed call refreshes two databases: the detail prototypes first, then the tree
    // prototypes.
    self->GetDetailDatabase().RefreshPrototypes();
    self->GetTreeDatabase().RefreshPrototypes();
}
MonoArray* TerrainData_GetSupportedLayers(MonoObject* selfObject, int xBase, int yBase, int totalWidth,
                                          int totalHeight)
{
    TERRAIN_SELF(nullptr);
    DetailDatabase& details = self->GetDetailDatabase();
    // The first call passes no output and only yields the count; the second fills an array of
    // exactly that length. Both must be given the same rectangle, or the number of layers written
    // could differ from the room made for them.
    const int count = details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, nullptr);
    MonoArray* array = ScriptArrayNew(BindingBuiltinClass(kBuiltinInt32), (int)sizeof(int32_t), count);
    // With no layers in the rectangle, the script gets an empty array and the second call is
    // skipped.
    if (array != nullptr && count > 0)
        details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight,
                                   static_cast<int*>(ScriptArrayElementAddress(array, 0, sizeof(int32_t))));
    return array;
}
MonoArray* TerrainData_GetDetailLayer(MonoObject* selfObject, int xBase, int yBase, int width, int height, int layer)
{
    TERRAIN_SELF(nullptr);
    // Only negative sizes are refused here. The base and the layer go to the database as given,
    // and a zero size gives an empty array.
    if (width < 0 || height < 0)
    {
        (void)ThrowArgumentException("%s", kInvalidDetailArgument);
        return nullptr;
    }
    // The dimensions are [height, width], as for the heights, with 32-bit integers as elements.
    MonoArray* array = ScriptArrayNew2D(BindingBuiltinClass(kBuiltinInt32), height, width);
    if (array != nullptr && width > 0 && height > 0)
        self->GetDetailDatabase().GetLayer(xBase, yBase, width, height, layer,
                                           static_cast<int*>(ScriptArrayElementAddress(array, 0, sizeof(int32_t))));
    return array;
}
void TerrainData_Internal_SetDetailLayer(MonoObject* selfObject, int xBase, int yBase, int totalWidth,
                                         int totalHeight, int detailIndex, MonoArray* data)
{
    TERRAIN_SELF();
    // An empty block is ignored before the array is looked at, so null data raises nothing in that
    // case.
    if (totalWidth <= 0 || totalHeight <= 0)
        return;
    // The data must cover the whole block: 16 by 8 needs 128 values, and with 127 the call raises
    // and the layer stays as it was.
    if (!HoldsAtLeast(data, (int64_t)totalWidth * totalHeight))
    {
        (void)ThrowArgumentException("%s", kBlockLargerThanArray);
        return;
    }
    self->GetDetailDatabase().SetLayers(xBase, yBase, totalWidth, totalHeight, detailIndex,
                                        static_cast<const int*>(ScriptArrayElementAddress(data, 0, sizeof(int32_t))));
}
void TerrainData_RemoveDetailPrototype(MonoObject* selfObject, int index)
{
    TERRAIN_SELF();
    // The index is handed to the database without a test here.
    self->GetDetailDatabase().RemoveDetailPrototype(index);
}

// --- Trees

void TerrainData_RemoveTreePrototype(MonoObject* selfObject, int index)
{
    TERRAIN_SELF();
    self->GetTreeDatabase().RemoveTreePrototype(index);
}
void TerrainData_RecalculateTreePositions(MonoObject* selfObject)
{
    TERRAIN_SELF();
    self->GetTreeDatabase().RecalculateTreePositions();
}
MonoBoolean TerrainData_HasTreeInstances(MonoObject* selfObject)
{
    TERRAIN_SELF(0);
    // The answer is a MonoBoolean, so it is spelled out as 1 or 0. A failed check also gives 0,
    // with the exception pending.
    return self->GetTreeDatabase().GetInstances().empty() ? 0 : 1;
}
int TerrainData_INTERNAL_CALL_RemoveTrees(MonoObject* selfObject, const Vector2f* position, float radius,
                                          int prototypeIndex)
{
    TERRAIN_SELF(0);
    // Returns the database's own result to the script; the 0 of a failed check is set apart by its
    // exception.
    return self->GetTreeDatabase().RemoveTrees(position->x, position->y, radius, prototypeIndex);
}

// --- Splats

int TerrainData_get_alphamapLayers(MonoObject* selfObject)
{
    TERRAIN_SELF(0);
    // The layers are counted by splat prototypes and not by alphamap textures, whose number
    // get_alphamapTextureCount reports separately.
    return (int)self->GetSplatDatabase().GetSplatPrototypes().size();
}
// float[height, width, layers]; the rectangle past the alphamaps reads as
// the alphamap textures answer such a read (an error, zeros).
MonoArray* TerrainData_GetAlphamaps(MonoObject* selfObject, int x, int y, int width, int height)
{
    TERRAIN_SELF(nullptr);
    // Negative values are refused before anything is allocated. A rectangle that is too large
    // passes this test and is left to the read itself.
    if (x < 0 || y < 0 || width < 0 || height < 0)
    {
        (void)ThrowArgumentException("%s", kInvalidAlphamapArgument);
        return nullptr;
    }
    SplatDatabase& splats = self->GetSplatDatabase();
    // GetAlphamaps is given no layer count, so the depth of the array has to come from the same
    // prototype list. For width 16, height 8 and 4 prototypes the array is float[8, 16, 4], or 512
    // values.
    const int layers = (int)splats.GetSplatPrototypes().size();
    MonoArray* array = ScriptArrayNew3D(BindingBuiltinClass(kBuiltinSingle), height, width, layers);
    // Without prototypes the array has no elements, so layers must be tested along with the two
    // sides before element 0 is addressed.
    if (array != nullptr && width > 0 && height > 0 && layers > 0)
        splats.GetAlphamaps(x, y, width, height, static_cast<float*>(ScriptArrayElementAddress(array, 0, sizeof(float))));
    return array;
}
int TerrainData_get_alphamapResolution(MonoObject* selfObject)
{
    TERRAIN_SELF(0);
    // Also registered as get_alphamapWidth and get_alphamapHeight, so the three always agree.
    return self->GetSplatDatabase().GetAlphamapResolution();
}
void TerrainData_set_alphamapResolution(MonoObject* selfObject, int resolution)
{
    TERRAIN_SELF();
    self->GetSplatDatabase().SetAlphamapResolution(resolution);
}
int TerrainData_get_baseMapResolution(MonoObject* selfObject)
{
    TERRAIN_SELF(0);
    return self->GetSplatDatabase().GetBaseMapResolution();
}
void TerrainData_set_baseMapResolution(MonoObject* selfObject, int resolution)
{
    TERRAIN_SELF();
    self->GetSplatDatabase().SetBaseMapResolution(resolution);
}
void TerrainData_Internal_SetAlphamaps(MonoObject* selfObject, int x, int y, int width, int height, MonoArray* map)
{
    TERRAIN_SELF();
    SplatDatabase& splats = self->GetSplatDatabase();
    const int64_t layers = (int64_t)splats.GetSplatPrototypes().size();
    // With no prototypes there is nothing to write to, and the call ends quietly, even for a null
    // array.
    if (width <= 0 || height <= 0 || layers == 0)
        return;
    // The layers multiply the size the array must have: 16 by 8 with 4 layers needs 512 floats. An
    // array that was filled when there were fewer prototypes is therefore refused whole.
    if (!HoldsAtLeast(map, (int64_t)width * height * layers))
    {
        (void)ThrowArgumentException("%s", kBlockLargerThanArray);
        return;
    }
    splats.SetAlphamaps(x, y, width, height, static_cast<const float*>(ScriptArrayElementAddress(map, 0, sizeof(float))));
}
void TerrainData_RecalculateBasemapIfDirty(MonoObject* selfObject)
{
    TERRAIN_SELF();
    self->GetSplatDatabase().RecalculateBasemapIfDirty();
}
void TerrainData_SetBasemapDirty(MonoObject* selfObject, MonoBoolean dirty)
{
    TERRAIN_SELF();
    // Any non-zero value counts as true, and the comparison turns the MonoBoolean into a proper
    // bool.
    self->GetSplatDatabase().SetBasemapDirty(dirty != 0);
}
MonoObject* TerrainData_GetAlphamapTexture(MonoObject* selfObject, int index)
{
    TERRAIN_SELF(nullptr);
    // When the database returns no texture for the index, the script receives null.
    return TerrainDataWrapperOf(self->GetSplatDatabase().GetAlphamapTexture(index));
}
int TerrainData_get_alphamapTextureCount(MonoObject* selfObject)
{
    TERRAIN_SELF(0);
    return self->GetSplatDatabase().GetAlphamapCount();
}

// --- Users

MonoBoolean TerrainData_HasUser(MonoObject* selfObject, MonoObject* user)
{
    TERRAIN_SELF(0);
    // Users are recorded as game objects, so the managed argument is converted in the same way in
    // all three user calls; otherwise a user added by one call would not be found by another.
    return self->HasUser(ScriptingObjectToGameObject(user)) ? 1 : 0;
}
void TerrainData_AddUser(MonoObject* selfObject, MonoObject* user)
{
    TERRAIN_SELF();
    // Being a user has consequences: users are told of new heights, and Internal_SetHeights guards
    // against what they may do in response.
    self->AddUser(ScriptingObjectToGameObject(user));
}
void TerrainData_RemoveUser(MonoObject* selfObject, MonoObject* user)
{
    TERRAIN_SELF();
    self->RemoveUser(ScriptingObjectToGameObject(user));
}
#undef TERRAIN_SELF

// --- TerrainCollider

MonoObject* TerrainCollider_get_terrainData(MonoObject* selfObject)
{
    // The check is written out here because TERRAIN_SELF is tied to the TerrainData class and its
    // class ID.
    TerrainCollider* self = ScriptingObjectToChecked<TerrainCollider>(selfObject, kClassTerrainCollider);
    if (self == nullptr)
        return nullptr;
    return TerrainDataWrapperOf(self->GetTerrainData());
}
void TerrainCollider_set_terrainData(MonoObject* selfObject, MonoObject* terrainData)
{
    TerrainCollider* self = ScriptingObjectToChecked<TerrainCollider>(selfObject, kClassTerrainCollider);
    if (self == nullptr)
        return;
    // The collider gets a reference built from the instance ID, while its getter hands back an
    // object pointer that is wrapped for the script.
    self->SetTerrainData(PPtr<TerrainData>(ScriptingObjectToInstanceID(terrainData)));
}

// The function is named separately from the managed name because several names share one function,
// which TERRAIN_ROW in the Terrain bindings could not express. NAME has to be a string literal,
// since it is joined to the prefix by literal concatenation.
#define ROW(NAME, FUNCTION) INTERNAL_CALL_ROW("QortaEngine.TerrainData::" NAME, FUNCTION)

// A function serving several names has a row for each: get_heightmapResolution uses the width
// getter, for example. Changing such a function changes every property bound to it. The two
// collider rows spell out their full names because ROW would put them under TerrainData.
const InternalCallRow kTerrainDataRows[] = {
    ROW("Internal_Create", &TerrainData_Internal_Create),
    ROW("get_physicMaterial", &TerrainData_get_physicMaterial),
    ROW("set_physicMaterial", &TerrainData_set_physicMaterial),
    ROW("get_heightmapWidth", &TerrainData_get_heightmapWidth),
    ROW("get_heightmapHeight", &TerrainData_get_heightmapHeight),
    ROW("get_heightmapResolution", &TerrainData_get_heightmapWidth),
    ROW("set_heightmapResolution", &TerrainData_set_heightmapResolution),
    ROW("get_heightmapScale", &TerrainData_get_heightmapScale),
    ROW("INTERNAL_get_size", &TerrainData_INTERNAL_get_size),
    ROW("INTERNAL_set_size", &TerrainData_INTERNAL_set_size),
    ROW("GetHeight", &TerrainData_GetHeight),
    ROW("GetInterpolatedHeight", &TerrainData_GetInterpolatedHeight),
    ROW("GetHeights", &TerrainData_GetHeights),
    ROW("Internal_SetHeights", &TerrainData_Internal_SetHeights),
    ROW("Internal_SetHeightsDelayLOD", &TerrainData_Internal_SetHeightsDelayLOD),
    ROW("GetSteepness", &TerrainData_GetSteepness),
    ROW("GetInterpolatedNormal", &TerrainData_GetInterpolatedNormal),
    ROW("GetAdjustedSize", &TerrainData_GetAdjustedSize),
    ROW("get_wavingGrassStrength", &TerrainData_get_wavingGrassStrength),
    ROW("set_wavingGrassStrength", &TerrainData_set_wavingGrassStrength),
    ROW("get_wavingGrassAmount", &TerrainData_get_wavingGrassAmount),
    ROW("set_wavingGrassAmount", &TerrainData_set_wavingGrassAmount),
    ROW("get_wavingGrassSpeed", &TerrainData_get_wavingGrassSpeed),
    ROW("set_wavingGrassSpeed", &TerrainData_set_wavingGrassSpeed),
    ROW("INTERNAL_get_wavingGrassTint", &TerrainData_INTERNAL_get_wavingGrassTint),
    ROW("INTERNAL_set_wavingGrassTint", &TerrainData_INTERNAL_set_wavingGrassTint),
    ROW("get_detailWidth", &TerrainData_get_detailResolution),
    ROW("get_detailHeight", &TerrainData_get_detailResolution),
    ROW("get_detailResolution", &TerrainData_get_detailResolution),
    ROW("get_detailResolutionPerPatch", &TerrainData_get_detailResolutionPerPatch),
    ROW("SetDetailResolution", &TerrainData_SetDetailResolution),
    ROW("ResetDirtyDetails", &TerrainData_ResetDirtyDetails),
    ROW("RefreshPrototypes", &TerrainData_RefreshPrototypes),
    ROW("GetSupportedLayers", &TerrainData_GetSupportedLayers),
    ROW("GetDetailLayer", &TerrainData_GetDetailLayer),
    ROW("Internal_SetDetailLayer", &TerrainData_Internal_SetDetailLayer),
    ROW("RemoveDetailPrototype", &TerrainData_RemoveDetailPrototype),
    ROW("RemoveTreePrototype", &TerrainData_RemoveTreePrototype),
    ROW("RecalculateTreePositions", &TerrainData_RecalculateTreePositions),
    ROW("HasTreeInstances", &TerrainData_HasTreeInstances),
    ROW("INTERNAL_CALL_RemoveTrees", &TerrainData_INTERNAL_CALL_RemoveTrees),
    ROW("get_alphamapLayers", &TerrainData_get_alphamapLayers),
    ROW("GetAlphamaps", &TerrainData_GetAlphamaps),
    ROW("get_alphamapResolution", &TerrainData_get_alphamapResolution),
    ROW("get_alphamapWidth", &TerrainData_get_alphamapResolution),
    ROW("get_alphamapHeight", &TerrainData_get_alphamapResolution),
    ROW("set_alphamapResolution", &TerrainData_set_alphamapResolution),
    ROW("get_baseMapResolution", &TerrainData_get_baseMapResolution),
    ROW("set_baseMapResolution", &TerrainData_set_baseMapResolution),
    ROW("Internal_SetAlphamaps", &TerrainData_Internal_SetAlphamaps),
    ROW("RecalculateBasemapIfDirty", &TerrainData_RecalculateBasemapIfDirty),
    ROW("SetBasemapDirty", &TerrainData_SetBasemapDirty),
    ROW("GetAlphamapTexture", &TerrainData_GetAlphamapTexture),
    ROW("get_alphamapTextureCount", &TerrainData_get_alphamapTextureCount),
    ROW("HasUser", &TerrainData_HasUser),
    ROW("AddUser", &TerrainData_AddUser),
    ROW("RemoveUser", &TerrainData_RemoveUser),
    INTERNAL_CALL_ROW("QortaEngine.TerrainCollider::get_terrainData", &TerrainCollider_get_terrainData),
    INTERNAL_CALL_ROW("QortaEngine.TerrainCollider::set_terrainData", &TerrainCollider_set_terrainData),
};
#undef ROW
} // namespace

// The one symbol visible outside; the functions above are reached only through the addresses in
// these rows.
InternalCallGroup TerrainDataBindingRows() { return MakeInternalCallGroup(kTerrainDataRows); }
