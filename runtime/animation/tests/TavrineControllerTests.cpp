// Controller evaluation over small controllers of closed-form clips: the
// records and their sizes, one frame's layers, masks, additive and override
// blends, triggers, empty layers, the pivot weight and continuity across an
// interruption.
#include "runtime/animation/tavrine/ClipCurves.h"
#include "runtime/animation/tavrine/ControllerEvaluation.h"
#include "runtime/animation/tavrine/Xform.h"
#include "testing/HumanTPose.h"
#include "testing/TavrineControllerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

using namespace tavrine;

namespace
{
// Counts the bytes it has handed out and not taken back; can refuse the
// n-th allocation.
class CountingAllocator : public memory::Allocator
{
public:
    // The default of -1 equals no count, since counting starts at 0, so nothing is refused on
    // purpose. With 0 the first request fails.
    explicit CountingAllocator(int failAt = -1) : m_FailAt(failAt) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        // The count goes up for refused requests too, so exactly one request fails and those after
        // it succeed again. A creator that carried on after the refusal would therefore get memory
        // for its later parts, and these would show up as bytes not given back.
        if (m_Allocations++ == m_FailAt)
        {
            ++m_Refused;
            return nullptr;
        }
        // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded
        // up: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32. The books keep the 20 that
        // were asked for, and Deallocate subtracts the same number.
        void* pointer = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        m_Sizes[pointer] = size;
        m_Bytes += size;
        return pointer;
    }
    void Deallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        auto found = m_Sizes.find(pointer);
        // A pointer this allocator did not hand out, or one given back twice, is not in the map.
        // The assertion then returns from the function, so neither the byte count nor the heap is
        // touched.
        ASSERT_NE(found, m_Sizes.end());
        m_Bytes -= found->second;
        m_Sizes.erase(found);
        std::free(pointer);
    }
    size_t Bytes() const { return m_Bytes; }
    int Refused() const { return m_Refused; }

private:
    std::map<void*, size_t> m_Sizes;
    size_t m_Bytes = 0;
    int m_FailAt;
    int m_Allocations = 0;
    int m_Refused = 0;
};

// Reads the animator's final output values, not those of a layer or a clip.
float ValueAt(const controllertest::Animator& a, uint32_t v) { return a.values->m_FloatValues[v]; }

// Curves that bend at a key in the middle: a reader left with the keys of
// another time reads a different value (the ramps read the same line on
// either side of a key).
void BendClip(ClipMuscleConstant& muscle, uint32_t values, memory::Allocator& allocator)
{
    Clip* clip = CreateRecords<Clip>(allocator, 1);
    ClipDataBuilder builder;
    for (uint32_t v = 0; v < values; ++v)
    {
        // Value v goes from v at 0 s up to v + 3 at 0.5 s and back to v at 1 s, with slopes that
        // differ from key to key.
        const float times[] = { 0.0f, 0.5f, 1.0f };
        const float samples[] = { (float)v, v + 3.0f, (float)v };
        const float slopes[] = { 2.0f, -1.0f, 0.0f };
        builder.AddStreamedCurve(times, samples, slopes, 3);
    }
    builder.Build(*clip, allocator);
    // Replaces the curves inside the existing muscle clip, so whatever already points to that clip
    // plays the bent curves from now on.
    muscle.m_Clip.Set(clip);
}
} // namespace

TEST(TavrineController, AFailedAllocationRefusesTheWholeRecord)
{
    memory::ChainedAllocator constants(1 << 16);
    const controllertest::Controller controller = controllertest::Build({ 3, 4, 0 }, constants);
    humantest::Built human = humantest::Build(humantest::TPoseRows(), constants);
    // Each allocation in turn fails: every creator then gives nothing and
    // keeps no byte, or a whole record.
    for (const AvatarConstant* avatar : { (const AvatarConstant*)nullptr, (const AvatarConstant*)human.constant })
        for (int failAt = 0;; ++failAt)
        {
            // The four creators below share this allocator, so as failAt grows the refusal moves
            // through the allocations of all of them in the order they are called. The loop has no
            // upper bound: it ends at the first failAt that lies beyond the last allocation, where
            // nothing is refused and all four records exist.
            CountingAllocator allocator(failAt);
            ValueArray* values = ValueArrayConstant::InstantiateValueArray(*controller.animated, allocator);
            ValueArrayMask* mask = ValueArrayMask::Create(*controller.animated, allocator);
            ControllerMemory* memory =
                CreateControllerMemory(*controller.constant, avatar, *controller.set, *controller.animated, allocator);
            ControllerWorkspace* workspace =
                CreateControllerWorkspace(*controller.constant, avatar, *controller.set, *controller.animated, allocator);
            if (values != nullptr)
                EXPECT_EQ(values->m_FloatValues.size(), 4u) << failAt;
            if (mask != nullptr)
                EXPECT_EQ(mask->m_FloatValues.size(), 4u) << failAt;
            // The refusal count is part of the condition so that a run in which a creator hid a
            // refused allocation does not end the loop.
            const bool whole = values != nullptr && mask != nullptr && memory != nullptr && workspace != nullptr &&
                               allocator.Refused() == 0;
            // The destroyers are called without a check, in the reverse order of creation, and
            // have to accept the null that a refused creator gave.
            DestroyControllerWorkspace(workspace, allocator);
            DestroyControllerMemory(memory, allocator);
            ValueArrayMask::Destroy(mask, allocator);
            ValueArray::Destroy(values, allocator);
            // Zero bytes left covers both kinds of result: the whole records were given back
            // completely, and a refused creator freed the parts it had already made.
            EXPECT_EQ(allocator.Bytes(), 0u) << failAt;
            if (whole)
                break;
        }
}

TEST(TavrineController, RecordsComeAndGoThroughTheAllocator)
{
    memory::ChainedAllocator constants(1 << 16);
    const controllertest::Controller controller = controllertest::Build({ 3, 4, 0 }, constants);
    EXPECT_GE(controller.set->m_MaxSlotCount, 2u);
    EXPECT_TRUE(ValidateControllerConstant(*controller.constant));

    humantest::Built human = humantest::Build(humantest::TPoseRows(), constants);
    // An avatar with a root motion bone and no human part. It separates the two outputs checked
    // below: root motion needs either avatar, the human pose needs the human one.
    AvatarConstant rootMotion;
    rootMotion.m_RootMotionBoneIndex = 0;
    const AvatarConstant* avatars[] = { nullptr, &rootMotion, human.constant };
    for (const AvatarConstant* avatar : avatars)
    {
        CountingAllocator allocator;
        controllertest::Animator animator;
        ASSERT_TRUE(animator.Create(controller, avatar, allocator));
        const bool motion = avatar != nullptr;
        EXPECT_EQ(animator.output->m_MotionOutput != nullptr, motion);
        EXPECT_EQ(animator.output->m_HumanPoseOutput != nullptr, avatar == human.constant);
        // The motion part of a state machine's memory follows the same rule as the motion output:
        // it is there exactly when an avatar is.
        EXPECT_EQ(animator.ControllerState().m_InteruptedTransitionsBlendingStateArray[0].m_MotionBlending.IsNull(), !motion);
        EXPECT_EQ(animator.workspace->m_ControllerWorkspace->m_TriggerCount, 1u);
        // One frame runs before the records go, so bytes taken during evaluation would also have
        // to come back.
        animator.Frame(0.1f);
        animator.Destroy(allocator);
        EXPECT_EQ(allocator.Bytes(), 0u);
    }

    // Without bool or trigger parameters there are no trigger bytes; a tree
    // of no leaves still gives two slots.
    memory::ChainedAllocator allocator(1 << 14);
    // One float parameter and nothing else. The same constant serves below as the controller's
    // parameters and as the animated values of the workspace.
    ValueArrayConstant* none = ValueArrayConstant::Create(kFloatType, 1, allocator);
    ValueArray* defaults = ValueArrayConstant::InstantiateValueArray(*none, allocator);
    // A tree without leaves, the smallest input for the slot count.
    BlendTreeConstant* empty = CreateBlendTreeConstant(nullptr, 0, allocator);
    StateConstant* state = controllertest::OneState(empty, allocator);
    StateMachineConstant* machine = CreateStateMachineConstant(&state, 1, 0, nullptr, 0, 1, allocator);
    LayerConstant* layer = LayerConstant::CreateFor(0, 0, allocator);
    ControllerConstant* plain = CreateControllerConstant(&layer, 1, &machine, 1, none, defaults, allocator);
    AnimationSet* set = CreateAnimationSet(*plain, 0, allocator);
    // The count does not fall to zero with the leaves: two slots is the least a set asks for here,
    // as the first part of this test also expects of the fixture.
    EXPECT_EQ(set->m_MaxSlotCount, 2u);
    ControllerWorkspace* workspace = CreateControllerWorkspace(*plain, nullptr, *set, *none, allocator);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->m_TriggerCount, 0u);
    // A count of zero goes with a null array, not with an empty allocation.
    EXPECT_EQ(workspace->m_TriggerConsumed, nullptr);
}

