// Declared outputs: channel shuffles (orders, remaps, alpha from another
// output), the uncompressed formats, mip chains, and compressed formats refused.
#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralPackage.h"
#include "platform/procedural/tests/ProceduralKitFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ProceduralPackage;
using namespace ProceduralKitTest;

namespace
{
// Two constant outputs of a 2 × 2 package: 100 = (0.2, 0.4, 0.6, 0.8), 200 = (1, 0.5, 0, 0.25).
Package TwoConstants(float log2w = 1, float log2h = 1)
{
    Package p;
    // The size is given as base-2 logarithms, so the default 1, 1 means 2 × 2 texels.
    p.AddInput("$outputsize", 1, kProceduralKitInteger2, log2w, log2h);
    const uint32_t a = p.AddNode(kNodeConstant);
    p.SetParam(a, 0, 0.2f, 0.4f, 0.6f, 0.8f);
    const uint32_t b = p.AddNode(kNodeConstant);
    p.SetParam(b, 0, 1.0f, 0.5f, 0.0f, 0.25f);
    p.AddOutput(100, a);
    p.AddOutput(200, b);
    return p;
}

// What Declare hands back. After a refused declaration, handle stays null and block stays empty;
// otherwise the caller must release the handle.
struct Declared
{
    ProceduralKitHandle* handle = nullptr;
    uint32_t uid = 0;
    int32_t declareResult = 0;
    std::vector<uint8_t> block;
};

// Runs one package through push, declare, link and handle creation. Linking happens only when the
// declaration is accepted, so a refusal comes back as declareResult without failing the test here.
// The linker and its context are released on both paths.
Declared Declare(Context& kit, const Package& package, const ProceduralKitShuffleLayout& layout, int32_t format, int32_t mips)
{
    Declared d;
    ProceduralKitLinkerContext* context = nullptr;
    ProceduralKitLinkerHandle* linker = nullptr;
    ProceduralKitLinkerContextCreate(&context, kProceduralKitLinkerVersion, kProceduralKitLinkerTarget, nullptr);
    ProceduralKitLinkerHandleCreate(context, &linker);
    const std::vector<uint8_t> bytes = package.Write();
    EXPECT_EQ(ProceduralKitLinkerPushAssembly(linker, bytes.data(), bytes.size()), 0);
    d.declareResult = ProceduralKitLinkerDeclareOutput(linker, &layout, format, mips, kProceduralKitDeclareShuffle, &d.uid);
    if (d.declareResult == 0)
    {
        // Only the output behind the layout's first entry is selected. For the case that takes
        // alpha from output 200, that is 100, so neither 200 nor the newly declared uid is
        // selected by name, yet the declared output must still compute.
        EXPECT_EQ(ProceduralKitLinkerSelectOutputs(linker, kProceduralKitSelectOutput, layout.entries[0].uid), 0);
        const void* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(ProceduralKitLinkerLink(linker, &data, &size), 0);
        // The bytes are copied before the linker is released below, so the block does not depend
        // on the linker's memory.
        d.block.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        EXPECT_EQ(ProceduralKitHandleCreate(kit.context, d.block.data(), d.block.size(), 0, &d.handle), 0);
    }
    ProceduralKitLinkerHandleRelease(linker);
    ProceduralKitLinkerContextRelease(context);
    return d;
}

uint8_t B(float v)
{
    return uint8_t(std::floor(v * 255.0f + 0.5f));
}
} // namespace

