// Build settings: level file names after loading, scene names and their
// case-insensitive lookup, class hashes, defaults and the stored form.
#include "runtime/core/utility/VersionString.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/serialize/BuildSettings.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/serialize/tests/StoredBytes.h"
#include "runtime/transfer/TypeTree.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Gives each test a registry with just the base class and the build settings class, and one
// settings object that has not been loaded.
class BuildSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        Object::RegisterClass();
        BuildSettings::RegisterClass();
        m_Settings = static_cast<BuildSettings*>(Object::CreateByClassID(kClassBuildSettings, 0, kMemManager, kCreateObjectDefault));
    }
    void TearDown() override
    {
        // The object is destroyed while its class is still registered; the registry goes last.
        DestroyObjectNoChecks(m_Settings);
        Object::CleanupRegistry();
    }
    // Stands in for a read from disk: the scene paths are put in place first, because the awake
    // call works out the level file names from them.
    void Load(const std::vector<const char*>& levels)
    {
        m_Settings->m_Levels.assign(levels.begin(), levels.end());
        m_Settings->AwakeAfterLoad(kDidLoadFromDisk);
    }

    BuildSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(BuildSettingsTest, LevelFileNamesFollowTheSceneOrder)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> levels;
        std::vector<const char*> fileNames;
        std::vector<const char*> levelsAfter;
    };
    // The first scene lives in "mainData" and scene i after it in "level" plus i - 1, so three
    // scenes end at "level1". An empty list still yields one file name, and loading leaves one
    // empty path in the list to match it.
    const Case cases[] = {
        {"no scenes", {}, {"mainData"}, {""}},
        {"one scene", {"Assets/Menu.level"}, {"mainData"}, {"Assets/Menu.level"}},
        {"three scenes", {"Assets/Menu.level", "Assets/Scenes/Game.level", "End.level"}, {"mainData", "level0", "level1"},
         {"Assets/Menu.level", "Assets/Scenes/Game.level", "End.level"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Load(test.levels);
        ASSERT_EQ(m_Settings->GetLevelFileNames().size(), test.fileNames.size());
        for (size_t i = 0; i < test.fileNames.size(); ++i)
            EXPECT_EQ(m_Settings->LevelFileName((int)i), test.fileNames[i]);
        ASSERT_EQ(m_Settings->GetLevels().size(), test.levelsAfter.size());
        for (size_t i = 0; i < test.levelsAfter.size(); ++i)
            EXPECT_EQ(m_Settings->GetLevels()[i], test.levelsAfter[i]);
        // An index just outside either end gives an empty name.
        EXPECT_EQ(m_Settings->LevelFileName(-1), "");
        EXPECT_EQ(m_Settings->LevelFileName((int)test.fileNames.size()), "");
    }
}

TEST_F(BuildSettingsTest, ScenesAreFoundByNameIgnoringCase)
{
    // Two paths reduce to the same name when case is ignored, at indices 1 and 3. "End" has
    // neither folder nor extension and is its own name.
    Load({"Assets/Menu.level", "Assets/Scenes/Game.level", "End", "Assets/Scenes/game.scene"});
    struct Case
    {
        const char* name;
        int index;
    };
    // The lookup takes the bare scene name: "GAME" finds index 1, the earlier of the two matches,
    // while a full path or a name with its extension finds nothing.
    const Case cases[] = {
        {"Menu", 0}, {"game", 1}, {"GAME", 1}, {"End", 2}, {"Assets/Scenes/Game.level", -1},
        {"Game.level", -1}, {"", -1}, {"Missing", -1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(m_Settings->LevelIndexByName(test.name), test.index);
    }
    EXPECT_EQ(m_Settings->LevelName(1), "Game");
    EXPECT_EQ(m_Settings->LevelName(2), "End");
    // Four scenes make 3 the last valid index, so 4 is the first one past the end.
    EXPECT_EQ(m_Settings->LevelName(4), "");
    EXPECT_EQ(m_Settings->LevelName(-1), "");
    EXPECT_EQ(m_Settings->LevelIndexByName(nullptr), -1);
}

TEST_F(BuildSettingsTest, AnEmptySceneListFindsNoName)
{
    // Load is not called here, so the list really is empty; after a load it would hold one empty
    // path.
    EXPECT_EQ(m_Settings->LevelIndexByName("Menu"), -1);
    EXPECT_EQ(m_Settings->LevelIndexByName(""), -1);
}

TEST_F(BuildSettingsTest, ClassHashesAreFoundByBinarySearch)
{
    // The pairs stand in ascending class ID order, which a binary search depends on. Class 4
    // appears twice, and the lookup must give the first of the two, 0x44.
    m_Settings->m_RuntimeClassHashes.assign({{1, 0x11}, {4, 0x44}, {4, 0x45}, {114, 0x72}});
    struct Case
    {
        ClassID classID;
        uint32_t hash;
    };
    // The absent IDs lie before the first entry (0), in a gap (2) and past the last (200); each
    // gives 0.
    for (const Case& test : {Case{1, 0x11}, Case{4, 0x44}, Case{114, 0x72}, Case{0, 0}, Case{2, 0}, Case{200, 0}})
    {
        SCOPED_TRACE(test.classID);
        EXPECT_EQ(m_Settings->RuntimeClassHash(test.classID), test.hash);
    }
    m_Settings->m_RuntimeClassHashes.clear();
    EXPECT_EQ(m_Settings->RuntimeClassHash(1), 0u);
}

TEST_F(BuildSettingsTest, DefaultsBeforeLoading)
{
    EXPECT_TRUE(m_Settings->m_HasShadows);
    EXPECT_TRUE(m_Settings->m_HasSoftShadows);
    EXPECT_TRUE(m_Settings->m_HasLocalLightShadows);
    EXPECT_TRUE(m_Settings->m_EnableDynamicBatching);
    EXPECT_TRUE(m_Settings->m_IsDebugBuild);
    EXPECT_TRUE(m_Settings->m_UsesOnMouseEvents);
    EXPECT_FALSE(m_Settings->m_HasOculusPlugin);
    EXPECT_EQ(m_Settings->GetVersion(), "1.6.0");
    EXPECT_EQ(m_Settings->GetPackedVersion(), PackVersionString("1.6.0"));
    EXPECT_TRUE(m_Settings->GetLevels().empty());
}

// The flags take 7 + 3 + 1 + 4 = 15 bytes, so one zero byte of alignment brings them to 16. The
// flag strings are built with explicit lengths because a zero inside a literal would otherwise end
// it. The values alternate, so two neighbouring flags read in the wrong order would show, and the
// stored zeros overturn defaults that are true.
TEST_F(BuildSettingsTest, StoredFormRoundTrips)
{
    // levels, seven unused flags, the three shadow flags, one unused flag,
    // batching, debug build, mouse events, the plug-in flag, alignment, the
    // version, the unused text, the class hashes.
    std::string stored = Word(2) + Str("Assets/Menu.level") + Str("Game") + std::string(7, '\0') +
                         std::string("\x01\x00\x01", 3) + std::string(1, '\0') + std::string("\x00\x01\x00\x01", 4) +
                         std::string(1, '\0') + Str("4.6.3f1") + Str("") + Word(2) + Word(1) + Word(0x11) + Word(4) +
                         Word(0x44);
    DynamicArray<UInt8> data;
    data.assign(stored.begin(), stored.end());
    ReadObjectFromMemory(*m_Settings, data, 0);
    EXPECT_TRUE(m_Settings->m_HasShadows);
    EXPECT_FALSE(m_Settings->m_HasSoftShadows);
    EXPECT_TRUE(m_Settings->m_HasLocalLightShadows);
    EXPECT_FALSE(m_Settings->m_EnableDynamicBatching);
    EXPECT_TRUE(m_Settings->m_IsDebugBuild);
    EXPECT_FALSE(m_Settings->m_UsesOnMouseEvents);
    EXPECT_TRUE(m_Settings->m_HasOculusPlugin);
    EXPECT_EQ(m_Settings->GetVersion(), "4.6.3f1");
    EXPECT_EQ(m_Settings->GetPackedVersion(), PackVersionString("4.6.3f1")) << "recomputed on reading";
    EXPECT_EQ(m_Settings->RuntimeClassHash(4), 0x44u);
    ASSERT_EQ(m_Settings->GetLevels().size(), 2u);
    EXPECT_EQ(m_Settings->GetLevels()[1], "Game");

    DynamicArray<UInt8> written;
    // Writing the object back must give the same bytes, including the unused flags and the
    // padding.
    WriteObjectToMemory(*m_Settings, written, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data()), written.size()), stored);
}

