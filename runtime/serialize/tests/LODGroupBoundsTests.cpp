// A LOD group's reference point and size from its renderers' bounds, and
// forcing a level through the LOD manager.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/scene/lod/LODGroupBounds.h"
#include "runtime/serialize/tests/SceneTestFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace
{
// Feeds the LOD code from plain fields and keeps what it writes back, so a test sets levels and
// managerIndex and then reads referencePoint and size.
class TestLODGroup : public LODGroupAccess
{
public:
    Qorta::GameObject* GroupGameObject() override { return gameObject; }
    int LODCount() override { return (int)levels.size(); }
    int RendererCount(int lod) override { return (int)levels[lod].size(); }
    int RendererReference(int lod, int index) override { return levels[lod][index]; }
    int LODManagerIndex() override { return managerIndex; }
    void SetLocalReferencePoint(const Vector3f& point) override { referencePoint = point; }
    void SetSize(float value) override { size = value; }

    Qorta::GameObject* gameObject = nullptr;
    // Instance IDs of renderers per level. IDs rather than pointers let a test list objects that
    // are destroyed or were never there.
    std::vector<std::vector<int>> levels;
    int managerIndex = -1;
    // The -9 values here and in size match no expected result, so a calculation that writes
    // nothing is noticed.
    Vector3f referencePoint{-9.0f, -9.0f, -9.0f};
    float size = -9.0f;
};

// Local bounds by game object. It is global, like gForced, because the service callbacks installed
// in SetUp capture nothing.
std::map<Qorta::GameObject*, AABB> gBounds;
std::vector<std::pair<int, uint32_t>> gForced;

class LODGroupBoundsTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        gBounds.clear();
        gForced.clear();
        GetLODServices().CalculateObjectLocalAABB = [](Qorta::GameObject& gameObject, AABB& bounds) {
            auto found = gBounds.find(&gameObject);
            // A game object without an entry reports that it has no bounds, which is how a test
            // makes a renderer that must be skipped.
            if (found == gBounds.end())
                return false;
            bounds = found->second;
            return true;
        };
        GetLODServices().SetForcedLODMask = [](int index, uint32_t mask) { gForced.push_back({index, mask}); };
        m_Group.gameObject = NewObject("Group");
    }
    void TearDown() override
    {
        // The services are global, so the callbacks are removed before they can reach a later
        // test.
        GetLODServices() = {};
        SceneTest::TearDown();
    }

    // A renderer on its own game object at a world position, with local bounds.
    int Renderer(const Vector3f& position, const AABB& bounds)
    {
        Qorta::GameObject* gameObject = NewObject("Renderer");
        TransformOf(gameObject)->SetLocalPosition(position);
        gBounds[gameObject] = bounds;
        // Any component serves as a renderer here: its bounds are looked up through its game
        // object, and the levels need only its ID.
        return Add<TestPlain>(gameObject, kClassTestPlain)->GetInstanceID();
    }

    TestLODGroup m_Group;
};

void ExpectPoint(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}
} // namespace

TEST_F(LODGroupBoundsTest, NoRenderersGiveTheOriginAndSizeOne)
{
    m_Group.levels = {{}, {}};
    RecalculateLODGroupBounds(m_Group);
    ExpectPoint(m_Group.referencePoint, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Group.size, 1.0f);
}

TEST_F(LODGroupBoundsTest, BoundsAreTakenInTheGroupsSpaceAndSizedByItsScale)
{
    // World x from 2 to 10; the group, scaled by 2 along x, sees 1 to 5.
    TransformOf(m_Group.gameObject)->SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
    // Centre 6 and half-width 4 span 2 to 10 in the world. Dividing by the group's x scale of 2
    // gives 1 to 5, whose middle is the expected 3.
    m_Group.levels = {{Renderer({6.0f, 0.0f, 0.0f}, AABB({0.0f, 0.0f, 0.0f}, {4.0f, 0.5f, 0.5f}))}};
    RecalculateLODGroupBounds(m_Group);
    ExpectPoint(m_Group.referencePoint, Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_Group.size, 2.0f);
}

TEST_F(LODGroupBoundsTest, ReferencesThatGiveNoBoundsAreSkipped)
{
    const int kept = Renderer({0.0f, 1.0f, 0.0f}, AABB({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
    Qorta::GameObject* unbounded = NewObject("NoBounds");
    const int noBounds = Add<TestPlain>(unbounded, kClassTestPlain)->GetInstanceID();
    // If it were counted, its box would reach x = 59 and move the point far from the kept
    // renderer's centre.
    const int destroyed = Renderer({50.0f, 0.0f, 0.0f}, AABB({0.0f, 0.0f, 0.0f}, {9.0f, 9.0f, 9.0f}));
    // Its entry in gBounds remains, so the skip has to come from the ID no longer resolving, not
    // from missing bounds.
    DestroyObjectWithChecks(ResolveRendererReference(destroyed)->GetGameObjectPtr(), 0);
    const int notAComponent = m_Group.gameObject->GetInstanceID();
    // The kept renderer stands between bad references, so one that is skipped must not end the
    // walk. Its half-width of 1 alone gives the size of 2.
    m_Group.levels = {{0, noBounds}, {destroyed, kept, notAComponent, 123456}};
    RecalculateLODGroupBounds(m_Group);
    ExpectPoint(m_Group.referencePoint, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_Group.size, 2.0f);
}

TEST_F(LODGroupBoundsTest, ForcingALevel)
{
    struct Case
    {
        const char* what;
        int managerIndex;
        int index;
        bool forced;
        uint32_t mask;
    };
    // A forced level becomes a mask with that one bit set: level 2 gives 1 << 2 = 4, and -1 gives
    // 0, which is still sent on.
    const Case cases[] = {
        {"level 0", 4, 0, true, 1u},
        {"level 2", 4, 2, true, 4u},
        {"none", 4, -1, true, 0u},
        {"past the levels", 4, 3, false, 0u},
        {"unregistered group", -1, 0, false, 0u},
    };
    // Three levels make 0 to 2 valid and 3 the first index refused. They can stay empty, as
    // forcing looks at the number of levels.
    m_Group.levels = {{}, {}, {}};
    for (const Case& c : cases)
    {
        gForced.clear();
        m_Group.managerIndex = c.managerIndex;
        LogCapture log;
        ForceLOD(m_Group, c.index);
        if (c.forced)
        {
            ASSERT_EQ(gForced.size(), 1u) << c.what;
            EXPECT_EQ(gForced[0].first, c.managerIndex) << c.what;
            EXPECT_EQ(gForced[0].second, c.mask) << c.what;
            EXPECT_TRUE(log.Messages().empty()) << c.what;
        }
        else
        {
            EXPECT_TRUE(gForced.empty()) << c.what;
            ASSERT_EQ(log.Messages().size(), 1u) << c.what;
            // The unregistered group gets the same message even though its index 0 is in range.
            EXPECT_NE(log.Messages()[0].find("SetLODs: Attempting to force a LOD outside the number available LODs"),
                      std::string::npos)
                << c.what;
        }
    }
}
