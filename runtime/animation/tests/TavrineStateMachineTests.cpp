// State machines: a scenario runner over rows of delta time and parameters,
// checking the current and next state, the transition time and the blend
// factor after each update; condition modes; creation and stored checks.
#include "runtime/animation/ClipMuscleConstant.h"
#include "runtime/animation/tavrine/AnimationSet.h"
#include "runtime/animation/tavrine/StateMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace tavrine;

namespace
{
// Parameter ids: 1 float, 2 trigger, 3 int, 4 bool.
const uint32_t kFloat = 1, kTrigger = 2, kInt = 3, kBool = 4;
const uint32_t kNone = 0xFFFFFFFFu;

struct Machine
{
    memory::ChainedAllocator allocator{ 1 << 16 };
    ValueArrayConstant* parameters = nullptr;
    ValueArray* values = nullptr;
    ClipMuscleConstant clips[8];
    AnimationSetClip setClips[8];
    AnimationSet set;
    std::vector<StateConstant*> states;
    std::vector<TransitionConstant*> anyState;
    StateMachineConstant* machine = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    GotoStateInfo request;
    uint8_t triggerFlags[2] = {};

    Machine()
    {
        const uint32_t types[] = { kFloatType, kTriggerType, kIntType, kBoolType };
        parameters = ValueArrayConstant::CreateFromTypes(types, 4, allocator);
        for (uint32_t i = 0; i < 4; ++i)
            parameters->m_ValueArray[i].m_ID = i + 1;
        // Triggers and bools share the bool group.
        parameters->m_ValueArray[1].m_Index = 0;
        parameters->m_ValueArray[3].m_Index = 1;
        values = ValueArrayConstant::InstantiateValueArray(*parameters, allocator);
        set.m_ClipArray = setClips;
    }
    // A state playing one clip of that length; its path hash is 1000 + index.
    uint32_t AddState(float length, float speed = 1.0f)
    {
        const uint32_t index = (uint32_t)states.size();
        clips[index].m_StopTime = length;
        setClips[index].m_Clip = &clips[index];
        set.m_ClipCount = index + 1;
        BlendTreeConstant* tree = length > 0.0f ? CreateSingleClipBlendTree(index, allocator) : nullptr;
        StateConstant* state = CreateStateConstant(nullptr, 0, speed, true, false, 0.0f, &tree, 1, 2000 + index,
                                                   1000 + index, 0, true, allocator);
        state->m_LeafInfoArray[0].m_IndexOffset = index;
        states.push_back(state);
        return index;
    }
    TransitionConstant* Transition(uint32_t destination, std::vector<ConditionConstant*> conditions,
                                   float duration = 0.5f, float offset = 0.0f, bool atomic = false)
    {
        return CreateTransitionConstant(conditions.data(), (uint32_t)conditions.size(), destination, duration, offset,
                                        atomic, allocator);
    }
    ConditionConstant* If(uint32_t mode, uint32_t id, float threshold = 0.0f)
    {
        return CreateConditionConstant(mode, id, threshold, 0.0f, allocator);
    }
    ConditionConstant* Exit(float time) { return CreateConditionConstant(kConditionExitTime, 0, 0.0f, time, allocator); }
    void From(uint32_t state, std::vector<TransitionConstant*> transitions)
    {
        OffsetArray<OffsetPtr<TransitionConstant>>& array = states[state]->m_TransitionConstantArray;
        ASSERT_TRUE(CreateBlobArray(array, (uint32_t)transitions.size(), allocator));
        for (size_t i = 0; i < transitions.size(); ++i)
            array[i].Set(transitions[i]);
    }
    void Build()
    {
        machine = CreateStateMachineConstant(states.data(), (uint32_t)states.size(), 0, anyState.data(),
                                             (uint32_t)anyState.size(), 1, allocator);
        const char* fault = nullptr;
        ASSERT_TRUE(ValidateStateMachineConstant(*machine, &fault)) << fault;
        memory = CreateStateMachineMemory(*machine, allocator);
        const uint32_t leaves = StateMachineMaxActiveLeaves(*machine);
        workspace = CreateStateMachineWorkspace(*machine, leaves, allocator);
        output = CreateStateMachineOutput(*machine, leaves, allocator);
        workspace->m_ValuesConstant = parameters;
        workspace->m_TriggerResetFlags = triggerFlags;
        workspace->m_TriggerResetCount = 2;
    }
    void Step(float dt)
    {
        StateMachineInput input;
        input.m_DeltaTime = dt;
        input.m_Values = values;
        input.m_GotoStateInfo = &request;
        EvaluateStateMachine(*machine, input, *output, *memory, *workspace, &set);
    }
    void Goto(uint32_t state, float duration)
    {
        request = GotoStateInfo{ 1000 + state, 0.0f, duration, 0.0f, 0.0f };
        memory->m_ActiveGotoState = true;
    }
};

// One update: the parameters set before it, the state expected after it.
struct Row
{
    float dt;
    float floatParam;
    uint8_t trigger;
    uint32_t current;
    uint32_t next; // kNone: no transition running
    float transitionTime;
    float blend;
};

void RunRows(Machine& m, const char* name, const std::vector<Row>& rows)
{
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const Row& row = rows[r];
        m.values->m_FloatValues[0] = row.floatParam;
        m.values->m_BoolValues[0] = row.trigger;
        m.Step(row.dt);
        const std::string at = std::string(name) + " row " + std::to_string(r);
        EXPECT_EQ(m.memory->m_CurrentStateIndex, row.current) << at;
        EXPECT_EQ(m.memory->m_InTransition, row.next != kNone) << at;
        if (row.next != kNone)
            EXPECT_EQ(m.memory->m_NextStateIndex, row.next) << at;
        EXPECT_NEAR(m.memory->m_TransitionTime, row.transitionTime, 1e-5f) << at;
        EXPECT_NEAR(m.output->m_BlendFactor, row.blend, 1e-5f) << at;
    }
}
} // namespace

