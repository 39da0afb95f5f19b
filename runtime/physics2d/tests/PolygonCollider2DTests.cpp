// Polygon colliders: outlines cut into convex fixtures, the odd rule's holes,
// the paths and pieces that are dropped, the stored form and the primitives.
#include "runtime/core/CoreRegistrations.h"
#include "runtime/physics2d/Box2DAdapter.h"
#include "runtime/physics2d/PolygonCollider2D.h"
#include "runtime/physics2d/PolygonShapeValidation.h"
#include "runtime/physics2d/tests/ColliderSceneFixture.h"

#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cmath>
#include <vector>

namespace
{
// Feeds outlines to polygon colliders and checks the convex fixtures that come out by number,
// error state and total area. Paths combine by the odd rule: a point is solid when an odd number
// of paths enclose it, whichever way they run. SetPaths edits the collider's polygon and then
// triggers the rebuild, and FixtureArea validates and sums the pieces, so the checks do not depend
// on how an outline was cut. Other tests cover scaling, primitives, fitting to a sprite through a
// replaced slot, the stored bytes and a collider without a game object.
typedef std::vector<std::vector<Vector2f>> Paths;

// The path count is set first so that each index exists. OnPolygonChanged has to come last, since
// editing the polygon alone does not rebuild the fixtures.
void SetPaths(PolygonCollider2D* collider, const Paths& paths)
{
    Polygon2D& poly = collider->GetPolygonForEdit();
    poly.SetPathCount((int)paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        poly.SetPath((int)i, paths[i]);
    collider->OnPolygonChanged();
}

// Every fixture is a polygon the validation accepts; returns their total area.
double FixtureArea(const PolygonCollider2D* collider)
{
    double area = 0;
    for (b2Fixture* fixture : collider->GetFixtures())
    {
        Vector2f v[8];
        const int n = Box2DAdapter::FixturePolygonVertices(fixture, v, 8);
        EXPECT_GE(n, 3);
        EXPECT_TRUE(IsValidPolygonShape(v, n));
        // The shoelace sum, positive for counter-clockwise pieces; a clockwise one would subtract.
        // The unit square from the origin gives 0 + 0.5 + 0.5 + 0 = 1. The products are taken in
        // double to limit rounding.
        for (int i = 0; i < n; ++i)
            area += 0.5 * ((double)v[i].x * v[(i + 1) % n].y - (double)v[i].y * v[(i + 1) % n].x);
    }
    return area;
}

std::vector<Vector2f> Square(float lo, float hi) { return {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}; }

Polygon2D* g_FakeOutline = nullptr;
// Stands in for the sprite outline generator. The sprite and the settings are ignored, so the
// outline has to arrive through g_FakeOutline; with that null, the output is left as it was.
void FakeSpriteOutline(const Sprite*, float, uint8_t, bool, Polygon2D& out)
{
    if (g_FakeOutline != nullptr)
        out = *g_FakeOutline;
}
} // namespace

TEST_F(ColliderSceneTest, PolygonOutlinesBecomeConvexFixtures)
{
    // Makes a triangle of base 1 and height 1e-7, whose area of 5e-8 is too thin to become a
    // fixture.
    const float s = 1e-7f;
    struct Case
    {
        const char* name;
        Paths paths;
        // A range, because an outline can be cut in more than one valid way. Equal limits are used
        // where the result is certain, such as a single square.
        int minFixtures, maxFixtures;
        // In these rows 1 goes with a lone path that leaves nothing to build, and 2 with a piece
        // dropped while others survive. A path dropped for a far or NaN point leaves 0, and so
        // does a first path of two points, although that one stops the whole collider, including
        // the valid square after it.
        int errorState;
        // The expected area follows the odd rule. The square with a hole gives 16 - 4 = 12, and
        // the overlapping islands give 4 + 4 - 2 x 1 = 6, as their shared unit square counts for
        // neither. The bowtie crosses at (1, 1) and leaves two triangles of area 1.
        double area;
    } const cases[] = {
        {"L", {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, 2, 3, 0, 3},
        {"square with a same-way hole", {Square(0, 4), Square(1, 3)}, 2, 8, 0, 12},
        {"a far point drops its path", {Square(0, 1), {{0, 5}, {1, 5}, {2e6f, 6}}}, 1, 1, 0, 1},
        {"a far point in the only path", {{{0, 0}, {1, 0}, {2e6f, 0}, {0, 1}}}, 0, 0, 1, 0},
        {"a first path of two points", {{{0, 0}, {1, 0}}, Square(0, 5)}, 0, 0, 0, 0},
        {"a sliver island is dropped", {Square(0, 1), {{10, 0}, {11, 0}, {10.5f, s}}}, 1, 1, 2, 1},
        {"points within the weld distance collapse", {{{0, 0}, {1, 0}, {1.001f, 0.001f}, {1, 1}, {0, 1}}}, 1, 1, 0, 1},
        {"no paths", {}, 0, 0, 0, 0},
        {"a self-crossing bowtie", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, 2, 2, 0, 2},
        {"overlapping islands leave their overlap empty", {Square(0, 2), Square(1, 3)}, 2, 8, 0, 6},
        {"a NaN point drops its path", {Square(0, 1), {{5, 5}, {6, 5}, {std::nanf(""), 6}}}, 1, 1, 0, 1},
        {"a path of one repeated point", {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}}, 0, 0, 1, 0},
    };
    for (const Case& c : cases)
    {
        Qorta::GameObject* gameObject = NewPlaced(c.name, Vector3f(0, 0, 0));
        PolygonCollider2D* collider = Add<PolygonCollider2D>(gameObject, kClassPolygonCollider2D);
        SetPaths(collider, c.paths);
        const int count = collider->GetShapeCount();
        EXPECT_GE(count, c.minFixtures) << c.name;
        EXPECT_LE(count, c.maxFixtures) << c.name;
        EXPECT_EQ(collider->GetErrorState(), c.errorState) << c.name;
        EXPECT_NEAR(FixtureArea(collider), c.area, 1e-3) << c.name;
        // All pieces must hang on one body. Element 0 is read only inside the loop, so a collider
        // without fixtures is fine here.
        for (b2Fixture* fixture : collider->GetFixtures())
            EXPECT_EQ(Box2DAdapter::FixtureBody(fixture), Box2DAdapter::FixtureBody(collider->GetFixtures()[0])) << c.name;
        // Removes the collider before the next row, so that the rows do not pile up at the origin.
        DestroyObjectWithChecks(gameObject, 0);
    }
}

TEST_F(ColliderSceneTest, PolygonHoleStaysEmptyAndScaleShapesPieces)
{
    Qorta::GameObject* gameObject = NewPlaced("ring", Vector3f(10, 0, 0));
    // With x doubled and the object at x = 10, the ring spans x from 6 to 14 and its hole from 8
    // to 12, while y is unchanged. So (13, 0) is solid, (10, 1.5) lies in the band above the hole
    // and (15, 0) is outside.
    TransformOf(gameObject)->SetLocalScale(Vector3f(2, 1, 1));
    PolygonCollider2D* collider = Add<PolygonCollider2D>(gameObject, kClassPolygonCollider2D);
    // The hole runs the other way round here: the odd rule does not care.
    SetPaths(collider, {Square(-2, 2), {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}});
    EXPECT_FALSE(collider->OverlapPoint(Vector2f(10, 0)));
    EXPECT_TRUE(collider->OverlapPoint(Vector2f(13, 0)));
    EXPECT_TRUE(collider->OverlapPoint(Vector2f(10, 1.5f)));
    EXPECT_FALSE(collider->OverlapPoint(Vector2f(15, 0)));
    // The fixtures carry the scale themselves: the local area is 16 - 4 = 12, doubled by the x
    // scale.
    EXPECT_NEAR(FixtureArea(collider), 2 * 12.0, 1e-3);
}

TEST_F(ColliderSceneTest, PolygonDefaultsAndPrimitives)
{
    Qorta::GameObject* gameObject = NewPlaced("pentagon", Vector3f(0, 0, 0));
    PolygonCollider2D* collider = Add<PolygonCollider2D>(gameObject, kClassPolygonCollider2D);
    ASSERT_EQ(collider->GetPolygon().GetPathCount(), 1);
    ASSERT_EQ(collider->GetPolygon().GetPath(0).size(), 5u);
    EXPECT_EQ(collider->GetShapeCount(), 1);
    EXPECT_EQ(collider->GetErrorState(), 0);
    // The first point on top, then clockwise.
    EXPECT_VEC2_NEAR(collider->GetPolygon().GetPath(0)[0], 0, 1, 1e-6);
    // One fifth of a turn clockwise from the top is 72 degrees, giving (sin 72, cos 72).
    EXPECT_VEC2_NEAR(collider->GetPolygon().GetPath(0)[1], 0.9510565f, 0.309017f, 1e-5);

    // Twenty corners on an ellipse with radii 2 and 1 around (3, 4). Corner 5 is a quarter turn
    // clockwise from the top, at (3 + 2, 4) = (5, 4).
    collider->CreatePrimitive(20, Vector2f(2, 1), Vector2f(3, 4));
    ASSERT_EQ(collider->GetPolygon().GetPath(0).size(), 20u);
    EXPECT_VEC2_NEAR(collider->GetPolygon().GetPath(0)[5], 5, 4, 1e-5);
    EXPECT_GE(collider->GetShapeCount(), 3); // 20 corners need three pieces of 8
    EXPECT_TRUE(collider->OverlapPoint(Vector2f(4.5f, 4)));

    // Fitting from a sprite takes its outline; an empty one keeps the outline.
    Polygon2D outline;
    outline.SetOnePath(Square(0, 3).data(), 4);
    g_FakeOutline = &outline;
    // The slots are registered globally, so the whole set is copied here and put back at the end;
    // otherwise later tests would call the fake.
    Polygon2DSlots saved = Registered<Polygon2DSlots>();
    Registered<Polygon2DSlots>().GenerateSpriteOutline = FakeSpriteOutline;
    const Sprite* sprite = reinterpret_cast<const Sprite*>(&outline); // only passed through
    EXPECT_TRUE(collider->FitToSprite(sprite));
    ASSERT_EQ(collider->GetPolygon().GetPath(0).size(), 4u);
    EXPECT_EQ(collider->GetPolygon().GetPath(0)[2].x, 3.0f);
    Polygon2D empty;
    empty.SetPathCount(0);
    // An outline with no paths makes the fit fail, and the four points of the earlier fit must
    // survive it.
    g_FakeOutline = &empty;
    EXPECT_FALSE(collider->FitToSprite(sprite));
    EXPECT_EQ(collider->GetPolygon().GetPath(0).size(), 4u);
    Registered<Polygon2DSlots>() = saved;
    // The pointer refers to a local of this test and must not outlive it.
    g_FakeOutline = nullptr;
}

TEST_F(ColliderSceneTest, PolygonStoredFormIsPathCountThenPaths)
{
    Qorta::GameObject* gameObject = NewPlaced("stored", Vector3f(0, 0, 0));
    PolygonCollider2D* collider = Add<PolygonCollider2D>(gameObject, kClassPolygonCollider2D);
    // The second path has a single point, useless as a shape, yet it must be stored and read back
    // as given.
    SetPaths(collider, {{{1, 2}, {3, 4}, {5, 6}}, {{7, 8}}});
    SerializedFileWriter writer;
    const std::string body = writer.WriteBody(*collider);
    // The tail is four zero bytes, the path count 2, then each path as its point count and
    // coordinates: 4 + 4 + (4 + 24) + (4 + 8) = 48 bytes. The explicit length keeps the zero bytes
    // in the string.
    const std::string tail = std::string("\0\0\0\0", 4) + Words({2, 3}) + Floats({1, 2, 3, 4, 5, 6}) + Words({1}) +
                             Floats({7, 8});
    ASSERT_GE(body.size(), tail.size());
    // Only the end is compared, since the bytes before it belong to fields stored ahead of the
    // outline.
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);

