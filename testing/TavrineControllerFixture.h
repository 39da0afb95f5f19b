// Small compiled controllers over closed-form clips, as the controller tests,
// the controller constant's fuzz seeds and the evaluation benchmark build
// them: every clip drives every animated float value v with a ramp
// 10 k + v + t (clip k, t seconds into it, streamed keys), so each evaluated
// value names its clip and time. Layer 0 plays one state of a single clip or
// a 1D tree of clips over parameter 1; an optional layer 1 plays one clip of
// its own, by override or additively, under a mask of the first half of the
// values. Parameter 2 is a trigger, 3 a float.
#pragma once

#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/animation/tavrine/ControllerData.h"
#include "runtime/animation/tavrine/ControllerEvaluation.h"

#include <cstdint>
#include <vector>

namespace controllertest
{
using namespace tavrine;

// Assembles in memory the constant data that a controller evaluation reads, then the per-animator
// records that it updates. Build makes the controller constant before the clips, because its leaf
// count decides how many clips, animation set entries and curve tables follow. Animator::Create
// keeps pointers to the records of the Controller it is given, so these must outlive the Animator.
// Frame then evaluates with the same memory and workspace each time. The records come from the
// allocator passed in, and Animator::Destroy frees the animator's share, not the controller's.
const uint32_t kBlendParameter = 1, kTriggerParameter = 2, kFloatParameter = 3;

// The default is the smallest case: one layer, one clip and four values. The last two fields
// matter only when secondLayer is 0 or more.
struct Options
{
    uint32_t treeClips = 1;   // leaves of layer 0's state (1: a single clip)
    uint32_t values = 4;      // animated float values (curves per clip)
    // Build passes a value of 0 or more on unchanged as layer 1's m_LayerBlendingMode.
    int32_t secondLayer = -1; // -1 none, else its blending mode
    bool constantSecondClip = false; // layer 1's clip holds its start values
    float secondWeight = 0.5f;
};

// Holds plain pointers and has no destructor: a copy shares the records, and letting one go out of
// scope frees none of them.
struct Controller
{
    memory::Allocator* allocator = nullptr;
    std::vector<ClipMuscleConstant*> clips;
    ControllerConstant* constant = nullptr;
    ValueArrayConstant* animated = nullptr;
    ValueArray* animatedDefaults = nullptr;
    AnimationSet* set = nullptr;
};

// Two keys per value, at 0 and 1 seconds, with slopes equal to the rise between them keep the
// curve on a straight line. For a given v, clips start 10 apart while time adds at most 1, so
// their ranges cannot overlap.
inline ClipMuscleConstant* RampClip(uint32_t k, uint32_t values, bool constant, memory::Allocator& allocator)
{
    ClipMuscleConstant* muscle = CreateRecords<ClipMuscleConstant>(allocator, 1);
    Clip* clip = CreateRecords<Clip>(allocator, 1);
    ClipDataBuilder builder;
    for (uint32_t v = 0; v < values; ++v)
    {
        const float times[] = { 0.0f, 1.0f };
        // Clip 2, value 3 gets the keys 23 and 24, so 0.25 seconds in it reads 23.25. With
        // constant set, both keys are 23 and the slopes 0.
        const float ramp[] = { 10.0f * k + v, 10.0f * k + v + (constant ? 0.0f : 1.0f) };
        const float slopes[] = { constant ? 0.0f : 1.0f, constant ? 0.0f : 1.0f };
        builder.AddStreamedCurve(times, ramp, slopes, 2);
    }
    builder.Build(*clip, allocator);
    muscle->m_Clip.Set(clip);
    muscle->m_StartTime = 0.0f;
    muscle->m_StopTime = 1.0f;
    muscle->m_LoopTime = true;
    return muscle;
}

// The address of the by-value parameter tree serves as a one-element array of trees.
inline StateConstant* OneState(BlendTreeConstant* tree, memory::Allocator& allocator)
{
    return CreateStateConstant(nullptr, 0, 1.0f, false, false, 0.0f, &tree, 1, 500, 600, 0, true, allocator);
}

inline Controller Build(const Options& options, memory::Allocator& allocator)
{
    Controller c;
    c.allocator = &allocator;
    // The order has to agree with the parameter constants: entry i gets the identifier i + 1, so
    // float, trigger, float become parameters 1, 2 and 3.
    const uint32_t parameterTypes[] = { kFloatType, kTriggerType, kFloatType };
    ValueArrayConstant* parameters = ValueArrayConstant::CreateFromTypes(parameterTypes, 3, allocator);
    for (uint32_t i = 0; i < 3; ++i)
        parameters->m_ValueArray[i].m_ID = i + 1;
    ValueArray* defaults = ValueArrayConstant::InstantiateValueArray(*parameters, allocator);

    // Layer 0's tree.
    BlendTreeConstant* tree;
    if (options.treeClips <= 1)
        tree = CreateSingleClipBlendTree(0, allocator);
    else
    {
        // Node 0 is the root and leaf k sits at index k + 1, which is why the child indexes are
        // shifted by one. Three clips give the children 1, 2, 3 and the thresholds 0, 1, 2, so a
        // blend parameter of 1.25 falls between clips 1 and 2.
        std::vector<BlendTreeNodeConstant*> nodes{ CreateBlendTreeNodeConstant(allocator) };
        std::vector<uint32_t> children;
        std::vector<float> thresholds;
        for (uint32_t k = 0; k < options.treeClips; ++k)
        {
            BlendTreeNodeConstant* leaf = CreateBlendTreeNodeConstant(allocator);
            leaf->m_ClipID = k;
            leaf->m_Duration = 1.0f;
            nodes.push_back(leaf);
            children.push_back(k + 1);
            thresholds.push_back((float)k);
        }
        SetBlendTreeChildren1D(*nodes[0], children.data(), thresholds.data(), options.treeClips, kBlendParameter,
                               allocator);
        tree = CreateBlendTreeConstant(nodes.data(), (uint32_t)nodes.size(), allocator);
    }
    StateConstant* state = OneState(tree, allocator);
    std::vector<StateMachineConstant*> machines{ CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator) };
    std::vector<LayerConstant*> layers{ LayerConstant::CreateFor(0, 0, allocator) };
    layers[0]->m_BodyMask = HumanPoseMask::InitBoolMaskAllTrue();
    layers[0]->m_DefaultWeight = 1.0f;
    // Follows the same test as the tree above, so 0 also counts as one clip. The result is the
    // first leaf index past layer 0.
    const uint32_t treeClips = options.treeClips <= 1 ? 1 : options.treeClips;
    if (options.secondLayer >= 0)
    {
        // Identifier 100 stays apart from layer 0's identifiers, 0 to treeClips - 1, as long as
        // the tree has at most 100 leaves.
        StateConstant* second = OneState(CreateSingleClipBlendTree(100, allocator), allocator);
        machines.push_back(CreateStateMachineConstant(&second, 1, 0, nullptr, 0, 1, allocator));
        LayerConstant* layer = LayerConstant::CreateFor(1, 0, allocator);
        layer->m_LayerBlendingMode = options.secondLayer;
        layer->m_DefaultWeight = options.secondWeight;
        layer->m_BodyMask = HumanPoseMask::InitBoolMaskAllTrue();
        layers.push_back(layer);
    }
    c.constant = CreateControllerConstant(layers.data(), (uint32_t)layers.size(), machines.data(),
                                          (uint32_t)machines.size(), parameters, defaults, allocator);

