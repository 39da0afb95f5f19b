// The particle system renderer: stored settings, bounds over the system and
// its renderer-less children, chunked and batched drawing, sorting.
#include "runtime/particles/ParticleSystemRenderer.h"

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/VBO.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Material.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Both LockChunk calls pass this mask and then fill the chunk as ParticleQuadVertex, so the mask
// and that struct's layout must change together.
constexpr uint32_t kQuadChannelMask = 0x2F;
// Sort keys are integers, so distances and ages are scaled before truncation: 0.5 becomes 20000.
// Differences below 1/40000 can vanish, and magnitudes beyond about 53687 saturate.
constexpr int kSortKeyScale = 40000;

// Binds each channel whose bit is set to its default slot; a mask of 5 binds channels 0 and 2.
ChannelAssigns QuadChannelAssigns(uint32_t channelMask)
{
    ChannelAssigns assigns;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((channelMask & (1u << c)) != 0)
            assigns.Bind(ShaderChannel(c), ShaderChannelBinding::DefaultSlotForChannel(ShaderChannel(c)));
    return assigns;
}

// The cast relies on the lookup by exact class. Callers test the result for null before using it.
ParticleSystem* SystemOf(Qorta::GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<ParticleSystem*>(gameObject->FindComponentExactClass(kClassParticleSystem))
                                 : nullptr;
}

// For a child system, a non-null result means it draws itself, so the walks below leave it and
// everything under it out.
ParticleSystemRenderer* RendererOf(Qorta::GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<ParticleSystemRenderer*>(
                                       gameObject->FindComponentExactClass(kClassParticleSystemRenderer))
                                 : nullptr;
}

// Visits the renderer-less child systems below system, depth first.
template<class Visit>
void ForEachChildSystem(ParticleSystem& system, Visit visit)
{
    // Walks direct children only, and hands over those with their own renderer too: the visitors
    // make the renderer test and recurse themselves. A child without a particle system ends the
    // descent, so systems further below it are not reached.
    Transform* transform = system.GetGameObject().FindTransformComponent();
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->ChildAt(i))
            if (ParticleSystem* childSystem = SystemOf(child->GetGameObjectPtr()))
                visit(*childSystem);
}

Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r = a;
    r *= b;
    return r;
}
} // namespace

// Takes the getter as a member pointer, so the view and projection matrices are read the same way.
Matrix4x4f ReadDeviceMatrix(void (GfxDevice::*read)(float[16]) const)
{
    Matrix4x4f m;
    (CurrentGfxDevice().*read)(m.GetPtr());
    return m;
}

