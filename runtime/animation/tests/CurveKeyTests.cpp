// Curve identities: their ELF hash, the set that numbers the distinct ones in
// order of first insertion, and the CRC-32 path table.
#include "runtime/animation/AnimationCurveRecords.h"
#include "runtime/animation/CurveKey.h"
#include "runtime/animation/TOSMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(CurveKeyHash, ElfHashOfPathXorFourXorElfHashOfAttribute)
{
    struct Case
    {
        const char* path;
        const char* attribute;
        uint32_t hash;
    };
    // Worked by hand from the ELF steps (h = (h << 4) + c, fold the top nibble).
    const Case cases[] = {
        { "", "", 0x4u },
        { "abcdefgh", "", 0x089ABAACu },              // the top nibble folds in twice
        { "", "m_LocalScale", 0x012DA3B1u },
        { "Arm/Hand", "m_LocalPosition.x", 0x00BD9248u },
        { "Body", "[1]._Color.g", 0x0DC2F4CAu },
        { "\xff", "", 0x0FFFFF0Bu },                  // a byte above 127 counts as -1
        { "", "\x05", 0x2u },                          // 5 ^ 4 = 1: raised to 2
        { "", "\x04", 0x2u },                          // 4 ^ 4 = 0: raised to 2
    };
    for (const Case& c : cases)
    {
        CurveKey key(c.path, 4, c.attribute);
        key.ComputeHash();
        EXPECT_EQ(key.hash, c.hash) << "'" << c.path << "' '" << c.attribute << "'";
    }
}

TEST(CurveKeyHash, RecordsGiveTheirKeysAndCacheTheHash)
{
    FloatCurve speed;
    speed.path = "Arm/Hand";
    speed.attribute = "m_LocalPosition.x";
    speed.classID = 4;
    speed.script = PPtr<MonoScript>(8);
    QuaternionCurve rotation;
    rotation.path = "";
    Vector3Curve position, scale;
    position.path = "Arm/Hand";
    scale.path = "";
    struct Case
    {
        CurveKey key;
        const char* path;
        ClassID classID;
        const char* attribute;
        uint32_t hash;
        uint32_t cached;
    };
    const Case cases[] = {
        { MakeCurveKey(speed), "Arm/Hand", 4, "m_LocalPosition.x", 0x00BD9248u, speed.hash },
        { MakeRotationCurveKey(rotation), "", 4, "m_LocalRotation", CurveKey::ElfHash("m_LocalRotation") ^ 4u, rotation.hash },
        { MakePositionCurveKey(position), "Arm/Hand", 4, "m_LocalPosition",
          CurveKey::ElfHash("Arm/Hand") ^ 4u ^ CurveKey::ElfHash("m_LocalPosition"), position.hash },
        { MakeScaleCurveKey(scale), "", 4, "m_LocalScale", 0x012DA3B1u, scale.hash },
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.key.path, c.path) << c.attribute;
        EXPECT_EQ(c.key.classID, c.classID) << c.attribute;
        EXPECT_STREQ(c.key.attribute, c.attribute);
        EXPECT_EQ(c.key.hash, c.hash) << c.attribute;
        EXPECT_EQ(c.cached, c.hash) << c.attribute << ": cached in the record";
    }
    EXPECT_EQ(cases[0].key.script, PPtr<MonoScript>(8));
    // A cached hash is taken as it is.
    speed.hash = 0x1234u;
    EXPECT_EQ(MakeCurveKey(speed).hash, 0x1234u);
}