    // The clips in the controller's leaf order, all binding every value.
    const uint32_t clipCount = c.constant->LeafCount();
    // Layer 0's leaves are taken to come first: with three tree clips and a second layer, clips 0
    // to 2 belong to the tree and clip 3 to layer 1, whose values start at 30 + v. Only leaves
    // from treeClips on can be constant.
    for (uint32_t k = 0; k < clipCount; ++k)
        c.clips.push_back(RampClip(k, options.values, k >= treeClips && options.constantSecondClip, allocator));
    std::vector<uint32_t> floats(options.values, kFloatType);
    c.animated = ValueArrayConstant::CreateFromTypes(floats.data(), options.values, allocator);
    c.animatedDefaults = ValueArrayConstant::InstantiateValueArray(*c.animated, allocator);
    c.set = CreateAnimationSet(*c.constant, clipCount, allocator);
    // The set entries follow the same leaf index as c.clips. Each curve table is the identity, so
    // curve v drives animated value v; its int16_t entries limit options.values to 32768.
    for (uint32_t k = 0; k < clipCount; ++k)
    {
        AnimationSetClip& clip = c.set->m_ClipArray[k];
        clip.m_Clip = c.clips[k];
        clip.m_ClipIndex = (int32_t)k;
        clip.m_BoundCurveCount = options.values;
        clip.m_FloatCurves = CreateRecords<int16_t>(allocator, options.values);
        for (uint32_t v = 0; v < options.values; ++v)
            clip.m_FloatCurves[v] = (int16_t)v;
    }
    // Every layer starts with a full mask, and only layer 1 loses the upper values. The half
    // rounds down: of 5 values, layer 1 keeps 0 and 1, and 2 to 4 are cleared.
    for (uint32_t l = 0; l < c.set->m_LayerCount; ++l)
    {
        ValueArrayMask* mask = ValueArrayMask::Create(*c.animated, allocator);
        ValueArrayMask::Fill(*mask, 1);
        if (l == 1)
            for (uint32_t v = options.values / 2; v < options.values; ++v)
                mask->m_FloatValues[v] = 0;
        c.set->m_LayerMaskArray[l] = mask;
    }
    return c;
}

