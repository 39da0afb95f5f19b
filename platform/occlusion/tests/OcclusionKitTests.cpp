// The occlusion layer: refused data, the walk through open portals in the
// frustum, an eye outside every cell, and the box test.
#include "platform/occlusion/OcclusionKit.h"
#include "testing/OcclusionDataWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace
{
// Three cells along x: A [0,10], B [10,20], C [20,30]; portals A-B and B-C at
// their shared faces; object i sits in cell i.
OcclusionDataWriter Corridor()
{
    OcclusionDataWriter w;
    for (uint32_t i = 0; i < 3; ++i)
    {
        const float x = 10.0f * float(i);
        w.cells.push_back({{{x, 0, 0}, {x + 10, 10, 10}}, {i}});
        w.objects.push_back({100 + i, {{x + 4, 4, 4}, {x + 6, 6, 6}}});
    }
    w.portals.push_back({3, 0, 1, {{10, 2, 2}, {10, 8, 8}}});
    w.portals.push_back({4, 1, 2, {{20, 2, 2}, {20, 8, 8}}});
    return w;
}

// Owns the loaded data, the query's block and the portal bits for one test. The query points into
// the block and at the data, so all of them have to live as long as it does.
struct Query
{
    explicit Query(const std::string& bytes) : data(OcclusionLoadData(bytes.data(), bytes.size()))
    {
        block.resize(kOcclusionQueryBlockSize);
        query = OcclusionCreateQuery(block.data(), block.size(), data);
        // Every bit set opens all portals; a test closes some by overwriting bits[0].
        bits.assign(OcclusionPortalBitsSize(data), 0xFF);
        OcclusionBindPortalBits(query, bits.data());
    }
    ~Query()
    {
        // The query goes first because it holds a pointer to the data.
        OcclusionDestroyQuery(query);
        OcclusionReleaseData(data);
    }
    // Everything in front of x >= -1000 (six copies of one wide plane).
    int Run(float eyeX, std::vector<int>& visible, float maxX = 1000.0f)
    {
        // The second plane keeps x <= maxX, since -x + maxX must not be negative; the others are
        // wide enough to leave the corridor alone.
        float planes[6][4] = {{1, 0, 0, 1000}, {-1, 0, 0, maxX}, {0, 1, 0, 1000}, {0, -1, 0, 1000}, {0, 0, 1, 1000}, {0, 0, -1, 1000}};
        OcclusionFrustum frustum;
        OcclusionFrustumInit(frustum, planes);
        const float eye[3] = {eyeX, 5, 5};
        OcclusionFrustumSetEye(frustum, eye);
        visible.assign(8, -1);
        visibility.staticIndices = visible.data();
        visibility.staticCapacity = 8;
        const int answer = OcclusionQueryPortalVisibility(query, 2, frustum, visibility);
        // Cutting the list to the reported count lets a test compare it whole; the -1 fill would
        // show up if an entry were counted but not written.
        visible.resize(size_t(visibility.staticCount));
        return answer;
    }
    OcclusionData* data;
    std::vector<uint8_t> block;
    OcclusionQuery* query;
    std::vector<uint8_t> bits;
    OcclusionVisibility visibility;
};
} // namespace

