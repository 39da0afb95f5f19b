// The tile and tile-set writer, from the stored layout alone.
#include "tools/writers/NavMeshTileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
// Serialises navigation mesh tiles, and sets of them, into byte strings, low byte first whatever
// the host's order. A tile's Build merges the polygons' vertices, appends each connection as a
// two-vertex polygon, and works out edge neighbours, detail triangles and an optional box tree.
// Only then does it write, since the header opens with the counts of all the blocks behind it. The
// blocks carry no markers of their own, so their order and sizes must agree with those counts. The
// set writer puts a header and length-prefixed records around finished tiles.
void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((char)((v >> (8 * i)) & 0xff));
}
void PutI32(std::string& out, int32_t v) { Put32(out, (uint32_t)v); }
void Put16(std::string& out, uint16_t v)
{
    out.push_back((char)(v & 0xff));
    out.push_back((char)(v >> 8));
}
void Put8(std::string& out, uint8_t v) { out.push_back((char)v); }
void PutF(std::string& out, float f)
{
    // Copies the float's bits unchanged: 1.0f is 0x3f800000 and is written as 00 00 80 3f.
    uint32_t v;
    memcpy(&v, &f, 4);
    Put32(out, v);
}

// A ground polygon's box in quantised units from the tile's lower corner, and the polygon's index.
struct BVItem
{
    uint16_t bmin[3], bmax[3];
    int32_t poly;
};

// In a leaf, i is the polygon's index. In an inner node it is minus the number of nodes in its
// subtree, itself included, which is how far to step to pass over the subtree.
struct BVNodeOut
{
    uint16_t bmin[3], bmax[3];
    int32_t i;
};

// Builds the subtree for items [imin, imax), which must not be empty, and appends it with each
// parent ahead of its children. The items are reordered on the way.
void Subdivide(std::vector<BVItem>& items, int imin, int imax, std::vector<BVNodeOut>& nodes)
{
    const size_t icur = nodes.size();
    // The slot is taken before the children are added but filled by index afterwards, since the
    // recursion can reallocate the vector and would invalidate a reference.
    nodes.push_back(BVNodeOut{});
    BVNodeOut node;
    for (int k = 0; k < 3; ++k)
    {
        node.bmin[k] = items[(size_t)imin].bmin[k];
        node.bmax[k] = items[(size_t)imin].bmax[k];
    }
    for (int i = imin + 1; i < imax; ++i)
        for (int k = 0; k < 3; ++k)
        {
            node.bmin[k] = std::min(node.bmin[k], items[(size_t)i].bmin[k]);
            node.bmax[k] = std::max(node.bmax[k], items[(size_t)i].bmax[k]);
        }
    if (imax - imin == 1)
    {
        node.i = items[(size_t)imin].poly;
        nodes[icur] = node;
        return;
    }
    int axis = 0;
    // Splits along the longest side of the box; on a tie the lower axis stays.
    for (int k = 1; k < 3; ++k)
        if (node.bmax[k] - node.bmin[k] > node.bmax[axis] - node.bmin[axis])
            axis = k;
    std::sort(items.begin() + imin, items.begin() + imax,
              [axis](const BVItem& a, const BVItem& b) { return a.bmin[axis] < b.bmin[axis]; });
    // With two or more items both halves are non-empty, so the recursion ends: three items split
    // into one and two.
    const int isplit = imin + (imax - imin) / 2;
    Subdivide(items, imin, isplit, nodes);
    Subdivide(items, isplit, imax, nodes);
    // Three polygons make five nodes, so the root stores -5.
    node.i = -(int32_t)(nodes.size() - icur);
    nodes[icur] = node;
}

// Lower bounds round down and upper bounds up, so the quantised box never shrinks inside the real
// one: at a factor of 10, 1.23 becomes 12 or 13. Results are clamped to the 16-bit range.
uint16_t Quantise(float v, float q, bool up)
{
    const float f = up ? std::ceil(v * q) : std::floor(v * q);
    return (uint16_t)std::max(0.0f, std::min(65535.0f, f));
}
} // namespace

