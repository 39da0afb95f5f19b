// The merged value table of a controller's clips over hand-made binding
// lists: shared values, constants agreed by every clip, clips without
// curves, the merge order, parameter-driven floats, masked layers, and the
// same result past the stack's scratch.
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/animator/ClipSetBindings.h"
#include "runtime/animation/tavrine/AnimationSet.h"
#include "runtime/animation/tavrine/Memory.h"
#include "testing/TavrineControllerFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace tavrine;

namespace
{
GenericBinding SetTransformCurve(uint32_t path, uint32_t attribute)
{
    GenericBinding b;
    b.path = path;
    b.attribute = attribute;
    b.classID = 4;
    return b;
}

GenericBinding SetFloatCurve(uint32_t path, uint32_t attribute, uint16_t classID = 23)
{
    GenericBinding b;
    b.path = path;
    b.attribute = attribute;
    b.classID = classID;
    return b;
}

// A clip whose first animated curves are streamed and the rest constants
// with the given values; the bindings in curve order.
struct ClipSetClip
{
    Clip clip;
    ClipMuscleConstant constant;
    ClipBindingConstant bindings;
    std::vector<float> constants;

    ClipSetClip(uint32_t animated, std::vector<float> constantValues, std::vector<GenericBinding> curves)
        : constants(std::move(constantValues))
    {
        clip.m_StreamedClip.curveCount = animated;
        clip.m_ConstantClip.data.count = (uint32_t)constants.size();
        clip.m_ConstantClip.data.data.Set(constants.empty() ? nullptr : constants.data());
        constant.m_Clip.Set(&clip);
        for (const GenericBinding& b : curves)
            bindings.genericBindings.push_back(b);
    }
    ClipSetSource Source() const { return { &constant, &bindings }; }
};

struct ClipSetBuild
{
    memory::ChainedAllocator allocator{ 1 << 16 };
    controllertest::Controller controller;
    ClipSetBuild() { controller = controllertest::Build({ 1, 4, kLayerBlendOverride }, allocator); }
    ClipSetBindings* Build(const std::vector<ClipSetSource>& sources)
    {
        return BuildAnimationSetForSources(controller.constant, sources.data(), (uint32_t)sources.size(), allocator);
    }
};
} // namespace

TEST(ClipSetBindings, MergedValuesMapsAndConstants)
{
    ClipSetBuild build;
    const uint32_t hips = 11, spine = 22;
    // A: a float, hips position animated, spine rotation constant.
    ClipSetClip a(4, { 0, 0, 0, 1 }, { SetFloatCurve(5, 700), SetTransformCurve(hips, 1), SetTransformCurve(spine, 2) });
    // B: the same float behind a scale, the spine rotation the same constant,
    // and a position constant (0, 1, 0) only B has.
    ClipSetClip b(4, { 0, 0, 0, 1, 0, 1, 0 },
              { SetTransformCurve(hips, 3), SetFloatCurve(5, 700), SetTransformCurve(spine, 2), SetTransformCurve(spine, 1) });
    ClipMuscleConstant bare;
    ClipSetBindings* set = build.Build({ a.Source(), b.Source(), { &bare, nullptr }, { nullptr, nullptr } });
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->floatBindingCount, 1u);
    // Transforms: positions, then rotations, then scales, each by path;
    // animated ones before the constants.
    ASSERT_EQ(set->transformBindingCount, 4u);
    EXPECT_EQ(set->animatedTransformCount, 2);
    const std::pair<uint32_t, uint32_t> expected[] = { { hips, 1 }, { hips, 3 }, { spine, 1 }, { spine, 2 } };
    for (uint32_t t = 0; t < 4; ++t)
    {
        EXPECT_EQ(set->transformBindings[t].path, expected[t].first) << t;
        EXPECT_EQ(set->transformBindings[t].attribute, expected[t].second) << t;
    }
    const float constants[] = { 0, 1, 0, 0, 0, 0, 1 };
    ASSERT_EQ(set->constantValueCount, 7u);
    for (uint32_t c = 0; c < 7; ++c)
        EXPECT_EQ(set->constantValues[c], constants[c]) << c;

    const AnimationSet& runtime = *set->animationSet;
    // One float value; each clip's map points at its own curve.
    EXPECT_EQ(runtime.m_ClipArray[0].m_FloatCurves[0], 0);
    EXPECT_EQ(runtime.m_ClipArray[1].m_FloatCurves[0], 3);
    EXPECT_EQ(runtime.m_ClipArray[0].m_PositionCurves[0], 1);
    EXPECT_EQ(runtime.m_ClipArray[1].m_ScaleCurves[0], 0);
    EXPECT_EQ(runtime.m_ClipArray[1].m_PositionCurves[0], -1); // hips position: A's only
    EXPECT_EQ(runtime.m_ClipArray[0].m_BoundCurveCount, 4u);
    EXPECT_EQ(runtime.m_ClipArray[1].m_BoundCurveCount, 4u);
    // Clips without a constant or curves: no maps, nothing evaluated.
    for (uint32_t k : { 2u, 3u })
    {
        EXPECT_EQ(runtime.m_ClipArray[k].m_FloatCurves, nullptr) << k;
        EXPECT_EQ(runtime.m_ClipArray[k].m_BoundCurveCount, 0u) << k;
    }
    EXPECT_EQ(runtime.m_ValuesConstant->m_ValueArray.size(), 5u);
    DestroyClipSetBindings(set, build.allocator);

    // B animating the spine position makes it an animated value.
    ClipSetClip c(2, {}, { SetTransformCurve(spine, 1) });
    set = build.Build({ b.Source(), c.Source() });
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->animatedTransformCount, 2);
    EXPECT_EQ(set->constantValueCount, 4u);
    DestroyClipSetBindings(set, build.allocator);
}

