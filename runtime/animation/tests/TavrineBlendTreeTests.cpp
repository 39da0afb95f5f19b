// Blend trees: child weights of the four blend types, leaves and durations,
// the mended cases and the check of stored trees.
#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/tavrine/AnimationSet.h"
#include "runtime/animation/tavrine/BlendTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tavrine;

namespace
{
// Checks blend trees by building small ones and either evaluating or validating them. The Tree
// fixture makes a root with one leaf per child and a clip set behind the leaves. Build has to run
// before Evaluate, which writes the two parameters, evaluates the tree and spreads the resulting
// leaf list over one weight per child. The stored-tree tests damage a finished tree in place and
// expect ValidateBlendTreeConstant to refuse it, while the depth and sharing test links its own
// nodes because the fixture builds a single level.
const uint32_t kX = 10, kY = 11;

// The set points into setClips, whose entries point into clips, so neither vector may be resized
// once Build has filled them. Nodes, values and workspace come from the allocator and live as long
// as the fixture.
struct Tree
{
    memory::ChainedAllocator allocator{ 1 << 14 };
    ValueArrayConstant* parameters = nullptr;
    ValueArray* values = nullptr;
    std::vector<ClipMuscleConstant> clips;
    std::vector<AnimationSetClip> setClips;
    AnimationSet set;
    BlendTreeConstant* tree = nullptr;
    BlendTreeWorkspace* workspace = nullptr;

    Tree()
    {
        const uint32_t types[] = { kFloatType, kFloatType };
        parameters = ValueArrayConstant::CreateFromTypes(types, 2, allocator);
        // Nodes name a parameter by ID, while Evaluate writes by slot: slot 0 answers to kX and
        // slot 1 to kY.
        parameters->m_ValueArray[0].m_ID = kX;
        parameters->m_ValueArray[1].m_ID = kY;
        values = ValueArrayConstant::InstantiateValueArray(*parameters, allocator);
    }
    // Root plus one leaf per child, each clip of the given length.
    void Build(uint32_t type, const std::vector<float>& thresholds, const std::vector<Vector2f>& positions,
               float length = 1.0f, uint32_t eventX = kX)
    {
        // The type decides which list counts the children; the other list is ignored and may be
        // empty.
        const uint32_t count = (uint32_t)(type == kBlendSimple1D ? thresholds.size() : positions.size());
        std::vector<BlendTreeNodeConstant*> nodes;
        nodes.push_back(CreateBlendTreeNodeConstant(allocator));
        std::vector<uint32_t> children;
        clips.resize(count);
        setClips.resize(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            BlendTreeNodeConstant* leaf = CreateBlendTreeNodeConstant(allocator);
            // The offset of 100 keeps clip IDs apart from child and node indices. Evaluate
            // subtracts it again, so the two must change together.
            leaf->m_ClipID = 100 + i;
            leaf->m_Duration = 1.0f;
            nodes.push_back(leaf);
            // The root is node 0, so child i is node i + 1. Children must come after their parent
            // in the node array for the tree to validate.
            children.push_back(i + 1);
            clips[i].m_StopTime = length;
            setClips[i].m_Clip = &clips[i];
        }
        set.m_ClipCount = count;
        set.m_ClipArray = setClips.data();
        // The ASSERT macros need a function returning void, so Build cannot hand back the tree and
        // stores it in the members instead.
        if (type == kBlendSimple1D)
            ASSERT_TRUE(SetBlendTreeChildren1D(*nodes[0], children.data(), thresholds.data(), count, eventX, allocator));
        else
            ASSERT_TRUE(SetBlendTreeChildren2D(*nodes[0], type, children.data(), positions.data(), count, eventX, kY,
                                               allocator));
        tree = CreateBlendTreeConstant(nodes.data(), (uint32_t)nodes.size(), allocator);
        // The count passed here is four above the largest active leaf count: a 1D root with three
        // children gives 2 + 4 = 6.
        workspace = CreateBlendTreeWorkspaces(1, BlendTreeNodeCount(*tree), CountMaxActiveLeaves(*tree) + 4, allocator);
    }
    std::vector<float> Evaluate(float x, float y)
    {
        values->m_FloatValues[0] = x;
        values->m_FloatValues[1] = y;
        workspace->m_Input = { parameters, values };
        EvaluateBlendTree(*tree, workspace->m_Input, workspace->m_Output, workspace->m_Scratch, &set, 0);
        std::vector<float> weights(clips.size(), 0.0f);
        // The list ends at the first clip ID of -1 or at the capacity, which is tested first so
        // that no entry past the end is read. Children without an entry keep weight 0: at x = 1.5
        // over thresholds 0, 1, 2 the entries for clips 101 and 102 give { 0, 0.5, 0.5 }.
        for (uint32_t e = 0; e < workspace->m_Output.m_Capacity && workspace->m_Output.m_Leaves[e].m_ClipID != -1; ++e)
            weights[workspace->m_Output.m_Leaves[e].m_ClipID - 100] = workspace->m_Output.m_Leaves[e].m_Weight;
        return weights;
    }
};

// Expected weights are never negative, so -1 cannot clash with a real one.
const float kAny = -1.0f; // the weight is checked only through the sum
} // namespace

