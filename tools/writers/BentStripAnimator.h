// The demo strip's animation, shared by the data builder and the tests that
// check its frames: two clips turning the strip's second bone about z (0 and
// 90 degrees), and a controller of two states: "Straight" (the 0-degree
// clip) leaves after an eighth of its second, over a quarter second, for
// "Bend", a 1D tree over both clips (thresholds 0 and 1) on the float
// parameter "Bend" (default 0.5), which goes back on the trigger
// "Straighten".
#pragma once

#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/TOSMap.h"
#include "runtime/animation/tavrine/BlendTree.h"
#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/animation/tavrine/ControllerConstant.h"
#include "runtime/animation/tavrine/HumanPose.h"
#include "runtime/animation/tavrine/StateMachine.h"
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/scene/animation/AnimationBinding.h"

#include <cmath>
#include <cstring>

namespace bentstrip
{
const char kBonePath[] = "Strip Bone 1";
const float kExitTime = 0.125f, kTransitionDuration = 0.25f, kDefaultBend = 0.5f;

inline uint32_t Hash(const char* text) { return TOSMap::PathHash(text); }

// A one-second looping clip holding the bone at `degrees` about z.
inline ClipMuscleConstant* TurnClip(float degrees, tavrine::memory::Allocator& allocator)
{
    ClipMuscleConstant* muscle = tavrine::CreateRecords<ClipMuscleConstant>(allocator, 1);
    Clip* clip = tavrine::CreateRecords<Clip>(allocator, 1);
    const float half = degrees * 3.14159265f / 360.0f;
    const float q[4] = { 0.0f, 0.0f, std::sin(half), std::cos(half) };
    tavrine::ClipDataBuilder builder;
    for (float value : q)
    {
        const float times[] = { 0.0f, 1.0f }, values[] = { value, value }, slopes[] = { 0.0f, 0.0f };
        builder.AddStreamedCurve(times, values, slopes, 2);
    }
    builder.Build(*clip, allocator);
    muscle->m_Clip.Set(clip);
    muscle->m_StartTime = 0.0f;
    muscle->m_StopTime = 1.0f;
    muscle->m_LoopTime = true;
    return muscle;
}

// The clips' one curve binding: the bone's rotation.
inline GenericBinding BoneRotation()
{
    GenericBinding binding;
    binding.path = Hash(kBonePath);
    binding.attribute = 2;
    binding.classID = 4; // Transform
    return binding;
}

struct Controller
{
    tavrine::ControllerConstant* constant = nullptr;
    TOSMap names;
    // The controller's clip list in leaf order: 0 the straight clip, 1 the bent one.
    int clipOrder[3] = { 0, 0, 1 };
};

inline Controller BuildController(tavrine::memory::Allocator& allocator)
{
    using namespace tavrine;
    Controller c;
    for (const char* name : { "Base Layer", "Straight", "Bend", "Base Layer.Straight", "Base Layer.Bend", "Straighten" })
        c.names.AddPathHash(name);
    const uint32_t types[] = { kFloatType, kTriggerType };
    ValueArrayConstant* parameters = ValueArrayConstant::CreateFromTypes(types, 2, allocator);
    parameters->m_ValueArray[0].m_ID = Hash("Bend");
    parameters->m_ValueArray[1].m_ID = Hash("Straighten");
    ValueArray* defaults = ValueArrayConstant::InstantiateValueArray(*parameters, allocator);
    defaults->m_FloatValues[0] = kDefaultBend;

    BlendTreeConstant* straightTree = CreateSingleClipBlendTree(0, allocator);
    BlendTreeNodeConstant* nodes[3] = { CreateBlendTreeNodeConstant(allocator), CreateBlendTreeNodeConstant(allocator),
                                        CreateBlendTreeNodeConstant(allocator) };
    for (uint32_t k = 0; k < 2; ++k)
    {
        nodes[k + 1]->m_ClipID = k;
        nodes[k + 1]->m_Duration = 1.0f;
    }
    const uint32_t children[] = { 1, 2 };
    const float thresholds[] = { 0.0f, 1.0f };
    SetBlendTreeChildren1D(*nodes[0], children, thresholds, 2, Hash("Bend"), allocator);
    BlendTreeConstant* bendTree = CreateBlendTreeConstant(nodes, 3, allocator);

    ConditionConstant* exit = CreateConditionConstant(kConditionExitTime, 0, 0.0f, kExitTime, allocator);
    TransitionConstant* toBend = CreateTransitionConstant(&exit, 1, 1, kTransitionDuration, 0.0f, false, allocator);
    ConditionConstant* trigger = CreateConditionConstant(kConditionIf, Hash("Straighten"), 0.0f, 0.0f, allocator);
    TransitionConstant* back = CreateTransitionConstant(&trigger, 1, 0, kTransitionDuration, 0.0f, false, allocator);
    StateConstant* states[2] = {
        CreateStateConstant(&toBend, 1, 1.0f, false, false, 0.0f, &straightTree, 1, Hash("Straight"),
                            Hash("Base Layer.Straight"), 0, true, allocator),
        CreateStateConstant(&back, 1, 1.0f, false, false, 0.0f, &bendTree, 1, Hash("Bend"), Hash("Base Layer.Bend"), 0,
                            true, allocator),
    };
    StateMachineConstant* machine = CreateStateMachineConstant(states, 2, 0, nullptr, 0, 1, allocator);
    LayerConstant* layer = LayerConstant::CreateFor(0, 0, allocator);
    layer->m_BodyMask = HumanPoseMask::InitBoolMaskAllTrue();
    layer->m_DefaultWeight = 1.0f;
    layer->m_Binding = Hash("Base Layer");
    c.constant = CreateControllerConstant(&layer, 1, &machine, 1, parameters, defaults, allocator);
    return c;
}
} // namespace bentstrip
