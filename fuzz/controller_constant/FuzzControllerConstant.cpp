// Controller constants from outside bytes, as downloaded bundles carry them:
// the stored constant is read into a block allocator and checked; one the
// check accepts gets an animation set of ramp clips for its leaves and one
// animator's records, evaluates a frame with a trigger set and a goto
// request pending, and is written back. A controller whose layers ask for an
// IK pass or mask the body also drives a human avatar, so the bytes reach the
// IK and mask code too. Only the check may refuse the data; nothing may read or
// write outside it.
#include "fuzz/FuzzProcess.h"

#include "runtime/animation/tavrine/BlendTree.h"
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tavrine/ControllerEvaluation.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/StateMachine.h"
#include "testing/HumanTPose.h"
#include "testing/StoredFieldBytes.h"
#include "testing/TavrineControllerFixture.h"

#include <string>

using namespace tavrine;

void WriteFuzzSeeds()
{
    struct Seed
    {
        const char* name;
        controllertest::Options options;
    };
    const Seed seeds[] = {
        { "single_clip", { 1, 4, -1 } },
        { "tree_of_three", { 3, 6, -1 } },
        { "override_layer", { 2, 4, kLayerBlendOverride } },
        { "additive_layer", { 1, 4, kLayerBlendAdditive, true, 1.0f } },
    };
    for (const Seed& seed : seeds)
    {
        memory::ChainedAllocator allocator(1 << 16);
        controllertest::Controller controller = controllertest::Build(seed.options, allocator);
        FuzzSeeds::Add(seed.name, storedfield::Write(*controller.constant));
    }
    // A human controller: the base layer's IK pass over the whole body, and
    // an override layer without one whose body mask leaves out the first
    // muscles, a goal and the left hand, over a skeleton mask; the base
    // state mirrored, feet planted and its cycle offset, a mirrored leaf.
    memory::ChainedAllocator allocator(1 << 16);
    controllertest::Controller controller =
        controllertest::Build({ 3, 4, kLayerBlendOverride, false, 0.75f }, allocator);
    ControllerConstant& constant = *controller.constant;
    LayerConstant& base = *constant.m_LayerArray[0];
    LayerConstant& upper = *constant.m_LayerArray[1];
    base.m_IKPass = true;
    upper.m_IKPass = false;
    for (int bit = HumanPoseMask::kFirstMuscleBit; bit < HumanPoseMask::kFirstMuscleBit + 9; ++bit)
        upper.m_BodyMask.Set(bit, false);
    upper.m_BodyMask.Set(HumanPoseMask::kFirstGoalBit, false);
    upper.m_BodyMask.Set(HumanPoseMask::kLeftHandBit, false);
    SkeletonMaskElement elements[2] = { { 7, 1.0f }, { 8, 0.5f } };
    SkeletonMask skeleton;
    skeleton.m_Data.count = 2;
    skeleton.m_Data.data.Set(elements);
    upper.m_SkeletonMask.Set(&skeleton);
    StateConstant& state = *constant.m_StateMachineArray[0]->m_StateConstantArray[0];
    state.m_Mirror = true;
    state.m_IKOnFeet = true;
    state.m_CycleOffset = 0.25f;
    BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[0];
    if (tree.m_NodeArray.size() > 1)
    {
        tree.m_NodeArray[1]->m_Mirror = true;
        tree.m_NodeArray[1]->m_CycleOffset = 0.5f;
    }
    FuzzSeeds::Add("human_layers", storedfield::Write(constant));
}

namespace
{
// An IK pass, or a body mask that keeps some of the body and not all of it
// (an empty one is a layer with no body mask at all).
bool ActsOnAHuman(const ControllerConstant& constant)
{
    for (uint32_t l = 0; l < constant.LayerCount(); ++l)
    {
        const HumanPoseMask& mask = constant.Layer(l).m_BodyMask;
        if (constant.Layer(l).m_IKPass || (!mask.IsAllTrue() && (mask.word0 != 0 || mask.word1 != 0)))
            return true;
    }
    return false;
}

// The T-pose human, made once: every input shares it read-only.
const AvatarConstant* HumanAvatar()
{
    static memory::ChainedAllocator allocator(1 << 20);
    static const humantest::Built human = humantest::Build(humantest::TPoseRows(), allocator);
    return human.constant;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    memory::ChainedAllocator allocator(4096);
    memory::TransferAllocatorScope scope(&allocator);
    ControllerConstant constant;
    storedfield::Read(std::string(reinterpret_cast<const char*>(bytes), size), constant);
    if (!ValidateControllerConstant(constant))
        return 0;
    // Clip lists beyond what a frame can afford to build are left alone.
    const uint32_t clips = constant.LeafCount();
    if (clips > 64)
        return 0;
    controllertest::Controller controller;
    controller.constant = &constant;
    const uint32_t values = 4;
    std::vector<uint32_t> floats(values, kFloatType);
    controller.animated = ValueArrayConstant::CreateFromTypes(floats.data(), values, allocator);
    controller.animatedDefaults = ValueArrayConstant::InstantiateValueArray(*controller.animated, allocator);
    controller.set = CreateAnimationSet(constant, clips, allocator);
    if (controller.animated == nullptr || controller.animatedDefaults == nullptr || controller.set == nullptr)
        return 0;
    for (uint32_t k = 0; k < clips; ++k)
    {
        AnimationSetClip& clip = controller.set->m_ClipArray[k];
        clip.m_Clip = controllertest::RampClip(k, values, k % 2 == 1, allocator);
        clip.m_BoundCurveCount = values;
        clip.m_FloatCurves = CreateRecords<int16_t>(allocator, values);
        for (uint32_t v = 0; v < values; ++v)
            clip.m_FloatCurves[v] = (int16_t)v;
    }
    // Every controller drives a generic animator; one that acts on a human
    // drives the human avatar too.
    const AvatarConstant* avatars[2] = { nullptr, ActsOnAHuman(constant) ? HumanAvatar() : nullptr };
    for (int a = 0; a < 2 && constant.LayerCount() <= 4; ++a)
    {
        if (a == 1 && avatars[1] == nullptr)
            break;
        controllertest::Animator animator;
        if (!animator.Create(controller, avatars[a], allocator))
            continue;
        ValueArray& parameters = *animator.ControllerState().m_Values;
        for (uint32_t b = 0; b < parameters.m_BoolValues.size(); ++b)
            parameters.m_BoolValues[b] = 1;
        for (uint32_t f = 0; f < parameters.m_FloatValues.size(); ++f)
            parameters.m_FloatValues[f] = 0.7f * (float)(f + 1);
        animator.requests[0] = GotoStateInfo{ 600, 0.25f, 0.5f, 0.0f, 0.0f };
        if (animator.ControllerState().m_StateMachineCount != 0)
            animator.ControllerState().m_StateMachineMemory[0]->m_ActiveGotoState = true;
        animator.Frame(0.4f);
        animator.Frame(0.4f);
    }
    storedfield::Write(constant);
    return 0;
}
