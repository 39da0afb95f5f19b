// The loads by path that scripts make: which entries Load, LoadAll and
// LoadAsync take, in what order, what they load with them, and what they skip.
#include "runtime/player/PreloadLevelOperation.h"
#include "runtime/player/PreloadManager.h"
#include "runtime/player/ResourceAsyncLoad.h"
#include "runtime/player/ResourceLookup.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/player/tests/ResourceTestSupport.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/serialize/PathNamePersistentManager.h"

#include <algorithm>
#include <tuple>

namespace
{
// Fixture for the loads by path. It writes test assets into a file, registers their instance IDs
// under keys in a fresh ResourceManager, and recognises what was loaded by m_Value, which in these
// tests equals the asset's local ID.
class ResourceLookupTest : public ResourceTest
{
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // Created but not put into the global slot; the lookups take the manager as an argument,
        // and the one test that needs the slot sets it itself.
        m_Resources = static_cast<ResourceManager*>(
            Object::CreateByClassID(kClassResourceManager, 0, kMemManager, kCreateObjectDefault));
    }
    // Adds stored assets under keys: (key, local ID, class); returns nothing,
    // the IDs come from ID(local).
    void AddStored(const std::vector<std::tuple<std::string, int, ClassID>>& entries)
    {
        std::vector<std::pair<int, ClassID>> assets;
        for (const auto& [key, local, classID] : entries)
            assets.emplace_back(local, classID);
        // The file is written first because ID() resolves against m_Path. A second call in one
        // test would point ID() at the newer file.
        m_Path = WriteAssets("resources", assets);
        for (const auto& [key, local, classID] : entries)
            m_Resources->AddResource(key, ID(local));
    }
    // Also gives an ID for a local ID that the file does not contain, which some tests use for
    // objects that cannot be loaded.
    int ID(int local) { return m_Manager->InstanceIdFor(m_Path, local); }
    // The cast is unchecked: the list may hold nothing but non-null ResourceTestAssets.
    std::vector<int> Values(const std::vector<Object*>& objects)
    {
        std::vector<int> values;
        for (Object* object : objects)
            values.push_back(static_cast<ResourceTestAsset*>(object)->m_Value);
        return values;
    }

    ResourceManager* m_Resources = nullptr;
    std::string m_Path;
    // A member because the class filter is given its address; the value has to outlive the filters
    // built from it.
    ClassID m_AnyAsset = kClassEditorExtension;
};

