// Value array constants, copies between layouts, masks and the blends.
#include "runtime/animation/tavrine/ValueArray.h"
#include "runtime/animation/tavrine/Xform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace tavrine;
using math::float4;

namespace
{
// One value of each blended type: int, float, position, quaternion, scale.
const uint32_t kTypes[] = { kIntType, kFloatType, kPositionType, kQuaternionType, kScaleType, kBoolType };

// One allocator and a six-entry constant with one entry per group, so every array made here has a
// single slot in each group and the tests can use [0]. Index maps use the entry numbers instead:
// int 0, float 1, position 2, quaternion 3, scale 4, bool 5.
struct Arrays
{
    // Must stay above constant: member initialisers run in declaration order, and the next one
    // already allocates from it.
    memory::ChainedAllocator allocator{ 4096 };
    ValueArrayConstant* constant = ValueArrayConstant::CreateFromTypes(kTypes, 6, allocator);
    ValueArray* New() { return ValueArrayConstant::InstantiateValueArray(*constant, allocator); }
    // The bool is not a parameter and keeps its value from New(), so a test that needs one sets it
    // afterwards.
    ValueArray* With(int32_t i, float f, float4 t, float4 q, float4 s)
    {
        ValueArray* array = New();
        array->m_IntValues[0] = i;
        array->m_FloatValues[0] = f;
        array->m_PositionValues[0] = t;
        array->m_QuaternionValues[0] = q;
        array->m_ScaleValues[0] = s;
        return array;
    }
};

// Unit quaternion for a turn about z, built from the half angle: TurnZ(0.8f) is about (0, 0,
// 0.389, 0.921).
float4 TurnZ(float radians) { return { 0, 0, std::sin(radians / 2), std::cos(radians / 2) }; }

// Compares component by component, so q and -q count as different. A tolerance of 0 asks for exact
// equality, and a NaN component fails.
void ExpectNear4(const float4& a, const float4& b, const std::string& what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

// For unit quaternions q and -q are the same rotation and their dot product is 1 or -1. The
// absolute value accepts either sign, for results whose sign is not fixed.
void ExpectSameRotation(const float4& a, const float4& b, const std::string& what)
{
    EXPECT_NEAR(std::fabs(math::dot4(a, b)), 1.0f, 1e-5f) << what;
}
} // namespace

TEST(TavrineValueArray, ConstantsLookupsAndNewArrays)
{
    Arrays arrays;
    const ValueArrayConstant& constant = *arrays.constant;
    EXPECT_EQ(ValueArrayConstant::IndexOfValueID(nullptr, 1), -1);
    memory::ChainedAllocator allocator(4096);
    EXPECT_EQ(ValueArrayConstant::IndexOfValueID(ValueArrayConstant::Create(kFloatType, 0, allocator), 1), -1);
    // Two entries share an ID on purpose: the lookup must return the lower index, 2 and not 4.
    arrays.constant->m_ValueArray[2].m_ID = 77;
    arrays.constant->m_ValueArray[4].m_ID = 77;
    EXPECT_EQ(ValueArrayConstant::IndexOfValueID(&constant, 77), 2);

    // Group indices count earlier entries of the same group; bools and triggers share one.
    const uint32_t types[] = { kBoolType, kFloatType, kTriggerType, kFloatType, 2, kBoolType };
    ValueArrayConstant* mixed = ValueArrayConstant::CreateFromTypes(types, 6, allocator);
    // The trigger at entry 2 follows one bool and gets 1, and the last bool follows both and gets
    // 2. The entry of type 2 gets 0, so it is counted with neither the floats nor the bools.
    const uint32_t indices[] = { 0, 0, 1, 1, 0, 2 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(mixed->m_ValueArray[i].m_Index, indices[i]) << i;
    ValueArray* values = ValueArrayConstant::InstantiateValueArray(*mixed, allocator);
    EXPECT_EQ(values->m_BoolValues.size(), 3u);
    EXPECT_EQ(values->m_FloatValues.size(), 2u);
    ValueArray* fresh = arrays.New();
    // A new array does not start as all zeros: a zero quaternion is no rotation, and a zero scale
    // would collapse what it is applied to.
    ExpectNear4(fresh->m_QuaternionValues[0], { 0, 0, 0, 1 }, "identity rotation", 0);
    ExpectNear4(fresh->m_ScaleValues[0], { 1, 1, 1, 1 }, "unit scale", 0);
    // The clone holds entries 0 to 2 with their IDs, so the 77 given to entry 2 above must come
    // through.
    ValueArrayConstant* clone = ValueArrayConstant::CloneFirst(constant, 3, allocator);
    EXPECT_EQ(clone->m_ValueArray.size(), 3u);
    EXPECT_EQ(clone->m_ValueArray[2].m_ID, 77u);

    // Masks hold no bools, so a masked copy never copies one.
    ValueArrayMask* mask = ValueArrayMask::Create(constant, allocator);
    EXPECT_EQ(mask->m_BoolValues.size(), 0u);
    // Selects everything a mask can select, so the bool that stays 0 below is down to the mask
    // having no slot for it.
    ValueArrayMask::Fill(*mask, 1);
    ValueArray* source = arrays.With(5, 2.0f, { 1, 2, 3, 0 }, TurnZ(1), { 2, 2, 2, 1 });
    source->m_BoolValues[0] = 1;
    ValueArray::CopyMasked(*source, *fresh, *mask);
    EXPECT_EQ(fresh->m_BoolValues[0], 0);
    EXPECT_EQ(fresh->m_IntValues[0], 5);
    ValueArrayMask::Invert(*mask);
    EXPECT_EQ(mask->m_FloatValues[0], 0);
}

TEST(TavrineValueArray, CopiesByIndexMapSkipMismatchesAndAbsentEntries)
{
    Arrays arrays;
    memory::ChainedAllocator allocator(4096);
    // Destination: float, float, quaternion, float, float.
    const uint32_t types[] = { kFloatType, kFloatType, kQuaternionType, kFloatType, kFloatType };
    // The quaternion takes no float slot, so entries 0, 1, 3 and 4 are the float values 0, 1, 2
    // and 3. The checks below use these group indices, while the maps use entry numbers.
    ValueArrayConstant* destinationConstant = ValueArrayConstant::CreateFromTypes(types, 5, allocator);
    ValueArray* destination = ValueArrayConstant::InstantiateValueArray(*destinationConstant, allocator);
    // A marker that differs from the source's 2.5, so a skipped entry can be told from a copied
    // one.
    for (int i = 0; i < 4; ++i)
        destination->m_FloatValues[i] = -1.0f;
    ValueArray* source = arrays.With(5, 2.5f, { 1, 2, 3, 0 }, TurnZ(1), { 2, 2, 2, 1 });
    // Entry 0 takes the source float; 1 maps to an int (type differs);
    // 2 takes the quaternion; 3 is absent; 4 points past the source.
    const int32_t map[] = { 1, 0, 3, -1, 99 };
    // The map is indexed by destination entry and holds source entries. A mismatched, negative or
    // out of range entry leaves the destination value as it was, without stopping the entries
    // after it.
    ValueArray::CopyByIndexMap(*arrays.constant, *source, *destinationConstant, *destination, map);
    EXPECT_EQ(destination->m_FloatValues[0], 2.5f);
    EXPECT_EQ(destination->m_FloatValues[1], -1.0f);
    ExpectNear4(destination->m_QuaternionValues[0], TurnZ(1), "quaternion", 0);
    EXPECT_EQ(destination->m_FloatValues[2], -1.0f);
    EXPECT_EQ(destination->m_FloatValues[3], -1.0f);

    // Indexed by source entry and holding destination entries, the other way round from map.
    // Source int 0 points at a float and is skipped, quaternion 3 goes to entry 2, and bool 5
    // points past the five destination entries.
    const int32_t reverse[] = { 1, 0, -1, 2, -1, 7 };
    // Clears the 2.5 left by the first copy, which would otherwise satisfy the check without any
    // reverse copy.
    destination->m_FloatValues[0] = 0.0f;
    ValueArray::CopyByReverseIndexMap(*arrays.constant, *source, *destinationConstant, *destination, reverse);
    EXPECT_EQ(destination->m_FloatValues[0], 2.5f) << "source float entry 1 lands on destination entry 0";
}

TEST(TavrineValueArray, Blends)
{
    const float4 q = TurnZ(0.8f);
    struct Case
    {
        // Shown with each failure of the case, and it states the rule the case pins down.
        const char* name;
        // Builds the inputs and writes output, which arrives as a new array with the identity
        // rotation and unit scale. What run stores there first serves as the base in the layer
        // cases.
        std::function<void(Arrays&, ValueArray& output)> run;
        std::function<void(const ValueArray& output)> check;
    };
    const Case cases[] = {
        { "q and -q blend to q",
          [&](Arrays& a, ValueArray& out) {
              // A plain sum, 0.5 * q + 0.5 * -q, would be zero. The second input has to be flipped
              // to the side of the first before it is added, and the result must carry the first
              // one's sign.
              const ValueArray* inputs[] = { a.With(0, 0, {}, q, { 1, 1, 1, 1 }), a.With(0, 0, {}, -q, { 1, 1, 1, 1 }) };
              const float weights[] = { 0.5f, 0.5f };
              ValueArray::BlendWeighted(nullptr, out, inputs, weights, 2, nullptr);
          },
          [&](const ValueArray& out) { ExpectNear4(out.m_QuaternionValues[0], q, "rotation"); } },
        { "weights 0.25 + 0.25 add half the default",
          [&](Arrays& a, ValueArray& out) {
              // The weights sum to 0.5, so the default gets the other 0.5: the float is 0.25 * 2 +
              // 0.25 * 2 + 0.5 * 4 = 3. Ints are picked, not mixed, and the default's int 0 does
              // not win although its share is the largest.
              const ValueArray* defaults = a.With(0, 4.0f, { 8, 0, 0, 0 }, q, { 1, 1, 1, 1 });
              const ValueArray* inputs[] = { a.With(1, 2.0f, { 2, 0, 0, 0 }, q, { 1, 1, 1, 1 }),
                                             a.With(2, 2.0f, { 2, 0, 0, 0 }, q, { 1, 1, 1, 1 }) };
              const float weights[] = { 0.25f, 0.25f };
              ValueArray::BlendWeighted(defaults, out, inputs, weights, 2, nullptr);
          },
          [&](const ValueArray& out) {
              EXPECT_FLOAT_EQ(out.m_FloatValues[0], 1.0f + 2.0f);
              EXPECT_FLOAT_EQ(out.m_PositionValues[0].x, 1.0f + 4.0f);
              EXPECT_EQ(out.m_IntValues[0], 1) << "the first of equal largest weights";
              ExpectNear4(out.m_QuaternionValues[0], q, "rotation");
          } },
        { "weights of 1 or more ignore the default",
          [&](Arrays& a, ValueArray& out) {
              // The weights sum to 1 and leave no share for the default. Its position x of 8 would
              // show in the result if any of it were added. The int comes from the input weighted
              // 0.6.
              const ValueArray* defaults = a.With(0, 4.0f, { 8, 0, 0, 0 }, q, { 1, 1, 1, 1 });
              const ValueArray* inputs[] = { a.With(1, 2.0f, {}, q, {}), a.With(3, 1.0f, {}, q, {}) };
              const float weights[] = { 0.4f, 0.6f };
              ValueArray::BlendWeighted(defaults, out, inputs, weights, 2, nullptr);
          },
          [&](const ValueArray& out) {
              EXPECT_FLOAT_EQ(out.m_FloatValues[0], 0.8f + 0.6f);
              EXPECT_FLOAT_EQ(out.m_PositionValues[0].x, 0.0f);
              EXPECT_EQ(out.m_IntValues[0], 3);
          } },
        { "the output may be the first input",
          [&](Arrays& a, ValueArray& out) {
              // out is both input 0 and the destination, so its old values have to be read before
              // they are overwritten. Clearing the output first would lose 0.75 * 2 and give 1.5
              // instead of 3.
              ValueArray::Copy(*a.With(1, 2.0f, { 2, 0, 0, 0 }, q, { 1, 1, 1, 1 }), out);
              const ValueArray* inputs[] = { &out, a.With(3, 6.0f, { 6, 0, 0, 0 }, -q, { 1, 1, 1, 1 }) };
              const float weights[] = { 0.75f, 0.25f };
              ValueArray::BlendWeighted(nullptr, out, inputs, weights, 2, nullptr);
          },
          [&](const ValueArray& out) {
              EXPECT_FLOAT_EQ(out.m_FloatValues[0], 0.75f * 2.0f + 0.25f * 6.0f);
              EXPECT_FLOAT_EQ(out.m_PositionValues[0].x, 0.75f * 2.0f + 0.25f * 6.0f);
              EXPECT_EQ(out.m_IntValues[0], 1);
              ExpectNear4(out.m_QuaternionValues[0], q, "rotation");
          } },
        { "int layer weight 0.5 keeps the base",
          [&](Arrays& a, ValueArray& out) {
              // The base is what out already holds. An int cannot be mixed, so the layer replaces
              // it only above a weight of 0.5; exactly 0.5 is not enough.
              out.m_IntValues[0] = 1;
              ValueArray::BlendLayer(*a.New(), *a.With(9, 0, {}, q, {}), nullptr, 0.5f, false, out, nullptr);
          },
          [&](const ValueArray& out) { EXPECT_EQ(out.m_IntValues[0], 1); } },
        { "int layer weight 0.51 takes the layer",
          [&](Arrays& a, ValueArray& out) {
              out.m_IntValues[0] = 1;
              ValueArray::BlendLayer(*a.New(), *a.With(9, 0, {}, q, {}), nullptr, 0.51f, false, out, nullptr);
          },
          [&](const ValueArray& out) { EXPECT_EQ(out.m_IntValues[0], 9); } },
        { "a NaN override weight takes floats and positions but blends rotations (to the identity)",
          [&](Arrays& a, ValueArray& out) {
              // Starts away from the identity, so the identity expected below cannot be a leftover
              // of the base.
              out.m_QuaternionValues[0] = TurnZ(0.2f);
              // Every ordered comparison with NaN is false, so the result depends on which way
              // each weight test is written. Turning a test round, such as w < 1 into !(w >= 1),
              // can change these values.
              ValueArray::BlendLayer(*a.New(), *a.With(9, 5, { 7, 7, 7, 0 }, q, { 3, 3, 3, 1 }), nullptr, std::nanf(""),
                                     false, out, nullptr);
          },
          [&](const ValueArray& out) {
              EXPECT_EQ(out.m_FloatValues[0], 5.0f);
              ExpectNear4(out.m_PositionValues[0], { 7, 7, 7, 0 }, "position", 0);
              ExpectNear4(out.m_QuaternionValues[0], { 0, 0, 0, 1 }, "rotation", 0);
          } },
        { "additive weight 0 leaves the base",
          [&](Arrays& a, ValueArray& out) {
              out.m_FloatValues[0] = 3.0f;
              out.m_PositionValues[0] = { 1, 2, 3, 0 };
              out.m_QuaternionValues[0] = q;
              // Every layer value differs from the base, so any leak at weight 0 shows. The scale
              // checked below is the unit scale out was created with.
              ValueArray::BlendLayer(*a.New(), *a.With(9, 5, { 7, 7, 7, 0 }, TurnZ(2.0f), { 3, 3, 3, 1 }), nullptr, 0.0f,
                                     true, out, nullptr);
          },
          [&](const ValueArray& out) {
              EXPECT_EQ(out.m_FloatValues[0], 3.0f);
              ExpectNear4(out.m_PositionValues[0], { 1, 2, 3, 0 }, "position", 0);
              ExpectNear4(out.m_ScaleValues[0], { 1, 1, 1, 1 }, "scale", 0);
              ExpectSameRotation(out.m_QuaternionValues[0], q, "rotation");
          } },
        { "the untouched mask takes the default as base",
          [&](Arrays& a, ValueArray& out) {
              // A decoy: the entry is still marked untouched, so the base is the 2 of the first
              // array and the result is halfway from 2 to 4, that is 3. Blending onto the 100
              // would give 52.
              out.m_FloatValues[0] = 100.0f;
              ValueArrayMask* untouched = ValueArrayMask::Create(*a.constant, a.allocator);
              ValueArrayMask::Fill(*untouched, 1);
              ValueArray::BlendLayer(*a.With(0, 2.0f, {}, q, {}), *a.With(0, 4.0f, {}, q, {}), nullptr, 0.5f, false, out,
                                     untouched);
              // Checked here because check receives only the output. The call itself clears the
              // mark, so the mask is changed by blending.
              EXPECT_EQ(untouched->m_FloatValues[0], 0) << "written entries are touched";
          },
          [&](const ValueArray& out) { EXPECT_FLOAT_EQ(out.m_FloatValues[0], 3.0f); } },
        { "subtracting a reference then adding the delta restores",
          [&](Arrays& a, ValueArray& out) {
              ValueArray* reference = a.With(0, 1.0f, { 1, 1, 0, 0 }, TurnZ(0.3f), { 2, 2, 2, 1 });
              ValueArray* delta = a.With(0, 5.0f, { 4, 2, 1, 0 }, q, { 3, 1, 1, 1 });
              // Rewrites delta in place as its difference from the reference; the float becomes 5
              // - 1 = 4.
              ValueArray::SubtractReference(*reference, *delta, nullptr);
              // Copied after the subtraction, so the restored values also depend on the reference
              // having been left unchanged. Adding the full delta then gives 1 + 4 = 5.
              ValueArray::Copy(*reference, out);
              // The zero delta: nothing added, the identity rotation.
              ValueArray* none = a.With(0, 0.0f, {}, { 0, 0, 0, 1 }, {});
              ValueArray::AddWeightedDelta(*delta, *none, out, 1.0f, nullptr);
          },
          [&](const ValueArray& out) {
              EXPECT_FLOAT_EQ(out.m_FloatValues[0], 5.0f);
              ExpectNear4(out.m_PositionValues[0], { 4, 2, 1, 0 }, "position");
              ExpectNear4(out.m_ScaleValues[0], { 3, 1, 1, 1 }, "scale");
              ExpectSameRotation(out.m_QuaternionValues[0], q, "rotation");
          } },
        { "a zero quaternion sum gives the identity",
          [&](Arrays& a, ValueArray& out) {
              // A zero quaternion has no direction: normalising it would divide 0 by 0 and give
              // NaN, so the identity is expected in its place.
              const ValueArray* inputs[] = { a.With(0, 0, {}, { 0, 0, 0, 0 }, {}) };
              const float weights[] = { 1.0f };
              ValueArray::BlendWeighted(nullptr, out, inputs, weights, 1, nullptr);
          },
          [&](const ValueArray& out) { ExpectNear4(out.m_QuaternionValues[0], { 0, 0, 0, 1 }, "rotation", 0); } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New for each case, so nothing written by one case reaches the next. It must outlive
        // check, because output lives in its allocator.
        Arrays arrays;
        ValueArray* output = arrays.New();
        c.run(arrays, *output);
        c.check(*output);
    }
}

TEST(TavrineValueArray, MasksSelectAndCombine)
{
    Arrays arrays;
    ValueArrayMask* a = ValueArrayMask::Create(*arrays.constant, arrays.allocator);
    ValueArrayMask* b = ValueArrayMask::Create(*arrays.constant, arrays.allocator);
    a->m_FloatValues[0] = 1;
    b->m_IntValues[0] = 1;
    // The result goes into the first mask: a now selects float and int, b still only the int.
    ValueArrayMask::Or(*a, *b);
    EXPECT_EQ(a->m_IntValues[0], 1);
    EXPECT_EQ(a->m_FloatValues[0], 1);
    // Drops the float again, because b never selected it. This relies on a new mask starting with
    // nothing selected.
    ValueArrayMask::And(*a, *b);
    EXPECT_EQ(a->m_FloatValues[0], 0);
    EXPECT_EQ(a->m_IntValues[0], 1);

    // A blend visits only the masked entries.
    ValueArray* output = arrays.New();
    output->m_FloatValues[0] = 7.0f;
    const ValueArray* inputs[] = { arrays.With(4, 2.0f, {}, {0, 0, 0, 1}, {}) };
    const float weights[] = { 1.0f };
    // a selects only the int by now, so the int becomes 4 and the float keeps its 7.
    ValueArray::BlendWeighted(nullptr, *output, inputs, weights, 1, a);
    EXPECT_EQ(output->m_FloatValues[0], 7.0f);
    EXPECT_EQ(output->m_IntValues[0], 4);
}

TEST(TavrineValueArray, MaskSetOperationsKeepTheByteRuleOnStoredBytes)
{
    // Masks of 19 and 11 floats: words of eight bytes and a tail, bytes a
    // stored mask may hold (not only 0 and 1), and a source shorter than the
    // destination (counted as 0 past its end).
    memory::ChainedAllocator allocator(4096);
    // 19 is two words and three bytes, 11 is one word and three bytes. The source therefore ends
    // inside the destination's second word, at byte 11 of 8 to 15.
    std::vector<uint32_t> long_(19, kFloatType), short_(11, kFloatType);
    ValueArrayConstant* longConstant = ValueArrayConstant::CreateFromTypes(long_.data(), 19, allocator);
    ValueArrayConstant* shortConstant = ValueArrayConstant::CreateFromTypes(short_.data(), 11, allocator);
    // Bytes other than 0 and 1 separate the rule from plain bit operations. At byte 8, 2 meets 1:
    // "or" must give 1 where 2 | 1 is 3, and "and" must give 1 where 2 & 1 is 0.
    const uint8_t pattern[] = { 1, 0, 1, 1, 0, 0, 1, 1, 2, 1, 0, 255, 1, 1, 0, 1, 1, 1, 0 };
    const uint8_t other[] = { 1, 1, 0, 0, 1, 1, 0, 1, 1, 0, 3 };
    const struct
    {
        const char* name;
        std::function<void(ValueArrayMask&, const ValueArrayMask&)> operation;
        // The expected result for one byte, from the destination byte and the source byte. A
        // source byte is passed on as stored: at byte 10, 0 or 3 gives 3.
        std::function<uint8_t(uint8_t, uint8_t)> rule;
    } cases[] = {
        { "or", ValueArrayMask::Or, [](uint8_t a, uint8_t b) { return a != 0 ? (uint8_t)1 : b; } },
        { "and", ValueArrayMask::And, [](uint8_t a, uint8_t b) { return a != 0 ? b : (uint8_t)0; } },
        { "copy", ValueArrayMask::Copy, [](uint8_t, uint8_t b) { return b; } },
        { "invert", [](ValueArrayMask& a, const ValueArrayMask&) { ValueArrayMask::Invert(a); },
          [](uint8_t a, uint8_t) { return (uint8_t)(a ^ 1); } },
    };
    for (const auto& c : cases)
        for (const bool allOnes : { false, true })
        {
            // Made anew for each pass, because the operation overwrites a.
            ValueArrayMask* a = ValueArrayMask::Create(*longConstant, allocator);
            ValueArrayMask* b = ValueArrayMask::Create(*shortConstant, allocator);
            for (uint32_t i = 0; i < 19; ++i)
                a->m_FloatValues[i] = allOnes ? 1 : pattern[i];
            for (uint32_t i = 0; i < 11; ++i)
                b->m_FloatValues[i] = allOnes ? 1 : other[i];
            c.operation(*a, *b);
            for (uint32_t i = 0; i < 19; ++i)
            {
                const uint8_t before = allOnes ? 1 : pattern[i];
                // Past the source's end "and" and "copy" clear the destination, even in the pass
                // of all ones, while "or" keeps a selected byte as 1.
                const uint8_t in = i < 11 ? (allOnes ? 1 : other[i]) : 0;
                EXPECT_EQ(a->m_FloatValues[i], c.rule(before, in)) << c.name << " byte " << i << " ones " << allOnes;
            }
        }
}

TEST(TavrineValueArray, FiveBoolsArePaddedInACompactedArray)
{
    memory::ChainedAllocator allocator(4096);
    // Four bools and a trigger make five one-byte flags. Five is no multiple of 4, so ints or
    // quaternions packed after them need padding to be aligned.
    const uint32_t types[] = { kBoolType, kBoolType, kBoolType, kBoolType, kTriggerType, kIntType, kQuaternionType };
    ValueArrayConstant* constant = ValueArrayConstant::CreateFromTypes(types, 7, allocator);
    ValueArray* values = ValueArrayConstant::InstantiateValueArray(*constant, allocator);
    for (int i = 0; i < 5; ++i)
        values->m_BoolValues[i] = (uint8_t)(i & 1);
    values->m_IntValues[0] = 0x12345678;
    size_t length = 0;
    ValueArray* compact = CopyBlob(*values, allocator, length);
    // Stops the test here on null, since the lines below dereference compact.
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(compact->m_IntValues.begin()) % 4, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(compact->m_QuaternionValues.begin()) % 16, 0u);
    EXPECT_EQ(compact->m_IntValues[0], 0x12345678);
    EXPECT_EQ(compact->m_BoolValues[3], 1);
    // Never set in this test: it is the identity from the new array, carried through the copy.
    ExpectNear4(compact->m_QuaternionValues[0], { 0, 0, 0, 1 }, "rotation", 0);
}
