// Render-object lists and the loops' orders: which records a visible node
// yields and in which list, and which of two entries differing in one key
// draws first in each order.
#include "runtime/render/tests/RenderLoopFixture.h"

#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/ShaderTags.h"
#include "runtime/gfx/TempRenderTexturePool.h"
#include "runtime/render/loops/ReplacementRenderLoop.h"
#include "runtime/shaders/Shader.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
// Checks the steps between visible nodes and draw order, each on its own. FillRenderObjectLists
// turns nodes into records, which Records prints as text so that a case can state its whole
// result. The two sorting functions are then fed hand-made pairs in which one key decides. The
// last tests cover the LOD fade keyword with its instance scale, and the return of temporary
// textures to their pool.
const char kGeometry[] = "Shader \"T/Geometry\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { " QT_PASS_A " } } }";
const char kTransparent[] = "Shader \"T/Transparent\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { " QT_PASS_A " } } }";
// Both tags matter here: RenderType decides which subshader is picked, and Queue then gives the
// record its queue, 4000 for Overlay and 1000 for Background. The two fall on opposite sides of
// the opaque limit, so a wrong pick also shows up in the wrong list.
const char kListsReplacement[] = "Shader \"T/Replacement\" {"
                            " SubShader { Tags { \"RenderType\" = \"Other\" \"Queue\" = \"Overlay\" } Pass { " QT_PASS_B " } }"
                            " SubShader { Tags { \"RenderType\" = \"Opaque\" \"Queue\" = \"Background\" } Pass { " QT_PASS_C " } } }";

class RenderObjectListsTest : public RenderLoopTest
{
protected:
    // List 0 is the opaque one and list 1 the transparent one. A record prints as "a slot 0 queue
    // 2500 sub -1", where -1 means that no replacement subshader was chosen; a renderer other than
    // m_A prints as "b".
    std::vector<std::string> Records(int list)
    {
        std::vector<std::string> out;
        for (const QueuedRenderObject& r : m_State->lists[list])
            out.push_back(std::string(r.node->renderer == m_A ? "a" : "b") + " slot " + std::to_string(r.materialIndex) +
                          " queue " + std::to_string(r.queue) + " sub " + std::to_string(r.subShaderIndex));
        return out;
    }
    TestRenderer* m_A = nullptr;
};

