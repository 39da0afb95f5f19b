// Renderer: scene membership through the update list, bounds, materials,
// property block, sorting and the visibility messages.
#include "runtime/render/Renderer.h"

#include "runtime/render/CullingGeometry.h"
#include "runtime/render/LODGroup.h"
#include "runtime/render/RendererAnimationBinding.h"
#include "runtime/render/RendererScene.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <algorithm>
#include <limits>

namespace
{
// The global update list: renderers whose scene entry waits for the next
// preparation, newest first.
RendererUpdateNode* gUpdateListHead = nullptr;

// The node must not be linked already, or its old neighbours would keep pointing at it.
// SetInUpdateList makes that check.
void LinkAtFront(RendererUpdateNode& node)
{
    node.previous = nullptr;
    node.next = gUpdateListHead;
    if (gUpdateListHead != nullptr)
        gUpdateListHead->previous = &node;
    gUpdateListHead = &node;
    node.linked = true;
}

void Unlink(RendererUpdateNode& node)
{
    // The flag is what tells: a node alone in the list has two null neighbours, just like one
    // outside it. It also makes a second Unlink harmless.
    if (!node.linked)
        return;
    if (node.previous != nullptr)
        node.previous->next = node.next;
    else
        gUpdateListHead = node.next;
    if (node.next != nullptr)
        node.next->previous = node.previous;
    node.previous = node.next = nullptr;
    node.linked = false;
}

// Bit 4 of a game object's combined mask: a script there has OnWillRenderObject.
constexpr uint32_t kWillRenderObjectMaskBit = 16;
} // namespace

Renderer::Renderer(int rendererKind, MemoryLabel label, int creationMode)
    : Qorta::Component(label, creationMode), BaseRenderer(rendererKind)
{
    // The list links nodes, not renderers, so the walk needs this pointer to get back to the
    // renderer.
    m_UpdateNode.owner = this;
}

Renderer::~Renderer()
{
    // The renderer owns the block, and m_CustomProperties is a second pointer to the same one, so
    // it is cleared but not deleted.
    delete m_PropertyBlock;
    m_PropertyBlock = nullptr;
    m_CustomProperties = nullptr;
    // The LOD group and the update list both point at this renderer or at its node, which is a
    // member. Either would be left with a dangling pointer if the renderer did not leave them
    // here.
    if (m_LODGroup != nullptr)
        m_LODGroup->UnregisterRenderer(*this);
    Unlink(m_UpdateNode);
}

Renderer* AsRenderer(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(kClassRenderer) ? static_cast<Renderer*>(object) : nullptr;
}

// --- scene membership

