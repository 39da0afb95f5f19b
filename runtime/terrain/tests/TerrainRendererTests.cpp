// The patch quad tree: level of detail, neighbour levels and stitching,
// buffer reuse and the patch renderers queued per material pass.
#include "runtime/terrain/TerrainRenderer.h"

#include "runtime/mesh/MeshDrawing.h"
#include "runtime/render/RendererScene.h"
#include "runtime/terrain/TerrainIndexStrips.h"
#include "runtime/terrain/tests/TerrainTestFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Uniform in [0, 1).
struct Rand
{
    // A fixed seed repeats the same camera path on every run, so a frame number in a failure
    // message can be reached again.
    explicit Rand(unsigned seed) : engine(seed) {}
    float GetFloat() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine); }
    std::mt19937 engine;
};

// A buffer that counts what is uploaded into it.
class CountingVBO : public RecordingVBO
{
public:
    // Only counts and keeps the vertex total; unlike the index upload below, nothing is passed on
    // to the recording base.
    void UploadVertexData(const VertexBufferData& data) override
    {
        ++vertexUploads;
        vertexCount = data.vertexCount;
    }
    void UploadIndexData(const uint16_t* indices, int count) override
    {
        ++indexUploads;
        RecordingVBO::UploadIndexData(indices, count);
    }
    int vertexUploads = 0;
    int indexUploads = 0;
    int vertexCount = 0;
};

// Hands out counting buffers and keeps running totals. The count of buffers made never goes down,
// so an unchanged total across frames proves that no new buffer was needed, even if some were
// released meanwhile.
class CountingDevice : public RecordingGfxDevice
{
public:
    VBO* MakeVBO() override
    {
        ++made;
        CountingVBO* vbo = QORTA_NEW(CountingVBO, kMemGfxDevice)();
        LinkVBO(*vbo);
        return vbo;
    }
    void ReleaseVBO(VBO* vbo) override
    {
        // A null release is ignored and not counted.
        if (vbo == nullptr)
            return;
        ++released;
        UnlinkVBO(*vbo);
        QORTA_DELETE(vbo, kMemGfxDevice);
    }
    int made = 0;
    int released = 0;
};

