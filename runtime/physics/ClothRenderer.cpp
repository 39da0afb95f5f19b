// ClothRenderer: pulls new results from the cloth when drawn, interleaves the
// render buffers into its own dynamic buffer (channels the cloth lacks are
// left out and reported) and holds one pause reason while invisible.
#include "runtime/physics/ClothRenderer.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/gfx/VertexChannel.h"
#include "runtime/mesh/MeshDrawing.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/Object.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Drawing drives the work here: RenderSubset checks whether the cloth has delivered results, pulls
// them through UpdateFromCloth, which also recomputes the bounds, and lets FillVertexBuffer
// rewrite vertices and indices before the draw. The cloth's m_KitVertexCount is the shared signal:
// nonzero means results not yet taken, and UpdateFromCloth sets it back to zero. The uploaded and
// missing channel masks remember what the last fill could provide, so a later draw can tell
// whether the buffer still serves. The visibility notifications run apart from this path and share
// only the pause flag and the cloth's ID with the destructor.
ClothRenderer::ClothRenderer(MemoryLabel label, int creationMode) : Renderer(kRendererCloth, label, creationMode) {}

ClothRenderer::~ClothRenderer()
{
    // The pause reason this renderer holds goes with it, or the cloth would
    // stay paused for good. Found by ID: during a destruction the game
    // object's components may already be gone, and a cloth destroyed first
    // resolves to none.
    if (m_PausedWhileInvisible && m_PausedClothID != 0)
    {
        Object* object = Object::InstanceIDToObjectNoLock(m_PausedClothID);
        if (object != nullptr && object->IsDerivedFrom(kClassInteractiveCloth))
            static_cast<InteractiveCloth*>(object)->SetPausedByVisibility(false);
    }
    // The buffer can only be given back through a device; with none left the pointer is just
    // dropped.
    if (m_VBO != nullptr && HasCurrentGfxDevice())
        CurrentGfxDevice().ReleaseVBO(m_VBO);
    m_VBO = nullptr;
}

void ClothRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    // A repeated awake keeps the buffer it already has. For a new one both channel masks go to
    // zero, so the first draw that asks for a channel finds it lacking and fills the buffer.
    if (m_VBO == nullptr && HasCurrentGfxDevice())
    {
        m_VBO = CurrentGfxDevice().MakeVBO();
        m_VBO->AssignStreamMode(0, kVBOStreamModeDynamic);
        m_VBO->AssignOptionFlag(true);
        m_UploadedChannels = m_MissingChannels = 0;
    }
}

InteractiveCloth* ClothRenderer::FindCloth() const
{
    // Looked up on every call rather than cached, so a cloth added or removed later is noticed.
    // The result may be null, and callers have to check it.
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<InteractiveCloth*>(gameObject->FindComponentDerivedFrom(kClassInteractiveCloth))
               : nullptr;
}

void ClothRenderer::UpdateFromCloth()
{
    if (InteractiveCloth* cloth = FindCloth())
    {
        cloth->UpdateFromSimulation();
        // The next delivery of the kit shows as new.
        cloth->m_KitVertexCount = 0;
    }
    ComputeBounds();
}

void ClothRenderer::ComputeBounds()
{
    InteractiveCloth* cloth = FindCloth();
    if (cloth != nullptr && cloth->m_SimulationVertexCount != 0 && !cloth->CurrentRenderPositions().empty())
    {
        const std::vector<Vector3f>& positions = cloth->CurrentRenderPositions();
        // The box starts at the first vertex, not at the origin, which would otherwise be enclosed
        // too. With x running from 2 to 6 the centre is 4 and the half extent 2.
        MinMaxAABB box(positions[0], positions[0]);
        const size_t count = std::min<size_t>(cloth->m_SimulationVertexCount, positions.size());
        for (size_t i = 1; i < count; ++i)
            box.Encapsulate(positions[i]);
        m_Bounds = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    }
    else
        m_Bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    MarkBoundsDirty();
    m_BoundsDirty = 0;
}