TEST_F(BuildSettingsTest, LayoutNamesTheUsedFields)
{
    TypeTree layout;
    BuildObjectLayout(*m_Settings, layout, 0);
    EXPECT_EQ(layout.m_Type, "BuildSettings");
    EXPECT_EQ(layout.m_Version, 2);
    // One level list, 15 flags, the version, the unused text and the class hashes make 19.
    ASSERT_EQ(layout.m_Children.size(), 19u);
    struct Case
    {
        const char* path;
        const char* type;
    };
    // Paths step through the containers: a vector or map holds an "Array" node, whose "data" node
    // describes one element, and a map's element is a pair with "first" and "second".
    for (const Case& test : {Case{"levels", "vector"}, Case{"levels.Array.data", "string"}, Case{"hasShadows", "bool"},
                             Case{"hasSoftShadows", "bool"}, Case{"hasLocalLightShadows", "bool"},
                             Case{"enableDynamicBatching", "bool"}, Case{"isDebugBuild", "bool"},
                             Case{"usesOnMouseEvents", "bool"}, Case{"hasOculusPlugin", "bool"}, Case{"m_Version", "string"},
                             Case{"runtimeClassHashes", "map"}, Case{"runtimeClassHashes.Array.data", "pair"},
                             Case{"runtimeClassHashes.Array.data.first", "int"},
                             Case{"runtimeClassHashes.Array.data.second", "unsigned int"}})
    {
        SCOPED_TRACE(test.path);
        const TypeTree* field = TypeTree::FindByPath(layout, test.path);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->m_Type, test.type);
    }
    EXPECT_NE(TypeTree::FindByPath(layout, "hasOculusPlugin")->m_MetaFlag & kAlignAfterFieldMeta, 0u)
        << "the flag bytes end with an alignment";
}

