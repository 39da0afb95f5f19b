// LOD selection: which level a group shows at a distance, under the LOD
// bias, the maximum level, forcing, the fade band and orthographic cameras;
// and a group's registration following its transform and switch.
#include "runtime/render/tests/RendererSceneFixture.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

namespace
{
// Wraps the pointers in the order given, so a test can write a level's renderer list as a braced
// list of renderers.
LOD::RendererArray RenderersOf(std::initializer_list<Renderer*> renderers)
{
    LOD::RendererArray list;
    for (Renderer* r : renderers)
        list.push_back(LODRenderer{PPtr<Renderer>(r)});
    return list;
}
} // namespace

// Drives LOD selection through the shared manager. NewGroup registers a group by way of its
// setters, and Select runs the whole computation for one camera and picks out that group's result.
// Levels come back as a bit mask in which bit i stands for level i, so 1 is level 0, 2 is level 1
// and 3 is both at once.
class LODSelectionTest : public RendererSceneTest
{
protected:
    // A group of size 1 at the origin with levels at the given heights.
    LODGroup* NewGroup(std::initializer_list<float> heights, float transition = 0.0f)
    {
        Qorta::GameObject* gameObject = NewObject("group");
        LODGroup* group = Add<LODGroup>(gameObject, kClassLODGroup);
        LODGroup::LODArray levels;
        for (float h : heights)
        {
            LOD level;
            level.screenRelativeHeight = h;
            levels.push_back(level);
        }
        // Both the fade band and the levels are in place before Refresh, so the tests start from a
        // group that has its final settings.
        group->SetScreenRelativeTransitionHeight(transition);
        group->SetLODS(levels);
        group->Refresh();
        return group;
    }
    // A 90 degree camera: f = 2, so an object of size 1 at distance d
    // fills 1 / (2 d) of the screen height.
    std::pair<int, float> Select(LODGroup* group, float distance, bool orthographic = false, float size = 5.0f)
    {
        LODCullParameters parameters;
        // The group's reference point is the origin, so a camera on the z axis stands exactly this
        // far from it.
        parameters.position = Vector3f(0, 0, distance);
        parameters.fieldOfView = 90.0f;
        parameters.orthographic = orthographic;
        parameters.orthographicSize = size;
        LODManager& manager = *LODManagerInstance();
        // ComputeLODs fills one mask and one fade for each record, indexed by manager index. The
        // count includes slot 0, which belongs to no group, so a registered group's index always
        // fits these arrays.
        std::vector<uint8_t> masks(size_t(manager.GetRecordCount()));
        std::vector<float> fades(masks.size());
        manager.ComputeLODs(parameters, masks.data(), fades.data());
        return {masks[size_t(group->GetManagerIndex())], fades[size_t(group->GetManagerIndex())]};
    }
};