void ClothRenderer::RefreshTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    // The cloth's vertices are in world space.
    info.worldMatrix = Matrix4x4f::Identity();
    info.transformType = 0;
    info.scale = 1.0f;
    // The flag starts at 1 and ComputeBounds clears it, so the first refresh has real bounds even
    // if nothing was drawn yet. Later results reach the bounds through RenderSubset.
    if (m_BoundsDirty)
        UpdateFromCloth();
    info.worldAABB = m_Bounds;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransformComponent() : nullptr;
    // The bounds are in world space already, so the local box is derived from the world box, the
    // reverse of the usual direction.
    if (transform != nullptr)
        TransformAABBByAbsMatrix(m_Bounds, transform->WorldToLocalMatrixNoScale(), info.localAABB);
    else
        info.localAABB = m_Bounds;
    m_TransformInfoDirty = false;
}

void ClothRenderer::FillVertexBuffer(uint32_t channels)
{
    InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    const std::vector<Vector3f>& positions = cloth->CurrentRenderPositions();
    const std::vector<Vector3f>& normals = cloth->CurrentRenderNormals();
    const size_t n = positions.size();
    // Colour counts as available below whatever the cloth holds, so the array must have one entry
    // per position. Entries added by the resize are opaque white.
    if (cloth->m_Colors.size() != n)
        cloth->m_Colors.resize(n, ColorBytes{255, 255, 255, 255});
    uint32_t available = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);
    // An optional channel counts only when it has exactly one entry per position; a shorter array
    // would be read past its end in the copy loop.
    if (cloth->m_UV0.size() == n)
        available |= 1u << kShaderChannelTexCoord0;
    if (cloth->m_UV1.size() == n)
        available |= 1u << kShaderChannelTexCoord1;
    if (cloth->m_Tangents.size() == n)
        available |= 1u << kShaderChannelTangent;
    // Kept so that RenderSubset does not refill on every draw for a channel the cloth cannot give.
    m_MissingChannels = channels & ~available;
    const uint32_t used = channels & available;

    VertexBufferData layout;
    memset(&layout, 0, sizeof(layout));
    uint32_t stride = 0;
    // Offsets grow in channel order and skip unused channels, which packs each vertex tightly.
    // With position, normal, colour and the first UV set, the copy loop writes 12 + 12 + 4 + 8 =
    // 36 bytes per vertex; all six channels make 60, which fits the 8-bit stride.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((used & (1u << c)) == 0)
            continue;
        layout.channels[c].stream = 0;
        layout.channels[c].offset = (uint8_t)stride;
        layout.channels[c].format = (uint8_t)DefaultChannelFormat(c);
        layout.channels[c].dimension = (uint8_t)DefaultChannelDimension(c);
        stride += (uint32_t)VertexChannelByteSize((ShaderChannel)c);
    }
    // Never more vertices than there are positions: a reported count of 300 with 289 positions
    // gives 289.
    const uint32_t vertexCount = std::min<uint32_t>(cloth->m_RenderVertexCount, (uint32_t)n);
    layout.streams[0].channelMask = used;
    layout.streams[0].offset = 0;
    layout.streams[0].stride = (uint8_t)stride;
    // No source data is passed: the upload only sets layout and size, and the vertices are written
    // through the lock below.
    layout.data = nullptr;
    layout.dataSize = (int32_t)(stride * vertexCount);
    layout.vertexCount = (int32_t)vertexCount;
    m_VBO->AssignStreamMode(0, kVBOStreamModeKeepsData);
    m_VBO->UploadVertexData(layout);
    void* data = nullptr;
    if (!m_VBO->LockVertexStream(0, data) || data == nullptr)
        return;
    uint8_t* out = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        // Each write moves the output pointer on by its size and knows nothing of the layout
        // offsets. The order and sizes of the writes below must therefore match the channel order
        // and byte sizes used to build the layout.
        auto put = [&out](const void* value, size_t size) {
            memcpy(out, value, size);
            out += size;
        };
        if (used & (1u << kShaderChannelVertex))
            put(&positions[i], 12);
        // A vertex without a normal gets its position instead. Something of 12 bytes has to be
        // written, or all following channels would shift.
        if (used & (1u << kShaderChannelNormal))
            put(i < normals.size() ? &normals[i] : &positions[i], 12);
        if (used & (1u << kShaderChannelColor))
            put(&cloth->m_Colors[i], 4);
        if (used & (1u << kShaderChannelTexCoord0))
            put(&cloth->m_UV0[i], 8);
        if (used & (1u << kShaderChannelTexCoord1))
            put(&cloth->m_UV1[i], 8);
        if (used & (1u << kShaderChannelTangent))
            put(&cloth->m_Tangents[i], 16);
    }
    m_VBO->UnlockVertexStream(0);
    m_UploadedChannels = used;
    const std::vector<uint16_t>& indices = cloth->CurrentRenderIndices();
    const uint32_t indexCount = std::min<uint32_t>(cloth->m_RenderIndexCount, (uint32_t)indices.size());
    m_VBO->UploadIndexData(indices.data(), (int)indexCount);
    ++m_FillCount;
}

