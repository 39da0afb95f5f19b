// Internal calls of the managed TerrainData's prototype lists and tree
// instances: whole arrays converted element by element (tree instances
// copied bitwise). A set converts the whole array before the asset takes
// it, so a null element leaves the asset as it was.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/terrain/TerrainData.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <vector>

namespace
{
// Every binding in this table starts here to turn the managed object into its native TerrainData.
// On null each caller gives up at once, before it reaches a database or reads an element of the
// script's array.
TerrainData* PrototypeTerrainSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<TerrainData>(self, kClassTerrainData);
}

// The lookup goes by the object's run-time class and the field's exact name, and gives null when
// there is no such field. The read and write helpers test for that, so a name that differs from
// the managed declaration raises nothing here: the write is skipped and the read gives a zero
// value.
MonoClassField* PrototypeField(MonoObject* object, const char* name)
{
    return mono_class_get_field_from_name(mono_object_get_class(object), name);
}
// Mono copies as many bytes as the managed field's type has, so T must match that type in size and
// layout: float for a float, MonoBoolean for a bool, MonoObject* for a reference.
template<class T>
T ReadPrototypeField(MonoObject* object, const char* name)
{
    // This starting value is what the caller gets when the field is missing: 0.0f for a float,
    // null for a MonoObject*.
    T value{};
    if (MonoClassField* field = PrototypeField(object, name))
        mono_field_get_value(object, field, &value);
    return value;
}
// For value types only, since Mono is given the address of the value. T is deduced from the
// argument, so a native member whose type differs from the managed field has to be cast by the
// caller, as usePrototypeMesh is.
template<class T>
void WritePrototypeField(MonoObject* object, const char* name, T value)
{
    if (MonoClassField* field = PrototypeField(object, name))
        mono_field_set_value(object, field, &value);
}
// The reference is reduced to an instance ID, which is what a PPtr is built from, so the native
// records hold no managed pointer.
int ReadPrototypeObjectID(MonoObject* object, const char* name)
{
    return ScriptingObjectToInstanceID(ReadPrototypeField<MonoObject*>(object, name));
}
// Reference fields take the object itself, not its address.
void WritePrototypeObject(MonoObject* object, const char* name, int instanceID)
{
    // ID 0 means no object and is written as an explicit null without a lookup.
    if (MonoClassField* field = PrototypeField(object, name))
        mono_field_set_value(object, field, instanceID != 0 ? InstanceIDToScriptingObject(instanceID) : nullptr);
}