TEST(TavrineController, LayersBlendUnderMasks)
{
    struct Case
    {
        // The expectation is a function of the value's index, so a case can give the masked half
        // and the rest different results. In the options a second layer of -1 means that there is
        // one layer only.
        const char* name;
        controllertest::Options options;
        // Expected value v after one frame of 0.25 s.
        float (*expected)(uint32_t v);
    };
    // Clip k gives value v as 10k + v + t. In the override case value 0 is 0.25 in layer 0 and
    // 10.25 in layer 1, and half of each gives 5.25; values 2 and 3 are outside the mask and stay
    // at v + 0.25.
    const Case cases[] = {
        // One layer, one clip at full weight: the clip's values exactly.
        { "one clip", { 1, 4, -1 }, [](uint32_t v) { return v + 0.25f; } },
        // Layer 1 (clip 1) over layer 0 by override at 0.5 on the first half only.
        { "override 0.5 under a mask", { 1, 4, kLayerBlendOverride },
          [](uint32_t v) { return v < 2 ? v + 0.25f + 5.0f : v + 0.25f; } },
        // An additive layer whose clip stays at its start values adds nothing.
        { "additive at its start values", { 1, 4, kLayerBlendAdditive, true, 1.0f },
          [](uint32_t v) { return v + 0.25f; } },
        // A 1D tree at parameter 0 plays its first clip alone.
        { "tree of three", { 3, 4, -1 }, [](uint32_t v) { return v + 0.25f; } },
    };
    for (const Case& c : cases)
    {
        memory::ChainedAllocator allocator(1 << 16);
        const controllertest::Controller controller = controllertest::Build(c.options, allocator);
        controllertest::Animator animator;
        ASSERT_TRUE(animator.Create(controller, nullptr, allocator));
        animator.Frame(0.25f);
        for (uint32_t v = 0; v < 4; ++v)
            EXPECT_NEAR(ValueAt(animator, v), c.expected(v), 1e-5f) << c.name << " value " << v;
    }
    // Between thresholds 1 and 2 at 1.5 the tree blends clips 1 and 2 halfway.
    memory::ChainedAllocator allocator(1 << 16);
    const controllertest::Controller controller = controllertest::Build({ 3, 4, -1 }, allocator);
    controllertest::Animator animator;
    ASSERT_TRUE(animator.Create(controller, nullptr, allocator));
    // Parameters live in the animator's own memory, which exists once Create has run, so they are
    // set after it and before the frame that reads them.
    animator.ControllerState().m_Values->m_FloatValues[0] = 1.5f;
    animator.Frame(0.25f);
    // At 0.25 s clips 1 and 2 give value 1 as 11.25 and 21.25; half of each makes 16.25.
    EXPECT_NEAR(ValueAt(animator, 1), 15.0f + 1 + 0.25f, 1e-4f);
    // Clip 0 has no weight at 1.5 and is not listed, so the count is two although the tree has
    // three clips.
    EXPECT_EQ(animator.workspace->m_ControllerWorkspace->m_ClipInfoCount, 2u);
}

TEST(TavrineController, PositionsAndRotationsBlendStraightFromTheCurves)
{
    // The tree's clips animate one position (curves 0-2) and one rotation
    // (curves 3-6); a scale no clip animates keeps its default.
    memory::ChainedAllocator allocator(1 << 16);
    controllertest::Controller controller = controllertest::Build({ 3, 7, -1 }, allocator);
    const uint32_t types[] = { kPositionType, kQuaternionType, kScaleType };
    // Seven float curves now stand behind three typed values. The defaults, the clips' maps and
    // the layer mask are all shaped by this constant, so each of them is made anew below.
    controller.animated = ValueArrayConstant::CreateFromTypes(types, 3, allocator);
    controller.animatedDefaults = ValueArrayConstant::InstantiateValueArray(*controller.animated, allocator);
    for (uint32_t k = 0; k < controller.set->m_ClipCount; ++k)
    {
        // A map entry names the first of consecutive curves: 0 stands for curves 0 to 2 of the
        // position and 3 for curves 3 to 6 of the rotation. An entry of -1 means that the clip has
        // no curve for the value. There are no float values left, so that map is null.
        AnimationSetClip& clip = controller.set->m_ClipArray[k];
        clip.m_FloatCurves = nullptr;
        clip.m_PositionCurves = CreateRecords<int16_t>(allocator, 1);
        clip.m_QuaternionCurves = CreateRecords<int16_t>(allocator, 1);
        clip.m_ScaleCurves = CreateRecords<int16_t>(allocator, 1);
        clip.m_PositionCurves[0] = 0;
        clip.m_QuaternionCurves[0] = 3;
        clip.m_ScaleCurves[0] = -1;
    }
    // The fixture's mask was made for the float values. This one has a byte for each of the new
    // ones and lets them all through.
    ValueArrayMask* mask = ValueArrayMask::Create(*controller.animated, allocator);
    ValueArrayMask::Fill(*mask, 1);
    controller.set->m_LayerMaskArray[0] = mask;
    const struct
    {
        float parameter;
        math::float4 position, rotation; // the rotation before normalising
        // Tells which result the rotation takes: a single clip's rotation comes through with the
        // length its curves give it, while a blend of two is brought to length 1.
        bool normalised;
    } cases[] = {
        // The first clip alone: its values as they are.
        { 0.0f, { 0.25f, 1.25f, 2.25f, 0 }, { 3.25f, 4.25f, 5.25f, 6.25f }, false },
        // Clips 1 and 2 halfway: the weighted sums, the rotation normalised.
        { 1.5f, { 15.25f, 16.25f, 17.25f, 0 }, { 18.25f, 19.25f, 20.25f, 21.25f }, true },
    };
    // A new animator for each case starts again at time 0, so both read the clips at 0.25 s.
    for (const auto& c : cases)
    {
        controllertest::Animator animator;
        ASSERT_TRUE(animator.Create(controller, nullptr, allocator));
        animator.ControllerState().m_Values->m_FloatValues[0] = c.parameter;
        animator.Frame(0.25f);
        const math::float4 p = animator.values->m_PositionValues[0];
        const math::float4 q = animator.values->m_QuaternionValues[0];
        const math::float4 s = animator.values->m_ScaleValues[0];
        // For the blend the squares sum to 1565.25, so the length is about 39.56 and the expected
        // x is 18.25 / 39.56, about 0.461.
        const float r = c.normalised ? 1.0f / std::sqrt(math::dot4(c.rotation, c.rotation)) : 1.0f;
        EXPECT_NEAR(p.x, c.position.x, 1e-4f) << c.parameter;
        EXPECT_NEAR(p.z, c.position.z, 1e-4f) << c.parameter;
        EXPECT_EQ(p.w, 0.0f) << c.parameter;
        EXPECT_NEAR(q.x, c.rotation.x * r, 1e-5f) << c.parameter;
        EXPECT_NEAR(q.w, c.rotation.w * r, 1e-5f) << c.parameter;
        // With no curve bound the scale has to keep its default of 1 even though the mask lets it
        // through.
        EXPECT_EQ(s.x, 1.0f) << c.parameter;
        animator.Destroy(allocator);
    }
}