TEST(TavrineStateMachine, ExitTimesWrapAndOvershoot)
{
    // 0.85 → 1.05 crosses an exit time of 0.9 across the wrap: overshoot
    // 0.15 starts the transition at 0.15 / 0.5 and the destination at
    // 0.15 s of source time into its 2 s clip.
    Machine m;
    m.AddState(1.0f);
    m.AddState(2.0f);
    m.From(0, { m.Transition(1, { m.Exit(0.9f) }, 0.5f, 0.0f) });
    m.Build();
    m.memory->m_CurrentStatePreviousTime = 0.85f;
    m.memory->m_CurrentStateDuration = 1.0f;
    RunRows(m, "wrap", { { 0.2f, 0, 0, 0, 1, 0.3f, 0.3f } });
    EXPECT_NEAR(m.output->m_Next.m_NormalizedTime, 0.075f, 1e-5f);
    RunRows(m, "wrap", { { 0.35f, 0, 0, 1, kNone, 0, 1 } });

    // An exit time above 1 passes only in the update whose unwrapped time crosses it.
    Machine late;
    late.AddState(1.0f);
    late.AddState(1.0f);
    late.From(0, { late.Transition(1, { late.Exit(2.5f) }, 1.0f) });
    late.Build();
    RunRows(late, "late", { { 1.4f, 0, 0, 0, kNone, 0, 0 }, { 1.0f, 0, 0, 0, kNone, 0, 0 }, { 0.2f, 0, 0, 0, 1, 0.1f, 0.1f } });
}