// Reads and writes must stay in step: DetailPrototypeFromManaged uses the same twelve field names.
// A field added on one side only would not survive a script that gets the array, changes one
// element and sets it back.
void DetailPrototypeToManaged(const DetailPrototype& in, MonoObject* out)
{
    WritePrototypeObject(out, "m_Prototype", in.prototype.GetInstanceID());
    WritePrototypeObject(out, "m_PrototypeTexture", in.prototypeTexture.GetInstanceID());
    WritePrototypeField(out, "m_HealthyColor", in.healthyColor);
    WritePrototypeField(out, "m_DryColor", in.dryColor);
    WritePrototypeField(out, "m_MinWidth", in.minWidth);
    WritePrototypeField(out, "m_MaxWidth", in.maxWidth);
    WritePrototypeField(out, "m_MinHeight", in.minHeight);
    WritePrototypeField(out, "m_MaxHeight", in.maxHeight);
    WritePrototypeField(out, "m_NoiseSpread", in.noiseSpread);
    WritePrototypeField(out, "m_BendFactor", in.bendFactor);
    WritePrototypeField(out, "m_RenderMode", in.renderMode);
    // Compared with 0 before the cast because a managed bool is one byte: a plain cast of a wider
    // flag such as 256 would keep only the low byte, which is 0.
    WritePrototypeField(out, "m_UsePrototypeMesh", (MonoBoolean)(in.usePrototypeMesh != 0));
}
// The managed side never sees the lightmap factor: it keeps its default.
void DetailPrototypeFromManaged(MonoObject* in, DetailPrototype& out)
{
    out.prototype = PPtr<Qorta::GameObject>(ReadPrototypeObjectID(in, "m_Prototype"));
    out.prototypeTexture = PPtr<Texture2D>(ReadPrototypeObjectID(in, "m_PrototypeTexture"));
    out.healthyColor = ReadPrototypeField<ColorRGBAf>(in, "m_HealthyColor");
    out.dryColor = ReadPrototypeField<ColorRGBAf>(in, "m_DryColor");
    out.minWidth = ReadPrototypeField<float>(in, "m_MinWidth");
    out.maxWidth = ReadPrototypeField<float>(in, "m_MaxWidth");
    out.minHeight = ReadPrototypeField<float>(in, "m_MinHeight");
    out.maxHeight = ReadPrototypeField<float>(in, "m_MaxHeight");
    out.noiseSpread = ReadPrototypeField<float>(in, "m_NoiseSpread");
    out.bendFactor = ReadPrototypeField<float>(in, "m_BendFactor");
    out.renderMode = ReadPrototypeField<int>(in, "m_RenderMode");
    out.usePrototypeMesh = ReadPrototypeField<MonoBoolean>(in, "m_UsePrototypeMesh") != 0 ? 1 : 0;
}

// The textures cross as object references, the tile size and offset as whole structs, so the
// managed fields must be laid out as Vector2f is.
void SplatPrototypeToManaged(const SplatPrototype& in, MonoObject* out)
{
    WritePrototypeObject(out, "m_Texture", in.texture.GetInstanceID());
    WritePrototypeObject(out, "m_NormalMap", in.normalMap.GetInstanceID());
    WritePrototypeField(out, "m_TileSize", in.tileSize);
    WritePrototypeField(out, "m_TileOffset", in.tileOffset);
}
void SplatPrototypeFromManaged(MonoObject* in, SplatPrototype& out)
{
    out.texture = PPtr<Texture2D>(ReadPrototypeObjectID(in, "m_Texture"));
    out.normalMap = PPtr<Texture2D>(ReadPrototypeObjectID(in, "m_NormalMap"));
    out.tileSize = ReadPrototypeField<Vector2f>(in, "m_TileSize");
    out.tileOffset = ReadPrototypeField<Vector2f>(in, "m_TileOffset");
}

void TreePrototypeToManaged(const TreePrototype& in, MonoObject* out)
{
    WritePrototypeObject(out, "m_Prefab", in.prefab.GetInstanceID());
    WritePrototypeField(out, "m_BendFactor", in.bendFactor);
}
void TreePrototypeFromManaged(MonoObject* in, TreePrototype& out)
{
    out.prefab = PPtr<Qorta::GameObject>(ReadPrototypeObjectID(in, "m_Prefab"));
    out.bendFactor = ReadPrototypeField<float>(in, "m_BendFactor");
}

// Shared by the three prototype getters: className picks both the array's element class and the
// class of each new element, and must be the managed twin of Record. No records give an empty
// array, not null.
template<class Record, class Convert>
MonoArray* PrototypesToManaged(const std::vector<Record>& records, const char* className, Convert convert)
{
    MonoDomain* domain = mono_domain_get();
    MonoClass* klass = GetEngineScriptClass(className);
    MonoArray* array = mono_array_new(domain, klass, (uintptr_t)records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        MonoObject* element = mono_object_new(domain, klass);
        // mono_object_new only allocates; this runs the parameterless constructor. It has to come
        // before convert, or the constructor's defaults would overwrite the native values.
        mono_runtime_object_init(element);
        convert(records[i], element);
        // Stored through Mono's reference macro, which tells the garbage collector about the new
        // reference; a plain pointer write would not.
        mono_array_setref(array, i, element);
    }
    return array;
}

