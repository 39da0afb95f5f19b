// The frame update of 50 generic animators, each playing a 1D blend tree of
// two clips (blend 0.5) whose 20 rotation curves turn 20 bones about z:
// the AnimatorManager's two passes (controller step in one job per animator,
// then the write into the bound Transforms and their flush) against a plain
// loop evaluating the same curve segments, blending them with the same
// weights, normalising and writing the same 1,000 rotations and flushing,
// timed in turn on the calling thread. Reports the ratio of the medians (to
// hold: at most 1.5) and the heap allocations per frame after warm-up (to
// hold: 0); a second run moves an object of no rig to another parent each
// frame on both sides, which must cost no animator a claim of its Transforms.
#include "bench/support/BenchScene.h"
#include "bench/support/RuntimeAgainstPlain.h"
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/AnimationModule.h"
#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/TOSMap.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/animator/AnimatorManager.h"
#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/scene/gameobject/AddComponent.h"
#include "runtime/scene/gameobject/ComponentRequirements.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/time/TimeManager.h"
#include "testing/TavrineControllerFixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr int kAnimators = 50;
constexpr int kBones = 20;
constexpr float kFrame = 1.0f / 60.0f;

void SetUpAnimatorClasses()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    Object::InitializeRegistry();
    RegisterSceneClasses();
    RegisterClass_NamedObject();
    RegisterClass_TimeManager();
    RegisterAnimationModuleClasses(nullptr);
    RegisterAllClasses();
    InitializeAllClasses();
    CreateMessageHandlerTable();
    BuildMessageHandlerTable();
    BuildComponentRequirementTable();
}

Qorta::GameObject* NewGameObject(const char* name)
{
    Qorta::GameObject* object = Qorta::AsGameObject(Object::CreateByClassID(kClassGameObject, 0, kMemBaseObject, 0));
    object->ResetToDefaults();
    object->SetObjectName(name);
    AddComponentByClassID(*object, kClassTransform, nullptr, nullptr);
    return object;
}

// Bone b's angle about z at the clip's start and end.
float StartAngle(int clip, int bone) { return 0.02f * (float)bone + (clip == 0 ? 0.0f : 0.5f); }
float EndAngle(int clip, int bone) { return StartAngle(clip, bone) + (clip == 0 ? 0.8f : -0.4f); }

// One cubic per curve over the one-second clip, as the clip data holds it.
struct Segment
{
    float a, b, c, d; // a + b·t + c·t² + d·t³
    float At(float t) const { return a + t * (b + t * (c + t * d)); }
};

Segment Hermite(float v0, float v1, float s0, float s1)
{
    return { v0, s0, 3.0f * (v1 - v0) - 2.0f * s0 - s1, 2.0f * (v0 - v1) + s0 + s1 };
}

