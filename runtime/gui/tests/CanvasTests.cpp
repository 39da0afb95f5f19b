// Canvas: fitting the screen, the tree of nested canvases, the canvas list's
// order, the settings that act on the root, and its stored form.
#include "runtime/gui/tests/CanvasTestFixture.h"
#include "runtime/text/tests/TextTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace UI;

// Checks what a canvas settles on by itself: its size on the screen, its parent canvas, its place
// in the manager's list and its stored fields. Most tests build one to three canvases, change a
// setting or switch a canvas off, and read the result at once, without preparing a render. Roots
// and canvases that override sorting stand in the manager's list, the others in the list of the
// canvas above them. A static hook, fired by the dimensions message, lets the last test destroy a
// canvas during a screen fit.
class CanvasTest : public CanvasSceneTest
{
protected:
    // What a script's dimension handler on a TestListener does.
    static std::function<void()>& OnDimensions()
    {
        // Static because the handler lambda captures nothing. RegisterTestHandlers resets it, so
        // no test starts with the hook of another.
        static std::function<void()> hook;
        return hook;
    }
    void RegisterTestHandlers() override
    {
        OnDimensions() = nullptr;
        RegisterMessageHandler(kClassTestListener, kOnRectTransformDimensionsChange,
                               [](Object*, int, MessageData&) {
                                   // Canvases also change size during ordinary set-up, when no
                                   // hook is set, and calling an empty std::function throws.
                                   if (OnDimensions())
                                       OnDimensions()();
                               },
                               0);
    }
};

TEST_F(CanvasTest, AnOverlayRootFitsTheScreenAtItsScaleFactor)
{
    Canvas* canvas = NewCanvas("overlay", kRenderModeOverlay);
    // Setting the factor fits the root again at once, with no update call in between.
    canvas->SetScaleFactor(2.0f);
    RectTransform* rect = canvas->GetRectTransform();
    // The size is the screen divided by the factor: 1024 / 2 = 512 and 768 / 2 = 384.
    EXPECT_EQ(rect->GetSizeDelta(), Vector2f(512, 384));
    EXPECT_EQ(rect->GetLocalScale(), Vector3f(2, 2, 2));
    // This is the screen's centre. It equals the size above only because the factor is 2.
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(512, 384));
    // The canvas covers screen pixels 0..1024 x 0..768 in world space.
    EXPECT_EQ(rect->TransformPoint(Vector3f(-256, -192, 0)), Vector3f(0, 0, 0));
    // 256 * 2 + 512 = 1024 and 192 * 2 + 384 = 768.
    EXPECT_EQ(rect->TransformPoint(Vector3f(256, 192, 0)), Vector3f(1024, 768, 0));
}

TEST_F(CanvasTest, ACameraRootWithoutALiveCameraDrawsAsAnOverlayOverTheWholeScreen)
{
    Canvas* canvas = NewCanvas("camera", kRenderModeCamera);
    canvas->SetCamera(123456); // names no object
    // The chosen mode is kept as stored, and only the effective mode falls back to overlay.
    EXPECT_EQ(canvas->GetStoredRenderMode(), kRenderModeCamera);
    EXPECT_EQ(canvas->GetRenderMode(), kRenderModeOverlay);
    const Rectf r = canvas->GetPixelRect();
    EXPECT_EQ(r.width, 1024.0f);
    EXPECT_EQ(r.height, 768.0f);
}