bool Renderer::ShouldBeInScene()
{
    // Three conditions must hold together: the enabled flag, the renderable flag and a game object
    // active in the hierarchy. Callers come here again after a change to any one of them.
    if (!m_Enabled || !m_Renderable)
        return false;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Renderer::SetRenderable(bool renderable)
{
    m_Renderable = renderable;
    // A handle of -1 means no scene entry; other values index the scene's nodes and bounds.
    const bool inScene = m_SceneHandle != -1;
    const bool shouldBe = ShouldBeInScene();
    // A renderer still waiting in the update list has no handle yet. If it is disabled then, both
    // sides are false and it stays linked; RefreshSceneRegistration tests again and does not add
    // it.
    if (inScene == shouldBe)
        return;
    if (shouldBe)
    {
        // Entering is put off to the next ProcessUpdateList, whereas leaving below happens at
        // once.
        SetInUpdateList(true);
        return;
    }
    RemoveFromScene();
    SetInUpdateList(false);
    Object::InvokeEventCallbacks(this, kRendererEventBecameInvisible);
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passes the current flag back in, so that the scene membership is worked out again with the
    // new enabled state.
    SetRenderable(m_Renderable);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    const bool wasVisible = m_Visible;
    // The handle is given up even when the scene is already gone.
    if (RendererScene* scene = RendererSceneInstance())
        scene->RemoveRenderer(m_SceneHandle);
    // Cleared before the notification, so script handlers and callbacks find the renderer out of
    // the scene and a nested call returns at the top.
    m_SceneHandle = -1;
    if (wasVisible)
        NotifyBecameInvisible();
}

void Renderer::SetInUpdateList(bool linked)
{
    // Keeps linking and unlinking balanced: asking twice for the same state changes nothing.
    if (linked == m_UpdateNode.linked)
        return;
    if (linked)
        LinkAtFront(m_UpdateNode);
    else
        Unlink(m_UpdateNode);
}

void Renderer::ProcessUpdateList()
{
    // A renderer that links itself again goes to the front, behind the walk.
    RendererUpdateNode* node = gUpdateListHead;
    while (node != nullptr)
    {
        // Read before Unlink, which clears the node's own links.
        RendererUpdateNode* next = node->next;
        Unlink(*node);
        // The node is unlinked by now, so the refresh can link it again when the scene refuses it.
        node->owner->RefreshSceneRegistration();
        node = next;
    }
}

void Renderer::ClearUpdateList()
{
    // Unlink moves the head on each turn, so the loop ends with an empty list and every node
    // marked unlinked.
    while (gUpdateListHead != nullptr)
        Unlink(*gUpdateListHead);
}

void Renderer::RefreshSceneRegistration()
{
    // Checked again here because the renderer may have been disabled or deactivated since it was
    // linked.
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    if (m_SceneHandle == -1)
    {
        RendererScene* scene = RendererSceneInstance();
        if (scene == nullptr)
            return;
        // May still be -1 afterwards. If the scene is deferring, the renderer links itself again;
        // otherwise UpdateSceneEntry returns on the -1 handle.
        m_SceneHandle = scene->AddRenderer(*this);
        // Refused while the scene defers its changes (a camera's script
        // callbacks, a nested render): the renderer waits for the next pass.
        if (m_SceneHandle == -1 && scene->IsDeferringChanges())
        {
            SetInUpdateList(true);
            return;
        }
    }
    UpdateSceneEntry();
}

void Renderer::UpdateSceneEntry()
{
    RendererScene* scene = RendererSceneInstance();
    if (m_SceneHandle == -1 || scene == nullptr)
        return;
    AABB bounds;
    GetWorldAABB(bounds);
    // Bounds are kept in an array beside the nodes, indexed by the same handle, so both must be
    // written for the same entry.
    scene->GetBounds()[m_SceneHandle] = bounds;
    SceneNode& node = scene->EntryAt(m_SceneHandle);
    // The bounds above are fresh, so the mark set by MarkBoundsDirty no longer applies.
    node.pendingBounds = false;
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // Copied into the node, as the layer is, so that the scene can read it without going back to
    // the game object. OnGameObjectMaskChanged and the layer message keep the copies up to date.
    node.wantsWillRenderObject = gameObject != nullptr && (gameObject->GetMessageMask() & kWillRenderObjectMaskBit) != 0;
    node.layer = ReadLayer();
    UpdateSceneLODInfo();
}

void Renderer::UpdateSceneLODInfo()
{
    RendererScene* scene = RendererSceneInstance();
    if (m_SceneHandle == -1 || scene == nullptr)
        return;
    SceneNode& node = scene->EntryAt(m_SceneHandle);
    // Group 0 with an empty mask is what a renderer outside any LOD group gets; writing it also
    // wipes the values of a group it has left.
    int group = 0;
    uint32_t mask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetRendererLODInfo(*this, group, mask);
    node.lodGroup = group;
    node.lodMask = mask;
}

void Renderer::OnDeactivate(int /*deactivationMode*/)
{
    // Removal comes first and may run script handlers; unlinking after it also drops a link made
    // during them.
    RemoveFromScene();
    SetInUpdateList(false);
}

void Renderer::OnGameObjectMaskChanged(uint32_t combinedMask)
{
    RendererScene* scene = RendererSceneInstance();
    // Uses the mask passed in. Outside the scene there is nothing to update, since
    // UpdateSceneEntry reads the mask on entry.
    if (m_SceneHandle != -1 && scene != nullptr)
        scene->EntryAt(m_SceneHandle).wantsWillRenderObject = (combinedMask & kWillRenderObjectMaskBit) != 0;
}

void Renderer::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    // Loading runs no consistency check: the sub-mesh table is read by slot.
    FitSubsetIndices();
    if ((mode & 1) == 0)
        SetRenderable(m_Renderable);
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    // Links on the game object's state alone, even if the renderer already has an entry, so the
    // next pass refreshes its bounds, layer and LOD data. A disabled renderer is sorted out there.
    SetInUpdateList(gameObject != nullptr && gameObject->IsActiveInHierarchy());
    // The key is derived from the order and the layer index, so it is rebuilt once those are
    // loaded.
    RecomputeSortKey();
}

