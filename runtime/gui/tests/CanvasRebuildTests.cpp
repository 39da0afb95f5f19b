// The element rebuild and the renderers' and groups' part in it: masks and
// placeholders in hierarchy order, absolute depths, the dirty flags a setter
// raises, group alphas, and a canvas that goes away under its renderers.
#include "runtime/gui/tests/CanvasTestFixture.h"
#include "runtime/shaders/Shader.h"

#include <gtest/gtest.h>

namespace
{
using namespace UI;

// Rebuilds canvases with PrepareForRender and reads back what the rebuild left: the element list,
// depths, dirty flags, group alphas and batched meshes. The tests build a small hierarchy and
// prepare it. Several then change one thing and prepare or sync again, so the first pass absorbs
// the flags raised by the building itself. Nested canvases need their own PrepareForRender, as
// preparing the root gives them only a placeholder in its list.
class CanvasRebuildTest : public CanvasSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        CanvasSceneTest::AddStandIns(standIns);
        RegisterClass_Shader();
        RegisterClass_Material();
    }
    // Kinds of the canvas's elements in order: N normal, M mask, U un-mask, P placeholder.
    static std::string Kinds(Canvas* canvas)
    {
        std::string out;
        // The placeholder field is looked at first, so a placeholder shows as P whatever its kind
        // says.
        for (const CanvasElement& e : canvas->GetBatchData().elements)
            out += e.placeholder != 0 ? 'P' : (e.kind == kElementMask ? 'M' : (e.kind == kElementUnmask ? 'U' : 'N'));
        return out;
    }
};

TEST_F(CanvasRebuildTest, MasksCloseAroundWhatLiesInsideThem)
{
    Canvas* canvas = NewCanvas("canvas", kRenderModeOverlay);
    CanvasRenderer* first = NewRenderer("first mask", T(canvas));
    NewRenderer("inside", T(first));
    CanvasRenderer* second = NewRenderer("second mask", T(canvas));
    CanvasRenderer* empty = NewRenderer("empty mask", T(canvas));
    first->SetIsMask(true);
    second->SetIsMask(true);
    empty->SetIsMask(true);
    canvas->PrepareForRender();
    // The first mask closes only after the element inside it: M N U. The other two hold nothing
    // and close at once, M U each, the last at the end of the list.
    EXPECT_EQ(Kinds(canvas), "MNUMUMU");
}

TEST_F(CanvasRebuildTest, AGrandChildCanvasGivesOnePlaceholderForTheChildBetween)
{
    Canvas* root = NewCanvas("root", kRenderModeOverlay);
    CanvasRenderer* before = NewRenderer("before", T(root));
    Canvas* child = NewCanvas("child", kRenderModeOverlay, T(root));
    Canvas* grandChild = NewCanvas("grandchild", kRenderModeOverlay, T(child));
    NewRenderer("deep", T(grandChild));
    Canvas* unplaced = NewCanvas("unplaced", kRenderModeOverlay, T(root)); // no renderer below
    CanvasRenderer* after = NewRenderer("after", T(root));
    root->PrepareForRender();
    // The child has no renderer of its own and gets its P from the one under the grandchild. That
    // renderer isn't listed here, since it belongs to the grandchild.
    EXPECT_EQ(Kinds(root), "NPN");
    EXPECT_EQ(child->GetOrderIndex(), 0.0f);
    // An order index of -1 marks a nested canvas for which no placeholder was made.
    EXPECT_EQ(unplaced->GetOrderIndex(), -1.0f);
    // The list holds direct children only, with or without a placeholder. The grandchild is in the
    // child's list.
    EXPECT_EQ(root->GetNestedCanvases(), (std::vector<Canvas*>{child, unplaced}));
    // Absolute depths number the tree with the nested canvases in place.
    child->PrepareForRender();
    // Both nested canvases are prepared before the numbering, which counts the elements they hold.
    grandChild->PrepareForRender();
    root->AssignAbsoluteDepths();
    EXPECT_EQ(before->GetAbsoluteDepth(), 0);
    // The tree counts before as 0, deep as 1 and after as 2.
    EXPECT_EQ(after->GetAbsoluteDepth(), 2);
    // Within the root's own list the placeholder takes place 1, so the relative depth is 2 as
    // well.
    EXPECT_EQ(after->GetRelativeDepth(), 2);
}