// Drives whole frames of one or more terrain renderers on the counting device. Frame runs the
// level choice, the neighbour pass, queueing and drawing, and the tests then compare the patches'
// state with the buffers' upload counts.
class TerrainRendererTest : public TerrainShaderTest
{
protected:
    void SetUp() override
    {
        TerrainShaderTest::SetUp();
        // The counting device becomes current before the scene and the shaders are made, so
        // everything created from here on goes through it.
        m_Counting = QORTA_NEW(CountingDevice, kMemGfxDevice)();
        SetCurrentGfxDevice(m_Counting);
        CreateRendererScene();
        AddTerrainShaders();
    }
    void TearDown() override
    {
        // The terrain renderers go while the scene and the device they were drawn with still
        // exist.
        m_Renderers.clear();
        DestroyRendererScene();
        TerrainShaderTest::TearDown();
    }
    // A 128 m terrain of 129 x 129 samples: rough ground (fine detail
    // everywhere, so near patches refine to the finest level) or gentle
    // hills of the given height (their patches spread over every level).
    TerrainData* HillyTerrain(float phase = 0.0f, float gentleHeight = 0.0f)
    {
        TerrainData* terrain = NewTerrain(129);
        Heightmap& heightmap = terrain->GetHeightmap();
        const bool gentle = gentleHeight > 0.0f;
        // The samples stay inside 0..1 in both shapes. Gentle ground lies within 0.25..0.75, which
        // is 1..3 m at a height of 4; rough ground lies within 0.15..0.85, which is 6..34 m at 40.
        heightmap.SetSize(Vector3f(128.0f, gentle ? gentleHeight : 40.0f, 128.0f));
        std::vector<float> heights(129 * 129);
        for (int j = 0; j < 129; ++j)
            for (int i = 0; i < 129; ++i)
                heights[size_t(j) * 129 + i] =
                    gentle ? 0.5f + 0.25f * std::sin(0.05f * i * (1.0f + 0.02f * j) + phase) * std::cos(0.04f * j)
                           : 0.5f + 0.25f * std::sin(0.21f * i + phase) * std::cos(0.17f * j) +
                                 0.1f * std::sin(0.9f * i * j);
        heightmap.SetHeights(0, 0, 129, 129, heights.data(), false);
        return terrain;
    }
    TerrainRenderer& NewRenderer(TerrainData* terrain, const Vector3f& position)
    {
        // Each renderer has its own allocation because neighbours link to one another by address,
        // which must not change when the vector grows.
        m_Renderers.push_back(std::make_unique<TerrainRenderer>(PPtr<TerrainData>(terrain), position, -1));
        return *m_Renderers.back();
    }
    // A 60 degree view, 480 pixels high, with an allowed error of 5 gives about 83.1.
    static float LodFactor() { return TerrainRenderer::ComputeLodFactor(60.0f, 0.3f, 480.0f, 5.0f); }
    // One frame of every renderer: level of detail, neighbours, the queue;
    // then the queued patches draw (building their buffers) and go.
    int Frame(const Vector3f& camera, int maxLOD = 0, float basemapDistance = 1000.0f)
    {
        // Each phase runs over all renderers before the next one starts. Neighbour levels can only
        // be balanced across a shared border once both terrains have chosen theirs, and the edge
        // masks must be settled before any patch is queued and drawn.
        for (auto& renderer : m_Renderers)
            renderer->SetupLOD(camera, LodFactor(), maxLOD, basemapDistance);
        for (auto& renderer : m_Renderers)
            renderer->EnforceNeighbourLevels();
        for (auto& renderer : m_Renderers)
            renderer->Render(nullptr, 0, true, nullptr);
        IntermediateRenderers& list = RendererSceneInstance()->GetIntermediateRenderers();
        const int queued = list.Count();
        m_Queued.assign(list.GetNodes(), list.GetNodes() + queued);
        const ChannelAssigns channels = DefaultChannelAssigns(0);
        // Buffers are filled here, during the draw, so upload counts change only once this loop
        // has run.
        for (int i = 0; i < queued; ++i)
            list.GetNodes()[i].renderer->RenderSubsetWithChannels(0, channels);
        // Material IDs are read before the list is cleared, while the queued renderers are still
        // there to ask.
        m_QueuedMaterials.clear();
        for (int i = 0; i < queued; ++i)
            m_QueuedMaterials.push_back(
                static_cast<IntermediateRenderer*>(list.GetNodes()[i].renderer)->GetMaterialReference().GetInstanceID());
        list.Clear(0);
        return queued;
    }
    static std::vector<const TerrainPatch*> Drawn(const TerrainRenderer& renderer)
    {
        std::vector<const TerrainPatch*> drawn;
        // The pointers lead into the renderer's own patch array, so a patch keeps its address from
        // frame to frame and can serve as a map key.
        for (const TerrainPatch& patch : renderer.GetPatches())
            if (patch.state == kPatchDrawn)
                drawn.push_back(&patch);
        return drawn;
    }

    static constexpr float kGentle = 4.0f;
    CountingDevice* m_Counting = nullptr;
    std::vector<std::unique_ptr<TerrainRenderer>> m_Renderers;
    std::vector<SceneNode> m_Queued;
    std::vector<int> m_QueuedMaterials;
};

TEST_F(TerrainRendererTest, LevelOfDetailLimits)
{
    EXPECT_NEAR(LodFactor(), 480.0f / (2.0f * 5.0f * std::tan(30.0f * 3.14159265f / 180.0f)), 1e-3f);
    // A near plane of 0 gives the same factor rather than NaN.
    EXPECT_EQ(TerrainRenderer::ComputeLodFactor(60.0f, 0.0f, 480.0f, 5.0f), LodFactor());

    TerrainRenderer& renderer = NewRenderer(HillyTerrain(), Vector3f(0, 0, 0));
    // 129 samples span 128 cells, or 8 patches of 16 cells a side. Halving 8 down to 1 takes three
    // steps, so the root is level 3.
    ASSERT_EQ(renderer.GetLevels(), 3);
    const Vector3f close(64.0f, 30.0f, 64.0f);
    // maxLOD is the finest level allowed, with 0 the most detailed. Values outside the tree are
    // brought into range: 7 acts as 3, which leaves only the root, and -1 acts as 0.
    const struct
    {
        int maxLOD;
        int finest;
    } cases[] = {{3, 3}, {7, 3}, {2, 2}, {-1, 0}, {0, 0}};
    for (const auto& c : cases)
    {
        Frame(close, c.maxLOD);
        int finest = 99;
        for (const TerrainPatch* patch : Drawn(renderer))
            finest = std::min(finest, patch->level);
        EXPECT_EQ(finest, c.finest) << c.maxLOD;
        if (c.finest == 3)
            EXPECT_EQ(Drawn(renderer).size(), 1u);
    }
    // Far away the root alone meets the error.
    Frame(Vector3f(64.0f, 30.0f, 1e6f));
    EXPECT_EQ(Drawn(renderer).size(), 1u);
}