void Renderer::CheckConsistency()
{
    Qorta::Component::CheckConsistency();
    FitSubsetIndices();
}

void Renderer::ResetFromSiblings() { SetMaterialCount(1); }

// --- transform and bounds

void Renderer::MarkBoundsDirty()
{
    m_LocalBoundsDirty = true;
    RendererScene* scene = RendererSceneInstance();
    // The scene is told only when there is an entry; otherwise the bounds are computed when the
    // renderer is added.
    if (m_SceneHandle != -1 && scene != nullptr)
        scene->MarkPendingBounds(m_SceneHandle);
}

void Renderer::MarkLocalBoundsDirty()
{
    // The path for a moved transform: the matrix has to be read again as well as the bounds, while
    // MarkBoundsDirty alone serves changes of geometry or materials.
    m_TransformInfoDirty = true;
    MarkBoundsDirty();
}

Transform* Renderer::TransformForRendering()
{
    // A sub-mesh table means the geometry is part of a static batch, placed by the batch root and
    // not by this game object. If the root does not resolve the result is null, and the matrix
    // getters fall back to identity.
    if (!m_SubsetIndices.empty())
        return m_StaticBatchRoot.Resolve();
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

Matrix4x4f Renderer::GetLocalToWorldMatrix()
{
    Transform* transform = TransformForRendering();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::Identity();
}

Matrix4x4f Renderer::GetWorldToLocalMatrix()
{
    Transform* transform = TransformForRendering();
    return transform != nullptr ? transform->WorldToLocalMatrix() : Matrix4x4f::Identity();
}

void Renderer::RefreshTransformInfo()
{
    Transform* transform = TransformForRendering();
    TransformInfo& info = m_TransformInfo;
    if (m_TransformInfoDirty)
    {
        // Neutral value for a transform without scale; the scaled case below replaces it.
        info.scale = 1.0f;
        if (transform != nullptr)
            info.transformType = transform->LocalToWorldMatrix(info.worldMatrix);
        else
        {
            info.worldMatrix = Matrix4x4f::Identity();
            info.transformType = 0;
        }
    }
    // Must precede the world bounds, which are computed from the local ones.
    if (m_LocalBoundsDirty)
        RefreshLocalBounds();
    // After a transform change the matrix still includes the scale here, so the unscaled local
    // bounds give the right world box. The branch below then replaces the matrix.
    TransformAABBByAbsMatrix(info.localAABB, info.worldMatrix, info.worldAABB);
    if (info.transformType != 0 && transform != nullptr)
    {
        Matrix4x4f scale;
        float uniformScale = 1.0f;
        const int kind = transform->WorldMatrixAndScaleKind(info.worldMatrix, scale, uniformScale);
        // Holds the inverse: a uniform scale of 2 gives 0.5. A scale of 0 gives 1 and avoids the
        // division.
        info.scale = uniformScale != 0.0f ? 1.0f / uniformScale : 1.0f;
        if ((kind & 2) != 0)
        {
            // The world matrix keeps rotation and position only: the local
            // bounds take the scale so that they still cover the geometry.
            RefreshLocalBounds();
            AABB scaled;
            TransformAABBByAbsMatrix(info.localAABB, scale, scaled);
            info.localAABB = scaled;
        }
    }
}

// --- visibility

void Renderer::NotifyBecameVisible()
{
    // Set before anyone is told, so callbacks and scripts that ask already see the new state.
    m_Visible = true;
    Object::InvokeEventCallbacks(this, kRendererEventBecameVisible);
    if (GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        SendMessageToGameObject(kBecameVisible, data);
    }
}

void Renderer::NotifyBecameInvisible()
{
    m_Visible = false;
    if (GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        // The message goes to the game object before the event callbacks run, the reverse of
        // becoming visible.
        SendMessageToGameObject(kBecameInvisible, data);
    }
    Object::InvokeEventCallbacks(this, kRendererEventBecameInvisible);
}

int Renderer::ReadLayer() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? int(gameObject->GetLayer()) : 0;
}

// --- materials

Qorta::Material* Renderer::ReadMaterial(int index) const
{
    // An index outside the array gives null, the same as an empty slot, so callers need one test.
    return index >= 0 && size_t(index) < m_Materials.size() ? m_Materials[size_t(index)].Resolve() : nullptr;
}

