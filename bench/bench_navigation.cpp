// The sliced path search (init, one update of 65535 iterations, finalize)
// against PlainTileAStar, a plain A* over the same tile arrays: the same link
// walk, portal points with the 0.05-0.95 clamp, area costs and 0.999 heuristic
// to the closest point, but with a dense node array and its own heap. The mesh
// is 8 x 8 tiles of 64 unit quads each (4,096 polygons from the tile writer),
// with a wall through every tile broken by one gap so that paths bend; 200
// fixed start and end pairs. Reports the ratio of the medians (to hold: at
// most 1.3) and the allocations per 200 searches (to hold: 0).
//
// The scene path query: the mesh asset's CalculatePolygonPath and
// CalculatePathCorners over the same tiles stored as one tile set, against
// the same nearest-polygon look-ups followed by PlainTileAStar and
// PlainFunnel, a plain funnel loop over the same portal points with the same
// tolerances. Same ratio and allocation targets.
//
// The crowd update: 100 and 500 agents on the same mesh walking to fixed far
// targets with avoidance set 4, dtCrowd::update without workers against
// PlainCrowdLoop, the same crowd's kernels (grid, neighbours, walls, corners,
// steering, sampled avoidance, integration, collisions, corridor moves) run one
// after another over all agents with no slices, job groups or profiler. Two
// crowds of the same agents take the two sides and stay in step. Target: at
// most 1.15, and no allocation per update after the warm-up. With 1 and
// min(3, cores - 1) workers the update's ratio is reported (no target) against
// the same kernels over the update's slices on as many raw threads besides the
// calling one, with a barrier after each batch and no job scheduler.
//
// The carving step: 500 carving obstacles standing still over a mesh of the
// same tiles of its own, carved once before timing. NavMeshCarving::Update
// (the scene mesh's look-up through the scene settings and the change test of
// every record) against PlainObstacleScan, a loop over the same 500 records
// doing the obstacles' change test. Target: at most 1.2, no allocation per
// frame.
#include "bench/support/BenchScene.h"
#include "bench/support/RuntimeAgainstPlain.h"
#include "runtime/jobs/JobScheduler.h"
#include "runtime/navigation/NavMeshAsset.h"
#include "runtime/navigation/NavMeshCarving.h"
#include "runtime/navigation/NavMeshManager.h"
#include "runtime/navigation/NavMeshObstacle.h"
#include "runtime/navigation/NavMeshSettings.h"
#include "runtime/navigation/NavigationModule.h"
#include "runtime/navigation/core/Crowd.h"
#include "runtime/navigation/core/NavMesh.h"
#include "runtime/navigation/core/NavMeshAlloc.h"
#include "runtime/navigation/core/NavMeshGeometry.h"
#include "runtime/navigation/core/NavMeshQuery.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GameManager.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/NamedObject.h"
#include "tools/writers/NavMeshTileWriter.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstring>
#include <algorithm>
#include <barrier>
#include <random>
#include <string>
#include <thread>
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

std::string TileBlob(int tx, int ty)
{
    NavMeshTileWriter tile;
    tile.x = tx;
    tile.y = ty;
    tile.bmin = {(float)(kColumns * tx), -1, (float)(kRows * ty)};
    tile.bmax = {(float)(kColumns * (tx + 1)), 1, (float)(kRows * (ty + 1))};
    tile.bvTree = true;
    tile.AddQuadGrid(kColumns, kRows, 0.0f, [&](int c, int r) { return Blocked(tx, ty, c, r); });
    return tile.Build();
}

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
                const std::string blob = TileBlob(tx, ty);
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

const int kMaxCorners = 256;
const float kSamePointSqr = 3.7252903e-9f;
const float kFirstPortalSkipSqr = 1.0000001e-6f;

// The engine side: a NavMesh asset over the same tiles stored as one set.
std::string TileSetBlob()
{
    NavMeshSetWriter set;
    set.tileWidth = (float)kColumns;
    set.tileHeight = (float)kRows;
    set.maxTiles = kTiles * kTiles;
    set.maxPolys = 64;
    for (int ty = 0; ty < kTiles; ++ty)
        for (int tx = 0; tx < kTiles; ++tx)
            set.records.push_back({(1u << 12) | ((uint32_t)(ty * kTiles + tx) << 6), TileBlob(tx, ty)});
    return set.Build();
}

