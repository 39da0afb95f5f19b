// The particle renderer: stored form and clamps, batches and chunks, sorting,
// and bounds over renderer-less children.
#include "runtime/gfx/tests/RecordingGfxDevice.h"
#include "runtime/particles/tests/ParticleSceneFixture.h"
#include "runtime/serialize/ObjectMemoryCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// The serialised bytes are binary, so the string is built from pointer and length; a zero byte in
// the middle doesn't end it.
std::string WriteRendererBytes(Object& object)
{
    DynamicArray<UInt8> written;
    WriteObjectToMemory(object, written, kTransferInMemoryCopy);
    return std::string(reinterpret_cast<const char*>(written.data()), written.size());
}
} // namespace

// Values written straight to the source's fields go through the stored bytes into a second
// renderer. In-range ones arrive unchanged, while -1 for the particle size becomes 0 and 1.5 for
// the normal direction becomes 1.
TEST_F(ParticleSceneTest, RendererStoredFormAndClamps)
{
    ParticleSystemRenderer* renderer = nullptr;
    NewDrawnSystem("source", &renderer);
    renderer->m_RenderMode = 1;
    renderer->m_SortMode = 2;
    renderer->m_MaxParticleSize = -1.0f;
    renderer->m_NormalDirection = 1.5f;
    renderer->m_SortingFudge = 2.5f;
    ParticleSystemRenderer* copy = nullptr;
    NewDrawnSystem("copy", &copy);
    // Captures by reference and serialises anew on each call, so changes made to the source after
    // the first load reach the copy on the next one. CheckConsistency runs after the read, since
    // it has to see the loaded values.
    auto load = [&] {
        DynamicArray<UInt8> data;
        const std::string stored = WriteRendererBytes(*renderer);
        data.assign(stored.begin(), stored.end());
        ReadObjectFromMemory(*copy, data, kTransferInMemoryCopy);
        copy->CheckConsistency();
    };
    load();
    EXPECT_EQ(copy->m_RenderMode, 1);
    EXPECT_EQ(copy->m_SortMode, 2);
    EXPECT_EQ(copy->m_MaxParticleSize, 0.0f);
    EXPECT_EQ(copy->m_NormalDirection, 1.0f);
    EXPECT_EQ(copy->ReadCustomSortFlag(), 2.5f);

    // Values that are no numbers load as the low ends.
    renderer->m_MaxParticleSize = std::nanf("");
    // A comparison with NaN is false, so a clamp that only asks whether a value is below the low
    // end or above the high end would let it through. The copy holds 1 here from the first load,
    // so reading 0 afterwards shows that the NaN was replaced.
    renderer->m_NormalDirection = std::nanf("");
    load();
    EXPECT_EQ(copy->m_MaxParticleSize, 0.0f);
    EXPECT_EQ(copy->m_NormalDirection, 0.0f);
}

// Neighbouring systems join a batch while their sum fits: 2000 + 2000 gives 4000, and a third 2000
// starts the next. A system too big to share stays whole as its own batch and splits the small
// ones around it, and an empty system adds no batch of its own.
TEST(ParticleBatchTests, RunsAreCutIntoChunks)
{
    struct Case
    {
        // Particles per system, in drawing order; the plan joins neighbours only and doesn't
        // reorder them.
        std::vector<int> counts;
        std::vector<int> particles;
    };
    const Case cases[] = {
        { { 2000, 2000, 2000 }, { 4000, 2000 } },
        { { 6000 }, { 6000 } },
        { { 100, 6000, 100 }, { 100, 6000, 100 } },
        { { 0, 5333 }, { 5333 } },
    };
    for (const Case& test : cases)
    {
        std::vector<int> particles;
        for (const ParticleBatch& batch : PlanParticleBatches(test.counts.data(), int(test.counts.size())))
            particles.push_back(batch.particles);
        EXPECT_EQ(particles, test.particles) << test.counts.size();
    }
    // 218 * 300 = 65400 still fits in 16 bits, a 219th would reach 65700; the remaining 300 - 218
    // = 82 form the second chunk.
    EXPECT_EQ(PlanMeshChunks(300, 300, 60), (std::vector<int>{ 218, 82 }));
    // Raising only the last argument from 60 to 300 cuts the first chunk from 218 to 107, so a
    // second limit applies here before the 16-bit one.
    EXPECT_EQ(PlanMeshChunks(300, 300, 300).front(), 107);
}

