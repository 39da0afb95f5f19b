// The builtin resource table: its order and instance IDs, lookups by class and
// name against a default resource file reached through the start-up mapping,
// and which failures report and which stay silent.
#include "runtime/player/BuiltinResources.h"
#include "runtime/player/tests/ResourceTestSupport.h"
#include "runtime/serialize/PathNamePersistentManager.h"

#include <cstring>

namespace
{
const int kLogLine = 1122;

class BuiltinResourcesTest : public ResourceTest
{
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // A table of the previous test names objects of a destroyed manager.
        DestroyBuiltinResourceTables();
        CreateBuiltinResourceTables();
    }
    // The default resource file, mapped as start-up maps it.
    void WriteDefaultResources(const std::vector<std::pair<int, ClassID>>& assets)
    {
        std::string path = WriteAssets("qorta default resources", assets);
        m_Manager->SetPathRemap("library/qorta default resources", path);
    }
};

TEST_F(BuiltinResourcesTest, EntriesSortByNameThenClassAndTakeIDsInTableOrder)
{
    InitializeBuiltinResources();
    const BuiltinResources& table = BuiltinResourcesInstance();
    EXPECT_STREQ(table.GetResourcePath().c_str(), "Library/qorta default resources");
    const BuiltinResources::EntryList& entries = table.GetEntries();
    ASSERT_EQ(entries.size(), 70u);
    for (size_t i = 1; i < entries.size(); ++i)
    {
        int byName = strcmp(entries[i - 1].fileName, entries[i].fileName);
        EXPECT_TRUE(byName < 0 || (byName == 0 && entries[i - 1].classID < entries[i].classID)) << entries[i].fileName;
    }
    // The three "Arial.ttf" entries: Material, Texture2D (registered here),
    // Font; registered as Material 10100, Font 10102, Texture2D 10103.
    const BuiltinResources::Entry* arial = table.Find(kClassTestMaterial, "Arial.ttf");
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(arial[1].classID, kClassTestTexture2D);
    EXPECT_EQ(arial[2].classID, kClassTestFont);
    EXPECT_EQ(arial[0].localFileID, 10100);
    EXPECT_EQ(arial[1].localFileID, 10103);
    EXPECT_EQ(arial[2].localFileID, 10102);
    // Instance IDs are handed out row by row: the first row gets the first.
    struct Row
    {
        const char* name;
        ClassID classID;
        int localFileID;
        int row;
    } rows[] = {
        {"Internal-ErrorShader.shader", 48, 17, 0},     {"Soft.psd", 28, 10001, 12},
        {"Internal-GUITextureClip.shader", 48, 9000, 13}, {"Cube.fbx", 43, 10202, 21},
        {"Sphere.fbx", 43, 10200, 30},                  {"GameSkin/GameSkin.guiskin", 114, 11000, 39},
        {"GameSkin/slidert humb hover.png", 28, 11012, 51}, {"GUISkin", 115, 12001, 69},
    };
    for (const Row& r : rows)
    {
        const BuiltinResources::Entry* entry = table.Find(r.classID, r.name);
        ASSERT_NE(entry, nullptr) << r.name;
        EXPECT_EQ(entry->localFileID, r.localFileID) << r.name;
        EXPECT_EQ(entry->instanceID, 2 * (r.row + 1)) << r.name;
        EXPECT_EQ(entry->instanceID, m_Manager->InstanceIdFor("library/QORTA default resources", r.localFileID));
    }
    InitializeBuiltinResources();
    EXPECT_EQ(BuiltinResourcesInstance().GetEntries().size(), 70u) << "filled once";
}

TEST_F(BuiltinResourcesTest, GetTellsTheArialEntriesApartByClass)
{
    WriteDefaultResources({{10100, kClassTestMaterial}, {10102, kClassTestFont}, {10103, kClassTestTexture2D}});
    InitializeBuiltinResources();
    const BuiltinResources& table = BuiltinResourcesInstance();
    struct Case
    {
        ClassID classID;
        int localFileID; // 0: null
    } cases[] = {{kClassTestFont, 10102}, {kClassTestMaterial, 10100}, {kClassTestTexture2D, 10103}, {kClassTestShader, 0}};
    std::vector<LoggedEntry> logged = LoggedDuring([&] {
        for (const Case& c : cases)
        {
            Object* object = table.Get(c.classID, "Arial.ttf");
            int value = object != nullptr ? static_cast<ResourceTestAsset*>(object)->m_Value : 0;
            EXPECT_EQ(value, c.localFileID) << c.classID;
        }
    });
    EXPECT_TRUE(logged.empty()) << "a class the table does not list for the name is no error";
}

