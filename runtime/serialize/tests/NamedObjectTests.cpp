// Named objects: registration, renaming, and the stored name: its bytes, its
// layout under "Base", and reading it back.
#include "runtime/serialize/tests/SerializedFileTestSupport.h"

// Checks the class record of named objects, how SetObjectName treats its storage, and the stored
// form of the name. The byte test writes an asset, compares the leading bytes and reads the body
// into a second asset; the layout test looks at the type tree describing those same bytes. Each
// test stands alone and works on assets from NewAsset.
TEST_F(SerializedFileTest, NamedObjectRegistersAsAbstractAsset)
{
    const ClassRecord* record = Object::FindClassRecord(kClassNamedObject);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "NamedObject");
    EXPECT_TRUE(record->isAbstract);
    EXPECT_EQ(record->factory, nullptr);
    ASSERT_NE(record->base, nullptr);
    EXPECT_EQ(record->base->classID, kClassEditorExtension);
}

TEST_F(SerializedFileTest, RenamingToTheSameNameKeepsItsStorage)
{
    StoredAsset* asset = NewAsset("a name no table holds", 0, Vector3f());
    const char* storage = asset->GetObjectName();
    // A separate copy of the text, so the argument has another address than the asset's storage.
    // The pointer comparison below then shows that equal text is detected by content.
    std::string sameText = storage;
    asset->SetObjectName(sameText.c_str());
    EXPECT_EQ(asset->GetObjectName(), storage);
    asset->SetObjectName("another");
    EXPECT_STREQ(asset->GetObjectName(), "another");
    // A null name is taken as the empty name, and the getter still returns a string.
    asset->SetObjectName(nullptr);
    EXPECT_STREQ(asset->GetObjectName(), "");
}

TEST_F(SerializedFileTest, NamedObjectStoresItsNameAsAnAlignedString)
{
    struct Case
    {
        const char* name;
        std::string stored;
    };
    // A count word comes first, then the characters padded with zeros to four bytes: "abcde" takes
    // 4 + 8 = 12 bytes, "abcd" needs no padding and "" is the count alone. Lengths are given
    // explicitly where a literal holds zeros, which would otherwise end the string.
    const Case cases[] = {
        { "", Words({ 0 }) },
        { "abc", Words({ 3 }) + std::string("abc\0", 4) },
        { "abcd", Words({ 4 }) + "abcd" },
        { "abcde", Words({ 5 }) + std::string("abcde\0\0\0", 8) },
    };
    SerializedFileWriter bodies;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        StoredAsset* asset = NewAsset(test.name, 0, Vector3f());
        std::string body = bodies.WriteBody(*asset);
        EXPECT_EQ(body.substr(0, test.stored.size()), test.stored);
        EXPECT_EQ(body.size(), test.stored.size() + 4 + 12 + 8) << "the asset's own fields follow the name";

        StoredAsset* copy = NewAsset("before", 0, Vector3f());
        TestMemoryBlocks blocks(body, 16);
        BinaryReadTransfer read(0);
        read.GetCursor().Begin(blocks.Reader(), 0, body.size());
        copy->SerializeRead(read);
        // Reading must consume the padding as well, or the fields after the name would shift.
        EXPECT_EQ(read.GetCursor().EndReading(), body.size());
        EXPECT_STREQ(copy->GetObjectName(), test.name);
    }
}

TEST_F(SerializedFileTest, AssetLayoutsStartWithTheName)
{
    StoredAsset* asset = NewAsset("abc", 0, Vector3f());
    TypeTree layout;
    BuildObjectLayout(*asset, layout, 0);
    EXPECT_STREQ(layout.m_Name.c_str(), "Base");
    EXPECT_STREQ(layout.m_Type.c_str(), "StoredAsset");
    ASSERT_FALSE(layout.m_Children.empty());
    const TypeTree& name = layout.m_Children.front();
    EXPECT_STREQ(name.m_Name.c_str(), "m_Name");
    EXPECT_STREQ(name.m_Type.c_str(), "string");
    // The alignment itself is flagged on the array below; the string only records that a child
    // aligns.
    EXPECT_EQ(name.m_MetaFlag, (uint32_t)(kMetaFlag1 | kChildAlignsMeta));
    EXPECT_GT(name.m_ByteOffset, 0) << "described at the name's place in the object";
    ASSERT_EQ(name.m_Children.size(), 1u);
    const TypeTree& array = name.m_Children.front();
    EXPECT_STREQ(array.m_Name.c_str(), "Array");
    EXPECT_EQ(array.m_MetaFlag, (uint32_t)(kMetaFlag1 | kAlignAfterFieldMeta));
    const TypeTree* data = TypeTree::FindByPath(layout, "m_Name.Array.data");
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->m_Type.c_str(), "char");
}