TEST_F(RenderObjectListsTest, VisibleNodesBecomeOneRecordPerSlotSplitAtTheOpaqueLimit)
{
    struct Case
    {
        const char* name;
        // Runs after the node is built and the replacement settings are cleared, so it may change
        // materials, the node's info or the replacement without being overwritten.
        std::function<void(RenderObjectListsTest&, TestRenderer&)> arrange;
        std::vector<std::string> opaque, transparent;
    };
    const std::vector<Case> cases = {
        {"custom queue 2500 stays opaque",
         [](RenderObjectListsTest& t, TestRenderer& r) {
             Qorta::Material* m = t.NewMaterial(kGeometry);
             // 2500 is the last opaque queue and 2501, in the next case, the first transparent
             // one. The custom value wins over the 2000 that this shader gives by itself.
             m->SetCustomRenderQueue(2500);
             r.SetMaterialCount(1), r.SetMaterialSlot(0, PPtr<Qorta::Material>(m));
         },
         {"a slot 0 queue 2500 sub -1"}, {}},
        {"custom queue 2501 is transparent",
         [](RenderObjectListsTest& t, TestRenderer& r) {
             Qorta::Material* m = t.NewMaterial(kGeometry);
             m->SetCustomRenderQueue(2501);
             r.SetMaterialCount(1), r.SetMaterialSlot(0, PPtr<Qorta::Material>(m));
         },
         {}, {"a slot 0 queue 2501 sub -1"}},
        {"custom queue -1 takes the shader's",
         [](RenderObjectListsTest& t, TestRenderer& r) {
             Qorta::Material* m = t.NewMaterial(kTransparent);
             // -1 means no custom queue, so the record takes 3000 from the shader's Transparent
             // tag.
             m->SetCustomRenderQueue(-1);
             r.SetMaterialCount(1), r.SetMaterialSlot(0, PPtr<Qorta::Material>(m));
         },
         {}, {"a slot 0 queue 3000 sub -1"}},
        {"three slots give three records in slot order",
         [](RenderObjectListsTest& t, TestRenderer& r) {
             // Slots 0 and 2 share one material and still give two records. Slot 1 goes to the
             // other list, and the two that stay keep their slot order.
             Qorta::Material* g = t.NewMaterial(kGeometry);
             Qorta::Material* tr = t.NewMaterial(kTransparent);
             r.SetMaterialCount(3);
             r.SetMaterialSlot(0, PPtr<Qorta::Material>(g));
             r.SetMaterialSlot(1, PPtr<Qorta::Material>(tr));
             r.SetMaterialSlot(2, PPtr<Qorta::Material>(g));
         },
         {"a slot 0 queue 2000 sub -1", "a slot 2 queue 2000 sub -1"}, {"a slot 1 queue 3000 sub -1"}},
        {"a non-finite scale draws nothing",
         [](RenderObjectListsTest& t, TestRenderer& r) {
             r.SetMaterialCount(1), r.SetMaterialSlot(0, PPtr<Qorta::Material>(t.NewMaterial(kGeometry)));
             // The scale is spoiled in the finished node, so it is the filling of the lists that
             // has to drop it.
             t.m_Output.nodes[0].info.scale = std::numeric_limits<float>::infinity();
         },
         {}, {}},
        {"a NaN scale draws nothing",
         [](RenderObjectListsTest& t, TestRenderer& r) {
             r.SetMaterialCount(1), r.SetMaterialSlot(0, PPtr<Qorta::Material>(t.NewMaterial(kGeometry)));
             // NaN needs its own case because comparisons such as less-than are false for it, so a
             // plain range check that catches infinity can let it through.
             t.m_Output.nodes[0].info.scale = std::numeric_limits<float>::quiet_NaN();
         },
         {}, {}},
        {"replacement without a tag: subshader 0 and its queue",
         [](RenderObjectListsTest& t, TestRenderer& r) {
             r.SetMaterialCount(1), r.SetMaterialSlot(0, PPtr<Qorta::Material>(t.NewMaterial(kGeometry)));
             // The replacement's subshader 0 decides the queue, so a material that would be opaque
             // at 2000 lands in the transparent list at 4000. No tag is compared, and the
             // differing RenderType values don't matter.
             t.m_Output.replacementShader = t.NewMaterial(kListsReplacement)->GetShader();
         },
         {}, {"a slot 0 queue 4000 sub 0"}},
        {"replacement with a tag: the subshader of the same value",
         [](RenderObjectListsTest& t, TestRenderer& r) {
             r.SetMaterialCount(1), r.SetMaterialSlot(0, PPtr<Qorta::Material>(t.NewMaterial(kGeometry)));
             t.m_Output.replacementShader = t.NewMaterial(kListsReplacement)->GetShader();
             t.m_Output.replacementHasTag = true;
             // The material's shader has RenderType "Opaque", which matches subshader 1 and not 0,
             // so the record gets that subshader's Background queue of 1000.
             t.m_Output.replacementTag = ShaderTagIDForName("RenderType");
         },
         {"a slot 0 queue 1000 sub 1"}, {}},
        {"replacement with a tag the material's shader lacks: dropped",
         [](RenderObjectListsTest& t, TestRenderer& r) {
             // This shader sets a Queue tag but no RenderType, so there is no value to match and
             // neither list gets a record.
             r.SetMaterialCount(1), r.SetMaterialSlot(0, PPtr<Qorta::Material>(t.NewMaterial(kTransparent)));
             t.m_Output.replacementShader = t.NewMaterial(kListsReplacement)->GetShader();
             t.m_Output.replacementHasTag = true;
             t.m_Output.replacementTag = ShaderTagIDForName("RenderType");
         },
         {}, {}},
    };
    for (const Case& c : cases)
    {
        // The drawable starts without materials; the case's arrange step sets the slots before the
        // lists are filled.
        m_A = NewDrawable(c.name, Vector3f(0, 0, 5), {});
        MakeVisible({m_A});
        // m_Output is shared by all cases, so a replacement set by an earlier one would otherwise
        // carry over.
        m_Output.replacementShader = nullptr;
        m_Output.replacementHasTag = false;
        c.arrange(*this, *m_A);
        // Emptied so that the comparison sees this case's records alone.
        m_State->lists[0].clear();
        m_State->lists[1].clear();
        FillRenderObjectLists(*m_State, m_Output);
        EXPECT_EQ(Records(0), c.opaque) << c.name;
        EXPECT_EQ(Records(1), c.transparent) << c.name;
    }
}