TEST(ProceduralOutputs, ShufflesPlaceTheNamedChannelsInLayoutOrder)
{
    struct ShuffleCase
    {
        const char* name;
        // Each entry holds an output uid, a channel index from 0 to 3 and a pair of remap values;
        // the number after the four entries switches the remap on.
        ProceduralKitShuffleLayout layout;
        int32_t format;
        std::vector<uint8_t> texel; // expected bytes of every texel
    };
    // With the remap on, the pair {1, 0} keeps 0.4 as it is and {0, 1} inverts 0.2 to 0.8; with it
    // off, the same {0, 1} changes nothing. The 16-bit formats store the low byte first: 0.2 of
    // 65535 is 0x3333, and 0.5 rounds up to 0x8000, written 0x00, 0x80. L8 reads the first entry
    // alone, here channel 3 of output 200.
    const std::vector<ShuffleCase> cases = {
        {"rgba-in-order", IdentityLayout(100), kProceduralKitPixelRGBA8, {B(0.2f), B(0.4f), B(0.6f), B(0.8f)}},
        {"argb-order", {{{100, 3, {0, 0}}, {100, 0, {0, 0}}, {100, 1, {0, 0}}, {100, 2, {0, 0}}}, 0},
         kProceduralKitPixelRGBA8, {B(0.8f), B(0.2f), B(0.4f), B(0.6f)}},
        {"alpha-from-another-output", {{{100, 0, {0, 0}}, {100, 1, {0, 0}}, {100, 2, {0, 0}}, {200, 0, {0, 0}}}, 0},
         kProceduralKitPixelRGBA8, {B(0.2f), B(0.4f), B(0.6f), 255}},
        {"grey-alpha-remapped", {{{100, 1, {1, 0}}, {100, 1, {1, 0}}, {100, 1, {1, 0}}, {100, 0, {0, 1}}}, 1},
         kProceduralKitPixelRGBA8, {B(0.4f), B(0.4f), B(0.4f), B(1.0f - 0.2f)}},
        {"values-ignored-without-remap", {{{100, 0, {0, 1}}, {100, 1, {0, 1}}, {100, 2, {0, 1}}, {100, 3, {0, 1}}}, 0},
         kProceduralKitPixelRGBA8, {B(0.2f), B(0.4f), B(0.6f), B(0.8f)}},
        {"rgb8", IdentityLayout(200), kProceduralKitPixelRGB8, {255, B(0.5f), 0}},
        {"l8-first-entry", {{{200, 3, {0, 0}}, {200, 0, {0, 0}}, {200, 0, {0, 0}}, {200, 0, {0, 0}}}, 0},
         kProceduralKitPixelL8, {B(0.25f)}},
        {"rgba16", IdentityLayout(100), kProceduralKitPixelRGBA16,
         {0x33, 0x33, 0x66, 0x66, 0x99, 0x99, 0xCC, 0xCC}},
        {"rgb16", IdentityLayout(200), kProceduralKitPixelRGB16, {0xFF, 0xFF, 0x00, 0x80, 0x00, 0x00}},
    };
    for (const ShuffleCase& c : cases)
    {
        Context kit;
        Declared d = Declare(kit, TwoConstants(), c.layout, c.format, 1);
        // Has to stop the test, since a refused declaration leaves a null handle for the calls
        // below.
        ASSERT_EQ(d.declareResult, 0) << c.name;
        // The declared output needs a uid of its own; sharing 100 or 200 would make the request by
        // uid below ambiguous.
        EXPECT_NE(d.uid, 100u) << c.name;
        EXPECT_NE(d.uid, 200u) << c.name;
        ProceduralKitTextureRecord record {};
        const std::vector<uint8_t> texels = ComputeTexels(d.handle, d.uid, &record);
        EXPECT_EQ(record.pixelFormat, c.format) << c.name;
        // One level of 2 × 2 texels without row padding, so RGB8 takes 12 bytes. The loop below
        // slices by this size and would run past the end of a shorter vector.
        ASSERT_EQ(texels.size(), 4 * c.texel.size()) << c.name;
        for (size_t t = 0; t < 4; ++t)
            EXPECT_EQ(std::vector<uint8_t>(texels.begin() + t * c.texel.size(), texels.begin() + (t + 1) * c.texel.size()), c.texel)
                << c.name << " texel " << t;
        ProceduralKitHandleRelease(d.handle);
    }
}

