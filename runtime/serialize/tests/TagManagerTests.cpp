// Tags, layers and sorting layers: the built-in names after the reset, the
// stored form read into the tables and written back, the registration
// messages for duplicates, and the sorting-layer queries.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/tags/TagManager.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/serialize/tests/StoredBytes.h"
#include "runtime/transfer/TypeTree.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The tests' braced lists depend on this field order, which is also the order StoredTagManager
// writes: {"Back", 1, 11} has userID 1 and uniqueID 11.
struct StoredSortingLayer
{
    std::string name;
    uint32_t userID;
    uint32_t uniqueID;
};

// The stored form: tags, the 32 layer names, the sorting layers.
std::string StoredTagManager(const std::vector<std::string>& tags, const std::vector<std::string>& layers,
                             const std::vector<StoredSortingLayer>& sortingLayers)
{
    std::string bytes = Word((uint32_t)tags.size());
    for (const std::string& tag : tags)
        bytes += Str(tag);
    // The layer names carry no count, so exactly kLayerCount strings must be written. A shorter
    // list is filled up with empty names; with one string too few, a reader would take the count
    // of the sorting layers for a name.
    for (int i = 0; i < kLayerCount; ++i)
        bytes += Str(i < (int)layers.size() ? layers[i] : "");
    bytes += Word((uint32_t)sortingLayers.size());
    for (const StoredSortingLayer& layer : sortingLayers)
        bytes += Str(layer.name) + Word(layer.userID) + Word(layer.uniqueID);
    return bytes;
}

DynamicArray<UInt8> ArrayOf(const std::string& bytes)
{
    DynamicArray<UInt8> data;
    data.assign(bytes.begin(), bytes.end());
    return data;
}

bool Says(const std::string& line, const char* message) { return line.find(message) != std::string::npos; }

// The length comes from the array and not from a terminator, because the stored words contain zero
// bytes that must take part in the comparison.
std::string TextOf(const DynamicArray<UInt8>& data)
{
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// The names at indices 0 to 7, which belong to the code and not to the stored data. An empty
// string is a built-in layer without a name (3, 6 and 7). The list serves the lookups and is the
// head of the expected written layers.
const std::vector<std::string> kBuiltinLayerNames = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};

class TagManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The order counts: a class is registered before CreateByClassID can make its object. The
        // slot is set because the static sorting-layer queries find the manager through it; with
        // the slot null they see an empty list.
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        TagManager::RegisterClass();
        m_Manager = static_cast<TagManager*>(Object::CreateByClassID(kClassTagManager, 0, kMemManager, kCreateObjectDefault));
        SetGlobalManagerSlot(kTagManagerSlot, m_Manager);
        TagManager::RegisterDefaultTagsAndLayers();
    }
    void TearDown() override
    {
        DestroyObjectNoChecks(m_Manager);
        EXPECT_EQ(GlobalManagerAt(kTagManagerSlot), nullptr) << "a destroyed manager leaves its slot";
        // The tag and layer tables are reached through static functions and do not go away with
        // the manager, so names a test has read in are dropped here for whatever runs next.
        TagManager::RegisterDefaultTagsAndLayers();
        Object::CleanupRegistry();
    }
    // Reads into the one manager of the test. Tests with several cases call this repeatedly and
    // expect each read to replace the tags and sorting layers of the one before.
    void Read(const std::string& bytes)
    {
        DynamicArray<UInt8> data = ArrayOf(bytes);
        ReadObjectFromMemory(*m_Manager, data, 0);
    }
    std::string Write()
    {
        DynamicArray<UInt8> data;
        WriteObjectToMemory(*m_Manager, data, 0);
        return TextOf(data);
    }

    TagManager* m_Manager = nullptr;
};
} // namespace

