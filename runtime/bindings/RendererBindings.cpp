// Internal calls of the managed Renderer, SkinnedMeshRenderer and Skybox
// classes: the renderer's stored settings, its material slots (references
// are kept as instance IDs and resolved when read), and drawing one of its
// sub-meshes with the pass a script activated.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/ScriptPass.h"
#include "runtime/bindings/ScriptPropertyBlock.h"
#include "runtime/bindings/ScriptingObjectLookup.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/particles/modules/ObjectBounds.h"
#include "runtime/render/DeviceWorldMatrix.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Skybox.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/ScriptingConversions.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/shaders/Material.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Connects scripts to the native Renderer, SkinnedMeshRenderer and Skybox. An entry first resolves
// self; when that gives null, setters do nothing and getters return a zero or null value or leave
// their out parameter alone. Object references mostly go in as instance IDs inside a PPtr and come
// out as managed wrappers. The shared material getters read the slots themselves, while
// get_material and get_materials go through GetOrCreateMaterialInstance. Drawing relies on a pass
// that a script made current beforehand.
Renderer* RendererSelf(MonoObject* self) { return ScriptingObjectToChecked<Renderer>(self, kClassRenderer); }
SkinnedMeshRenderer* SkinSelf(MonoObject* self)
{
    return ScriptingObjectToChecked<SkinnedMeshRenderer>(self, kClassSkinnedMeshRenderer);
}
// Used for material arguments, where null is a legal value, rather than for the object a call is
// made on.
Qorta::Material* MaterialOrNull(MonoObject* material)
{
    return ScriptingObjectTo<Qorta::Material>(material, Qorta::Material::kClassID);
}
// A stored reference resolved as its declared class: one naming an object of
// another class (a damaged file can hold any ID) reads as null, never as a
// wrapper of the wrong type.
template<class T>
MonoObject* WrapperOf(const PPtr<T>& reference) { return GetOrCreateManagedWrapper(reference.Resolve()); }

// --- Renderer

