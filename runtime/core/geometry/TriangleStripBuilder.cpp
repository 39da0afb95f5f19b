// Greedy strip growth over triangle adjacency, with windings kept.
#include "runtime/core/geometry/TriangleStripBuilder.h"

#include <algorithm>
#include <utility>

namespace
{
// Edge numbers stop at 2, so a packed link never equals kNoLink, whose top bits are 3. Edge 2 of
// triangle 5 packs to 0x80000005.
const uint32_t kEdgeShift = 30;

// Edge k of a triangle: 0 joins P and Q, 1 P and R, 2 Q and R.
int EdgeNumber(const TriangleAdjacency::Triangle& t, uint32_t a, uint32_t b)
{
    const uint32_t* v = t.vertices;
    auto joins = [a, b](uint32_t x, uint32_t y) { return (x == a && y == b) || (x == b && y == a); };
    if (joins(v[0], v[1]))
        return 0;
    if (joins(v[0], v[2]))
        return 1;
    if (joins(v[1], v[2]))
        return 2;
    return -1;
}

// Whether the triangle runs from -> to along one of its edges (P->Q, R->P, Q->R).
bool HasDirectedEdge(const TriangleAdjacency::Triangle& t, uint32_t from, uint32_t to)
{
    // Two triangles with the same winding run their shared edge in opposite directions: (0,1,2)
    // runs 1->2 and (2,1,3) runs 2->1.
    const uint32_t* v = t.vertices;
    return (v[0] == from && v[1] == to) || (v[2] == from && v[0] == to) || (v[1] == from && v[2] == to);
}

uint32_t ThirdVertex(const TriangleAdjacency::Triangle& t, uint32_t a, uint32_t b)
{
    for (uint32_t v : t.vertices)
        if (v != a && v != b)
            return v;
    // A degenerate triangle has no vertex apart from the edge.
    return t.vertices[2];
}
} // namespace

// Lists every triangle edge as smaller vertex, larger vertex and owner, sorts the list so that
// equal edges sit side by side, and links the owners of each pair.
bool TriangleAdjacency::Build(uint32_t triangleCount, const uint32_t* indices32, const uint16_t* indices16)
{
    triangles.clear();
    // A triangle index has to fit in a link's low 30 bits. The limit also keeps the edge count
    // within 32 bits.
    if (triangleCount > kTriangleMask)
        return false;
    triangles.resize(triangleCount);
    const uint32_t edgeCount = triangleCount * 3;
    m_Smaller.resize(edgeCount);
    m_Larger.resize(edgeCount);
    m_Owner.resize(edgeCount);
    int32_t* smaller = m_Smaller.data();
    int32_t* larger = m_Larger.data();
    int32_t* owner = m_Owner.data();
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        Triangle& triangle = triangles[t];
        for (int k = 0; k < 3; ++k)
        {
            triangle.vertices[k] = indices32 != nullptr ? indices32[t * 3 + k] : indices16[t * 3 + k];
            triangle.links[k] = kNoLink;
        }
        const uint32_t pairs[3][2] = {{triangle.vertices[0], triangle.vertices[1]},
                                      {triangle.vertices[0], triangle.vertices[2]},
                                      {triangle.vertices[1], triangle.vertices[2]}};
        for (int k = 0; k < 3; ++k)
        {
            // Ordering the ends makes the edge independent of direction: 7->3 and 3->7 both become
            // (3,7).
            smaller[t * 3 + k] = (int32_t)std::min(pairs[k][0], pairs[k][1]);
            larger[t * 3 + k] = (int32_t)std::max(pairs[k][0], pairs[k][1]);
            owner[t * 3 + k] = (int32_t)t;
        }
    }

    // The least significant key goes first, so the final order is by larger vertex, then smaller,
    // then owner. The reset keeps the previous mesh's ranks out of the first pass.
    m_Sorter.Reset();
    m_Sorter.Sort(owner, edgeCount, false);
    m_Sorter.Sort(smaller, edgeCount, false);
    const uint32_t* order = m_Sorter.Sort(larger, edgeCount, false);

    for (uint32_t run = 0; run < edgeCount;)
    {
        const uint32_t first = order[run];
        uint32_t end = run + 1;
        while (end < edgeCount && smaller[order[end]] == smaller[first] && larger[order[end]] == larger[first])
            ++end;
        const uint32_t length = end - run;
        // One failing edge rejects the whole mesh, and the table is emptied so that no half-linked
        // one remains.
        if (length > 2)
        {
            triangles.clear();
            return false;
        }
        // A run of one is a border edge and keeps the kNoLink set above.
        if (length == 2)
        {
            const uint32_t a = (uint32_t)smaller[first], b = (uint32_t)larger[first];
            const uint32_t t0 = (uint32_t)owner[first], t1 = (uint32_t)owner[order[run + 1]];
            const int e0 = EdgeNumber(triangles[t0], a, b), e1 = EdgeNumber(triangles[t1], a, b);
            if (e0 < 0 || e1 < 0)
            {
                triangles.clear();
                return false;
            }
            // For (0,1,2) and (2,1,3) the shared edge is number 2 of triangle 0 and number 0 of
            // triangle 1, so the links become 1 and 0x80000000.
            triangles[t0].links[e0] = t1 | ((uint32_t)e1 << kEdgeShift);
            triangles[t1].links[e1] = t0 | ((uint32_t)e0 << kEdgeShift);
        }
        run = end;
    }
    return true;
}

