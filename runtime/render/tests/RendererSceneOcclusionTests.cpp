// The scene's static range from occlusion data: the rebuild's order and
// placeholders, the stored scene settings, and culling through the query
// with its fallback to the frustum.
#include "platform/occlusion/OcclusionKit.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/render/SceneCulling.h"
#include "runtime/render/SceneSettings.h"
#include "runtime/render/tests/RendererSceneFixture.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "testing/OcclusionDataWriter.h"

namespace
{
// Three cells along x (A [0,10], B [10,20], C [20,30], 10 high and deep)
// joined by portals A-B and B-C; object i in cell i with user index i.
std::string Corridor(bool deprecated = false)
{
    OcclusionDataWriter w;
    for (uint32_t i = 0; i < 3; ++i)
    {
        const float x = 10.0f * float(i);
        w.cells.push_back({{{x, 0, 0}, {x + 10, 10, 10}}, {i}});
        w.objects.push_back({i, {{x + 4, 4, 4}, {x + 6, 6, 6}}});
    }
    // Both portals are flat in x, at the walls x = 10 and x = 20, and leave a margin of 2 to the
    // cell's edges. Their order here gives the index for SetPortalOpen: 0 is A-B and 1 is B-C.
    w.portals.push_back({3, 0, 1, {{10, 2, 2}, {10, 8, 8}}});
    w.portals.push_back({4, 1, 2, {{20, 2, 2}, {20, 8, 8}}});
    w.deprecated = deprecated;
    return w.Build();
}
} // namespace

// Adds scene settings that hold occlusion data to the renderer scene fixture. Load puts data and
// references in place and rebuilds the static range; Cull then runs one camera over both ranges
// and reports what is left.
class SceneOcclusionTest : public RendererSceneTest
{
protected:
    void SetUp() override
    {
        RendererSceneTest::SetUp();
        m_Settings = static_cast<SceneSettings*>(Object::CreateByClassID(kClassSceneSettings, 0, kMemBaseObject, 0));
        m_Settings->ResetToDefaults();
        // The settings are reached through the global manager table, so they have to be in their
        // slot before any test loads data.
        SetGlobalManagerSlot(kSceneSettingsSlot, m_Settings);
        // Accepts any object as a portal and reports it open. Tests can therefore list the
        // settings' own instance ID as a portal instead of making a portal component.
        GetOcclusionPortalSlots().BindPortal = [](Object&, int, bool& open) {
            open = true;
            return true;
        };
    }
    void TearDown() override
    {
        GetOcclusionPortalSlots() = {};
        // The slot is cleared before the object is destroyed, so the table never holds a dangling
        // pointer.
        SetGlobalManagerSlot(kSceneSettingsSlot, nullptr);
        DestroyObjectNoChecks(m_Settings);
        RendererSceneTest::TearDown();
    }
    // The position in the object list is the user index stored in the data: with Corridor, the
    // second ID belongs to the object in cell B. An ID of 0, or one that names nothing in memory,
    // leaves a placeholder.
    void Load(const std::string& bytes, std::initializer_list<int> objects, std::initializer_list<int> portals)
    {
        m_Settings->SetOcclusionData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        m_Settings->GetPVSObjects().clear();
        for (int id : objects)
            m_Settings->GetPVSObjects().emplace_back(id);
        m_Settings->GetPVSPortals().clear();
        for (int id : portals)
            m_Settings->GetPVSPortals().emplace_back(id);
        // The data and both lists must be in place before this call. ApplyPendingRebuild then
        // carries out the rebuild at once, so handles can be checked as soon as Load returns.
        m_Settings->AwakeAfterLoad(0);
        Scene().ApplyPendingRebuild();
    }
    // A camera at the eye looking along +x, culling both ranges.
    std::pair<std::vector<int>, std::vector<int>> Cull(const Vector3f& eye, bool& occlusionLeftOn)
    {
        SceneCullSetup setup;
        const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        // Each plane lies 1000 units from the origin, while the test objects stay within about 50.
        // The frustum therefore keeps everything, and whatever is missing from the result was
        // removed by occlusion.
        for (int i = 0; i < 6; ++i)
            setup.planes[i] = Plane{normals[i], 1000.0f};
        setup.planeCount = 6;
        setup.eyePosition = eye;
        setup.useOcclusionCulling = true;
        setup.occlusionQuery = Scene().GetOcclusionQuery();
        RendererScene& scene = Scene();
        // List 0 is the static range and list 1 the dynamic one. Output indices count within their
        // own list, so a dynamic index is the scene handle minus the static count.
        setup.lists[0] = {scene.GetBounds(), scene.GetEntries(), scene.GetStaticCount()};
        setup.lists[1] = {scene.GetDynamicBounds(), scene.GetDynamicEntries(), scene.GetDynamicCount()};
        // Sized for the case that every entry is visible. The output lists only point into these
        // vectors, and the sizes are passed on as capacities.
        std::vector<int> storage[2] = {std::vector<int>(size_t(scene.GetStaticCount())),
                                       std::vector<int>(size_t(scene.GetDynamicCount()))};
        IndexList output[kSceneCullListCount];
        output[0] = {storage[0].data(), 0, int(storage[0].size())};
        output[1] = {storage[1].data(), 0, int(storage[1].size())};
        OcclusionVisibility visibility;
        CullSceneOcclusion(setup, output, visibility);
        // The cull clears this flag in the setup when the occlusion query cannot be used and it
        // falls back to the frustum.
        occlusionLeftOn = setup.useOcclusionCulling;
        return {std::vector<int>(output[0].indices, output[0].indices + output[0].size),
                std::vector<int>(output[1].indices, output[1].indices + output[1].size)};
    }