// A string's 0x1 belongs to its "Array" node, not to the field that holds it.
TEST_F(BuildSettingsTest, StringsCarryTheirFlagOnTheirArrayNode)
{
    TypeTree layout;
    BuildObjectLayout(*m_Settings, layout, 0);
    // Alignment bits are masked out before comparing, so this test speaks only about the other
    // flags and does not depend on where alignment falls.
    const uint32_t kAlignBits = kAlignAfterFieldMeta | kChildAlignsMeta;
    struct Case
    {
        const char* path;
        uint32_t meta;
    };
    for (const Case& test : {Case{"levels", 0}, Case{"levels.Array.data", 0}, Case{"levels.Array.data.Array", kMetaFlag1},
                             Case{"levels.Array.data.Array.data", kMetaFlag1}, Case{"m_Version", 0},
                             Case{"m_Version.Array", kMetaFlag1}, Case{"m_ReservedText", 0},
                             Case{"m_ReservedText.Array", kMetaFlag1}, Case{"runtimeClassHashes.Array", 0}})
    {
        SCOPED_TRACE(test.path);
        const TypeTree* node = TypeTree::FindByPath(layout, test.path);
        // Asserted, not just expected, because the next line reads through the pointer.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_MetaFlag & ~kAlignBits, test.meta);
    }
}

// Both accessors read the same slot, which is empty until a manager is put there; creating the
// settings object in SetUp does not fill it.
TEST_F(BuildSettingsTest, InstanceIsTheManagerOfItsSlot)
{
    EXPECT_EQ(BuildSettingsInstance(), nullptr);
    SetGlobalManagerSlot(kBuildSettingsSlot, m_Settings);
    EXPECT_EQ(BuildSettingsInstance(), m_Settings);
    EXPECT_EQ(BuildSettingsInstance2(), m_Settings);
    // The slot is emptied before TearDown destroys the object, or it would keep pointing at freed
    // memory in the tests that follow.
    SetGlobalManagerSlot(kBuildSettingsSlot, nullptr);
}