namespace
{
// Follows neighbours from triangle t entered over (a, b) while each keeps the
// strip's alternating winding, writing from the given positions; returns the
// vertex count written. Every triangle taken is tagged.
uint32_t TrackStrip(const TriangleAdjacency& adjacency, std::vector<uint8_t>& tags, uint32_t t, uint32_t a, uint32_t b,
                    int parity, uint32_t* vertices, uint32_t* triangles)
{
    vertices[0] = a;
    vertices[1] = b;
    uint32_t count = 2;
    for (;;)
    {
        const TriangleAdjacency::Triangle& triangle = adjacency.triangles[t];
        const uint32_t c = ThirdVertex(triangle, a, b);
        vertices[count] = c;
        triangles[count - 2] = t;
        ++count;
        tags[t] = 1;
        // A strip shares only its newest two vertices with the next triangle, so (b, c) is the one
        // way out.
        const int edge = EdgeNumber(triangle, b, c);
        if (edge < 0 || triangle.links[edge] == TriangleAdjacency::kNoLink)
            break;
        const uint32_t next = triangle.links[edge] & TriangleAdjacency::kTriangleMask;
        const TriangleAdjacency::Triangle& neighbour = adjacency.triangles[next];
        // At parity 0 the current triangle runs b->c, so a neighbour of the same winding runs
        // c->b; at parity 1 both are reversed.
        const bool keepsWinding = parity == 0 ? HasDirectedEdge(neighbour, c, b) : HasDirectedEdge(neighbour, b, c);
        if (!keepsWinding || tags[next] != 0)
            break;
        t = next;
        a = b;
        b = c;
        parity ^= 1;
    }
    return count;
}
} // namespace

TriangleStripBuilder::TriangleStripBuilder() = default;
TriangleStripBuilder::~TriangleStripBuilder() = default;

bool TriangleStripBuilder::Init(uint32_t triangleCount, const uint32_t* indices)
{
    m_HasAdjacency = m_Adjacency.Build(triangleCount, indices, nullptr);
    return m_HasAdjacency;
}

bool TriangleStripBuilder::Init(uint32_t triangleCount, const uint16_t* indices)
{
    // The null 32-bit pointer is what makes Build read the 16-bit indices.
    m_HasAdjacency = m_Adjacency.Build(triangleCount, nullptr, indices);
    return m_HasAdjacency;
}

// Grows a strip both ways from each of the start triangle's three edges, keeps the longest, tags
// its triangles and appends it to the strip lists. The start must be untagged; the return value is
// the number of triangles taken, at least 1.
uint32_t TriangleStripBuilder::BuildBestStrip(uint32_t start)
{
    Track& current = m_Current;
    Track& best = m_Best;
    const TriangleAdjacency::Triangle& triangle = m_Adjacency.triangles[start];
    const uint32_t p = triangle.vertices[0], q = triangle.vertices[1], r = triangle.vertices[2];
    const uint32_t startEdges[3][2] = {{p, q}, {r, p}, {q, r}};
    best.length = 0;
    for (const auto& edge : startEdges)
    {
        // Fetched anew on each turn, because the swap with the best track exchanges the buffers.
        uint32_t* vertices = current.vertices.data();
        uint32_t* triangles = current.triangles.data();
        const uint32_t first = TrackStrip(m_Adjacency, m_Tags, start, edge[0], edge[1], 0, vertices, triangles);
        // Reversing puts the start triangle last, so the second pass can extend the other end.
        // From edge (0,1) of (0,1,2), a first pass of 0 1 2 3 becomes 3 2 1 0; the second enters
        // over (2,1), writes 0 again and goes on across (1,0).
        std::reverse(vertices, vertices + first);
        std::reverse(triangles, triangles + first - 2);
        const uint32_t second = TrackStrip(m_Adjacency, m_Tags, start, vertices[first - 3], vertices[first - 2], 1,
                                           vertices + first - 3, triangles + first - 3);
        current.firstLength = first;
        // Both passes contain the start triangle, so its three vertices count once: 4 and 5
        // vertices make 6, which is 4 triangles.
        current.length = first + second - 3;
        // The attempt tagged only the triangles it took, and they were all
        // untagged before: clearing them restores the builder's tags.
        for (uint32_t i = 0; i + 2 < current.length; ++i)
            m_Tags[triangles[i]] = 0;
        // On a tie the earlier start edge wins.
        if (current.length > best.length)
            std::swap(current, best);
    }

    for (uint32_t i = 0; i + 2 < best.length; ++i)
        m_Tags[best.triangles[i]] = 1;
    const uint32_t triangleCount = best.length - 2;

    uint32_t* vertices = best.vertices.data();
    uint32_t length = best.length;
    // Reversing an odd number of vertices flips the winding of the strip's first triangle, which
    // has to be undone. With one or two triangles, swapping the middle vertices does it: 2 1 0
    // becomes 2 0 1.
    if (best.firstLength & 1)
    {
        if (length == 3 || length == 4)
            std::swap(vertices[1], vertices[2]);
        else
        {
            std::reverse(vertices, vertices + length);
            // Reversing an odd total restores the winding, but an even total stays flipped, so its
            // first vertex is repeated to shift the rest by one. A strip of 6 is stored as 7.
            if ((length - best.firstLength) & 1)
                m_StripVertices.Append(vertices[0]), ++length;
        }
    }
    // Runs to the track's own length, since a repeated vertex is already appended and counted in
    // the stored length.
    for (uint32_t i = 0; i < best.length; ++i)
        m_StripVertices.Append(vertices[i]);
    m_StripLengths.Append(length);
    return triangleCount;
}