    SceneSettings* m_Settings = nullptr;
};

TEST_F(SceneOcclusionTest, RebuildOrdersTheStaticRangeAndLeavesPlaceholders)
{
    // Prepare walks newest first, so the handles before the load are first 0, second 1, dynamic 2.
    // The rebuild must reorder them to match the data's object order.
    TestRenderer* dynamic = NewRenderer("dynamic", Vector3f(25, 5, 5));
    TestRenderer* second = NewRenderer("second", Vector3f(25, 5, 5));
    TestRenderer* first = NewRenderer("first", Vector3f(5, 5, 5));
    Prepare();
    // Object 1's user index names a renderer that is not in memory.
    Load(Corridor(), {first->GetInstanceID(), 987654, second->GetInstanceID()}, {});
    // Three occlusion objects make three static entries, the placeholder included; the renderer
    // unknown to the data follows at handle 3.
    ASSERT_EQ(Scene().GetStaticCount(), 3);
    ASSERT_EQ(Scene().GetEntryCount(), 4);
    EXPECT_EQ(first->GetSceneHandle(), 0);
    EXPECT_EQ(Scene().EntryAt(1).renderer, nullptr);
    EXPECT_EQ(second->GetSceneHandle(), 2);
    EXPECT_EQ(dynamic->GetSceneHandle(), 3);
    // Static index and occlusion object index must be equal, since query results are applied to
    // the range by index.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Scene().EntryAt(i).occlusionObject, i);

    // A removed static entry is emptied where it stands. Moving the last entry into its place
    // would break the match between index and occlusion object.
    first->SetEnabled(false);
    EXPECT_EQ(Scene().GetEntryCount(), 4) << "a static entry stays as a placeholder";
    EXPECT_EQ(Scene().EntryAt(0).renderer, nullptr);
    // The freed static place is not taken again: with four entries present, the renderer is
    // appended at handle 4.
    first->SetEnabled(true);
    Prepare();
    EXPECT_EQ(first->GetSceneHandle(), 4) << "back as a dynamic entry";

    // Takes effect without ApplyPendingRebuild. Of the five entries, the placeholders at 0 and 1
    // disappear, and the three with a renderer stay on as dynamic ones.
    Scene().ScheduleOcclusionRebuild();
    EXPECT_EQ(Scene().GetStaticCount(), 0);
    EXPECT_EQ(Scene().GetEntryCount(), 3) << "placeholders go with the data";
}

