// The navigation layers: defaults, the stored form with its field names and
// edit flags, the checked cost accessors and the name look-up.
#include "runtime/navigation/NavMeshManager.h"
#include "runtime/navigation/tests/NavMeshAssetFixture.h"

#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/TypeTree.h"
#include "tools/writers/SerializedFileWriter.h"

#include <cstdio>
#include <utility>

namespace
{
// Takes the place of the engine's manager while a test runs. SetLayerCostForAll notes each pair it
// is given, so a test can compare the whole list of pushes, their order and number included.
struct ManagerRecorder : NavMeshManager
{
    std::vector<std::pair<int, float>> costs;
    void CleanupMeshDependencies(const dtNavMesh*) override {}
    void SetLayerCostForAll(int layer, float cost) override { costs.emplace_back(layer, cost); }
};

// Tests that expect the built-in names and costs start here. The read test makes its second object
// without the reset, so that object has to get its values from the bytes.
NavMeshLayers* NewLayers()
{
    NavMeshLayers* layers = NewTestObject<NavMeshLayers>(kClassNavMeshLayers);
    layers->ResetToDefaults();
    return layers;
}
} // namespace

using NavMeshLayersTest = NavMeshAssetTest;

TEST_F(NavMeshLayersTest, DefaultsAndTheStoredForm)
{
    NavMeshLayers* layers = NewLayers();
    EXPECT_EQ(layers->Layer(0).name, "Default");
    EXPECT_EQ(layers->Layer(1).name, "Not Walkable");
    EXPECT_EQ(layers->Layer(2).name, "Jump");
    EXPECT_EQ(layers->Layer(2).cost, 2.0f);
    EXPECT_EQ(layers->Layer(31).cost, 1.0f);
    // The edit type agrees with the 0x10 flags checked further down: 2 flags the name alone, 0
    // flags name and cost, 3 flags neither. Changing one without the other breaks the table of
    // fields below.
    EXPECT_EQ((std::vector<int>{layers->Layer(0).editType, layers->Layer(1).editType, layers->Layer(2).editType,
                                layers->Layer(3).editType}),
              (std::vector<int>{2, 0, 2, 3}));

    // Each record: the name (length, bytes, padding), the cost, the edit type.
    SerializedFileWriter writer;
    const std::string body = writer.WriteBody(*layers);
    // "Default" has 7 bytes and gets one zero of padding, hence the explicit length 8; the other
    // two names already end on a multiple of four. 0x3f800000 is 1.0f and 0x40000000 is 2.0f.
    std::string expected = Words({7}) + std::string("Default\0", 8) + Words({0x3f800000, 2}) + Words({12}) +
                           std::string("Not Walkable") + Words({0x3f800000, 0}) + Words({4}) + std::string("Jump") +
                           Words({0x40000000, 2});
    // An unnamed layer stores a zero length and no bytes, so each of these 29 records takes 12
    // bytes.
    for (int i = 3; i < 32; ++i)
        expected += Words({0, 0x3f800000, 3});
    EXPECT_EQ(body, expected);

    NavMeshLayers* loaded = NewTestObject<NavMeshLayers>(kClassNavMeshLayers);
    std::string changed = body;
    // The last record ends with its cost and its edit type, four bytes each, so the cost starts 8
    // bytes before the end. The word is 0xbf800000, the bits of -1.0f, and reading must keep the
    // negative value.
    changed.replace(changed.size() - 8, 4, Words({-1082130432})); // layer 31 costs -1
    EXPECT_EQ(ReadWithBody(*loaded, changed), changed.size());
    EXPECT_EQ(loaded->Layer(2).name, "Jump");
    EXPECT_EQ(loaded->GetLayerCost(31), -1.0f);

    TypeTree root;
    BuildObjectLayout(*layers, root, 0);
    struct Field
    {
        int layer;
        uint32_t nameFlag, costFlag;
    };
    // User layers count from 0 again after the three built-in ones: layer 3 is "User Layer 0" and
    // layer 31 is "User Layer 28", so 29 must not be found.
    for (const Field& field : {Field{0, 0x10, 0}, Field{1, 0x10, 0x10}, Field{2, 0x10, 0}, Field{3, 0, 0}, Field{31, 0, 0}})
    {
        char name[32];
        if (field.layer < 3)
            snprintf(name, sizeof(name), "Built-in Layer %d", field.layer);
        else
            snprintf(name, sizeof(name), "User Layer %d", field.layer - 3);
        SCOPED_TRACE(name);
        const TypeTree* record = TypeTree::FindByPath(root, name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_Type, "NavMeshLayerData");
        ASSERT_EQ(record->m_Children.size(), 3u);
        const TypeTree* nameField = TypeTree::FindByPath(*record, "name");
        const TypeTree* cost = TypeTree::FindByPath(*record, "cost");
        const TypeTree* editType = TypeTree::FindByPath(*record, "editType");
        ASSERT_TRUE(nameField != nullptr && cost != nullptr && editType != nullptr);
        EXPECT_EQ(nameField->m_Type, "string");
        EXPECT_EQ(nameField->m_MetaFlag & 0x10u, field.nameFlag);
        EXPECT_EQ(cost->m_Type, "float");
        EXPECT_EQ(cost->m_MetaFlag & 0x10u, field.costFlag);
        EXPECT_EQ(editType->m_Type, "int");
        EXPECT_EQ(editType->m_MetaFlag & 0x11u, 0x11u);
    }
    EXPECT_EQ(TypeTree::FindByPath(root, "User Layer 29"), nullptr);
}