// Exit times on steps of either sign: a backward step (played at a negative
// speed) fires only when it crosses the exit time, or one of its cycles,
// going down, its overshoot measured below that crossing.
TEST(TavrineStateMachine, ExitTimesCrossedOnStepsOfEitherSign)
{
    memory::ChainedAllocator allocator{1 << 12};
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float start, step, exit;
        bool fired;
        float overshoot;
    } cases[] = {
        {0.85f, 0.2f, 0.9f, true, 0.15f},   // forward across the wrap
        {0.3f, -0.02f, 0.9f, false, 0.0f},  // backward, nowhere near it
        {0.95f, -0.1f, 0.9f, true, 0.05f},  // backward across it
        {0.95f, -0.05f, 0.9f, true, 0.0f},  // backward onto it
        {0.9f, -0.05f, 0.9f, false, 0.0f},  // backward from it: crossed before
        {0.0f, -0.05f, 0.9f, false, 0.0f},  // below zero, short of its cycle at -0.1
        {-0.08f, -0.04f, 0.9f, true, 0.02f}, // across its cycle at -0.1
        {1.05f, -0.2f, 0.9f, true, 0.05f},  // back over a cycle's start onto 0.9
        {2.3f, -0.1f, 0.9f, false, 0.0f},   // within a later cycle, short of it
        {0.5f, -1.5f, 0.9f, true, 0.9f},    // more than a cycle: the last crossing, -0.1
        {0.05f, -0.1f, 0.0f, true, 0.05f},  // an exit time of 0, back over the cycle's start
        {1.05f, -0.1f, 1.0f, true, 0.05f},  // an exit time of 1, back over the cycle's end
        {1.0f, -0.05f, 1.0f, false, 0.0f},  // from an exit time of 1: crossed before
        {5.0f, -4.0f, 2.5f, true, 1.5f},    // above 1, crossed by a step of cycles
        {2.6f, -0.2f, 2.5f, true, 0.1f},    // above 1: crossed as it stands
        {3.6f, -0.2f, 2.5f, false, 0.0f},   // above 1: never its cycles
        {0.6f, -0.2f, 2.5f, false, 0.0f},
        {0.9f, 0.0f, 0.9f, false, 0.0f},    // a still step
        {0.5f, -inf, 0.9f, false, 0.0f},    // an endless step
    };
    for (const auto& c : cases)
    {
        ConditionConstant* exit = CreateConditionConstant(kConditionExitTime, 0, 0.0f, c.exit, allocator);
        TransitionConstant* transition = CreateTransitionConstant(&exit, 1, 0, 1.0f, 0.0f, false, allocator);
        TransitionInput input;
        input.m_PreviousTime = c.start;
        input.m_CurrentTime = c.start + c.step;
        input.m_Backward = c.step < 0.0f;
        TransitionOutput output;
        EvaluateTransition(*transition, input, output, nullptr);
        const std::string at = "from " + std::to_string(c.start) + " by " + std::to_string(c.step) + " over " +
                               std::to_string(c.exit);
        EXPECT_EQ(output.m_Passed, c.fired) << at;
        if (c.fired)
        {
            EXPECT_NEAR(output.m_Overshoot, c.overshoot, 1e-5f) << at;
        }
        EXPECT_TRUE(std::isfinite(output.m_Overshoot)) << at;
    }

    // The state played backwards from 0 leaves on the step that crosses -0.1,
    // carrying 0.02 into the transition and starting its destination 0.02
    // s before the offset; the transition blends on with each backward step
    // and completes after its duration, blending all the way.
    Machine m;
    m.AddState(1.0f);
    m.AddState(1.0f);
    m.From(0, {m.Transition(1, {m.Exit(0.9f)}, 0.2f, 0.5f)});
    m.Build();
    RunRows(m, "backwards", {{-0.04f, 0, 0, 0, kNone, 0, 0}, {-0.04f, 0, 0, 0, kNone, 0, 0},
                             {-0.04f, 0, 0, 0, 1, 0.1f, 0.1f}});
    EXPECT_NEAR(m.output->m_Next.m_NormalizedTime, 0.48f, 1e-5f);
    RunRows(m, "backwards", {{-0.04f, 0, 0, 0, 1, 0.3f, 0.3f}, {-0.04f, 0, 0, 0, 1, 0.5f, 0.5f},
                             {-0.04f, 0, 0, 0, 1, 0.7f, 0.7f}, {-0.04f, 0, 0, 0, 1, 0.9f, 0.9f},
                             {-0.04f, 0, 0, 1, kNone, 0, 1}});
}

// A forward step of more than a cycle that carries the time past the fold
// (where a long-playing state's time starts over near 1 to keep its
// precision) ends below where it began; it is still a forward step: an exit
// time above 1 that lay far behind stays unfired, and one of each cycle fires
// with the overshoot past its last crossing.
TEST(TavrineStateMachine, AForwardStepAcrossTheFoldIsNoBackwardStep)
{
    for (const float exit : {2.5f, 0.9f})
    {
        const std::string name = "exit time " + std::to_string(exit);
        Machine m;
        m.AddState(1.0f);
        m.AddState(1.0f);
        m.From(0, {m.Transition(1, {m.Exit(exit)}, 0.5f)});
        m.Build();
        m.memory->m_CurrentStatePreviousTime = 65535.5f;
        m.memory->m_CurrentStateDuration = 1.0f;
        if (exit > 1.0f)
            RunRows(m, name.c_str(), {{1.5f, 0, 0, 0, kNone, 0, 0}});
        else
            RunRows(m, name.c_str(), {{1.5f, 0, 0, 0, 1, 0.2f, 0.2f}});
        EXPECT_LT(m.output->m_Current.m_NormalizedTime, m.output->m_Current.m_PreviousNormalizedTime)
            << name << ": the step folded";
    }
}