TEST_F(SceneOcclusionTest, PortalsHideCellsAndAnUnusableQueryFallsBack)
{
    // Cell C ends at x = 30, so the renderer at x = 50 lies in no cell. Object 1 gets ID 0 in the
    // load below and has no renderer.
    TestRenderer* inA = NewRenderer("a", Vector3f(5, 5, 5));
    TestRenderer* inC = NewRenderer("c", Vector3f(25, 5, 5));
    TestRenderer* dynamicInC = NewRenderer("dc", Vector3f(26, 5, 5));
    TestRenderer* nowhere = NewRenderer("out", Vector3f(50, 5, 5));
    Prepare();
    const int portal = m_Settings->GetInstanceID();
    Load(Corridor(), {inA->GetInstanceID(), 0, inC->GetInstanceID()}, {portal, portal});
    // Converts scene handles to indices within the dynamic list, the form in which Cull reports
    // them.
    const int dc = dynamicInC->GetSceneHandle() - Scene().GetStaticCount();
    const int out = nowhere->GetSceneHandle() - Scene().GetStaticCount();
    bool occlusionOn = false;

    // From cell A both portals are open and in line, so the view reaches C and the static and
    // dynamic renderers there are kept.
    auto seen = Cull(Vector3f(5, 5, 5), occlusionOn);
    EXPECT_TRUE(occlusionOn);
    EXPECT_EQ(seen.first, (std::vector<int>{0, 2})) << "object 1's placeholder is never visible";
    EXPECT_EQ(seen.second.size(), 2u);

    // Closing B-C hides cell C: static entry 2 and the dynamic renderer at x = 26 drop out.
    Scene().SetPortalOpen(1, false);
    seen = Cull(Vector3f(5, 5, 5), occlusionOn);
    EXPECT_EQ(seen.first, (std::vector<int>{0}));
    EXPECT_EQ(seen.second, (std::vector<int>{out})) << "outside every cell counts as maybe visible";
    {
        LogCapture capture;
        // The corridor has portals 0 and 1, so 2 is the first index out of range; it is reported
        // in the log.
        Scene().SetPortalOpen(2, true);
        ASSERT_FALSE(capture.Messages().empty());
        EXPECT_NE(capture.Messages()[0].find("Invalid portal index"), std::string::npos);
    }

    // An eye outside every cell gives the query no place to start. The cull then uses the frustum
    // alone, so C shows again although its portal is still closed.
    seen = Cull(Vector3f(-50, 5, 5), occlusionOn);
    EXPECT_FALSE(occlusionOn) << "answer 5 clears the flags";
    EXPECT_EQ(seen.first, (std::vector<int>{0, 2}));
    // Visible indices come out in ascending order; min and max spare the test from assuming which
    // of the two renderers has the lower handle.
    EXPECT_EQ(seen.second, (std::vector<int>{std::min(dc, out), std::max(dc, out)}));
}

