// The controller constant's stored form: write and read identities, the
// type tree against the field tables, the renames it registers, and the refusal of
// every index that could lead outside the constant.
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tests/ControllerConstantOracle.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/FieldRenameTable.h"
#include "runtime/transfer/TypeTree.h"
#include "testing/StoredFieldBytes.h"
#include "testing/TavrineControllerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tavrine;

namespace
{
// Walks the tree depth first and gives each node one line, "type name", indented by two spaces per
// level. The limit is the deepest level printed: children are visited only while depth is below
// it, so limit 1 gives the node and its direct children. Newlines end the lines, so a search for
// several lines together also checks their order and nesting.
std::string DescribeTree(const TypeTree& node, int depth = 0, int limit = 64)
{
    std::string text = std::string((size_t)depth * 2, ' ') + node.m_Type.c_str() + " " + node.m_Name.c_str() + "\n";
    if (depth < limit)
        for (const TypeTree& child : node.m_Children)
            text += DescribeTree(child, depth + 1, limit);
    return text;
}

// Gives the stored bytes rather than the records, so a caller can read as many separate copies as
// it needs and change one without touching another. The fixture is built with three clips in the
// tree and an additive second layer, which the counts in the tests below rely on.
std::string StoredController(memory::Allocator& allocator)
{
    controllertest::Controller c = controllertest::Build({ 3, 4, kLayerBlendAdditive }, allocator);
    return storedfield::Write(*c.constant);
}
} // namespace

TEST(TavrineControllerConstant, WriteAndReadAreInverse)
{
    memory::ChainedAllocator allocator(1 << 16);
    const std::string stored = StoredController(allocator);
    memory::ChainedAllocator readAllocator(4096);
    // The scope has to be open before the read that follows. Locals are destroyed in reverse
    // order, so the record read here goes before the scope and the allocator do.
    memory::TransferAllocatorScope scope(&readAllocator);
    ControllerConstant back;
    storedfield::Read(stored, back);
    const char* fault = nullptr;
    // An assertion that ends the test, because the checks below follow nested pointers and index
    // arrays that a refused record need not have.
    ASSERT_TRUE(ValidateControllerConstant(back, &fault)) << fault;
    // Compares whole byte strings, which catches a change in any stored field, including those not
    // named below.
    EXPECT_EQ(storedfield::Write(back), stored);
    ASSERT_EQ(back.LayerCount(), 2u);
    EXPECT_EQ(back.Layer(1).m_LayerBlendingMode, kLayerBlendAdditive);
    // Three leaves of the first machine's tree and one of the second layer's clip make four.
    EXPECT_EQ(back.LeafCount(), 4u);
    const StateConstant& state = *back.m_StateMachineArray[1]->m_StateConstantArray[0];
    // The second machine's leaves start after the three of the first, at 0, 1 and 2, so its first
    // leaf is number 3.
    EXPECT_EQ(state.m_LeafInfoArray[0].m_IndexOffset, 3u);

    // An empty controller stores empty vectors and still both value records.
    ControllerConstant empty;
    const std::string emptyStored = storedfield::Write(empty);
    // These look at the record that was written, not at one read back: after the write the source
    // itself holds both value records.
    EXPECT_FALSE(empty.m_Values.IsNull());
    EXPECT_FALSE(empty.m_DefaultValues.IsNull());
    ControllerConstant emptyBack;
    storedfield::Read(emptyStored, emptyBack);
    EXPECT_TRUE(ValidateControllerConstant(emptyBack));
    EXPECT_EQ(storedfield::Write(emptyBack), emptyStored);

    // Three bools are followed by alignment to four bytes before the ints.
    ValueArray values;
    // The byte layout is a count of 4 bytes, the 3 bools at 4 to 6, one byte of padding at 7, the
    // int count at 8 and the int at 12. Without the padding the int count would start at 7 and the
    // eight bytes compared below would be shifted by one.
    CreateBlobArray(values.m_BoolValues, 3, readAllocator);
    CreateBlobArray(values.m_IntValues, 1, readAllocator);
    values.m_IntValues[0] = 0x01020304;
    const std::string bytes = storedfield::Write(values);
    // Keeps the substring below within the string; 8 bytes from position 8 need 16.
    ASSERT_GE(bytes.size(), 16u);
    // The length is passed to the string because the expected bytes hold zeros, at which a plain C
    // string would end. The int's bytes run from low to high.
    EXPECT_EQ(bytes.substr(8, 8), std::string("\x01\x00\x00\x00\x04\x03\x02\x01", 8));
}