TEST_F(NavMeshLayersTest, CostsAreCheckedAndPushedToTheManager)
{
    NavMeshLayers* layers = NewLayers();
    ManagerRecorder manager;
    // The recorder lives on this test's stack, so the old instance has to be put back before the
    // end. The checks in between are EXPECTs, which let a failing test reach that last line.
    NavMeshManager* engineManager = NavMeshManagerInstance();
    SetNavMeshManagerInstance(&manager);
    {
        LogCapture log;
        layers->SetLayerCost(32, 5.0f);
        // As an unsigned index this is 0xffffffff, so one upper limit catches it. The two refused
        // writes and the refused read log one error each.
        layers->SetLayerCost((unsigned int)-1, 5.0f);
        EXPECT_EQ(layers->GetLayerCost(32), 0.0f);
        EXPECT_EQ(Errors(log), (std::vector<std::string>(3, "Index out of bounds")));
    }
    EXPECT_TRUE(manager.costs.empty());
    // A refused index must not wrap round onto a real layer, so all 32 costs are compared with
    // their defaults.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(layers->GetLayerCost((unsigned int)i), i == 2 ? 2.0f : 1.0f);

    layers->SetLayerCost(4, -3.0f);
    EXPECT_EQ(layers->GetLayerCost(4), -3.0f);
    EXPECT_EQ(manager.costs, (std::vector<std::pair<int, float>>{{4, -3.0f}}));
    // With no manager there is nobody to tell, yet the layer still has to take the new cost.
    SetNavMeshManagerInstance(nullptr);
    layers->SetLayerCost(5, 7.0f);
    EXPECT_EQ(layers->GetLayerCost(5), 7.0f);
    SetNavMeshManagerInstance(engineManager);
}

TEST_F(NavMeshLayersTest, LayerFromName)
{
    NavMeshLayers* layers = NewLayers();
    EXPECT_EQ(layers->GetNavMeshLayerFromName("Jump"), 2);
    // An empty name matches the first layer without one, which is 3, since 0 to 2 are named.
    EXPECT_EQ(layers->GetNavMeshLayerFromName(""), 3);
    // Names match whole: neither the tail of "Not Walkable" nor the start of "Jump" is enough.
    EXPECT_EQ(layers->GetNavMeshLayerFromName("Walkable"), -1);
    EXPECT_EQ(layers->GetNavMeshLayerFromName("Jum"), -1);
    // The five bytes include the zero, so the lengths differ and a comparison that stopped at the
    // zero would wrongly give 2.
    EXPECT_EQ(layers->GetNavMeshLayerFromName(EngineString("Jump\0", 5)), -1);
}