TEST(ClipSetBindings, ParametersMasksAndManyClips)
{
    ClipSetBuild build;
    // Animator floats: attribute 3 is the float parameter's ID, 99 is none.
    ClipSetClip a(4, {}, { SetFloatCurve(0, 3, 95), SetFloatCurve(0, 99, 95), SetTransformCurve(7, 1), SetTransformCurve(8, 2) });
    // Layer 1 masks the skeleton with weights of 0 only.
    SkeletonMask mask;
    SkeletonMaskElement elements[2] = { { 7, 0.0f }, { 8, 0.0f } };
    mask.m_Data.count = 2;
    mask.m_Data.data.Set(elements);
    build.controller.constant->m_LayerArray[1]->m_SkeletonMask.Set(&mask);
    ClipSetBindings* set = build.Build({ a.Source() });
    ASSERT_NE(set, nullptr);
    const AnimationSet& runtime = *set->animationSet;
    ASSERT_EQ(set->floatBindingCount, 2u);
    ASSERT_EQ(runtime.m_ControllerValueCount, 3u);
    EXPECT_EQ(runtime.m_ControllerValueMap[0], -1);
    EXPECT_EQ(runtime.m_ControllerValueMap[2], 0);
    EXPECT_EQ(runtime.m_GravityValueIndex, -1);
    const ValueArrayMask& open = *runtime.m_LayerMaskArray[0];
    const ValueArrayMask& masked = *runtime.m_LayerMaskArray[1];
    EXPECT_EQ(open.m_PositionValues[0] + open.m_QuaternionValues[0], 2);
    EXPECT_EQ(masked.m_FloatValues[0] + masked.m_FloatValues[1], 2);
    EXPECT_EQ(masked.m_PositionValues[0] + masked.m_QuaternionValues[0], 0);
    build.controller.constant->m_LayerArray[1]->m_SkeletonMask.Set(nullptr);
    DestroyClipSetBindings(set, build.allocator);

    // 496 clips keep their scratch on the stack, 497 do not: the same table.
    for (uint32_t count : { 496u, 497u })
    {
        std::vector<std::unique_ptr<ClipSetClip>> clips;
        std::vector<ClipSetSource> sources;
        for (uint32_t k = 0; k < count; ++k)
        {
            clips.push_back(std::make_unique<ClipSetClip>(1, std::vector<float>{}, std::vector<GenericBinding>{ SetFloatCurve(k % 3, 1) }));
            sources.push_back(clips.back()->Source());
        }
        ClipSetBindings* many = build.Build(sources);
        ASSERT_NE(many, nullptr) << count;
        EXPECT_EQ(many->floatBindingCount, 3u) << count;
        EXPECT_EQ(many->animationSet->m_ClipArray[count - 1].m_FloatCurves[(count - 1) % 3], 0) << count;
        EXPECT_EQ(many->animationSet->m_ClipArray[count - 1].m_FloatCurves[count % 3], -1) << count;
        DestroyClipSetBindings(many, build.allocator);
    }
}