TEST_F(SceneOcclusionTest, StoredSettingsAndRefusedData)
{
    const std::string data = Corridor();
    Load(data, {7, 0, 9}, {11});
    std::string stored = WriteWithBody(*m_Settings);
    // The layout is the byte count, the bytes, then each list as a count followed by two words per
    // reference, the ID and a zero. Empty references are written too: three objects give 3, then 7
    // 0, 0 0 and 9 0.
    const std::string expected = Words({int32_t(data.size())}) + data + Words({3, 7, 0, 0, 0, 9, 0}) + Words({1, 11, 0});
    EXPECT_EQ(stored, expected);

    struct Case
    {
        const char* name;
        std::string bytes;
        const char* warning;
    };
    std::string damaged = data;
    // Changes one byte after the first four, enough for the loader to refuse the whole block.
    damaged[4] = char(0x40);
    const Case cases[] = {
        {"damaged counts", damaged, "damaged"},
        {"deprecated", Corridor(true), "Loading deprecated Occlusion Culling is not supported"},
        {"none", "", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        // The bytes are padded to a multiple of four before the two empty lists: 5 bytes would get
        // 3 zeros, 8 bytes none. The outer remainder turns a padding of 4 into 0.
        const std::string body = Words({int32_t(c.bytes.size())}) + c.bytes +
                                 std::string((4 - c.bytes.size() % 4) % 4, '\0') + Words({0}) + Words({0});
        // Even refused data must be read to its end, or the lists behind it would be read from the
        // wrong place. The settings then hold no data at all, not the block from before.
        EXPECT_EQ(ReadWithBody(*m_Settings, body), body.size());
        EXPECT_EQ(m_Settings->GetOcclusionData(), nullptr);
        if (c.warning != nullptr)
        {
            ASSERT_FALSE(capture.Messages().empty());
            EXPECT_NE(capture.Messages()[0].find(c.warning), std::string::npos);
        }
        // Waking with no data must also work and leaves the scene without a static range.
        m_Settings->AwakeAfterLoad(0);
        Scene().ApplyPendingRebuild();
        EXPECT_EQ(Scene().GetStaticCount(), 0);
    }
}

// Shadow casters of a directional light after a camera in A looked through
// the open portal A-B (B-C closed): a caster in C is kept only when the light
// throws its shadow towards B; a dynamic one outside every cell always stays;
// without occlusion data or a usable camera query it is the frustum cull.
TEST_F(SceneOcclusionTest, ShadowCastersKeptWhenTheyCanShadowWhatTheCameraReached)
{
    TestRenderer* inA = NewRenderer("a", Vector3f(5, 5, 5));
    TestRenderer* inC = NewRenderer("c", Vector3f(25, 5, 5));
    TestRenderer* dynamicInC = NewRenderer("dc", Vector3f(26, 5, 5));
    TestRenderer* nowhere = NewRenderer("out", Vector3f(50, 5, 5));
    Prepare();
    const int portal = m_Settings->GetInstanceID();
    Load(Corridor(), {inA->GetInstanceID(), 0, inC->GetInstanceID()}, {portal, portal});
    // With B-C closed the camera in A reaches A and B but not C. The cases below turn on whether a
    // caster in C can still shadow B.
    Scene().SetPortalOpen(1, false);
    const int dc = dynamicInC->GetSceneHandle() - Scene().GetStaticCount();
    const int out = nowhere->GetSceneHandle() - Scene().GetStaticCount();
    const std::vector<int> bothDynamic = {std::min(dc, out), std::max(dc, out)};

    struct Case
    {
        const char* name;
        Vector3f eye;
        Vector3f toLight;
        bool withData;
        std::vector<int> statics;
        std::vector<int> dynamics;
    };
    // The direction points towards the light. With (1, 0, 0) shadows fall towards -x, so casters
    // in C reach B and stay. With (-1, 0, 0) they fall away from B, and static entry 2 and the
    // dynamic renderer in C go. The last two rows use the same light but fall back to the frustum,
    // which keeps all of them.
    const Case cases[] = {
        {"light from +x: C's casters shadow B", {5, 5, 5}, {1, 0, 0}, true, {0, 2}, bothDynamic},
        {"light from -x: C's casters shadow only C", {5, 5, 5}, {-1, 0, 0}, true, {0}, {out}},
        {"no occlusion data", {5, 5, 5}, {-1, 0, 0}, false, {0, 2}, bothDynamic},
        {"camera outside every cell", {-50, 5, 5}, {-1, 0, 0}, true, {0, 2}, bothDynamic},
    };
    RendererScene& scene = Scene();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneCullSetup setup;
        const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int i = 0; i < 6; ++i)
            setup.planes[i] = Plane{normals[i], 1000.0f};
        setup.planeCount = 6;
        setup.eyePosition = c.eye;
        setup.occlusionQuery = scene.GetOcclusionQuery();
        setup.lists[0] = {scene.GetBounds(), scene.GetEntries(), scene.GetStaticCount()};
        setup.lists[1] = {scene.GetDynamicBounds(), scene.GetDynamicEntries(), scene.GetDynamicCount()};
        // The first two buffers take the camera's result and the last two the casters. They must
        // be separate, because the caster cull still reads the camera's lists while it writes its
        // own.
        std::vector<int> storage[4] = {
            std::vector<int>(size_t(scene.GetStaticCount())), std::vector<int>(size_t(scene.GetDynamicCount())),
            std::vector<int>(size_t(scene.GetStaticCount())), std::vector<int>(size_t(scene.GetDynamicCount()))};
        IndexList camera[kSceneCullListCount], casters[kSceneCullListCount];
        for (int l = 0; l < 2; ++l)
        {
            camera[l] = {storage[l].data(), 0, int(storage[l].size())};
            casters[l] = {storage[l + 2].data(), 0, int(storage[l + 2].size())};
        }
        OcclusionVisibility visibility;
        // The camera cull has to run first: it fills the lists and the visibility from which the
        // caster cull learns what the camera reached.
        CullSceneOcclusion(setup, camera, visibility);

        // Only the caster cull loses its data in this row; the camera cull before it ran with
        // occlusion as usual.
        setup.occlusionData = c.withData ? scene.GetOcclusionData() : nullptr;
        setup.cameraVisible = camera;
        setup.cameraVisibility = &visibility;
        setup.lightDirection = c.toLight;
        CullShadowCastersOcclusion(setup, casters);
        EXPECT_EQ(std::vector<int>(casters[0].indices, casters[0].indices + casters[0].size), c.statics);
        EXPECT_EQ(std::vector<int>(casters[1].indices, casters[1].indices + casters[1].size), c.dynamics);
    }
}