PPtr<Qorta::Material> Renderer::GetMaterialSlot(int index) const
{
    return index >= 0 && size_t(index) < m_Materials.size() ? m_Materials[size_t(index)] : PPtr<Qorta::Material>();
}

int Renderer::ReadSubsetIndex(int materialIndex) const
{
    // With no table, material i draws sub-mesh i. With the table {2, 0}, material 0 draws sub-mesh
    // 2 and material 1 draws sub-mesh 0.
    if (m_SubsetIndices.empty())
        return materialIndex;
    // Repaired on awake; a slot past the table still draws its own index.
    if (materialIndex < 0 || size_t(materialIndex) >= m_SubsetIndices.size())
        return materialIndex;
    return int(m_SubsetIndices[size_t(materialIndex)]);
}

void Renderer::SetMaterialCount(int count)
{
    // A negative count is taken as 0, since the cast to size_t would turn it into a huge one.
    count = std::max(count, 0);
    if (size_t(count) == m_Materials.size())
        return;
    m_Materials.resize(size_t(count));
    // The table has to follow the new material count, and it can do so only after the resize.
    FitSubsetIndices();
    MarkBoundsDirty();
}

void Renderer::SetMaterialSlot(int index, PPtr<Qorta::Material> material)
{
    // Does not grow the array: an index past the end is ignored, so SetMaterialCount comes first.
    if (index >= 0 && size_t(index) < m_Materials.size())
        m_Materials[size_t(index)] = material;
}

void Renderer::FitSubsetIndices()
{
    // An empty table is left empty, because filling it would make the renderer count as statically
    // batched.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t before = m_SubsetIndices.size();
    // Shrinking cuts the end off; growing gives each new slot its own index. With four materials,
    // {3, 1} becomes {3, 1, 2, 3}.
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = before; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
    MarkBoundsDirty();
}

void Renderer::AssignSubsetIndex(int materialIndex, int subMesh)
{
    // The first assignment starts from each slot's own index: with three materials, giving slot 1
    // sub-mesh 5 yields {0, 5, 2}. From then on the batch root places the renderer, so the bounds
    // are marked below.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (materialIndex >= 0 && size_t(materialIndex) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(materialIndex)] = uint32_t(subMesh);
    MarkBoundsDirty();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with an empty table also releases the storage. The renderer's own transform places
    // it again.
    SubsetIndices().swap(m_SubsetIndices);
    MarkBoundsDirty();
}

Qorta::Material* Renderer::GetOrCreateMaterialInstance(int index)
{
    // A slot below 0 (or past the largest count) cannot be made: no instance
    // is created for it and the material array stays as it is.
    if (index < 0 || index == std::numeric_limits<int>::max())
        return nullptr;
    Qorta::Material* material = index >= 0 && size_t(index) < m_Materials.size() ? m_Materials[size_t(index)].Resolve() : nullptr;
    Qorta::Material* instance = Qorta::Material::InstantiateForOwner(material, this);
    // The same material back means that no new instance was made, so the slot needs no write.
    if (instance == material || instance == nullptr)
        return instance;
    // The maximum keeps the array from shrinking: with one material, index 3 grows it to four and
    // index 0 leaves it at one. It also shows why the largest int is refused above, as index + 1
    // would overflow.
    SetMaterialCount(std::max(int(m_Materials.size()), index + 1));
    m_Materials[size_t(index)] = PPtr<Qorta::Material>(instance);
    return instance;
}

// --- property block

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    delete m_PropertyBlock;
    // Takes a copy, so later changes to the caller's block do not reach the renderer.
    m_PropertyBlock = new MaterialPropertyBlock(block);
    m_CustomProperties = m_PropertyBlock;
    UpdatePropertyBlockHash();
}