// A running transition played against the way it began winds back to its
// start and waits there, never below; played its way again it completes
// after what it then owes, not after also repaying the steps it waited.
// Either way round: one begun forward and reversed, one begun backward (its
// trigger set while the animator played in reverse) and resumed forward.
TEST(TavrineStateMachine, ATransitionReversedAndResumedCompletesAfterItsDuration)
{
    for (const float way : {1.0f, -1.0f})
    {
        const std::string name = way > 0 ? "begun forward" : "begun backward";
        Machine m;
        m.AddState(1.0f);
        m.AddState(1.0f);
        m.From(0, {m.Transition(1, {m.If(kConditionGreater, kFloat, 0.5f)}, 0.25f)});
        m.Build();
        const float step = 0.05f * way;
        // Fired, then two steps of 0.2 its way, five against it.
        RunRows(m, (name + ", its way").c_str(),
                {{step, 1, 0, 0, 1, 0, 0}, {step, 1, 0, 0, 1, 0.2f, 0.2f}, {step, 1, 0, 0, 1, 0.4f, 0.4f}});
        RunRows(m, (name + ", against it").c_str(),
                {{-step, 1, 0, 0, 1, 0.2f, 0.2f}, {-step, 1, 0, 0, 1, 0, 0}, {-step, 1, 0, 0, 1, 0, 0},
                 {-step, 1, 0, 0, 1, 0, 0}, {-step, 1, 0, 0, 1, 0, 0}});
        int completedOn = 0;
        for (int n = 1; n <= 20 && completedOn == 0; ++n)
        {
            m.Step(step);
            if (!m.memory->m_InTransition)
                completedOn = n;
        }
        EXPECT_EQ(completedOn, 5) << name;
        EXPECT_EQ(m.memory->m_CurrentStateIndex, 1u) << name;
        EXPECT_FALSE(m.memory->m_TransitionRunsBackward) << name << ": cleared on completion";
    }
}

TEST(TavrineStateMachine, PriorityInterruptionAndGoto)
{
    // Any-state transitions come before the state's own; a transition to
    // the current state is skipped unless allowed, and the next is tried.
    Machine first;
    first.AddState(1.0f);
    first.AddState(1.0f);
    first.AddState(1.0f);
    first.anyState = { first.Transition(0, { first.If(kConditionGreater, kFloat, 0.5f) }),
                       first.Transition(2, { first.If(kConditionGreater, kFloat, 0.5f) }) };
    first.From(0, { first.Transition(1, { first.If(kConditionGreater, kFloat, 0.5f) }) });
    first.Build();
    RunRows(first, "any-state first", { { 0.1f, 1, 0, 0, 2, 0, 0 } });

    // Transitions 0 (to 2, float > 2) and 1 (to 1, float > 0.5): the running
    // transition 1 is interrupted by 0 only; an atomic one by nothing.
    for (bool atomic : { false, true })
    {
        Machine m;
        m.AddState(1.0f);
        m.AddState(1.0f);
        m.AddState(1.0f);
        m.From(0, { m.Transition(2, { m.If(kConditionGreater, kFloat, 2.0f) }, 1.0f),
                    m.Transition(1, { m.If(kConditionGreater, kFloat, 0.5f) }, 1.0f, 0.0f, atomic) });
        m.Build();
        if (atomic)
            RunRows(m, "atomic", { { 0.1f, 1, 0, 0, 1, 0, 0 }, { 0.1f, 3, 0, 0, 1, 0.1f, 0.1f } });
        else
        {
            RunRows(m, "interrupted", { { 0.1f, 1, 0, 0, 1, 0, 0 }, { 0.1f, 3, 0, 0, 2, 0, 0 } });
            EXPECT_TRUE(m.memory->m_InInterruptedTransition);
            // The interrupting transition 0 can itself be interrupted by nothing above it.
            RunRows(m, "interrupted", { { 0.1f, 1, 0, 0, 2, 0.1f, 0.1f } });
        }
    }
    Machine lower;
    lower.AddState(1.0f);
    lower.AddState(1.0f);
    lower.AddState(1.0f);
    lower.From(0, { lower.Transition(1, { lower.If(kConditionGreater, kFloat, 0.5f) }, 1.0f),
                    lower.Transition(2, { lower.If(kConditionGreater, kFloat, 2.0f) }, 1.0f) });
    lower.Build();
    RunRows(lower, "lower priority", { { 0.1f, 1, 0, 0, 1, 0, 0 }, { 0.1f, 3, 0, 0, 1, 0.1f, 0.1f } });

    // A goto request becomes transition 30000, which nothing interrupts; an
    // unknown state stays pending and leaves the machine alone.
    Machine go;
    go.AddState(1.0f);
    go.AddState(1.0f);
    go.AddState(1.0f);
    go.anyState = { go.Transition(2, { go.If(kConditionGreater, kFloat, 2.0f) }) };
    go.Build();
    go.request = GotoStateInfo{ 12345, 0, 0.5f, 0, 0 };
    go.memory->m_ActiveGotoState = true;
    RunRows(go, "unknown goto", { { 0.1f, 0, 0, 0, kNone, 0, 0 } });
    EXPECT_TRUE(go.memory->m_ActiveGotoState);
    go.Goto(1, 0.5f);
    RunRows(go, "goto", { { 0.1f, 0, 0, 0, 1, 0.2f, 0.2f }, { 0.1f, 3, 0, 0, 1, 0.4f, 0.4f } });
    EXPECT_EQ(go.memory->m_TransitionId, kGotoTransitionId);
    RunRows(go, "goto", { { 0.3f, 3, 0, 1, kNone, 0, 1 } });
}