void ClothRenderer::RenderSubset(int, uint32_t channels)
{
    InteractiveCloth* cloth = FindCloth();
    if (cloth == nullptr || (cloth->m_SimulationVertexCount == 0 && cloth->m_KitVertexCount == 0) || m_VBO == nullptr)
        return;
    // Read before UpdateFromCloth, which zeroes the count. For the mask test below: wanted 1011,
    // uploaded 0011 and missing 1000 leave no bit over, so nothing is refilled.
    const bool newResults = cloth->m_KitVertexCount != 0;
    // A channel the cloth cannot supply is no reason to fill again: only a
    // wanted channel it has but the buffer lacks is.
    if ((channels & ~(m_UploadedChannels | m_MissingChannels)) != 0 || newResults || m_VBO->VertexBufferWasLost())
    {
        if (newResults)
            UpdateFromCloth();
        FillVertexBuffer(channels);
    }
    if (const MaterialPropertyBlock* block = BaseRenderer::GetPropertyBlock())
    {
        GfxPropertyBlockView view;
        view.entries = reinterpret_cast<const GfxPropertyBlockEntry*>(block->GetEntries().data());
        view.entryCount = (int)block->GetEntries().size();
        view.values = reinterpret_cast<const float*>(block->GetValues().data());
        view.valueCount = (int)block->GetValues().size();
        CurrentGfxDevice().AssignPropertyBlock(view);
    }
    // The smaller of the two counts bounds the draw, so it never runs past the render indices.
    const uint32_t indexCount = std::min<uint32_t>(cloth->m_SimulationIndexCount, cloth->m_RenderIndexCount);
    // Only channels that are both in the buffer and wanted are bound; a wanted but missing one is
    // left out.
    m_VBO->DrawSubmesh(DefaultChannelAssigns(m_UploadedChannels & channels), 0, (int)indexCount, kVBOTriangles, 0,
                       (int)cloth->m_RenderVertexCount);
}

void ClothRenderer::NotifyBecameVisible()
{
    Renderer::NotifyBecameVisible();
    // Tests the flag and not the setting, so a pause taken earlier is still lifted if
    // m_PauseWhenNotVisible was switched off in the meantime.
    if (m_PausedWhileInvisible)
    {
        m_PausedWhileInvisible = 0;
        if (InteractiveCloth* cloth = FindCloth())
            cloth->SetPausedByVisibility(false);
    }
}

void ClothRenderer::NotifyBecameInvisible()
{
    Renderer::NotifyBecameInvisible();
    // The flag keeps repeated notifications from adding a second pause that a single release would
    // not undo.
    if (m_PauseWhenNotVisible && !m_PausedWhileInvisible)
    {
        InteractiveCloth* cloth = FindCloth();
        // A cloth without simulated vertices is not paused, and the flag stays clear, so there is
        // nothing to release later.
        if (cloth == nullptr || cloth->m_SimulationVertexCount == 0)
            return;
        m_PausedWhileInvisible = 1;
        // The ID is stored because the destructor may no longer be able to find the cloth through
        // the game object.
        m_PausedClothID = cloth->GetInstanceID();
        cloth->SetPausedByVisibility(true);
    }
}

Object* ClothRenderer::Factory(MemoryLabel label, int creationMode)
{
    return ProduceObject<ClothRenderer>(label, creationMode);
}

void ClothRenderer::RegisterClass()
{
    RegisterClassWithBase(kClassClothRenderer, kClassRenderer, Renderer::RegisterClass, "ClothRenderer",
                          sizeof(ClothRenderer), Factory, false);
}

void RegisterClass_ClothRenderer()
{
    RegisterClassCallbacks(kClassClothRenderer, ClothRenderer::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ClothRenderer)
