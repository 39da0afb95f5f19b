// Canvas batching over hand-made elements: depths from overlaps, the sort and
// cut into batches, the cut into meshes at the vertex limit, the canvas alpha
// and the indices of batches that are not whole quads.
#include "runtime/gui/canvas/CanvasBatching.h"
#include "runtime/gui/tests/CanvasTestFixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace UI;

// A test adds elements with Element, calls Finish once they are all there, and then computes
// depths or builds batches into m_Map.
class CanvasBatchingTest : public CanvasSceneTest
{
protected:
    void TearDown() override
    {
        // The meshes are released before the base fixture takes down what it set up.
        ClearBatchedMeshes(m_Map);
        CanvasSceneTest::TearDown();
    }
    // An element of one material over the rect, with its own vertices.
    CanvasElement& Element(int material, Rectf rect, int vertexCount = 4, int texture = 0)
    {
        m_Vertices.emplace_back();
        std::vector<UIVertex>& vertices = m_Vertices.back();
        // Whole quads are written, rounded up, and the surplus is cut off below: 6 vertices take
        // two quads, or 8 vertices, and then lose the last 2.
        for (int q = 0; q < (vertexCount + 3) / 4; ++q)
            for (const UIVertex& v : Quad(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height))
                vertices.push_back(v);
        vertices.resize((size_t)vertexCount);
        CanvasElement e;
        e.materialID = material;
        e.textureID = texture;
        e.rect = rect;
        e.vertexCount = vertexCount;
        // The index follows the order of adding, which makes it the element's place in the canvas
        // order.
        e.primaryIndex = (int)m_Elements.size();
        m_Elements.push_back(e);
        // The reference holds only until the next call, since adding an element can move the whole
        // vector.
        return m_Elements.back();
    }
    // Pairs elements and vertex lists by index, so both must have grown together. An element added
    // afterwards has no vertices until this runs again.
    void Finish()
    {
        for (size_t i = 0; i < m_Elements.size(); ++i)
            m_Elements[i].vertices = m_Vertices[i].data();
    }
    Mesh* MeshAt(int index) { return PPtr<Mesh>(m_Map[index].meshID).Resolve(); }

    std::vector<CanvasElement> m_Elements;
    std::vector<std::vector<UIVertex>> m_Vertices;
    BatchedMeshMap m_Map;
};

TEST_F(CanvasBatchingTest, DepthsFollowOverlapsWithEarlierElements)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, Rectf>> elements; // material 0 does not draw
        std::vector<int> depths;
    };
    // Rectangles are x, y, width, height. In the second case the image at 5 to 15 overlaps the
    // text at 0 to 10 and gets depth 1, while the one at x = 100 touches nothing and stays at 0.
    // In the fourth, one rectangle ends at x = 10 where the next begins, and that already counts.
    const Case cases[] = {
        {"two images apart around a text apart from both",
         {{1, {0, 0, 10, 10}}, {2, {20, 0, 10, 10}}, {1, {40, 0, 10, 10}}}, {0, 0, 0}},
        {"an image over a text goes one deeper", {{2, {0, 0, 10, 10}}, {1, {5, 5, 10, 10}}, {1, {100, 0, 5, 5}}}, {0, 1, 0}},
        {"the same material over itself stays", {{1, {0, 0, 10, 10}}, {1, {5, 5, 10, 10}}}, {0, 0}},
        {"touching edges overlap", {{1, {0, 0, 10, 10}}, {2, {10, 0, 10, 10}}}, {0, 1}},
        {"no material: dropped, raises nothing", {{0, {0, 0, 10, 10}}, {2, {0, 0, 10, 10}}}, {-1, 0}},
    };
    for (const Case& c : cases)
    {
        // Both lists are emptied together, or Finish would pair the new elements with the last
        // case's vertices.
        m_Elements.clear();
        m_Vertices.clear();
        for (const auto& e : c.elements)
            Element(e.first, e.second);
        Finish();
        std::vector<int> depths;
        ComputeElementDepths(m_Elements.data(), (int)m_Elements.size(), depths);
        EXPECT_EQ(depths, c.depths) << c.name;
    }
}