TEST(TavrineStateMachine, CompletionTriggersAndMendedSteps)
{
    // A zero-duration transition completes in the update it fires; so does
    // a negative or NaN one instead of never.
    for (float duration : { 0.0f, -0.5f, std::nanf("") })
    {
        Machine instant;
        instant.AddState(1.0f);
        instant.AddState(1.0f);
        instant.From(0, { instant.Transition(1, { instant.If(kConditionGreater, kFloat, 0.5f) }, duration) });
        instant.Build();
        RunRows(instant, ("instant " + std::to_string(duration)).c_str(), { { 0.1f, 1, 0, 1, kNone, 0, 1 } });
    }

    // The trigger of an if condition is flagged once its transition completes;
    // the if-not trigger of the way back never is.
    Machine trigger;
    trigger.AddState(1.0f);
    trigger.AddState(1.0f);
    trigger.From(0, { trigger.Transition(1, { trigger.If(kConditionIf, kTrigger) }, 0.25f) });
    trigger.From(1, { trigger.Transition(0, { trigger.If(kConditionIfNot, kTrigger) }, 0.0f) });
    trigger.Build();
    RunRows(trigger, "trigger", { { 0.1f, 0, 1, 0, 1, 0, 0 }, { 0.1f, 0, 1, 0, 1, 0.4f, 0.4f } });
    EXPECT_EQ(trigger.triggerFlags[0], 0);
    RunRows(trigger, "trigger", { { 0.2f, 0, 1, 1, kNone, 0, 1 } });
    EXPECT_EQ(trigger.triggerFlags[0], 1);
    trigger.triggerFlags[0] = 0;
    RunRows(trigger, "trigger", { { 0.1f, 0, 0, 0, kNone, 0, 1 } });
    EXPECT_EQ(trigger.triggerFlags[0], 0);

    // A higher-priority candidate that passes its exit time but fails its
    // other condition adds no overshoot to the running transition.
    Machine overshoot;
    overshoot.AddState(1.0f);
    overshoot.AddState(1.0f);
    overshoot.AddState(1.0f);
    overshoot.From(0, { overshoot.Transition(2, { overshoot.Exit(0.5f), overshoot.If(kConditionGreater, kFloat, 5.0f) }, 1.0f),
                        overshoot.Transition(1, { overshoot.If(kConditionGreater, kFloat, 0.5f) }, 1.0f) });
    overshoot.Build();
    RunRows(overshoot, "overshoot", { { 0.1f, 1, 0, 0, 1, 0, 0 }, { 0.45f, 1, 0, 0, 1, 0.45f, 0.45f } });

    // Speed 0 freezes the state; a state without motion at speed 0 keeps a
    // finite duration.
    Machine frozen;
    frozen.AddState(2.0f, 0.0f);
    frozen.AddState(0.0f, 0.0f);
    frozen.From(0, { frozen.Transition(1, { frozen.If(kConditionGreater, kFloat, 0.5f) }, 0.5f) });
    frozen.Build();
    RunRows(frozen, "frozen", { { 0.5f, 0, 0, 0, kNone, 0, 0 } });
    EXPECT_EQ(frozen.output->m_Current.m_NormalizedTime, 0.0f);
    EXPECT_EQ(frozen.memory->m_CurrentStateDuration, 2.0f);
    RunRows(frozen, "frozen", { { 0.5f, 1, 0, 0, 1, 0, 0 }, { 0.5f, 1, 0, 0, 1, 0.5f, 0.5f } });
    EXPECT_TRUE(std::isfinite(frozen.memory->m_NextStateDuration));
    EXPECT_EQ(frozen.output->m_Next.m_NormalizedTime, 0.0f);
}

TEST(TavrineStateMachine, ConditionModesAndNaN)
{
    Machine m;
    m.AddState(1.0f);
    m.Build();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        uint32_t mode, id;
        float threshold, value;
        bool passes;
    };
    const Case cases[] = {
        { kConditionGreater, kFloat, 1, nan, false }, { kConditionLess, kFloat, 1, nan, false },
        { kConditionEquals, kFloat, 1, nan, false },  { kConditionNotEqual, kFloat, 1, nan, true },
        { kConditionGreater, kFloat, 1, 1, false },   { kConditionGreater, kInt, 1, 2, true },
        { kConditionLess, kInt, 1, 0, true },         { kConditionEquals, kInt, 2, 2, true },
        { kConditionNotEqual, kInt, 2, 2, false },    { kConditionIf, kBool, 0, 1, true },
        { kConditionIfNot, kBool, 0, 1, false },      { kConditionGreater, kBool, 0, 1, false },
        { 0, kFloat, 0, 1, false },                   { 8, kFloat, 0, 1, false },
        { kConditionGreater, 77, 0, 1, false },
    };
    for (const Case& c : cases)
    {
        m.values->m_FloatValues[0] = c.value;
        m.values->m_IntValues[0] = std::isnan(c.value) ? 0 : (int32_t)c.value;
        m.values->m_BoolValues[1] = c.value != 0.0f;
        ConditionConstant* condition = m.If(c.mode, c.id, c.threshold);
        TransitionConstant* transition = m.Transition(0, { condition });
        TransitionOutput out;
        EvaluateTransition(*transition, { m.values, 0.5f, 0.4f }, out, m.parameters);
        EXPECT_EQ(out.m_Passed, c.passes) << "mode " << c.mode << " id " << c.id << " value " << c.value;
    }
    TransitionOutput none;
    EvaluateTransition(*m.Transition(0, {}), { m.values, 0.5f, 0.4f }, none, m.parameters);
    EXPECT_FALSE(none.m_Passed);
}