TEST(CurveKeySet, SlotsNumberDistinctKeysInOrderOfFirstInsertion)
{
    CurveKeySet set;
    set.Init();
    CurveKey position("Arm", 4, "m_LocalPosition");
    CurveKey speed("Arm", 229, "m_LocalPosition");            // same hash, other class
    CurveKey scripted("Arm", 114, "m_LocalPosition", PPtr<MonoScript>(12));
    CurveKey otherScript("Arm", 114, "m_LocalPosition", PPtr<MonoScript>(14));
    CurveKey again("Arm", 4, "m_LocalPosition");               // equal text, other strings

    EXPECT_EQ(set.InsertKey(position), 0);
    EXPECT_EQ(set.InsertKey(speed), 1);
    EXPECT_EQ(speed.hash, position.hash);
    EXPECT_EQ(set.InsertKey(scripted), 2);
    EXPECT_EQ(set.InsertKey(otherScript), 3);
    EXPECT_EQ(set.InsertKey(again), 0) << "a key inserted twice keeps its first slot";
    EXPECT_EQ(again.slot, 0);
    EXPECT_EQ(set.size(), 4u);

    std::vector<int> visited;
    set.ForEach([&](const CurveKey& key) { visited.push_back(key.slot); });
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, (std::vector<int>{ 0, 1, 2, 3 }));
}

TEST(CurveKeySet, GrowsPastItsInitialSizeAndKeepsEverySlot)
{
    CurveKeySet set;
    set.Init();
    const size_t initialBuckets = set.BucketCount();
    EXPECT_GE(initialBuckets, 2 * CurveKeySet::kInitialCapacity);
    // Paths that collide a lot: the same attribute, numbered paths.
    std::vector<std::string> paths;
    for (int i = 0; i < 5000; ++i)
        paths.push_back("Root/Bone" + std::to_string(i));
    for (int i = 0; i < (int)paths.size(); ++i)
    {
        CurveKey key(paths[i].c_str(), 4, "m_LocalRotation");
        ASSERT_EQ(set.InsertKey(key), i) << paths[i];
    }
    EXPECT_GT(set.BucketCount(), initialBuckets);
    EXPECT_LE(set.size() * 2, set.BucketCount()) << "never more than half full";
    for (int i = 0; i < (int)paths.size(); i += 97)
    {
        CurveKey key(paths[i].c_str(), 4, "m_LocalRotation");
        key.ComputeHash();
        const CurveKey* found = set.Find(key);
        ASSERT_NE(found, nullptr) << paths[i];
        EXPECT_EQ(found->slot, i);
        CurveKey duplicate(paths[i].c_str(), 4, "m_LocalRotation");
        EXPECT_EQ(set.InsertKey(duplicate), i);
    }
    EXPECT_EQ(set.size(), paths.size());
    // Init empties it again.
    set.Init();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.BucketCount(), initialBuckets);
}

TEST(CurveKeySet, MarkersNeverMatchRealKeys)
{
    CurveKeySet set;
    set.Init();
    // A key whose text is that of the markers still gets a real hash.
    CurveKey markerText("", -1, "");
    EXPECT_EQ(set.InsertKey(markerText), 0);
    EXPECT_GE(markerText.hash, CurveKeySet::kFirstRealHash);
    // A bogus cached hash below 2 is recomputed, not stored as a marker.
    CurveKey bogus("", -1, "\x05");
    bogus.hash = 1;
    EXPECT_EQ(set.InsertKey(bogus), 1);
    EXPECT_EQ(bogus.hash, 2u);
    EXPECT_EQ(set.size(), 2u);
}

TEST(TOSMap, AddPathHashEntersTheCrc32OfThePathOnce)
{
    struct Case
    {
        const char* path;
        uint32_t hash;
    };
    // The standard check value of CRC-32 and paths worked with zlib's tables.
    const Case cases[] = {
        { "", 0x00000000u },
        { "123456789", 0xCBF43926u },
        { "Root/Arm", 0x5D2CB250u },
        { "Arm/Hand", 0xAA0D4AE4u },
    };
    TOSMap table;
    for (const Case& c : cases)
    {
        EXPECT_EQ(table.AddPathHash(c.path), c.hash) << c.path;
        ASSERT_NE(table.FindPath(c.hash), nullptr) << c.path;
        EXPECT_STREQ(table.FindPath(c.hash), c.path);
    }
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.AddPathHash("Root/Arm"), 0x5D2CB250u);
    EXPECT_EQ(table.size(), 4u) << "a known hash adds nothing";
    EXPECT_EQ(table.FindPath(0x12345678u), nullptr);
}
