// The demo strip's animation, shared by the data builder and the tests that
// check its frames: two clips turning the strip's second bone about z (0 and
// 90 degrees), and a controller of two states: "Straight" (the 0-degree
// clip) leaves after an eighth of its second, over a quarter second, for
// "Bend", a 1D tree over both clips (thresholds 0 and 1) on the float
// parameter "Bend" (default 0.5), which goes back on the trigger
// "Straighten". The managed tests also play it under a second layer.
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

// The controller's parameters: the float "Bend" (default 0.5) and the
// trigger "Straighten".
struct StripParameters
{
    tavrine::ValueArrayConstant* description = nullptr;
    tavrine::ValueArray* defaults = nullptr;
};

inline StripParameters BuildParameters(tavrine::memory::Allocator& allocator)
{
    using namespace tavrine;
    StripParameters p;
    const uint32_t types[] = { kFloatType, kTriggerType };
    p.description = ValueArrayConstant::CreateFromTypes(types, 2, allocator);
    p.description->m_ValueArray[0].m_ID = Hash("Bend");
    p.description->m_ValueArray[1].m_ID = Hash("Straighten");
    p.defaults = ValueArrayConstant::InstantiateValueArray(*p.description, allocator);
    p.defaults->m_FloatValues[0] = kDefaultBend;
    return p;
}

// "First Layer"'s machine: "Straight", then "Bend" from the exit time on, and
// back on the trigger.
inline tavrine::StateMachineConstant* BuildFirstLayerMachine(tavrine::memory::Allocator& allocator)
{
    using namespace tavrine;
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
                            Hash("First Layer.Straight"), 0, true, allocator),
        CreateStateConstant(&back, 1, 1.0f, false, false, 0.0f, &bendTree, 1, Hash("Bend"), Hash("First Layer.Bend"), 0,
                            true, allocator),
    };
    return CreateStateMachineConstant(states, 2, 0, nullptr, 0, 1, allocator);
}

// An override layer of the whole body playing the machine at that index.
inline tavrine::LayerConstant* BuildLayer(uint32_t machine, const char* name, float weight,
                                          tavrine::memory::Allocator& allocator)
{
    tavrine::LayerConstant* layer = tavrine::LayerConstant::CreateFor(machine, 0, allocator);
    layer->m_BodyMask = tavrine::HumanPoseMask::InitBoolMaskAllTrue();
    layer->m_DefaultWeight = weight;
    layer->m_Binding = Hash(name);
    return layer;
}

// The names the first layer's and the parameters' hashes stand for.
const char* const kFirstLayerNames[] = { "First Layer", "Straight", "Bend", "First Layer.Straight", "First Layer.Bend", "Straighten" };

inline Controller BuildController(tavrine::memory::Allocator& allocator)
{
    using namespace tavrine;
    Controller c;
    for (const char* name : kFirstLayerNames)
        c.names.AddPathHash(name);
    const StripParameters parameters = BuildParameters(allocator);
    StateMachineConstant* machine = BuildFirstLayerMachine(allocator);
    LayerConstant* layer = BuildLayer(0, "First Layer", 1.0f, allocator);
    c.constant = CreateControllerConstant(&layer, 1, &machine, 1, parameters.description, parameters.defaults, allocator);
    return c;
}

// The tests' controller whose layers hold different states, so that a call
// reaching the wrong layer shows: "First Layer" as above, and "Second Layer"
// (weight 0: it moves nothing) of three states without transitions, each
// playing one clip: "Rest" (the straight clip, its default), "Bend" (the
// bent clip: a name the first layer holds too, under another path) and
// "Wave" (the bent clip), a name no other layer holds.
struct TwoLayerController
{
    tavrine::ControllerConstant* constant = nullptr;
    TOSMap names;
    // The clip list in leaf order: the first layer's, then "Rest", "Bend" and "Wave".
    int clipOrder[6] = { 0, 0, 1, 0, 1, 1 };
};

inline TwoLayerController BuildTwoLayerController(tavrine::memory::Allocator& allocator)
{
    using namespace tavrine;
    TwoLayerController c;
    const char* const second[3] = { "Rest", "Bend", "Wave" };
    const char* const secondPaths[3] = { "Second Layer.Rest", "Second Layer.Bend", "Second Layer.Wave" };
    for (const char* name : kFirstLayerNames)
        c.names.AddPathHash(name);
    c.names.AddPathHash("Second Layer");
    for (int s = 0; s < 3; ++s)
    {
        c.names.AddPathHash(second[s]);
        c.names.AddPathHash(secondPaths[s]);
    }
    const StripParameters parameters = BuildParameters(allocator);
    StateMachineConstant* machines[2] = { BuildFirstLayerMachine(allocator), nullptr };
    StateConstant* states[3];
    for (int s = 0; s < 3; ++s)
    {
        BlendTreeConstant* tree = CreateSingleClipBlendTree(0, allocator);
        states[s] = CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &tree, 1, Hash(second[s]),
                                        Hash(secondPaths[s]), 0, true, allocator);
    }
    machines[1] = CreateStateMachineConstant(states, 3, 0, nullptr, 0, 1, allocator);
    LayerConstant* layers[2] = { BuildLayer(0, "First Layer", 1.0f, allocator),
                                 BuildLayer(1, "Second Layer", 0.0f, allocator) };
    c.constant = CreateControllerConstant(layers, 2, machines, 2, parameters.description, parameters.defaults, allocator);
    return c;
}
} // namespace bentstrip