TEST_F(LODSelectionTest, LevelsByDistanceBiasAndMaximumLevel)
{
    // A level's limit is size / height, here 2, 4 and 10. It is compared with distance × f / bias:
    // at 1.1 the scaled distance is 2.2, past 2 and so level 1, and at 6 it is 12, past every
    // limit. With bias 2 the distance 1.9 scales to 1.9, still level 0.
    LODGroup* group = NewGroup({0.5f, 0.25f, 0.1f});
    struct Case
    {
        const char* name;
        float bias;
        int maximumLevel;
        float distance;
        int mask;
    };
    const Case cases[] = {
        {"near: level 0", 1, 0, 0.9f, 1},
        {"past half the screen: level 1", 1, 0, 1.1f, 2},
        {"level 2", 1, 0, 3, 4},
        {"beyond the last level: nothing", 1, 0, 6, 0},
        {"bias 2 switches at half the height", 2, 0, 1.9f, 1},
        {"bias 2, level 1", 2, 0, 2.1f, 2},
        {"maximum level 1 draws level 1 up close", 1, 1, 0.5f, 2},
        {"maximum level 1 far away", 1, 1, 3, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Bias and maximum level belong to the manager, not the group, so both are set again for
        // every case before selecting.
        LODManagerInstance()->SetLODBias(c.bias);
        LODManagerInstance()->SetMaximumLODLevel(c.maximumLevel);
        EXPECT_EQ(Select(group, c.distance).first, c.mask);
    }
}

TEST_F(LODSelectionTest, ZeroHeightForcingFadeAndOrthographic)
{
    // The limit of a height of 0 is 1 / 0, which no finite distance reaches, so the last level
    // stays on at any range.
    LODGroup* never = NewGroup({0.5f, 0.0f});
    EXPECT_EQ(Select(never, 1e6f).first, 2) << "a height of 0 is never left";

    LODGroup* forced = NewGroup({0.5f, 0.25f});
    // Distance 0.1 scales to 0.2, well inside level 0, so mask 2 can only come from the forcing.
    // Passing -1 gives the choice back to the distance.
    ForceLOD(*forced, 1);
    EXPECT_EQ(Select(forced, 0.1f), std::make_pair(2, 1.0f));
    ForceLOD(*forced, -1);
    EXPECT_EQ(Select(forced, 0.1f).first, 1);

    // Band 0.1 under the first height: 1 / 0.4 - 1 / 0.5 = 0.5 in distance.
    LODGroup* fading = NewGroup({0.5f, 0.25f}, 0.1f);
    // The band runs from 1.5 to 2 in scaled distance. At 1.8 both levels are drawn, mask 3, with a
    // fade of 0.2 / 0.5 = 0.4.
    const std::pair<int, float> inBand = Select(fading, 0.9f); // scaled distance 1.8, limit 2
    EXPECT_EQ(inBand.first, 3);
    EXPECT_NEAR(inBand.second, (2.0f - 1.8f) / 0.5f, 1e-5f);
    // Scaled distance 0.5 lies before the band starts at 1.5, so level 0 shows alone at full fade.
    EXPECT_EQ(Select(fading, 0.25f), std::make_pair(1, 1.0f));

    // With an orthographic camera the distance plays no part and is passed as 0. Twice the
    // orthographic size is compared with the limits 2 and 4, so size 3 gives 6 and no level.
    LODGroup* flat = NewGroup({0.5f, 0.25f});
    EXPECT_EQ(Select(flat, 0, true, 0.75f).first, 1) << "f = 1.5 < 2";
    EXPECT_EQ(Select(flat, 0, true, 1.5f).first, 2) << "f = 3: level 1 (limit 4)";
    EXPECT_EQ(Select(flat, 0, true, 3.0f).first, 0);
}

TEST_F(LODSelectionTest, RegistrationFollowsTransformAndSwitch)
{
    TestRenderer* near = NewRenderer("near");
    TestRenderer* far = NewRenderer("far");
    LODGroup* group = NewGroup({0.5f, 0.25f});
    // This is a copy of the levels: the renderers filled in below reach the group only through
    // SetLODS.
    LODGroup::LODArray levels = group->GetLODs();
    levels[0].renderers = RenderersOf({near});
    levels[1].renderers = RenderersOf({far, near});
    group->SetLODS(levels);
    Prepare();
    const SceneNode& nearNode = Scene().EntryAt(near->GetSceneHandle());
    EXPECT_EQ(nearNode.lodMask, 3u) << "listed in both levels";
    EXPECT_EQ(nearNode.lodGroup, group->GetManagerIndex());
    EXPECT_EQ(Scene().EntryAt(far->GetSceneHandle()).lodMask, 2u);

    Transform* transform = TransformOf(&group->GetGameObject());
    transform->SetLocalPosition(Vector3f(0, 0, 10));
    // The record is read straight after the move, without Refresh or Prepare in between, so the
    // transform change itself must update it. The first limit is 1 / 0.5 = 2.
    const LODRecord& moved = LODManagerInstance()->RecordAt(group->GetManagerIndex());
    EXPECT_EQ(moved.worldReferencePoint, Vector3f(0, 0, 10));
    EXPECT_EQ(moved.distances[0], 2.0f);
    transform->SetLocalScale(Vector3f(1, 3, 2));
    // The largest scale component counts: size 1 × 3 over height 0.5 gives 6.
    EXPECT_EQ(LODManagerInstance()->RecordAt(group->GetManagerIndex()).distances[0], 6.0f);

    group->SetEnabled(false);
    // Index 0 means not registered. Slot 0 itself stays, which is why the record count below is 1
    // and not 0.
    EXPECT_EQ(group->GetManagerIndex(), 0);
    EXPECT_EQ(Scene().EntryAt(near->GetSceneHandle()).lodGroup, 0) << "mask 0 of group 0 hides it";
    EXPECT_EQ(LODManagerInstance()->GetRecordCount(), 1);
}

TEST_F(LODSelectionTest, StoredGroupAndLevelsPastEight)
{
    TestRenderer* renderer = NewRenderer("r");
    LODGroup* group = NewGroup({0.5f});
    LODGroup::LODArray levels = group->GetLODs();
    levels[0].renderers = RenderersOf({renderer});
    group->SetLODS(levels);
    group->SetLocalReferencePoint(Vector3f(1, 2, 3));
    const std::string written = WriteWithBody(*group);
    auto floats = [](std::initializer_list<float> values) {
        std::string bytes;
        for (float v : values)
            bytes.append(reinterpret_cast<const char*>(&v), 4);
        return bytes;
    };
    // Stored order: the game object reference, the reference point (1, 2, 3), size 1, fade band 0,
    // the level count, then for each level its height, renderer count and renderer references. A
    // single byte of 1 padded to four closes the body.
    const std::string expected = Words({group->GetGameObject().GetInstanceID(), 0}) + floats({1, 2, 3, 1, 0}) +
                                 Words({1}) + floats({0.5f}) + Words({1, renderer->GetInstanceID(), 0}) +
                                 std::string("\1\0\0\0", 4);
    EXPECT_EQ(written, expected);

    // Ten stored levels: awake cuts them to the record's eight.
    std::string stored = Words({group->GetGameObject().GetInstanceID(), 0}) + floats({0, 0, 0, 1, 0}) + Words({10});
    // The heights fall in steps of 0.08 from 0.9 to 0.18, and each level has an empty renderer
    // list.
    for (int i = 0; i < 10; ++i)
        stored += floats({0.9f - 0.08f * float(i)}) + Words({0});
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    stored += std::string("\1\0\0\0", 4);
    EXPECT_EQ(ReadWithBody(*group, stored), stored.size());
    // Reading alone keeps all ten levels; the cut happens in AwakeAfterLoad.
    EXPECT_EQ(group->GetLODCount(), 10);
    group->AwakeAfterLoad(0);
    EXPECT_EQ(group->GetLODCount(), 8);
    EXPECT_EQ(LODManagerInstance()->RecordAt(group->GetManagerIndex()).levelCount, 8);
}

TEST_F(LODSelectionTest, AGroupDestroyedWhileRegisteredLeavesNoRecordBehind)
{
    // Destroyed without a deactivation first: its renderers' entries must not
    // keep naming a record that is gone.
    TestRenderer* member = NewRenderer("member");
    LODGroup* group = NewGroup({0.5f});
    LODGroup::LODArray levels = group->GetLODs();
    levels[0].renderers = RenderersOf({member});
    group->SetLODS(levels);
    Prepare();
    // The first group gets index 1, as slot 0 is not handed out.
    ASSERT_EQ(Scene().EntryAt(member->GetSceneHandle()).lodGroup, 1);
    Qorta::GameObject& gameObject = group->GetGameObject();
    // The component is taken off its game object first, so the object holds no pointer to the
    // group once it is destroyed.
    gameObject.RemoveComponentAtIndex(gameObject.FindComponentIndex(group));
    DestroyObjectNoChecks(group);
    EXPECT_EQ(LODManagerInstance()->GetRecordCount(), 1);
    // Prepare is not called again, so the destruction itself must have reset the scene entry.
    const SceneNode& node = Scene().EntryAt(member->GetSceneHandle());
    EXPECT_EQ(node.lodGroup, 0);
    EXPECT_EQ(node.lodMask, 0u);
    EXPECT_EQ(member->GetLODGroup(), nullptr);
}