// Tag IDs have gaps and names are matched by case, so "Player" is 6 and "player" is unknown. Each
// known pair is checked in both directions.
TEST_F(TagManagerTest, TheResetRegistersTheBuiltInTagsAndLayers)
{
    struct TagCase
    {
        const char* name;
        int id;
    };
    for (const TagCase& test : {TagCase{"Untagged", 0}, TagCase{"Respawn", 1}, TagCase{"Finish", 2}, TagCase{"EditorOnly", 3},
                                TagCase{"MainCamera", 5}, TagCase{"Player", 6}, TagCase{"GameController", 7},
                                TagCase{"player", -1}, TagCase{"", -1}})
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TagManager::TagNameToID(test.name), test.id);
        if (test.id >= 0)
        {
            EXPECT_STREQ(TagManager::TagIDToName((uint32_t)test.id), test.name);
        }
    }
    // ID 4 lies in the gap between EditorOnly (3) and MainCamera (5), and 20000 is the first ID a
    // stored tag gets, still free here. Unused IDs give an empty string; a null pointer would fail
    // EXPECT_STREQ.
    EXPECT_STREQ(TagManager::TagIDToName(4), "");
    EXPECT_STREQ(TagManager::TagIDToName(20000), "");

    for (size_t i = 0; i < kBuiltinLayerNames.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(TagManager::LayerIndexToName((uint32_t)i), kBuiltinLayerNames[i]);
        if (!kBuiltinLayerNames[i].empty())
        {
            EXPECT_EQ(TagManager::LayerNameToIndex(kBuiltinLayerNames[i].c_str()), (int)i);
        }
    }
    EXPECT_EQ(TagManager::LayerNameToIndex(""), -1);
    EXPECT_EQ(TagManager::LayerNameToIndex("water"), -1);

    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 1u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].name, "Default");
}

TEST_F(TagManagerTest, LayerIndexOutOfBoundsIsAnError)
{
    // 32 is the first index past the 32 layers, and 0xFFFFFFFF is what the -1 of a failed
    // LayerNameToIndex becomes when it is passed on as uint32_t.
    for (uint32_t index : {32u, 33u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(index);
        LogCapture log;
        EXPECT_STREQ(TagManager::LayerIndexToName(index), "");
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_TRUE(Says(log.Messages()[0], "Layer index out of bounds"));
        EXPECT_EQ(log.Lines()[0].type, 0) << "an error";
    }
}

TEST_F(TagManagerTest, StoredTagsAndLayersRoundTrip)
{
    // Indices 0 to 7 are built-in, so "Renamed" and "Sneaky" must be ignored. User layers start at
    // 8, where "Ground" stands twice to cause the one message expected below.
    std::vector<std::string> layers = {"Renamed", "", "", "Sneaky", "", "", "", "", "Ground", "Ground", "Enemies"};
    std::string stored = StoredTagManager({"Enemy", "Boss", ""}, layers, {{"Default", 0, 0}});
    LogCapture log;
    Read(stored);

    // Stored tags are numbered from 20000 by their place in the list. The empty name counts as a
    // tag too: once registered it answers with 20002, while after a plain reset it answers with
    // -1.
    EXPECT_EQ(TagManager::TagNameToID("Enemy"), 20000);
    EXPECT_EQ(TagManager::TagNameToID("Boss"), 20001);
    EXPECT_EQ(TagManager::TagNameToID(""), 20002);
    EXPECT_STREQ(TagManager::TagIDToName(20002), "");
    EXPECT_EQ(TagManager::TagNameToID("Player"), 6) << "built-ins stay";

    EXPECT_STREQ(TagManager::LayerIndexToName(0), "Default") << "built-in names are fixed by the code";
    EXPECT_STREQ(TagManager::LayerIndexToName(3), "") << "a built-in layer takes no stored name";
    EXPECT_EQ(TagManager::LayerNameToIndex("Sneaky"), -1);
    EXPECT_STREQ(TagManager::LayerIndexToName(8), "Ground");
    EXPECT_STREQ(TagManager::LayerIndexToName(9), "Ground");
    EXPECT_EQ(TagManager::LayerNameToIndex("Ground"), 8) << "the first registration answers";
    EXPECT_EQ(TagManager::LayerNameToIndex("Enemies"), 10);

    std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Default GameObject BitMask: Ground already registered"), std::string::npos);

    // The output is not the input byte for byte: the names from the code take the place of the
    // stored ones at 0 to 7, while the user layers come back as read, with the second "Ground"
    // still in slot 9.
    std::vector<std::string> written = kBuiltinLayerNames;
    written.insert(written.end(), {"Ground", "Ground", "Enemies"});
    EXPECT_EQ(Write(), StoredTagManager({"Enemy", "Boss", ""}, written, {{"Default", 0, 0}}));
}

// An empty name is added only where the list does not already end with one: {"A", "B"} gains it,
// {"A", "", "B", ""} stays as it is. So reading and writing repeatedly does not make the list
// grow.
TEST_F(TagManagerTest, TheWrittenTagListEndsWithExactlyOneEmptyName)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> stored;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"no tags", {}, {""}},
        {"only the empty name", {""}, {""}},
        {"no closing empty name", {"A", "B"}, {"A", "B", ""}},
        {"an empty name inside", {"A", "", "B", ""}, {"A", "", "B", ""}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Read(StoredTagManager(test.stored, {}, {{"Default", 0, 0}}));
        EXPECT_EQ(Write(), StoredTagManager(test.written, kBuiltinLayerNames, {{"Default", 0, 0}}));
    }
}