MonoObject* Renderer_get_staticBatchRootTransform(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    return renderer != nullptr ? WrapperOf(renderer->GetStaticBatchRoot()) : nullptr;
}
void Renderer_set_staticBatchRootTransform(MonoObject* self, MonoObject* root)
{
    // The root is kept as an ID, not a pointer, so it is resolved again each time the getter runs.
    if (Renderer* renderer = RendererSelf(self))
        renderer->SetStaticBatchRoot(PPtr<Transform>(ScriptingObjectToInstanceID(root)));
}
int Renderer_get_staticBatchIndex(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    // 0 stands both for a renderer without static batch info and for a self that did not resolve;
    // get_isPartOfStaticBatch reads 0 as not batched.
    return renderer != nullptr ? renderer->ReadStaticBatchInfo() : 0;
}
void Renderer_SetSubsetIndex(MonoObject* self, int index, int subSetIndexForMaterial)
{
    Renderer* renderer = RendererSelf(self);
    // No slot lies below 0, nor at the largest int: the count it needs does not fit.
    if (renderer == nullptr || index < 0 || index == std::numeric_limits<int>::max())
        return;
    // Grows the slots when needed but never shrinks them: with 2 slots, index 4 raises the count
    // to 5, while index 1 leaves it at 2. The test above keeps index + 1 from overflowing.
    renderer->SetMaterialCount(std::max(renderer->ReadMaterialCount(), index + 1));
    // Has to follow the growth, so that the slot at index exists when its subset is assigned.
    renderer->AssignSubsetIndex(index, subSetIndexForMaterial);
}
MonoBoolean Renderer_get_isPartOfStaticBatch(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    // The null test comes first and short-circuits, so the info is read only from a resolved
    // renderer. The conditional covers the whole expression and yields exactly 1 or 0.
    return renderer != nullptr && renderer->ReadStaticBatchInfo() != 0 ? 1 : 0;
}
void Renderer_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* out)
{
    // The caller's matrix stays unchanged when self does not resolve; the same holds for the other
    // getters that write through out.
    if (Renderer* renderer = RendererSelf(self))
        *out = renderer->GetWorldToLocalMatrix();
}
void Renderer_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* out)
{
    if (Renderer* renderer = RendererSelf(self))
        *out = renderer->GetLocalToWorldMatrix();
}
MonoBoolean Renderer_get_enabled(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    return renderer != nullptr && renderer->GetEnabled() ? 1 : 0;
}
void Renderer_set_enabled(MonoObject* self, MonoBoolean value)
{
    // Any non-zero managed boolean counts as true; the other boolean setters convert the same way.
    if (Renderer* renderer = RendererSelf(self))
        renderer->SetEnabled(value != 0);
}
MonoBoolean Renderer_get_castShadows(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    return renderer != nullptr && renderer->GetCastShadows() ? 1 : 0;
}
void Renderer_set_castShadows(MonoObject* self, MonoBoolean value)
{
    if (Renderer* renderer = RendererSelf(self))
        renderer->SetCastShadows(value != 0);
}
MonoBoolean Renderer_get_receiveShadows(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    return renderer != nullptr && renderer->GetReceiveShadows() ? 1 : 0;
}
void Renderer_set_receiveShadows(MonoObject* self, MonoBoolean value)
{
    if (Renderer* renderer = RendererSelf(self))
        renderer->SetReceiveShadows(value != 0);
}
MonoObject* Renderer_get_material(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    // Asks for the renderer's material instance of slot 0 instead of wrapping the slot's
    // reference, so this read can create an object. get_sharedMaterial is the read that only looks
    // at the slot.
    return renderer != nullptr ? GetOrCreateManagedWrapper(renderer->GetOrCreateMaterialInstance(0)) : nullptr;
}
// Serves both set_material and set_sharedMaterial in the table, so a change here alters both
// properties.
void Renderer_set_material(MonoObject* self, MonoObject* material)
{
    Renderer* renderer = RendererSelf(self);
    if (renderer == nullptr)
        return;
    // A renderer without slots gets one to write into; one with 3 slots keeps all 3, and only slot
    // 0 is replaced.
    renderer->SetMaterialCount(std::max(renderer->ReadMaterialCount(), 1));
    renderer->SetMaterialSlot(0, PPtr<Qorta::Material>(ScriptingObjectToInstanceID(material)));
}
MonoObject* Renderer_get_sharedMaterial(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    // With no slots there is no slot 0 to read, so an empty renderer answers null.
    if (renderer == nullptr || renderer->ReadMaterialCount() == 0)
        return nullptr;
    return WrapperOf(renderer->GetMaterialSlot(0));
}
// Builds the managed Material array for both get_sharedMaterials and get_materials. Its length
// equals the vector's, so null entries keep their places and an empty vector gives an empty array,
// not null.
MonoArray* MaterialArrayOf(const std::vector<Object*>& materials)
{
    const int count = (int)materials.size();
    // The elements are object references, hence the pointer-sized element.
    MonoArray* array = ScriptArrayNew(ManagedClassForClassID(Qorta::Material::kClassID), sizeof(void*), count);
    for (int i = 0; i < count; ++i)
        ScriptArraySetObject(array, i, GetOrCreateManagedWrapper(materials[(size_t)i]));
    return array;
}
MonoArray* Renderer_get_sharedMaterials(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    if (renderer == nullptr)
        return nullptr;
    std::vector<Object*> materials;
    // A slot whose reference does not resolve is still added, as null, so that array index i stays
    // slot i.
    for (const PPtr<Qorta::Material>& slot : renderer->GetMaterialArray())
        materials.push_back(slot.Resolve());
    return MaterialArrayOf(materials);
}
MonoArray* Renderer_get_materials(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    if (renderer == nullptr)
        return nullptr;
    std::vector<Object*> materials;
    // Goes through every slot with the same call get_material uses for slot 0, so reading this
    // property can create an instance per slot. Scripts that only want to look should use
    // get_sharedMaterials.
    for (int i = 0; i < renderer->ReadMaterialCount(); ++i)
        materials.push_back(renderer->GetOrCreateMaterialInstance(i));
    return MaterialArrayOf(materials);
}
void Renderer_set_sharedMaterials(MonoObject* self, MonoArray* materials)
{
    Renderer* renderer = RendererSelf(self);
    if (renderer == nullptr)
        return;
    // Checked after self, so a null array raises only when there is a renderer to change, and
    // before its length is read, so the existing slots are still intact when it raises.
    if (materials == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("material array is null"));
    const int count = ScriptArrayLength(materials);
    // The count follows the array exactly, unlike in set_material: assigning 1 material to a
    // renderer with 3 slots leaves 1, and an empty array leaves none.
    renderer->SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
    {
        Qorta::Material* material = MaterialOrNull(ScriptArrayGetObject(materials, i));
        // An entry for which the lookup gives null is stored as ID 0 instead of being skipped, so
        // later materials do not shift to lower slots.
        renderer->SetMaterialSlot(i, PPtr<Qorta::Material>(material != nullptr ? material->GetInstanceID() : 0));
    }
}
// The object's bounds: a disabled renderer's object still has its mesh's
// or sprite's.
AABB Renderer_get_bounds(MonoObject* self)
{
    // The zero box is the result when self does not resolve or the renderer has no game object.
    AABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    if (Renderer* renderer = RendererSelf(self))
        if (Qorta::GameObject* gameObject = renderer->GetGameObjectPtr())
            GameObjectWorldAABB(*gameObject, bounds);
    return bounds;
}
int Renderer_get_lightmapIndex(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    return renderer != nullptr ? renderer->GetLightmapIndex() : 0;
}
void Renderer_set_lightmapIndex(MonoObject* self, int index)
{
    if (Renderer* renderer = RendererSelf(self))
        renderer->SetLightmapIndex(index);
}
void Renderer_get_lightmapTilingOffset(MonoObject* self, Vector4f* out)
{
    if (Renderer* renderer = RendererSelf(self))
        *out = renderer->GetLightmapTilingOffset();
}
void Renderer_set_lightmapTilingOffset(MonoObject* self, const Vector4f* value)
{
    // The value is dereferenced only after self has resolved. The setter called here compares with
    // the stored value first, as its name says, unlike the plain assignment in the matching
    // getter.
    if (Renderer* renderer = RendererSelf(self))
        renderer->SetLightmapTilingOffsetIfChanged(*value);
}
MonoBoolean Renderer_get_isVisible(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    return renderer != nullptr && renderer->IsVisible() ? 1 : 0;
}
MonoBoolean Renderer_get_useLightProbes(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    return renderer != nullptr && renderer->GetUseLightProbes() ? 1 : 0;
}
void Renderer_set_useLightProbes(MonoObject* self, MonoBoolean value)
{
    if (Renderer* renderer = RendererSelf(self))
        renderer->SetUseLightProbes(value != 0);
}
MonoObject* Renderer_get_lightProbeAnchor(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    // The anchor is stored as an ID by the setter below, so one that no longer resolves to a
    // Transform reads as null.
    return renderer != nullptr ? WrapperOf(renderer->GetLightProbeAnchor()) : nullptr;
}
void Renderer_set_lightProbeAnchor(MonoObject* self, MonoObject* anchor)
{
    if (Renderer* renderer = RendererSelf(self))
        renderer->SetLightProbeAnchor(PPtr<Transform>(ScriptingObjectToInstanceID(anchor)));
}
MonoString* Renderer_get_sortingLayerName(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    if (renderer == nullptr)
        return nullptr;
    const char* name = renderer->GetSortingLayerName();
    // The length is counted in bytes up to the terminating zero, not in characters.
    return ScriptStringNewLen(name, (int)strlen(name));
}
void Renderer_set_sortingLayerName(MonoObject* self, MonoString* name)
{
    // The converted string is a temporary that lives until the end of this statement, so the
    // pointer passed on is valid only during the call.
    if (Renderer* renderer = RendererSelf(self))
        renderer->SetSortingLayerName(ScriptingStringToStdString(name).c_str());
}
int Renderer_get_sortingLayerID(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    return renderer != nullptr ? renderer->GetSortingLayerID() : 0;
}
void Renderer_set_sortingLayerID(MonoObject* self, int id)
{
    if (Renderer* renderer = RendererSelf(self))
        renderer->SetSortingLayerID(id);
}
int Renderer_get_sortingOrder(MonoObject* self)
{
    Renderer* renderer = RendererSelf(self);
    return renderer != nullptr ? renderer->GetSortingOrder() : 0;
}
void Renderer_set_sortingOrder(MonoObject* self, int order)
{
    // Keeps the low 16 bits and reads them as signed: -1 stays -1, 40000 becomes -25536 and 65537
    // becomes 1. Orders from -32768 to 32767 pass unchanged.
    if (Renderer* renderer = RendererSelf(self))
        renderer->SetSortingOrder(int16_t(uint16_t(uint32_t(order))));
}