namespace
{
// Refuses its n-th allocation and counts what is still handed out.
class ClipSetRefusingAllocator : public memory::Allocator
{
public:
    explicit ClipSetRefusingAllocator(int refuse) : m_Refuse(refuse) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        if (m_Count++ == m_Refuse)
            return nullptr;
        ++m_Live;
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void Deallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        --m_Live;
        std::free(pointer);
    }
    int m_Refuse, m_Count = 0, m_Live = 0;
};
} // namespace

TEST(ClipSetBindings, RefusedMemoryAndStoredIndicesPastTheClip)
{
    ClipSetBuild build;
    ClipSetClip a(2, { 0, 1, 0 }, { SetFloatCurve(0, 3, 95), SetFloatCurve(5, 700), SetTransformCurve(7, 1) });
    const std::vector<ClipSetSource> sources = { a.Source() };
    // Every allocation refused in turn: either no set at all, or a whole one,
    // and nothing left behind.
    for (int refuse = 0;; ++refuse)
    {
        ClipSetRefusingAllocator allocator(refuse);
        ClipSetBindings* set = BuildAnimationSetForSources(build.controller.constant, sources.data(), 1, allocator);
        if (set != nullptr)
        {
            EXPECT_NE(set->floatBindings, nullptr) << refuse;
            EXPECT_NE(set->transformBindings, nullptr) << refuse;
            EXPECT_NE(set->constantValues, nullptr) << refuse;
            EXPECT_EQ(set->animationSet->m_ValuesConstant->m_ValueArray.size(), 3u) << refuse;
            EXPECT_NE(set->animationSet->m_ControllerValueMap, nullptr) << refuse;
            for (uint32_t l = 0; l < set->animationSet->m_LayerCount; ++l)
                EXPECT_NE(set->animationSet->m_LayerMaskArray[l], nullptr) << refuse;
            DestroyClipSetBindings(set, allocator);
        }
        EXPECT_EQ(allocator.m_Live, 0) << refuse;
        if (allocator.m_Count <= refuse)
            break; // nothing was refused: every allocation has been tried
    }

    // A stored value table naming a curve far past the clip: the clip plays
    // as one without a constant instead of sizing its curves by that index.
    ClipSetClip bad(2, {}, { SetFloatCurve(5, 700) });
    bad.constant.m_IndexArray[42] = 1 << 30;
    ClipSetBindings* set = build.Build({ bad.Source(), a.Source() });
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->animationSet->m_ClipArray[0].m_Clip, nullptr);
    EXPECT_EQ(set->animationSet->m_ClipArray[0].m_BoundCurveCount, 0u);
    EXPECT_EQ(set->animationSet->m_ClipArray[1].m_BoundCurveCount, 2u);
    DestroyClipSetBindings(set, build.allocator);
}

TEST(ClipSetBindings, TablesPastTheSixteenBitMapsAreRefused)
{
    auto floats = [](uint32_t first, uint32_t count) {
        std::vector<GenericBinding> curves;
        for (uint32_t i = 0; i < count; ++i)
            curves.push_back(SetFloatCurve(first + i, 1));
        return curves;
    };
    struct Case
    {
        const char* name;
        uint32_t perClip, clips;
        bool built;
    };
    const Case cases[] = {
        { "65,534 floats over two clips", 32767, 2, true },
        { "65,536 floats over two clips", 32768, 2, false },
        { "a clip with 32,769 curves", 32769, 1, false },
    };
    for (const Case& c : cases)
    {
        ClipSetBuild build;
        std::vector<std::unique_ptr<ClipSetClip>> clips;
        std::vector<ClipSetSource> sources;
        for (uint32_t k = 0; k < c.clips; ++k)
        {
            clips.push_back(std::make_unique<ClipSetClip>(c.perClip, std::vector<float>{}, floats(k * c.perClip, c.perClip)));
            sources.push_back(clips.back()->Source());
        }
        ClipSetBindings* set = build.Build(sources);
        EXPECT_EQ(set != nullptr, c.built) << c.name;
        if (set != nullptr)
        {
            EXPECT_EQ(set->floatBindingCount, c.perClip * c.clips) << c.name;
            EXPECT_EQ(set->animationSet->m_ClipArray[1].m_FloatCurves[2 * c.perClip - 1], (int16_t)(c.perClip - 1));
        }
        DestroyClipSetBindings(set, build.allocator);
    }
}
