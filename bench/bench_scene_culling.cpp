// Frustum culling of the renderer scene: CullSceneFrustum over 100,000
// entries (half of them inside six planes; the layer mask and the LOD filter
// on) against a plain loop that tests the same objects' bounding spheres
// against the six planes into an index array. Reports allocations per cull.
#include "bench/support/AllocationCount.h"
#include "runtime/render/BaseRenderer.h"
#include "runtime/render/SceneCulling.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Times two ways of finding the visible entries of one generated scene. TheScene builds it on
// first use and both benchmarks read it unchanged, so they work on the same positions and planes.
// CullSceneFrustum gets the boxes and nodes through a SceneCullSetup, while the plain loop reads
// the matching centers and radii by the same index.
const int kEntries = 100000;

class PlainRenderer : public BaseRenderer
{
public:
    PlainRenderer() : BaseRenderer(1) {}
};

struct Scene
{
    // All nodes point at this one renderer, so it must live as long as they do.
    PlainRenderer renderer;
    std::vector<AABB> bounds;
    std::vector<SceneNode> nodes;
    std::vector<Vector3f> centers;
    std::vector<float> radii;
    std::vector<uint8_t> lodMasks{0, 1, 3};
    SceneCullSetup setup;

    Scene()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> inside(-90.0f, 90.0f), outside(110.0f, 300.0f), size(0.2f, 2.0f);
        const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        // A point is inside a plane when Dot(normal, point) + 100 is not negative. The six planes
        // thus bound a cube from -100 to 100 on each axis.
        for (int i = 0; i < 6; ++i)
            setup.planes[i] = Plane{normals[i], 100.0f};
        setup.planeCount = 6;
        setup.cullingMask = ~(1u << 31);
        // The setup keeps raw pointers into the vectors of this struct. The vectors must not grow
        // once their addresses are taken, which is why the list is filled in after the loop.
        setup.lodMasks = lodMasks.data();
        for (int i = 0; i < kEntries; ++i)
        {
            const bool in = (i & 1) == 0;
            // No entry straddles a plane. The radius is at most the length of (2, 2, 2), about
            // 3.5, so a center within 90 stays inside. An outside center has x of at least 110 and
            // fails the second plane: -110 + 100 = -10, below -3.5.
            const Vector3f center(in ? inside(random) : outside(random), inside(random), inside(random));
            const Vector3f extent(size(random), size(random), size(random));
            bounds.emplace_back(center, extent);
            centers.push_back(center);
            radii.push_back(Magnitude(extent));
            SceneNode node;
            node.renderer = &renderer;
            node.layer = i % 8;
            node.lodGroup = i % 3;
            node.lodMask = (i % 5 == 0) ? 1u : 0u;
            nodes.push_back(node);
        }
        setup.lists[1] = {bounds.data(), nodes.data(), kEntries};
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_CullSceneFrustum(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<int> storage[kSceneCullListCount];
    IndexList output[kSceneCullListCount];
    for (int l = 0; l < kSceneCullListCount; ++l)
    {
        // Room for every entry of the list, so the cull can write its indices without growing
        // anything.
        storage[l].resize(size_t(scene.setup.lists[l].count));
        output[l] = {storage[l].data(), 0, scene.setup.lists[l].count};
    }
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = AllocationCount();
        CullSceneFrustum(scene.setup, output);
        allocations += AllocationCount() - before;
        benchmark::DoNotOptimize(output[1].size);
    }
    state.counters["visible"] = output[1].size;
    state.counters["allocations_per_cull"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_SpherePlanesLoop(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<int> visible(kEntries);
    for (auto _ : state)
    {
        int count = 0;
        for (int i = 0; i < kEntries; ++i)
        {
            const Vector3f& c = scene.centers[size_t(i)];
            const float r = scene.radii[size_t(i)];
            bool in = true;
            // Stops at the first plane that rejects the sphere, so an outside entry costs two
            // plane tests and an inside one all six.
            for (int p = 0; p < 6 && in; ++p)
                in = Dot(scene.setup.planes[p].normal, c) + scene.setup.planes[p].distance >= -r;
            if (in)
                visible[size_t(count++)] = i;
        }
        benchmark::DoNotOptimize(visible.data());
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
} // namespace

BENCHMARK(BM_CullSceneFrustum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpherePlanesLoop)->Unit(benchmark::kMicrosecond);