TEST(TavrineBlendTree, ChildWeightsOfEveryBlendType)
{
    struct Case
    {
        const char* name;
        uint32_t type;
        std::vector<float> thresholds;
        std::vector<Vector2f> positions;
        float x, y;
        std::vector<float> expected;
        // Last and defaulted, so that a case names it only to ask for a parameter that does not
        // exist, as ID 99 does.
        uint32_t eventX = kX;
    };
    // The centre is the last child here, so falling back to child 0 on bad input cannot be
    // mistaken for choosing the centre.
    const std::vector<Vector2f> star = { { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 }, { 0, 0 } };
    const std::vector<Vector2f> grid = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
    // Simple directional at (0.3, 0.3) lies in the triangle of its children: 0.3 for (1, 0), 0.3
    // for (0, 1) and the remaining 0.4 for the centre. With thresholds 0, 2, 2 the first of the
    // equal pair takes the whole weight. A NaN or infinite input gives child 0 everything, so the
    // weights still sum to 1.
    const Case cases[] = {
        { "1D between", kBlendSimple1D, { 0, 1, 2 }, {}, 1.5f, 0, { 0, 0.5f, 0.5f } },
        { "1D clamped above", kBlendSimple1D, { 0, 1, 2 }, {}, 5.0f, 0, { 0, 0, 1 } },
        { "1D clamped below", kBlendSimple1D, { 0, 1, 2 }, {}, -3.0f, 0, { 1, 0, 0 } },
        { "1D equal thresholds sum to 1", kBlendSimple1D, { 0, 2, 2 }, {}, 2.0f, 0, { 0, 1, 0 } },
        { "1D parameter missing", kBlendSimple1D, { 0, 1, 2 }, {}, 1.5f, 0, { 1, 0, 0 }, 99 },
        { "simple directional", kBlendSimpleDirectional2D, {}, { { 1, 0 }, { 0, 1 }, { 0, 0 } }, 0.3f, 0.3f,
          { 0.3f, 0.3f, 0.4f } },
        { "simple directional at centre", kBlendSimpleDirectional2D, {}, { { 1, 0 }, { 0, 1 }, { 0, 0 } }, 0, 0,
          { 0, 0, 1 } },
        { "freeform directional on a child", kBlendFreeformDirectional2D, {}, star, 0, 1, { 0, 1, 0, 0, 0 } },
        { "freeform directional at centre", kBlendFreeformDirectional2D, {}, star, 0, 0, { 0, 0, 0, 0, 1 } },
        { "freeform directional between", kBlendFreeformDirectional2D, {}, star, 0.4f, 0.3f,
          { kAny, kAny, kAny, kAny, kAny } },
        { "freeform cartesian on a child", kBlendFreeformCartesian2D, {}, grid, 1, 0, { 0, 1, 0, 0 } },
        { "freeform cartesian between", kBlendFreeformCartesian2D, {}, grid, 0.3f, 0.6f, { kAny, kAny, kAny, kAny } },
        { "1D NaN", kBlendSimple1D, { 0, 1, 2 }, {}, std::nanf(""), 0, { 1, 0, 0 } },
        { "simple directional NaN", kBlendSimpleDirectional2D, {}, { { 1, 0 }, { 0, 1 }, { 0, 0 } }, std::nanf(""),
          0.3f, { 1, 0, 0 } },
        { "freeform directional infinite", kBlendFreeformDirectional2D, {}, star, 0, INFINITY, { 1, 0, 0, 0, 0 } },
        { "freeform cartesian NaN", kBlendFreeformCartesian2D, {}, grid, 0.3f, std::nanf(""), { 1, 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        Tree tree;
        tree.Build(c.type, c.thresholds, c.positions, 1.0f, c.eventX);
        const std::vector<float> weights = tree.Evaluate(c.x, c.y);
        float sum = 0.0f;
        for (size_t i = 0; i < weights.size(); ++i)
        {
            sum += weights[i];
            // A NaN weight fails here as well, since it compares false with everything. For kAny
            // children this and the sum are the only checks on the weights.
            EXPECT_GE(weights[i], 0.0f) << c.name << " child " << i;
            if (c.expected[i] != kAny)
                EXPECT_NEAR(weights[i], c.expected[i], 1e-5f) << c.name << " child " << i;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << c.name;
        const char* fault = nullptr;
        // A tree fresh from the builders must also pass the check for stored trees.
        EXPECT_TRUE(ValidateBlendTreeConstant(*tree.tree, &fault)) << c.name << ": " << (fault ? fault : "");
    }
}

TEST(TavrineBlendTree, DurationsDirectionsAndEmptyTrees)
{
    // A leaf playing its clip backwards is reported reversed; its length
    // counts positively.
    Tree reversed;
    reversed.Build(kBlendSimple1D, { 0, 1 }, {}, 2.0f);
    // Node 2 is the second child, clip 101. At x = 1 it takes the whole weight, so it is entry 0
    // and the list ends at entry 1.
    reversed.tree->m_NodeArray[2]->m_Duration = -1.0f;
    reversed.Evaluate(1.0f, 0);
    const BlendTreeOutput& out = reversed.workspace->m_Output;
    ASSERT_EQ(out.m_Leaves[0].m_ClipID, 101);
    EXPECT_TRUE(out.m_Leaves[0].m_Reverse);
    EXPECT_FLOAT_EQ(out.m_Duration, 2.0f);
    EXPECT_EQ(out.m_Leaves[1].m_ClipID, -1);

    // Two centre children: every weight 0, no entry, duration 1.
    Tree centres;
    centres.Build(kBlendSimpleDirectional2D, {}, { { 0, 0 }, { 0, 0 }, { 1, 0 } });
    const std::vector<float> weights = centres.Evaluate(0.5f, 0.5f);
    // Exact comparison is fine: with no entry in the list, Evaluate returns its zero-filled vector
    // untouched.
    EXPECT_EQ(weights, std::vector<float>(3, 0.0f));
    EXPECT_EQ(centres.workspace->m_Output.m_Leaves[0].m_ClipID, -1);
    EXPECT_FLOAT_EQ(centres.workspace->m_Output.m_Duration, 1.0f);

    // Blending clips of lengths 1 and 3 half and half lasts 2.
    Tree lengths;
    lengths.Build(kBlendSimple1D, { 0, 1 }, {}, 1.0f);
    // The set refers to this clip by pointer, so a length changed after Build still counts: 0.5 *
    // 1 + 0.5 * 3 = 2.
    lengths.clips[1].m_StopTime = 3.0f;
    lengths.Evaluate(0.5f, 0);
    EXPECT_FLOAT_EQ(lengths.workspace->m_Output.m_Duration, 2.0f);

    // The largest active leaf count: two neighbours of a 1D node, all of a 2D one.
    Tree line, plane;
    line.Build(kBlendSimple1D, { 0, 1, 2, 3 }, {});
    plane.Build(kBlendFreeformCartesian2D, {}, { { 0, 0 }, { 1, 0 }, { 0, 1 } });
    EXPECT_EQ(CountMaxActiveLeaves(*line.tree), 2u);
    EXPECT_EQ(CountMaxActiveLeaves(*plane.tree), 3u);
    memory::ChainedAllocator allocator(4096);
    EXPECT_EQ(CountMaxActiveLeaves(*CreateSingleClipBlendTree(7, allocator)), 1u);
}

TEST(TavrineBlendTree, StoredTreesAreChecked)
{
    struct Case
    {
        const char* name;
        // Runs on a finished tree, so the damage reaches the validator without passing through the
        // builders.
        void (*spoil)(Tree&);
    };
    // The undamaged tree has nodes 0 to 3, with root children 1, 2, 3 and three thresholds. Index
    // 0 would make the root its own child, and index 9 lies past the four nodes.
    const Case cases[] = {
        { "child names an earlier node", [](Tree& t) { t.tree->m_NodeArray[0]->m_ChildIndices[1] = 0; } },
        { "child past the nodes", [](Tree& t) { t.tree->m_NodeArray[0]->m_ChildIndices[0] = 9; } },
        { "more children than later nodes",
          [](Tree& t) {
              // Each index is in range and later than the root, so checking indices one at a time
              // would not find this.
              t.tree->m_NodeArray.count = 2; // three children, all naming the one node left after the root
              for (uint32_t l = 0; l < 3; ++l)
                  t.tree->m_NodeArray[0]->m_ChildIndices[l] = 1;
          } },
        { "thresholds short", [](Tree& t) { t.tree->m_NodeArray[0]->m_Blend1dData->m_ChildThresholdArray.count = 2; } },
        { "positions short", [](Tree& t) {
             // Only the type changes; the node was filled with thresholds and has no positions for
             // its three children.
             t.tree->m_NodeArray[0]->m_BlendType = kBlendSimpleDirectional2D;
         } },
    };
    for (const Case& c : cases)
    {
        Tree tree;
        tree.Build(kBlendSimple1D, { 0, 1, 2 }, {});
        c.spoil(tree);
        const char* fault = nullptr;
        EXPECT_FALSE(ValidateBlendTreeConstant(*tree.tree, &fault)) << c.name;
        EXPECT_NE(fault, nullptr) << c.name;
    }
    // These tables belong to 2D nodes, hence the separate base tree. With three children the valid
    // neighbour indices are 0 to 2, so 3 is the first one past them.
    const Case freeform[] = {
        { "pair table short", [](Tree& t) { t.tree->m_NodeArray[0]->m_Blend2dData->m_ChildPairVectorArray.count = 3; } },
        { "neighbour past the children",
          [](Tree& t) { t.tree->m_NodeArray[0]->m_Blend2dData->m_ChildNeighborListArray[1].m_NeighborArray[0] = 3; } },
        { "magnitudes short", [](Tree& t) { t.tree->m_NodeArray[0]->m_Blend2dData->m_ChildMagnitudeArray.count = 1; } },
    };
    for (const Case& c : freeform)
    {
        Tree tree;
        tree.Build(kBlendFreeformDirectional2D, {}, { { 1, 0 }, { 0, 1 }, { 0, 0 } });
        c.spoil(tree);
        const char* fault = nullptr;
        EXPECT_FALSE(ValidateBlendTreeConstant(*tree.tree, &fault)) << c.name;
    }
}

TEST(TavrineBlendTree, StoredTreesAreShallowTrees)
{
    memory::ChainedAllocator allocator(1 << 16);
    // Node k has the children listed for it; the last node is a leaf.
    auto build = [&](const std::vector<std::vector<uint32_t>>& children) {
        std::vector<BlendTreeNodeConstant*> nodes;
        for (size_t k = 0; k < children.size(); ++k)
            nodes.push_back(CreateBlendTreeNodeConstant(allocator));
        for (size_t k = 0; k < children.size(); ++k)
            if (!children[k].empty())
            {
                // Only the shape of the tree matters here, so all thresholds can be equal.
                const std::vector<float> thresholds(children[k].size(), 0.0f);
                // EXPECT rather than ASSERT, because this lambda returns a value.
                EXPECT_TRUE(SetBlendTreeChildren1D(*nodes[k], children[k].data(), thresholds.data(),
                                                   (uint32_t)children[k].size(), kX, allocator));
            }
        nodes.back()->m_ClipID = 7;
        return CreateBlendTreeConstant(nodes.data(), (uint32_t)nodes.size(), allocator);
    };
    // A chain of count nodes has count - 1 links, each node being the only child of the one
    // before.
    auto chain = [&](uint32_t count) {
        std::vector<std::vector<uint32_t>> children(count);
        for (uint32_t k = 0; k + 1 < count; ++k)
            children[k] = { k + 1 };
        return build(children);
    };
    // kMaxBlendTreeDepth + 1 nodes make exactly kMaxBlendTreeDepth links, the deepest chain
    // accepted; one more node is refused. The fault pointer may be null when the reason is not
    // wanted.
    EXPECT_TRUE(ValidateBlendTreeConstant(*chain(kMaxBlendTreeDepth + 1), nullptr));
    EXPECT_FALSE(ValidateBlendTreeConstant(*chain(kMaxBlendTreeDepth + 2), nullptr));
    // Node 2 under both the root and node 1: with such sharing the walks over
    // a stored tree would double at each level.
    const char* fault = nullptr;
    // Every child here still comes after its parent, so the order rule alone would accept this
    // tree.
    EXPECT_FALSE(ValidateBlendTreeConstant(*build({ { 1, 2 }, { 2 }, {} }), &fault));
    EXPECT_NE(fault, nullptr);
    // The same tree without the second link to node 2 passes, which pins the refusal above on the
    // sharing.
    EXPECT_TRUE(ValidateBlendTreeConstant(*build({ { 1, 2 }, {}, {} }), nullptr));
}