// The two directions part ways on a duplicate. The ID still gets its name, so 20000 reads
// "Player", but the name keeps its first ID, 6. A duplicate also uses up its number, which puts
// the second "Enemy" at 20002.
TEST_F(TagManagerTest, DuplicateTagsKeepTheFirstRegistrationAndSaySo)
{
    LogCapture log;
    Read(StoredTagManager({"Player", "Enemy", "Enemy"}, {}, {}));
    EXPECT_EQ(TagManager::TagNameToID("Player"), 6);
    EXPECT_STREQ(TagManager::TagIDToName(20000), "Player");
    EXPECT_EQ(TagManager::TagNameToID("Enemy"), 20001);
    EXPECT_STREQ(TagManager::TagIDToName(20002), "Enemy");
    std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(Says(messages[0], "Default GameObject Tag: Player already registered"));
    EXPECT_TRUE(Says(messages[1], "Default GameObject Tag: Enemy already registered"));
    EXPECT_EQ(log.Lines()[0].type, 3) << "an informational message";

    LogCapture again;
    // Here the ID is taken and not the name, which gives another message, and nothing is
    // overwritten: 6 is still "Player".
    TagManager::RegisterTag(6, "Hero");
    ASSERT_EQ(again.Messages().size(), 1u);
    EXPECT_TRUE(Says(again.Messages()[0], "Default GameObject Tag for name: Hero already registered"));
    EXPECT_STREQ(TagManager::TagIDToName(6), "Player");
}

// A layer's order is its place in the list minus the place of the default layer. With Back,
// Default, Front the default is at 1, so Back is 0 - 1 = -1 and Front is 2 - 1 = 1. Without a
// stored default one is put in front, which gives the same orders as storing it first.
TEST_F(TagManagerTest, SortingLayersAreOrderedAroundTheDefaultLayer)
{
    struct Case
    {
        const char* name;
        std::vector<StoredSortingLayer> stored;
        int defaultIndex;
        int backOrder;
        int frontOrder;
    };
    const Case cases[] = {
        {"default in the middle", {{"Back", 1, 11}, {"Default", 0, 0}, {"Front", 2, 22}}, 1, -1, 1},
        {"no default stored", {{"Back", 1, 11}, {"Front", 2, 22}}, 0, 1, 2},
        {"default first", {{"Default", 0, 0}, {"Back", 1, 11}, {"Front", 2, 22}}, 0, 1, 2},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Read(StoredTagManager({}, {}, test.stored));
        EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), test.defaultIndex);
        EXPECT_EQ(TagManager::SortingLayerIndexForName("Back"), test.backOrder);
        EXPECT_EQ(TagManager::SortingLayerIndexForName("Front"), test.frontOrder);
        EXPECT_EQ(TagManager::SortingLayerIndexForID(11), test.backOrder);
        EXPECT_EQ(TagManager::SortingLayerIndexForID(22), test.frontOrder);
        EXPECT_STREQ(TagManager::SortingLayerNameForIndex(test.backOrder), "Back");
        EXPECT_STREQ(TagManager::SortingLayerNameForIndex(0), "Default");
        EXPECT_EQ(TagManager::SortingLayerUserIDForIndex(test.frontOrder), 2u);
        EXPECT_STREQ(TagManager::SortingLayerNameForIndex(test.frontOrder + 1), "");
        EXPECT_EQ(TagManager::SortingLayerUserIDForIndex(-5), 0u);
    }
}