TEST_F(CanvasTest, NestedCanvasesReadTheirRootAndReparentPastADisabledMiddle)
{
    Canvas* root = NewCanvas("root", kRenderModeOverlay);
    Canvas* middle = NewCanvas("middle", kRenderModeWorldSpace, T(root));
    Canvas* leaf = NewCanvas("leaf", kRenderModeWorldSpace, T(middle));
    EXPECT_EQ(middle->GetParentCanvas(), root);
    EXPECT_EQ(leaf->GetParentCanvas(), middle);
    // The leaf was given world space, but a nested canvas answers with its root's mode.
    EXPECT_EQ(leaf->GetRenderMode(), kRenderModeOverlay);
    // The factor set on a nested canvas lands on the root.
    leaf->SetScaleFactor(3.0f);
    EXPECT_EQ(root->GetScaleFactor(), 3.0f);
    CanvasManager& manager = *CanvasManagerInstance();
    // Only the root is listed. The two nested canvases hang in their parents' lists.
    EXPECT_EQ(manager.GetCanvases().size(), 1u);
    EXPECT_EQ(manager.IndexOfCanvas(*leaf), 1); // the list's length

    middle->ChangeEnabled(false);
    // A disabled canvas is skipped, so the leaf moves up to the next enabled one.
    EXPECT_EQ(leaf->GetParentCanvas(), root);
    EXPECT_EQ(root->GetNestedCanvases(), std::vector<Canvas*>{leaf});
    root->ChangeEnabled(false);
    EXPECT_EQ(leaf->GetParentCanvas(), nullptr);
    // With no enabled canvas above it the leaf is a root itself and takes the only place in the
    // list.
    EXPECT_EQ(manager.GetCanvases(), std::vector<Canvas*>{leaf});
}

TEST_F(CanvasTest, OverrideSortingMovesANestedCanvasToTheListAndARootIgnoresIt)
{
    Canvas* root = NewCanvas("root", kRenderModeOverlay);
    Canvas* nested = NewCanvas("nested", kRenderModeOverlay, T(root));
    root->SetOverrideSorting(true);
    // A root is in the list anyway, so the flag reads as false even after it was set.
    EXPECT_FALSE(root->GetOverrideSorting());
    nested->SetOverrideSorting(true);
    CanvasManager& manager = *CanvasManagerInstance();
    EXPECT_EQ(manager.GetCanvases().size(), 2u);
    // The canvas has moved, not been copied: it leaves its parent's list when it joins the
    // manager's, and clearing the flag reverses both.
    EXPECT_TRUE(root->GetNestedCanvases().empty());
    nested->SetOverrideSorting(false);
    EXPECT_EQ(manager.GetCanvases().size(), 1u);
    EXPECT_EQ(root->GetNestedCanvases(), std::vector<Canvas*>{nested});
}

TEST_F(CanvasTest, OverlaysAreListedBySortingOrderWhateverTheOrderTheyCameIn)
{
    // Made first but listed last, since overlays come before it whatever their sorting order.
    Canvas* world = NewCanvas("world", kRenderModeWorldSpace);
    Canvas* five = NewCanvas("five", kRenderModeOverlay);
    five->SetSortingOrder(5);
    Canvas* minusThree = NewCanvas("minus three", kRenderModeOverlay);
    minusThree->SetSortingOrder(-3);
    // A reference to the manager's own list, not a copy, so it would follow any later change.
    const std::vector<Canvas*>& list = CanvasManagerInstance()->GetCanvases();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], minusThree);
    EXPECT_EQ(list[1], five);
    EXPECT_EQ(list[2], world);
}

TEST_F(CanvasTest, ScaleAndPixelsPerUnitNeverGoBelowTheFloorAndNaNIsIgnored)
{
    Canvas* canvas = NewCanvas("canvas", kRenderModeOverlay);
    struct Case { float set, expected; };
    // The order of the rows matters. NaN leaves the value as it was, and its row expects the
    // 0.0001 that the row before it left behind.
    const Case cases[] = {{0.0f, 0.0001f}, {-5.0f, 0.0001f}, {NAN, 0.0001f}, {1.5f, 1.5f}};
    for (const Case& c : cases)
    {
        canvas->SetScaleFactor(c.set);
        EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), c.expected) << c.set;
    }
    canvas->SetReferencePixelsPerUnit(-1.0f);
    EXPECT_FLOAT_EQ(canvas->GetReferencePixelsPerUnit(), 0.0001f);
    canvas->CheckConsistency();
    canvas->SetScaleFactor(0.0f);
    canvas->CheckConsistency();
    // CheckConsistency has a higher floor than the setter: 0 becomes 0.0001 when set and 0.001
    // when checked.
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 0.001f);
}