TEST(TavrineController, LeavesReadStraightFromTheCurvesEqualTheSlotBlend)
{
    // The same controller twice; the second carries an int value as well,
    // which keeps its layers on the clip buffer and the slot blend. Clip 1
    // leaves value 0 and clip 0 leaves value 3 to the defaults; value 2 is
    // bound by no clip. Thirteen values: the mask bytes go as words of eight
    // and a tail.
    const uint32_t kValues = 13;
    // Each case runs twice and the two runs have to agree bit for bit. The parameters include
    // points on a threshold (1 and 2), between two and beyond the last (5), so both single clips
    // and pairs are read.
    const struct
    {
        const char* name;
        controllertest::Options options;
        float parameters[3]; // the blend parameter, per frame
        bool firstMaskLeavesOut1 = false;
        bool everyValueBound = false;
        bool toAStateOfClip0 = false; // a trigger starts a transition to a second state playing clip 0
        bool storedMaskBytes = false;  // every layer mask holds bytes other than 0 and 1
    } cases[] = {
        { "stored mask bytes under an override layer", { 3, kValues, kLayerBlendOverride, false, 0.7f }, { 1.0f, 0.6f, 2.0f },
          false, false, false, true },
        { "a NaN override layer weight", { 3, kValues, kLayerBlendOverride, false, std::nanf("") }, { 0.5f, 1.5f, 0.0f } },
        { "every value bound", { 3, kValues, kLayerBlendOverride, false, 0.7f }, { 0.5f, 1.5f, 0.0f }, false, true },
        { "one clip in both states of a transition", { 1, kValues, -1 }, { 0, 0, 0 }, false, false, true },
        { "a tree and its clip in a transition", { 3, kValues, -1 }, { 0.5f, 0.5f, 0.2f }, false, false, true },
        { "one clip", { 1, kValues, -1 }, { 0, 0, 0 } },
        { "tree of three", { 3, kValues, -1 }, { 0.3f, 1.5f, 5.0f } },
        { "tree of three masked", { 3, kValues, -1 }, { 0.3f, 1.5f, 5.0f }, true },
        { "masked tree under an override layer", { 3, kValues, kLayerBlendOverride, false, 0.7f }, { 1.0f, 0.6f, 2.0f },
          true },
        { "tree under an override layer", { 3, kValues, kLayerBlendOverride, false, 0.7f }, { 1.0f, 0.6f, 2.0f } },
        { "tree under a full override layer", { 3, kValues, kLayerBlendOverride, false, 1.0f }, { 0.5f, 1.5f, 0.0f } },
        { "tree under a silent override layer", { 3, kValues, kLayerBlendOverride, false, 0.0f }, { 0.5f, 1.5f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        memory::ChainedAllocator allocator(1 << 18);
        // Indexed by run, frame and value; run 0 is without the int and run 1 with it.
        float results[2][3][kValues];
        for (int withInt = 0; withInt < 2; ++withInt)
        {
            // The controller is built again for each run because the steps below change its masks,
            // maps and states in place.
            controllertest::Controller controller = controllertest::Build(c.options, allocator);
            // The masks are edited before the int is added, since the larger masks made further
            // down are copies of these. An edit after the copy would need to be made to both
            // shapes.
            if (c.firstMaskLeavesOut1)
                controller.set->m_LayerMaskArray[0]->m_FloatValues[1] = 0;
            for (uint32_t l = 0; l < controller.set->m_LayerCount && c.storedMaskBytes; ++l)
            {
                // Layer 0 takes the pattern as it is. A later layer starts five places further on
                // and keeps its zeros, so its mask still selects no more than it did before. Bytes
                // such as 2, 7 and 128 test that both paths judge a byte other than 0 and 1 alike.
                const uint8_t bytes[kValues] = { 2, 1, 255, 0, 1, 7, 1, 1, 3, 1, 0, 1, 128 };
                for (uint32_t v = 0; v < kValues; ++v)
                    if (controller.set->m_LayerMaskArray[l]->m_FloatValues[v] != 0 || l == 0)
                        controller.set->m_LayerMaskArray[l]->m_FloatValues[v] = bytes[(v + 5 * l) % kValues];
            }
            if (c.toAStateOfClip0)
            {
                // Both states play clip 0, at times of their own. With a straight ramp, keys kept
                // from the other state's time would still give the right value; a bend at 0.5 s
                // makes the mix-up visible.
                BendClip(*controller.clips[0], kValues, allocator);
                StateMachineConstant& machine = *controller.constant->m_StateMachineArray[0];
                // The first state is taken out of the array before the array is replaced further
                // down, and then put back at index 0.
                StateConstant* states[2] = { machine.m_StateConstantArray[0].Get(),
                                             controllertest::OneState(CreateSingleClipBlendTree(0, allocator), allocator) };
                // The transition waits for the trigger, which is set once the animator exists, and
                // leads to state 1.
                ConditionConstant* condition =
                    CreateConditionConstant(kConditionIf, controllertest::kTriggerParameter, 0, 0, allocator);
                TransitionConstant* transition = CreateTransitionConstant(&condition, 1, 1, 0.5f, 0.5f, false, allocator);
                CreateBlobArray(states[0]->m_TransitionConstantArray, 1, allocator);
                states[0]->m_TransitionConstantArray[0].Set(transition);
                CreateBlobArray(machine.m_StateConstantArray, 2, allocator);
                machine.m_StateConstantArray[0].Set(states[0]);
                machine.m_StateConstantArray[1].Set(states[1]);
            }
            if (withInt)
            {
                // The int comes after the floats, so the floats keep their indices and the clips'
                // float maps still fit.
                std::vector<uint32_t> types(kValues, kFloatType);
                types.push_back(kIntType);
                controller.animated = ValueArrayConstant::CreateFromTypes(types.data(), kValues + 1, allocator);
                // New defaults go with the new shape. The fill below comes after this step so that
                // it reaches the defaults actually used in either run.
                controller.animatedDefaults = ValueArrayConstant::InstantiateValueArray(*controller.animated, allocator);
                for (uint32_t l = 0; l < controller.set->m_LayerCount; ++l)
                {
                    // (the int is left out of every layer)
                    ValueArrayMask* mask = ValueArrayMask::Create(*controller.animated, allocator);
                    ValueArrayMask::Copy(*mask, *controller.set->m_LayerMaskArray[l]);
                    controller.set->m_LayerMaskArray[l] = mask;
                }
            }
            for (uint32_t v = 0; v < kValues; ++v)
                controller.animatedDefaults->m_FloatValues[v] = 100.0f + v;
            for (uint32_t k = 0; k < controller.set->m_ClipCount && !c.everyValueBound; ++k)
                controller.set->m_ClipArray[k].m_FloatCurves[2] = -1;
            // Unbinding goes by map entries: -1 at index 3 of clip 0 leaves value 3 to the other
            // clips or the defaults.
            if (!c.everyValueBound)
                controller.set->m_ClipArray[0].m_FloatCurves[3] = -1;
            if (controller.set->m_ClipCount > 1 && !c.everyValueBound)
                controller.set->m_ClipArray[1].m_FloatCurves[0] = -1;
            controllertest::Animator animator;
            ASSERT_TRUE(animator.Create(controller, nullptr, allocator));
            // Sets the trigger that starts the transition, before the first frame.
            if (c.toAStateOfClip0)
                animator.ControllerState().m_Values->m_BoolValues[0] = 1;
            // Steps of 0.3 s put the frames at 0.3, 0.6 and 0.9 s of a clip one second long, so
            // the bend at 0.5 s lies between the first and the second.
            for (int f = 0; f < 3; ++f)
            {
                animator.ControllerState().m_Values->m_FloatValues[0] = c.parameters[f];
                animator.Frame(0.3f);
                for (uint32_t v = 0; v < kValues; ++v)
                    results[withInt][f][v] = animator.values->m_FloatValues[v];
            }
            animator.Destroy(allocator);
        }
        // The bytes are compared, not the numbers: a NaN is unequal to itself, and one case has a
        // NaN weight, while 0 and -0 are equal as numbers but not as bits.
        for (int f = 0; f < 3; ++f)
            for (uint32_t v = 0; v < kValues; ++v)
                EXPECT_EQ(std::memcmp(&results[0][f][v], &results[1][f][v], 4), 0)
                    << c.name << " frame " << f << " value " << v << ": " << results[0][f][v] << " and " << results[1][f][v];
        if (!c.everyValueBound)
        {
            // No clip binds value 2, so it shows its default, 100 + 2, whatever the layers do.
            // Equal bits in both runs alone would not tell that the value is right.
            EXPECT_EQ(results[0][2][2], 102.0f) << c.name;
        }
        // A value the only layer's mask leaves out takes its default.
        for (int f = 0; f < 3 && c.firstMaskLeavesOut1 && c.options.secondLayer < 0; ++f)
            EXPECT_EQ(results[0][f][1], 101.0f) << c.name << " frame " << f;
    }
}

// Random controllers of the fixture, read straight from the curves against
// the same controllers carrying an int value (which keeps every layer on the
// clip buffer and the slot blend): every output bit equal, frame after frame
// of random steps (backward and zero too), blend parameters, layer weights,
// masks and unbound curves.
TEST(TavrineController, RandomControllersReadStraightGiveTheSlotBlendsBits)
{
    // A fixed seed, so a failing trial number can be run again. Drawing one more or one fewer
    // number anywhere changes all the trials after it.
    std::mt19937 random(107);
    // Gives a number from 0 to n - 1, so pick(6) == 0 below holds about once in six draws.
    const auto pick = [&](uint32_t n) { return (uint32_t)(random() % n); };
    const auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    const uint32_t kFrames = 6;
    // Every random choice of a trial is made before the two runs start, and both runs then read
    // the same choices. A draw inside the run loop would give them different controllers.
    for (int trial = 0; trial < 80; ++trial)
    {
        controllertest::Options options;
        options.treeClips = 1 + pick(3);
        options.values = 1 + pick(40);
        const uint32_t second = pick(3);
        // No second layer, an override layer and an additive one come up about equally often.
        options.secondLayer = second == 0 ? -1 : second == 1 ? (int32_t)kLayerBlendOverride : (int32_t)kLayerBlendAdditive;
        options.constantSecondClip = pick(2) == 0;
        // The fixed weights 0, 0.5 and 1 are drawn on purpose, since random numbers would hardly
        // hit them. The last choice goes above 1.
        const float layerWeights[] = { 0.0f, 0.5f, 1.0f, uniform(0.0f, 1.0f), uniform(1.0f, 1.5f) };
        options.secondWeight = layerWeights[pick(5)];
        // The second layer adds one clip of its own to the tree's, and the table of unbound curves
        // below needs a row for it.
        const uint32_t clipCount = options.treeClips + (options.secondLayer >= 0 ? 1 : 0);
        // One row per clip: the flag of clip k and value v is at k * values + v, which the loop
        // that edits the maps reads back in the same way.
        std::vector<uint8_t> unbound(clipCount * options.values), masks[2];
        for (uint8_t& u : unbound)
            u = pick(6) == 0;
        for (std::vector<uint8_t>& mask : masks)
        {
            mask.resize(options.values);
            // Decides for the mask as a whole whether its nonzero bytes are all 1 or anything from
            // 1 to 255. About a quarter of the bytes are 0 in either case.
            const bool storedBytes = pick(4) == 0;
            for (uint8_t& m : mask)
                m = pick(4) == 0 ? 0 : storedBytes ? (uint8_t)(1 + pick(255)) : 1;
        }
        const bool maskFirst = pick(2) == 0;
        float steps[kFrames], parameters[kFrames];
        // The steps include a standstill and a step back, so a reader that assumes time moves
        // forward would differ.
        const float stepChoices[] = { 1.0f / 60.0f, 0.3f, -0.1f, 0.0f, 0.7f };
        for (uint32_t f = 0; f < kFrames; ++f)
        {
            steps[f] = stepChoices[pick(5)];
            // About one parameter in five falls exactly on a threshold (0, 1 or 2). The others run
            // from -0.5 to 2.5 and so also lie before the first threshold and, with fewer than
            // three clips, well past the last.
            parameters[f] = pick(5) == 0 ? (float)pick(3) : uniform(-0.5f, 2.5f);
        }
        std::vector<float> results[2];
        for (int withInt = 0; withInt < 2; ++withInt)
        {
            memory::ChainedAllocator allocator(1 << 18);
            controllertest::Controller controller = controllertest::Build(options, allocator);
            if (withInt)
            {
                std::vector<uint32_t> types(options.values, kFloatType);
                types.push_back(kIntType);
                controller.animated = ValueArrayConstant::CreateFromTypes(types.data(), options.values + 1, allocator);
                controller.animatedDefaults = ValueArrayConstant::InstantiateValueArray(*controller.animated, allocator);
                for (uint32_t l = 0; l < controller.set->m_LayerCount; ++l)
                {
                    ValueArrayMask* mask = ValueArrayMask::Create(*controller.animated, allocator);
                    // Copies the fixture's mask into the larger shape. The random masks are
                    // written over it afterwards, by float index, so they land in the same places
                    // in both runs.
                    ValueArrayMask::Copy(*mask, *controller.set->m_LayerMaskArray[l]);
                    controller.set->m_LayerMaskArray[l] = mask;
                }
            }
            for (uint32_t v = 0; v < options.values; ++v)
                controller.animatedDefaults->m_FloatValues[v] = 100.0f + v;
            for (uint32_t k = 0; k < controller.set->m_ClipCount; ++k)
                for (uint32_t v = 0; v < options.values; ++v)
                    if (unbound[k * options.values + v])
                        controller.set->m_ClipArray[k].m_FloatCurves[v] = -1;
            // The second layer takes its random mask each time, the first in about half the
            // trials, so that a first layer with the fixture's own mask is also covered.
            for (uint32_t l = 0; l < controller.set->m_LayerCount; ++l)
                if (l == 1 || maskFirst)
                    for (uint32_t v = 0; v < options.values; ++v)
                        controller.set->m_LayerMaskArray[l]->m_FloatValues[v] = masks[l][v];
            controllertest::Animator animator;
            ASSERT_TRUE(animator.Create(controller, nullptr, allocator));
            for (uint32_t f = 0; f < kFrames; ++f)
            {
                animator.ControllerState().m_Values->m_FloatValues[0] = parameters[f];
                animator.Frame(steps[f]);
                for (uint32_t v = 0; v < options.values; ++v)
                    results[withInt].push_back(animator.values->m_FloatValues[v]);
            }
            animator.Destroy(allocator);
        }
        ASSERT_EQ(results[0].size(), results[1].size());
        // The results are one long row, frame after frame. With 5 values, entry 13 is frame 13 / 5
        // = 2 and value 13 % 5 = 3. The check ends the test at the first difference, as later
        // frames would most likely repeat it.
        for (size_t i = 0; i < results[0].size(); ++i)
            ASSERT_EQ(std::memcmp(&results[0][i], &results[1][i], 4), 0)
                << "trial " << trial << " frame " << i / options.values << " value " << i % options.values << ": "
                << results[0][i] << " and " << results[1][i];
    }
}

// A second layer whose mask selects the leading values (the plan's list is
// then 0 .. count - 1) against the same layer on the slot path: every bit
// equal for prefixes shorter, longer and not a multiple of four, masks with
// more bytes than there are values, and a first layer that leaves values of
// the prefix unwritten.
TEST(TavrineController, ALayerMaskedOverItsLeadingValuesGivesTheSlotBlendsBits)
{
    const uint32_t kValues = 13;
    // The prefixes are chosen around groups of four: 8 and 12 fill them, 7 and 13 leave a tail, 1
    // and 3 do not fill one. A prefix of 16 or 20 reaches beyond the 13 values, which the mask of
    // 20 bytes allows.
    const struct
    {
        int32_t mode;
        float weight;
        uint32_t prefix;     // leading values the second layer's mask selects
        uint32_t maskValues; // float bytes of that mask (more than kValues: a longer stored mask)
        bool firstLeavesOut1;
    } cases[] = {
        { kLayerBlendOverride, 1.0f, 8, kValues, false },  { kLayerBlendOverride, 1.0f, 13, kValues, false },
        { kLayerBlendOverride, 0.6f, 7, kValues, false },  { kLayerBlendAdditive, 0.5f, 12, kValues, false },
        { kLayerBlendOverride, 1.0f, 3, kValues, false },  { kLayerBlendOverride, 1.0f, 1, kValues, false },
        { kLayerBlendOverride, 1.0f, 20, 20, false },      { kLayerBlendAdditive, 0.5f, 16, 20, false },
        { kLayerBlendOverride, 1.0f, 8, kValues, true },   { kLayerBlendOverride, 0.6f, 13, kValues, true },
        { kLayerBlendAdditive, 0.5f, 20, 20, true },
    };
    for (const auto& c : cases)
    {
        float results[2][3][kValues];
        for (int withInt = 0; withInt < 2; ++withInt)
        {
            memory::ChainedAllocator allocator(1 << 18);
            controllertest::Controller controller =
                controllertest::Build({ 3, kValues, c.mode, false, c.weight }, allocator);
            std::vector<uint32_t> types(kValues, kFloatType);
            if (withInt)
                types.push_back(kIntType);
            controller.animated = ValueArrayConstant::CreateFromTypes(types.data(), (uint32_t)types.size(), allocator);
            controller.animatedDefaults = ValueArrayConstant::InstantiateValueArray(*controller.animated, allocator);
            // The second layer's mask gets a shape of its own, so that it can be longer than the
            // animated values. In the int run it has an int byte as well, like the values it is
            // used with.
            std::vector<uint32_t> maskTypes(c.maskValues, kFloatType);
            if (withInt)
                maskTypes.push_back(kIntType);
            const ValueArrayConstant* maskShape =
                ValueArrayConstant::CreateFromTypes(maskTypes.data(), (uint32_t)maskTypes.size(), allocator);
            for (uint32_t l = 0; l < 2; ++l)
            {
                ValueArrayMask* mask = ValueArrayMask::Create(l == 0 ? *controller.animated : *maskShape, allocator);
                // Clearing the mask first leaves the int byte at 0. The loop below goes over the
                // float bytes alone, so the int stays out of both layers.
                ValueArrayMask::Fill(*mask, 0);
                // Layer 0 selects everything, except value 1 where the case asks for it. Layer 1
                // selects the values below the prefix: with prefix 3 its bytes begin 1, 1, 1, 0.
                for (uint32_t v = 0; v < mask->m_FloatValues.size(); ++v)
                    mask->m_FloatValues[v] = l == 0 ? (c.firstLeavesOut1 && v == 1 ? 0 : 1) : (v < c.prefix ? 1 : 0);
                controller.set->m_LayerMaskArray[l] = mask;
            }
            // A value of the prefix that layer 0 left unwritten gives its default to the blend, so
            // the defaults are set far from what the clips produce.
            for (uint32_t v = 0; v < kValues; ++v)
                controller.animatedDefaults->m_FloatValues[v] = 100.0f + v;
            controllertest::Animator animator;
            ASSERT_TRUE(animator.Create(controller, nullptr, allocator));
            const float parameters[3] = { 0.3f, 1.5f, 2.0f };
            for (int f = 0; f < 3; ++f)
            {
                animator.ControllerState().m_Values->m_FloatValues[0] = parameters[f];
                animator.Frame(0.3f);
                for (uint32_t v = 0; v < kValues; ++v)
                    results[withInt][f][v] = animator.values->m_FloatValues[v];
            }
            animator.Destroy(allocator);
        }
        for (int f = 0; f < 3; ++f)
            for (uint32_t v = 0; v < kValues; ++v)
                EXPECT_EQ(std::memcmp(&results[0][f][v], &results[1][f][v], 4), 0)
                    << "mode " << c.mode << " weight " << c.weight << " prefix " << c.prefix << " frame " << f
                    << " value " << v << ": " << results[0][f][v] << " and " << results[1][f][v];
    }
}

// Compares an animator turned to another set after its records were made with one made for that
// set from the start.
TEST(TavrineController, RecordsEvaluatedWithAnotherSetReadItsMapsAndMasks)
{
    // The workspace's plan is of the set it was made for; bindings turned to
    // another set (other maps, another mask) read that one, as records made
    // for it do.
    const uint32_t kValues = 8;
    memory::ChainedAllocator allocator(1 << 18);
    controllertest::Controller controller = controllertest::Build({ 3, kValues, kLayerBlendOverride }, allocator);
    controllertest::Animator turned;
    ASSERT_TRUE(turned.Create(controller, nullptr, allocator));
    AnimationSet* other = CreateAnimationSet(*controller.constant, controller.set->m_ClipCount, allocator);
    for (uint32_t k = 0; k < other->m_ClipCount; ++k)
    {
        // Copying the entry also copies the pointer to its map, so the next line gives the other
        // set a map of its own. Without it the loop below would reverse the first set's map too,
        // and the two sets would no longer differ there.
        other->m_ClipArray[k] = controller.set->m_ClipArray[k];
        other->m_ClipArray[k].m_FloatCurves = CreateRecords<int16_t>(allocator, kValues);
        // Reverses the map: value 0 reads curve 7 and value 7 reads curve 0.
        for (uint32_t v = 0; v < kValues; ++v)
            other->m_ClipArray[k].m_FloatCurves[v] = (int16_t)(kValues - 1 - v);
    }
    for (uint32_t l = 0; l < other->m_LayerCount; ++l)
    {
        other->m_LayerMaskArray[l] = ValueArrayMask::Create(*controller.animated, allocator);
        ValueArrayMask::Fill(*other->m_LayerMaskArray[l], 1);
        // In the other set layer 1 leaves out the first four values, so a mask still taken from
        // the first set would show as well as a map.
        for (uint32_t v = 0; l == 1 && v < kValues / 2; ++v)
            other->m_LayerMaskArray[l]->m_FloatValues[v] = 0;
    }
    // Only the binding changes. The memory and the workspace stay as they were created for the
    // first set.
    turned.bindings.m_AnimationSet = other;
    // A shallow copy: both controllers share the constant, the clips and the defaults, and differ
    // in the set alone.
    controllertest::Controller made = controller;
    made.set = other;
    controllertest::Animator fresh;
    ASSERT_TRUE(fresh.Create(made, nullptr, allocator));
    // The parameter runs from 0.25 to 1.85 and so crosses from the first pair of clips to the
    // second. Neither animator has played before, so their clip times agree.
    for (int frame = 0; frame < 5; ++frame)
    {
        for (controllertest::Animator* animator : { &turned, &fresh })
        {
            animator->ControllerState().m_Values->m_FloatValues[0] = 0.25f + 0.4f * (float)frame;
            animator->Frame(1.0f / 30.0f);
        }
        EXPECT_EQ(std::memcmp(turned.values->m_FloatValues.begin(), fresh.values->m_FloatValues.begin(),
                              kValues * sizeof(float)),
                  0)
            << "frame " << frame;
        // (value 0 reads the last curve: the reversed map is the one read)
        EXPECT_NE(turned.values->m_FloatValues[0], turned.values->m_FloatValues[kValues - 1]) << frame;
    }
    fresh.Destroy(allocator);
    turned.Destroy(allocator);
}

TEST(TavrineController, MapsAndMasksReplacedInTheirSetAreReadByOlderRecords)
{
    // Records made before a set's clip maps and layer masks were replaced by
    // others give the bits of records made after it.
    const uint32_t kValues = 8;
    memory::ChainedAllocator allocator(1 << 18);
    controllertest::Controller controller = controllertest::Build({ 3, kValues, kLayerBlendOverride }, allocator);
    controllertest::Animator before;
    ASSERT_TRUE(before.Create(controller, nullptr, allocator));
    AnimationSet& set = *controller.set;
    for (uint32_t k = 0; k < set.m_ClipCount; ++k)
    {
        // The arrays are replaced while the set keeps its address, so comparing the set's pointer
        // could not tell that something changed. The map's own pointer does change.
        set.m_ClipArray[k].m_FloatCurves = CreateRecords<int16_t>(allocator, kValues);
        for (uint32_t v = 0; v < kValues; ++v)
            set.m_ClipArray[k].m_FloatCurves[v] = (int16_t)(kValues - 1 - v);
    }
    for (uint32_t l = 0; l < set.m_LayerCount; ++l)
    {
        set.m_LayerMaskArray[l] = ValueArrayMask::Create(*controller.animated, allocator);
        ValueArrayMask::Fill(*set.m_LayerMaskArray[l], 1);
        // Layer 1 loses the even values, and layer 0 keeps a full mask, so both layers still have
        // something to contribute.
        for (uint32_t v = 0; l == 1 && v < kValues; v += 2)
            set.m_LayerMaskArray[l]->m_FloatValues[v] = 0;
    }
    controllertest::Animator after;
    // Created after the replacement, so whatever its records hold was derived from the new maps
    // and masks. It gives the expected bits.
    ASSERT_TRUE(after.Create(controller, nullptr, allocator));
    for (int frame = 0; frame < 5; ++frame)
    {
        for (controllertest::Animator* animator : { &before, &after })
        {
            animator->ControllerState().m_Values->m_FloatValues[0] = 0.1f + 0.45f * (float)frame;
            animator->Frame(1.0f / 30.0f);
        }
        EXPECT_EQ(std::memcmp(before.values->m_FloatValues.begin(), after.values->m_FloatValues.begin(),
                              kValues * sizeof(float)),
                  0)
            << "frame " << frame;
    }
    after.Destroy(allocator);
    before.Destroy(allocator);
}

TEST(TavrineController, AFirstLayerReadWholeLeavesOutOnlyWhatItsMaskNowLeavesOut)
{
    // Records made while layer 0's mask was all ones (so every value counts
    // as written) give the bits of records made after the set's first mask
    // or the set itself was replaced (the other set sharing the first mask,
    // edited), and the defaults once layer 0 plays nothing.
    const uint32_t kValues = 8;
    // What happens between the first frames and the compared ones. The first entry changes nothing
    // and is the control.
    enum Change { kKeep, kPartialMask, kStoredBytes, kNoMask, kOtherSet, kNothingPlays };
    const struct
    {
        const char* name;
        Change change;
    } cases[] = {
        { "mask kept", kKeep },           { "a partial mask", kPartialMask }, { "stored bytes", kStoredBytes },
        { "no mask", kNoMask },           { "another set", kOtherSet },       { "nothing plays", kNothingPlays },
    };
    for (const auto& c : cases)
    {
        memory::ChainedAllocator allocator(1 << 18);
        controllertest::Controller controller = controllertest::Build({ 3, kValues, -1 }, allocator);
        // The defaults lie far above what the clips give, so a value equal to 100 + v can be taken
        // as left out.
        for (uint32_t v = 0; v < kValues; ++v)
            controller.animatedDefaults->m_FloatValues[v] = 100.0f + v;
        controllertest::Animator before;
        ASSERT_TRUE(before.Create(controller, nullptr, allocator));
        const float parameters[] = { 0.25f, 1.5f, 0.6f, 1.0f };
        // Four frames with the full mask come first, so that the older records have already
        // evaluated this layer before anything is changed.
        for (float p : parameters)
        {
            before.ControllerState().m_Values->m_FloatValues[0] = p;
            before.Frame(1.0f / 30.0f);
        }
        ValueArrayMask* mask = ValueArrayMask::Create(*controller.animated, allocator);
        const uint8_t bytes[kValues] = { 1, 0, 2, 1, 255, 1, 0, 1 };
        // The partial mask leaves out values 3 and 6. The other pattern mixes 0 and 1 with 2 and
        // 255. The mask is filled in every case but put into the set in two of them.
        for (uint32_t v = 0; v < kValues; ++v)
            mask->m_FloatValues[v] = c.change == kStoredBytes ? bytes[v] : (v == 3 || v == 6) ? 0 : 1;
        AnimationSet* set = controller.set;
        if (c.change == kPartialMask || c.change == kStoredBytes)
            set->m_LayerMaskArray[0] = mask;
        if (c.change == kNoMask)
            set->m_LayerMaskArray[0] = nullptr;
        if (c.change == kOtherSet)
        {
            // (the same first mask pointer, but a set of its own)
            set = CreateAnimationSet(*controller.constant, controller.set->m_ClipCount, allocator);
            for (uint32_t k = 0; k < set->m_ClipCount; ++k)
                set->m_ClipArray[k] = controller.set->m_ClipArray[k];
            // Sharing the mask and then clearing its bytes 0, 3 and 6 changes two things at once:
            // the set is another one, and the mask has new contents at an old address.
            set->m_LayerMaskArray[0] = controller.set->m_LayerMaskArray[0];
            for (uint32_t v = 0; v < kValues; v += 3)
                set->m_LayerMaskArray[0]->m_FloatValues[v] = 0;
            before.bindings.m_AnimationSet = set;
        }
        // Takes the clips away from the set's entries, so layer 0 has nothing to play from here
        // on.
        if (c.change == kNothingPlays)
            for (uint32_t k = 0; k < set->m_ClipCount; ++k)
                set->m_ClipArray[k].m_Clip = nullptr;
        controllertest::Controller made = controller;
        made.set = set;
        controllertest::Animator after;
        ASSERT_TRUE(after.Create(made, nullptr, allocator));
        for (float p : parameters)
        {
            // (the same frames as the older records played, so the clip times agree)
            after.ControllerState().m_Values->m_FloatValues[0] = p;
            after.Frame(1.0f / 30.0f);
        }
        // Both animators have now played the same four parameters and go on together through four
        // more frames.
        for (float p : parameters)
        {
            for (controllertest::Animator* animator : { &before, &after })
            {
                animator->ControllerState().m_Values->m_FloatValues[0] = p;
                animator->Frame(1.0f / 30.0f);
            }
            EXPECT_EQ(std::memcmp(before.values->m_FloatValues.begin(), after.values->m_FloatValues.begin(),
                                  kValues * sizeof(float)),
                      0)
                << c.name << " at " << p;
            // Read from the set now in use, so the expectation follows the case's change. A null
            // mask leaves nothing out.
            const ValueArrayMask* now = set->m_LayerMaskArray[0];
            for (uint32_t v = 0; v < kValues; ++v)
            {
                // In the first layer a byte has to be exactly 1 for the clip's value to come
                // through. With the stored bytes 1, 0, 2, 1, 255, 1, 0, 1 the values 1, 2, 4 and 6
                // show their defaults, although two of their bytes are not zero.
                const bool kept = c.change != kNothingPlays && (now == nullptr || now->m_FloatValues[v] == 1);
                EXPECT_EQ(ValueAt(before, v) == 100.0f + v, !kept) << c.name << " value " << v << " at " << p;
            }
        }
        after.Destroy(allocator);
        before.Destroy(allocator);
    }
}

TEST(TavrineController, ALeafPairLeavingAValueUnboundLeavesItOutOfTheMaskAfterAStraightPair)
{
    // Layer 0's tree: clips 0 and 1 bind every value (their pair reads
    // straight and sets every mask byte), clips 2 and 3 leave value 5
    // unbound. After frames of the straight pair, the pair of clips 2 and 3
    // leaves value 5 out of the layer's mask and gives it the default.
    const uint32_t kValues = 8, kUnbound = 5;
    memory::ChainedAllocator allocator(1 << 18);
    controllertest::Controller controller = controllertest::Build({ 4, kValues, -1 }, allocator);
    for (uint32_t v = 0; v < kValues; ++v)
        controller.animatedDefaults->m_FloatValues[v] = 100.0f + v;
    // The clips of the upper pair lose the curve of value 5, while those of the lower pair keep
    // all of theirs.
    for (uint32_t k = 2; k < 4; ++k)
        controller.set->m_ClipArray[k].m_FloatCurves[kUnbound] = -1;
    controllertest::Animator animator;
    ASSERT_TRUE(animator.Create(controller, nullptr, allocator));
    // A reference to the workspace's own mask, so the checks below see what the latest frame wrote
    // into it.
    const ValueArrayMask& layerMask = *animator.workspace->m_ControllerWorkspace->m_LayerMask;
    // At 0.5 the tree mixes clips 0 and 1. Several frames leave the mask full, which is the state
    // the next pair must not inherit.
    for (int frame = 0; frame < 3; ++frame)
    {
        animator.ControllerState().m_Values->m_FloatValues[0] = 0.5f;
        animator.Frame(1.0f / 30.0f);
    }
    for (uint32_t v = 0; v < kValues; ++v)
        EXPECT_EQ(layerMask.m_FloatValues[v], 1) << "straight pair, value " << v;
    // Both parameters lie between 2 and 3 and select clips 2 and 3. The second frame shows that
    // the byte stays 0 when the pair is used again with other weights.
    for (float p : { 2.5f, 2.25f })
    {
        animator.ControllerState().m_Values->m_FloatValues[0] = p;
        animator.Frame(1.0f / 30.0f);
        for (uint32_t v = 0; v < kValues; ++v)
            EXPECT_EQ(layerMask.m_FloatValues[v], v == kUnbound ? 0 : 1) << "at " << p << ", value " << v;
        EXPECT_EQ(ValueAt(animator, kUnbound), 100.0f + kUnbound) << "at " << p;
        // Value 0 is bound by both clips, so a frame that gave defaults for everything would fail
        // here.
        EXPECT_NE(ValueAt(animator, 0), 100.0f) << "at " << p;
    }
    animator.Destroy(allocator);
}

TEST(TavrineController, RecordsGivenShorterDefaultsReadNothingPastThem)
{
    // What the workspace found of the first defaults it read with (long
    // enough for the straight reads) is not used with shorter ones: a value
    // past their end that no curve binds is not read from them, and every
    // value both hold gets the bits of records made for the shorter ones.
    const uint32_t kValues = 8, kShort = kValues / 2;
    memory::ChainedAllocator allocator(1 << 18);
    controllertest::Controller controller = controllertest::Build({ 3, kValues, kLayerBlendOverride }, allocator);
    for (uint32_t k = 0; k < controller.set->m_ClipCount; ++k)
        controller.set->m_ClipArray[k].m_FloatCurves[kValues - 1] = -1;
    // (a heap block of their own, so that a read past their end is caught)
    memory::TavrineAllocator heap;
    // The shorter defaults hold values 0 to 3 of the eight. Values 4 to 6 are beyond them but
    // bound by every clip, and value 7 is beyond them and bound by none.
    std::vector<uint32_t> types(kShort, kFloatType);
    ValueArrayConstant* shortConstant = ValueArrayConstant::CreateFromTypes(types.data(), kShort, heap);
    ValueArray* shortDefaults = ValueArrayConstant::InstantiateValueArray(*shortConstant, heap);
    for (uint32_t v = 0; v < kShort; ++v)
        shortDefaults->m_FloatValues[v] = 200.0f + v;
    // One animator changes its defaults on the way, the other has the short ones from its first
    // frame and gives the expected bits.
    controllertest::Animator turned, fresh;
    ASSERT_TRUE(turned.Create(controller, nullptr, allocator));
    ASSERT_TRUE(fresh.Create(controller, nullptr, allocator));
    fresh.bindings.m_DefaultValues = shortDefaults;
    for (int frame = 0; frame < 6; ++frame)
    {
        // Two frames with the long defaults come first, so that whatever the workspace learns
        // about them is in place before they are exchanged.
        if (frame == 2)
            turned.bindings.m_DefaultValues = shortDefaults;
        for (controllertest::Animator* animator : { &turned, &fresh })
        {
            animator->ControllerState().m_Values->m_FloatValues[0] = 0.3f + 0.35f * (float)frame;
            animator->Frame(1.0f / 30.0f);
        }
        // Both animators still advance in the first two frames, which keeps their clip times
        // equal, but the outputs are compared only once they use the same defaults.
        if (frame < 2)
            continue;
        // Seven of the eight values are compared. The last has neither a curve nor a default, so
        // nothing is expected of it.
        EXPECT_EQ(std::memcmp(turned.values->m_FloatValues.begin(), fresh.values->m_FloatValues.begin(),
                              (kValues - 1) * sizeof(float)),
                  0)
            << "frame " << frame;
    }
    fresh.Destroy(allocator);
    turned.Destroy(allocator);
    // The bindings of both animators point to these defaults, so the animators are destroyed
    // first. The defaults and their constant go back to the heap they came from, not to the
    // chained allocator.
    ValueArray::Destroy(shortDefaults, heap);
    ValueArrayConstant::Destroy(shortConstant, heap);
}

TEST(TavrineController, ATreeKeptFromTheLastUpdateEqualsOneWalkedAgain)
{
    // Two animators over one controller; the second forgets its trees'
    // outputs before every frame. Parameters that stay, move, turn NaN and
    // come back, and a clip whose length changes in place, give both the
    // same values and durations.
    memory::ChainedAllocator allocator(1 << 18);
    controllertest::Controller controller = controllertest::Build({ 3, 4, kLayerBlendOverride }, allocator);
    controllertest::Animator kept, walked;
    ASSERT_TRUE(kept.Create(controller, nullptr, allocator));
    ASSERT_TRUE(walked.Create(controller, nullptr, allocator));
    const float nan = std::nanf("");
    // Most parameters come at least twice in a row, so a kept tree gets its chance to be reused;
    // the NaN does as well, because it is unequal to itself and needs a comparison that can cope
    // with that.
    const float parameters[] = { 0.5f, 0.5f, 1.5f, 1.5f, nan, nan, 0.5f, 0.5f, 0.5f };
    for (int f = 0; f < 9; ++f)
    {
        // The parameter at frame 7 is the same as at frame 6, so the clip's new length is the only
        // sign that the kept output is out of date.
        if (f == 7)
            controller.clips[1]->m_StopTime = 2.0f;
        for (controllertest::Animator* a : { &kept, &walked })
            a->ControllerState().m_Values->m_FloatValues[0] = parameters[f];
        ControllerWorkspace& w = *walked.workspace->m_ControllerWorkspace;
        // Without a tree in the key nothing matches it, so this animator has to walk the tree
        // again in the frame below. The other animator's keys are left alone.
        for (uint32_t m = 0; m < w.m_StateMachineCount; ++m)
            w.m_StateMachineWorkspaces[m]->m_BlendTreeWorkspaces[0].m_Key.m_Tree = nullptr;
        kept.Frame(0.1f);
        walked.Frame(0.1f);
        for (uint32_t v = 0; v < 4; ++v)
            EXPECT_EQ(ValueAt(kept, v), ValueAt(walked, v)) << "frame " << f << " value " << v;
        const StateMachineMemory& a = *kept.ControllerState().m_StateMachineMemory[0];
        const StateMachineMemory& b = *walked.ControllerState().m_StateMachineMemory[0];
        // The duration comes out of the tree together with the weights, so a stale output could
        // give the right values and still run the state at the wrong speed.
        EXPECT_EQ(a.m_CurrentStateDuration, b.m_CurrentStateDuration) << "frame " << f;
        EXPECT_EQ(a.m_CurrentStatePreviousTime, b.m_CurrentStatePreviousTime) << "frame " << f;
    }
    // At 0.5 the tree weighs clip 0, one second long, and clip 1, now two seconds long, by half
    // each: 0.5 + 1 = 1.5. This shows that both animators saw the change, not just that they
    // agree.
    EXPECT_FLOAT_EQ(kept.ControllerState().m_StateMachineMemory[0]->m_CurrentStateDuration, 1.5f);
    kept.Destroy(allocator);
    walked.Destroy(allocator);
}

TEST(TavrineController, ControllersWithoutValuesStillAdvance)
{
    // Clips of no curves over no values: every value pass is empty.
    memory::ChainedAllocator allocator(1 << 16);
    // The parameters are separate from the animated values, so the tree still has its blend
    // parameter although nothing is animated.
    controllertest::Controller controller = controllertest::Build({ 3, 0, kLayerBlendOverride }, allocator);
    controllertest::Animator animator;
    ASSERT_TRUE(animator.Create(controller, nullptr, allocator));
    animator.ControllerState().m_Values->m_FloatValues[0] = 0.5f;
    for (int f = 0; f < 3; ++f)
        animator.Frame(0.25f);
    // Three steps of 0.25 s add up to 0.75 of a state one second long.
    EXPECT_FLOAT_EQ(animator.ControllerState().m_StateMachineMemory[0]->m_CurrentStatePreviousTime, 0.75f);
    // Two clips of the tree at 0.5 and one of the second layer: clips are still listed when they
    // have no curves.
    EXPECT_EQ(animator.workspace->m_ControllerWorkspace->m_ClipInfoCount, 3u);
    animator.Destroy(allocator);
}

TEST(TavrineController, TriggersEmptyLayersAndThePivot)
{
    // Two machines whose states leave on the same trigger: both see it, and
    // it is false once both ran.
    {
        memory::ChainedAllocator allocator(1 << 16);
        controllertest::Controller controller = controllertest::Build({ 1, 4, kLayerBlendOverride }, allocator);
        for (uint32_t m = 0; m < 2; ++m)
        {
            StateMachineConstant& machine = *controller.constant->m_StateMachineArray[m];
            // The original state is read out before the array is replaced. The tree ids differ
            // between the machines, and the leaf offset set below gives each new state the clip
            // its machine already played: 0 for the first, 1 for the second.
            StateConstant* states[2] = { machine.m_StateConstantArray[0].Get(),
                                         controllertest::OneState(CreateSingleClipBlendTree(m == 0 ? 0 : 100, allocator),
                                                                  allocator) };
            states[1]->m_LeafInfoArray[0].m_IndexOffset = m;
            ConditionConstant* condition = CreateConditionConstant(kConditionIf, controllertest::kTriggerParameter, 0, 0, allocator);
            // A transition of no length, so a single frame is enough to arrive in state 1.
            TransitionConstant* transition = CreateTransitionConstant(&condition, 1, 1, 0.0f, 0.0f, false, allocator);
            CreateBlobArray(states[0]->m_TransitionConstantArray, 1, allocator);
            states[0]->m_TransitionConstantArray[0].Set(transition);
            CreateBlobArray(machine.m_StateConstantArray, 2, allocator);
            machine.m_StateConstantArray[0].Set(states[0]);
            machine.m_StateConstantArray[1].Set(states[1]);
        }
        // The machines were changed by hand after the fixture built them, so the constant is
        // checked again before an animator is made from it.
        ASSERT_TRUE(ValidateControllerConstant(*controller.constant));
        controllertest::Animator animator;
        ASSERT_TRUE(animator.Create(controller, nullptr, allocator));
        animator.ControllerState().m_Values->m_BoolValues[0] = 1;
        animator.Frame(0.1f);
        EXPECT_EQ(animator.ControllerState().m_StateMachineMemory[0]->m_CurrentStateIndex, 1u);
        EXPECT_EQ(animator.ControllerState().m_StateMachineMemory[1]->m_CurrentStateIndex, 1u);
        // Clearing the trigger when the first machine used it would leave the second in state 0,
        // so the bool may only go false after both have run.
        EXPECT_EQ(animator.ControllerState().m_Values->m_BoolValues[0], 0);
    }
    // Layer 0 producing nothing gives the defaults and resets the motion.
    {
        memory::ChainedAllocator allocator(1 << 16);
        controllertest::Controller controller = controllertest::Build({ 1, 4, -1 }, allocator);
        // Without its clip the only layer has nothing to play.
        controller.set->m_ClipArray[0].m_Clip = nullptr;
        controller.animatedDefaults->m_FloatValues[2] = 7.0f;
        AvatarConstant rootMotion;
        rootMotion.m_RootMotionBoneIndex = 0;
        controllertest::Animator animator;
        ASSERT_TRUE(animator.Create(controller, &rootMotion, allocator));
        // The outputs are given leftovers on purpose: a frame that merely skipped the layer would
        // leave 3 and -1 in place of the zero and the default of 7.
        animator.output->m_MotionOutput->m_DX.t = { 3, 3, 3, 0 };
        animator.values->m_FloatValues[2] = -1.0f;
        animator.Frame(0.1f);
        EXPECT_EQ(ValueAt(animator, 2), 7.0f);
        EXPECT_EQ(animator.output->m_MotionOutput->m_DX.t.x, 0.0f);
    }
    // A human avatar's first frame with dt = 0: no foot moved, pivot weight 0.5.
    {
        memory::ChainedAllocator allocator(1 << 18);
        const controllertest::Controller controller = controllertest::Build({ 1, 4, -1 }, allocator);
        humantest::Built human = humantest::Build(humantest::TPoseRows(), allocator);
        controllertest::Animator animator;
        ASSERT_TRUE(animator.Create(controller, human.constant, allocator));
        // Set away from the expected result, so that 0.5 has to come from the frame and not from
        // the value the memory started with.
        animator.memory->m_PivotWeight = 0.9f;
        animator.Frame(0.0f);
        EXPECT_FLOAT_EQ(animator.memory->m_PivotWeight, 0.5f);
        // With no time passed a speed cannot be taken as distance over time; zero is expected
        // rather than an infinity or a NaN.
        EXPECT_EQ(animator.workspace->m_LeftFootSpeedT, 0.0f);
    }
}

TEST(TavrineController, InterruptingATransitionKeepsTheOutputContinuous)
{
    // States 0, 1, 2 play clips 0, 1, 2 (values 10 apart); 0 → 1 on the
    // float above 0.5 over one cycle, interrupted by 0 → 2 on the float above 2.
    memory::ChainedAllocator allocator(1 << 16);
    controllertest::Controller controller = controllertest::Build({ 1, 4, -1 }, allocator);
    StateMachineConstant& machine = *controller.constant->m_StateMachineArray[0];
    // The fixture's machine has one state. It is saved here, because the array that holds it is
    // replaced below.
    StateConstant* states[3] = { machine.m_StateConstantArray[0].Get() };
    for (uint32_t s = 1; s < 3; ++s)
    {
        states[s] = controllertest::OneState(CreateSingleClipBlendTree(s, allocator), allocator);
        // The offset of the leaf picks the clip in the set, so state s plays clip s.
        states[s]->m_LeafInfoArray[0].m_IndexOffset = s;
    }
    CreateBlobArray(machine.m_StateConstantArray, 3, allocator);
    for (uint32_t s = 0; s < 3; ++s)
        machine.m_StateConstantArray[s].Set(states[s]);
    ConditionConstant* high = CreateConditionConstant(kConditionGreater, controllertest::kFloatParameter, 2.0f, 0, allocator);
    ConditionConstant* low = CreateConditionConstant(kConditionGreater, controllertest::kFloatParameter, 0.5f, 0, allocator);
    CreateBlobArray(states[0]->m_TransitionConstantArray, 2, allocator);
    // The transition to state 2 stands first. At parameter 1 only the second condition holds and 0
    // → 1 starts; at 3 both hold, and the first in the list can cut in on the one that is running.
    states[0]->m_TransitionConstantArray[0].Set(CreateTransitionConstant(&high, 1, 2, 1.0f, 0.0f, false, allocator));
    states[0]->m_TransitionConstantArray[1].Set(CreateTransitionConstant(&low, 1, 1, 1.0f, 0.0f, false, allocator));
    for (uint32_t k = 1; k < 3; ++k)
        controller.clips.push_back(controllertest::RampClip(k, 4, false, allocator));
    // The built set has room for one clip, so a larger one takes its place. The new entries copy
    // the map of clip 0 and differ in the clip alone.
    AnimationSet* set = CreateAnimationSet(*controller.constant, 3, allocator);
    for (uint32_t k = 0; k < 3; ++k)
    {
        set->m_ClipArray[k] = controller.set->m_ClipArray[0];
        set->m_ClipArray[k].m_Clip = controller.clips[k];
    }
    set->m_LayerMaskArray[0] = controller.set->m_LayerMaskArray[0];
    // The new set has to be in the controller before the animator is created, since the records
    // are made from it.
    controller.set = set;
    ASSERT_TRUE(ValidateControllerConstant(*controller.constant));
    controllertest::Animator animator;
    ASSERT_TRUE(animator.Create(controller, nullptr, allocator));
    // Refers into the animator's memory, so assigning to it during the loop changes what the next
    // frame reads.
    float& parameter = animator.ControllerState().m_Values->m_FloatValues[1];
    parameter = 1.0f;
    float previous = 0.0f;
    for (int frame = 0; frame < 12; ++frame)
    {
        // Six frames of 0.05 s have played by now, so 0 → 1, which lasts a cycle, is about a third
        // done when the second condition starts to hold.
        if (frame == 6)
            parameter = 3.0f;
        animator.Frame(0.05f);
        const float value = ValueAt(animator, 0);
        // Around the interruption the output moves by no more than the
        // clips do in a frame plus a twentieth of their spread.
        if (frame > 0 && frame <= 7)
            EXPECT_LT(std::fabs(value - previous), 1.5f) << "frame " << frame;
        // Frame 0 has no previous value to compare with. Afterwards a step may be about 0.05 + 20
        // / 20 = 1.05, below the limit of 1.5, while a cut straight to clip 2 would move the
        // output by more than ten.
        previous = value;
    }
    // Shows that the interruption took place. Without it the small steps would prove nothing about
    // one.
    EXPECT_TRUE(animator.ControllerState().m_StateMachineMemory[0]->m_InInterruptedTransition);
    EXPECT_EQ(animator.ControllerState().m_StateMachineMemory[0]->m_NextStateIndex, 2u);
}

TEST(TavrineController, AnInterruptedBlendReadsNothingTheLayerArrayHeldBefore)
{
    // The interruption test's states on an additive layer, whose two-slot
    // blend of 0 → 1 goes into the layer's array (shared by every layer) and
    // writes only the values its clips bind: value 0, which only clip 2 binds,
    // stays out of the snapshot. When 0 → 2 interrupts, the snapshot joins the
    // blend with its default there (as a slot's unbound value), not with what
    // the array last held: a second animator whose array holds other values
    // before every frame gives the same output bit for bit.
    memory::ChainedAllocator allocator(1 << 17);
    controllertest::Controller controller = controllertest::Build({ 1, 4, -1 }, allocator);
    StateMachineConstant& machine = *controller.constant->m_StateMachineArray[0];
    StateConstant* states[3] = { machine.m_StateConstantArray[0].Get() };
    for (uint32_t s = 1; s < 3; ++s)
    {
        states[s] = controllertest::OneState(CreateSingleClipBlendTree(s, allocator), allocator);
        states[s]->m_LeafInfoArray[0].m_IndexOffset = s;
    }
    CreateBlobArray(machine.m_StateConstantArray, 3, allocator);
    for (uint32_t s = 0; s < 3; ++s)
        machine.m_StateConstantArray[s].Set(states[s]);
    ConditionConstant* high = CreateConditionConstant(kConditionGreater, controllertest::kFloatParameter, 2.0f, 0, allocator);
    ConditionConstant* low = CreateConditionConstant(kConditionGreater, controllertest::kFloatParameter, 0.5f, 0, allocator);
    CreateBlobArray(states[0]->m_TransitionConstantArray, 2, allocator);
    states[0]->m_TransitionConstantArray[0].Set(CreateTransitionConstant(&high, 1, 2, 1.0f, 0.0f, false, allocator));
    states[0]->m_TransitionConstantArray[1].Set(CreateTransitionConstant(&low, 1, 1, 1.0f, 0.0f, false, allocator));
    // Layer gives a constant reference, so the cast is needed to turn the fixture's first layer
    // into an additive one.
    const_cast<LayerConstant&>(controller.constant->Layer(0)).m_LayerBlendingMode = kLayerBlendAdditive;
    for (uint32_t k = 1; k < 3; ++k)
        controller.clips.push_back(controllertest::RampClip(k, 4, false, allocator));
    // Value 0 has a default of 100, which is far both from the clips and from the number written
    // into the layer's array below.
    for (uint32_t v = 0; v < 4; ++v)
        controller.animatedDefaults->m_FloatValues[v] = 100.0f + v;
    AnimationSet* set = CreateAnimationSet(*controller.constant, 3, allocator);
    for (uint32_t k = 0; k < 3; ++k)
    {
        set->m_ClipArray[k] = controller.set->m_ClipArray[0];
        set->m_ClipArray[k].m_Clip = controller.clips[k];
        set->m_ClipArray[k].m_FloatCurves = CreateRecords<int16_t>(allocator, 4);
        // The condition covers value 0 of clips 0 and 1, which gets -1; everything else reads the
        // curve of its own number. Each clip has its own map, since the copied entry points to the
        // shared one.
        for (uint32_t v = 0; v < 4; ++v)
            set->m_ClipArray[k].m_FloatCurves[v] = v == 0 && k < 2 ? -1 : (int16_t)v;
    }
    set->m_LayerMaskArray[0] = controller.set->m_LayerMaskArray[0];
    controller.set = set;
    ASSERT_TRUE(ValidateControllerConstant(*controller.constant));
    controllertest::Animator plain, used;
    ASSERT_TRUE(plain.Create(controller, nullptr, allocator));
    ASSERT_TRUE(used.Create(controller, nullptr, allocator));
    for (int frame = 0; frame < 12; ++frame)
    {
        for (controllertest::Animator* a : { &plain, &used })
            a->ControllerState().m_Values->m_FloatValues[1] = frame < 6 ? 1.0f : 3.0f;
        // Refilled before each frame, because a frame overwrites the values it computes. A read of
        // an entry that the frame did not write brings 12345 into the output and makes the two
        // animators differ.
        for (float& v : used.workspace->m_ControllerWorkspace->m_LayerValues->m_FloatValues)
            v = 12345.0f;
        plain.Frame(0.05f);
        used.Frame(0.05f);
        for (uint32_t v = 0; v < 4; ++v)
            EXPECT_EQ(std::memcmp(&plain.values->m_FloatValues[v], &used.values->m_FloatValues[v], 4), 0)
                << "frame " << frame << " value " << v << ": " << ValueAt(plain, v) << " and " << ValueAt(used, v);
    }
    // The two outputs would also agree if nothing had been interrupted, so this confirms that the
    // frames compared include the case in question.
    EXPECT_TRUE(plain.ControllerState().m_StateMachineMemory[0]->m_InInterruptedTransition);
    EXPECT_EQ(plain.ControllerState().m_StateMachineMemory[0]->m_NextStateIndex, 2u);
    plain.Destroy(allocator);
    used.Destroy(allocator);
}

TEST(TavrineController, RootMotionMovesTheChainRootAndKeepsTheBoneInPlace)
{
    // A chain root → bone; values: positions 0 (root) and 1 (bone), rotations 0 and 1.
    memory::ChainedAllocator allocator(1 << 14);
    Skeleton* chain = Skeleton::Create(2, 0, allocator);
    // The parent of -1 marks the root, and the parent stands before its child in the array.
    chain->m_Node[0].m_ParentId = -1;
    chain->m_Node[1].m_ParentId = 0;
    AvatarConstant avatar;
    avatar.m_RootMotionBoneIndex = 1;
    avatar.m_RootMotionSkeleton.Set(chain);
    // The avatar is given a pointer to this local array, which therefore has to live until the
    // call below is done. Node i of the root motion skeleton is node i of the chain here.
    int32_t indices[2] = { 0, 1 };
    avatar.m_RootMotionSkeletonIndexCount = 2;
    avatar.m_RootMotionSkeletonIndexArray.Set(indices);
    const uint32_t types[] = { kPositionType, kPositionType, kQuaternionType, kQuaternionType, kScaleType, kScaleType };
    ValueArrayConstant* constant = ValueArrayConstant::CreateFromTypes(types, 6, allocator);
    ValueArray* values = ValueArrayConstant::InstantiateValueArray(*constant, allocator);
    // The positions are relative to the parent: the root is at (1, 0, 0) and the bone 2 above it,
    // so the bone is at (1, 2, 0) in the world.
    values->m_PositionValues[0] = { 1, 0, 0, 0 };
    values->m_PositionValues[1] = { 0, 2, 0, 0 };
    // Three value indices for each node, into the positions, rotations and scales: the root uses
    // entry 0 of each kind and the bone entry 1.
    const int32_t triples[] = { 0, 0, 0, 1, 1, 1 };
    ControllerBindings bindings;
    bindings.m_Avatar = &avatar;
    bindings.m_SkeletonBindings = triples;
    AvatarWorkspace* workspace = CreateAvatarWorkspace(&avatar, allocator);
    // The call below works on the workspace's poses, which exist because this avatar has a root
    // motion skeleton.
    ASSERT_NE(workspace->m_RootMotionSkeletonPoses[0], nullptr);
    MotionOutput motion;
    // The motion has a position and no turn, so the expected result is a plain difference of
    // positions.
    motion.m_MotionX.t = { 5, 0, 0, 0 };
    ApplyRootMotionToValues(bindings, *workspace, motion, *values, nullptr, nullptr);
    // The root goes to identity; the bone, at (1, 2, 0) in the world before,
    // now sits there relative to the motion frame at (5, 0, 0).
    EXPECT_EQ(values->m_PositionValues[0].x, 0.0f);
    // The bone was at (1, 2, 0); minus the motion's (5, 0, 0) this is (-4, 2, 0). With the root
    // now at the origin, this is also the bone's position relative to its parent.
    EXPECT_NEAR(values->m_PositionValues[1].x, -4.0f, 1e-5f);
    EXPECT_NEAR(values->m_PositionValues[1].y, 2.0f, 1e-5f);
    // Neither the chain nor the motion is turned, so the bone's rotation stays the identity, with
    // w at 1.
    EXPECT_NEAR(values->m_QuaternionValues[1].w, 1.0f, 1e-5f);
}