TEST(ResourceKeyUnderPath, TakesTheKeyOrWhatLiesBelowItsFolder)
{
    // A key is under a path when it equals it or goes on with a slash, so "uix" and "ui.png" are
    // not under "ui". A path that ends in a slash takes what follows it but not the folder's own
    // key, and the empty path takes all. In byte order "ui.png" sorts between "ui" and "ui/a", so
    // keys under a path need not be neighbours.
    struct Case
    {
        const char* key;
        const char* path;
        bool under;
    } cases[] = {
        {"ui", "ui", true},     {"ui/a", "ui", true},  {"uix", "ui", false},   {"ui", "ui/", false},
        {"ui/a", "ui/", true},  {"ui//a", "ui/", true}, {"uix", "", true},     {"", "", true},
        {"UI/A", "ui", true},   {"u", "ui", false},    {"ui.png", "ui", false}, {"uix/a", "ui", false},
        {"ui/a/b", "ui/a", true}, {"ui/ab", "ui/a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsResourceKeyUnderPath(c.key, c.path), c.under) << "'" << c.key << "' under '" << c.path << "'";
}

TEST_F(ResourceLookupTest, LoadAllTakesTheKeysUnderThePathInContainerOrder)
{
    // Stored out of order on purpose: the results must follow the sorted keys, other, ui, ui/a,
    // ui/b, uix, and not the order of insertion.
    AddStored({{"uix", 4, kClassTestResourceAsset}, {"ui/b", 3, kClassTestResourceAsset},
               {"ui", 1, kClassTestResourceAsset}, {"ui/a", 2, kClassTestResourceAsset},
               {"other", 5, kClassTestResourceAsset}});
    // "UI" gives 1, 2, 3 and leaves out 4, whose key "uix" merely begins with the same letters;
    // "u" gives nothing for the same reason.
    struct Case
    {
        const char* path;
        std::vector<int> values;
    } cases[] = {
        {"UI", {1, 2, 3}}, {"ui/", {2, 3}}, {"", {5, 1, 2, 3, 4}}, {"Ui/A", {2}}, {"u", {}}, {"ui/c", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<Object*> results;
        LoadAllResourcesUnderPath(*m_Resources, c.path, ResourceClassFilter(&m_AnyAsset), results);
        EXPECT_EQ(Values(results), c.values) << "'" << c.path << "'";
    }
}

TEST_F(ResourceLookupTest, LoadFindsOnlyTheExactKeyAndNeverAnUpperCaseOne)
{
    // Load lowers the path it is given but not the stored keys. "UI/C" is looked up as "ui/c",
    // which equals no key, so asset 4 cannot be reached by Load in either spelling.
    AddStored({{"ui", 1, kClassTestResourceAsset}, {"ui/a", 2, kClassTestResourceAsset},
               {"uix", 3, kClassTestResourceAsset}, {"UI/C", 4, kClassTestResourceAsset}});
    struct Case
    {
        const char* path;
        int value; // 0: null
    } cases[] = {{"UI", 1}, {"ui/A", 2}, {"ui/", 0}, {"UI/C", 0}, {"ui/c", 0}, {"", 0}};
    for (const Case& c : cases)
    {
        Object* found = LoadResourceAtPath(*m_Resources, c.path, ResourceClassFilter(&m_AnyAsset));
        // 0 can stand for null because the stored values start at 1.
        EXPECT_EQ(found != nullptr ? static_cast<ResourceTestAsset*>(found)->m_Value : 0, c.value) << c.path;
    }
    std::vector<Object*> results;
    LoadAllResourcesUnderPath(*m_Resources, "ui", ResourceClassFilter(&m_AnyAsset), results);
    // Asset 4 comes first because capitals sort before small letters in byte order, which puts
    // "UI/C" ahead of "ui".
    EXPECT_EQ(Values(results), (std::vector<int>{4, 1, 2})) << "LoadAll compares ignoring case";
}

// A texture and a sprite under one key: the type picks, whichever is stored
// first; objects passed over on the way are loaded with their dependencies.
TEST_F(ResourceLookupTest, LoadReturnsTheFirstEntryOfTheRequestedType)
{
    for (bool textureFirst : {true, false})
    {
        SCOPED_TRACE(textureFirst ? "texture first" : "sprite first");
        // Each order needs a new file, a new manager and nothing loaded yet. The pair is called by
        // hand, and the framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
        const std::tuple<std::string, int, ClassID> texture1{"icons/star", 1, kClassTestTexture2D};
        const std::tuple<std::string, int, ClassID> sprite2{"icons/star", 2, kClassTestSprite};
        // Entries with equal keys keep the order in which they are added, so swapping the two here
        // swaps which one the lookup meets first.
        AddStored({textureFirst ? texture1 : sprite2, textureFirst ? sprite2 : texture1,
                   {"deps/of-texture", 3, kClassTestResourceAsset}});
        const int texture = ID(1), sprite = ID(2);
        m_Resources->AddDependencyRecord(texture, {ID(3)});
        m_Resources->SortDependencyRecords();

        // Named variables, since the filter takes a pointer to the class ID.
        ClassID spriteClass = kClassTestSprite, textureClass = kClassTestTexture2D, fontClass = kClassTestFont;
        // With the texture first, the search loads it and its dependency 3 before it reaches the
        // sprite. With the sprite first it ends there, and 3 stays unloaded.
        EXPECT_EQ(LoadResourceAtPath(*m_Resources, "Icons/Star", ResourceClassFilter(&spriteClass))->GetInstanceID(), sprite);
        EXPECT_EQ(IsLoaded(ID(3)), textureFirst) << "the texture was passed over only when it came first";
        EXPECT_EQ(LoadResourceAtPath(*m_Resources, "icons/star", ResourceClassFilter(&textureClass))->GetInstanceID(), texture);
        EXPECT_TRUE(IsLoaded(ID(3)));
        // Both entries are passed over, so the result is null and not the last object looked at.
        EXPECT_EQ(LoadResourceAtPath(*m_Resources, "icons/star", ResourceClassFilter(&fontClass)), nullptr);
    }
}

TEST_F(ResourceLookupTest, EntriesWhoseObjectIsGoneAreSkipped)
{
    AddStored({{"a", 1, kClassTestResourceAsset}, {"a/b", 2, kClassTestResourceAsset}});
    // Three kinds of entry without an object: an ID that belongs to nothing, an ID of the file
    // that has no object in it, and the null ID 0.
    m_Resources->AddResource("a", 900002);
    m_Resources->AddResource("a/b", ID(77)); // in the file's ID range, not in the file
    m_Resources->AddResource("a/c", 0);
    std::vector<Object*> results;
    LoadAllResourcesUnderPath(*m_Resources, "a", ResourceClassFilter(&m_AnyAsset), results);
    EXPECT_EQ(Values(results), (std::vector<int>{1, 2}));
    // With asset 1 destroyed, the key "a" has only the entry 900002 left. The expected null also
    // means that the load does not read the destroyed object back from its file.
    DestroyObjectNoChecks(PPtrResolve(ID(1)));
    EXPECT_EQ(LoadResourceAtPath(*m_Resources, "a", ResourceClassFilter(&m_AnyAsset)), nullptr);
}

// The filter's answer is what is collected: a stand-in for a game object
// that yields one of its components.
TEST_F(ResourceLookupTest, TheFilterChoosesWhatAnEntryYields)
{
    AddStored({{"a", 1, kClassTestResourceAsset}, {"b", 2, kClassTestResourceAsset}});
    struct Swap
    {
        int from;
        int to;
        static Object* Match(Object& object, const void* userData)
        {
            const Swap& swap = *static_cast<const Swap*>(userData);
            // Entry "a" yields the object of "b", while the object of "b" itself matches nothing.
            // The single 2 in the results thus comes from "a".
            return object.GetInstanceID() == swap.from ? PPtrResolve(swap.to) : nullptr;
        }
    } swap{ID(1), ID(2)};
    // The filter keeps a pointer to swap, which has to live as long as the filter is used.
    ResourceTypeFilter filter{Swap::Match, &swap};
    std::vector<Object*> results;
    LoadAllResourcesUnderPath(*m_Resources, "", filter, results);
    EXPECT_EQ(Values(results), (std::vector<int>{2}));
    EXPECT_EQ(LoadResourceAtPath(*m_Resources, "a", filter)->GetInstanceID(), ID(2));
}

// An awake run by a dependency preload may destroy what the load already
// holds: the entry's own object, an object collected before, or the manager,
// whose walk then ends where it is.
TEST_F(ResourceLookupTest, WhatAPreloadDestroysIsNeitherReturnedNorTouched)
{
    // Load with victim 1: entry 1 is loaded, its preload destroys it, and entry 2 is returned
    // instead. LoadAll with victim 1: 1 and 2 are collected, the preload of 4 destroys 1, and 2,
    // 4, 3 remain. When the manager goes, the object in hand is still returned, but the entry
    // after it is not reached, so LoadAll ends with 1, 2, 4.
    struct Case
    {
        const char* name;
        bool loadAll;
        int destroyed; // local ID; 0: the manager
        std::vector<int> values;
    } cases[] = {
        {"Load: the entry's object", false, 1, {2}},
        {"LoadAll: an object collected earlier", true, 1, {2, 4, 3}},
        {"Load: the manager", false, 0, {1}},
        {"LoadAll: the manager", true, 0, {1, 2, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // "a": 1 then 2; "b": 4; "deps": 3. Loading 3, the first dependency
        // of 1 (Load) or of 4 (LoadAll), destroys the victim; the second
        // dependency lives in another file.
        AddStored({{"a", 1, kClassTestResourceAsset}, {"a", 2, kClassTestResourceAsset},
                   {"b", 4, kClassTestResourceAsset}, {"deps", 3, kClassTestResourceAsset}});
        const int extra = m_Manager->InstanceIdFor(WriteAssets("extra", {{1, kClassTestResourceAsset}}), 1);
        m_Resources->AddDependencyRecord(ID(c.loadAll ? 4 : 1), {ID(3), extra});
        m_Resources->SortDependencyRecords();
        const int trigger = ID(3);
        // The manager exists already and is held by pointer. An asset is kept by ID and resolved
        // inside the hook, because it has not been loaded at this point.
        Object* victim = c.destroyed != 0 ? nullptr : m_Resources;
        const int victimID = c.destroyed != 0 ? ID(c.destroyed) : 0;
        AssetAwakeHook() = [&](ResourceTestAsset& asset) {
            // The hook sees the awake of each test asset, so it must pick out the trigger.
            if (asset.GetInstanceID() == trigger)
                DestroyObjectNoChecks(victim != nullptr ? victim : PPtrResolve(victimID));
        };
        std::vector<Object*> results;
        if (c.loadAll)
            LoadAllResourcesUnderPath(*m_Resources, "", ResourceClassFilter(&m_AnyAsset), results);
        else if (Object* found = LoadResourceAtPath(*m_Resources, "a", ResourceClassFilter(&m_AnyAsset)))
            results.push_back(found);
        // The manager may be gone from here on, so the checks use the results and IDs and leave
        // m_Resources alone.
        EXPECT_EQ(Values(results), c.values);
        EXPECT_EQ(IsLoaded(extra), c.destroyed != 0) << "the walk goes on only while its manager lives";
    }
}

TEST_F(ResourceLookupTest, AsyncLoadCollectsThePathsObjectsAndTheirDependenciesWithoutLoading)
{
    // Local IDs 4 and 6, used in the records below, are not in the file: collecting works on IDs
    // and does not need the objects to exist.
    AddStored({{"ui", 1, kClassTestResourceAsset}, {"ui/a", 2, kClassTestResourceAsset},
               {"other", 3, kClassTestResourceAsset}, {"ui", 5, kClassTestResourceAsset}});
    m_Resources->AddDependencyRecord(ID(5), {ID(4), ID(1)});
    m_Resources->AddDependencyRecord(ID(4), {ID(6)});
    m_Resources->SortDependencyRecords();
    // "UI" takes the two entries of the exact key, 1 and 5; the record of 5 adds 4 and 1, and the
    // record of 4 adds 6, which makes 1, 4, 5, 6. The key "ui/a" is left out, unlike in LoadAll,
    // and only the empty path takes all entries.
    struct Case
    {
        const char* path;
        std::vector<int> locals;
    } cases[] = {{"UI", {1, 4, 5, 6}}, {"", {1, 2, 3, 4, 5, 6}}, {"ui/", {}}, {"other", {3}}};
    for (const Case& c : cases)
    {
        std::vector<int> expected;
        for (int local : c.locals)
            expected.push_back(ID(local));
        // The collected IDs come in ascending order, so the expected ones are sorted by instance
        // ID too.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(CollectResourceIDsForAsyncLoad(*m_Resources, c.path), expected) << "'" << c.path << "'";
    }
    EXPECT_TRUE(LoadedAssets().empty());
}

TEST_F(ResourceLookupTest, AnAsyncLoadQueuesWhatTheManagerCollectsAndLoadsIt)
{
    AddStored({{"ui", 1, kClassTestResourceAsset}, {"ui/a", 2, kClassTestResourceAsset},
               {"other", 3, kClassTestResourceAsset}});
    // The asynchronous load is given just a path and finds the manager through its global slot.
    SetGlobalManagerSlot(kResourceManagerSlot, m_Resources);
    struct Case
    {
        const char* path;
        std::vector<int> locals; // queued and loaded, ascending
    } cases[] = {{"ui", {1}}, {"", {1, 2, 3}}, {"missing", {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        PreloadLevelOperation* operation = LoadResourcesAtPathAsync(c.path);
        // The operation's list and the loaded objects are examined only after the queue has run
        // empty, so the loading thread is no longer working on them.
        PreloadManagerInstance().WaitUntilIdle();
        EXPECT_TRUE(operation->QueryIsDone());
        std::vector<int> expected;
        for (int local : c.locals)
            expected.push_back(ID(local));
        const DynamicArray<int>& queued = operation->PreloadList();
        // Compared without sorting: the list itself must be ascending. For the path "missing" it
        // is empty, and the operation still has to become done.
        EXPECT_EQ(std::vector<int>(queued.begin(), queued.end()), expected);
        for (int instanceID : expected)
            EXPECT_NE(Object::InstanceIDToObjectNoLock(instanceID), nullptr) << instanceID;
        // The caller owns a reference to the returned operation and has to give it up.
        operation->DropReference();
    }
    // The slot must not keep a pointer to this test's manager, and the shared preload manager is
    // taken down so that its state does not reach the next test.
    SetGlobalManagerSlot(kResourceManagerSlot, nullptr);
    PreloadManager::DestroyInstance();
}
} // namespace