TEST_F(CanvasRebuildTest, SettersRaiseTheirFlagsAndQueueTheRenderer)
{
    Canvas* canvas = NewCanvas("canvas", kRenderModeOverlay);
    CanvasRenderer* renderer = NewRenderer("renderer", T(canvas));
    canvas->PrepareForRender();
    CanvasManager& manager = *CanvasManagerInstance();
    // Adding the renderer raised flags of its own. They must be gone, or the exact comparisons
    // below would fail.
    ASSERT_EQ(renderer->GetDirtyFlags(), 0);
    renderer->SetColor(renderer->GetColor()); // the same colour still counts
    EXPECT_EQ(renderer->GetDirtyFlags(), CanvasRenderer::kDirtyColor);
    EXPECT_TRUE(manager.IsRendererDirty(canvas, renderer));
    canvas->PrepareForRender();

    renderer->GetGameObject().Deactivate(0);
    renderer->Clear();
    // An exact match: after Clear no other flag stands beside this one.
    EXPECT_EQ(renderer->GetDirtyFlags(), CanvasRenderer::kDirtyCleared);
    // Syncs without a rebuild, so the flags can only have been reset by the push itself.
    manager.SyncDirtyRenderers(*canvas);
    EXPECT_EQ(renderer->GetDirtyFlags(), 0); // pushed although inactive
}

TEST_F(CanvasRebuildTest, GroupAlphasMultiplyUpToAGroupThatIgnoresItsParents)
{
    Canvas* canvas = NewCanvas("canvas", kRenderModeOverlay);
    RectTransform* outer = NewRect("outer", T(canvas));
    RectTransform* inner = NewRect("inner", outer);
    CanvasRenderer* renderer = NewRenderer("renderer", inner);
    CanvasGroup* outerGroup = Add<CanvasGroup>(&outer->GetGameObject(), CanvasGroup::kClassID);
    CanvasGroup* innerGroup = Add<CanvasGroup>(&inner->GetGameObject(), CanvasGroup::kClassID);
    // A group on the canvas's own object counts towards the inherited alpha and not towards the
    // elements' alpha, which is why each case expects two values.
    CanvasGroup* canvasGroup = Add<CanvasGroup>(&T(canvas)->GetGameObject(), CanvasGroup::kClassID);
    struct Case { float canvasAlpha, outerAlpha, innerAlpha; bool ignore, innerEnabled; float element, inherited; };
    // In the first row the two groups below the canvas multiply, 0.5 * 0.5 = 0.25, and the
    // canvas's own 1 is inherited. In the second the canvas's 0.5 shows up only as the inherited
    // value.
    const Case cases[] = {
        {1.0f, 0.5f, 0.5f, false, true, 0.25f, 1.0f},
        {0.5f, 1.0f, 0.5f, false, true, 0.5f, 0.5f},
        {1.0f, 0.0f, 0.7f, true, true, 0.7f, 1.0f},   // ignoring the zero above it
        {1.0f, 0.5f, 0.2f, true, false, 0.5f, 1.0f},  // disabled: neither alpha nor flag
        {0.0f, 1.0f, 1.0f, true, true, 1.0f, 0.0f},   // zero on the canvas hides it all
    };
    for (const Case& c : cases)
    {
        // Each round sets all five inputs, so no case depends on the one before it.
        canvasGroup->SetAlpha(c.canvasAlpha);
        outerGroup->SetAlpha(c.outerAlpha);
        innerGroup->SetAlpha(c.innerAlpha);
        innerGroup->SetIgnoreParentGroups(c.ignore);
        innerGroup->ChangeEnabled(c.innerEnabled);
        canvas->PrepareForRender();
        // The canvas has a single renderer, so element 0 is its element.
        EXPECT_FLOAT_EQ(canvas->GetBatchData().elements[0].groupAlpha, c.element) << c.outerAlpha << " " << c.innerAlpha;
        EXPECT_FLOAT_EQ(canvas->ComputeInheritedAlpha(), c.inherited);
    }
    (void)renderer;
}

