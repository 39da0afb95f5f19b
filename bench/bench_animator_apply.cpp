// The per-frame writes of 100 generic animators with 50 bound Transforms
// each (ten chains of five below each animator, positions on even links,
// rotations on odd ones): the evaluation step writing the value arrays into
// the bound Transforms with pending bits, then the main-thread flush of each
// animator, against a plain loop writing the same 5,000 values straight into
// the same Transforms and flushing them, timed in turn on the calling
// thread. Reports the ratio of the medians (to hold: at most 1.3) and the
// heap allocations per frame after warm-up (to hold: 0).
#include "bench/support/BenchScene.h"
#include "bench/support/RuntimeAgainstPlain.h"
#include "runtime/animation/animator/AnimatorBindings.h"
#include "runtime/animation/animator/AvatarRootSearch.h"
#include "runtime/animation/animator/ClipSetBindings.h"
#include "runtime/animation/tavrine/AnimationSet.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace tavrine;

namespace
{
constexpr int kAnimators = 100;
constexpr int kChains = 10;
constexpr int kLinks = 5;

void SetUpSceneClasses()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    Object::InitializeRegistry();
    RegisterSceneClasses();
    FinishBenchClassSetUp();
}

// One animator: its hierarchy, its clip set's table (positions, then
// rotations, each by path) and curve set, and the frame's values.
struct BenchAnimator
{
    Qorta::GameObject* root = nullptr;
    std::vector<TransformBinding> transforms;
    AnimationSet animationSet;
    ClipSetBindings bindings;
    GenericCurveSet* set = nullptr;
    ValueArray* values = nullptr;
    // The plain loop's view: the same Transforms and values, flat.
    std::vector<Transform*> positionTargets, rotationTargets;
    std::vector<Vector3f> positions;
    std::vector<Quaternionf> rotations;

    void Build(int index, memory::Allocator& allocator)
    {
        root = NewBenchGameObject(("animator" + std::to_string(index)).c_str());
        std::vector<TransformBinding> rotationBindings;
        for (int c = 0; c < kChains; ++c)
        {
            Transform* at = root->FindTransformComponent();
            uint32_t path = 0xFFFFFFFFu;
            for (int l = 0; l < kLinks; ++l)
            {
                const std::string name = "c" + std::to_string(c) + "l" + std::to_string(l);
                Transform* link = NewBenchGameObject(name.c_str())->FindTransformComponent();
                link->SetParent(at, 0);
                at = link;
                path = AppendPathHash(path, name.c_str());
                if (l % 2 == 0)
                    transforms.push_back({ ~path, 1 }), positionTargets.push_back(link);
                else
                    rotationBindings.push_back({ ~path, 2 }), rotationTargets.push_back(link);
            }
        }
        transforms.insert(transforms.end(), rotationBindings.begin(), rotationBindings.end());
        std::vector<uint32_t> types;
        for (const TransformBinding& t : transforms)
            types.push_back(t.attribute == 1 ? kPositionType : kQuaternionType);
        animationSet.m_ValuesConstant = ValueArrayConstant::CreateFromTypes(types.data(), (uint32_t)types.size(), allocator);
        bindings.transformBindingCount = (uint32_t)transforms.size();
        bindings.transformBindings = transforms.data();
        bindings.animatedTransformCount = (int)transforms.size();
        bindings.animationSet = &animationSet;
        set = AnimatorBindings::CreateGenericBindingsWithTransforms(bindings, *root->FindTransformComponent(), nullptr,
                                                                    nullptr, true, allocator);
        values = ValueArrayConstant::InstantiateValueArray(*set->valueBinding->valueConstant, allocator);
        for (uint32_t i = 0; i < values->m_PositionValues.size(); ++i)
        {
            const float x = (float)(index + i);
            values->m_PositionValues[i] = { x, 0.5f * x, -x, 0.0f };
            positions.push_back(Vector3f(x, 0.5f * x, -x));
        }
        for (uint32_t i = 0; i < values->m_QuaternionValues.size(); ++i)
        {
            const float angle = 0.01f * (float)(index + i);
            values->m_QuaternionValues[i] = { 0.0f, std::sin(angle), 0.0f, std::cos(angle) };
            rotations.push_back(Quaternionf(0.0f, std::sin(angle), 0.0f, std::cos(angle)));
        }
    }
};

void BM_AnimatorApply(benchmark::State& state)
{
    SetUpSceneClasses();
    memory::ChainedAllocator allocator(1 << 20);
    std::vector<std::unique_ptr<BenchAnimator>> animators;
    for (int a = 0; a < kAnimators; ++a)
    {
        animators.push_back(std::make_unique<BenchAnimator>());
        animators.back()->Build(a, allocator);
        if (animators.back()->set == nullptr || animators.back()->set->transformTargetCount != kChains * kLinks)
        {
            state.SkipWithError("the curve set could not be made");
            return;
        }
    }
    auto engine = [&] {
        for (const auto& animator : animators)
            AnimatorBindings::ApplyAnimatedTransformValues(*animator->set, *animator->values,
                                                           animator->root->FindTransformComponent());
        for (const auto& animator : animators)
            AnimatorBindings::FlushTransformsIfAnimated(*animator->root->FindTransformComponent(), animator->set, nullptr);
    };
    auto raw = [&] {
        for (const auto& animator : animators)
        {
            for (size_t i = 0; i < animator->positionTargets.size(); ++i)
                animator->positionTargets[i]->WriteAnimatedLocalPosition(animator->positions[i]);
            for (size_t i = 0; i < animator->rotationTargets.size(); ++i)
                animator->rotationTargets[i]->WriteAnimatedLocalRotation(animator->rotations[i]);
        }
        for (const auto& animator : animators)
            animator->root->FindTransformComponent()->FlushPendingChanges();
    };
    ReportInTurn(state, engine, raw);
    for (auto& animator : animators)
    {
        AnimatorBindings::DestroyGenericCurveSet(animator->set, allocator);
        DestroyGameObjectHierarchy(*animator->root);
    }
}
BENCHMARK(BM_AnimatorApply);
} // namespace
