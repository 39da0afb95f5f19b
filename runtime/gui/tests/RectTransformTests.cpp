// RectTransform: the anchor layout, the tolerance of its setters, moves from
// outside feeding the anchored position, the order of the dimension messages,
// re-parenting with the pose kept, the screen-point test and the stored form.
#include "runtime/gui/canvas/RectTransformUtility.h"
#include "runtime/gui/tests/CanvasTestFixture.h"
#include "runtime/transfer/FieldRenameTable.h"
#include "runtime/text/tests/TextTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Checks how a rect transform turns anchors, pivot, size delta and anchored position into a rect
// and a local position, and how changes flow back. The fixture registers a handler that notes each
// dimension message in the scene log, and listeners attached to objects also collect change masks.
// Tests build a small hierarchy, clear what the set-up recorded, make one change and compare the
// outcome. Rects are given relative to the element's own pivot, while local positions are relative
// to the parent.
class RectTransformTest : public CanvasSceneTest
{
protected:
    void RegisterTestHandlers() override
    {
        RegisterMessageHandler(kClassTestListener, kOnRectTransformDimensionsChange,
                               [](Object* r, int, MessageData&) { static_cast<TestPlain*>(r)->Note("dimensions"); }, 0);
    }
    TestListener* Listen(Transform* t) { return Add<TestListener>(&t->GetGameObject(), kClassTestListener); }
};

void ExpectRect(const Rectf& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

TEST_F(RectTransformTest, LaysItsRectOutFromAnchorsInTheParentRect)
{
    Transform* plain = TransformOf(NewObject("plain"));
    RectTransform* lone = NewRect("lone", plain);
    // The parent has no rect to anchor to, so the size is the default size delta of 100 by 100,
    // centred on the pivot.
    ExpectRect(lone->GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(lone->GetLocalPosition(), Vector3f(0, 0, 0));

    RectTransform* parent = NewRect("parent");
    parent->SetSizeDelta(Vector2f(200, 100));
    RectTransform* stretched = NewRect("stretched", parent);
    stretched->SetAnchorMin(Vector2f(0, 0));
    stretched->SetAnchorMax(Vector2f(1, 1));
    stretched->SetSizeDelta(Vector2f(0, 0));
    // The anchors span the whole parent, and a zero size delta adds nothing, so the size is the
    // parent's 200 by 100. With the pivot in the middle the rect starts at (-100, -50).
    ExpectRect(stretched->GetRect(), -100, -50, 200, 100);

    // Anchored to the parent's lower-left corner, pivot at its own corner.
    RectTransform* corner = NewRect("corner", parent);
    corner->SetAnchorMin(Vector2f(0, 0));
    corner->SetAnchorMax(Vector2f(0, 0));
    corner->SetPivot(Vector2f(0, 0));
    corner->SetSizeDelta(Vector2f(30, 20));
    corner->StoreAnchoredPosition(Vector2f(5, 6));
    ExpectRect(corner->GetRect(), 0, 0, 30, 20);
    // The parent's lower-left corner is at (-100, -50); adding the anchored position (5, 6) gives
    // (-95, -44). The rect itself starts at 0 because the pivot is on its own corner.
    EXPECT_EQ(corner->GetLocalPosition(), Vector3f(-95, -44, 0));
}

TEST_F(RectTransformTest, SettersIgnoreValuesWithinTheTolerance)
{
    RectTransform* rect = NewRect("rect");
    rect->StoreAnchoredPosition(Vector2f(100, 5));
    TestListener* listener = Listen(rect);
    listener->changedMasks.clear();
    // 100.00001 is a different float from 100 but within the tolerance, so neither the stored
    // value nor the listeners may see a change.
    rect->StoreAnchoredPosition(Vector2f(100.00001f, 5));
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(100, 5));
    EXPECT_TRUE(listener->changedMasks.empty());
    rect->StoreAnchoredPosition(Vector2f(100.01f, 5));
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(100.01f, 5));
    // An accepted value moves the transform at once, without a separate layout call.
    EXPECT_FLOAT_EQ(rect->GetLocalPosition().x, 100.01f);

    struct Case { Vector2f a, b; bool same; };
    // The limit has a fixed floor for small values and grows with large ones: a step of 0.0005
    // passes as equal at 1000, while 0.0001 already counts as different at 0.
    const Case cases[] = {
        {{0, 0}, {1e-5f, 0}, true},      // below the absolute floor
        {{0, 0}, {1e-4f, 0}, false},
        {{1000, 0}, {1000.0005f, 0}, true}, // the relative term above 80
        {{1000, 0}, {1000.01f, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectTransform::CompareApproximately(c.a, c.b), c.same) << c.b.x;
}

TEST_F(RectTransformTest, AScriptMoveFeedsTheAnchoredPositionButTheLayoutsOwnDoesNot)
{
    RectTransform* parent = NewRect("parent");
    parent->SetSizeDelta(Vector2f(200, 100));
    RectTransform* rect = NewRect("rect", parent);
    rect->SetLocalPosition(Vector3f(12, -3, 7));
    // The anchors sit at the parent's centre, which is its origin, so the anchored position equals
    // the local x and y. The z value has no place in it and stays in the local position.
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(12, -3));
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(12, -3, 7));

    // The layout's own move (0x41) leaves the anchored position alone.
    TestListener* listener = Listen(rect);
    listener->changedMasks.clear();
    rect->SetAnchorMin(Vector2f(1, 1));
    rect->SetAnchorMax(Vector2f(1, 1));
    // Stops the test here if nothing was recorded, as reading the last element of an empty vector
    // is undefined.
    ASSERT_FALSE(listener->changedMasks.empty());
    EXPECT_EQ(listener->changedMasks.back() & 0x41, 0x41);
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(12, -3));
    // The anchors moved from the centre to the upper-right corner, (100, 50) away, so (12, -3)
    // becomes (112, 47). The z of 7 survives the layout.
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(112, 47, 7));
}

