// Legacy animation sampling: 1,000 child transforms, each driven by an
// 8-key position curve of one clip. `Sample` of the playing state (bindings
// built) against the plain loop that evaluates the same 1,000 curves and sets
// the local positions; and two states cross-fading at equal weights. Each
// reports the heap allocations per sample after the first.
#include "bench/support/AllocationCount.h"
#include "bench/support/BenchScene.h"
#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationModule.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Curve i, child i and the name "n" + i belong together, so this count sizes both the clips and
// the scene.
constexpr int kTransforms = 1000;
constexpr int kKeys = 8;

// Each benchmark run builds its own scene, and the library may call a benchmark function several
// times, so the flag limits registration to once per process. The registry must exist before
// classes are added, and the finishing call comes after the last of them.
void SetUpAnimationClasses()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    Object::InitializeRegistry();
    RegisterSceneClasses();
    RegisterClass_NamedObject();
    RegisterAnimationModuleClasses(nullptr);
    FinishBenchClassSetUp();
}

// The phase shifts only the x values, which is what makes the two clips differ. The caller owns
// the clip and has to destroy it.
AnimationClip* NewClip(const char* name, float phase)
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetObjectName(name);
    for (int i = 0; i < kTransforms; ++i)
    {
        Vector3Curve record;
        for (int k = 0; k < kKeys; ++k)
        {
            // Key times run from 0 to 1 inclusive in steps of 1/7; the cast prevents an integer
            // division that would give 0 for all keys but the last.
            const float t = (float)k / (kKeys - 1);
            KeyframeTpl<Vector3f> key(t, Vector3f(std::sin(t * 6.0f + (float)i + phase), (float)k, (float)i * t));
            // The slopes are fixed and do not follow the key values, so the segments are real
            // curves and not straight lines.
            key.inSlope = key.outSlope = Vector3f(1.0f, 0.5f, 0.25f);
            record.curve.AddKey(key);
        }
        // Must spell the same text as the child's name in AnimatedScene, since the path is what
        // ties a curve to its transform.
        record.path = ("n" + std::to_string(i)).c_str();
        clip->GetPositionCurves().push_back(record);
    }
    clip->SetWrapMode(kWrapModeLoop);
    // Runs after the curves and the wrap mode are in place, so the clip wakes with its final
    // content.
    clip->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return clip;
}

struct AnimatedScene
{
    AnimatedScene()
    {
        SetUpAnimationClasses();
        root = NewBenchGameObject("root");
        for (int i = 0; i < kTransforms; ++i)
        {
            Qorta::GameObject* child = NewBenchGameObject(("n" + std::to_string(i)).c_str());
            Transform* transform = child->FindTransformComponent();
            transform->SetParent(root->FindTransformComponent(), 0);
            // Kept in creation order, so that entry i is the target of curve i; the plain loop
            // relies on this.
            transforms.push_back(transform);
        }
        animation = static_cast<Animation*>(AddComponentByClassID(*root, kClassAnimation, nullptr, nullptr));
        walk = NewClip("walk", 0.0f);
        run = NewClip("run", 1.0f);
        Animation::ClipReferences clips{PPtr<AnimationClip>(walk), PPtr<AnimationClip>(run)};
        animation->SetClips(clips);
    }
    // The hierarchy goes first, so the Animation component is gone before the clips it refers to.
    // The clips are separate objects outside the hierarchy and need their own destruction.
    ~AnimatedScene()
    {
        DestroyGameObjectHierarchy(*root);
        DestroyClip(walk);
        DestroyClip(run);
    }
    static void DestroyClip(AnimationClip* clip) { Object::DestroyByInstanceID(clip->GetInstanceID()); }

    Qorta::GameObject* root = nullptr;
    std::vector<Transform*> transforms;
    Animation* animation = nullptr;
    AnimationClip* walk = nullptr;
    AnimationClip* run = nullptr;
};

// Runs the body once outside the timing (first sample: bindings, arrays),
// then counts the allocations of the timed samples.
template<class Body>
void RunSamples(benchmark::State& state, Body body)
{
    float time = 0.0f;
    body(time);
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        // Moves the sample point on each pass and wraps by subtraction, keeping the remainder:
        // after 77 steps 1.001 becomes about 0.001. The time thus stays within the range of the
        // keys.
        time += 0.013f;
        if (time > 1.0f)
            time -= 1.0f;
        // The counter is read directly around the body, so allocations made elsewhere in the loop
        // are not charged to it.
        const uint64_t before = AllocationCount();
        body(time);
        allocations += AllocationCount() - before;
    }
    // The lower bound of 1 avoids dividing by zero if no iteration ran.
    state.counters["allocations_per_sample"] = (double)allocations / (double)std::max<int64_t>(state.iterations(), 1);
    state.SetItemsProcessed(state.iterations() * kTransforms);
}

void BM_AnimationSample(benchmark::State& state)
{
    AnimatedScene scene;
    scene.animation->Play("walk", 0);
    // Looked up once here, so the search by name is not part of the timing.
    AnimationState* walk = scene.animation->GetState("walk");
    RunSamples(state, [&](float time) {
        walk->SetTime(time);
        scene.animation->Sample();
    });
}
BENCHMARK(BM_AnimationSample);

// The baseline: the same curves evaluated in a plain loop, the local
// positions set one by one.
void BM_PlainCurveLoop(benchmark::State& state)
{
    AnimatedScene scene;
    // A reference to the clip's own curves, so the baseline evaluates the same data as the
    // component without copying it.
    Vector3Curves& curves = scene.walk->GetPositionCurves();
    RunSamples(state, [&](float time) {
        for (int i = 0; i < kTransforms; ++i)
        {
            Vector3f value;
            curves[(size_t)i].curve.EvaluateClamped(time, value);
            scene.transforms[(size_t)i]->SetLocalPosition(value);
        }
    });
}
BENCHMARK(BM_PlainCurveLoop);

void BM_AnimationSampleCrossFade(benchmark::State& state)
{
    AnimatedScene scene;
    scene.animation->Play("walk", 0);
    scene.animation->Blend("run", 0.5f, 0.0f);
    AnimationState* walk = scene.animation->GetState("walk");
    AnimationState* run = scene.animation->GetState("run");
    // Sets both weights outright, so the blend stays at one half each and does not depend on a
    // fade's progress.
    walk->SetWeight(0.5f);
    run->SetWeight(0.5f);
    RunSamples(state, [&](float time) {
        walk->SetTime(time);
        // Runs opposite to the other state, so the two are sampled at different times: 0.25 there
        // is 0.75 here. Items still count 1,000 transforms per sample, although two clips of 1,000
        // curves each take part.
        run->SetTime(1.0f - time);
        scene.animation->Sample();
    });
}
BENCHMARK(BM_AnimationSampleCrossFade);
} // namespace