TEST_F(TagManagerTest, SortingLayerLookupsByNameAndID)
{
    // Two layers share the name "Front", so a lookup by name reaches only 22, while a lookup by ID
    // tells 22 and 33 apart.
    std::vector<StoredSortingLayer> stored = {{"Back", 1, 11}, {"Default", 0, 0}, {"Front", 2, 22}, {"Front", 3, 33}};
    Read(StoredTagManager({}, {}, stored));
    EXPECT_EQ(TagManager::SortingLayerIDForName("Front"), 22u) << "the first match answers";
    EXPECT_EQ(TagManager::SortingLayerIDForName("Fron"), 0u);
    EXPECT_EQ(TagManager::SortingLayerIDForName(""), 0u);
    EXPECT_EQ(TagManager::SortingLayerIndexForName(""), 0);
    EXPECT_EQ(TagManager::SortingLayerIndexForName("Nope"), 0);
    EXPECT_STREQ(TagManager::SortingLayerNameForID(0), "Default");
    EXPECT_STREQ(TagManager::SortingLayerNameForID(33), "Front");
    EXPECT_STREQ(TagManager::SortingLayerNameForID(12345), "<unknown layer>");
    EXPECT_EQ(TagManager::SortingLayerIndexForID(12345), 0);
    EXPECT_EQ(TagManager::SortingLayerIDForUserID(3), 33u);
    EXPECT_EQ(TagManager::SortingLayerIDForUserID(9), 0u);
    EXPECT_TRUE(TagManager::IsValidSortingLayerID(0));
    EXPECT_TRUE(TagManager::IsValidSortingLayerID(11));
    EXPECT_FALSE(TagManager::IsValidSortingLayerID(12));

    std::string expected = Word(4) + Str("Back") + Word(1) + Word(11) + Str("Default") + Word(0) + Word(0) + Str("Front") +
                           Word(2) + Word(22) + Str("Front") + Word(3) + Word(33);
    std::string written = Write();
    // Checked first, since the subtraction below is unsigned: with a shorter output it would wrap
    // and substr would throw. The sorting layers end the stored form, so its tail is enough to
    // compare.
    ASSERT_GE(written.size(), expected.size());
    EXPECT_EQ(written.substr(written.size() - expected.size()), expected);
}

TEST_F(TagManagerTest, WithoutAManagerTheSortingLayerListIsEmpty)
{
    SetGlobalManagerSlot(kTagManagerSlot, nullptr);
    EXPECT_STREQ(TagManager::SortingLayerNameForIndex(0), "");
    EXPECT_EQ(TagManager::SortingLayerUserIDForIndex(0), 0u);
    EXPECT_EQ(TagManager::SortingLayerIDForName("Default"), 0u);
    EXPECT_STREQ(TagManager::SortingLayerNameForID(0), "Default");
    EXPECT_STREQ(TagManager::SortingLayerNameForID(4), "<unknown layer>");
    EXPECT_EQ(TagManager::SortingLayerIndexForID(4), 0);
    EXPECT_TRUE(TagManager::IsValidSortingLayerID(0));
    EXPECT_FALSE(TagManager::IsValidSortingLayerID(4));
    // Put back so that TearDown can see the destroyed manager leave the slot; left null, that
    // check would pass without testing anything.
    SetGlobalManagerSlot(kTagManagerSlot, m_Manager);
}