// One animator's records over a controller.
struct Animator
{
    ControllerBindings bindings;
    AnimationSetMemory* clips = nullptr;
    AvatarInput* input = nullptr;
    AvatarMemory* memory = nullptr;
    AvatarWorkspace* workspace = nullptr;
    AvatarOutput* output = nullptr;
    ValueArray* values = nullptr;
    GotoStateInfo requests[4] = {};

    // Returns true only when every record was made. The controller memory and workspace come
    // second because they hang off the avatar memory and workspace.
    bool Create(const Controller& c, const AvatarConstant* avatar, memory::Allocator& allocator)
    {
        bindings.m_ValuesConstant = c.animated;
        bindings.m_DefaultValues = c.animatedDefaults;
        bindings.m_Avatar = avatar;
        bindings.m_Controller = c.constant;
        bindings.m_AnimationSet = c.set;
        clips = CreateAnimationSetMemory(*c.set, 0, allocator);
        input = CreateAvatarInput(allocator);
        memory = CreateAvatarMemory(allocator);
        workspace = CreateAvatarWorkspace(avatar, allocator);
        output = CreateAvatarOutput(avatar, true, allocator);
        values = ValueArrayConstant::InstantiateValueArray(*c.animated, allocator);
        // Has to come before the assignments below, which dereference these pointers.
        if (!clips || !input || !memory || !workspace || !output || !values)
            return false;
        ControllerMemory* controllerMemory = CreateControllerMemory(*c.constant, avatar, *c.set, *c.animated, allocator);
        memory->m_ControllerMemory.Set(controllerMemory);
        workspace->m_ControllerWorkspace = CreateControllerWorkspace(*c.constant, avatar, *c.set, *c.animated, allocator);
        // The output refers to this array, so a test reads a frame's results from values.
        output->m_DynamicValuesOutput = values;
        // The input points into this Animator, so the object must stay at its address after
        // Create: a copied or moved one would leave the input pointing at the old requests.
        input->m_GotoStateInfos = requests;
        return controllerMemory != nullptr && workspace->m_ControllerWorkspace != nullptr;
    }
    // Call it after a Create that returned true. The controller workspace and memory go first,
    // because they are reached through the avatar workspace and memory freed further down.
    void Destroy(memory::Allocator& allocator)
    {
        DestroyControllerWorkspace(workspace->m_ControllerWorkspace, allocator);
        DestroyControllerMemory(memory->m_ControllerMemory.Get(), allocator);
        ValueArray::Destroy(values, allocator);
        DestroyAvatarOutput(output, allocator);
        DestroyAvatarWorkspace(workspace, allocator);
        DestroyAvatarMemory(memory, allocator);
        DestroyAvatarInput(input, allocator);
        DestroyAnimationSetMemory(clips, allocator);
    }
    ControllerMemory& ControllerState() { return *memory->m_ControllerMemory; }
    // Only the time step is written here; requests or other input set by a test beforehand go into
    // the evaluation as they stand.
    void Frame(float dt)
    {
        input->m_DeltaTime = dt;
        EvaluateController(bindings, *input, *output, *memory, *workspace, *clips);
    }
};
} // namespace controllertest