void TriangleStripBuilder::JoinStrips(const uint32_t* lengths, const uint32_t* vertices, uint32_t stripCount)
{
    m_JoinedLength = 0;
    m_JoinedVertices.Clear();
    const uint32_t* strip = vertices;
    for (uint32_t s = 0; s < stripCount; ++s)
    {
        uint32_t length = lengths[s];
        const uint32_t* begin = strip;
        if (s > 0)
        {
            const bool oddBefore = (m_JoinedLength & 1) != 0;
            // Reads the previous strip's last vertex, which relies on the strips lying back to
            // back.
            m_JoinedVertices.Append(begin[-1]);
            m_JoinedVertices.Append(begin[0]);
            m_JoinedLength += 2;
            // Each strip's first triangle must land on an even position.
            if (oddBefore)
            {
                // Dropping a repeated opening vertex or adding another both shift the rest by one.
                // After 0 1 2, the strip 3 4 5 gives 0 1 2 2 3 3 3 4 5, with its triangle starting
                // at position 6.
                if (length >= 2 && begin[0] == begin[1])
                    ++begin, --length;
                else
                    m_JoinedVertices.Append(begin[0]), ++m_JoinedLength;
            }
        }
        for (uint32_t i = 0; i < length; ++i)
            m_JoinedVertices.Append(begin[i]);
        m_JoinedLength += length;
        // Advances by the stored length, because a dropped vertex still occupies the source.
        strip += lengths[s];
    }
}

bool TriangleStripBuilder::Compute(TriangleStripResult& result)
{
    if (!m_HasAdjacency)
        return false;
    const uint32_t triangleCount = (uint32_t)m_Adjacency.triangles.size();
    m_StripLengths.Clear();
    m_StripVertices.Clear();
    m_StripCount = 0;
    m_Tags.assign(triangleCount, 0);

    m_Connections.resize(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        int count = 0;
        for (uint32_t link : m_Adjacency.triangles[t].links)
            count += link != TriangleAdjacency::kNoLink;
        m_Connections[t] = count;
    }
    m_Sorter.Reset();
    // Triangles with few neighbours go first, before strips through better connected ones use up
    // those neighbours.
    const uint32_t* order = m_Sorter.Sort(m_Connections.data(), triangleCount, true);

    // TrackStrip checks no bounds. An attempt takes a triangle at most once, so n triangles need
    // at most n + 2 vertices. The two arrays grow together, so testing one is enough.
    for (Track* track : {&m_Current, &m_Best})
        if (track->triangles.size() < (size_t)triangleCount + 2)
        {
            track->vertices.resize((size_t)triangleCount + 5);
            track->triangles.resize((size_t)triangleCount + 2);
        }
    uint32_t stripped = 0;
    for (uint32_t i = 0; i < triangleCount && stripped < triangleCount; ++i)
    {
        const uint32_t start = order[i];
        if (m_Tags[start] != 0)
            continue;
        stripped += BuildBestStrip(start);
        ++m_StripCount;
    }

    const uint32_t* lengths = m_StripLengths.Collapse();
    const uint32_t* vertices = m_StripVertices.Collapse();
    JoinStrips(lengths, vertices, m_StripCount);
    // An empty mesh also reports one strip, of length 0.
    result.stripCount = 1;
    result.lengths = &m_JoinedLength;
    result.vertices = m_JoinedVertices.Collapse();
    return true;
}
