// Line and trail renderers: vertex counts, bounds without widths, the stored
// forms, and a trail ageing under a stepped time manager.
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/text/StripDrawing.h"
#include "runtime/text/tests/TextTestFixture.h"
#include "runtime/text/tests/TextTestSupport.h"
#include "runtime/transfer/FieldRenameTable.h"

namespace
{
// Refreshes the transform info before reading it, so the box answers for the renderer as it stands
// now. It comes back by value, so a later refresh cannot change a box that a test still holds.
AABB WorldBounds(Renderer& renderer)
{
    renderer.RefreshTransformInfo();
    return renderer.GetTransformInfo().worldAABB;
}
} // namespace

class LineTrailTest : public TextSceneTest
{
protected:
    // The order counts: the base scene first, then the classes, then the manager, which is created
    // by its class ID and so needs its class registered, and last the global slot.
    void SetUp() override
    {
        TextSceneTest::SetUp();
        RegisterClass_TimeManager();
        RegisterAllClasses();
        m_Time = static_cast<TimeManager*>(Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
    }
    // A line from here already draws with its defaults, which the first check of the vertex count
    // test relies on.
    LineRenderer* NewLine(const char* name)
    {
        LineRenderer* line = Add<LineRenderer>(NewObject(name), kClassLineRenderer);
        line->ResetToDefaults();
        return line;
    }
    // The same object the global slot holds, kept with its own type so that a test can set the
    // time on it.
    TimeManager* m_Time = nullptr;
};

TEST_F(LineTrailTest, VertexCountsDecideWhetherTheLineDraws)
{
    LineRenderer* line = NewLine("line");
    EXPECT_TRUE(line->IsRenderable());
    line->SetVertexCount(1);
    EXPECT_FALSE(line->IsRenderable());
    line->SetVertexCount(2);
    EXPECT_TRUE(line->IsRenderable());
    EXPECT_EQ(line->GetPositions()[1], Vector3f(0, 0, 0)) << "a new position starts at the origin";
    // Opened only now, so the two message counts below cover just the calls with a bad count and a
    // bad index.
    LogCapture log;
    // A negative count is logged and then taken as zero: the two positions are dropped, not kept.
    line->SetVertexCount(-3);
    EXPECT_EQ(line->GetPositions().size(), 0u);
    EXPECT_FALSE(line->IsRenderable());
    // The list is empty by now, so even index 0 is out of bounds and must be logged instead of
    // written.
    line->SetPosition(0, Vector3f(1, 1, 1));
    EXPECT_EQ(CountMessages(log, "LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"), 1);
    EXPECT_EQ(CountMessages(log, "LineRenderer.SetPosition index out of bounds!"), 1);
}

TEST_F(LineTrailTest, StripsTooLongForOneVertexChunkAreNotDrawn)
{
    // 2n vertices of 24 bytes must fit the chunk's 32-bit byte count; a longer
    // strip is refused before anything is locked or written.
    const Vector3f points[2] = { Vector3f(0, 0, 1), Vector3f(1, 0, 1) };
    LineParameters parameters;
    const Matrix4x4f identity = Matrix4x4f::Identity();
    // A point takes 2 * 24 = 48 bytes. 44739243 points need 2147483664 bytes, just above the
    // signed limit of 2147483647; 100000000 and 1 << 30 points would wrap in 32 bits to 505032704
    // and 0 and pass as small sizes. The array holds two points, so the refusal must also come
    // before the points are read.
    for (int n : { 1 << 30, 100000000, 44739243 })
        EXPECT_FALSE(DrawCameraFacingStrip(parameters, points, n, identity, nullptr, kStripChannelMask)) << n;
    EXPECT_EQ(m_Device->dynamicVBO.lockedMode, -1);
    EXPECT_EQ(m_Device->dynamicVBO.draws, 0);
    // The same arguments with a count that fits do draw, so it was the count alone that had the
    // others refused.
    EXPECT_TRUE(DrawCameraFacingStrip(parameters, points, 2, identity, nullptr, kStripChannelMask));
    EXPECT_EQ(m_Device->dynamicVBO.draws, 1);
}

TEST_F(LineTrailTest, BoundsCoverThePositionsOnlyAndFollowLocalSpace)
{
    LineRenderer* line = NewLine("line");
    line->SetWidth(10, 10);
    line->SetVertexCount(2);
    line->SetPosition(0, Vector3f(1, 2, 3));
    // Both points coincide, so a width of 10 that leaked into the bounds would show as an extent.
    line->SetPosition(1, Vector3f(1, 2, 3));
    AABB box = WorldBounds(*line);
    EXPECT_EQ(box.m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(box.m_Extent, Vector3f(0, 0, 0)) << "widths are not part of the bounds";

    line->SetPosition(1, Vector3f(3, 2, 3));
    // The points lie at x 1 and 3, so their centre is 2; a transform wrongly applied in world
    // space would give 12.
    TransformOf(&line->GetGameObject())->SetLocalPosition(Vector3f(10, 0, 0));
    line->MarkLocalBoundsDirty();
    EXPECT_EQ(WorldBounds(*line).m_Center, Vector3f(2, 2, 3)) << "world positions ignore the transform";
    // The same positions now count as local ones: the world centre becomes 2 + 10 = 12 while the
    // local box stays centred on 2.
    line->SetUseWorldSpace(false);
    line->MarkLocalBoundsDirty();
    EXPECT_EQ(WorldBounds(*line).m_Center, Vector3f(12, 2, 3));
    EXPECT_EQ(line->GetTransformInfo().localAABB.m_Center, Vector3f(2, 2, 3));
}

TEST_F(LineTrailTest, LineStoredFormRoundTrips)
{
    LineRenderer* line = NewLine("line");
    line->SetVertexCount(3);
    line->SetPosition(2, Vector3f(4, 5, 6));
    line->SetWidth(0.5f, 2.0f);
    line->SetColors(ColorRGBAf(1, 0.5f, 0, 1), ColorRGBAf(0, 0, 1, 0.5f));
    line->SetUseWorldSpace(false);
    const std::string stored = WriteStored(*line);
    LineRenderer* copy = NewLine("copy");
    ReadStored(*copy, stored);
    EXPECT_EQ(copy->GetPositions().size(), 3u);
    EXPECT_EQ(copy->GetPositions()[2], Vector3f(4, 5, 6));
    EXPECT_EQ(copy->GetParameters().startWidth, 0.5f);
    EXPECT_EQ(copy->GetParameters().endWidth, 2.0f);
    // Colour channels round to the nearest byte: 0.5 * 255 = 127.5 is stored as 128.
    EXPECT_EQ(copy->GetParameters().startColor, ColorRGBA32(255, 128, 0, 255).GetUInt32());
    EXPECT_EQ(copy->GetParameters().endColor, ColorRGBA32(0, 0, 255, 128).GetUInt32());
    EXPECT_FALSE(copy->GetUseWorldSpace());
    const std::string tree = TypeTreeText(*line);
    EXPECT_NE(tree.find("  vector m_Positions m800\n"), std::string::npos) << tree;
    EXPECT_NE(tree.find("  LineParameters m_Parameters m800\n    float startWidth m800\n    float endWidth m800\n"
                        "    ColorRGBA m_StartColor v2 m800\n"),
              std::string::npos)
        << tree;
    // Cutting from the last bool to the end of the text proves that no field follows
    // m_UseWorldSpace.
    EXPECT_EQ(tree.substr(tree.rfind("  bool")), "  bool m_UseWorldSpace\n") << tree;
    const std::vector<const char*> earlier = EarlierFieldNames("LineRenderer", "m_UseWorldSpace");
    ASSERT_EQ(earlier.size(), 1u);
    EXPECT_STREQ(earlier[0], "m_WorldSpace");
}

TEST_F(LineTrailTest, TrailRecordsMovesAgesAndRemembersHavingHeldPoints)
{
    Qorta::GameObject* go = NewObject("comet");
    TrailRenderer* trail = Add<TrailRenderer>(go, kClassTrailRenderer);
    trail->ResetToDefaults();
    trail->SetTime(1.0f);
    trail->SetMinVertexDistance(0.5f);
    Transform* transform = TransformOf(go);
    struct Step
    {
        double time;
        Vector3f position;
        size_t points;
        bool hadTrail;
    };
    // With a lifetime of 1 second, points are recorded at 0, 0.5 and 0.75. At 1.6 they are 1.6,
    // 1.1 and 0.85 seconds old, so one is left; at 3.0 none is. HadTrail turns true with the
    // second point and stays true once the trail is empty.
    const Step steps[] = {
        { 0.0, { 0, 0, 0 }, 1, false },  { 0.25, { 0.2f, 0, 0 }, 1, false }, // too close: nothing recorded
        { 0.5, { 1, 0, 0 }, 2, true },   { 0.75, { 2, 0, 0 }, 3, true },
        { 1.6, { 2, 0, 0 }, 1, true },   // the two older than 1 second are gone
        { 3.0, { 2, 0, 0 }, 0, true },
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.time);
        // The clock is set before the move, so a point recorded in this step carries this step's
        // time.
        m_Time->SetTime(s.time);
        // A stationary object sends no change message.
        if (transform->GetLocalPosition() != s.position || s.time == 0.0)
            transform->SetLocalPosition(s.position);
        trail->Update();
        EXPECT_EQ(trail->GetPoints().size(), s.points);
        EXPECT_EQ(trail->HadTrail(), s.hadTrail);
    }
    // The trail bounds grew by half the widest width around each new point.
    EXPECT_EQ(trail->GetTrailBounds()[3], 2.5f);
    // Read when the points themselves are gone: the bounds keep what they grew to, here from 0 -
    // 0.5 to 2 + 0.5 along x.
    EXPECT_EQ(trail->GetTrailBounds()[0], -0.5f);
}

TEST_F(LineTrailTest, TrailStoredFormKeepsItsColoursAndClearsTheFlag)
{
    Qorta::GameObject* go = NewObject("comet");
    TrailRenderer* trail = Add<TrailRenderer>(go, kClassTrailRenderer);
    trail->ResetToDefaults();
    EXPECT_EQ(trail->GetColors()[4], 0x00FFFFFFu);
    EXPECT_EQ(trail->GetTime(), 5.0f);
    // Four different bytes, so a channel swapped on the way through storage would show.
    trail->SetColor(2, 0x11223344u);
    trail->SetStartWidth(3);
    trail->SetEndWidth(0.5f);
    trail->SetAutodestruct(true);
    const std::string stored = WriteStored(*trail);
    TrailRenderer* copy = Add<TrailRenderer>(NewObject("copy"), kClassTrailRenderer);
    ReadStored(*copy, stored);
    EXPECT_EQ(copy->GetColors()[2], 0x11223344u);
    EXPECT_EQ(copy->GetStartWidth(), 3.0f);
    EXPECT_EQ(copy->GetEndWidth(), 0.5f);
    EXPECT_TRUE(copy->GetAutodestruct());
    const std::string tree = TypeTreeText(*trail);
    EXPECT_NE(tree.find("  Gradient m_Colors m800\n    ColorRGBA m_Color[0] v2"), std::string::npos) << tree;
    EXPECT_NE(tree.find("    ColorRGBA m_Color[4] v2"), std::string::npos) << tree;
}