AnimationClip* NewTurnClip(int clip, tavrine::memory::Allocator& allocator, std::vector<Segment>& segments)
{
    AnimationClip* object =
        static_cast<AnimationClip*>(Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    object->SetAnimationType(kClipTypeGeneric);
    ClipMuscleConstant* muscle = tavrine::CreateRecords<ClipMuscleConstant>(allocator, 1);
    Clip* data = tavrine::CreateRecords<Clip>(allocator, 1);
    tavrine::ClipDataBuilder builder;
    for (int b = 0; b < kBones; ++b)
    {
        const float h0 = 0.5f * StartAngle(clip, b), h1 = 0.5f * EndAngle(clip, b);
        const float from[4] = { 0, 0, std::sin(h0), std::cos(h0) }, to[4] = { 0, 0, std::sin(h1), std::cos(h1) };
        for (int c = 0; c < 4; ++c)
        {
            const float times[] = { 0.0f, 1.0f }, values[] = { from[c], to[c] };
            const float slopes[] = { to[c] - from[c], to[c] - from[c] };
            builder.AddStreamedCurve(times, values, slopes, 2);
            segments.push_back(Hermite(from[c], to[c], slopes[0], slopes[1]));
        }
        GenericBinding rotation;
        rotation.path = TOSMap::PathHash(("b" + std::to_string(b)).c_str());
        rotation.attribute = 2;
        rotation.classID = kClassTransform;
        object->GetBindingConstant().genericBindings.push_back(rotation);
    }
    builder.Build(*data, allocator);
    muscle->m_Clip.Set(data);
    muscle->m_StopTime = 1.0f;
    muscle->m_LoopTime = true;
    object->SetMuscleClip(*muscle);
    return object;
}

// Built once: the benchmark function runs more than once per process.
struct UpdateScene
{
    TimeManager* time = nullptr;
    tavrine::memory::ChainedAllocator allocator{ 1 << 20 };
    std::vector<Segment> segments[2];
    AnimatorController* controller = nullptr;
    std::vector<Qorta::GameObject*> roots;
    std::vector<Transform*> bones;
    // An object of no rig and two parents it moves between.
    Transform* stray = nullptr;
    Transform* strayParents[2] = {};

    UpdateScene()
    {
        time = static_cast<TimeManager*>(Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kTimeManagerSlot, time);
        time->SetCaptureFramerate(60);
        AnimationClip* clips[2] = { NewTurnClip(0, allocator, segments[0]), NewTurnClip(1, allocator, segments[1]) };
        controllertest::Options options;
        options.treeClips = 2;
        controllertest::Controller made = controllertest::Build(options, allocator);
        // The tree's parameter half way: both clips weigh 0.5.
        made.constant->m_DefaultValues->m_FloatValues[0] = 0.5f;
        controller = static_cast<AnimatorController*>(
            Object::CreateByClassID(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
        controller->SetController(*made.constant, TOSMap::Table(),
                                  { PPtr<AnimationClip>(clips[0]), PPtr<AnimationClip>(clips[1]) });
        for (int a = 0; a < kAnimators; ++a)
        {
            Qorta::GameObject* root = NewGameObject(("animator" + std::to_string(a)).c_str());
            for (int b = 0; b < kBones; ++b)
            {
                Transform* bone = NewGameObject(("b" + std::to_string(b)).c_str())->FindTransformComponent();
                bone->SetParent(root->FindTransformComponent(), 0);
                bones.push_back(bone);
            }
            root->Activate();
            Animator* animator = static_cast<Animator*>(AddComponentByClassID(*root, kClassAnimator, nullptr, nullptr));
            animator->SetRuntimeAnimatorController(controller);
            roots.push_back(root);
        }
        stray = NewGameObject("stray")->FindTransformComponent();
        for (Transform*& parent : strayParents)
            parent = NewGameObject("stray parent")->FindTransformComponent();
    }
};

// With `reparent`, both sides move an object of no rig to another parent
// each frame: no animator may claim its Transforms again for it.
void BM_AnimatorUpdate(benchmark::State& state, bool reparent)
{
    SetUpAnimatorClasses();
    static UpdateScene* scene = new UpdateScene();
    TimeManager* time = scene->time;
    std::vector<Segment>* segments = scene->segments;
    std::vector<Qorta::GameObject*>& roots = scene->roots;
    std::vector<Transform*>& bones = scene->bones;
    AnimatorManager* manager = AnimatorManager::Instance();
    if (manager == nullptr || manager->NormalAnimators().size() != (size_t)kAnimators)
    {
        state.SkipWithError("the animators did not join the manager");
        return;
    }
    int moves = 0;
    const auto move = [&] {
        if (reparent)
            scene->stray->SetParent(scene->strayParents[++moves % 2], 0);
    };
    auto engine = [&] {
        move();
        time->Update();
        manager->Prepass();
        manager->WritePass();
    };
    static float plainTime = 0.0f;
    auto plain = [&] {
        move();
        plainTime += kFrame;
        if (plainTime >= 1.0f)
            plainTime -= 1.0f;
        size_t next = 0;
        for (int a = 0; a < kAnimators; ++a)
        {
            for (int b = 0; b < kBones; ++b)
            {
                float q[4];
                for (int c = 0; c < 4; ++c)
                {
                    const size_t curve = (size_t)(b * 4 + c);
                    q[c] = 0.5f * segments[0][curve].At(plainTime) + 0.5f * segments[1][curve].At(plainTime);
                }
                const float length = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
                bones[next++]->WriteAnimatedLocalRotation(Quaternionf(q[0] * length, q[1] * length, q[2] * length, q[3] * length));
            }
        }
        for (Qorta::GameObject* root : roots)
            root->FindTransformComponent()->FlushPendingChanges();
    };
    const uint32_t claimsBefore = manager->NormalAnimators()[0]->GetClaimCount();
    ReportInTurn(state, engine, plain);
    state.counters["claims per animator frame"] =
        double(manager->NormalAnimators()[0]->GetClaimCount() - claimsBefore) / double(std::max<int64_t>(state.iterations(), 1));
    // The engine path did write: blended turns lie between the clips' angles.
    engine();
    const Quaternionf& turned = bones[(size_t)kBones + 1]->GetLocalRotation();
    if (!(std::fabs(turned.z) > 1e-3f))
        state.SkipWithError("the animators wrote no rotation");
}
BENCHMARK_CAPTURE(BM_AnimatorUpdate, still, false);
BENCHMARK_CAPTURE(BM_AnimatorUpdate, unrelated_reparent, true);
} // namespace
