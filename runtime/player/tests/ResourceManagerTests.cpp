// The resource manager's stored form (read, written back, remapped and
// described), its path ranges, and the dependency walks over its records:
// what they load, in what order, and what they leave alone.
#include "runtime/player/ResourceManager.h"
#include "runtime/player/tests/ResourceTestSupport.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/serialize/ObjectMemoryCopy.h"
#include "runtime/serialize/PathNamePersistentManager.h"
#include "runtime/serialize/tests/StoredBytes.h"
#include "runtime/transfer/TypeTree.h"
#include "tools/writers/SerializedFileWriter.h"

#include <functional>
#include <set>

namespace
{
// One key with its reference as it lies in the stored bytes. The same type describes what a test
// reads in and what it expects to be written.
struct StoredEntry
{
    std::string key;
    int instanceID;
};
// One object with the list of what it depends on; the order of the list is part of the stored
// form.
struct StoredRecord
{
    int instanceID;
    std::vector<int> dependencies;
};

// References stored as the instance ID and 0 (the form without file references).
std::string Reference(int instanceID) { return Word((uint32_t)instanceID) + Word(0); }

// Builds the stored form: the number of entries, each key with its reference, the number of
// records, then for each record its reference, a count and that many references. The tests use it
// for input and for expected output alike, so a wrong layout here could cancel out; the
// hand-counted test below does without it for that reason.
std::string StoredResourceManager(const std::vector<StoredEntry>& entries, const std::vector<StoredRecord>& records)
{
    std::string bytes = Word((uint32_t)entries.size());
    for (const StoredEntry& entry : entries)
        bytes += Str(entry.key) + Reference(entry.instanceID);
    bytes += Word((uint32_t)records.size());
    for (const StoredRecord& record : records)
    {
        bytes += Reference(record.instanceID) + Word((uint32_t)record.dependencies.size());
        for (int dependency : record.dependencies)
            bytes += Reference(dependency);
    }
    return bytes;
}

DynamicArray<UInt8> ArrayOf(const std::string& bytes)
{
    DynamicArray<UInt8> data;
    data.assign(bytes.begin(), bytes.end());
    return data;
}

// Built from pointer and size, because the bytes contain zeros that would end a C string.
std::string TextOf(const DynamicArray<UInt8>& data)
{
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// Copies the keys and instance IDs out of a half-open range. It takes the ID from each reference
// and does not resolve it, so looking at the entries loads nothing.
std::vector<std::pair<std::string, int>> EntriesOf(ResourceManager::range range)
{
    std::vector<std::pair<std::string, int>> entries;
    for (ResourceManager::iterator it = range.first; it != range.second; ++it)
        entries.emplace_back(std::string(it->first), it->second.GetInstanceID());
    return entries;
}

// Fixture with a fresh ResourceManager for each test. Its contents come from hand-built bytes,
// from AddResource and AddDependencyRecord, or from a stored file, and the walks are checked
// through the list of assets that were loaded.
class ResourceManagerTest : public ResourceTest
{
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        m_Resources = static_cast<ResourceManager*>(
            Object::CreateByClassID(kClassResourceManager, 0, kMemManager, kCreateObjectDefault));
    }
    // Reading replaces what the manager held, so a test can call this again for its next case.
    void Read(const std::vector<StoredEntry>& entries, const std::vector<StoredRecord>& records)
    {
        ReadObjectFromMemory(*m_Resources, ArrayOf(StoredResourceManager(entries, records)), 0);
    }
    // Test assets at local IDs 1..count of one file, not loaded yet; their IDs.
    std::vector<int> StoredAssets(int count)
    {
        std::vector<std::pair<int, ClassID>> assets;
        for (int local = 1; local <= count; ++local)
            assets.emplace_back(local, kClassTestResourceAsset);
        std::string path = WriteAssets("assets", assets);
        std::vector<int> ids;
        // Asking for an ID does not load the object, so the tests start with these assets
        // unloaded.
        for (int local = 1; local <= count; ++local)
            ids.push_back(m_Manager->InstanceIdFor(path, local));
        return ids;
    }

    ResourceManager* m_Resources = nullptr;
};

TEST_F(ResourceManagerTest, IsTheGlobalManagerOfSlotTwelve)
{
    // Holds only if no earlier test has left a manager in the slot, which is why the slot is
    // emptied again below.
    EXPECT_EQ(ResourceManagerInstance(), nullptr);
    SetGlobalManagerSlot(kResourceManagerSlot, m_Resources);
    EXPECT_EQ(ResourceManagerInstance(), m_Resources);
    SetGlobalManagerSlot(kResourceManagerSlot, nullptr);
    EXPECT_STREQ(Object::ClassNameForID(kClassResourceManager), "ResourceManager");
    EXPECT_TRUE(Object::IsDerivedFromClassID(kClassResourceManager, kClassGlobalGameManager));
    EXPECT_EQ(m_Resources->ClassTraitFlag(), 1);
    EXPECT_TRUE(m_Resources->GetContainer().empty());
    EXPECT_TRUE(m_Resources->GetDependencyRecords().empty());
}

// Writing emits the keys in order and the records in their (sorted) order; a
// key's entries keep the order they were stored in, either way round.
TEST_F(ResourceManagerTest, ReadingKeepsEqualKeysInStoredOrderAndSortsTheRecords)
{
    struct Case
    {
        const char* name;
        std::vector<StoredEntry> stored;
        std::vector<std::pair<std::string, int>> star;
        std::vector<StoredEntry> written;
    } cases[] = {
        {"texture first", {{"icons/star", 10}, {"icons/star", 12}, {"a", 14}},
         {{"icons/star", 10}, {"icons/star", 12}}, {{"a", 14}, {"icons/star", 10}, {"icons/star", 12}}},
        {"sprite first", {{"icons/star", 12}, {"a", 14}, {"icons/star", 10}},
         {{"icons/star", 12}, {"icons/star", 10}}, {{"a", 14}, {"icons/star", 12}, {"icons/star", 10}}},
    };
    // Given as 30, 10, 20 and written as 10, 20, 30, sorted by the object's ID. The dependencies
    // inside a record are not sorted and must come back in stored order.
    const std::vector<StoredRecord> records = {{30, {2, 4}}, {10, {6}}, {20, {}}};
    const std::vector<StoredRecord> sorted = {{10, {6}}, {20, {}}, {30, {2, 4}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Read(c.stored, records);
        // The two entries of "icons/star" differ only in their order, which decides what a load by
        // path meets first; in the second case another key stands between them in the stored
        // bytes.
        EXPECT_EQ(EntriesOf(m_Resources->GetPathRange("icons/star")), c.star);
        DynamicArray<UInt8> written;
        WriteObjectToMemory(*m_Resources, written, 0);
        // Comparing all the bytes also catches a wrong count or wrong padding, which a comparison
        // of the entries alone would miss.
        EXPECT_EQ(TextOf(written), StoredResourceManager(c.written, sorted));
    }
}

// Counted by hand: a key "ab" is its length, two bytes and two of padding
// before the reference; a record is the object's two words, the count and the
// dependencies' two words each.
TEST_F(ResourceManagerTest, StoredBytesHaveTheHandCountedLayout)
{
    m_Resources->AddResource("ab", 6);
    m_Resources->AddDependencyRecord(6, {8});
    DynamicArray<UInt8> written;
    WriteObjectToMemory(*m_Resources, written, 0);
    // Each piece is given its length, since a string built from the bare literal would end at the
    // first zero. The pieces add up to 44 bytes: 4 for the entry count, 16 for the entry, 4 for
    // the record count and 20 for the record.
    const std::string expected = std::string("\x01\0\0\0", 4) + std::string("\x02\0\0\0", 4) + std::string("ab\0\0", 4) +
                                 std::string("\x06\0\0\0\0\0\0\0", 8) + std::string("\x01\0\0\0", 4) +
                                 std::string("\x06\0\0\0\0\0\0\0", 8) + std::string("\x01\0\0\0", 4) +
                                 std::string("\x08\0\0\0\0\0\0\0", 8);
    EXPECT_EQ(TextOf(written), expected);
}

TEST_F(ResourceManagerTest, RemappingVisitsTheEntriesThenEachRecordsObjectAndDependencies)
{
    // Both lists are stored out of order, so the visits below show that remapping follows the
    // sorted container and the sorted records.
    Read({{"b", 4}, {"a", 2}}, {{8, {10, 12}}, {6, {14}}});
    struct Recorder : GenerateIDFunctor
    {
        std::vector<int> seen;
        int GenerateInstanceID(int instanceID, uint32_t) override
        {
            seen.push_back(instanceID);
            // The fixed offset makes a replaced ID recognisable: 12 has to come back as 1012.
            return instanceID + 1000;
        }
    } recorder;
    ReferenceRemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&recorder);
    m_Resources->SerializeRemapReferences(transfer);
    // Entries a (2) and b (4) come first, then record 6 with 14, then record 8 with 10 and 12.
    EXPECT_EQ(recorder.seen, (std::vector<int>{2, 4, 6, 14, 8, 10, 12}));
    EXPECT_EQ(EntriesOf(m_Resources->GetAll()), (std::vector<std::pair<std::string, int>>{{"a", 1002}, {"b", 1004}}));
    // Index 1 is the record of object 8, which sorts after 6; its second dependency was 12.
    EXPECT_EQ(m_Resources->GetDependencyRecords()[1].m_Dependencies[1].GetInstanceID(), 1012);
}

TEST_F(ResourceManagerTest, LayoutIsTheContainerThenTheDependencyRecords)
{
    TypeTree layout;
    BuildObjectLayout(*m_Resources, layout, 0);
    std::string dump;
    // A std::function and not a plain auto lambda, because the body calls itself by name for the
    // children. It writes one line per node, indented by two spaces for each level.
    std::function<void(const TypeTree&, int)> describe = [&](const TypeTree& node, int depth) {
        dump += std::string((size_t)depth * 2, ' ') + std::string(node.m_Type) + " " + std::string(node.m_Name);
        if (uint32_t meta = node.m_MetaFlag & ~(uint32_t)(kAlignAfterFieldMeta | kChildAlignsMeta))
            dump += " meta " + std::to_string(meta);
        dump += " v" + std::to_string(node.m_Version) + "\n";
        for (const TypeTree& child : node.m_Children)
            describe(child, depth + 1);
    };
    // The two alignment flags are masked out of the dump, so the text compares names, types,
    // nesting and versions and says nothing about alignment.
    describe(layout, 0);
    const char* expected = "ResourceManager Base v1\n"
                           "  map m_Container v1\n"
                           "    Array Array v1\n"
                           "      int size v1\n"
                           "      pair data v1\n"
                           "        string first v1\n"
                           "          Array Array meta 1 v1\n"
                           "            int size meta 1 v1\n"
                           "            char data meta 1 v1\n"
                           "        PPtr<Object> second v1\n"
                           "          int m_FileID meta 1 v1\n"
                           "          int m_PathID meta 1 v1\n"
                           "  vector m_DependentAssets v1\n"
                           "    Array Array v1\n"
                           "      int size v1\n"
                           "      ResourceManager_Dependency data v1\n"
                           "        PPtr<Object> m_Object v1\n"
                           "          int m_FileID meta 1 v1\n"
                           "          int m_PathID meta 1 v1\n"
                           "        vector m_Dependencies v1\n"
                           "          Array Array v1\n"
                           "            int size v1\n"
                           "            PPtr<Object> data v1\n"
                           "              int m_FileID meta 1 v1\n"
                           "              int m_PathID meta 1 v1\n";
    EXPECT_EQ(dump, expected);
    // Checked on its own because the dump hides this flag. Without the alignment, a key such as
    // "ab" would put the reference two bytes too early.
    EXPECT_NE(TypeTree::FindByPath(layout, "m_Container.Array.data.first.Array")->m_MetaFlag & kAlignAfterFieldMeta, 0u)
        << "the key aligns before its reference";
}

// Only ASCII capitals fold; the key must then equal the path byte for byte.
TEST_F(ResourceManagerTest, PathRangeLowersOnlyAsciiCapitals)
{
    // The key with the bytes C3 84 is a capital A umlaut in UTF-8, and "ui\\d" contains one
    // backslash.
    Read({{"ui", 2}, {"ui/a", 4}, {"ui/b", 6}, {"uix", 8}, {"UI/C", 10}, {"\xC3\x84/x", 12}, {"ui\\d", 14}}, {});
    // "\xC3\x84/X" finds 12 because only the X is lowered. The small umlaut, C3 A4, is another
    // key, and a slash does not match a backslash. "UI/C" finds nothing, as the path is lowered
    // and the stored key is not.
    struct Case
    {
        const char* path;
        std::vector<int> ids;
    } cases[] = {
        {"UI", {2}}, {"ui", {2}}, {"Ui/A", {4}}, {"ui/", {}}, {"UI/C", {}}, {"ui/c", {}},
        {"\xC3\x84/X", {12}}, {"\xC3\xA4/x", {}}, {"ui/d", {}}, {"UI\\D", {14}}, {"", {}}, {"missing", {}},
    };
    for (const Case& c : cases)
    {
        std::vector<int> ids;
        for (const auto& entry : EntriesOf(m_Resources->GetPathRange(c.path)))
            ids.push_back(entry.second);
        EXPECT_EQ(ids, c.ids) << c.path;
    }
    // All seven entries are still there: a lookup that finds nothing must not add its path as a
    // key.
    EXPECT_EQ(EntriesOf(m_Resources->GetAll()).size(), 7u);
}

// Counts that cannot fit in what is left of the object are refused before
// anything is allocated for them (a record stores at least 12 bytes, a pair
// 12); what was read before them stays, and the walks over what was read end.
TEST_F(ResourceManagerTest, HostileStoredCountsAreRefusedWithoutAllocating)
{
    // An intact entry ahead of the damaged part, to show that what was read before it is kept.
    const std::string goodEntry = Word(1) + Str("a") + Reference(2);
    // A record of object 4 that lists 4 itself and 6. The counts are valid here; what is tested is
    // that the walks end.
    const std::string selfCycle = Reference(4) + Word(2) + Reference(4) + Reference(6);
    // Each case gives the damaged bytes and how many entries and records must be left after
    // reading them. The dependency count 0x20000000 is chosen for its product: times 8 bytes it is
    // 2 to the power of 32, which wraps to 0 in 32 bits, so a byte size computed in that width
    // would seem to fit.
    struct Case
    {
        const char* name;
        std::string bytes;
        size_t entries;
        size_t records;
    } cases[] = {
        {"container count", Word(0x7FFFFFFF) + Word(0), 0, 0},
        {"negative container count", Word(0x80000000u) + Word(0), 0, 0},
        {"key length (the pair keeps an empty key)", Word(1) + Word(0x7FFFFFFF) + Reference(2) + Word(0), 1, 0},
        // 100 records need 1200 bytes: 1188 are there.
        {"record count just past the end", goodEntry + Word(100) + std::string(1188, '\0'), 1, 0},
        {"dependency count", goodEntry + Word(1) + Reference(4) + Word(0x20000000), 1, 1},
        {"self-reference and a cycle", goodEntry + Word(1) + selfCycle, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoggedDuring([&] { ReadObjectFromMemory(*m_Resources, ArrayOf(c.bytes), 0); });
        EXPECT_EQ(m_Resources->GetContainer().size(), c.entries);
        // Fatal on a mismatch, because the loop and the walks below go through these records.
        ASSERT_EQ(m_Resources->GetDependencyRecords().size(), c.records);
        for (const ResourceManagerDependency& record : m_Resources->GetDependencyRecords())
            EXPECT_LE(record.m_Dependencies.size(), 2u);
        // Both walks start at object 4. In the last case they meet 4 again through its own record
        // and collect 4 and 6; in the others 4 has no dependencies to follow, and the set holds
        // just the start.
        std::set<int> collected;
        m_Resources->CollectDependencies(4, collected);
        m_Resources->PreloadDependencies(4);
        EXPECT_LE(collected.size(), 2u);
    }
}

// A: B ↔ C cycle, with D reached twice. Preloading A loads B, C and D once
// each, in depth-first order, and not A itself.
TEST_F(ResourceManagerTest, PreloadingFollowsTheRecordsDepthFirstAndEndsCyclesAtTheVisitedSet)
{
    std::vector<int> ids = StoredAssets(4);
    const int a = ids[0], b = ids[1], c = ids[2], d = ids[3];
    m_Resources->AddDependencyRecord(a, {b, d});
    m_Resources->AddDependencyRecord(b, {c});
    m_Resources->AddDependencyRecord(c, {b, d});
    m_Resources->SortDependencyRecords();
    m_Resources->PreloadDependencies(a);
    // From A the walk takes B, then C from B's record. C's reference to B is already visited, so D
    // follows, and A's own reference to D finds it visited too.
    EXPECT_EQ(LoadedAssets(), (std::vector<int>{b, c, d}));
    // The walk begins at A's record and does not load A; no record here refers back to it.
    EXPECT_FALSE(IsLoaded(a));
}

TEST_F(ResourceManagerTest, PreloadingATwoObjectCycleLoadsTheOtherOnce)
{
    std::vector<int> ids = StoredAssets(2);
    Read({}, {{ids[1], {ids[0]}}, {ids[0], {ids[1]}}});
    m_Resources->PreloadDependencies(ids[0]);
    // The starting object does not count as visited from the outset, so the reference back from B
    // loads it. After that both are visited and the walk ends.
    EXPECT_EQ(LoadedAssets(), (std::vector<int>{ids[1], ids[0]})) << "B, then A again through the cycle";
    LoadedAssets().clear();
    // The records are walked again, but both objects exist by now, so no further load is logged.
    m_Resources->PreloadDependencies(ids[0]);
    EXPECT_TRUE(LoadedAssets().empty()) << "loaded objects are not loaded again";
}

// IDs that name nothing are skipped, but a record under such an ID is still
// walked; an ID without a record is loaded and ends there.
TEST_F(ResourceManagerTest, PreloadingSkipsWhatCannotLoadAndGoesOn)
{
    std::vector<int> ids = StoredAssets(3);
    const int missingWithRecord = 900002, missing = 900004;
    // 900002 names no object but has a record, which leads to the third asset; 900004 has neither
    // and is passed over. The third asset is therefore loaded before the second, which stands last
    // in the first record.
    Read({}, {{ids[0], {missingWithRecord, missing, ids[1]}}, {missingWithRecord, {ids[2]}}});
    m_Resources->PreloadDependencies(ids[0]);
    EXPECT_EQ(LoadedAssets(), (std::vector<int>{ids[2], ids[1]}));
    LoadedAssets().clear();
    m_Resources->PreloadDependencies(ids[2]);
    EXPECT_TRUE(LoadedAssets().empty()) << "an object without a record has nothing to preload";
}

// Awakes run by the walk may destroy objects, even the manager: the walk goes
// on past destroyed objects and ends with its manager.
TEST_F(ResourceManagerTest, PreloadingSurvivesAwakesThatDestroy)
{
    // The first case loses object A, whose record is being walked, and must still load B, C and D.
    // In the second the manager and its records are gone after B, so C and D stay unloaded.
    struct Case
    {
        const char* name;
        bool destroyManager;
        std::vector<int> loaded; // indexes into the assets
    } cases[] = {
        {"the record's own object and a loaded dependency", false, {1, 2, 3}},
        {"the manager", true, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs its own manager and unloaded assets, all the more because the second
        // case destroys the manager.
        TearDown();
        SetUp();
        // A: {B, C}; C: {D}. B's awake destroys A, the record's own object, or the manager.
        std::vector<int> ids = StoredAssets(4);
        Read({}, {{ids[0], {ids[1], ids[2]}}, {ids[2], {ids[3]}}});
        // Preloading does not load its starting object, so A is loaded beforehand to give the hook
        // something to destroy; the log is then emptied, so that A does not appear in the result.
        PPtrResolve(ids[0]);
        LoadedAssets().clear();
        AssetAwakeHook() = [&](ResourceTestAsset& asset) {
            // Only B's awake destroys something; the awakes of the others pass through.
            if (asset.GetInstanceID() != ids[1])
                return;
            if (c.destroyManager)
                DestroyObjectNoChecks(m_Resources);
            else
                DestroyObjectNoChecks(PPtrResolve(ids[0]));
        };
        m_Resources->PreloadDependencies(ids[0]);
        std::vector<int> expected;
        for (int index : c.loaded)
            expected.push_back(ids[(size_t)index]);
        // Compares the log with instance IDs only, since m_Resources may point to a destroyed
        // manager here.
        EXPECT_EQ(LoadedAssets(), expected);
    }
}

TEST_F(ResourceManagerTest, PreloadingWalksChainsDeeperThanTheStackWouldHold)
{
    std::vector<int> ids = StoredAssets(1);
    // The chain runs from ID 1000000 in steps of 2 up to 1600000, whose record leads to the one
    // real asset. A walk that called itself for each link would need 300000 nested calls.
    const int kDepth = 300000;
    std::vector<StoredRecord> records;
    for (int i = 0; i < kDepth; ++i)
        records.push_back(StoredRecord{1000000 + 2 * i, {1000000 + 2 * (i + 1)}});
    records.push_back(StoredRecord{1000000 + 2 * kDepth, {ids[0]}});
    Read({}, records);
    m_Resources->PreloadDependencies(1000000);
    // None of the chain's IDs names an object, so the single load proves that the walk reached the
    // far end.
    EXPECT_EQ(LoadedAssets(), (std::vector<int>{ids[0]}));
}

TEST_F(ResourceManagerTest, CollectingDependenciesLoadsNothing)
{
    std::vector<int> ids = StoredAssets(4);
    Read({}, {{ids[0], {ids[1], ids[2]}}, {ids[1], {ids[0], ids[3]}}});
    // The set passed in is also the visited set. Starting at the first asset with the second
    // already in it, the second is not followed, so the fourth, reachable only through it, is
    // missing. A start that is already in the set ends the walk at once, and an ID without object
    // or record still collects itself.
    struct Case
    {
        int start;
        std::set<int> before;
        std::set<int> after;
    } cases[] = {
        {ids[0], {}, {ids[0], ids[1], ids[2], ids[3]}},
        {ids[2], {}, {ids[2]}},
        {ids[0], {ids[0]}, {ids[0]}},
        {ids[0], {ids[1]}, {ids[0], ids[1], ids[2]}},
        {900002, {}, {900002}},
    };
    for (const Case& c : cases)
    {
        std::set<int> collected = c.before;
        m_Resources->CollectDependencies(c.start, collected);
        EXPECT_EQ(collected, c.after) << c.start;
    }
    EXPECT_TRUE(LoadedAssets().empty());
    for (int id : ids)
        EXPECT_FALSE(IsLoaded(id));
}

// The manager as the global settings file stores it: references to objects of
// the same file, read through the persistent manager.
TEST_F(ResourceManagerTest, LoadsFromAStoredFileWithItsReferences)
{
    // The references are given as the made-up IDs 101 to 103, which the writer maps to the local
    // IDs 2 to 4 of the same file by the offset 99.
    SerializedFileWriter writer;
    ResourceManager* stored = static_cast<ResourceManager*>(
        Object::CreateByClassID(kClassResourceManager, 0, kMemManager, kCreateObjectDefault));
    stored->AddResource("sounds/hit", 101);
    stored->AddResource("icons/star", 103);
    stored->AddDependencyRecord(103, {102});
    for (int local = 2; local <= 4; ++local)
    {
        // Each asset's content is one word that holds its local ID.
        writer.AddObjectBytes(local, kClassTestResourceAsset, Word((uint32_t)local));
        writer.MapExternalObject(99 + local, 0, local);
    }
    // Written after the mappings are known, because this object's references to 101, 102 and 103
    // depend on them.
    writer.AddObject(1, *stored);
    std::string path = WriteFixture("mainData", writer);
    // Destroyed before the file is read, so that the checks below can only be met by the manager
    // that comes from the file.
    DestroyObjectNoChecks(stored);

    // The dynamic_cast gives null both when nothing was loaded and when the object has another
    // type, so one check covers the two.
    ResourceManager* loaded = dynamic_cast<ResourceManager*>(PPtrResolve(m_Manager->InstanceIdFor(path, 1)));
    ASSERT_NE(loaded, nullptr);
    // 103 was mapped to local 4 and 101 to local 2. The container returns them sorted by key, with
    // the star first, although the sound was added first.
    const int star = m_Manager->InstanceIdFor(path, 4), hit = m_Manager->InstanceIdFor(path, 2);
    EXPECT_EQ(EntriesOf(loaded->GetAll()),
              (std::vector<std::pair<std::string, int>>{{"icons/star", star}, {"sounds/hit", hit}}));
    loaded->PreloadDependencies(star);
    // The star's record names 102, which is local 3. Just that asset is loaded: neither the star
    // nor the sound is, although both are in the container.
    EXPECT_EQ(LoadedAssets(), (std::vector<int>{m_Manager->InstanceIdFor(path, 3)}));
}
} // namespace