TEST(TavrineControllerConstant, BytesLaidOutFromTheFieldTablesLoad)
{
    // An independent layout of the field tables reads into the fields it
    // names and writes back unchanged.
    const std::string stored = storedfield::FromHex(controlleroracle::kConstantHex);
    memory::ChainedAllocator allocator(4096);
    memory::TransferAllocatorScope scope(&allocator);
    ControllerConstant constant;
    storedfield::Read(stored, constant);
    const char* fault = nullptr;
    ASSERT_TRUE(ValidateControllerConstant(constant, &fault)) << fault;
    // Reading and writing could agree with each other on a wrong order; bytes that this program's
    // writer did not produce tie both to the field tables.
    EXPECT_EQ(storedfield::Write(constant), stored);
    ASSERT_EQ(constant.LayerCount(), 1u);
    const LayerConstant& layer = constant.Layer(0);
    // The expected numbers differ from field to field, so two fields read in each other's place
    // fail here even when they have the same type and size.
    EXPECT_EQ(layer.m_BodyMask.word0, 0x12345678u);
    EXPECT_EQ(layer.m_SkeletonMask->m_Data[0].m_PathHash, 0xABCDu);
    EXPECT_EQ(layer.m_Binding, 77u);
    EXPECT_EQ(layer.m_LayerBlendingMode, kLayerBlendAdditive);
    EXPECT_EQ(layer.m_DefaultWeight, 0.75f);
    // Neighbouring bools are given opposite values for the same reason: with two equal ones a swap
    // would go unseen.
    EXPECT_TRUE(layer.m_IKPass);
    EXPECT_FALSE(layer.m_SyncedLayerAffectsTiming);
    ASSERT_EQ(constant.StateMachineCount(), 1u);
    const StateConstant& state = *constant.m_StateMachineArray[0]->m_StateConstantArray[0];
    EXPECT_EQ(state.m_NameID, 21u);
    EXPECT_EQ(state.m_PathID, 22u);
    EXPECT_EQ(state.m_TagID, 23u);
    // The floats checked in this test, such as 1.5, 0.25 and 0.75, are exact in binary, so plain
    // equality holds.
    EXPECT_EQ(state.m_Speed, 1.5f);
    EXPECT_TRUE(state.m_Loop);
    EXPECT_FALSE(state.m_Mirror);
    const TransitionConstant& transition = *state.m_TransitionConstantArray[0];
    EXPECT_EQ(transition.m_ID, 11u);
    EXPECT_EQ(transition.m_ConditionConstantArray[0]->m_EventThreshold, 0.25f);
    EXPECT_TRUE(transition.m_CanTransitionToSelf);
    EXPECT_EQ(constant.m_Values->m_ValueArray[0].m_ID, 5u);
    EXPECT_EQ(constant.m_DefaultValues->m_FloatValues[0], 0.5f);
}