// The drawn patch covering a point (in level-0 patch units of terrain t), or
// null off the terrain.
const TerrainPatch* Cover(const TerrainRenderer& t, float u, float v)
{
    // Negative positions are refused before the cast, because int(-0.5f) is 0 and would find the
    // first patch instead of nothing.
    if (u < 0.0f || v < 0.0f)
        return nullptr;
    // Climbs from the finest level to the root and stops at the first drawn patch. For u = 5.5 the
    // patch columns tried are 5, 2, 1 and 0.
    for (int level = 0; level <= t.GetLevels(); ++level)
    {
        const TerrainPatch* patch = t.GetPatch(int(u) >> level, int(v) >> level, level);
        if (patch == nullptr)
            return nullptr;
        if (patch->state == kPatchDrawn)
            return patch;
    }
    return nullptr;
}

// Checks the edge masks against the geometry: from every drawn patch it steps half a unit over
// each side, looks up what is drawn there and compares the two levels.
TEST_F(TerrainRendererTest, NeighboursDifferByOneLevelAndStitchAcrossTerrains)
{
    // The two terrains differ in phase, so their trees need not split alike at the border. The
    // second starts at x = 128, exactly where the first ends.
    TerrainRenderer& a = NewRenderer(HillyTerrain(0.0f, kGentle), Vector3f(0, 0, 0));
    TerrainRenderer& b = NewRenderer(HillyTerrain(1.0f, kGentle), Vector3f(128.0f, 0, 0));
    // The links are set in both directions: b is a's neighbour on +x, and a is b's neighbour on
    // -x.
    a.SetNeighbors(nullptr, nullptr, &b, nullptr);
    b.SetNeighbors(&a, nullptr, nullptr, nullptr);
    const int side = 1 << a.GetLevels(); // level-0 patches a side
    Rand random(7);
    std::map<int, int> levels;
    int stitched = 0;
    for (int frame = 0; frame < 200; ++frame)
    {
        // Cameras range over x -32..288 and z -32..160, which is the joined 256 x 128 m ground
        // with 32 m to spare all round, at heights from 0 to 60 m.
        const Vector3f camera(random.GetFloat() * 320.0f - 32.0f, random.GetFloat() * 60.0f,
                              random.GetFloat() * 192.0f - 32.0f);
        Frame(camera);
        for (TerrainRenderer* t : {&a, &b})
            for (const TerrainPatch* patch : Drawn(*t))
                ++levels[patch->level];
        TerrainRenderer* terrains[2] = {&a, &b};
        for (int t = 0; t < 2; ++t)
            for (const TerrainPatch* patch : Drawn(*terrains[t]))
            {
                // A patch of level n spans 2^n finest patches a side. A level 2 patch is therefore
                // probed at 4 points along each side, as several smaller neighbours may meet it
                // there.
                const int size = 1 << patch->level;
                // Points just outside each side, one per level-0 patch along it.
                for (int d = 0; d < 4; ++d)
                    for (int k = 0; k < size; ++k)
                    {
                        float u = float(patch->x * size + k) + 0.5f, v = float(patch->y * size + k) + 0.5f;
                        // Sides are numbered as the bits of edgeMask are: 0 is -x, 1 is +x, 2 is
                        // +z and 3 is -z. A level 1 patch at x = 1 covers 2..4, so its probes sit
                        // at u = 1.5 and 4.5.
                        if (d == 0) u = float(patch->x * size) - 0.5f;
                        if (d == 1) u = float((patch->x + 1) * size) + 0.5f;
                        if (d == 2) v = float((patch->y + 1) * size) + 0.5f;
                        if (d == 3) v = float(patch->y * size) - 0.5f;
                        if (d >= 2) u = float(patch->x * size + k) + 0.5f;
                        if (d < 2) v = float(patch->y * size + k) + 0.5f;
                        // Into the other terrain across the shared border.
                        const TerrainRenderer* owner = terrains[t];
                        // Only the shared border leads into the other terrain: u = 8.5 on a
                        // becomes 0.5 on b, and u = -0.5 on b becomes 7.5 on a.
                        if (t == 0 && u >= side) { owner = &b; u -= side; }
                        else if (t == 1 && u < 0.0f) { owner = &a; u += side; }
                        // Points still at or past the far edges have no neighbour; those below
                        // zero are turned away by Cover.
                        const TerrainPatch* next = (u >= side || v >= side) ? nullptr : Cover(*owner, u, v);
                        const bool bit = (patch->edgeMask >> d) & 1;
                        if (next == nullptr)
                        {
                            EXPECT_TRUE(bit) << "a border without a neighbour stays whole";
                            continue;
                        }
                        ASSERT_LE(std::abs(next->level - patch->level), 1) << frame;
                        // A set bit means the side keeps all its vertices, which holds next to an
                        // equal or finer patch. Beside a coarser one the bit is clear and this
                        // patch drops its odd vertices, so only the finer of the two adapts.
                        EXPECT_EQ(bit, next->level <= patch->level) << frame << " side " << d;
                        stitched += bit ? 0 : 1;
                    }
            }
    }
    // The cameras saw every level and stitched sides (else this tested nothing).
    for (int level = 0; level <= a.GetLevels(); ++level)
        EXPECT_GT(levels[level], 0) << level;
    EXPECT_GT(stitched, 0);
}