TEST_F(CanvasTest, PixelPerfectOfANestedCanvasFollowsItsOverrideFlag)
{
    Canvas* root = NewCanvas("root", kRenderModeOverlay);
    Canvas* nested = NewCanvas("nested", kRenderModeOverlay, T(root));
    root->SetPixelPerfect(true);
    // The root's setting does not reach a nested canvas by itself.
    EXPECT_FALSE(nested->IsPixelPerfect());
    nested->SetOverridePixelPerfect(true);
    // The nested canvas's own pixel-perfect setting was never touched, so the override flag alone
    // made the difference.
    EXPECT_TRUE(nested->IsPixelPerfect());
}

TEST_F(CanvasTest, StoresItsFieldsAtVersionTwo)
{
    Canvas* canvas = NewCanvas("canvas", kRenderModeOverlay);
    const std::string tree = TypeTreeText(*canvas);
    EXPECT_EQ(tree.substr(0, tree.find('\n')), "Canvas Base v2");
    const size_t body = tree.find("  int m_RenderMode");
    ASSERT_NE(body, std::string::npos) << tree;
    // Compares from the first canvas field to the end of the text, so a field added, renamed or
    // moved there fails the test, while the fields before it are not pinned. The scale factor and
    // the pixels per unit are not among the stored fields.
    EXPECT_EQ(tree.substr(body), R"(  int m_RenderMode
  PPtr<Camera> m_Camera m800
    int m_FileID m1 m800
    int m_PathID m1 m800
  float m_PlaneDistance
  bool m_PixelPerfect
  bool m_ReceivesEvents
  bool m_OverrideSorting
  bool m_OverridePixelPerfect align
  unsigned int m_SortingLayerID m1
  SInt16 m_SortingOrder m1
)");
}

TEST_F(CanvasTest, ACanvasGroupStoresItsAlphaAndThreeFlags)
{
    RectTransform* rect = NewRect("group");
    CanvasGroup* group = Add<CanvasGroup>(&rect->GetGameObject(), CanvasGroup::kClassID);
    const std::string tree = TypeTreeText(*group);
    const size_t body = tree.find("  float m_Alpha");
    ASSERT_NE(body, std::string::npos) << tree;
    EXPECT_EQ(tree.substr(body), R"(  float m_Alpha m800
  bool m_Interactable m800
  bool m_BlocksRaycasts m800
  bool m_IgnoreParentGroups m800 align
)");
    group->SetAlpha(3.0f);
    // The setter takes 3 as it is, and only CheckConsistency brings it down to 1.
    EXPECT_EQ(group->GetAlpha(), 3.0f);
    group->CheckConsistency();
    EXPECT_EQ(group->GetAlpha(), 1.0f);
}
} // namespace

namespace
{
TEST_F(CanvasTest, AHandlerThatDestroysALaterCanvasDuringTheScreenFitLeavesItOut)
{
    Canvas* first = NewCanvas("first", kRenderModeOverlay);
    Canvas* second = NewCanvas("second", kRenderModeOverlay);
    // The higher sorting order puts it after first in the list, so it is still waiting its turn
    // when the handler runs.
    second->SetSortingOrder(1);
    Add<TestListener>(&first->GetGameObject(), kClassTestListener);
    OnDimensions() = [&] {
        if (second != nullptr)
        {
            Qorta::GameObject* doomed = &second->GetGameObject();
            // Set to null before the destruction, so a further dimensions message does nothing.
            second = nullptr;
            DestroyGameObjectHierarchy(*doomed);
        }
    };
    ScreenManagerPointer()->SetScreenSize(640.0f, 480.0f);
    // Fitting first to the new size sends the message that runs the hook while the manager is
    // still going through its canvases.
    CanvasManagerInstance()->UpdateCanvasRectTransforms();
    // The hook refers to this test's locals and must not run again during tear-down.
    OnDimensions() = nullptr;
    EXPECT_EQ(second, nullptr);
    // The canvas whose handler did the destroying still ends up with the new screen size.
    EXPECT_EQ(first->GetRectTransform()->GetSizeDelta(), Vector2f(640, 480));
    EXPECT_EQ(CanvasManagerInstance()->GetCanvases(), std::vector<Canvas*>{first});
}
} // namespace
