// The sliced path search (init, one update of 65535 iterations, finalize)
// against PlainTileAStar, a plain A* over the same tile arrays: the same link
// walk, portal points with the 0.05-0.95 clamp, area costs and 0.999 heuristic
// to the closest point, but with a dense node array and its own heap. The mesh
// is 8 x 8 tiles of 64 unit quads each (4,096 polygons from the tile writer),
// with a wall through every tile broken by one gap so that paths bend; 200
// fixed start and end pairs. Reports the ratio of the medians (to hold: at
// most 1.3) and the allocations per 200 searches (to hold: 0).
#include "bench/support/RuntimeAgainstPlain.h"
#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshGeometry.h"
#include "runtime/navigation/core/NavMeshQuery.h"
#include "testing/NavMeshTileWriter.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstring>
#include <random>
#include <vector>

namespace
{
const int kTiles = 8;
const int kColumns = 9, kRows = 8; // cells per tile; 8 of the 72 are blocked
const int kPairs = 200;
const int kMaxPath = 512;

int GapRow(int tx, int ty) { return (tx * 3 + ty * 5) % kRows; }
bool Blocked(int tx, int ty, int c, int r)
{
    const int gap = GapRow(tx, ty);
    return (c == 4 && r != gap) || (c == 7 && r == (gap + 4) % kRows);
}

struct Pair
{
    dtPolyRef start, end;
    float startPos[3], endPos[3];
};

struct Scene
{
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<Pair> pairs;