void Renderer::ClearPropertyBlock()
{
    delete m_PropertyBlock;
    m_PropertyBlock = nullptr;
    m_CustomProperties = nullptr;
    // The hash has to follow the block, so it is updated after the pointers are cleared.
    UpdatePropertyBlockHash();
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const
{
    // Without a block the output is reset, so nothing the caller had in it is left over.
    if (m_PropertyBlock != nullptr)
        out = *m_PropertyBlock;
    else
        out = MaterialPropertyBlock();
}

MaterialPropertyBlock& Renderer::EnsurePropertyBlock()
{
    if (m_PropertyBlock == nullptr)
    {
        m_PropertyBlock = new MaterialPropertyBlock();
        m_CustomProperties = m_PropertyBlock;
    }
    // The renderer keeps ownership. The reference is good until SetPropertyBlock,
    // ClearPropertyBlock or the destructor deletes the block.
    return *m_PropertyBlock;
}

// --- lightmap, probes, sorting

void Renderer::SetLightmapTilingOffsetIfChanged(const Vector4f& value)
{
    if (!(value == m_LightmapTilingOffset))
        m_LightmapTilingOffset = value;
}

Vector3f Renderer::GetLightProbeSamplePosition(const Vector3f& fallback) const
{
    // The anchor's position replaces the caller's fallback when one is set and still resolves.
    if (Transform* anchor = m_LightProbeAnchor.Resolve())
        return anchor->WorldPosition();
    return fallback;
}

int Renderer::GetSortingLayerID() const
{
    // Index 0 is answered with 0, and with an empty name below, without asking the tag manager.
    return m_SortingLayerIndex == 0 ? 0 : int(TagManager::SortingLayerUserIDForIndex(m_SortingLayerIndex));
}

void Renderer::SetSortingLayerID(int userID)
{
    SetSortingLayerUniqueID(TagManager::SortingLayerIDForUserID(uint32_t(userID)));
}

void Renderer::SetSortingLayerUniqueID(uint32_t uniqueID)
{
    if (uniqueID == m_SortingLayerID)
        return;
    m_SortingLayerID = uniqueID;
    // The index is cached next to the ID because the sort key is built from it; both must change
    // together, followed by the key.
    m_SortingLayerIndex = int16_t(TagManager::SortingLayerIndexForID(uniqueID));
    RecomputeSortKey();
}

const char* Renderer::GetSortingLayerName() const
{
    return m_SortingLayerIndex == 0 ? "" : TagManager::SortingLayerNameForIndex(m_SortingLayerIndex);
}

void Renderer::SetSortingLayerName(const char* name)
{
    const int index = TagManager::SortingLayerIndexForName(name);
    const uint32_t userID = TagManager::SortingLayerUserIDForIndex(index);
    // Goes from name to index to user ID to unique ID, so that the shared setter does the
    // comparison and the key update.
    SetSortingLayerUniqueID(TagManager::SortingLayerIDForUserID(userID));
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    RecomputeSortKey();
}

void Renderer::RecomputeSortKey()
{
    // The order fills the upper 16 bits and the layer index the lower. Order 2 with layer 3 gives
    // 0x00020003, or 131075; order -1 with layer 0 gives -65536, so as a signed number a negative
    // order stays below 0. The uint16_t casts stop a negative layer index from spreading into the
    // order's bits.
    m_SortingKey = int32_t((uint32_t(uint16_t(m_SortingOrder)) << 16) | uint32_t(uint16_t(m_SortingLayerIndex)));
}

// --- class

void Renderer::RegisterClass()
{
    // Registered without a factory, so objects are made through the derived classes.
    RegisterClassWithBase(kClassRenderer, kClassComponent, Qorta::Component::RegisterClass, "Renderer",
                          sizeof(Renderer), nullptr, true);
}

void Renderer::InitializeClass()
{
    InstallRendererAnimationBindings();
    // Handlers are registered for the base class, which is what makes the static_cast of the
    // receiver valid.
    RegisterMessageHandler(
        kClassRenderer, kTransformChanged,
        [](Object* receiver, int, MessageData&) { static_cast<Renderer*>(receiver)->MarkLocalBoundsDirty(); },
        kMessageParameterInt);
    RegisterMessageHandler(
        kClassRenderer, kLayersChanged,
        [](Object* receiver, int, MessageData&) {
            Renderer* renderer = static_cast<Renderer*>(receiver);
            RendererScene* scene = RendererSceneInstance();
            // A renderer outside the scene has no node to write to; it reads its layer when
            // UpdateSceneEntry runs.
            if (renderer->IsInScene() && scene != nullptr)
                scene->EntryAt(renderer->GetSceneHandle()).layer = renderer->ReadLayer();
        },
        kMessageParameterNone);
}

void Renderer::CleanupClass()
{
    // The list head is file-level and would outlast the class, so the nodes still waiting are
    // released first.
    ClearUpdateList();
    RemoveRendererAnimationBindings();
}

void RegisterClass_Renderer()
{
    RegisterClassCallbacks(kClassRenderer, Renderer::RegisterClass, Renderer::InitializeClass, nullptr,
                           Renderer::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Renderer)