TEST_F(TerrainRendererTest, BuffersAreReusedAndRewrittenOnlyWhenNeeded)
{
    TerrainRenderer& renderer = NewRenderer(HillyTerrain(), Vector3f(0, 0, 0));
    // Starts far above the ground, so that coming closer later needs more buffers than this first
    // frame; the last check of the test relies on that.
    const Vector3f still(20.0f, 700.0f, 30.0f);
    Frame(still);
    const int made = m_Counting->made;
    EXPECT_EQ(made, (int)Drawn(renderer).size());
    std::map<const VBO*, std::pair<int, int>> uploads;
    // Notes the upload counts of every buffer now held by a patch, so that a later frame can be
    // judged by the difference.
    const auto snapshot = [&] {
        uploads.clear();
        for (const TerrainPatch& patch : renderer.GetPatches())
            if (patch.mesh != nullptr)
            {
                const CountingVBO* vbo = static_cast<const CountingVBO*>(patch.mesh);
                uploads[patch.mesh] = {vbo->vertexUploads, vbo->indexUploads};
            }
    };
    snapshot();
    // 289 is 17 x 17, the vertices of a patch of 16 x 16 cells, whatever its level.
    for (const auto& entry : uploads)
        EXPECT_EQ(static_cast<const CountingVBO*>(entry.first)->vertexCount, 289);
    Frame(still);
    Frame(still);
    EXPECT_EQ(m_Counting->made, made);
    for (const TerrainPatch& patch : renderer.GetPatches())
        if (patch.mesh != nullptr)
        {
            const CountingVBO* vbo = static_cast<const CountingVBO*>(patch.mesh);
            EXPECT_EQ(vbo->vertexUploads, uploads[patch.mesh].first);
            EXPECT_EQ(vbo->indexUploads, uploads[patch.mesh].second);
        }

    // A moving camera: never more buffers than patches drawn at once; a
    // patch that stays drawn rewrites its indices only when its mask
    // changed, and its vertices never.
    size_t most = Drawn(renderer).size();
    // The camera wanders at most 20 m per axis and frame. Steps that small leave many patches
    // drawn from one frame to the next, and those are the ones whose uploads can be compared.
    Rand random(3);
    Vector3f camera = still;
    int maskChanges = 0, kept = 0;
    for (int frame = 0; frame < 1000; ++frame)
    {
        // The buffer and mask of each drawn patch are recorded before the frame, because Frame
        // overwrites both.
        std::map<const TerrainPatch*, std::pair<const VBO*, int>> before;
        snapshot();
        for (const TerrainPatch* patch : Drawn(renderer))
            before[patch] = {patch->mesh, patch->edgeMask};
        camera = Vector3f(std::clamp(camera.x + random.GetFloat() * 40.0f - 20.0f, -300.0f, 430.0f),
                          std::clamp(camera.y + random.GetFloat() * 40.0f - 20.0f, 2.0f, 800.0f),
                          std::clamp(camera.z + random.GetFloat() * 40.0f - 20.0f, -300.0f, 430.0f));
        Frame(camera);
        most = std::max(most, Drawn(renderer).size());
        for (const TerrainPatch* patch : Drawn(renderer))
        {
            const auto was = before.find(patch);
            // A patch that is newly drawn or has been given another buffer must upload its
            // vertices, so only patches that kept theirs are held to the strict counts.
            if (was == before.end() || was->second.first != patch->mesh)
                continue;
            ++kept;
            const CountingVBO* vbo = static_cast<const CountingVBO*>(patch->mesh);
            const bool maskChanged = was->second.second != patch->edgeMask;
            maskChanges += maskChanged ? 1 : 0;
            EXPECT_EQ(vbo->vertexUploads, uploads[patch->mesh].first);
            // Exactly one more index upload is expected when the mask changed and none otherwise,
            // which catches both needless rewrites and stale stitching.
            EXPECT_EQ(vbo->indexUploads, uploads[patch->mesh].second + (maskChanged ? 1 : 0));
        }
    }
    // The total over all 1000 frames stays within the largest number of patches drawn at once,
    // which is possible only if buffers given up by one patch serve another.
    EXPECT_LE(m_Counting->made, (int)most);
    EXPECT_GT(maskChanges, 0) << "of " << kept << " patches kept drawn";
    EXPECT_GT(m_Counting->made, made) << "the camera moved over new patches";
}