// A null block clears the renderer's own; otherwise the renderer takes a copy.
void Renderer_SetPropertyBlock(MonoObject* self, MonoObject* properties)
{
    Renderer* renderer = RendererSelf(self);
    if (renderer == nullptr)
        return;
    // Tested before the native block is looked up, because a null argument means clear, while a
    // managed block without a native one raises below.
    if (properties == nullptr)
    {
        renderer->ClearPropertyBlock();
        return;
    }
    MaterialPropertyBlock* block = ScriptPropertyBlockOf(properties);
    if (block == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("GetRef"));
    renderer->SetPropertyBlock(*block);
}
void Renderer_GetPropertyBlock(MonoObject* self, MonoObject* dest)
{
    Renderer* renderer = RendererSelf(self);
    if (renderer == nullptr)
        return;
    // Null has no special meaning here as it has in SetPropertyBlock: without a native block to
    // fill, the call raises.
    MaterialPropertyBlock* block = ScriptPropertyBlockOf(dest);
    if (block == nullptr)
        SCRIPTINGAPI_RAISE_AND_RETURN(ThrowNullReferenceException("dest property block is null"));
    renderer->GetPropertyBlock(*block);
}

// Draws one material's sub-mesh at the renderer's placing with the pass a
// script activated; the device's view and world matrices are put back.
void Renderer_Render(MonoObject* self, int material)
{
    Renderer* renderer = RendererSelf(self);
    if (renderer == nullptr)
        return;
    // Both a current script pass and a graphics device are needed. The device is tested before
    // CurrentGfxDevice() is used, and a missing one logs the same message as a missing pass.
    const ChannelAssigns* channels = CurrentScriptPassChannels();
    if (channels == nullptr || !HasCurrentGfxDevice())
    {
        LogString(kLogModeError, "Render requires material.SetPass before!");
        return;
    }
    GfxDevice& device = CurrentGfxDevice();
    // Saved before the world matrix is replaced, so a script's later drawing goes on with the
    // matrices it had set up.
    Matrix4x4f savedView, savedWorld;
    device.ReadViewMatrix(savedView.GetPtr());
    device.ReadWorldMatrix(savedWorld.GetPtr());
    // The identity and kind 0 stand when the renderer has no transform for rendering. scale and
    // uniformScale are only there to receive the results of WorldMatrixAndScaleKind; nothing below
    // reads them.
    Matrix4x4f world = Matrix4x4f::Identity(), scale;
    float uniformScale = 1.0f;
    int kind = 0;
    if (Transform* transform = renderer->TransformForRendering())
        kind = transform->WorldMatrixAndScaleKind(world, scale, uniformScale);
    // The scale kind travels with the matrix and must come from the same WorldMatrixAndScaleKind
    // call. This has to run before the draw, which uses the device's world matrix.
    AssignDeviceWorldMatrix(world, kind);
    // The script passes a material index, which is mapped to a sub-mesh here; the two can differ
    // after SetSubsetIndex. The channels are those of the pass found above.
    renderer->RenderSubsetWithChannels(renderer->ReadSubsetIndex(material), *channels);
    device.AssignViewMatrix(savedView.GetPtr());
    device.AssignWorldMatrix(savedWorld.GetPtr());
}