TEST_F(RectTransformTest, DimensionMessagesGoDeepestFirstAndOnlyWhereTheRectChanged)
{
    RectTransform* parent = NewRect("parent");
    RectTransform* child = NewRect("child", parent);
    child->SetAnchorMin(Vector2f(0, 0));
    child->SetAnchorMax(Vector2f(1, 1));
    RectTransform* grandChild = NewRect("grandchild", child);
    grandChild->SetAnchorMin(Vector2f(0, 0));
    grandChild->SetAnchorMax(Vector2f(1, 1));
    RectTransform* fixed = NewRect("fixed", parent); // centred anchors: its size stays
    for (Transform* t : {(Transform*)parent, (Transform*)child, (Transform*)grandChild, (Transform*)fixed})
        Listen(t);
    // Building the hierarchy may have logged messages of its own.
    SceneLog().clear();
    parent->SetSizeDelta(Vector2f(300, 50));
    // The stretched child and grandchild change size with the parent, and the fixed one is absent
    // because its rect did not change. A parent's handler runs after those below it, so it finds
    // their sizes already settled.
    EXPECT_EQ(SceneLog(), (std::vector<std::string>{"grandchild dimensions", "child dimensions", "parent dimensions"}));
}

TEST_F(RectTransformTest, ReparentingWithThePoseKeptKeepsWorldPositionAndSize)
{
    RectTransform* oldParent = NewRect("old");
    oldParent->SetSizeDelta(Vector2f(400, 300));
    RectTransform* newParent = NewRect("new");
    newParent->SetSizeDelta(Vector2f(80, 60));
    newParent->SetLocalPosition(Vector3f(33, 44, 0));
    RectTransform* rect = NewRect("rect", oldParent);
    rect->SetAnchorMin(Vector2f(0, 0));
    rect->SetAnchorMax(Vector2f(1, 0.5f));
    // The size is 400 - 20 = 380 by 150 + 10 = 160.
    rect->SetSizeDelta(Vector2f(-20, 10));
    rect->StoreAnchoredPosition(Vector2f(7, 9));
    const Vector3f world = rect->WorldPosition();
    const Rectf before = rect->GetRect();

    // With the same anchors and size delta the 80 by 60 parent would give 60 by 40 instead of 380
    // by 160. Keeping the pose therefore means working out new layout values, not just a new local
    // position.
    rect->SetParent(newParent, Transform::kWorldPoseStays);
    const Vector3f after = rect->WorldPosition();
    // Compared with a margin because the values are recomputed and may pick up float rounding.
    EXPECT_NEAR(after.x, world.x, 1e-3f);
    EXPECT_NEAR(after.y, world.y, 1e-3f);
    EXPECT_NEAR(rect->GetRect().width, before.width, 1e-3f);
    EXPECT_NEAR(rect->GetRect().height, before.height, 1e-3f);
}