TEST_F(TagManagerTest, LayoutNamesEveryStoredField)
{
    TypeTree layout;
    BuildObjectLayout(*m_Manager, layout, 0);
    EXPECT_EQ(layout.m_Type, "TagManager");
    // 1 for the tags, 32 for the layers and 1 for the sorting layers make 34, so layer i is child
    // i + 1. The indexing below needs this count, hence the ASSERT.
    ASSERT_EQ(layout.m_Children.size(), 34u);
    std::vector<std::string> names;
    for (const TypeTree& child : layout.m_Children)
        names.push_back(child.m_Name.c_str());
    EXPECT_EQ(names[0], "tags");
    EXPECT_EQ(names[1], "Builtin Layer 0");
    EXPECT_EQ(names[8], "Builtin Layer 7");
    EXPECT_EQ(names[9], "User Layer 8");
    EXPECT_EQ(names[32], "User Layer 31");
    EXPECT_EQ(names[33], "m_SortingLayers");
    const TypeTree* entry = TypeTree::FindByPath(layout, "m_SortingLayers.Array.data");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_Type, "SortingLayerEntry");
    EXPECT_NE(TypeTree::FindByPath(layout, "m_SortingLayers.Array.data.uniqueID"), nullptr);
    EXPECT_EQ(TypeTree::FindByPath(layout, "Builtin Layer 3")->m_MetaFlag & kMetaFlag10, (uint32_t)kMetaFlag10);
    EXPECT_EQ(TypeTree::FindByPath(layout, "tags")->m_MetaFlag & kMetaFlag800, (uint32_t)kMetaFlag800);
}

// A string's 0x1 belongs to its "Array" node; the field keeps only what the
// body gives it (0x10 on built-in layers, 0x800 on the tag list).
TEST_F(TagManagerTest, StringsCarryTheirFlagOnTheirArrayNode)
{
    TypeTree layout;
    BuildObjectLayout(*m_Manager, layout, 0);
    // The alignment bits are masked out of the comparison, so the cases name just the other flags;
    // the alignment behind a string gets its own check at the end.
    const uint32_t kAlignBits = kAlignAfterFieldMeta | kChildAlignsMeta;
    struct Case
    {
        const char* path;
        uint32_t meta;
    };
    // Flags pass down the tree: the 0x800 of the tag list reaches each name in it, and the 0x1 of
    // a string starts at "Array" and goes on to its size and data. Builtin Layer 7.Array.data thus
    // has 0x10 | 0x1.
    for (const Case& test : {Case{"tags", kMetaFlag800}, Case{"tags.Array.data", kMetaFlag800},
                             Case{"tags.Array.data.Array", kMetaFlag800 | kMetaFlag1},
                             Case{"Builtin Layer 0", kMetaFlag10}, Case{"Builtin Layer 0.Array", kMetaFlag10 | kMetaFlag1},
                             Case{"Builtin Layer 7.Array.data", kMetaFlag10 | kMetaFlag1},
                             Case{"User Layer 8", 0}, Case{"User Layer 8.Array", kMetaFlag1},
                             Case{"User Layer 31.Array.size", kMetaFlag1},
                             Case{"m_SortingLayers.Array.data.name", 0},
                             Case{"m_SortingLayers.Array.data.name.Array", kMetaFlag1},
                             Case{"m_SortingLayers.Array.data.userID", 0}})
    {
        SCOPED_TRACE(test.path);
        const TypeTree* node = TypeTree::FindByPath(layout, test.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_MetaFlag & ~kAlignBits, test.meta);
    }
    EXPECT_NE(TypeTree::FindByPath(layout, "User Layer 8.Array")->m_MetaFlag & kAlignAfterFieldMeta, 0u)
        << "the characters of a layer name are followed by an alignment";
}

TEST_F(TagManagerTest, WithoutTheTablesLookupsFindNothing)
{
    TagManager::DestroyTables();
    TagManager::RegisterDefaultTagsAndLayers();
    EXPECT_EQ(TagManager::TagNameToID("Player"), -1);
    EXPECT_STREQ(TagManager::TagIDToName(6), "");
    EXPECT_EQ(TagManager::LayerNameToIndex("Default"), -1);
    EXPECT_STREQ(TagManager::LayerIndexToName(0), "") << "layer names are kept outside the tables but not filled";
    // The tables must exist before the defaults are registered; in the other order the names would
    // have nowhere to go, as the calls above show.
    TagManager::CreateTables();
    TagManager::RegisterDefaultTagsAndLayers();
    EXPECT_EQ(TagManager::TagNameToID("Player"), 6);
    EXPECT_STREQ(TagManager::LayerIndexToName(0), "Default");
}