// Mode 2 puts the youngest particle first, mode 3 the oldest, and mode 1 orders by position under
// the given matrix.
TEST(ParticleBatchTests, SortModes)
{
    struct Case
    {
        int mode;
        std::vector<float> expectedAges;
    };
    const Case cases[] = { { 2, { 0.1f, 0.3f, 0.5f } }, { 3, { 0.5f, 0.3f, 0.1f } } };
    for (const Case& test : cases)
    {
        ParticleBuffer buffer;
        buffer.Resize(3);
        const float ages[] = { 0.5f, 0.1f, 0.3f };
        ColorRGBA32 colors[3];
        for (int i = 0; i < 3; ++i)
        {
            buffer.startLifetime[size_t(i)] = 1.0f;
            // The buffer stores the life that remains, so with a start lifetime of 1 an age of 0.3
            // is stored as 0.7.
            buffer.lifetime[size_t(i)] = 1.0f - ages[i];
            // Tags each colour with its particle's age in tenths (0.5, 0.1, 0.3 give 5, 1, 3), so
            // a colour array left in its old order would show up below.
            colors[i] = ColorRGBA32(uint8_t(ages[i] * 10.0f + 0.5f), 0, 0, 0);
        }
        SortParticles(Matrix4x4f::Identity(), buffer, test.mode, colors, nullptr);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(buffer.startLifetime[size_t(i)] - buffer.lifetime[size_t(i)], test.expectedAges[size_t(i)], 1e-6f);
            EXPECT_EQ(colors[i].r, uint8_t(test.expectedAges[size_t(i)] * 10.0f + 0.5f)); // render data follows
        }
    }
    // By distance: the farther particle (z = -10) is drawn first.
    ParticleBuffer buffer;
    buffer.Resize(2);
    buffer.position[0] = Vector3f(0, 0, -2);
    buffer.position[1] = Vector3f(0, 0, -10);
    SortParticles(Matrix4x4f::Identity(), buffer, 1, nullptr, nullptr);
    EXPECT_EQ(buffer.position[0].z, -10.0f);
    // Keys beyond the 32-bit range saturate instead of wrapping around.
    buffer.position[0] = Vector3f(0, 0, 1e5f);
    // Both positions are set afresh, so the order left by the previous sort doesn't matter. A
    // wrapped key could turn negative and put the 1e5 particle first; a saturated one keeps it
    // behind z = 1.
    buffer.position[1] = Vector3f(0, 0, 1.0f);
    SortParticles(Matrix4x4f::Identity(), buffer, 1, nullptr, nullptr);
    EXPECT_EQ(buffer.position[0].z, 1.0f);
}

// A parent's renderer answers for itself and for children without a renderer, in its bounds as
// well as in its particle count. A child with its own renderer is left to that one.
TEST_F(ParticleSceneTest, BoundsTakeRendererlessChildren)
{
    ParticleSystemRenderer* rootRenderer = nullptr;
    ParticleSystem* root = NewDrawnSystem("root", &rootRenderer);
    Transform* rootTransform = TransformOf(&root->GetGameObject());
    ParticleSystem* child = NewDrawnSystem("child", nullptr, rootTransform);
    ParticleSystemRenderer* ownRenderer = nullptr;
    ParticleSystem* drawnChild = NewDrawnSystem("drawn child", &ownRenderer, rootTransform);
    root->GetSimulation().state.boundsMin = Vector3f(-1, -1, -1);
    root->GetSimulation().state.boundsMax = Vector3f(1, 1, 1);
    child->GetSimulation().state.boundsMin = Vector3f(0, 0, 0);
    child->GetSimulation().state.boundsMax = Vector3f(5, 1, 1);
    // Far larger than the other boxes, so taking this child in by mistake would push the maximum
    // to 50 instead of the 5 that comes from the renderer-less child.
    drawnChild->GetSimulation().state.boundsMax = Vector3f(50, 50, 50);
    MinMaxAABB box;
    rootRenderer->AccumulateBounds(*root, box, true);
    EXPECT_EQ(box.m_Min, Vector3f(-1, -1, -1));
    EXPECT_EQ(box.m_Max, Vector3f(5, 1, 1));

    AddParticle(*root, Vector3f(0, 0, 0), 1.0f, ColorRGBA32(255, 255, 255, 255));
    AddParticle(*child, Vector3f(0, 0, 0), 1.0f, ColorRGBA32(255, 255, 255, 255));
    AddParticle(*drawnChild, Vector3f(0, 0, 0), 1.0f, ColorRGBA32(255, 255, 255, 255));
    // The count is passed in and added to, so it has to start at zero. Three particles exist, and
    // the one in the drawn child is not counted.
    int count = 0;
    ParticleSystemRenderer::CountRenderedParticles(count, *root, true);
    EXPECT_EQ(count, 2);
}

