// Gradient.Evaluate over gradients read from stored bytes: the stored key
// times need not be in order, and the colour must still be a colour.
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Gradient.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/scripting/serialize/ScriptFieldCommands.h"
#include "runtime/scripting/serialize/ScriptFieldValueTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
typedef ColorRGBAf (*EvaluateCall)(MonoObject* self, float time);
typedef void (*SelfCall)(MonoObject* self);

// Looks through the curve and gradient group alone, not the full generated table, and returns null
// for an unknown name.
const void* GradientRow(const char* name)
{
    const InternalCallGroup group = CurveGradientBindingRows();
    for (int i = 0; i < group.count; ++i)
    {
        if (std::strcmp(group.rows[i].name, name) == 0)
            return group.rows[i].function;
    }
    return nullptr;
}

EvaluateCall GradientEvaluate() { return reinterpret_cast<EvaluateCall>(const_cast<void*>(GradientRow("QortaEngine.Gradient::Evaluate"))); }
SelfCall GradientRowOfSelf(const char* name) { return reinterpret_cast<SelfCall>(const_cast<void*>(GradientRow(name))); }

// Overwrites one 16-bit key time in the stored gradient, low byte first, from offset 32: slot 2
// goes to bytes 36 and 37, and 30001 (0x7531) is written as 0x31, 0x75. The size is not checked,
// so bytes must already reach that far.
void PutTime(std::string& bytes, int slot, uint16_t time)
{
    bytes[32 + 2 * (size_t)slot] = (char)(time & 0xFF);
    bytes[33 + 2 * (size_t)slot] = (char)(time >> 8);
}
} // namespace

TEST(GradientBindings, StoredTimesOutOfOrderStillGiveColours)
{
    const EvaluateCall evaluate = GradientEvaluate();
    const SelfCall init = GradientRowOfSelf("QortaEngine.Gradient::Init");
    const SelfCall cleanup = GradientRowOfSelf("QortaEngine.Gradient::Cleanup");
    ASSERT_NE(evaluate, nullptr);
    ASSERT_NE(init, nullptr);
    ASSERT_NE(cleanup, nullptr);
    const GradientColorKey keys[] = { { ColorRGBAf(0, 0, 0, 1), 0.0f }, { ColorRGBAf(1, 1, 1, 1), 0.5f },
                                      { ColorRGBAf(0, 0, 0, 1), 1.0f } };
    Gradient source;
    source.SetColorKeys(keys, 3);
    // The source keys are in order; the disorder is put into these bytes afterwards, so it comes
    // in through reading and not through SetColorKeys.
    const std::string stored = WriteWithBody(source);

    // The cases cover a last key earlier than the others, two keys at the same time, neighbouring
    // times one step apart, and both ends of the 16-bit range.
    const struct { uint16_t times[3]; } cases[] = {
        { { 30001, 30002, 20000 } }, { { 65535, 0, 65535 } }, { { 40000, 10000, 10001 } }, { { 0, 65535, 1 } },
    };
    // 0.4578 of 65535 is about 30001.9, which falls between the first two keys of the first case.
    // The NaN is there because it compares false with every key time.
    const float kTimes[] = { 0.0f, 0.1f, 0.3f, 0.4578f, 0.5f, 0.7f, 1.0f, std::numeric_limits<float>::quiet_NaN() };
    for (const auto& c : cases)
    {
        std::string bytes = stored;
        for (int i = 0; i < 3; ++i)
            PutTime(bytes, i, c.times[i]);
        // The rows take only a gradient their Init made: the bytes are read into one.
        alignas(16) unsigned char object[ScriptFields::kObjectHeaderSize + sizeof(void*)] = {};
        // The zeroed buffer takes the place of a managed object: header space and one pointer,
        // through which NativeValueOf reaches the gradient. This test starts no scripting runtime.
        init(reinterpret_cast<MonoObject*>(object));
        ReadWithBody(*static_cast<Gradient*>(ScriptFields::NativeValueOf(reinterpret_cast<MonoObject*>(object))), bytes);
        for (float t : kTimes)
        {
            const ColorRGBAf colour = evaluate(reinterpret_cast<MonoObject*>(object), t);
            SCOPED_TRACE(testing::Message() << "times " << c.times[0] << ", " << c.times[1] << ", " << c.times[2]
                                            << " at " << t);
            for (float channel : { colour.r, colour.g, colour.b, colour.a })
            {
                // A NaN channel fails both comparisons, so these also catch a division by a zero
                // key distance.
                EXPECT_GE(channel, 0.0f);
                EXPECT_LE(channel, 1.0f);
            }
        }
        // Pairs with the Init of this case. The checks in the loop do not return on failure, so
        // this line is still reached.
        cleanup(reinterpret_cast<MonoObject*>(object));
    }
}