TEST_F(CanvasRebuildTest, ADisabledCanvasLetsGoOfItsRenderersAndItsDirtyEntry)
{
    Canvas* root = NewCanvas("root", kRenderModeOverlay);
    Canvas* nested = NewCanvas("nested", kRenderModeOverlay, T(root));
    CanvasRenderer* renderer = NewRenderer("renderer", T(nested));
    root->PrepareForRender();
    // The renderer learns its canvas in this rebuild, which the assertion below relies on.
    nested->PrepareForRender();
    ASSERT_EQ(renderer->GetCanvas(), nested);
    // Puts the renderer into the nested canvas's dirty entry, so that disabling the canvas has
    // something to remove.
    renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
    nested->ChangeEnabled(false);
    EXPECT_EQ(renderer->GetCanvas(), nullptr);
    EXPECT_FALSE(CanvasManagerInstance()->IsRendererDirty(nested, renderer));
    // Destroys just the canvas component. Its object and transform stay, so the renderer still
    // hangs below the root.
    DestroyObjectWithChecks(nested, 0);
    // The renderer finds the canvas above at the next rebuild and draws there.
    renderer->SetColor(ColorRGBAf(0, 1, 0, 1));
    root->PrepareForRender();
    EXPECT_EQ(renderer->GetCanvas(), root);
    // It is now the root's first and only element, hence depth 0.
    EXPECT_EQ(renderer->GetRelativeDepth(), 0);
}
} // namespace

namespace
{
// Colour-only changes keep the canvas's sort and batches; any other change
// orders the elements anew.
TEST_F(CanvasRebuildTest, AColourChangeKeepsTheBatchOrderAndAMaterialChangeRedoesIt)
{
    Canvas* canvas = NewCanvas("canvas", kRenderModeOverlay);
    CanvasRenderer* a = NewRenderer("a", T(canvas));
    CanvasRenderer* b = NewRenderer("b", T(canvas));
    const std::vector<UIVertex> quad = Quad(0, 0, 10, 10);
    a->SetVertices(quad.data(), 4);
    b->SetVertices(quad.data(), 4);
    auto* m1 = static_cast<Qorta::Material*>(Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, 0));
    auto* m2 = static_cast<Qorta::Material*>(Object::CreateByClassID(Qorta::Material::kClassID, 0, kMemShader, 0));
    // Two materials keep the quads from sharing a batch, so the order of the material IDs shows
    // the order of the elements.
    a->SetMaterial(m1, nullptr);
    b->SetMaterial(m2, nullptr);
    canvas->PrepareForRender();
    // Read afresh on each call, since a rebuild may change the list. at(0) throws when there is no
    // mesh instead of reading past the end.
    auto batches = [&] { return canvas->GetBatchedMeshes().at(0).materialIDs; };
    EXPECT_EQ(batches(), (std::vector<int>{m1->GetInstanceID(), m2->GetInstanceID()}));

    b->SetColor(ColorRGBAf(1, 0, 0, 1));
    canvas->PrepareForRender();
    EXPECT_EQ(batches(), (std::vector<int>{m1->GetInstanceID(), m2->GetInstanceID()}));
    Mesh* mesh = PPtr<Mesh>(canvas->GetBatchedMeshes().at(0).meshID).Resolve();
    ASSERT_NE(mesh, nullptr);
    std::vector<ColorBytes> colors;
    mesh->GetColors32(colors);
    // Both quads share one mesh: vertices 0..3 are a's and 4..7 are b's.
    ASSERT_EQ(colors.size(), 8u);
    // Red has no green, so b's 255 drops to 0 while a's stays at 255. The new colour reached the
    // mesh although the order was kept.
    EXPECT_EQ(colors[4].g, 0);
    EXPECT_EQ(colors[0].g, 255);

    b->SetMaterial(m1, nullptr);
    canvas->PrepareForRender();
    // With the same material on both, the two quads merge into one batch.
    EXPECT_EQ(batches(), (std::vector<int>{m1->GetInstanceID()}));
    // The renderers go before the materials they were given.
    DestroyRootHierarchies();
    DestroyObjectNoChecks(m1);
    DestroyObjectNoChecks(m2);
}
} // namespace