    Scene()
    {
        mesh = dtAllocNavMesh();
        dtNavMeshParams params = {{0, 0, 0}, (float)kColumns, (float)kRows, kTiles * kTiles, 64};
        mesh->init(&params, kTiles * kTiles);
        for (int ty = 0; ty < kTiles; ++ty)
            for (int tx = 0; tx < kTiles; ++tx)
            {
                NavMeshTileWriter tile;
                tile.x = tx;
                tile.y = ty;
                tile.bmin = {(float)(kColumns * tx), -1, (float)(kRows * ty)};
                tile.bmax = {(float)(kColumns * (tx + 1)), 1, (float)(kRows * (ty + 1))};
                tile.bvTree = true;
                tile.AddQuadGrid(kColumns, kRows, 0.0f, [&](int c, int r) { return Blocked(tx, ty, c, r); });
                const std::string blob = tile.Build();
                uint8_t* copy = static_cast<uint8_t*>(dtAlloc(blob.size()));
                memcpy(copy, blob.data(), blob.size());
                mesh->AddNavMeshTile(copy, (int)blob.size(), DT_TILE_FREE_DATA, 0, nullptr);
            }
        query = dtAllocNavMeshQuery(mesh, 4096);
        std::mt19937 random(11);
        const float extents[3] = {0.4f, 1, 0.4f};
        while ((int)pairs.size() < kPairs)
        {
            Pair pair;
            float* ends[2] = {pair.startPos, pair.endPos};
            dtPolyRef* refs[2] = {&pair.start, &pair.end};
            for (int k = 0; k < 2; ++k)
            {
                ends[k][0] = 0.5f + (float)(random() % (kColumns * kTiles));
                ends[k][1] = 0;
                ends[k][2] = 0.5f + (float)(random() % (kRows * kTiles));
                float nearest[3];
                query->findNearestPoly(ends[k], extents, &filter, refs[k], nearest);
            }
            if (pair.start && pair.end && pair.start != pair.end)
                pairs.push_back(pair);
        }
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// A* over the tile arrays with a dense node per polygon and an indexed heap.
class PlainTileAStar
{
public:
    explicit PlainTileAStar(const dtNavMesh& mesh) : m_Mesh(mesh)
    {
        m_PolyBits = mesh.getPolyBits();
        m_Nodes.resize((size_t)mesh.getMaxTiles() << m_PolyBits);
        m_Heap.reserve(m_Nodes.size());
    }

    int Find(const Pair& pair, const dtQueryFilter& filter, dtPolyRef* path, int maxPath)
    {
        ++m_Generation;
        m_Heap.clear();
        Node& start = Touch(pair.start);
        dtVcopy(start.pos, pair.startPos);
        start.cost = 0;
        float closest[3];
        ClosestPoint(pair.start, pair.endPos, closest);
        start.total = dtVdist(pair.endPos, closest) * 0.999f;
        start.parent = -1;
        Push(Index(pair.start));
        int best = Index(pair.start);
        float bestHeuristic = start.total;
        while (!m_Heap.empty())
        {
            const int current = Pop();
            Node& node = m_Nodes[(size_t)current];
            node.state = kClosed;
            const dtPolyRef ref = node.ref;
            if (ref == pair.end)
            {
                best = current;
                break;
            }
            const dtMeshTile* tile;
            const dtPoly* poly;
            m_Mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
            const dtPolyRef parentRef = node.parent >= 0 ? m_Nodes[(size_t)node.parent].ref : 0;
            const float cost = filter.getAreaCost(poly->getArea());
            for (uint32_t i = poly->firstLink; i != kDtNullLink; i = tile->links[i].next)
            {
                const dtLink& link = tile->links[i];
                const dtPolyRef next = link.ref;
                if (next == parentRef)
                    continue;
                const dtMeshTile* nextTile;
                const dtPoly* nextPoly;
                m_Mesh.getTileAndPolyByRefUnsafe(next, &nextTile, &nextPoly);
                if ((nextPoly->flags & filter.getIncludeFlags()) == 0)
                    continue;
                Node& neighbour = Touch(next);
                if (neighbour.state == kNew)
                {
                    float left[3], right[3];
                    Portal(tile, poly, link, left, right);
                    float seg[3], rel[3];
                    dtVsub(seg, right, left);
                    const float lengthSqr = dtVdot(seg, seg);
                    if (lengthSqr <= 0.0001f)
                        dtVcopy(neighbour.pos, left);
                    else
                    {
                        dtVsub(rel, node.pos, left);
                        dtVmad(neighbour.pos, left, seg, dtClamp(dtVdot(rel, seg) / lengthSqr, 0.05f, 0.95f));
                    }
                }
                float g = node.cost + dtVdist(neighbour.pos, node.pos) * cost;
                float h = 0;
                if (next == pair.end)
                    g += dtVdist(pair.endPos, neighbour.pos) * filter.getAreaCost(nextPoly->getArea());
                else
                {
                    ClosestPoint(next, pair.endPos, closest);
                    h = dtVdist(pair.endPos, closest) * 0.999f;
                }
                const int index = Index(next);
                if (h < bestHeuristic)
                {
                    bestHeuristic = h;
                    best = index;
                }
                const float total = g + h;
                if (neighbour.state != kNew && total >= neighbour.total)
                    continue;
                const bool wasOpen = neighbour.state == kOpen;
                neighbour.parent = current;
                neighbour.cost = g;
                neighbour.total = total;
                if (wasOpen)
                    Up(neighbour.heapSlot);
                else
                {
                    neighbour.state = kOpen;
                    Push(index);
                }
            }
        }
        int count = 0;
        for (int i = best; i >= 0; i = m_Nodes[(size_t)i].parent)
            ++count;
        const int n = count < maxPath ? count : maxPath;
        int k = count;
        for (int i = best; i >= 0; i = m_Nodes[(size_t)i].parent)
            if (--k < n)
                path[k] = m_Nodes[(size_t)i].ref;
        return n;
    }

private:
    enum State : uint8_t { kNew, kOpen, kClosed };
    struct Node
    {
        float pos[3];
        float cost, total;
        int parent;
        int heapSlot;
        dtPolyRef ref;
        uint32_t generation;
        State state;
    };

    int Index(dtPolyRef ref) const
    {
        return (int)((m_Mesh.decodePolyIdTile(ref) << m_PolyBits) | m_Mesh.decodePolyIdPoly(ref));
    }
    Node& Touch(dtPolyRef ref)
    {
        Node& node = m_Nodes[(size_t)Index(ref)];
        if (node.generation != m_Generation)
        {
            node.generation = m_Generation;
            node.state = kNew;
            node.ref = ref;
        }
        return node;
    }
    void Portal(const dtMeshTile* tile, const dtPoly* poly, const dtLink& link, float* left, float* right) const
    {
        const float* va = &tile->verts[poly->verts[link.edge] * 3];
        const float* vb = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
        dtVcopy(left, va);
        dtVcopy(right, vb);
        if (link.side != 0xff && !(link.bmin == 0 && link.bmax == 255))
        {
            dtVlerp(left, va, vb, std::max(link.bmin * (1.0f / 255.0f), 0.0f));
            dtVlerp(right, va, vb, std::min(link.bmax * (1.0f / 255.0f), 1.0f));
        }
    }
    void ClosestPoint(dtPolyRef ref, const float* pos, float* closest) const
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        m_Mesh.getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        float verts[kDtMaxVertsPerPoly * 3], ed[kDtMaxVertsPerPoly], et[kDtMaxVertsPerPoly];
        const int nv = poly->vertCount;
        for (int i = 0; i < nv; ++i)
            dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
        dtVcopy(closest, pos);
        if (!distancePtPolyEdgesSqr(pos, verts, nv, ed, et))
        {
            int imin = 0;
            for (int i = 1; i < nv; ++i)
                if (ed[i] < ed[imin])
                    imin = i;
            dtVlerp(closest, &verts[imin * 3], &verts[((imin + 1) % nv) * 3], et[imin]);
        }
        const dtPolyDetail& pd = tile->detailMeshes[poly - tile->polys];
        for (int j = 0; j < pd.triCount; ++j)
        {
            const uint16_t* t = &tile->detailTris[(pd.triBase + j) * 4];
            float h;
            if (closestHeightPointTriangle(closest, &verts[t[0] * 3], &verts[t[1] * 3], &verts[t[2] * 3], h))
            {
                closest[1] = h;
                break;
            }
        }
    }
    void Push(int index)
    {
        m_Heap.push_back(index);
        m_Nodes[(size_t)index].heapSlot = (int)m_Heap.size() - 1;
        Up((int)m_Heap.size() - 1);
    }
    void Place(int slot, int index)
    {
        m_Heap[(size_t)slot] = index;
        m_Nodes[(size_t)index].heapSlot = slot;
    }
    void Up(int slot)
    {
        const int index = m_Heap[(size_t)slot];
        const float total = m_Nodes[(size_t)index].total;
        while (slot > 0)
        {
            const int parent = (slot - 1) / 2;
            if (m_Nodes[(size_t)m_Heap[(size_t)parent]].total <= total)
                break;
            Place(slot, m_Heap[(size_t)parent]);
            slot = parent;
        }
        Place(slot, index);
    }
    // The hole goes down to a leaf and the last entry rises from there, as in
    // the engine's open list, so that ties between equal totals break alike.
    int Pop()
    {
        const int top = m_Heap[0];
        const int last = m_Heap.back();
        m_Heap.pop_back();
        const int size = (int)m_Heap.size();
        if (size > 0)
        {
            int slot = 0;
            for (int child = 1; child < size; child = slot * 2 + 1)
            {
                if (child + 1 < size && m_Nodes[(size_t)m_Heap[(size_t)child]].total > m_Nodes[(size_t)m_Heap[(size_t)child + 1]].total)
                    ++child;
                Place(slot, m_Heap[(size_t)child]);
                slot = child;
            }
            Place(slot, last);
            Up(slot);
        }
        return top;
    }

    const dtNavMesh& m_Mesh;
    uint32_t m_PolyBits;
    std::vector<Node> m_Nodes;
    std::vector<int> m_Heap;
    uint32_t m_Generation = 0;
};

int EngineFind(Scene& scene, const Pair& pair, dtPolyRef* path)
{
    scene.query->initSlicedFindPath(pair.start, pair.end, pair.startPos, pair.endPos, &scene.filter);
    scene.query->updateSlicedFindPath(65535, nullptr);
    int count = 0;
    scene.query->finalizeSlicedFindPath(path, &count, kMaxPath);
    return count;
}

void BM_SlicedPathSearch(benchmark::State& state)
{
    Scene& scene = TheScene();
    PlainTileAStar plain(*scene.mesh);
    std::vector<dtPolyRef> enginePath(kMaxPath), plainPath(kMaxPath);
    // Both must find the same polygon paths, or the timing compares nothing.
    long polygons = 0;
    for (const Pair& pair : scene.pairs)
    {
        const int a = EngineFind(scene, pair, enginePath.data());
        const int b = plain.Find(pair, scene.filter, plainPath.data(), kMaxPath);
        polygons += a;
        if (a != b || !std::equal(enginePath.begin(), enginePath.begin() + a, plainPath.begin()))
        {
            state.SkipWithError("the engine and the plain search found different paths");
            return;
        }
    }
    ReportInTurn(
        state,
        [&] {
            for (const Pair& pair : scene.pairs)
                benchmark::DoNotOptimize(EngineFind(scene, pair, enginePath.data()));
        },
        [&] {
            for (const Pair& pair : scene.pairs)
                benchmark::DoNotOptimize(plain.Find(pair, scene.filter, plainPath.data(), kMaxPath));
        });
    state.counters["path polygons"] = (double)polygons / kPairs;
}
BENCHMARK(BM_SlicedPathSearch)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
} // namespace
