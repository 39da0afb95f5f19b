// Vertex channels by name, and the wiring of vertex inputs to channels.
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/VertexChannel.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
// The first texture coordinate channel answers to the bare name "texcoord", while "TEXCOORD0"
// finds nothing. Misspelt, empty and space-padded names also give kShaderChannelNone, so the
// lookup neither trims nor matches prefixes.
TEST(VertexChannelTest, ChannelFromNameIgnoresLetterCaseOnly)
{
    struct Case
    {
        const char* name;
        ShaderChannel channel;
    } const cases[] = {
        {"VERTEX", kShaderChannelVertex}, {"normal", kShaderChannelNormal}, {"Color", kShaderChannelColor},
        {"texcoord", kShaderChannelTexCoord0}, {"TEXCOORD1", kShaderChannelTexCoord1},
        {"TexCoord1", kShaderChannelTexCoord1}, {"tangent", kShaderChannelTangent},
        {"TEXCOORD0", kShaderChannelNone}, {"TEXCOORD2", kShaderChannelNone}, {"COLOUR", kShaderChannelNone},
        {"", kShaderChannelNone}, {"VERTEX ", kShaderChannelNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShaderChannelFromName(c.name), c.channel) << "'" << c.name << "'";
    // Only the letters a to z change; byte 0xE9 passes through as it is. The literal is split
    // because a hex escape takes every hex digit after it, so an unsplit "\xE99q" would swallow
    // the 9.
    EXPECT_EQ(ToUpperCopy("a-z_\xE9" "9q"), "A-Z_\xE9" "9Q");
}

TEST(VertexChannelTest, DirectlyWiredFollowsTheDefaultPairs)
{
    ShaderChannelBinding binding;
    // An empty binding counts as directly wired, because no pair departs from the defaults.
    EXPECT_TRUE(binding.IsDirectlyWired());
    for (int source = 0; source < kShaderChannelCount; ++source)
        ASSERT_TRUE(binding.Bind(ShaderChannel(source), ShaderChannelBinding::DefaultSlotForChannel(ShaderChannel(source))));
    EXPECT_TRUE(binding.IsDirectlyWired());
    // One bit per source channel: six channels give bits 0 to 5, which is 0x3F.
    EXPECT_EQ(binding.GetSourceMask(), 0x3Fu);
    // The default slots are 1, 2, 3, 5, 6 and 7, so slot 4 is skipped and a slot number can't be
    // taken as channel plus one.
    EXPECT_EQ(binding.GetTargetMask(), (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7));

    // Position into the colour slot: no longer the default wiring.
    binding.Bind(kShaderChannelVertex, kVertexInputColor);
    EXPECT_FALSE(binding.IsDirectlyWired());
    EXPECT_EQ(binding.GetSourceForSlot(kVertexInputColor), kShaderChannelVertex);
    binding.Unbind(kVertexInputColor);
    // Clearing the slot leaves five default pairs. Direct wiring asks that the pairs present be
    // default ones, not that all six be present.
    EXPECT_TRUE(binding.IsDirectlyWired());
    EXPECT_EQ(binding.GetSourceForSlot(kVertexInputColor), kShaderChannelNone);
    EXPECT_EQ(binding.GetTargetMask() & (1u << kVertexInputColor), 0u);
    EXPECT_EQ(binding.GetSourceMask(), 0x3Fu) << "unbinding keeps the sources marked as used";
}

TEST(VertexChannelTest, SlotZeroOnlyMarksTheSourceAsUsed)
{
    ShaderChannelBinding binding;
    EXPECT_TRUE(binding.Bind(kShaderChannelTangent, kVertexInputNone));
    // Slot 0 sets a source bit but no target bit, so an empty target mask alone does not mean the
    // binding is directly wired.
    EXPECT_EQ(binding.GetSourceMask(), 1u << kShaderChannelTangent);
    EXPECT_EQ(binding.GetTargetMask(), 0u);
    EXPECT_FALSE(binding.IsDirectlyWired()) << "slot 0 is in no default pair";
    for (int slot = 0; slot < kVertexInputSlotCount; ++slot)
        EXPECT_EQ(binding.GetSourceForSlot(slot), kShaderChannelNone) << slot;
}

// Slot numbers come from stored shader text; the binding holds 29 slot
// bytes, so anything past slot 28 must leave the binding untouched.
TEST(VertexChannelTest, SlotsOutsideTheBindingAreRefused)
{
    // Slot 28 is the last one accepted. Slot 31 would still fit a 32-bit mask but has no slot
    // byte, so the limit must come from the slot count. The last row has a usable slot and is
    // refused for its source alone.
    struct Case
    {
        int source;
        int slot;
        bool accepted;
    } const cases[] = {
        {kShaderChannelNormal, 28, true}, {kShaderChannelNormal, 29, false}, {kShaderChannelNormal, 31, false},
        {kShaderChannelNormal, 32, false}, {kShaderChannelNormal, 200, false}, {kShaderChannelNormal, -1, false},
        {kShaderChannelNone, 3, false},
    };
    for (const Case& c : cases)
    {
        // The bytes placed right behind the binding reveal a write that runs past its end.
        struct Guarded
        {
            ShaderChannelBinding binding;
            unsigned char after[32];
        } guarded;
        // The array has no initial value, so it must be filled before the first Bind for the check
        // at the end of the loop to mean anything.
        std::memset(guarded.after, 0xAB, sizeof(guarded.after));
        EXPECT_EQ(guarded.binding.Bind(ShaderChannel(c.source), c.slot), c.accepted) << c.slot;
        if (!c.accepted)
        {
            EXPECT_EQ(guarded.binding.GetTargetMask(), 0u) << c.slot;
            EXPECT_EQ(guarded.binding.GetSourceMask(), 0u) << c.slot;
            EXPECT_TRUE(guarded.binding.IsDirectlyWired()) << c.slot;
            for (int slot = 0; slot < kVertexInputSlotCount; ++slot)
                EXPECT_EQ(guarded.binding.GetSourceForSlot(slot), kShaderChannelNone) << c.slot;
        }
        // The row refused for its source is left out here, since its slot 3 is itself within
        // range.
        if (c.slot < 0 || c.slot >= kVertexInputSlotCount)
        {
            EXPECT_FALSE(guarded.binding.Unbind(c.slot)) << c.slot;
            EXPECT_EQ(guarded.binding.GetSourceForSlot(c.slot), kShaderChannelNone) << c.slot;
        }
        for (unsigned char byte : guarded.after)
            ASSERT_EQ(byte, 0xAB) << c.slot;
    }
    ShaderChannelBinding binding;
    binding.Bind(kShaderChannelNormal, 28);
    EXPECT_EQ(binding.GetTargetMask(), 1u << 28);
    EXPECT_FALSE(binding.IsDirectlyWired());
    EXPECT_TRUE(binding.Unbind(28));
    EXPECT_TRUE(binding.IsDirectlyWired());
}

TEST(VertexChannelTest, ChannelByteSizes)
{
    // Indexed by the channel's enum value, so the order must follow the enum. A channel added
    // without a size here would be compared with 0, the value C++ gives to missing initialisers.
    const int sizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        EXPECT_EQ(VertexChannelByteSize(ShaderChannel(channel)), sizes[channel]) << channel;
}
} // namespace