TEST_F(CanvasBatchingTest, SeventyThousandVerticesCutIntoTwoMeshesBeforeTheLimit)
{
    // Rectangles 10 wide and 100 apart never touch, so overlaps force no order. Each of the two
    // materials gets 35 elements, or 35000 vertices: one such group fits in a mesh, both do not.
    for (int i = 0; i < 70; ++i)
        Element(1 + (i % 2), Rectf(100.0f * (float)i, 0, 10, 10), 1000);
    Finish();
    BuildBatches(m_Elements.data(), (int)m_Elements.size(), 1.0f, m_Map);
    ASSERT_EQ(m_Map.size(), 2u);
    ASSERT_NE(MeshAt(0), nullptr);
    ASSERT_NE(MeshAt(1), nullptr);
    // The sum shows that the cut neither drops nor repeats vertices.
    EXPECT_EQ(MeshAt(0)->GetVertexCount() + MeshAt(1)->GetVertexCount(), 70000u);
    EXPECT_LE(MeshAt(0)->GetVertexCount(), 65535u);
}

TEST_F(CanvasBatchingTest, OneBatchOfTheLimitLogsAndLeavesItsMeshEmpty)
{
    // One vertex above the 65535 that a mesh may hold, in a single element that cannot be divided
    // between batches.
    Element(1, Rectf(0, 0, 10, 10), 65536);
    Finish();
    // The capture has to exist before the build that logs.
    LogCapture log;
    BuildBatches(m_Elements.data(), 1, 1.0f, m_Map);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("Canvas element contains more than 65535 vertices. This is not supported"),
              std::string::npos);
    ASSERT_EQ(m_Map.size(), 2u);
    // The refused element leaves an entry without materials, and the entry after it holds a mesh
    // with no vertices.
    EXPECT_TRUE(m_Map[0].materialIDs.empty());
    ASSERT_NE(MeshAt(1), nullptr);
    EXPECT_EQ(MeshAt(1)->GetVertexCount(), 0u);
}

TEST_F(CanvasBatchingTest, CanvasAlphaIsQuantisedAndGroupAlphaMultiplied)
{
    struct Case { float canvasAlpha, groupAlpha; uint8_t expected; };
    // 0.5 gives 127.5 + 0.5 = 128, and 2 is clamped to 1, hence 255. In the last case the canvas
    // alpha is first made 128 and then multiplied by the group's: 64 + 0.5, truncated to 64.
    const Case cases[] = {{0.5f, 1.0f, 128}, {2.0f, 1.0f, 255}, {0.5f, 0.5f, (uint8_t)(0.5f * 128.0f + 0.5f)}};
    for (const Case& c : cases)
    {
        m_Elements.clear();
        m_Vertices.clear();
        Element(1, Rectf(0, 0, 10, 10)).groupAlpha = c.groupAlpha;
        Finish();
        // The map is not cleared between cases, so every build after the first also has to replace
        // earlier results.
        BuildBatches(m_Elements.data(), 1, c.canvasAlpha, m_Map);
        std::vector<ColorBytes> colors;
        MeshAt(0)->GetColors32(colors);
        ASSERT_EQ(colors.size(), 4u);
        EXPECT_EQ(colors[0].a, c.expected) << c.canvasAlpha << " " << c.groupAlpha;
        // Alpha must not be multiplied into the colour channels.
        EXPECT_EQ(colors[0].r, 255);
    }
    ClearBatchedMeshes(m_Map);
}

TEST_F(CanvasBatchingTest, ABatchOfSixVerticesDoesNotShiftTheQuadsOfTheNextBatch)
{
    Element(1, Rectf(0, 0, 10, 10), 6);
    Element(2, Rectf(50, 0, 10, 10), 4);
    Finish();
    BuildBatches(m_Elements.data(), 2, 1.0f, m_Map);
    Mesh* mesh = MeshAt(0);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetSubMeshCount(), 2);
    std::vector<uint32_t> first, second;
    mesh->GetIndices(first, 0);
    mesh->GetIndices(second, 1);
    // Six vertices hold one whole quad, so only 0 to 3 are indexed and 4 and 5 belong to no
    // triangle.
    EXPECT_EQ(first, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    // The second batch starts at its own first vertex, 6. Counting quads from the start of the
    // mesh would give 4 or 8 instead.
    EXPECT_EQ(second, (std::vector<uint32_t>{6, 7, 8, 8, 9, 6}));
}

} // namespace