std::string NavMeshTileWriter::Build() const
{
    // Shared vertices by exact position; connection end points stay apart,
    // since loading moves them onto their landing points.
    std::vector<Point> verts;
    // Points merge only when all coordinates are exactly equal. This matters beyond size, since
    // neighbours are found by comparing vertex indices.
    std::map<Point, uint16_t> index;
    std::vector<std::vector<uint16_t>> polyVerts;
    for (const Polygon& polygon : polygons)
    {
        std::vector<uint16_t> ids;
        for (const Point& p : polygon.verts)
        {
            auto found = index.find(p);
            if (found == index.end())
            {
                found = index.emplace(p, (uint16_t)verts.size()).first;
                verts.push_back(p);
            }
            ids.push_back(found->second);
        }
        polyVerts.push_back(ids);
    }
    const int groundCount = (int)polygons.size();
    for (const Connection& c : connections)
    {
        // The two indices are taken before the points are added, so they name the start and then
        // the end.
        polyVerts.push_back({(uint16_t)verts.size(), (uint16_t)(verts.size() + 1)});
        verts.push_back(c.start);
        verts.push_back(c.end);
    }
    const int polyCount = (int)polyVerts.size();

    std::vector<std::array<uint16_t, 6>> neis((size_t)polyCount);
    int internalEdges = 0, borderEdges = 0;
    for (int i = 0; i < groundCount; ++i)
    {
        neis[(size_t)i].fill(0);
        const std::vector<uint16_t>& pv = polyVerts[(size_t)i];
        const int n = (int)pv.size();
        for (int j = 0; j < n; ++j)
        {
            // A neighbour wound the same way runs along the shared edge in the opposite direction,
            // so b followed by a is what is searched for.
            const uint16_t a = pv[(size_t)j], b = pv[(size_t)((j + 1) % n)];
            for (int o = 0; o < groundCount && neis[(size_t)i][(size_t)j] == 0; ++o)
            {
                if (o == i)
                    continue;
                const std::vector<uint16_t>& ov = polyVerts[(size_t)o];
                for (size_t k = 0; k < ov.size(); ++k)
                    if (ov[k] == b && ov[(k + 1) % ov.size()] == a)
                        neis[(size_t)i][(size_t)j] = (uint16_t)(o + 1);
            }
            if (neis[(size_t)i][(size_t)j] != 0)
            {
                ++internalEdges;
                continue;
            }
            const Point& va = verts[a];
            const Point& vb = verts[b];
            int dir = -1;
            // An edge lies on the tile's border only if both ends equal the bound exactly. The
            // high bit tells a border side from a neighbour number: the upper z side is stored as
            // 0x8002.
            if (va[0] == bmax[0] && vb[0] == bmax[0])
                dir = 0;
            else if (va[2] == bmax[2] && vb[2] == bmax[2])
                dir = 2;
            else if (va[0] == bmin[0] && vb[0] == bmin[0])
                dir = 4;
            else if (va[2] == bmin[2] && vb[2] == bmin[2])
                dir = 6;
            if (dir >= 0)
            {
                neis[(size_t)i][(size_t)j] = (uint16_t)(0x8000 | dir);
                ++borderEdges;
            }
        }
    }
    for (int i = groundCount; i < polyCount; ++i)
        neis[(size_t)i].fill(0);
    // A shared edge was counted from both of its polygons. Two polygons sharing one edge, with two
    // border edges, one connection and no spare links, get 2 + 8 + 4 = 14.
    const int maxLinkCount = internalEdges + borderEdges * 4 + (int)connections.size() * 4 + spareLinks;

    std::string detailMeshes, detailTris;
    int detailMeshCount = 0, detailTriCount = 0;
    if (!heightMesh)
        for (int i = 0; i < groundCount; ++i)
        {
            const int n = (int)polyVerts[(size_t)i].size();
            Put32(detailMeshes, 0);
            Put32(detailMeshes, (uint32_t)detailTriCount);
            Put16(detailMeshes, 0);
            Put16(detailMeshes, (uint16_t)(n - 2));
            // Fans the polygon out from its corner 0, giving n - 2 triangles: a quad yields (0, 1,
            // 2) and (0, 2, 3). This relies on ground polygons being convex.
            for (int k = 1; k + 1 < n; ++k)
            {
                Put16(detailTris, 0);
                Put16(detailTris, (uint16_t)k);
                Put16(detailTris, (uint16_t)(k + 1));
                Put16(detailTris, 0);
            }
            detailTriCount += n - 2;
            ++detailMeshCount;
        }

    std::vector<BVNodeOut> nodes;
    // Subdivide reads its first item unconditionally, so a tile with connections only must not
    // reach it.
    if (bvTree && groundCount > 0)
    {
        std::vector<BVItem> items;
        for (int i = 0; i < groundCount; ++i)
        {
            BVItem item;
            item.poly = i;
            for (int k = 0; k < 3; ++k)
            {
                float lo = verts[polyVerts[(size_t)i][0]][(size_t)k], hi = lo;
                for (uint16_t v : polyVerts[(size_t)i])
                {
                    lo = std::min(lo, verts[v][(size_t)k]);
                    hi = std::max(hi, verts[v][(size_t)k]);
                }
                item.bmin[k] = Quantise(lo - bmin[(size_t)k], bvQuantFactor, false);
                item.bmax[k] = Quantise(hi - bmin[(size_t)k], bvQuantFactor, true);
            }
            items.push_back(item);
        }
        Subdivide(items, 0, (int)items.size(), nodes);
    }

    // The header's fields are positional, so a field added or moved here shifts all that follows.
    std::string out;
    PutI32(out, 0x444E4156);
    PutI32(out, 13);
    PutI32(out, x);
    PutI32(out, y);
    PutI32(out, layer);
    Put32(out, userValue);
    PutI32(out, polyCount);
    PutI32(out, (int32_t)verts.size());
    PutI32(out, maxLinkCount);
    PutI32(out, detailMeshCount);
    PutI32(out, 0);
    PutI32(out, detailTriCount);
    PutI32(out, (int32_t)nodes.size());
    PutI32(out, (int32_t)connections.size());
    PutI32(out, groundCount);
    Put8(out, heightMesh ? 1 : 0);
    Put8(out, 0), Put8(out, 0), Put8(out, 0);
    PutF(out, walkableHeight);
    PutF(out, walkableRadius);
    PutF(out, walkableClimb);
    for (float v : bmin)
        PutF(out, v);
    for (float v : bmax)
        PutF(out, v);
    PutF(out, bvQuantFactor);

    for (const Point& p : verts)
        for (float v : p)
            PutF(out, v);
    for (int i = 0; i < polyCount; ++i)
    {
        const bool ground = i < groundCount;
        const std::vector<uint16_t>& pv = polyVerts[(size_t)i];
        Put32(out, 0xffffffffu);
        // Unused vertex slots are zero, except that a connection, which uses only two, carries its
        // linkType in the last.
        for (size_t k = 0; k < 6; ++k)
            Put16(out, k < pv.size() ? pv[k] : (!ground && k == 5 ? connections[(size_t)(i - groundCount)].linkType : 0));
        for (size_t k = 0; k < 6; ++k)
            Put16(out, neis[(size_t)i][k]);
        const uint8_t area = ground ? polygons[(size_t)i].area : connections[(size_t)(i - groundCount)].area;
        // Flags given for a ground polygon win when non-zero; otherwise the area picks a single
        // bit, so area 3 gives 8. Connections take the area's bit in every case.
        const uint32_t flags = ground && polygons[(size_t)i].flags ? polygons[(size_t)i].flags : 1u << area;
        Put32(out, flags);
        Put8(out, (uint8_t)pv.size());
        // The low six bits hold the area and 0x40 marks a connection, so a connection of area 2 is
        // stored as 0x42.
        Put8(out, (uint8_t)((area & 0x3f) | (ground ? 0 : 0x40)));
        Put8(out, 0), Put8(out, 0);
    }
    // Links are only given room, 12 zero bytes each: 14 links take 168 bytes. The detail blocks
    // start right after them.
    out.append((size_t)maxLinkCount * 12, '\0');
    out += detailMeshes;
    out += detailTris;
    for (const BVNodeOut& node : nodes)
    {
        for (uint16_t v : node.bmin)
            Put16(out, v);
        for (uint16_t v : node.bmax)
            Put16(out, v);
        PutI32(out, node.i);
    }
    for (size_t i = 0; i < connections.size(); ++i)
    {
        const Connection& c = connections[i];
        for (float v : c.start)
            PutF(out, v);
        for (float v : c.end)
            PutF(out, v);
        PutF(out, c.radius);
        PutF(out, c.costOverride);
        // Connection polygons follow the ground ones, so with 10 ground polygons the first
        // connection is polygon 10.
        Put16(out, (uint16_t)(groundCount + (int)i));
        Put8(out, c.bidirectional ? 1 : 0);
        Put8(out, c.side);
        Put32(out, c.userId);
    }
    return out;
}

std::string NavMeshSetWriter::Build() const
{
    std::string out;
    PutI32(out, 0x4D534554);
    PutI32(out, 1);
    PutI32(out, (int32_t)records.size());
    for (float v : orig)
        PutF(out, v);
    PutF(out, tileWidth);
    PutF(out, tileHeight);
    PutI32(out, maxTiles);
    PutI32(out, maxPolys);
    for (const Record& record : records)
    {
        Put32(out, record.tileRef);
        // The length goes ahead of the blob so that a reader can find the next record. The blob is
        // appended by its size, so zero bytes inside it survive.
        PutI32(out, (int32_t)record.blob.size());
        out += record.blob;
    }
    return out;
}
