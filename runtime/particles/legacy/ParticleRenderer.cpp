// The legacy particle renderer: its sheet, its place in the renderer scene,
// its bounds from the emitter's box and the quads of one draw.
#include "runtime/particles/legacy/ParticleRenderer.h"

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/particles/ParticleSystemRenderer.h"
#include "runtime/particles/legacy/LegacyComponents.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/MaterialPropertyBlock.h"

#include <algorithm>
#include <cstdint>

namespace
{
// RenderSubset locks its vertex chunk with this mask and BuildLegacyQuads then writes the memory
// as LegacyQuadVertex, so the mask and that 36-byte struct have to change together.
constexpr uint32_t kLegacyQuadChannelMask = 0xF;

// Looks the emitter up afresh on each call, so no pointer is kept that could outlive the
// component. Null without a game object, and callers test for null before use.
ParticleEmitter* EmitterOf(Qorta::GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<ParticleEmitter*>(gameObject->FindComponentDerivedFrom(kClassParticleEmitter))
                                 : nullptr;
}

// Binds each channel whose bit is set to its default slot: a mask of 0x5 binds channels 0 and 2
// and leaves the others as ChannelAssigns constructs them.
ChannelAssigns LegacyQuadChannels(uint32_t channelMask)
{
    ChannelAssigns assigns;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((channelMask & (1u << c)) != 0)
            assigns.Bind(ShaderChannel(c), ShaderChannelBinding::DefaultSlotForChannel(ShaderChannel(c)));
    return assigns;
}
} // namespace

ParticleRenderer::ParticleRenderer(MemoryLabel label, int creationMode) : Renderer(kRendererParticle, label, creationMode)
{
    // Nothing to draw until the emitter holds particles (the internal flag:
    // the user's enabled flag stays the stored one).
    SetRenderable(false);
}

ParticleRenderer::~ParticleRenderer() = default;

Object* ParticleRenderer::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<ParticleRenderer>(label, creationMode);
}

void ParticleRenderer::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassRenderer, Renderer::RegisterClass, "ParticleRenderer", sizeof(ParticleRenderer),
                          Produce, false);
}

void RegisterClass_ParticleRenderer()
{
    RegisterClassCallbacks(kClassParticleRenderer, ParticleRenderer::RegisterClass, nullptr, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

void ParticleRenderer::ResetToDefaults()
{
    settings = LegacyQuadSettings();
    m_XTile = m_YTile = 1;
}

void ParticleRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // Written as a comparison so that NaN, which fails it, becomes 0 just as a negative size does.
    settings.maxParticleSize = settings.maxParticleSize > 0.0f ? settings.maxParticleSize : 0.0f;
    m_XTile = m_XTile <= 1 ? 1 : m_XTile;
    m_YTile = m_YTile <= 1 ? 1 : m_YTile;
    settings.cycles = settings.cycles > 0.0f ? settings.cycles : 0.0f;
}

void ParticleRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    // The tile list is derived from the two counts, which a load may have changed.
    RebuildUVTiles();
}

// Replaces the whole list, including rectangles given through SetUvTiles. A 1 x 1 sheet leaves it
// empty.
void ParticleRenderer::RebuildUVTiles() { m_Tiles = BuildLegacyUVTiles(m_XTile, m_YTile); }

void ParticleRenderer::SetUVAnimationXTile(int n)
{
    // Clamping comes before the comparison: asking for 0 when the count is already 1 changes
    // nothing and keeps rectangles set through SetUvTiles.
    n = std::max(n, 1);
    if (n != m_XTile)
    {
        m_XTile = n;
        RebuildUVTiles();
    }
}

void ParticleRenderer::SetUVAnimationYTile(int n)
{
    n = std::max(n, 1);
    if (n != m_YTile)
    {
        m_YTile = n;
        RebuildUVTiles();
    }
}

void ParticleRenderer::SetUVAnimationCycles(float cycles) { settings.cycles = cycles > 0.0f ? cycles : 0.0f; }

// Replaces the tiles without touching the tile counts, so the next rebuild discards them. The list
// is cleared before the copy, so rects must not point into m_Tiles. Refused input leaves the list
// empty.
void ParticleRenderer::SetUvTiles(const Rectf* rects, int n)
{
    m_Tiles.clear();
    // Widened to 64 bits before multiplying, so the product cannot wrap: the largest n accepted is
    // 268435455, which gives 4294967280.
    if (n <= 0 || rects == nullptr || int64_t(n) * 16 > int64_t(UINT32_MAX))
        return;
    m_Tiles.assign(rects, rects + n);
}

void ParticleRenderer::RefreshSceneRegistration()
{
    if (ParticleEmitter* emitter = EmitterOf(GetGameObjectPtr()))
    {
        // Particles move without the transform changing, so both boxes are marked stale whenever
        // there are any. The flag and the marks are set before the base call, which then works
        // from the current state.
        const bool holds = emitter->GetParticleCount() > 0;
        SetRenderable(holds);
        if (holds)
        {
            MarkBoundsDirty();
            MarkLocalBoundsDirty();
        }
    }
    else
        SetInUpdateList(false);
    Renderer::RefreshSceneRegistration();
}