TEST_F(RectTransformTest, ContainsScreenPointsInsideAndOnItsEdges)
{
    RectTransform* rect = NewRect("rect");
    rect->SetLocalPosition(Vector3f(100, 100, 0)); // rect (50..150, 50..150)
    struct Case { Vector2f point; bool inside; };
    // Both the lower and the upper edge count as inside: 50 and 150 are accepted, 49.9 and 151 are
    // not.
    const Case cases[] = {{{100, 100}, true}, {{50, 100}, true}, {{150, 150}, true}, {{49.9f, 100}, false},
                          {{100, 151}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rect, c.point, nullptr), c.inside)
            << c.point.x << ", " << c.point.y;
    // A null rect places no limit on the point, so even one a million units away is accepted.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(nullptr, Vector2f(-1e6f, 0), nullptr));
}

TEST_F(RectTransformTest, PixelAdjustSnapsToTheCanvasGridAtItsScale)
{
    UI::Canvas* canvas = UI::CanvasManagerInstance() != nullptr ? NewCanvas("canvas", UI::kRenderModeOverlay) : nullptr;
    // The canvas is created just when a canvas manager exists. Without one the test fails here
    // instead of using a null pointer.
    ASSERT_NE(canvas, nullptr);
    canvas->SetScaleFactor(2.0f);
    RectTransform* rect = NewRect("element", T(canvas));
    rect->SetSizeDelta(Vector2f(10.3f, 10.3f));
    // At scale 2 one pixel is half a unit: values snap to multiples of 0.5
    // measured from the canvas rect's corner.
    const Vector2f snapped = RectTransformUtility::PixelAdjustPoint(Vector2f(1.2f, -0.3f), rect, canvas);
    const Rectf canvasRect = canvas->GetRectTransform()->GetRect();
    // Doubling turns half-unit steps into whole numbers: a distance of 1.5 becomes 3 with
    // remainder 0, while 1.2 becomes 2.4 and fails with 0.4.
    auto onGrid = [&](float v, float origin) { return std::fabs(std::fmod((v - origin) * 2.0f, 1.0f)) < 1e-3f; };
    // The snapped point is relative to the element, but the grid starts at the canvas corner.
    // Adding the element's local position brings it into canvas space, which works because the
    // element is a direct child of the canvas.
    EXPECT_TRUE(onGrid(snapped.x + rect->GetLocalPosition().x, canvasRect.x));
    EXPECT_TRUE(onGrid(snapped.y + rect->GetLocalPosition().y, canvasRect.y));
    // World space: nothing is snapped.
    canvas->SetRenderMode(UI::kRenderModeWorldSpace);
    EXPECT_EQ(RectTransformUtility::PixelAdjustPoint(Vector2f(1.2f, -0.3f), rect, canvas), Vector2f(1.2f, -0.3f));
}

TEST_F(RectTransformTest, StoresItsFiveVectorsAfterTheTransformAndReadsTheOldPositionName)
{
    RectTransform* rect = NewRect("rect");
    const std::string tree = TypeTreeText(*rect);
    EXPECT_EQ(tree.substr(0, tree.find('\n')), "RectTransform Base");
    const size_t body = tree.find("  Vector2f m_AnchorMin");
    ASSERT_NE(body, std::string::npos) << tree;
    // The transform's own fields have to come first. A missing m_LocalScale fails as well, since a
    // failed search returns the largest possible position.
    EXPECT_LT(tree.find("m_LocalScale"), body);
    // Compares through to the end of the text, so an extra field after m_Pivot would fail too.
    EXPECT_EQ(tree.substr(body), R"(  Vector2f m_AnchorMin
    float x
    float y
  Vector2f m_AnchorMax
    float x
    float y
  Vector2f m_AnchoredPosition
    float x
    float y
  Vector2f m_SizeDelta
    float x
    float y
  Vector2f m_Pivot
    float x
    float y
)");
    const std::vector<const char*> earlier = EarlierFieldNames("RectTransform", "m_AnchoredPosition");
    ASSERT_FALSE(earlier.empty());
    // Data stored under the name m_Position has to load into m_AnchoredPosition; the rename table
    // makes that link, and this name must be its first entry.
    EXPECT_STREQ(earlier[0], "m_Position");
}
} // namespace
