// The preload list class: its registration and its stored form.
#include "runtime/player/tests/LevelTestFixture.h"
#include "runtime/scene/transfer/LayoutTransfer.h"
#include "runtime/transfer/TypeTree.h"
#include "tools/writers/SerializedFileWriter.h"

TEST_F(LevelTest, PreloadDataIsAConcreteNamedAssetWithTraitFlagOne)
{
    const ClassRecord* record = Object::FindClassRecord(kClassPreloadData);
    // Asserted because the following lines read through the pointer; the same goes for the base
    // record below.
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "PreloadData");
    EXPECT_FALSE(record->isAbstract);
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, kClassNamedObject);
    // Creating an instance through the class ID also shows that the registered class can really be
    // built, beyond what its record says.
    Object* data = Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, 0);
    EXPECT_EQ(data->ClassTraitFlag(), 1);
    DestroyObjectWithChecks(data, 0);
}

// Checks the stored form twice: the layout by field path and type, then the written bytes.
TEST_F(LevelTest, PreloadDataStoresItsAssetsAsAVectorOfReferences)
{
    PreloadData* data = static_cast<PreloadData*>(Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, 0));
    TypeTree layout;
    BuildObjectLayout(*data, layout, 0);
    struct Case
    {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"m_Name", "string"}, {"m_Assets", "vector"}, {"m_Assets.Array.size", "int"},
        {"m_Assets.Array.data", "PPtr<Object>"},
    };
    for (const Case& test : cases)
    {
        const TypeTree* node = TypeTree::FindByPath(layout, test.path);
        // Stops at a missing path, since the type check reads through the node.
        ASSERT_NE(node, nullptr) << test.path;
        EXPECT_STREQ(node->m_Type.c_str(), test.type) << test.path;
    }

    // The count, then each reference as (file ID, path ID) of the writing file.
    PreloadData* other = static_cast<PreloadData*>(Object::CreateByClassID(kClassPreloadData, 0, kMemBaseObject, 0));
    data->SetObjectName("");
    // One real reference and one null reference, so both forms appear in the bytes.
    data->m_Assets = {PPtr<Object>(other->GetInstanceID()), PPtr<Object>(0)};
    SerializedFileWriter writer;
    writer.AddObject(1, *data);
    // Adding the second object under ID 2 is what lets the reference to it be written as path ID
    // 2.
    writer.AddObject(2, *other);
    const std::string body = writer.WriteBody(*data);
    // After the name's leading value comes the count 2, then (0, 2) for the other object in this
    // same file, then (0, 0) for the null reference.
    const int32_t expected[] = {0, 2, 0, 2, 0, 0};
    ASSERT_EQ(body.size(), sizeof(expected));
    EXPECT_EQ(body, std::string(reinterpret_cast<const char*>(expected), sizeof(expected)));
    DestroyObjectWithChecks(data, 0);
    DestroyObjectWithChecks(other, 0);
}