TEST(TavrineStateMachine, EmptyMachinesAndStoredChecks)
{
    Machine empty;
    empty.Build();
    empty.memory->m_MotionSetAutoWeightArray[0] = 0.7f;
    empty.Step(0.1f);
    EXPECT_EQ(empty.output->m_BlendFactor, 0.0f);
    EXPECT_EQ(empty.memory->m_MotionSetAutoWeightArray[0], 0.0f);

    struct Case
    {
        const char* name;
        void (*spoil)(Machine&);
    };
    const Case cases[] = {
        { "default state", [](Machine& m) { m.machine->m_DefaultState = 2; } },
        { "destination", [](Machine& m) { m.states[0]->m_TransitionConstantArray[0]->m_DestinationState = 5; } },
        { "tree index", [](Machine& m) { m.states[1]->m_BlendTreeConstantIndexArray[0] = 3; } },
        { "leaf infos", [](Machine& m) { m.states[1]->m_LeafInfoArray.count = 0; } },
        { "motion sets", [](Machine& m) { m.machine->m_MotionSetCount = 0; } },
        { "tree child", [](Machine& m) {
             m.states[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices.data.Set(nullptr);
             m.states[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID = kNoClipID;
             m.states[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_BlendType = kBlendSimple1D;
             static uint32_t child = 0;
             m.states[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices.count = 1;
             m.states[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices.data.Set(&child);
         } },
    };
    for (const Case& c : cases)
    {
        Machine m;
        m.AddState(1.0f);
        m.AddState(1.0f);
        m.From(0, { m.Transition(1, { m.Exit(0.5f) }) });
        m.Build();
        c.spoil(m);
        const char* fault = nullptr;
        EXPECT_FALSE(ValidateStateMachineConstant(*m.machine, &fault)) << c.name;
        EXPECT_NE(fault, nullptr) << c.name;
    }
    // Goto and the state queries find a state by path hash, then name hash.
    Machine named;
    named.AddState(1.0f);
    named.AddState(1.0f);
    named.Build();
    EXPECT_EQ(StateMachineConstant::IndexOfState(*named.machine, 1001), 1);
    EXPECT_EQ(StateMachineConstant::IndexOfState(*named.machine, 2001), 1);
    EXPECT_EQ(StateMachineConstant::IndexOfState(*named.machine, 7), -1);
}

// Leaf lists and state steps kept from one update to the next give what
// records made afresh for every update give, bit for bit: across a tree
// parameter that moves and holds, repeated and changing delta times, and
// transitions that swap which state fills the current and next lists.
TEST(TavrineStateMachine, KeptListsAndStepsMatchFreshRecords)
{
    Machine kept, fresh;
    for (Machine* m : { &kept, &fresh })
    {
        const uint32_t a = m->AddState(1.0f), b = m->AddState(2.0f, 0.5f);
        m->AddState(1.0f);
        // State 2 blends clips 2 and 3 over the float parameter.
        BlendTreeConstant* tree = nullptr;
        {
            BlendTreeNodeConstant* nodes[3] = { CreateBlendTreeNodeConstant(m->allocator),
                                                CreateBlendTreeNodeConstant(m->allocator),
                                                CreateBlendTreeNodeConstant(m->allocator) };
            for (uint32_t k = 1; k < 3; ++k)
            {
                nodes[k]->m_ClipID = k - 1;
                nodes[k]->m_Duration = 1.0f;
            }
            const uint32_t children[] = { 1, 2 };
            const float thresholds[] = { 0.0f, 1.0f };
            ASSERT_TRUE(SetBlendTreeChildren1D(*nodes[0], children, thresholds, 2, kFloat, m->allocator));
            tree = CreateBlendTreeConstant(nodes, 3, m->allocator);
        }
        m->clips[3].m_StopTime = 1.5f;
        m->setClips[3].m_Clip = &m->clips[3];
        m->set.m_ClipCount = 4;
        m->states[2] = CreateStateConstant(nullptr, 0, 1.0f, true, false, 0.0f, &tree, 1, 2002, 1002, 0, true,
                                           m->allocator);
        m->states[2]->m_LeafInfoArray[0].m_IndexOffset = 2;
        m->From(a, { m->Transition(2, { m->If(kConditionIf, kTrigger) }, 0.25f) });
        m->From(b, { m->Transition(a, { m->If(kConditionIf, kTrigger) }, 0.25f) });
        m->From(2, { m->Transition(b, { m->If(kConditionIf, kTrigger) }, 0.25f) });
        m->Build();
    }
    const struct
    {
        float dt;
        float blend;
        uint8_t trigger;
    } rows[] = { { 0.1f, 0.3f, 0 }, { 0.1f, 0.3f, 1 }, { 0.1f, 0.3f, 0 }, { 0.05f, 0.7f, 0 }, { 0.05f, 0.7f, 0 },
                 { 0.2f, 0.7f, 0 }, { 0.1f, 0.7f, 1 }, { 0.1f, 0.2f, 0 }, { 0.1f, 0.2f, 0 }, { 0.3f, 0.2f, 1 },
                 { 0.1f, 0.9f, 0 }, { 0.0f, 0.9f, 0 }, { 0.1f, 0.9f, 1 }, { 0.1f, 0.4f, 0 }, { 0.1f, 0.4f, 0 } };
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    };
    for (size_t r = 0; r < std::size(rows); ++r)
    {
        for (Machine* m : { &kept, &fresh })
        {
            m->values->m_FloatValues[0] = rows[r].blend;
            m->values->m_BoolValues[0] = rows[r].trigger;
        }
        kept.Step(rows[r].dt);
        DestroyStateMachineWorkspace(fresh.workspace, fresh.allocator);
        DestroyStateMachineOutput(fresh.output, fresh.allocator);
        const uint32_t leaves = StateMachineMaxActiveLeaves(*fresh.machine);
        fresh.workspace = CreateStateMachineWorkspace(*fresh.machine, leaves, fresh.allocator);
        fresh.output = CreateStateMachineOutput(*fresh.machine, leaves, fresh.allocator);
        fresh.workspace->m_ValuesConstant = fresh.parameters;
        fresh.workspace->m_TriggerResetFlags = fresh.triggerFlags;
        fresh.workspace->m_TriggerResetCount = 2;
        fresh.Step(rows[r].dt);
        const std::string at = "row " + std::to_string(r);
        EXPECT_EQ(kept.memory->m_CurrentStateIndex, fresh.memory->m_CurrentStateIndex) << at;
        EXPECT_EQ(bits(kept.output->m_BlendFactor), bits(fresh.output->m_BlendFactor)) << at;
        for (const bool next : { false, true })
        {
            const StateMotionOutput& a = next ? kept.output->m_Next : kept.output->m_Current;
            const StateMotionOutput& b = next ? fresh.output->m_Next : fresh.output->m_Current;
            const MotionSetBlending& x = a.m_MotionSetArray[0];
            const MotionSetBlending& y = b.m_MotionSetArray[0];
            ASSERT_EQ(x.m_Count, y.m_Count) << at;
            // (outside a transition the next state's times are what an earlier update left)
            if (next && y.m_Count == 0)
                continue;
            EXPECT_EQ(bits(a.m_NormalizedTime), bits(b.m_NormalizedTime)) << at;
            EXPECT_EQ(bits(a.m_PreviousNormalizedTime), bits(b.m_PreviousNormalizedTime)) << at;
            for (uint32_t n = 0; n < x.m_Count; ++n)
            {
                EXPECT_EQ(x.m_ClipIndexArray[n], y.m_ClipIndexArray[n]) << at;
                EXPECT_EQ(bits(x.m_WeightArray[n]), bits(y.m_WeightArray[n])) << at;
                EXPECT_EQ(x.m_ReverseArray[n], y.m_ReverseArray[n]) << at;
                EXPECT_EQ(bits(x.m_CycleOffsetArray[n]), bits(y.m_CycleOffsetArray[n])) << at;
            }
        }
    }
}

// A workspace reads its states from the machine it is handed: one made for
// another machine (states of speed 1) steps this one's state of speed 0.5
// at half the rate, as the machine's own workspace does.
TEST(TavrineStateMachine, AWorkspaceMadeForAnotherMachineReadsTheOneItIsGiven)
{
    Machine other, machine;
    other.AddState(1.0f, 1.0f);
    machine.AddState(1.0f, 0.5f);
    other.Build();
    machine.Build();
    StateMachineInput input;
    input.m_DeltaTime = 0.1f;
    input.m_Values = machine.values;
    EvaluateStateMachine(*machine.machine, input, *machine.output, *machine.memory, *other.workspace, &machine.set);
    EXPECT_FLOAT_EQ(machine.output->m_Current.m_NormalizedTime, 0.05f);
    EXPECT_EQ(machine.output->m_Current.m_MotionSetArray[0].m_Count, 1u);
    EvaluateStateMachine(*machine.machine, input, *machine.output, *machine.memory, *machine.workspace, &machine.set);
    EXPECT_FLOAT_EQ(machine.output->m_Current.m_NormalizedTime, 0.1f);
}

namespace
{
// Hands a freed block back to the next request of the same size, as a
// pooled allocator would: a record made after another is dropped may sit
// at its address.
class ReusingAllocator : public memory::Allocator
{
public:
    ~ReusingAllocator() override
    {
        for (const Block& block : m_Free)
            std::free(block.pointer);
    }
    void* Allocate(size_t size, size_t alignment) override
    {
        alignment = std::max<size_t>(alignment, 16);
        for (size_t i = m_Free.size(); i-- > 0;)
            if (m_Free[i].size == size && m_Free[i].alignment == alignment)
            {
                const Block block = m_Free[i];
                m_Free.erase(m_Free.begin() + (std::ptrdiff_t)i);
                m_Live.push_back(block);
                return block.pointer;
            }
        void* pointer = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        if (pointer != nullptr)
            m_Live.push_back({ pointer, size, alignment });
        return pointer;
    }
    void Deallocate(void* pointer) override
    {
        for (size_t i = 0; pointer != nullptr && i < m_Live.size(); ++i)
            if (m_Live[i].pointer == pointer)
            {
                m_Free.push_back(m_Live[i]);
                m_Live.erase(m_Live.begin() + (std::ptrdiff_t)i);
                return;
            }
    }

private:
    struct Block
    {
        void* pointer;
        size_t size, alignment;
    };
    std::vector<Block> m_Free, m_Live;
};
} // namespace

// An output kept while its machine's workspace is dropped and made again
// (at the same addresses) gets the new tree walk's leaves, not the list it
// held from the old workspace.
TEST(TavrineStateMachine, AnOutputKeptOverANewWorkspaceTakesItsLeaves)
{
    Machine m;
    m.clips[0].m_StopTime = 1.0f;
    m.clips[1].m_StopTime = 1.0f;
    m.setClips[0].m_Clip = &m.clips[0];
    m.setClips[1].m_Clip = &m.clips[1];
    m.set.m_ClipCount = 2;
    BlendTreeNodeConstant* nodes[3] = { CreateBlendTreeNodeConstant(m.allocator),
                                        CreateBlendTreeNodeConstant(m.allocator),
                                        CreateBlendTreeNodeConstant(m.allocator) };
    for (uint32_t k = 1; k < 3; ++k)
    {
        nodes[k]->m_ClipID = k - 1;
        nodes[k]->m_Duration = 1.0f;
    }
    const uint32_t children[] = { 1, 2 };
    const float thresholds[] = { 0.0f, 1.0f };
    ASSERT_TRUE(SetBlendTreeChildren1D(*nodes[0], children, thresholds, 2, kFloat, m.allocator));
    BlendTreeConstant* tree = CreateBlendTreeConstant(nodes, 3, m.allocator);
    m.states.push_back(
        CreateStateConstant(nullptr, 0, 1.0f, true, false, 0.0f, &tree, 1, 2000, 1000, 0, true, m.allocator));
    m.Build();
    ReusingAllocator pool;
    const uint32_t leaves = StateMachineMaxActiveLeaves(*m.machine);
    const MotionSetBlending& list = m.output->m_Current.m_MotionSetArray[0];
    StateMachineWorkspace* previous = nullptr;
    for (const float blend : { 0.25f, 0.75f })
    {
        DestroyStateMachineWorkspace(previous, pool);
        StateMachineWorkspace* workspace = CreateStateMachineWorkspace(*m.machine, leaves, pool);
        ASSERT_NE(workspace, nullptr);
        if (previous != nullptr)
        {
            ASSERT_EQ(workspace, previous); // (the case to show: the same addresses)
        }
        workspace->m_ValuesConstant = m.parameters;
        m.values->m_FloatValues[0] = blend;
        StateMachineInput input;
        input.m_DeltaTime = 0.1f;
        input.m_Values = m.values;
        EvaluateStateMachine(*m.machine, input, *m.output, *m.memory, *workspace, &m.set);
        ASSERT_EQ(list.m_Count, 2u);
        EXPECT_FLOAT_EQ(list.m_WeightArray[0], 1.0f - blend);
        EXPECT_FLOAT_EQ(list.m_WeightArray[1], blend);
        previous = workspace;
    }
    DestroyStateMachineWorkspace(previous, pool);
}