// --- SkinnedMeshRenderer

MonoArray* SkinnedMeshRenderer_get_bones(MonoObject* self)
{
    SkinnedMeshRenderer* skin = SkinSelf(self);
    if (skin == nullptr)
        return nullptr;
    const SkinnedMeshRenderer::BoneArray& bones = skin->GetBones();
    MonoArray* array = ScriptArrayNew(ManagedClassForClassID(kClassTransform), sizeof(void*), (int)bones.size());
    // A bone that does not resolve gives a null element, so array positions stay equal to bone
    // indices.
    for (size_t i = 0; i < bones.size(); ++i)
        ScriptArraySetObject(array, (int)i, WrapperOf(bones[i]));
    return array;
}
void SkinnedMeshRenderer_set_bones(MonoObject* self, MonoArray* bones)
{
    SkinnedMeshRenderer* skin = SkinSelf(self);
    if (skin == nullptr)
        return;
    SkinnedMeshRenderer::BoneArray list;
    const int count = ScriptArrayLength(bones);
    // Each element adds one entry, whatever it refers to, which keeps the order and indices of the
    // script's array. The finished list then replaces the old bones in one step.
    for (int i = 0; i < count; ++i)
        list.push_back(PPtr<Transform>(ScriptingObjectToInstanceID(ScriptArrayGetObject(bones, i))));
    skin->SetBones(list);
}
MonoObject* SkinnedMeshRenderer_get_rootBone(MonoObject* self)
{
    SkinnedMeshRenderer* skin = SkinSelf(self);
    return skin != nullptr ? WrapperOf(skin->GetRootBone()) : nullptr;
}
void SkinnedMeshRenderer_set_rootBone(MonoObject* self, MonoObject* root)
{
    SkinnedMeshRenderer* skin = SkinSelf(self);
    if (skin == nullptr)
        return;
    Transform* transform = ScriptingObjectToTransform(root);
    // The root is resolved to a Transform first, and ID 0 is stored when that gives null, so
    // clearing the root works. The bones above take their instance IDs directly instead.
    skin->SetRootBone(PPtr<Transform>(transform != nullptr ? transform->GetInstanceID() : 0));
}
int SkinnedMeshRenderer_get_quality(MonoObject* self)
{
    SkinnedMeshRenderer* skin = SkinSelf(self);
    return skin != nullptr ? skin->GetQuality() : 0;
}
void SkinnedMeshRenderer_set_quality(MonoObject* self, int quality)
{
    // Passed on as given; no range is applied at this level.
    if (SkinnedMeshRenderer* skin = SkinSelf(self))
        skin->SetQuality(quality);
}
MonoObject* SkinnedMeshRenderer_get_sharedMesh(MonoObject* self)
{
    SkinnedMeshRenderer* skin = SkinSelf(self);
    // GetSharedMesh() is wrapped directly, without the WrapperOf step that the PPtr results need.
    return skin != nullptr ? GetOrCreateManagedWrapper(skin->GetSharedMesh()) : nullptr;
}
void SkinnedMeshRenderer_set_sharedMesh(MonoObject* self, MonoObject* mesh)
{
    // A lookup that gives null is passed on to SetMesh, in contrast to BakeMesh, which does
    // nothing without a target.
    if (SkinnedMeshRenderer* skin = SkinSelf(self))
        skin->SetMesh(ScriptingObjectTo<Mesh>(mesh, kClassMesh));
}
MonoBoolean SkinnedMeshRenderer_get_updateWhenOffscreen(MonoObject* self)
{
    SkinnedMeshRenderer* skin = SkinSelf(self);
    return skin != nullptr && skin->GetUpdateWhenOffscreen() ? 1 : 0;
}
void SkinnedMeshRenderer_set_updateWhenOffscreen(MonoObject* self, MonoBoolean value)
{
    if (SkinnedMeshRenderer* skin = SkinSelf(self))
        skin->SetUpdateWhenOffscreen(value != 0);
}
void SkinnedMeshRenderer_get_localBounds(MonoObject* self, AABB* out)
{
    if (SkinnedMeshRenderer* skin = SkinSelf(self))
        *out = skin->GetLocalBounds();
}
void SkinnedMeshRenderer_set_localBounds(MonoObject* self, const AABB* value)
{
    if (SkinnedMeshRenderer* skin = SkinSelf(self))
        skin->SetLocalBounds(*value);
}
void SkinnedMeshRenderer_BakeMesh(MonoObject* self, MonoObject* mesh)
{
    SkinnedMeshRenderer* skin = SkinSelf(self);
    if (skin == nullptr)
        return;
    // The script supplies the mesh, and the skin bakes into that object; no new mesh is created or
    // returned here. The checked lookup is used because the target is required.
    if (Mesh* target = ScriptingObjectToChecked<Mesh>(mesh, kClassMesh))
        skin->BakeMesh(*target);
}
float SkinnedMeshRenderer_GetBlendShapeWeight(MonoObject* self, int index)
{
    SkinnedMeshRenderer* skin = SkinSelf(self);
    // 0 is also an ordinary weight, so a script cannot tell it apart from an unresolved self. The
    // index goes on without a range test.
    return skin != nullptr ? skin->GetBlendShapeWeight(index) : 0.0f;
}
void SkinnedMeshRenderer_SetBlendShapeWeight(MonoObject* self, int index, float weight)
{
    if (SkinnedMeshRenderer* skin = SkinSelf(self))
        skin->SetBlendShapeWeight(index, weight);
}