TEST_F(BuiltinResourcesTest, LookupsBeforeTheTableIsFilledAreSilentlyNull)
{
    WriteDefaultResources({{17, kClassTestShader}});
    std::vector<LoggedEntry> logged = LoggedDuring([&] {
        EXPECT_EQ(BuiltinResourcesInstance().Get(kClassTestShader, "Internal-ErrorShader.shader"), nullptr);
        EXPECT_EQ(BuiltinResourcesInstance().Find(kClassTestShader, "Internal-ErrorShader.shader"), nullptr);
    });
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(LoadedAssets().empty());
}

// Names are exact: no folding of case, no trimming, misspellings as listed.
TEST_F(BuiltinResourcesTest, NamesNotInTheTableAreSilentlyNull)
{
    WriteDefaultResources({{17, kClassTestShader}, {11012, kClassTestTexture2D}});
    InitializeBuiltinResources();
    const BuiltinResources& table = BuiltinResourcesInstance();
    std::vector<LoggedEntry> logged = LoggedDuring([&] {
        for (const char* name : {"internal-errorshader.shader", "Internal-ErrorShader", "GameSkin/slider thumb hover.png",
                                 "", "Arial.ttf "})
            EXPECT_EQ(table.Get(kClassTestShader, name), nullptr) << name;
        EXPECT_EQ(table.Get(kClassTestShader, nullptr), nullptr);
    });
    EXPECT_TRUE(logged.empty());
    EXPECT_NE(table.Get(kClassTestTexture2D, "GameSkin/slidert humb hover.png"), nullptr);
}

// An entry found but not loadable as its class: missing from the file, stored
// as another class, or of a class not built yet ("Mesh" is not registered
// here, so the entry keeps the listed ID 43).
TEST_F(BuiltinResourcesTest, EntriesThatCannotLoadAsTheirClassReport)
{
    WriteDefaultResources({{10101, kClassTestMaterial}, {10202, 43}, {17, kClassTestShader}});
    InitializeBuiltinResources();
    const BuiltinResources& table = BuiltinResourcesInstance();
    struct Case
    {
        ClassID classID;
        const char* name;
    } cases[] = {{kClassTestShader, "Internal-Clear.shader"}, {kClassTestShader, "Font.shader"}, {43, "Cube.fbx"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<LoggedEntry> logged = LoggedDuring([&] { EXPECT_EQ(table.Get(c.classID, c.name), nullptr); });
        ASSERT_FALSE(logged.empty());
        const LoggedEntry& last = logged.back();
        EXPECT_EQ(last.text, std::string("The resource ") + c.name + " could not be loaded from the resource file!");
        EXPECT_EQ(last.line, kLogLine);
        EXPECT_EQ(last.mode, 1);
    }
    EXPECT_NE(table.Get(kClassTestShader, "Internal-ErrorShader.shader"), nullptr) << "the file itself is readable";
}

TEST_F(BuiltinResourcesTest, TheHooksMakeAnEmptyTableAndFreeIt)
{
    InitializeBuiltinResources();
    DestroyBuiltinResourceTables();
    CreateBuiltinResourceTables();
    EXPECT_TRUE(BuiltinResourcesInstance().GetEntries().empty());
    EXPECT_TRUE(BuiltinResourcesInstance().GetResourcePath().empty());
}

// Start-up run a second time keeps the filled table; so does a second
// shut-down leave nothing to free twice. Before any start-up (or after the
// shut-down) the table is an empty one, not a crash.
TEST_F(BuiltinResourcesTest, HooksRunTwiceAndLookupsOutsideThemAreSafe)
{
    WriteDefaultResources({{17, kClassTestShader}});
    InitializeBuiltinResources();
    const BuiltinResources* filled = &BuiltinResourcesInstance();
    CreateBuiltinResourceTables();
    EXPECT_EQ(&BuiltinResourcesInstance(), filled);
    EXPECT_EQ(BuiltinResourcesInstance().GetEntries().size(), 70u);
    EXPECT_NE(BuiltinResourcesInstance().Get(kClassTestShader, "Internal-ErrorShader.shader"), nullptr);

    DestroyBuiltinResourceTables();
    DestroyBuiltinResourceTables();
    std::vector<LoggedEntry> logged = LoggedDuring([&] {
        EXPECT_EQ(BuiltinResourcesInstance().Get(kClassTestShader, "Internal-ErrorShader.shader"), nullptr);
    });
    EXPECT_TRUE(logged.empty());
    InitializeBuiltinResources();
    EXPECT_EQ(BuiltinResourcesInstance().GetEntries().size(), 70u);
}
} // namespace
