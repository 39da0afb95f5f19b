// Per-object light culling and selection: CullActiveLightsForRenderer and
// BuildForwardLightsBlock for 1,000 renderers and 8 point lights, against a
// plain loop that tests each renderer's box against each light's sphere and
// ranks the hits with std::sort. Reports allocations per frame (the
// importance array is the selection's only one).
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchScene.h"
#include "runtime/render/RenderSettings.h"
#include "runtime/render/lights/ActiveLights.h"
#include "runtime/render/lights/ForwardLights.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/CullingGeometry.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{
// Builds one shared scene on first use and times two loops over it. The engine loop hands the
// light indices culled for a renderer straight to the block builder, which appends to one byte
// buffer for the whole frame. The baseline reads the same boxes and the same Light objects but
// keeps only ranked indices. Both loops reserve their vectors before timing and clear them per
// frame, so the capacity is reused.
const int kRenderers = 1000;
const int kLights = 8;

struct LightScene
{
    ActiveLights lights;
    std::vector<LightCullRenderer> renderers;
    std::vector<ForwardLightsRenderer> forward;

    // Classes are registered and initialized before the first game object is made from class
    // names, and the light manager exists before a light joins the update lists.
    LightScene()
    {
        RegisterSceneClasses();
        RegisterClass_Light();
        RegisterAllClasses();
        InitializeAllClasses();
        CreateLightManager();
        // The fixed seed repeats the same number sequence on each run, so timings from different
        // runs cover the same scene.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> place(-50.0f, 50.0f), size(0.2f, 2.0f);
        for (int i = 0; i < kLights; ++i)
        {
            Qorta::GameObject* gameObject = NewGameObjectWithComponents("Light", "Transform", "Light", nullptr);
            gameObject->FindTransformComponent()->SetLocalPosition(Vector3f(place(random), place(random), place(random)));
            gameObject->Activate();
            Light* light = static_cast<Light*>(gameObject->FindComponentExactClass(kClassLight));
            light->ResetToDefaults();
            light->SetRange(20.0f);
            light->JoinUpdateLists();
            ActiveLight a;
            a.light = light;
            a.type = kLightPoint;
            a.onScreen = true;
            a.cullingMask = 0xFFFFFFFFu;
            // The box takes the light's range of 20 as its extent on each axis, so this number and
            // the one given to SetRange must change together.
            a.bounds = AABB(light->GetWorldPosition(), Vector3f(20, 20, 20));
            lights.lights.push_back(a);
        }
        // The count is kept by hand next to the vector and has to equal the number of point lights
        // pushed above.
        lights.pointCount = kLights;
        for (int i = 0; i < kRenderers; ++i)
        {
            const Vector3f center(place(random), place(random), place(random));
            const Vector3f extent(size(random), size(random), size(random));
            LightCullRenderer r;
            r.worldBounds = AABB(center, extent);
            r.localBounds = AABB(Vector3f(0, 0, 0), extent);
            // The transform is a pure translation, so the local box around the origin and the
            // world box share one extent.
            r.localToWorld = Matrix4x4f::FromTranslation(center);
            renderers.push_back(r);
            ForwardLightsRenderer f;
            f.worldBounds = r.worldBounds;
            f.localBounds = r.localBounds;
            forward.push_back(f);
        }
    }
};

LightScene& TheScene()
{
    static LightScene scene;
    return scene;
}

void BM_CullAndSelectLights(benchmark::State& state)
{
    LightScene& scene = TheScene();
    std::vector<int> candidates;
    candidates.reserve(kLights);
    std::vector<uint8_t> blocks;
    // Room for the largest case, a block header plus 8 light pointers per renderer, so that growth
    // of this buffer does not show up in the allocation count.
    blocks.reserve(size_t(kRenderers) * (sizeof(ForwardLightsBlock) + kLights * sizeof(void*)));
    ForwardLightsOptions options;
    options.pixelLightLimit = 2;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        blocks.clear();
        const uint64_t before = AllocationCount();
        for (int i = 0; i < kRenderers; ++i)
        {
            candidates.clear();
            CullActiveLightsForRenderer(scene.lights, scene.renderers[size_t(i)], false, candidates);
            BuildForwardLightsBlock(blocks, candidates.data(), int(candidates.size()), scene.lights,
                                    scene.forward[size_t(i)], options);
        }
        // Assigned rather than added, so the counter shows the last frame alone and needs no
        // division by the iteration count.
        allocations = AllocationCount() - before;
        benchmark::DoNotOptimize(blocks.data());
    }
    state.counters["allocations"] = double(allocations);
}

// The baseline: each renderer's box against each light's sphere, hits ranked.
void BM_BruteForceSphereRanking(benchmark::State& state)
{
    LightScene& scene = TheScene();
    std::vector<std::pair<float, int>> hits;
    hits.reserve(kLights);
    std::vector<int> chosen;
    // 1,000 renderers times 8 lights is 8,000 entries, the most one frame can choose.
    chosen.reserve(size_t(kRenderers) * kLights);
    for (auto _ : state)
    {
        chosen.clear();
        for (const LightCullRenderer& r : scene.renderers)
        {
            hits.clear();
            for (int l = 0; l < kLights; ++l)
            {
                const Light& light = *scene.lights.lights[size_t(l)].light;
                if (IntersectSphereAABB(r.worldBounds, light.GetWorldPosition(), light.GetRange()))
                    hits.emplace_back(light.AttenuationAtSquaredDistance(
                                          SqrMagnitude(r.worldBounds.m_Center - light.GetWorldPosition())),
                                      l);
            }
            // Highest attenuation first. Equal values may come out in either order, since
            // std::sort is not stable.
            std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            for (const auto& hit : hits)
                chosen.push_back(hit.second);
        }
        benchmark::DoNotOptimize(chosen.data());
    }
}

BENCHMARK(BM_CullAndSelectLights)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteForceSphereRanking)->Unit(benchmark::kMicrosecond);
} // namespace