// False with the exception pending at a null element.
template<class Record, class Convert>
bool PrototypesFromManaged(MonoArray* array, std::vector<Record>& records, Convert convert)
{
    // Cleared before the null test, so a null array counts as success with no records: assigning
    // null to a prototype list empties it.
    records.clear();
    if (array == nullptr)
        return true;
    const size_t count = mono_array_length(array);
    // All records are default-constructed first and then filled in place, so a member the
    // converter doesn't touch keeps its native default.
    records.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        // With three elements of which the last is null, records 0 and 1 are already converted
        // when the exception names element 2. The half-filled vector is the caller's local one and
        // is dropped.
        MonoObject* element = mono_array_get(array, MonoObject*, i);
        if (element == nullptr)
        {
            (void)ThrowNullReferenceException("Element %d is null", (int)i);
            return false;
        }
        convert(element, records[i]);
    }
    return true;
}

MonoArray* TerrainData_get_detailPrototypes(MonoObject* self)
{
    TerrainData* terrain = PrototypeTerrainSelf(self);
    if (terrain == nullptr)
        return nullptr;
    return PrototypesToManaged(terrain->GetDetailDatabase().GetDetailPrototypes(), "DetailPrototype",
                               DetailPrototypeToManaged);
}
void TerrainData_set_detailPrototypes(MonoObject* self, MonoArray* value)
{
    TerrainData* terrain = PrototypeTerrainSelf(self);
    std::vector<DetailPrototype> prototypes;
    // The self test comes first, so for an unresolved object the array isn't looked at and no
    // null-element exception is raised.
    if (terrain == nullptr || !PrototypesFromManaged(value, prototypes, DetailPrototypeFromManaged))
        return;
    terrain->GetDetailDatabase().SetDetailPrototypes(prototypes);
}

MonoArray* TerrainData_get_treePrototypes(MonoObject* self)
{
    TerrainData* terrain = PrototypeTerrainSelf(self);
    if (terrain == nullptr)
        return nullptr;
    return PrototypesToManaged(terrain->GetTreeDatabase().GetTreePrototypes(), "TreePrototype", TreePrototypeToManaged);
}
void TerrainData_set_treePrototypes(MonoObject* self, MonoArray* value)
{
    TerrainData* terrain = PrototypeTerrainSelf(self);
    std::vector<TreePrototype> prototypes;
    if (terrain == nullptr || !PrototypesFromManaged(value, prototypes, TreePrototypeFromManaged))
        return;
    terrain->GetTreeDatabase().SetTreePrototypes(prototypes);
}

MonoArray* TerrainData_get_splatPrototypes(MonoObject* self)
{
    TerrainData* terrain = PrototypeTerrainSelf(self);
    if (terrain == nullptr)
        return nullptr;
    return PrototypesToManaged(terrain->GetSplatDatabase().GetSplatPrototypes(), "SplatPrototype",
                               SplatPrototypeToManaged);
}
void TerrainData_set_splatPrototypes(MonoObject* self, MonoArray* value)
{
    TerrainData* terrain = PrototypeTerrainSelf(self);
    std::vector<SplatPrototype> prototypes;
    if (terrain == nullptr || !PrototypesFromManaged(value, prototypes, SplatPrototypeFromManaged))
        return;
    terrain->GetSplatDatabase().SetSplatPrototypes(prototypes);
}

