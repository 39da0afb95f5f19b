// Turns an indexed triangle list into one triangle strip that keeps every
// triangle's winding: strips are grown greedily from the least connected
// triangles over an edge-adjacency table, then joined with degenerate
// triangles.
#pragma once

#include "runtime/core/geometry/GrowableDwordList.h"
#include "runtime/core/geometry/RadixSorter.h"

#include <cstdint>
#include <vector>

// Each triangle with the neighbour across each of its edges (edge 0 joins P
// and Q, 1 P and R, 2 Q and R): the neighbour's index in the low 30 bits and
// its own edge number in the top 2, or kNoLink.
struct TriangleAdjacency
{
    static const uint32_t kNoLink = 0xFFFFFFFFu;
    static const uint32_t kTriangleMask = 0x3FFFFFFFu;

    struct Triangle
    {
        uint32_t vertices[3];
        uint32_t links[3];
    };

    // False when an edge is shared by three or more triangles.
    bool Build(uint32_t triangleCount, const uint32_t* indices32, const uint16_t* indices16);

    std::vector<Triangle> triangles;

private:
    // Scratch of the build, kept so that a builder used again allocates nothing.
    std::vector<int32_t> m_Smaller, m_Larger, m_Owner;
    RadixSorter m_Sorter;
};

struct TriangleStripResult
{
    uint32_t stripCount = 0;
    const uint32_t* lengths = nullptr;  // vertex count of each strip
    const uint32_t* vertices = nullptr; // the strips' vertices one after the other
};

class TriangleStripBuilder
{
public:
    TriangleStripBuilder();
    ~TriangleStripBuilder();

    // Three indices per triangle. False (and no table) when the triangles
    // cannot be linked.
    bool Init(uint32_t triangleCount, const uint32_t* indices);
    bool Init(uint32_t triangleCount, const uint16_t* indices);
    // One joined strip; false without a table. The result points into the
    // builder and stays valid until the next Init or Compute.
    bool Compute(TriangleStripResult& result);

private:
    // One attempt at a strip: its vertices and triangles, in arrays sized once
    // for the whole mesh and reused by every attempt.
    struct Track
    {
        std::vector<uint32_t> vertices;
        std::vector<uint32_t> triangles;
        uint32_t length = 0;
        uint32_t firstLength = 0;
    };
    uint32_t BuildBestStrip(uint32_t start);
    void JoinStrips(const uint32_t* lengths, const uint32_t* vertices, uint32_t stripCount);

    // What a used builder keeps besides its result is scratch: a builder used
    // for many meshes allocates only when a mesh is larger than any before.
    TriangleAdjacency m_Adjacency;
    bool m_HasAdjacency = false;
    std::vector<uint8_t> m_Tags;
    std::vector<int32_t> m_Connections;
    RadixSorter m_Sorter;
    Track m_Current;
    Track m_Best;
    uint32_t m_StripCount = 0;
    GrowableDwordList m_StripLengths;
    GrowableDwordList m_StripVertices;
    uint32_t m_JoinedLength = 0;
    GrowableDwordList m_JoinedVertices;
};