TEST_F(RenderObjectListsTest, EachOrderPutsTheEntryThatWinsItsKeyFirst)
{
    Qorta::Material* low = NewMaterial(kGeometry);
    Qorta::Material* high = NewMaterial(kGeometry);
    // Order by id is what the sort uses, and creation order need not agree with it, so the pair is
    // swapped where needed.
    if (low->GetInstanceID() > high->GetInstanceID())
        std::swap(low, high);
    Shader* lowShader = low->GetShader();
    Shader* highShader = high->GetShader();
    // The shaders are put in order separately, since their ids need not run the same way as those
    // of their materials. As a result lowShader may belong to either material.
    if (lowShader->GetInstanceID() > highShader->GetInstanceID())
        std::swap(lowShader, highShader);
    // A change gets both the record and the entry's info word, because the pass index and the
    // first-pass flags live in the word and the other keys in the record.
    typedef std::function<void(QueuedRenderObject&, uint32_t&)> Change;
    struct Case
    {
        const char* name;
        PassEntryOrder order;
        Change first; // applied to the record that must draw first
        Change second;
    };
    // Each path has its own first-pass flag. The vertex-lit row gives the losing entry the forward
    // flag, which proves that this order ignores the other path's bit.
    const uint32_t fwdFirst = kForwardPassFirst, vlFirst = kVertexLitPassFirst;
    auto key = [](auto f) { return Change([f](QueuedRenderObject& r, uint32_t& info) { f(r, info); }); };
    // Sort distances are negative, with values nearer to zero meaning nearer to the camera: opaque
    // draws put -1 before -4, transparent ones -9 before -1. Where a row sets two keys, the second
    // argues for the other entry, so it shows which key ranks higher: layer 0 with queue 3000
    // still precedes layer 1 with queue 1000. The orders also differ in direction, as the static
    // batch key runs 9 before 4 in forward opaque but 4 before 9 in vertex-lit opaque.
    const std::vector<Case> cases = {
        {"forward opaque: sorting layer beats queue", kPassOrderForwardOpaque,
         key([](QueuedRenderObject& r, uint32_t&) { r.sortingLayer = 0, r.queue = 3000; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.sortingLayer = 1, r.queue = 1000; })},
        {"forward opaque: sorting order", kPassOrderForwardOpaque,
         key([](QueuedRenderObject& r, uint32_t&) { r.sortingOrder = -1; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.sortingOrder = 1; })},
        {"forward opaque: queue", kPassOrderForwardOpaque,
         key([](QueuedRenderObject& r, uint32_t&) { r.queue = 1999; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.queue = 2000; })},
        {"forward opaque: first pass first", kPassOrderForwardOpaque,
         key([fwdFirst](QueuedRenderObject&, uint32_t& i) { i |= fwdFirst; }),
         key([](QueuedRenderObject&, uint32_t&) {})},
        {"forward opaque: lightmap index", kPassOrderForwardOpaque,
         key([](QueuedRenderObject& r, uint32_t&) { r.lightmapIndex = 3; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.lightmapIndex = 255; })},
        {"forward opaque: static batch key descending", kPassOrderForwardOpaque,
         key([](QueuedRenderObject& r, uint32_t&) { r.staticBatchKey = 9; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.staticBatchKey = 4; })},
        {"forward opaque: material slot", kPassOrderForwardOpaque,
         key([](QueuedRenderObject& r, uint32_t&) { r.materialIndex = 0; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.materialIndex = 1; })},
        {"forward opaque: shader id", kPassOrderForwardOpaque,
         key([lowShader](QueuedRenderObject& r, uint32_t&) { r.shader = lowShader; }),
         key([highShader](QueuedRenderObject& r, uint32_t&) { r.shader = highShader; })},
        {"forward opaque: material id", kPassOrderForwardOpaque,
         key([low](QueuedRenderObject& r, uint32_t&) { r.material = low; }),
         key([high](QueuedRenderObject& r, uint32_t&) { r.material = high; })},
        {"forward opaque: pass index", kPassOrderForwardOpaque,
         key([](QueuedRenderObject&, uint32_t& i) { i |= 0; }),
         key([](QueuedRenderObject&, uint32_t& i) { i |= 1; })},
        {"forward opaque: nearest first", kPassOrderForwardOpaque,
         key([](QueuedRenderObject& r, uint32_t&) { r.sortDistance = -1; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.sortDistance = -4; })},
        {"forward opaque: renderer sort value descending", kPassOrderForwardOpaque,
         key([](QueuedRenderObject& r, uint32_t&) { r.rendererSortValue = 7; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.rendererSortValue = 2; })},
        {"forward transparent: farthest first even across materials", kPassOrderForwardTransparent,
         key([high](QueuedRenderObject& r, uint32_t&) { r.sortDistance = -9, r.material = high; }),
         key([low](QueuedRenderObject& r, uint32_t&) { r.sortDistance = -1, r.material = low; })},
        {"forward transparent: queue before distance", kPassOrderForwardTransparent,
         key([](QueuedRenderObject& r, uint32_t&) { r.queue = 3000, r.sortDistance = -1; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.queue = 3001, r.sortDistance = -9; })},
        {"forward transparent: renderer sort value ascending", kPassOrderForwardTransparent,
         key([](QueuedRenderObject& r, uint32_t&) { r.rendererSortValue = 2; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.rendererSortValue = 7; })},
        {"vertex-lit opaque: its own first-pass bit", kPassOrderVertexLitOpaque,
         key([vlFirst](QueuedRenderObject&, uint32_t& i) { i |= vlFirst; }),
         key([fwdFirst](QueuedRenderObject&, uint32_t& i) { i |= fwdFirst; })},
        {"vertex-lit opaque: static batch key ascending", kPassOrderVertexLitOpaque,
         key([](QueuedRenderObject& r, uint32_t&) { r.staticBatchKey = 4; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.staticBatchKey = 9; })},
        {"vertex-lit opaque: no shader key, material id decides", kPassOrderVertexLitOpaque,
         key([low, highShader](QueuedRenderObject& r, uint32_t&) { r.material = low, r.shader = highShader; }),
         key([high, lowShader](QueuedRenderObject& r, uint32_t&) { r.material = high, r.shader = lowShader; })},
        {"vertex-lit transparent: farthest first", kPassOrderVertexLitTransparent,
         key([](QueuedRenderObject& r, uint32_t&) { r.sortDistance = -9; }),
         key([](QueuedRenderObject& r, uint32_t&) { r.sortDistance = -1; })},
    };
    for (const Case& c : cases)
        for (bool swapped : {false, true})
        {
            // Each pair runs twice, with the winner at index 0 and then at index 1. A sort that
            // merely kept the input order would pass the first run and fail the second.
            QueuedRenderObject records[2];
            // Both records start out equal in queue, material and shader, so what the case changes
            // is what decides.
            for (QueuedRenderObject& r : records)
                r.queue = 2000, r.material = low, r.shader = lowShader;
            uint32_t infos[2] = {0, 0};
            const int firstIndex = swapped ? 1 : 0;
            c.first(records[firstIndex], infos[firstIndex]);
            c.second(records[1 - firstIndex], infos[1 - firstIndex]);
            // Entries refer to their records by index, so sorting moves the entries while the
            // records stay put. That is why objectIndex tells which record came first.
            RenderPassEntry entries[2] = {{0, infos[0]}, {1, infos[1]}};
            SortPassEntries(entries, 2, records, c.order);
            EXPECT_EQ(entries[0].objectIndex, uint32_t(firstIndex)) << c.name << (swapped ? " (swapped)" : "");
        }
}