// Tree instances go across bitwise: the managed value type has the native
// record's 36-byte layout, run-time distance included.
MonoArray* TerrainData_get_treeInstances(MonoObject* self)
{
    TerrainData* terrain = PrototypeTerrainSelf(self);
    if (terrain == nullptr)
        return nullptr;
    const std::vector<TreeInstance>& trees = terrain->GetTreeDatabase().GetInstances();
    MonoArray* array = mono_array_new(mono_domain_get(), GetEngineScriptClass("TreeInstance"), (uintptr_t)trees.size());
    // The size test guards the bitwise copy: if the managed struct doesn't have the native size,
    // the script gets an array of the right length with zeroed elements. An empty list skips the
    // copy as well.
    if (!trees.empty() && mono_array_element_size(mono_object_get_class((MonoObject*)array)) == (int)sizeof(TreeInstance))
        memcpy(mono_array_addr_with_size(array, (int)sizeof(TreeInstance), 0), trees.data(),
               trees.size() * sizeof(TreeInstance));
    return array;
}
void TerrainData_set_treeInstances(MonoObject* self, MonoArray* value)
{
    TerrainData* terrain = PrototypeTerrainSelf(self);
    if (terrain == nullptr)
        return;
    // Unlike the prototype lists, null is refused here; a script clears the trees with an empty
    // array.
    SCRIPTINGAPI_NULL_CHECK_OR_RETURN(value);
    // Checked before the native list is resized, so an array of the wrong type leaves the trees as
    // they were.
    if (mono_array_element_size(mono_object_get_class((MonoObject*)value)) != (int)sizeof(TreeInstance))
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowArgumentException("TreeInstance has the wrong size"));
    // This is the database's own vector, not a copy: the resize and the memcpy below replace the
    // live trees directly.
    std::vector<TreeInstance>& trees = terrain->GetTreeDatabase().GetInstances();
    trees.resize(mono_array_length(value));
    if (!trees.empty())
        memcpy(trees.data(), mono_array_addr_with_size(value, (int)sizeof(TreeInstance), 0),
               trees.size() * sizeof(TreeInstance));
    // The trees were written behind the database's back, so it has to be told afterwards; this
    // also runs when the list has become empty.
    terrain->GetTreeDatabase().UpdateTreeInstances();
}

int TerrainData_AddTree(MonoObject* self, const TreeInstance* tree)
{
    TerrainData* terrain = PrototypeTerrainSelf(self);
    // The record is dereferenced only when the terrain was found. The result is 1 only if the
    // database accepted the tree; an unresolved terrain and a refused tree both give 0.
    return terrain != nullptr && terrain->GetTreeDatabase().AddTree(*tree) ? 1 : 0;
}

// Each name is the managed namespace, class and method that Mono binds to the function beside it,
// so it must match the script declaration, and the function's parameters must match that method's.
const InternalCallRow kTerrainPrototypeRows[] = {
    INTERNAL_CALL_ROW("QortaEngine.TerrainData::get_detailPrototypes", &TerrainData_get_detailPrototypes),
    INTERNAL_CALL_ROW("QortaEngine.TerrainData::set_detailPrototypes", &TerrainData_set_detailPrototypes),
    INTERNAL_CALL_ROW("QortaEngine.TerrainData::get_treeInstances", &TerrainData_get_treeInstances),
    INTERNAL_CALL_ROW("QortaEngine.TerrainData::set_treeInstances", &TerrainData_set_treeInstances),
    INTERNAL_CALL_ROW("QortaEngine.TerrainData::get_treePrototypes", &TerrainData_get_treePrototypes),
    INTERNAL_CALL_ROW("QortaEngine.TerrainData::set_treePrototypes", &TerrainData_set_treePrototypes),
    INTERNAL_CALL_ROW("QortaEngine.TerrainData::get_splatPrototypes", &TerrainData_get_splatPrototypes),
    INTERNAL_CALL_ROW("QortaEngine.TerrainData::set_splatPrototypes", &TerrainData_set_splatPrototypes),
    INTERNAL_CALL_ROW("QortaEngine.TerrainData::AddTree", &TerrainData_AddTree),
};
} // namespace

// Outside the unnamed namespace, so this is the one symbol through which other code reaches the
// table.
InternalCallGroup TerrainPrototypeBindingRows() { return MakeInternalCallGroup(kTerrainPrototypeRows); }