// Runs the batch plan through to the recorded draws: small systems share a draw, and a system
// above the chunk size is drawn in several pieces.
TEST_F(ParticleSceneTest, SystemsShareChunksAndLargeOnesDrawAlone)
{
    // The class set-up fills the batch renderer's particle entry.
    ASSERT_EQ(Registered<BatchRendererSlots>().ParticleSystemRenderMultiple, &ParticleSystemRenderer::RenderMultiple);
    RecordingGfxDevice& device = *QORTA_NEW(RecordingGfxDevice, kMemGfxDevice)();
    SetCurrentGfxDevice(&device);
    ParticleSystemRenderer* renderers[3] = {};
    const int counts[3] = { 2000, 2000, 2000 };
    for (int s = 0; s < 3; ++s)
    {
        ParticleSystem* system = NewDrawnSystem("system", &renderers[s]);
        for (int i = 0; i < counts[s]; ++i)
            AddParticle(*system, Vector3f(0, 0, -5), 0.1f, ColorRGBA32(1, 2, 3, 4));
    }
    // Refers into the device, so it is read only before the current device is reset at the end.
    RecordingDynamicVBO& vbo = device.dynamicVBO;
    ChannelAssigns channels;
    BatchEntry entries[3];
    for (int s = 0; s < 3; ++s)
        entries[s].renderer = renderers[s];
    ParticleSystemRenderer::RenderMultiple(entries, 3, channels);
    EXPECT_EQ(vbo.draws, 2);
    // Holds the vertices of the last unlock, not a total: the first draw took 4000 particles, the
    // second the third system's 2000 with four corners each.
    EXPECT_EQ(vbo.unlockedVertices, 4 * 2000);

    ParticleSystemRenderer* big = nullptr;
    ParticleSystem* system = NewDrawnSystem("big", &big);
    for (int i = 0; i < 6000; ++i)
        AddParticle(*system, Vector3f(0, 0, -5), 0.1f, ColorRGBA32(1, 2, 3, 4));
    // Only one entry is passed this time, so the two left over from the first call are not drawn.
    entries[0].renderer = big;
    ParticleSystemRenderer::RenderMultiple(entries, 1, channels);
    // The draw counter runs on from the 2 above. The 6000 particles are cut into 5333 and 667,
    // which adds two draws, and the last unlock covers the 667.
    EXPECT_EQ(vbo.draws, 4);
    EXPECT_EQ(vbo.unlockedVertices, 4 * 667);
    SetCurrentGfxDevice(nullptr);
}