// --- Skybox

MonoObject* Skybox_get_material(MonoObject* self)
{
    Skybox* skybox = ScriptingObjectToChecked<Skybox>(self, kClassSkybox);
    return skybox != nullptr ? GetOrCreateManagedWrapper(skybox->GetMaterial()) : nullptr;
}
void Skybox_set_material(MonoObject* self, MonoObject* material)
{
    // A null material still reaches SetMaterial, so a script can assign null to the skybox.
    if (Skybox* skybox = ScriptingObjectToChecked<Skybox>(self, kClassSkybox))
        skybox->SetMaterial(MaterialOrNull(material));
}

// Makes the managed name and the function name from one token: get_enabled gives
// "QortaEngine.Renderer::get_enabled" and &Renderer_get_enabled. Rows whose two names differ, such
// as those with an INTERNAL_ prefix, are written out in full.
#define RENDERER_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.Renderer::" #Name, &Renderer_##Name)
#define SKIN_ROW(Name) INTERNAL_CALL_ROW("QortaEngine.SkinnedMeshRenderer::" #Name, &SkinnedMeshRenderer_##Name)

// Two functions appear twice: Renderer_set_material also serves set_sharedMaterial, and
// Renderer_set_sharedMaterials also serves set_materials. The getters are separate, since only the
// non-shared ones ask for instances.
const InternalCallRow kRendererRows[] = {
    SKIN_ROW(get_bones),
    SKIN_ROW(set_bones),
    SKIN_ROW(get_rootBone),
    SKIN_ROW(set_rootBone),
    SKIN_ROW(get_quality),
    SKIN_ROW(set_quality),
    SKIN_ROW(get_sharedMesh),
    SKIN_ROW(set_sharedMesh),
    SKIN_ROW(get_updateWhenOffscreen),
    SKIN_ROW(set_updateWhenOffscreen),
    INTERNAL_CALL_ROW("QortaEngine.SkinnedMeshRenderer::INTERNAL_get_localBounds", &SkinnedMeshRenderer_get_localBounds),
    INTERNAL_CALL_ROW("QortaEngine.SkinnedMeshRenderer::INTERNAL_set_localBounds", &SkinnedMeshRenderer_set_localBounds),
    SKIN_ROW(BakeMesh),
    SKIN_ROW(GetBlendShapeWeight),
    SKIN_ROW(SetBlendShapeWeight),
    RENDERER_ROW(get_staticBatchRootTransform),
    RENDERER_ROW(set_staticBatchRootTransform),
    RENDERER_ROW(get_staticBatchIndex),
    RENDERER_ROW(SetSubsetIndex),
    RENDERER_ROW(get_isPartOfStaticBatch),
    INTERNAL_CALL_ROW("QortaEngine.Renderer::INTERNAL_get_worldToLocalMatrix", &Renderer_get_worldToLocalMatrix),
    INTERNAL_CALL_ROW("QortaEngine.Renderer::INTERNAL_get_localToWorldMatrix", &Renderer_get_localToWorldMatrix),
    RENDERER_ROW(get_enabled),
    RENDERER_ROW(set_enabled),
    RENDERER_ROW(get_castShadows),
    RENDERER_ROW(set_castShadows),
    RENDERER_ROW(get_receiveShadows),
    RENDERER_ROW(set_receiveShadows),
    RENDERER_ROW(get_material),
    RENDERER_ROW(set_material),
    RENDERER_ROW(get_sharedMaterial),
    INTERNAL_CALL_ROW("QortaEngine.Renderer::set_sharedMaterial", &Renderer_set_material),
    RENDERER_ROW(get_sharedMaterials),
    RENDERER_ROW(set_sharedMaterials),
    RENDERER_ROW(get_materials),
    INTERNAL_CALL_ROW("QortaEngine.Renderer::set_materials", &Renderer_set_sharedMaterials),
    RENDERER_ROW(get_bounds),
    RENDERER_ROW(get_lightmapIndex),
    RENDERER_ROW(set_lightmapIndex),
    INTERNAL_CALL_ROW("QortaEngine.Renderer::INTERNAL_get_lightmapTilingOffset", &Renderer_get_lightmapTilingOffset),
    INTERNAL_CALL_ROW("QortaEngine.Renderer::INTERNAL_set_lightmapTilingOffset", &Renderer_set_lightmapTilingOffset),
    RENDERER_ROW(get_isVisible),
    RENDERER_ROW(get_useLightProbes),
    RENDERER_ROW(set_useLightProbes),
    RENDERER_ROW(get_lightProbeAnchor),
    RENDERER_ROW(set_lightProbeAnchor),
    RENDERER_ROW(get_sortingLayerName),
    RENDERER_ROW(set_sortingLayerName),
    RENDERER_ROW(get_sortingLayerID),
    RENDERER_ROW(set_sortingLayerID),
    RENDERER_ROW(get_sortingOrder),
    RENDERER_ROW(set_sortingOrder),
    RENDERER_ROW(Render),
    RENDERER_ROW(SetPropertyBlock),
    RENDERER_ROW(GetPropertyBlock),
    INTERNAL_CALL_ROW("QortaEngine.Skybox::get_material", &Skybox_get_material),
    INTERNAL_CALL_ROW("QortaEngine.Skybox::set_material", &Skybox_set_material),
};
#undef RENDERER_ROW
#undef SKIN_ROW
} // namespace

// The group is made from the static table above, the only thing this namespace's code hands to the
// outside.
InternalCallGroup RendererBindingRows() { return MakeInternalCallGroup(kRendererRows); }