void ParticleRenderer::RefreshLocalBounds()
{
    ParticleEmitter* emitter = EmitterOf(GetGameObjectPtr());
    if (emitter == nullptr || emitter->GetParticleCount() == 0)
    {
        m_TransformInfo.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    const MinMaxAABB box = LegacyRendererBounds(emitter->Core().info, emitter->Core().particles, settings);
    // AABB takes a centre and half sizes: a box from (0, 0, 0) to (4, 2, 2) becomes centre (2, 1,
    // 1) with extents (2, 1, 1).
    AABB local((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    if (emitter->Core().info.useWorldSpace)
        if (Transform* transform = TransformForRendering())
        {
            // World particles in the transform's frame without its scale (a
            // scale of 0 has no inverse); RefreshTransformInfo keeps the
            // world box itself.
            Vector3f position;
            Quaternionf rotation;
            transform->WorldPositionAndRotation(position, rotation);
            AABB world = local;
            TransformAABBByCorners(world, Matrix4x4f::FromInverseRotationTranslation(position, rotation), local);
        }
    m_TransformInfo.localAABB = local;
}

void ParticleRenderer::RefreshTransformInfo()
{
    // The base runs first because its world box stands for local particles and for an empty or
    // absent emitter; only world particles overwrite it below.
    Renderer::RefreshTransformInfo();
    // World particles neither turn nor scale with their transform: their
    // box is the world box as it is, not the local box taken back through
    // the world matrix (which would grow it under a turn and flatten it
    // under a zero scale).
    ParticleEmitter* emitter = EmitterOf(GetGameObjectPtr());
    if (emitter == nullptr || emitter->GetParticleCount() == 0 || !emitter->Core().info.useWorldSpace)
        return;
    const MinMaxAABB box = LegacyRendererBounds(emitter->Core().info, emitter->Core().particles, settings);
    m_TransformInfo.worldAABB = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
}

// Draws all the emitter's particles whatever the subset index. The quads are built on the CPU in
// view space, so the device's view matrix is swapped for identity during the draw and put back
// afterwards.
void ParticleRenderer::RenderSubset(int, uint32_t channels)
{
    ParticleEmitter* emitter = EmitterOf(GetGameObjectPtr());
    if (emitter == nullptr || emitter->GetParticleCount() == 0)
        return;
    LegacyParticleArray& particles = emitter->Particles();
    GfxDevice& device = CurrentGfxDevice();
    const Matrix4x4f view = ReadDeviceMatrix(&GfxDevice::ReadViewMatrix);
    const ParticleQuadCamera deviceCamera = ParticleCameraFromDevice(view);
    LegacyQuadCamera camera;
    camera.orthographic = deviceCamera.orthographic;
    camera.farClip = deviceCamera.farClip;
    camera.widthAtFar = deviceCamera.widthAtFar;
    // The camera looks along its +z: the view's third row with its sign turned.
    camera.forward = Vector3f(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2));
    camera.M = view;
    camera.velocity = deviceCamera.velocity;
    // Local particles stretch by the camera's velocity in their own frame.
    if (!emitter->Core().info.useWorldSpace)
        if (Transform* transform = TransformForRendering())
        {
            // The view stays on the left, so a particle goes from local to world space first and
            // then into view space.
            camera.M *= transform->LocalToWorldMatrixNoScale();
            camera.velocity = transform->InverseTransformDirection(deviceCamera.velocity);
        }
    // Quads are written in array order, so sorting has to come before building. It reorders the
    // emitter's own array, and the key buffer is shared by all renderers, so sorted draws must not
    // overlap.
    if (settings.renderMode == 2)
    {
        static std::vector<float> sortKeys;
        SortLegacyParticles(particles, camera.M, sortKeys);
    }
    const size_t n = particles.size();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    DynamicVBO& vbo = device.AccessDynamicVBO();
    // Four vertices per particle and no indices requested: at the limit of 16250 particles that is
    // 65000 vertices, still within 16-bit range. A failed lock returns before any device state has
    // changed.
    if (!vbo.LockChunk(kLegacyQuadChannelMask, int(4 * n), 0, kChunkQuads, vertices, indices))
        return;
    BuildLegacyQuads(particles.data(), n, settings, camera, m_Tiles, static_cast<LegacyQuadVertex*>(vertices));
    vbo.UnlockChunk(int(4 * n), 0);
    // The vertices already include the view transform; leaving the matrix in place would apply it
    // twice.
    device.AssignViewMatrix(Matrix4x4f::Identity().GetPtr());
    if (const MaterialPropertyBlock* block = BaseRenderer::GetPropertyBlock())
    {
        // The view holds pointers into the block's arrays rather than copies, so the block must
        // stay unchanged until it is assigned.
        GfxPropertyBlockView blockView;
        blockView.entries = reinterpret_cast<const GfxPropertyBlockEntry*>(block->GetEntries().data());
        blockView.entryCount = (int)block->GetEntries().size();
        blockView.values = reinterpret_cast<const float*>(block->GetValues().data());
        blockView.valueCount = (int)block->GetValues().size();
        device.AssignPropertyBlock(blockView);
    }
    vbo.DrawLastChunk(LegacyQuadChannels(channels));
    // Later draws on this device expect the camera's matrix, so any new exit added after the swap
    // has to restore it too.
    device.AssignViewMatrix(view.GetPtr());
}