ParticleQuadCamera ParticleCameraFromDevice(const Matrix4x4f& view)
{
    const Matrix4x4f P = ReadDeviceMatrix(&GfxDevice::ReadProjectionMatrix);
    ParticleQuadCamera camera;
    camera.view = view;
    // A bottom row ending in 0, 1 leaves w independent of depth, which marks a projection without
    // perspective.
    camera.orthographic = P.Get(3, 3) == 1.0f && P.Get(3, 2) == 0.0f;
    if (camera.orthographic)
    {
        // Solves the depth row for the far distance: near 0 and far 100 give -0.02 and -1, and (-1
        // - 1) / -0.02 is 100. The zero tests keep a degenerate matrix from dividing by zero.
        camera.farClip = P.Get(2, 2) != 0.0f ? (P.Get(2, 3) - 1.0f) / P.Get(2, 2) : 1.0f;
        camera.widthAtFar = P.Get(0, 0) != 0.0f ? 2.0f / P.Get(0, 0) : 1.0f;
    }
    else
    {
        // The same for perspective: near 1 and far 3 give -2 and -3, and -3 / (-2 + 1) is 3. A
        // depth term of exactly -1 means an infinite far plane, for which 1000 stands in.
        camera.farClip = P.Get(2, 2) != -1.0f ? P.Get(2, 3) / (P.Get(2, 2) + 1.0f) : 1000.0f;
        camera.widthAtFar = P.Get(0, 0) != 0.0f ? 2.0f * camera.farClip / P.Get(0, 0) : 1.0f;
    }
    // The velocity the camera being rendered measured at the start of its render.
    if (const CameraRenderDriver* driver = CameraRenderDriverInstanceUnchecked())
        if (const Camera* current = driver->GetCurrentCamera())
            camera.velocity = current->GetVelocity();
    return camera;
}

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, int creationMode)
    : Renderer(kRendererParticleSystem, label, creationMode)
{
    // Out of the scene until a particle system is on the game object.
    SetEnabled(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

Object* ParticleSystemRenderer::Produce(MemoryLabel label, int creationMode)
{
    return ProduceObject<ParticleSystemRenderer>(label, creationMode);
}

void ParticleSystemRenderer::RegisterClass()
{
    RegisterClassWithBase(kClassID, kClassRenderer, Renderer::RegisterClass, "ParticleSystemRenderer",
                          sizeof(ParticleSystemRenderer), Produce, false);
}

namespace
{
// Both downcasts are unchecked, so this may be called only for a renderer that really is a
// ParticleSystemRenderer.
int RenderModeOf(const BaseRenderer& renderer)
{
    return static_cast<const ParticleSystemRenderer&>(static_cast<const Renderer&>(renderer)).m_RenderMode;
}
} // namespace

void ParticleSystemRenderer::InitializeClass()
{
    // Other code reaches this class through these function pointers. CleanupClass clears the same
    // two, so a slot added here needs its reset there.
    BatchRendererSlots& slots = Registered<BatchRendererSlots>();
    slots.ParticleSystemRenderMultiple = RenderMultiple;
    slots.ParticleSystemRenderMode = RenderModeOf;
}

void ParticleSystemRenderer::CleanupClass()
{
    BatchRendererSlots& slots = Registered<BatchRendererSlots>();
    slots.ParticleSystemRenderMultiple = nullptr;
    slots.ParticleSystemRenderMode = nullptr;
}

void RegisterClass_ParticleSystemRenderer()
{
    RegisterClassCallbacks(kClassParticleSystemRenderer, ParticleSystemRenderer::RegisterClass,
                           ParticleSystemRenderer::InitializeClass, nullptr, ParticleSystemRenderer::CleanupClass);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // There is no upper limit here, unlike the normal direction below, where 1.5 is stored as 1.
    m_MaxParticleSize = m_MaxParticleSize > 0.0f ? m_MaxParticleSize : 0.0f;
    // (written so that NaN becomes 0)
    m_NormalDirection = m_NormalDirection > 0.0f ? std::min(m_NormalDirection, 1.0f) : 0.0f;
}

// Copies the box last given to SetLocalAABB; nothing is computed from the particles here.
void ParticleSystemRenderer::RefreshLocalBounds() { m_TransformInfo.localAABB = m_LocalAABB; }

void ParticleSystemRenderer::RefreshSceneRegistration()
{
    // The base call comes last so that it sees the enabled flag set here. Without a system the
    // flag is left as it was and only the update list is left.
    if (GetGameObjectPtr() != nullptr && SystemOf(GetGameObjectPtr()) != nullptr)
    {
        SetEnabled(true);
        MarkBoundsDirty();
    }
    else
        SetInUpdateList(false);
    Renderer::RefreshSceneRegistration();
}

void ParticleSystemRenderer::SetLocalAABB(const AABB& aabb)
{
    // Stores the box before marking it dirty, since RefreshLocalBounds later reads it from this
    // member.
    m_LocalAABB = aabb;
    MarkLocalBoundsDirty();
    SetInUpdateList(true);
}

ParticleQuadSettings ParticleSystemRenderer::GetQuadSettings() const
{
    ParticleQuadSettings settings;
    settings.renderMode = m_RenderMode;
    settings.cameraVelocityScale = m_CameraVelocityScale;
    settings.velocityScale = m_VelocityScale;
    settings.lengthScale = m_LengthScale;
    settings.maxParticleSize = m_MaxParticleSize;
    settings.normalDirection = m_NormalDirection;
    return settings;
}

void ParticleSystemRenderer::AccumulateBounds(ParticleSystem& system, MinMaxAABB& box, bool isRoot)
{
    // The root is exempt from this test because it normally has a renderer: the one doing the
    // accumulating.
    if (!isRoot && RendererOf(system.GetGameObjectPtr()) != nullptr)
        return;
    const ParticleSystemRunState& state = system.GetSimulation().state;
    Vector3f lo = state.boundsMin, hi = state.boundsMax;
    if (!system.GetSimulation().settings.moveWithTransform)
    {
        // World-space particles: into the frame of the transform placing this renderer.
        Transform* transform = TransformForRendering();
        // Taken without scale, to match the unscaled local-to-world matrix used when the particles
        // are drawn.
        const Matrix4x4f worldToLocal = transform != nullptr ? transform->WorldToLocalMatrixNoScale() : Matrix4x4f::Identity();
        AABB local;
        // The box is passed as centre and half size: corners 0 and 4 on an axis give 2 and 2.
        // Under rotation the result encloses all turned corners, so it can be larger than the
        // original but never cuts it.
        TransformAABBByCorners(AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f), worldToLocal, local);
        lo = local.GetMin(), hi = local.GetMax();
    }
    // The root overwrites whatever the caller's box held, so it has to come before the children,
    // which only extend it.
    if (isRoot)
        box = MinMaxAABB(lo, hi);
    else
    {
        box.Encapsulate(lo);
        box.Encapsulate(hi);
    }
    ForEachChildSystem(system, [this, &box](ParticleSystem& child) { AccumulateBounds(child, box, false); });
}

// Adds to count without resetting it, so callers start from 0. The walk and its renderer test must
// stay the same as in GatherParticles, because this sum sizes the arrays that one fills.
void ParticleSystemRenderer::CountRenderedParticles(int& count, ParticleSystem& system, bool isRoot)
{
    if (!isRoot && RendererOf(system.GetGameObjectPtr()) != nullptr)
        return;
    count += int(system.GetParticleCount());
    ForEachChildSystem(system, [&count](ParticleSystem& child) { CountRenderedParticles(count, child, false); });
}

namespace
{
// Appends the particles of system and its renderer-less children to target
// in world space; each system colours, sizes and animates its own range
// with its own modules.
void GatherParticles(size_t& offset, ParticleBuffer& target, ColorRGBA32* colors, float* sizes, float* frames,
                     ParticleSystem& system, bool isRoot)
{
    if (!isRoot && RendererOf(system.GetGameObjectPtr()) != nullptr)
        return;
    const ParticleBuffer& source = system.GetMainBuffer();
    const size_t c = source.Count();
    target.AppendFrom(source, offset, false, false);
    if (system.GetSimulation().settings.moveWithTransform)
    {
        // Only particles that move with their emitter need converting; world-space ones are copied
        // as they are. Velocities are transformed as vectors, so the emitter's position does not
        // leak into them.
        Transform* transform = system.GetGameObject().FindTransformComponent();
        const Matrix4x4f M = transform != nullptr ? transform->LocalToWorldMatrixNoScale() : Matrix4x4f::Identity();
        for (size_t i = offset; i < offset + c; ++i)
        {
            target.position[i] = M.MultiplyPoint3(target.position[i]);
            target.velocity[i] = M.MultiplyVector3(target.velocity[i]);
            target.animatedVelocity[i] = M.MultiplyVector3(target.animatedVelocity[i]);
        }
    }
    system.GetSimulation().UpdateRenderData(target, colors, sizes, frames, offset, offset + c);
    // Advanced before the children are visited, so each system gets its own range: a root with 3
    // particles fills 0 to 2, a child with 2 fills 3 and 4, and offset ends at 5.
    offset += c;
    ForEachChildSystem(system,
                       [&](ParticleSystem& child) { GatherParticles(offset, target, colors, sizes, frames, child, false); });
}
} // namespace

void ParticleSystemRenderer::RenderParticles(ParticleSystem& system, const ChannelAssigns& channels, ParticleQuadVertex* target,
                                             int count)
{
    // Expects count to come from CountRenderedParticles for this same system. Mesh mode produces
    // no quads here.
    if (count <= 0 || m_RenderMode == kParticleMesh)
        return;
    GfxDevice& device = CurrentGfxDevice();
    const Matrix4x4f V = ReadDeviceMatrix(&GfxDevice::ReadViewMatrix);
    ParticleSimulation& sim = system.GetSimulation();
    // A count above the system's own means children contribute: 10 own particles and a count of 14
    // gather all 14. If the children are empty, the counts match and the system's buffer is used
    // directly.
    const bool gathered = sim.buffer.Count() < size_t(count);
    const size_t n = gathered ? size_t(count) : sim.buffer.Count();
    const ParticleBuffer* source = &sim.buffer;
    // Stays identity for gathered and world-space particles, whose positions are already in world
    // space.
    Matrix4x4f W = Matrix4x4f::Identity();
    // The root's module decides this for gathered children as well, and its tile counts apply to
    // the whole draw.
    const bool sheet = sim.uv.GetEnabled();
    // Without colour, size or sheet modules a system's own colours and sizes
    // are drawn; with them, and whenever children are gathered, copies.
    bool copies = false;
    auto useCopies = [&] {
        copies = true;
        m_RenderColors.resize(n);
        // Sized only with a sheet, which is why each use of the frames is guarded by the same
        // flag.
        m_RenderSizes.resize(n);
        if (sheet)
            m_RenderFrames.resize(n);
    };
    float* const noFrames = nullptr;
    if (gathered)
    {
        m_Gathered.Resize(n);
        useCopies();
        size_t offset = 0;
        GatherParticles(offset, m_Gathered, m_RenderColors.data(), m_RenderSizes.data(),
                        sheet ? m_RenderFrames.data() : noFrames, system, true);
        // The render arrays were filled while gathering, so they must be reordered along with the
        // particles. Positions are in world space, hence the view matrix alone.
        if (m_SortMode != 0)
            SortParticles(V, m_Gathered, m_SortMode, m_RenderColors.data(), m_RenderSizes.data(),
                          sheet ? m_RenderFrames.data() : noFrames);
        source = &m_Gathered;
    }
    else
    {
        if (sim.settings.moveWithTransform)
            if (Transform* transform = system.GetGameObject().FindTransformComponent())
                W = transform->LocalToWorldMatrixNoScale();
        // Reorders the system's own buffer, before any copies are made, so there are no render
        // arrays to keep in step. The positions may be local, so the key needs view times world.
        if (m_SortMode != 0)
            SortParticles(Multiply(V, W), sim.buffer, m_SortMode, nullptr, nullptr);
        if (sheet || sim.color.GetEnabled() || sim.colorBySpeed.GetEnabled() || sim.size.GetEnabled() ||
            sim.sizeBySpeed.GetEnabled())
        {
            useCopies();
            sim.UpdateRenderData(*source, m_RenderColors.data(), m_RenderSizes.data(),
                                 sheet ? m_RenderFrames.data() : noFrames, 0, n);
        }
    }
    int tilesX = 1, tilesY = 1;
    if (sheet)
        sim.uv.GetTiles(tilesX, tilesY);
    ParticleQuadContext context;
    PrepareQuadContext(context, ParticleCameraFromDevice(V), GetQuadSettings(), tilesX, tilesY, sheet);
    const Matrix4x4f MV = Multiply(V, W);
    Matrix4x4f CW;
    Matrix4x4f::InvertAffinePart(V, CW);
    // The pointers are taken after gathering and sorting, once source is final.
    ParticleRenderData data{ source->color.data(), source->size.data(), nullptr };
    if (copies)
    {
        data.colors = m_RenderColors.data();
        data.sizes = m_RenderSizes.data();
        data.frames = sheet ? m_RenderFrames.data() : nullptr;
    }
    // With a target the caller owns the locked memory, which needs room for four vertices per
    // particle, and does the unlocking and drawing itself. Nothing is drawn on this path.
    if (target != nullptr)
    {
        GenerateQuads(context, MV, CW, *source, data, target, 0, n);
        return;
    }
    const Matrix4x4f identity = Matrix4x4f::Identity();
    for (size_t first = 0; first < n;)
    {
        // The last chunk takes the remainder: five particles more than the limit give one full
        // chunk and one of five.
        const size_t k = std::min<size_t>(kMaxParticlesPerChunk, n - first);
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        DynamicVBO& vbo = device.AccessDynamicVBO();
        // A failed lock abandons the remaining particles; chunks already drawn stay. The device's
        // view matrix is still V at this point.
        if (!vbo.LockChunk(kQuadChannelMask, int(4 * k), 0, kChunkQuads, vertices, indices))
            return;
        GenerateQuads(context, MV, CW, *source, data, static_cast<ParticleQuadVertex*>(vertices), first, first + k);
        vbo.UnlockChunk(int(4 * k), 0);
        // GenerateQuads has already applied the view through MV, so the device must not apply it
        // again. It is restored after each draw because the next system reads its view from the
        // device.
        device.AssignViewMatrix(identity.GetPtr());
        vbo.DrawLastChunk(channels);
        device.AssignViewMatrix(V.GetPtr());
        first += k;
    }
}

void ParticleSystemRenderer::RenderSubset(int, uint32_t channels)
{
    // Jobs may still be stepping the particles, so they must finish before the buffers are counted
    // or read.
    ParticleSystem::WaitForUpdateJobs();
    ParticleSystem* system = SystemOf(GetGameObjectPtr());
    if (system == nullptr)
        return;
    int n = 0;
    CountRenderedParticles(n, *system, true);
    if (n > 0)
        RenderParticles(*system, QuadChannelAssigns(channels), nullptr, n);
}

// Expects total to equal the sum of the entries' particle counts. A batch that fits shares one
// locked chunk and one draw; a larger one leaves each renderer to lock and draw its own chunks.
void ParticleSystemRenderer::DrawBatch(const BatchEntry* entries, int count, int total, const ChannelAssigns& channels)
{
    GfxDevice& device = CurrentGfxDevice();
    const Matrix4x4f saved = ReadDeviceMatrix(&GfxDevice::ReadViewMatrix);
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    DynamicVBO& vbo = device.AccessDynamicVBO();
    const bool locked = total <= kMaxParticlesPerChunk &&
                        vbo.LockChunk(kQuadChannelMask, 4 * total, 0, kChunkQuads, vertices, indices);
    // The batch would have fitted but the lock failed, so the whole batch is skipped.
    if (total <= kMaxParticlesPerChunk && !locked)
        return;
    auto* target = static_cast<ParticleQuadVertex*>(vertices);
    for (int i = 0; i < count; ++i)
    {
        auto* renderer = static_cast<ParticleSystemRenderer*>(entries[i].renderer);
        ParticleSystem* system = SystemOf(renderer->GetGameObjectPtr());
        if (system == nullptr)
            continue;
        int n = 0;
        // Counted again rather than passed in; particles must not change after RenderMultiple
        // planned the batch, or the writes would no longer match the locked size.
        CountRenderedParticles(n, *system, true);
        if (n <= 0)
            continue;
        // The view matrix must still be in place here, since RenderParticles reads it from the
        // device. It is replaced only after all entries are written.
        renderer->RenderParticles(*system, channels, locked ? target : nullptr, n);
        if (locked)
            target += 4 * n;
    }
    // The renderers have already drawn themselves and restored the view.
    if (!locked)
        return;
    vbo.UnlockChunk(4 * total, 0);
    device.AssignViewMatrix(Matrix4x4f::Identity().GetPtr());
    vbo.DrawLastChunk(channels);
    // A single system does not count as batched. Each quad is two triangles and four vertices, so
    // 10 particles from 3 systems report 20, 40 and 3.
    if (count >= 2)
        device.CountBatchedDraw(2 * total, 4 * total, count);
    device.AssignViewMatrix(saved.GetPtr());
}

// Groups neighbouring entries greedily, keeping their order. If the limit were 100, counts of 60,
// 30, 20, 150 and 5 would give batches of 90, 20, 150 and 5 particles, the first holding two
// systems.
std::vector<ParticleBatch> PlanParticleBatches(const int* counts, int count)
{
    std::vector<ParticleBatch> batches;
    int start = 0, total = 0;
    for (int i = 0; i < count;)
    {
        const int n = counts[i];
        if (total + n <= ParticleSystemRenderer::kMaxParticlesPerChunk)
        {
            total += n;
            ++i;
        }
        else if (total > 0)
        {
            // Closes the batch without advancing i, so the entry that did not fit is tried again
            // against an empty one.
            batches.push_back(ParticleBatch{ start, i - start, total });
            total = 0;
            start = i;
        }
        else
        {
            // An entry over the limit by itself goes alone, and DrawBatch then lets it split into
            // chunks. Empty entries just before it end up in no batch.
            batches.push_back(ParticleBatch{ i, 1, n });
            start = ++i;
        }
    }
    // Trailing entries that hold no particles produce no batch.
    if (start < count && total > 0)
        batches.push_back(ParticleBatch{ start, count - start, total });
    return batches;
}

void ParticleSystemRenderer::RenderMultiple(const BatchEntry* entries, size_t count, const ChannelAssigns& channels)
{
    ParticleSystem::WaitForUpdateJobs();
    std::vector<int> counts(count, 0);
    // Entries without a particle system keep a count of 0, and DrawBatch skips them in the same
    // way.
    for (size_t i = 0; i < count; ++i)
        if (ParticleSystem* system = SystemOf(entries[i].renderer->GetGameObjectPtr()))
            CountRenderedParticles(counts[i], *system, true);
    for (const ParticleBatch& batch : PlanParticleBatches(counts.data(), int(count)))
        DrawBatch(entries + batch.first, batch.systems, batch.particles, channels);
}

// Splits particles into draws by mesh size. With 24 vertices and 36 indices per mesh, 1000
// particles give chunks of 889 and 111. No particles give an empty list.
std::vector<int> PlanMeshChunks(int particles, int verticesPerMesh, int indicesPerMesh)
{
    std::vector<int> chunks;
    for (int drawn = 0; drawn < particles;)
    {
        int taken = 0, vertices = 0, indices = 0;
        // The first mesh is taken whatever its size, otherwise an oversized mesh would loop
        // forever. The index limit is tested before adding, so a chunk can pass 32000 by part of a
        // mesh; the vertex limit is tested with the mesh included, keeping vertices within reach
        // of 16-bit indices.
        while (drawn + taken < particles &&
               (taken == 0 || (indices < 32000 && vertices + verticesPerMesh <= 65536)))
        {
            vertices += verticesPerMesh;
            indices += indicesPerMesh;
            ++taken;
        }
        chunks.push_back(taken);
        drawn += taken;
    }
    return chunks;
}

void SortParticles(const Matrix4x4f& matrix, ParticleBuffer& particles, int sortMode, ColorRGBA32* colors, float* sizes,
                   float* frames)
{
    struct Entry
    {
        int32_t index, key;
    };
    const size_t n = particles.Count();
    std::vector<Entry> entries(n);
    for (size_t i = 0; i < n; ++i)
    {
        float key = 0.0f;
        if (sortMode == 1)
        {
            const Vector3f& p = particles.position[i];
            // Depth along the view axis. The translation is left out because it would add the same
            // amount to every particle. With the camera looking down negative z, the farthest
            // particle has the smallest key and is drawn first.
            key = (matrix.Get(2, 0) * p.x + matrix.Get(2, 1) * p.y + matrix.Get(2, 2) * p.z) * kSortKeyScale;
        }
        else
        {
            const float age = particles.startLifetime[i] - particles.lifetime[i];
            // Ages 2 and 0.5 give 80000 and 20000, youngest first; mode 3 negates them, so the
            // oldest comes first.
            key = age * (sortMode == 3 ? -kSortKeyScale : kSortKeyScale);
        }
        // Truncated toward zero, saturated at the 32-bit range (NaN sorts as 0).
        const float limit = 2147483520.0f; // the largest float below 2^31
        // NaN and range are handled before the cast because converting such a float to an integer
        // is undefined.
        entries[i] = Entry{ int32_t(i), key != key ? 0 : int32_t(std::clamp(key, -limit, limit)) };
    }
    // The sort is not stable, so particles with equal keys may change places.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // Entry p's key becomes the destination of the particle now at p.
    std::vector<Entry> byIndex(n);
    // Inverts the sorted order: keys 30, 10, 20 sort as particles 1, 2, 0, so particle 0 is bound
    // for slot 2, particle 1 for slot 0 and particle 2 for slot 1.
    for (size_t k = 0; k < n; ++k)
        byIndex[size_t(entries[k].index)] = Entry{ entries[k].index, int32_t(k) };
    // Applies the order in place by following cycles. Each swap puts one particle in its final
    // slot, so the loop ends after fewer than n swaps.
    for (size_t i = 0; i < n; ++i)
        while (byIndex[i].key != int32_t(i))
        {
            // Read before the swap, which overwrites this entry with the one from slot a.
            const size_t a = size_t(byIndex[i].key);
            std::swap(byIndex[i], byIndex[a]);
            particles.SwapParticles(i, a);
            // The optional arrays run parallel to the particles, so each one given must make the
            // same swap or colours, sizes and frames would land on the wrong particles.
            if (colors != nullptr)
                std::swap(colors[i], colors[a]);
            if (sizes != nullptr)
                std::swap(sizes[i], sizes[a]);
            if (frames != nullptr)
                std::swap(frames[i], frames[a]);
        }
}