TEST(TavrineControllerConstant, TypeTreeFollowsTheFieldTables)
{
    TypeTree root;
    {
        // The record lives only for the layout pass. Everything after this block reads the tree
        // alone.
        ControllerConstant record;
        LayoutTransfer layout(root, 0, &record, sizeof(record));
        layout.Transfer(record, "m_Controller");
    }
    // The named node may be the root itself or one of its children. The search starts from the
    // root and moves to a child of that name if there is one, so both shapes are accepted.
    const TypeTree* named = &root;
    for (const TypeTree& child : root.m_Children)
        if (std::string(child.m_Name.c_str()) == "m_Controller")
            named = &child;
    const TypeTree& controller = *named;
    const std::string text = DescribeTree(controller);
    // Limit 1 compares the complete list of top-level fields in order, so an added, dropped or
    // moved field fails here, while the fragments below look only for parts of the deeper levels.
    EXPECT_EQ(DescribeTree(controller, 0, 1), "ControllerConstant m_Controller\n"
                                              "  vector m_LayerArray\n"
                                              "  vector m_StateMachineArray\n"
                                              "  OffsetPtr m_Values\n"
                                              "  OffsetPtr m_DefaultValues\n");
    // Fragments that start with spaces also fix the depth: six spaces are level 3, an element's
    // pointer inside a top-level vector. Those without leading spaces match at whatever depth the
    // line stands. A miss prints the fragment and the complete tree.
    for (const char* expected :
         { "      OffsetPtr data\n        LayerConstant data\n          unsigned int m_StateMachineIndex\n"
           "          unsigned int m_StateMachineMotionSetIndex\n          HumanPoseMask m_BodyMask\n",
           "          OffsetPtr m_SkeletonMask\n            SkeletonMask data\n              vector m_Data\n",
           "          int (int&)m_LayerBlendingMode\n          float m_DefaultWeight\n          bool m_IKPass\n"
           "          bool m_SyncedLayerAffectsTiming\n",
           "StateConstant data\n", "unsigned int m_DefaultState\n", "unsigned int m_MotionSetCount\n",
           "vector m_BlendTreeConstantIndexArray\n", "LeafInfoConstant data\n", "vector m_ConditionConstantArray\n",
           "ConditionConstant data\n", "bool m_CanTransitionToSelf\n", "BlendTreeNodeConstant data\n",
           "OffsetPtr m_Blend1dData\n", "Blend2dDataConstant data\n", "vector m_ChildThresholdArray\n",
           "vector m_ChildNeighborListArray\n", "MotionNeighborList data\n", "Vector2f data\n",
           "vector m_BoolValues\n", "vector m_ScaleValues\n", "ValueConstant data\n" })
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // The lookups below read the table these two calls fill, so they come first.
    RegisterControllerConstantFieldRenames();
    RegisterStateConstantFieldRenames();
    // Compares the text of the names, since two equal literals need not share an address. Any
    // match is enough, so a field may have further earlier names.
    auto has = [](const char* type, const char* current, const char* earlier) {
        const std::vector<const char*> names = EarlierFieldNames(type, current);
        return std::any_of(names.begin(), names.end(), [&](const char* n) { return std::string(n) == earlier; });
    };
    EXPECT_TRUE(has("ControllerConstant", "m_LayerArray", "m_HumanLayerArray"));
    EXPECT_TRUE(has("ControllerConstant", "m_LayerCount", "m_HumanLayerCount"));
    EXPECT_TRUE(has("StateConstant", "m_PathID", "m_ID"));
}

// Each case spoils one value of an otherwise valid controller and expects the refusal to come with
// a reason.
TEST(TavrineControllerConstant, EveryIndexIsChecked)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table can capture nothing; what they
        // change is reached through the argument.
        void (*spoil)(ControllerConstant&);
    };
    // Several cases use the first index past the end, which a check written with "greater than" in
    // place of "not less than" would let through. The controller has four leaves, numbered 0 to 3,
    // and the leaf offset case sets 4.
    const Case cases[] = {
        { "state machine index", [](ControllerConstant& c) { c.m_LayerArray[1]->m_StateMachineIndex = 7; } },
        { "motion set index", [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineMotionSetIndex = 1; } },
        { "default state", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_DefaultState = 1; } },
        { "blend tree index",
          [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantIndexArray[0] = 1; } },
        { "child index", [](ControllerConstant& c) {
             c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[2] = 9;
         } },
        { "thresholds", [](ControllerConstant& c) {
             // Shrinks the count and leaves the data in place, so the tree node has more children
             // than thresholds.
             c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]
                 ->m_Blend1dData->m_ChildThresholdArray.count = 1;
         } },
        { "leaf offset",
          [](ControllerConstant& c) { c.m_StateMachineArray[1]->m_StateConstantArray[0]->m_LeafInfoArray[0].m_IndexOffset = 4; } },
        { "parameter index", [](ControllerConstant& c) { c.m_Values->m_ValueArray[2].m_Index = 5; } },
        { "defaults", [](ControllerConstant& c) { c.m_DefaultValues->m_FloatValues.count = 1; } },
        { "no defaults", [](ControllerConstant& c) { c.m_DefaultValues.Set(nullptr); } },
    };
    memory::ChainedAllocator allocator(1 << 16);
    const std::string stored = StoredController(allocator);
    for (const Case& c : cases)
    {
        memory::ChainedAllocator readAllocator(4096);
        memory::TransferAllocatorScope scope(&readAllocator);
        // A new copy is read for each case; otherwise the damage of one case would remain and make
        // the next one fail for the wrong reason.
        ControllerConstant constant;
        storedfield::Read(stored, constant);
        // Shows that the copy was accepted before it was spoiled, so the refusal below is due to
        // this case's change.
        ASSERT_TRUE(ValidateControllerConstant(constant)) << c.name;
        c.spoil(constant);
        // Starts as null, so a value other than null afterwards proves that the refusal set a
        // reason.
        const char* fault = nullptr;
        EXPECT_FALSE(ValidateControllerConstant(constant, &fault)) << c.name;
        EXPECT_NE(fault, nullptr) << c.name;
        // The second entry point has to refuse the same record, not only the one that reports a
        // reason.
        EXPECT_FALSE(AcceptControllerConstant(constant)) << c.name;
    }
}