TEST(ProceduralOutputs, CompressedFormatCodesAreRefusedAtDeclaration)
{
    // Two refusals are told apart: the named compressed formats are reported as unsupported, while
    // 3 and -1 count as invalid arguments.
    const struct
    {
        int32_t format;
        int32_t result;
    } cases[] = {
        {kProceduralKitPixelDXT1, kProceduralKitUnsupportedFormat},  {kProceduralKitPixelDXT5, kProceduralKitUnsupportedFormat},
        {kProceduralKitPixelPVRTC4, kProceduralKitUnsupportedFormat}, {kProceduralKitPixelPVRTC2, kProceduralKitUnsupportedFormat},
        {kProceduralKitPixelDXT3, kProceduralKitUnsupportedFormat},  {3, kProceduralKitInvalidArgument},
        {-1, kProceduralKitInvalidArgument},
    };
    for (const auto& c : cases)
    {
        Context kit;
        Declared d = Declare(kit, TwoConstants(), IdentityLayout(100), c.format, 1);
        EXPECT_EQ(d.declareResult, c.result) << "format " << c.format;
        // Declare never reaches handle creation after a refusal, so there is nothing to release.
        EXPECT_EQ(d.handle, nullptr);
    }
}

TEST(ProceduralOutputs, MipLevelsAreRoundedBoxMeansDownToOneTexel)
{
    // A 4 × 2 horizontal gradient from 0 to 1 in red: level 0 reds are
    // 0.125, 0.375, 0.625, 0.875 of 255.
    Package p;
    p.AddInput("$outputsize", 1, kProceduralKitInteger2, 2, 1);
    const uint32_t n = p.AddNode(kNodeGradient);
    p.SetParam(n, 0, 0, 0, 0, 1);
    p.SetParam(n, 1, 1, 0, 0, 1);
    p.AddOutput(100, n);
    // These come to 32, 96, 159 and 223.
    const uint8_t r0 = B(0.125f), r1 = B(0.375f), r2 = B(0.625f), r3 = B(0.875f);
    // A 4 × 2 texture has three levels: 4 × 2, 2 × 1 and 1 × 1. Asking for 0 gives the full chain,
    // and 9 is cut down to the same three.
    const struct
    {
        int32_t mips;
        uint8_t levels;
    } cases[] = {{0, 3}, {2, 2}, {9, 3}, {1, 1}};
    for (const auto& c : cases)
    {
        Context kit;
        const Linked linked = LinkPackage(p, kProceduralKitPixelRGBA8, c.mips);
        ProceduralKitHandle* handle = nullptr;
        ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0);
        ProceduralKitTextureRecord record {};
        const std::vector<uint8_t> texels = ComputeTexels(handle, linked.outputUIDs[0], &record);
        ASSERT_EQ(record.mipCount, c.levels) << "mips " << c.mips;
        // The levels follow one another, largest first, so a full chain gives 8 + 2 + 1 = 11 reds.
        std::vector<uint8_t> reds;
        for (size_t t = 0; t < texels.size(); t += 4)
            reds.push_back(texels[t]);
        // Both rows are alike because the gradient runs only horizontally.
        std::vector<uint8_t> expected = {r0, r1, r2, r3, r0, r1, r2, r3};
        // Adding half the divisor rounds to nearest in integer arithmetic: (32 + 96 + 32 + 96 + 2)
        // / 4 = 64 and (159 + 223 + 159 + 223 + 2) / 4 = 191.
        const uint8_t m0 = uint8_t((r0 + r1 + r0 + r1 + 2) / 4), m1 = uint8_t((r2 + r3 + r2 + r3 + 2) / 4);
        if (c.levels >= 2)
            expected.insert(expected.end(), {m0, m1});
        // The 2 × 1 level has no second row, so the last texel is a mean of two: (64 + 191 + 1) /
        // 2 = 128.
        if (c.levels >= 3)
            expected.push_back(uint8_t((m0 + m1 + 1) / 2));
        EXPECT_EQ(reds, expected) << "mips " << c.mips;
        ProceduralKitHandleRelease(handle);
    }
}