TEST_F(TerrainRendererTest, NearPatchesDrawOncePerSplatPassFarOnesWithTheBaseMap)
{
    TerrainData* terrain = HillyTerrain();
    std::vector<SplatPrototype> splats(6);
    terrain->GetSplatDatabase().SetSplatPrototypes(splats);
    TerrainRenderer& renderer = NewRenderer(terrain, Vector3f(0, 0, 0));
    // With the base map distance at 40 m and the camera over one corner of a 128 m terrain, some
    // patches fall on each side of the limit.
    const int queued = Frame(Vector3f(10.0f, 20.0f, 10.0f), 0, 40.0f);
    int near = 0, far = 0;
    for (const TerrainPatch* patch : Drawn(renderer))
        ((patch->flags & kPatchNearerThanBasemap) != 0 ? near : far) += 1;
    ASSERT_GT(near, 0);
    ASSERT_GT(far, 0);
    // Six splats take two passes, so a near patch is queued twice and a far one once, with the
    // base map material.
    EXPECT_EQ(queued, 2 * near + far);
    const int base = renderer.GetMaterials().GetSplatBaseMaterial(nullptr)->GetInstanceID();
    EXPECT_EQ(std::count(m_QueuedMaterials.begin(), m_QueuedMaterials.end(), base), far);

    // The base map at every distance: the splat passes everywhere.
    EXPECT_EQ(Frame(Vector3f(10.0f, 20.0f, 10.0f), 0, 3.4028235e38f), 2 * (int)Drawn(renderer).size());
}

TEST_F(TerrainRendererTest, PatchRendererOfADestroyedTerrainDrawsNothing)
{
    TerrainRenderer& renderer = NewRenderer(HillyTerrain(), Vector3f(0, 0, 0));
    {
        // A neighbour that goes leaves no link behind.
        TerrainRenderer neighbour(PPtr<TerrainData>(HillyTerrain()), Vector3f(128.0f, 0, 0), -1);
        // The neighbour is destroyed at the end of this block, and its destructor has to clear the
        // link that renderer holds to it.
        renderer.SetNeighbors(nullptr, nullptr, &neighbour, nullptr);
    }
    EXPECT_EQ(renderer.GetNeighbor(1), nullptr);
    // The phases are called one by one because Frame would also draw and clear the queue, and the
    // patches have to stay queued here.
    renderer.SetupLOD(Vector3f(64.0f, 30.0f, 64.0f), LodFactor(), 0, 1000.0f);
    renderer.EnforceNeighbourLevels();
    renderer.Render(nullptr, 0, true, nullptr);
    IntermediateRenderers& list = RendererSceneInstance()->GetIntermediateRenderers();
    ASSERT_GT(list.Count(), 0);
    m_Renderers.clear(); // a flush between queueing and drawing
    const int made = m_Counting->made;
    // The queued patch renderer outlives the terrain it came from. It has to notice that its patch
    // is gone and return without asking the device for a buffer.
    list.GetNodes()[0].renderer->RenderSubsetWithChannels(0, DefaultChannelAssigns(0));
    EXPECT_EQ(m_Counting->made, made);
    list.Clear(0);

    // A renderer never bound to a patch draws nothing either.
    QuadTreeNodeRenderer* lone = QuadTreeNodeRenderer::Create(Matrix4x4f::Identity(), AABB(), PPtr<Qorta::Material>(),
                                                              0, false, false, nullptr);
    ASSERT_NE(lone, nullptr);
    lone->RenderSubsetWithChannels(0, DefaultChannelAssigns(0));
    EXPECT_EQ(m_Counting->made, made);
    list.Clear(0);
}
} // namespace