TEST_F(RenderObjectListsTest, ReplacementDrawsSortNearestFirstWithinLayerOrderAndSubshader)
{
    struct Case
    {
        const char* name;
        ReplacementDraw first, second;
    };
    auto draw = [](int16_t layer, int16_t order, int sub, float depth, uint16_t sortValue) {
        // The argument order follows the keys' rank, not the struct's layout, so the values are
        // rearranged here. The pointers stay null because no case depends on them.
        return ReplacementDraw{depth, sub, nullptr, nullptr, nullptr, 0, layer, order, sortValue};
    };
    // In the first four rows the winner loses on the keys ranked below the one tested. The layer
    // row has order 5 against 0, subshader 3 against 0 and depth 1 against 9, yet layer 0 comes
    // first. A larger depth value means nearer, so 9 precedes 1.
    const std::vector<Case> cases = {
        {"layer", draw(0, 5, 3, 1, 0), draw(1, 0, 0, 9, 9)},
        {"order", draw(0, 0, 3, 1, 0), draw(0, 1, 0, 9, 9)},
        {"subshader", draw(0, 0, 0, 1, 0), draw(0, 0, 1, 9, 9)},
        {"nearest first", draw(0, 0, 0, 9, 0), draw(0, 0, 0, 1, 9)},
        {"sort value descending", draw(0, 0, 0, 1, 9), draw(0, 0, 0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        // The expected winner is put second, so the sort has to move it.
        ReplacementDraw draws[2] = {c.second, c.first};
        SortReplacementDraws(draws, 2);
        EXPECT_EQ(draws[0].depth, c.first.depth) << c.name;
        // Needed for the last row, where both depths are 1 and the sort value alone tells the two
        // draws apart.
        EXPECT_EQ(draws[0].rendererSortValue, c.first.rendererSortValue) << c.name;
    }
}

TEST_F(RenderObjectListsTest, LODFadeKeywordIsOffOnlyAtExactly0999)
{
    const int keyword = ShaderKeywordIndex("ENABLE_LOD_FADE");
    struct Case
    {
        float fade;
        bool on;
    };
    // The comparison is exact: 0.9990001 is a different float from 0.999 and switches the keyword
    // on, and so does a full fade of 1.
    for (const Case& c : {Case{0.999f, false}, Case{1.0f, true}, Case{0.5f, true}, Case{0.9990001f, true}})
    {
        SetObjectScaleAndLODFade(*m_Device, c.fade, 2.0f);
        EXPECT_EQ(GlobalShaderKeywords().IsEnabled(keyword), c.on) << c.fade;
        const Vector4f scale = m_Device->GetBuiltinParamValues().GetInstanceScale();
        // The same call also passes the numbers on to shaders, the fade in z and the object's
        // scale in w, whether the keyword is on or off.
        EXPECT_EQ(scale.z, c.fade);
        EXPECT_EQ(scale.w, 2.0f);
    }
}

TEST_F(RenderObjectListsTest, EveryTemporaryTextureGoesBackAtTheCameraEndBeyondEightOfThem)
{
    CreateTempRenderTexturePool();
    TempRenderTexturePool& pool = *TempRenderTexturePoolInstance();
    // Enough to go past eight, the number named in the test.
    const int count = 11;
    for (int i = 0; i < count; ++i)
    {
        // All requests are alike and nothing is given back in between, so the pool cannot reuse a
        // texture and has to hand out eleven different ones.
        m_State->AddTempTexture(pool.Acquire(16, 16, 0, 0, 0, 0, 1));
        // Those taken before the loop starts stay listed.
        if (i == 2)
            m_State->BeginCamera(false, false);
    }
    EXPECT_EQ(pool.HandedOutCount(), count);
    m_State->ReleaseTempTextures();
    // All eleven are back, including the three taken before BeginCamera. They are now free in the
    // pool, not destroyed, and the state's list is empty, so a second release would have nothing
    // to return.
    EXPECT_EQ(pool.HandedOutCount(), 0);
    EXPECT_EQ(pool.FreeCount(), count);
    EXPECT_TRUE(m_State->tempTextures.empty());
    // The free textures are released while the pool still exists; then the pool itself goes.
    pool.ReleaseAll();
    DestroyTempRenderTexturePool();
}
} // namespace