NavMesh& TheAsset()
{
    static NavMesh* asset = [] {
        Object::InitializeRegistry();
        RegisterSceneClasses();
        RegisterGlobalGameManagerClassCallbacks();
        RegisterClass_NamedObject();
        RegisterNavigationClassCallbacks(nullptr);
        FinishBenchClassSetUp();
        GlobalManagerTable::SetupClassIDs();
        const std::string blob = TileSetBlob();
        NavMesh* made = static_cast<NavMesh*>(Object::CreateByClassID(kClassNavMesh, 0, kMemBaseObject, 0));
        made->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
        made->Create();
        return made;
    }();
    return *asset;
}

inline float PlainTriArea2D(const float* a, const float* b, const float* c)
{
    return (c[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (c[2] - a[2]);
}
inline bool PlainSame(const float* a, const float* b) { return dtVdistSqr(a, b) < kSamePointSqr; }

// The funnel over the polygon path's portals (the shared edge, or its
// linked part across a tile border), corners appended as they turn.
int PlainFunnel(const dtNavMesh& mesh, const float* start, const float* end, const dtPolyRef* path, int n,
                float* corners, int maxCorners)
{
    int count = 0;
    auto append = [&](const float* p) {
        if (count < maxCorners)
            dtVcopy(&corners[3 * count++], p);
    };
    append(start);
    float apex[3], left[3], right[3];
    dtVcopy(apex, start);
    dtVcopy(left, start);
    dtVcopy(right, start);
    int apexIndex = 0, leftIndex = 0, rightIndex = 0;
    for (int i = 0; i < n && n >= 2; ++i)
    {
        float pl[3], pr[3];
        if (i + 1 < n)
        {
            const dtMeshTile* tile;
            const dtPoly* poly;
            mesh.getTileAndPolyByRefUnsafe(path[i], &tile, &poly);
            uint32_t k = poly->firstLink;
            while (k != kDtNullLink && tile->links[k].ref != path[i + 1])
                k = tile->links[k].next;
            const dtLink& link = tile->links[k];
            const float* va = &tile->verts[poly->verts[link.edge] * 3];
            const float* vb = &tile->verts[poly->verts[(link.edge + 1) % poly->vertCount] * 3];
            dtVcopy(pl, va);
            dtVcopy(pr, vb);
            if (link.side != 0xff && !(link.bmin == 0 && link.bmax == 255))
            {
                dtVlerp(pl, va, vb, link.bmin * (1.0f / 255.0f));
                dtVlerp(pr, va, vb, link.bmax * (1.0f / 255.0f));
            }
            float t;
            if (i == 0 && distancePtSegSqr2D(apex, pl, pr, t) < kFirstPortalSkipSqr)
                continue;
        }
        else
        {
            dtVcopy(pl, end);
            dtVcopy(pr, end);
        }
        if (PlainTriArea2D(apex, right, pr) <= 0.0f)
        {
            if (PlainSame(apex, right) || PlainTriArea2D(apex, left, pr) > 0.0f)
            {
                dtVcopy(right, pr);
                rightIndex = i;
            }
            else
            {
                if (!PlainSame(left, &corners[3 * (count - 1)]))
                    append(left);
                dtVcopy(apex, left);
                apexIndex = leftIndex;
                dtVcopy(right, apex);
                rightIndex = apexIndex;
                i = apexIndex;
                continue;
            }
        }
        if (PlainTriArea2D(apex, left, pl) >= 0.0f)
        {
            if (PlainSame(apex, left) || PlainTriArea2D(apex, right, pl) < 0.0f)
            {
                dtVcopy(left, pl);
                leftIndex = i;
            }
            else
            {
                if (!PlainSame(right, &corners[3 * (count - 1)]))
                    append(right);
                dtVcopy(apex, right);
                apexIndex = rightIndex;
                dtVcopy(left, apex);
                leftIndex = apexIndex;
                i = apexIndex;
                continue;
            }
        }
    }
    if (PlainSame(&corners[3 * (count - 1)], end))
        --count;
    append(end);
    return count;
}

int EngineScenePath(NavMesh& asset, const dtQueryFilter& filter, const Pair& pair, NavMeshPath& path, Vector3f* corners)
{
    const Vector3f start(pair.startPos[0], pair.startPos[1], pair.startPos[2]);
    const Vector3f end(pair.endPos[0], pair.endPos[1], pair.endPos[2]);
    if (asset.CalculatePolygonPath(path, start, end, filter) == 0)
        return 0;
    return asset.CalculatePathCorners(corners, kMaxCorners, path);
}

int PlainScenePath(Scene& scene, PlainTileAStar& plain, const Pair& pair, dtPolyRef* polygons, float* corners)
{
    const float extents[3] = {0.5f, 2.0f, 0.5f};
    Pair snapped;
    scene.query->findNearestPoly(pair.endPos, extents, &scene.filter, &snapped.end, snapped.endPos);
    scene.query->findNearestPoly(pair.startPos, extents, &scene.filter, &snapped.start, snapped.startPos);
    if (snapped.start == 0 || snapped.end == 0)
        return 0;
    const int n = plain.Find(snapped, scene.filter, polygons, NavMeshPath::kMaxPolygons);
    return PlainFunnel(*scene.mesh, snapped.startPos, snapped.endPos, polygons, n, corners, kMaxCorners);
}

void BM_ScenePathQuery(benchmark::State& state)
{
    Scene& scene = TheScene();
    NavMesh& asset = TheAsset();
    if (asset.GetInternalNavMeshQuery() == nullptr)
    {
        state.SkipWithError("the tile set did not build a mesh");
        return;
    }
    PlainTileAStar plain(*scene.mesh);
    NavMeshPath path;
    std::vector<Vector3f> engineCorners(kMaxCorners);
    std::vector<float> plainCorners(3 * kMaxCorners);
    std::vector<dtPolyRef> plainPolygons(NavMeshPath::kMaxPolygons);
    // The asset's query has 2048 search nodes, fewer than the plain A*'s
    // dense array: a pair whose search runs out of them ends in a partial
    // path (its status says so), which the plain search would not give. The
    // query is timed over the pairs that it completes, and both must find the
    // same corners on each, or the timing compares nothing; the counters and
    // the label say how many pairs were timed and how many were left out.
    std::vector<Pair> pairs;
    long corners = 0;
    int partial = 0, invalid = 0;
    for (const Pair& pair : scene.pairs)
    {
        const int a = EngineScenePath(asset, scene.filter, pair, path, engineCorners.data());
        if (path.status != kPathComplete)
        {
            ++(path.status == kPathPartial ? partial : invalid);
            continue;
        }
        const int b = PlainScenePath(scene, plain, pair, plainPolygons.data(), plainCorners.data());
        corners += a;
        bool same = a == b && a > 0;
        for (int i = 0; same && i < a; ++i)
            same = dtVdistSqr(&engineCorners[(size_t)i].x, &plainCorners[3 * (size_t)i]) < 1e-10f;
        if (!same)
        {
            state.SkipWithError("the engine and the plain query found different corners");
            return;
        }
        pairs.push_back(pair);
    }
    ReportInTurn(
        state,
        [&] {
            for (const Pair& pair : pairs)
                benchmark::DoNotOptimize(EngineScenePath(asset, scene.filter, pair, path, engineCorners.data()));
        },
        [&] {
            for (const Pair& pair : pairs)
                benchmark::DoNotOptimize(
                    PlainScenePath(scene, plain, pair, plainPolygons.data(), plainCorners.data()));
        });
    state.counters["pairs"] = (double)pairs.size();
    state.counters["partial pairs"] = (double)partial;
    state.counters["invalid pairs"] = (double)invalid;
    state.counters["corners"] = pairs.empty() ? 0.0 : (double)corners / (double)pairs.size();
    state.SetLabel(std::to_string(pairs.size()) + " of " + std::to_string(scene.pairs.size()) + " pairs timed, " +
                   std::to_string(partial) + " partial and " + std::to_string(invalid) + " invalid left out");
}
BENCHMARK(BM_ScenePathQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
} // namespace

namespace
{
const float kCrowdStep = 1.0f / 60.0f;

// A crowd of n agents on the benchmark's mesh, each sent to a far target.
struct BenchCrowd
{
    dtCrowd crowd;
    explicit BenchCrowd(int n, JobScheduler* scheduler)
    {
        Scene& scene = TheScene();
        crowd.init(n, 100);
        crowd.setNavMesh(scene.mesh, 2.0f);
        crowd.setJobScheduler(scheduler);
        dtObstacleAvoidanceParams set = *crowd.getObstacleAvoidanceParams(0);
        set.adaptiveDivs = 7, set.adaptiveRings = 3, set.adaptiveDepth = 3;
        crowd.setObstacleAvoidanceParams(4, &set);
        dtCrowdAgentParams params;
        params.radius = 0.3f;
        params.maxSpeed = 0.5f;
        params.updateFlags = DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_AUTO_BRAKING;
        params.obstacleAvoidanceType = 4;
        const float extents[3] = {0.5f, 1, 0.5f};
        for (int i = 0; i < n; ++i)
        {
            const Pair& pair = scene.pairs[(size_t)i % scene.pairs.size()];
            const float jitter[3] = {pair.startPos[0] + 0.1f * (float)(i / kPairs), 0, pair.startPos[2]};
            const int a = crowd.addAgent(jitter, &params);
            dtPolyRef ref = 0;
            float nearest[3];
            crowd.getNavMeshQuery()->findNearestPoly(pair.endPos, extents, crowd.getFilter(a), &ref, nearest);
            crowd.requestMoveTarget(a, ref, nearest);
        }
    }
};

// The update's kernels one after another over all agents on one thread.
void PlainCrowdLoop(dtCrowd& crowd, float dt)
{
    if (!crowd.beginUpdate(dt, nullptr))
        return;
    const int n = crowd.getActiveAgentCount();
    dtNavMeshQuery* query = crowd.getJobQuery(0);
    crowd.batchNeighboursAndCorners(0, n, query);
    crowd.triggerOffMeshLinks();
    crowd.snapshotPositions();
    crowd.batchSteering(0, n, dt);
    crowd.batchAvoidance(0, n, crowd.getJobAvoidanceQuery(0));
    crowd.integrateAgents(dt);
    crowd.resolveCollisions();
    crowd.traverseOffMeshLinks(dt);
    crowd.batchFinalMove(0, n, dt, query);
}

// The same kernels on raw threads: the calling thread and `helpers` others
// take the update's slices in turn (slice k on thread k mod (helpers + 1)),
// meeting at a barrier after each batch; the steps between the batches run on
// the calling thread, as in the update.
class PlainCrowdThreads
{
public:
    PlainCrowdThreads(dtCrowd& crowd, int helpers) : m_crowd(crowd), m_threadCount(helpers + 1), m_sync(helpers + 1)
    {
        for (int t = 1; t < m_threadCount; ++t)
            m_threads.emplace_back([this, t] { Serve(t); });
    }
    ~PlainCrowdThreads()
    {
        m_stop = true;
        m_sync.arrive_and_wait();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    PlainCrowdThreads(const PlainCrowdThreads&) = delete;
    PlainCrowdThreads& operator=(const PlainCrowdThreads&) = delete;

    void Step(float dt)
    {
        if (m_threadCount == 1)
        {
            PlainCrowdLoop(m_crowd, dt);
            return;
        }
        if (!m_crowd.beginUpdate(dt, nullptr))
            return;
        m_dt = dt;
        m_slices = dtCrowd::splitJobs(m_crowd.getActiveAgentCount(), m_threadCount - 1, m_count);
        for (int k = 0, start = 0; k < m_slices; start += m_count[k], ++k)
            m_start[k] = start;
        RunBatch(0);
        m_crowd.triggerOffMeshLinks();
        m_crowd.snapshotPositions();
        RunBatch(1);
        RunBatch(2);
        m_crowd.integrateAgents(dt);
        m_crowd.resolveCollisions();
        m_crowd.traverseOffMeshLinks(dt);
        RunBatch(3);
    }

private:
    void RunBatch(int batch)
    {
        m_batch = batch;
        m_sync.arrive_and_wait();
        RunSlices(0);
        m_sync.arrive_and_wait();
    }
    void Serve(int thread)
    {
        for (;;)
        {
            m_sync.arrive_and_wait();
            if (m_stop)
                return;
            RunSlices(thread);
            m_sync.arrive_and_wait();
        }
    }
    void RunSlices(int thread)
    {
        for (int k = thread; k < m_slices; k += m_threadCount)
        {
            const int first = m_start[k], count = m_count[k];
            switch (m_batch)
            {
            case 0: m_crowd.batchNeighboursAndCorners(first, count, m_crowd.getJobQuery(k)); break;
            case 1: m_crowd.batchSteering(first, count, m_dt); break;
            case 2: m_crowd.batchAvoidance(first, count, m_crowd.getJobAvoidanceQuery(k)); break;
            default: m_crowd.batchFinalMove(first, count, m_dt, m_crowd.getJobQuery(k)); break;
            }
        }
    }

    dtCrowd& m_crowd;
    const int m_threadCount;
    std::barrier<> m_sync;
    std::vector<std::thread> m_threads;
    // Written by the calling thread before a barrier, read by the others after.
    bool m_stop = false;
    int m_batch = 0, m_slices = 0;
    float m_dt = 0;
    int m_start[kCrowdMaxJobs] = {}, m_count[kCrowdMaxJobs] = {};
};

void BM_CrowdUpdate(benchmark::State& state)
{
    const int agents = (int)state.range(0), workers = (int)state.range(1);
    JobScheduler scheduler(workers, 16, -1);
    BenchCrowd engine(agents, &scheduler), plain(agents, &scheduler);
    // Without workers the plain side is the one straight loop; with them,
    // the same slices on as many raw threads besides the calling one.
    PlainCrowdThreads plainThreads(plain.crowd, workers);
    // Settle both through the first path searches, then check they agree.
    for (int i = 0; i < 120; ++i)
    {
        engine.crowd.update(kCrowdStep, nullptr);
        plainThreads.Step(kCrowdStep);
    }
    for (int i = 0; i < agents; ++i)
        if (memcmp(engine.crowd.getAgent(i)->npos, plain.crowd.getAgent(i)->npos, sizeof(float) * 3) != 0)
        {
            state.SkipWithError("the update and the plain loop moved the agents differently");
            return;
        }
    // The allocation count is the update's alone, taken after the warm-up.
    ReportInTurn(
        state, [&] { engine.crowd.update(kCrowdStep, nullptr); }, [&] { plainThreads.Step(kCrowdStep); });
    state.counters["jobs"] = engine.crowd.getLastJobCount();
}

void CrowdArguments(benchmark::internal::Benchmark* b)
{
    const int cores = (int)std::thread::hardware_concurrency();
    for (int agents : {100, 500})
    {
        b->Args({agents, 0});
        b->Args({agents, 1});
        b->Args({agents, std::max(1, std::min(3, cores - 1))});
    }
}
BENCHMARK(BM_CrowdUpdate)->Apply(CrowdArguments)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
}

namespace
{
const int kCarvingObstacles = 500;

// The change test of every record, as the obstacles hold it, without the
// scene look-up or the carving's lists.
int PlainObstacleScan(const NavMeshCarving& carving)
{
    int changed = 0;
    for (int i = 0; i < carving.GetObstacleCount(); ++i)
    {
        const NavMeshObstacle* obstacle = carving.GetRecord(i).obstacle;
        if (obstacle->GetChangeFlags() != 0 && obstacle->NeedsCarveUpdate())
            ++changed;
    }
    return changed;
}

void BM_CarvingStillObstacles(benchmark::State& state)
{
    TheAsset();
    // A mesh of its own: carving rewrites its tiles.
    static NavMesh* asset = [] {
        const std::string blob = TileSetBlob();
        NavMesh* made = static_cast<NavMesh*>(Object::CreateByClassID(kClassNavMesh, 0, kMemBaseObject, 0));
        made->SetData(reinterpret_cast<const uint8_t*>(blob.data()), blob.size());
        auto* settings = static_cast<NavMeshSettings*>(
            Object::CreateByClassID(NavMeshSettings::kClassID, 0, kMemManager, 0));
        settings->SetNavMesh(made);
        SetGlobalManagerSlot(kNavMeshSettingsSlot, settings);
        settings->AwakeAfterLoad(kDidLoadFromDisk);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(0.5f, (float)(kColumns * kTiles) - 0.5f), z(0.5f, (float)(kRows * kTiles) - 0.5f);
        for (int i = 0; i < kCarvingObstacles; ++i)
        {
            Qorta::GameObject* gameObject = NewBenchGameObject("obstacle");
            gameObject->FindTransformComponent()->SetLocalPosition(Vector3f(x(random), 0.0f, z(random)));
            gameObject->Activate();
            auto* obstacle = static_cast<NavMeshObstacle*>(
                AddComponentByClassID(*gameObject, NavMeshObstacle::kClassID, nullptr, nullptr));
            obstacle->SetRadius(0.3f);
            obstacle->SetCarving(true);
        }
        return made;
    }();
    NavMeshManager* manager = NavMeshManagerInstance();
    NavMeshCarving* carving = manager ? manager->GetCarving() : nullptr;
    if (carving == nullptr || carving->GetObstacleCount() != kCarvingObstacles || asset->GetInternalNavMesh() == nullptr)
    {
        state.SkipWithError("the carving obstacles were not registered");
        return;
    }
    carving->Update();
    if (carving->Update() || PlainObstacleScan(*carving) != 0)
    {
        state.SkipWithError("still obstacles asked for carving again");
        return;
    }
    ReportInTurn(
        state, [&] { benchmark::DoNotOptimize(carving->Update()); },
        [&] { benchmark::DoNotOptimize(PlainObstacleScan(*carving)); });
    state.counters["obstacles"] = (double)carving->GetObstacleCount();
}
} // namespace
BENCHMARK(BM_CarvingStillObstacles)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