// The quads carry what the render modules made of the particle: the sheet
// frame's tile in the texture coordinates and the tinted colour, while the
// particle itself keeps its own colour.
TEST_F(ParticleSceneTest, QuadsTakeTheSheetTileAndTheTint)
{
    RecordingGfxDevice& device = *QORTA_NEW(RecordingGfxDevice, kMemGfxDevice)();
    SetCurrentGfxDevice(&device);
    ParticleSystemRenderer* renderer = nullptr;
    ParticleSystem* system = NewDrawnSystem("sheet", &renderer);
    AddParticle(*system, Vector3f(0, 0, -5), 1.0f, ColorRGBA32(200, 100, 50, 255));
    ParticleSimulation& sim = system->GetSimulation();
    sim.uv.SetEnabled(true);
    sim.uv.tilesX = 4;
    sim.uv.tilesY = 4;
    sim.uv.frameOverTime.SetScalar(0.5f); // tile 8: column 0, row 2 from the top
    sim.color.SetEnabled(true);
    // The tint multiplies by (channel + 1) / 256: red 200 * 256 >> 8 = 200, green 100 * 128 >> 8 =
    // 50, blue 50 * 1 >> 8 = 0.
    sim.color.gradient.maxColor = ColorRGBA32(255, 127, 0, 255);
    BatchEntry entry;
    entry.renderer = renderer;
    ParticleSystemRenderer::RenderMultiple(&entry, 1, ChannelAssigns());
    ASSERT_EQ(device.dynamicVBO.unlockedVertices, 4);
    const auto* quad = reinterpret_cast<const ParticleQuadVertex*>(device.dynamicVBO.vertices.data());
    // Each minimum starts at 1 and each maximum at 0, the opposite ends of the texture range, so
    // the corners replace them. This way the test needs no fixed corner order.
    float uMin = 1, uMax = 0, vMin = 1, vMax = 0;
    for (int k = 0; k < 4; ++k)
    {
        const ParticleQuadVertex& corner = quad[k];
        uMin = std::min(uMin, corner.uv.x), uMax = std::max(uMax, corner.uv.x);
        vMin = std::min(vMin, corner.uv.y), vMax = std::max(vMax, corner.uv.y);
        EXPECT_EQ(corner.color.GetUInt32(), ColorRGBA32(200, 128 * 100 >> 8, 0, 255).GetUInt32());
    }
    EXPECT_FLOAT_EQ(uMin, 0.0f);
    EXPECT_FLOAT_EQ(uMax, 0.25f);
    // v grows upwards while rows count from the top: row 2 of 4 spans 1 - 3/4 = 0.25 to 1 - 2/4 =
    // 0.5.
    EXPECT_FLOAT_EQ(vMin, 0.25f);
    EXPECT_FLOAT_EQ(vMax, 0.5f);
    EXPECT_EQ(sim.buffer.color[0].GetUInt32(), ColorRGBA32(200, 100, 50, 255).GetUInt32());
    SetCurrentGfxDevice(nullptr);
}

// A renderer-less child is drawn by its parent's renderer but coloured and
// sized by its own modules, not by the parent's.
TEST_F(ParticleSceneTest, GatheredChildrenTakeTheirOwnColourAndSize)
{
    RecordingGfxDevice& device = *QORTA_NEW(RecordingGfxDevice, kMemGfxDevice)();
    SetCurrentGfxDevice(&device);
    ParticleSystemRenderer* renderer = nullptr;
    ParticleSystem* root = NewDrawnSystem("root", &renderer);
    ParticleSystem* child = NewDrawnSystem("child", nullptr, TransformOf(&root->GetGameObject()));
    AddParticle(*root, Vector3f(-1, 0, -5), 1.0f, ColorRGBA32(200, 100, 50, 255));
    AddParticle(*child, Vector3f(1, 0, -5), 1.0f, ColorRGBA32(200, 100, 50, 255));
    ParticleSimulation& sim = root->GetSimulation();
    sim.color.SetEnabled(true);
    sim.color.gradient.maxColor = ColorRGBA32(127, 127, 127, 255); // halves each channel
    child->GetSimulation().size.SetEnabled(true);
    child->GetSimulation().size.curve.SetScalar(0.5f);
    BatchEntry entry;
    entry.renderer = renderer;
    ParticleSystemRenderer::RenderMultiple(&entry, 1, ChannelAssigns());
    // Two quads of four vertices in one buffer: the root's particle takes vertices 0 to 3, the
    // child's 4 to 7.
    ASSERT_EQ(device.dynamicVBO.unlockedVertices, 8);
    const auto* quad = reinterpret_cast<const ParticleQuadVertex*>(device.dynamicVBO.vertices.data());
    // 127 multiplies by 128 / 256, so 200, 100, 50 become 100, 50, 25; the child's quad below
    // keeps the full values because its own colour module is not enabled.
    EXPECT_EQ(quad[0].color.GetUInt32(), ColorRGBA32(100, 50, 25, 255).GetUInt32());
    EXPECT_EQ(quad[4].color.GetUInt32(), ColorRGBA32(200, 100, 50, 255).GetUInt32());
    // Both particles have size 1 and the same depth, so the ratio of the widths comes from the
    // child's size factor of 0.5 alone.
    const float rootWidth = std::fabs(quad[1].position.x - quad[0].position.x);
    const float childWidth = std::fabs(quad[5].position.x - quad[4].position.x);
    EXPECT_NEAR(childWidth, 0.5f * rootWidth, 1e-5f);
    SetCurrentGfxDevice(nullptr);
}