    PolygonCollider2D* copy =
        static_cast<PolygonCollider2D*>(Object::CreateByClassID(kClassPolygonCollider2D, 0, kMemBaseObject, 0));
    TestMemoryBlocks blocks(body, 8);
    BinaryReadTransfer read(0);
    read.GetCursor().Begin(blocks.Reader(), 0, body.size());
    copy->SerializeRead(read);
    // Reading must use up the body exactly, which also confirms that both path lengths were
    // understood.
    EXPECT_EQ(read.GetCursor().EndReading(), body.size());
    ASSERT_EQ(copy->GetPolygon().GetPathCount(), 2);
    EXPECT_EQ(copy->GetPolygon().GetPath(1)[0].y, 8.0f);
    DestroyObjectWithChecks(copy, 0);
}

// A collider whose game object reference does not resolve (a broken stored
// file) has no shapes and empty bounds at the origin.
TEST_F(ColliderSceneTest, ColliderWithoutGameObjectHasEmptyBounds)
{
    Object* object = Object::CreateByClassID(kClassPolygonCollider2D, 0, kMemBaseObject, kCreateObjectDefault);
    object->ResetToDefaults();
    PolygonCollider2D* collider = static_cast<PolygonCollider2D*>(object);
    // The precondition of this test: the collider was made without being added to a game object.
    ASSERT_EQ(collider->GetGameObjectPtr(), nullptr);
    // The rebuild has to cope with the absent game object and simply produce no shapes.
    collider->OnPolygonChanged();
    EXPECT_EQ(collider->GetShapeCount(), 0);
    const Collider2DBounds bounds = collider->GetBounds();
    EXPECT_EQ(bounds.center.x, 0.0f);
    EXPECT_EQ(bounds.center.y, 0.0f);
    EXPECT_EQ(bounds.extents.x, 0.0f);
    // The empty bounds are centred on the origin, but with no shapes even that point is not
    // inside.
    EXPECT_FALSE(collider->OverlapPoint(Vector2f(0, 0)));
    DestroyObjectWithChecks(object, 0);
}
