// ParticleSystemRenderer: the renderer that draws the particles of the
// ParticleSystem on its game object and of child systems without a renderer
// of their own, as view-space quads in the device's dynamic buffer.
#pragma once

#include "runtime/gfx/GfxDevice.h"
#include "runtime/mesh/Mesh.h"
#include "runtime/particles/ParticleGeometry.h"
#include "runtime/render/BatchRenderer.h"
#include "runtime/render/Renderer.h"

#include <vector>

class ParticleSystem;

enum : ClassID
{
    kClassParticleSystemRenderer = 199
};

class ParticleSystemRenderer : public Renderer
{
public:
    enum : ClassID
    {
        kClassID = kClassParticleSystemRenderer
    };
    // Several systems share one dynamic chunk up to this many particles.
    static constexpr int kMaxParticlesPerChunk = 5333;

    ParticleSystemRenderer(MemoryLabel label, int creationMode);
    ~ParticleSystemRenderer() override;

    int DynamicClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "ParticleSystemRenderer"; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* Produce(MemoryLabel label, int creationMode);

    QORTA_DECLARE_OBJECT_SERIALIZE(ParticleSystemRenderer)

    void CheckConsistency() override;
    void RefreshLocalBounds() override;
    void RefreshSceneRegistration() override;
    void RenderSubset(int subsetIndex, uint32_t channels) override;
    float ReadCustomSortFlag() const override { return m_SortingFudge; }

    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& aabb);
    // Grows box (min, max) by the system's particles and its renderer-less children.
    void AccumulateBounds(ParticleSystem& system, MinMaxAABB& box, bool isRoot);
    // The particles this renderer draws for system and its renderer-less children.
    static void CountRenderedParticles(int& count, ParticleSystem& system, bool isRoot);
    // Draws a run of the batch renderer (particle system renderers in the
    // quad modes), packing several systems into one chunk.
    static void RenderMultiple(const BatchEntry* entries, size_t count, const ChannelAssigns& channels);

    ParticleQuadSettings GetQuadSettings() const;

    int32_t m_RenderMode = kParticleBillboard;
    int32_t m_SortMode = 0;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    PPtr<Mesh> m_Mesh[4];

private:
    static void DrawBatch(const BatchEntry* entries, int count, int total, const ChannelAssigns& channels);
    // Draws count particles; target is a place in a locked chunk, or null to
    // draw in chunks of its own.
    void RenderParticles(ParticleSystem& system, const ChannelAssigns& channels, ParticleQuadVertex* target, int count);

    AABB m_LocalAABB;
    // The draw's gathered particles and drawn copies of colours, sizes and
    // sheet frames: kept across draws, so that a frame's draw allocates
    // nothing once they have grown to the particle count.
    ParticleBuffer m_Gathered;
    std::vector<ColorRGBA32> m_RenderColors;
    std::vector<float> m_RenderSizes, m_RenderFrames;
};

void RegisterClass_ParticleSystemRenderer();

// A matrix the device holds (view, projection ...).
Matrix4x4f ReadDeviceMatrix(void (GfxDevice::*read)(float[16]) const);
// The camera as the device's projection gives it, for the view matrix view:
// orthographic when the last row is (0, 0, 0, 1); the view's width at the far
// plane; the velocity of the camera being rendered (none without one).
ParticleQuadCamera ParticleCameraFromDevice(const Matrix4x4f& view);

// Where one run of systems is cut into chunks: each entry the number of
// systems and of particles of one draw (a system above the chunk size is
// drawn alone, in chunks of its own).
struct ParticleBatch
{
    int first;
    int systems;
    int particles;
};
std::vector<ParticleBatch> PlanParticleBatches(const int* counts, int count);
// Mesh particles per chunk: a chunk takes particles while its indices are
// below 32000 and its vertices stay within 65536.
std::vector<int> PlanMeshChunks(int particles, int verticesPerMesh, int indicesPerMesh);
// Reorders particles (and render data) by sort mode 1 (distance along the
// matrix's z row), 2 (youngest first) or 3 (oldest first).
void SortParticles(const Matrix4x4f& matrix, ParticleBuffer& particles, int sortMode, ColorRGBA32* colors,
                   float* sizes, float* frames = nullptr);

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_SortMode, "m_SortMode");
    static const char* const kMeshNames[4] = { "m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3" };
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(m_Mesh[i], kMeshNames[i]);
}