TEST(OcclusionKit, RefusedData)
{
    const std::string good = Corridor().Build();
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    std::string badMagic = good, bigCount = good, listedPastObjects = good, portalCell = good, shortData = good;
    badMagic[0] = 'X';
    bigCount[4] = char(0xFF);
    // The cell records start at byte 20 and take 32 bytes each (six floats and two 32-bit
    // numbers), so the listed indices of three cells start at byte 116.
    listedPastObjects[20 + 3 * 32] = 9;                          // first listed object: 9 of 3
    // A portal record takes 36 bytes and the last one ends the data. Skipping 8 bytes passes its
    // user index and first cell.
    portalCell[good.size() - 36 + 8] = 7;                        // second portal's cell B: 7 of 3
    shortData.pop_back();
    const Case cases[] = {{"magic", badMagic}, {"cell count", bigCount}, {"listed object", listedPastObjects},
                          {"portal cell", portalCell}, {"short", shortData}, {"empty", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(OcclusionLoadData(c.bytes.data(), c.bytes.size()), nullptr) << c.name;

    // The unedited bytes must load, which shows that the refusals above come from the edits.
    OcclusionData* data = OcclusionLoadData(good.data(), good.size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(OcclusionDataSize(data), good.size());
    EXPECT_EQ(OcclusionObjectCount(data), 3);
    EXPECT_EQ(OcclusionPortalUserIndex(data, 1), 4u);
    EXPECT_FALSE(OcclusionIsDeprecated(data));
    OcclusionReleaseData(data);
    // Deprecated data is still loaded and only reports its flag.
    OcclusionDataWriter old = Corridor();
    old.deprecated = true;
    const std::string oldBytes = old.Build();
    data = OcclusionLoadData(oldBytes.data(), oldBytes.size());
    EXPECT_TRUE(OcclusionIsDeprecated(data));
    OcclusionReleaseData(data);
}

TEST(OcclusionKit, WalkThroughOpenPortalsInTheFrustum)
{
    Query q(Corridor().Build());
    ASSERT_NE(q.query, nullptr);
    std::vector<int> visible;
    EXPECT_EQ(q.Run(5, visible), kOcclusionQueryOK);
    EXPECT_EQ(visible, (std::vector<int>{0, 1, 2}));

    // Bits follow the portals' order in the data, not their user indices 3 and 4: bit 0 is A-B,
    // bit 1 is B-C.
    q.bits[0] = 0x1; // portal B-C closed
    EXPECT_EQ(q.Run(5, visible), kOcclusionQueryOK);
    EXPECT_EQ(visible, (std::vector<int>{0, 1}));
    q.bits[0] = 0x3;
    // Both portals are open again, so only the frustum can stop the walk: portal B-C at x = 20
    // lies 5 beyond the plane, while A-B at x = 10 is inside.
    EXPECT_EQ(q.Run(5, visible, 15.0f), kOcclusionQueryOK) << "the frustum ends at x = 15";
    EXPECT_EQ(visible, (std::vector<int>{0, 1}));

    EXPECT_EQ(q.Run(-50, visible), kOcclusionQueryUnusable) << "eye in no cell";

    q.bits[0] = 0x2; // A-B closed, eye in C
    // An assertion, because the box tests below read the state this run leaves behind.
    ASSERT_EQ(q.Run(25, visible), kOcclusionQueryOK);
    const float inA[2][3] = {{4, 4, 4}, {6, 6, 6}}, inC[2][3] = {{24, 4, 4}, {26, 6, 6}}, outside[2][3] = {{50, 4, 4}, {51, 5, 5}};
    EXPECT_FALSE(OcclusionBufferTestBox(q.visibility, inA[0], inA[1]));
    EXPECT_TRUE(OcclusionBufferTestBox(q.visibility, inC[0], inC[1]));
    // A box in no cell passes, as the data cannot show it to be hidden; the box in A fails because
    // its cell was not reached.
    EXPECT_TRUE(OcclusionBufferTestBox(q.visibility, outside[0], outside[1]));
}

TEST(OcclusionKit, TheWalkLooksOnlyAtEachCellsOwnPortals)
{
    // A long chain of cells and many portals on its first cell: walking every
    // portal for every reached cell would take billions of steps.
    OcclusionDataWriter w;
    const uint32_t cells = 20000;
    for (uint32_t i = 0; i < cells; ++i)
        w.cells.push_back({{{float(i), 0, 0}, {float(i + 1), 1, 1}}, {}});
    // Portal i joins cells i and i + 1 at their shared face, so the far end can only be reached by
    // crossing all 19999 of them.
    for (uint32_t i = 0; i + 1 < cells; ++i)
        w.portals.push_back({i, i, i + 1, {{float(i + 1), 0, 0}, {float(i + 1), 1, 1}}});
    // The extra portals have cell 0 on both sides. With the chain that makes 419999 portals, and
    // checking them all for each of 20000 cells would take about 8.4 billion steps.
    w.portals.resize(w.portals.size() + 400000, {0, 0, 0, {{0, 0, 0}, {1, 1, 1}}});
    const std::string bytes = w.Build();
    OcclusionData* data = OcclusionLoadData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    std::vector<uint8_t> block(kOcclusionQueryBlockSize);
    // No portal bits are bound to this query, yet the whole chain is expected to be walked.
    OcclusionQuery* query = OcclusionCreateQuery(block.data(), block.size(), data);
    ASSERT_NE(query, nullptr);
    // The x limit of 30000 lies past the chain's end at 20000, so the frustum cuts nothing off.
    float planes[6][4] = {{1, 0, 0, 1000}, {-1, 0, 0, 30000}, {0, 1, 0, 1000}, {0, -1, 0, 1000}, {0, 0, 1, 1000}, {0, 0, -1, 1000}};
    OcclusionFrustum frustum;
    OcclusionFrustumInit(frustum, planes);
    const float eye[3] = {0.5f, 0.5f, 0.5f};
    OcclusionFrustumSetEye(frustum, eye);
    OcclusionVisibility visibility;
    // The clock starts after loading and query creation, so the limit covers the walk alone.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OcclusionQueryPortalVisibility(query, 2, frustum, visibility), kOcclusionQueryOK);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    const float last[2][3] = {{float(cells) - 0.5f, 0.2f, 0.2f}, {float(cells) - 0.4f, 0.4f, 0.4f}};
    // Guards the timing check: a walk that gave up early would be fast but leave the last cell
    // unreached.
    EXPECT_TRUE(OcclusionBufferTestBox(visibility, last[0], last[1])) << "the chain's far end is reached";
    OcclusionDestroyQuery(query);
    OcclusionReleaseData(data);
}
