// Texels of each node type against the formulas of the layer's README,
// computed here on their own, texel by texel.
#include "platform/procedural/ProceduralKit.h"
#include "platform/procedural/ProceduralPackage.h"
#include "platform/procedural/tests/ProceduralKitFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace ProceduralPackage;
using namespace ProceduralKitTest;

namespace
{
// Red, green, blue, alpha. Values may leave the range 0 to 1, as in a sum, and are clamped only
// when Byte turns them into texels.
typedef std::array<float, 4> Colour;
// Gives the expected colour of texel (x, y) in a w × h image, with row 0 first in memory.
typedef std::function<Colour(uint32_t x, uint32_t y, uint32_t w, uint32_t h)> NodeFormula;

// Clamps to 0 to 1 and rounds to the nearest byte: 0.25 gives 63.75 + 0.5, so 64, and 0.5 gives
// 128.
uint8_t Byte(float v)
{
    // Written as a negated comparison so that NaN gives 0 as well; it must not reach the
    // conversion to an integer below.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return uint8_t(std::floor(v * 255.0f + 0.5f));
}

// Gives lattice point (i, j) a fixed value from 0 to 1 for a seed. The multiplications wrap modulo
// 2^32 and bind tighter than the xors between them.
float Lattice(uint32_t i, uint32_t j, uint32_t seed)
{
    uint32_t h = i * 0x8DA6B343u ^ j * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // Keeps 24 bits, which a float holds exactly; dividing by 2^24 - 1 lets the result reach both
    // 0 and 1.
    return float(h & 0xFFFFFFu) / 16777215.0f;
}

// Blends the four lattice values around the texel's centre, with s cells along each axis. The
// offset moves x alone. For x = 0, w = 32, s = 4 and offset 0.25, X is 0.0625 + 0.25 = 0.3125, so
// the texel lies in cell 0, 0.3125 of the way across.
float Noise(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t s, uint32_t seed, float offset)
{
    const float X = (float(x) + 0.5f) / float(w) * float(s) + offset;
    const float Y = (float(y) + 0.5f) / float(h) * float(s);
    // 64 bits because an offset such as -3.0e15 puts the cell number far outside 32 bits.
    const int64_t ix = int64_t(std::floor(X)), iy = int64_t(std::floor(Y));
    const float fx = X - float(ix), fy = Y - float(iy);
    // % keeps the sign of its left side, so s is added before the second %: -1 with s = 4 gives
    // -1, then 3. Cell s becomes cell 0, which makes the noise tile.
    auto wrap = [s](int64_t i) { return uint32_t(((i % int64_t(s)) + int64_t(s)) % int64_t(s)); };
    // Smooths the fraction so that the slope is zero at the cell borders: 0.25 becomes 0.15625,
    // while 0, 0.5 and 1 stay as they are.
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const float l00 = Lattice(wrap(ix), wrap(iy), seed), l10 = Lattice(wrap(ix + 1), wrap(iy), seed);
    const float l01 = Lattice(wrap(ix), wrap(iy + 1), seed), l11 = Lattice(wrap(ix + 1), wrap(iy + 1), seed);
    const float top = l00 + (l10 - l00) * sx, bottom = l01 + (l11 - l01) * sx;
    return top + (bottom - top) * sy;
}

Colour Gradient(uint32_t x, uint32_t y, uint32_t w, uint32_t h, Colour a, Colour b, bool vertical)
{
    // Taken at the texel's centre, so neither end colour is reached in full: with 16 texels, t
    // runs from 0.03125 to 0.96875.
    const float t = vertical ? (float(y) + 0.5f) / float(h) : (float(x) + 0.5f) / float(w);
    Colour c;
    for (int i = 0; i < 4; ++i)
        c[i] = a[i] + (b[i] - a[i]) * t;
    return c;
}

// One row of the table: a way to build the node graph and, apart from the kit, the colours it must
// give.
struct NodeCase
{
    const char* name;
    // Sizes as powers of two, the form $outputsize takes: 5 and 4 mean 32 × 16 texels.
    uint32_t log2w, log2h;
    std::function<uint32_t(Package&)> build; // adds the nodes, returns the output node
    NodeFormula expected;
};

// kGrey has four different channel values, so swapped channels show up in a comparison.
const Colour kRed = {1, 0, 0, 1}, kBlue = {0, 0, 1, 1}, kGrey = {0.2f, 0.4f, 0.6f, 0.8f};

// Parameters 0 and 1 are the end colours and parameter 2 the direction, 1 for vertical; the blend
// and channel cases use this as an input that varies over the image.
uint32_t AddGradient(Package& p, Colour a, Colour b, bool vertical)
{
    const uint32_t n = p.AddNode(kNodeGradient);
    p.SetParam(n, 0, a[0], a[1], a[2], a[3]);
    p.SetParam(n, 1, b[0], b[1], b[2], b[3]);
    p.SetParam(n, 2, vertical ? 1.0f : 0.0f);
    return n;
}

// The table is built on the first call and shared afterwards. Its order matters:
// ACheckerFollowsItsColourInputAndTheOutputSize takes the checker with bound colours as entry 1.
const std::vector<NodeCase>& NodeCases()
{
    static const std::vector<NodeCase> cases = {
        {"constant", 3, 3,
         [](Package& p) {
             const uint32_t n = p.AddNode(kNodeConstant);
             p.SetParam(n, 0, kGrey[0], kGrey[1], kGrey[2], kGrey[3]);
             return n;
         },
         [](uint32_t, uint32_t, uint32_t, uint32_t) { return kGrey; }},
        {"checker-4x4-bound-colours", 5, 5,
         [](Package& p) {
             // AddInput returns the index BindParam needs. It is 1 here, as CasePackage has
             // already added $outputsize at 0; the UIDs 11 and 12 keep clear of its 1 and 100.
             const uint32_t a = p.AddInput("colorA", 11, kProceduralKitFloat4, 1, 0, 0, 1);
             const uint32_t b = p.AddInput("colorB", 12, kProceduralKitFloat4, 0, 0, 1, 1);
             const uint32_t n = p.AddNode(kNodeChecker);
             p.BindParam(n, 0, a);
             p.BindParam(n, 1, b);
             // Four cells over 32 texels are 8 texels each, the 8 in the formula below.
             p.SetParam(n, 2, 4, 4);
             return n;
         },
         [](uint32_t x, uint32_t y, uint32_t, uint32_t) { return ((x / 8) + (y / 8)) % 2 == 0 ? kRed : kBlue; }},
        {"checker-3x5-uneven", 5, 4,
         [](Package& p) {
             const uint32_t n = p.AddNode(kNodeChecker);
             p.SetParam(n, 0, kRed[0], kRed[1], kRed[2], kRed[3]);
             p.SetParam(n, 1, kBlue[0], kBlue[1], kBlue[2], kBlue[3]);
             // The count 3.7 must act as 3, which is what the formula uses.
             p.SetParam(n, 2, 3.7f, 5);
             return n;
         },
         [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
             // Finds the cell of the texel's centre in whole numbers, free of float rounding. With
             // w = 32, x = 10 gives 63 / 64 = 0 and x = 11 gives 69 / 64 = 1, so the first cell is
             // 11 texels wide.
             const uint32_t i = ((2 * x + 1) * 3) / (2 * w), j = ((2 * y + 1) * 5) / (2 * h);
             return (i + j) % 2 == 0 ? kRed : kBlue;
         }},
        {"gradient-horizontal", 4, 2, [](Package& p) { return AddGradient(p, kRed, kBlue, false); },
         [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) { return Gradient(x, y, w, h, kRed, kBlue, false); }},
        {"gradient-vertical", 2, 4, [](Package& p) { return AddGradient(p, kGrey, kBlue, true); },
         [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) { return Gradient(x, y, w, h, kGrey, kBlue, true); }},
        {"value-noise-seed-and-time", 5, 5,
         [](Package& p) {
             const uint32_t seed = p.AddInput("$randomseed", 21, kProceduralKitInteger, 7);
             const uint32_t time = p.AddInput("$time", 22, kProceduralKitFloat, 0.25f);
             const uint32_t n = p.AddNode(kNodeValueNoise);
             p.SetParam(n, 0, 4);
             // Seed and offset come from inputs that the test never pushes, so their defaults 7
             // and 0.25 must reach the node, as the formula expects.
             p.BindParam(n, 1, seed);
             p.BindParam(n, 2, time);
             return n;
         },
         [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
             const float v = Noise(x, y, w, h, 4, 7, 0.25f);
             return Colour {v, v, v, 1};
         }},
        {"value-noise-far-offset", 4, 3,
         [](Package& p) {
             const uint32_t n = p.AddNode(kNodeValueNoise);
             p.SetParam(n, 0, 5);
             // At this size neighbouring floats are 2^28 apart, so adding a texel's position
             // changes nothing and X is a whole number. Each row therefore has one value, and the
             // case tests the wrapping of a huge negative cell number.
             p.SetParam(n, 1, 3);
             p.SetParam(n, 2, -3.0e15f);
             return n;
         },
         [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
             const float v = Noise(x, y, w, h, 5, 3, -3.0e15f);
             return Colour {v, v, v, 1};
         }},
        {"blend-mix", 3, 3,
         [](Package& p) {
             const uint32_t a = p.AddNode(kNodeConstant);
             p.SetParam(a, 0, kGrey[0], kGrey[1], kGrey[2], kGrey[3]);
             const uint32_t b = AddGradient(p, kRed, kBlue, false);
             // The order of the two inputs matters for the mix: a is the base and b the colour
             // blended in.
             const uint32_t n = p.AddNode(kNodeBlend, a, b);
             // The weight of b: at 0.25 the result keeps three quarters of a.
             p.SetParam(n, 0, 0.25f);
             return n;
         },
         [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
             const Colour b = Gradient(x, y, w, h, kRed, kBlue, false);
             Colour c;
             for (int i = 0; i < 4; ++i)
                 c[i] = kGrey[i] + (b[i] - kGrey[i]) * 0.25f;
             return c;
         }},
        {"blend-multiply", 3, 3,
         [](Package& p) {
             const uint32_t a = p.AddNode(kNodeConstant);
             p.SetParam(a, 0, kGrey[0], kGrey[1], kGrey[2], kGrey[3]);
             const uint32_t b = AddGradient(p, kRed, kBlue, true);
             const uint32_t n = p.AddNode(kNodeBlend, a, b);
             // Parameter 1 chooses the blend: 1 multiplies, 2 in the next case adds, and the mix
             // above leaves it unset. The weight is not set here, and the formula has none.
             p.SetParam(n, 1, 1);
             return n;
         },
         [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
             const Colour b = Gradient(x, y, w, h, kRed, kBlue, true);
             Colour c;
             for (int i = 0; i < 4; ++i)
                 c[i] = kGrey[i] * b[i];
             return c;
         }},
        {"blend-add", 3, 3,
         [](Package& p) {
             const uint32_t a = p.AddNode(kNodeConstant);
             p.SetParam(a, 0, kGrey[0], kGrey[1], kGrey[2], kGrey[3]);
             const uint32_t b = AddGradient(p, kRed, kBlue, false);
             const uint32_t n = p.AddNode(kNodeBlend, a, b);
             p.SetParam(n, 1, 2);
             return n;
         },
         [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
             const Colour b = Gradient(x, y, w, h, kRed, kBlue, false);
             Colour c;
             for (int i = 0; i < 4; ++i)
                 c[i] = kGrey[i] + b[i];
             return c;
         }},
        {"channel-picks", 3, 3,
         [](Package& p) {
             const uint32_t a = AddGradient(p, kGrey, kRed, false);
             const uint32_t n = p.AddNode(kNodeChannel, a);
             // One pick for each result channel: 2 and 0 take blue and red of the input, 4 gives a
             // constant 0 and 5 a constant 1.
             p.SetParam(n, 0, 2, 0, 4, 5);
             return n;
         },
         [](uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
             const Colour a = Gradient(x, y, w, h, kGrey, kRed, false);
             return Colour {a[2], a[0], 0, 1};
         }},
    };
    return cases;
}

// Wraps a case in a full package. The size input is added before build runs, so it has index 0 and
// the case's own inputs start at 1.
Package CasePackage(const NodeCase& c)
{
    Package p;
    p.AddInput("$outputsize", 1, kProceduralKitInteger2, float(c.log2w), float(c.log2h));
    p.AddOutput(100, c.build(p));
    return p;
}

// Compares a one-level RGBA8 image with a formula, byte by byte, for the node and image tests
// alike.
void ExpectTexels(const std::vector<uint8_t>& texels, uint32_t w, uint32_t h, const NodeFormula& formula, const char* name)
{
    // ASSERT leaves this function when the size is wrong, so the loops below cannot read past the
    // end; the calling test goes on.
    ASSERT_EQ(texels.size(), size_t(w) * h * 4) << name;
    int wrong = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            const Colour c = formula(x, y, w, h);
            for (int i = 0; i < 4; ++i)
                if (texels[(size_t(y) * w + x) * 4 + i] != Byte(c[i]) && wrong++ < 4)
                    ADD_FAILURE() << name << ": texel (" << x << ", " << y << ") channel " << i << " is "
                                  << int(texels[(size_t(y) * w + x) * 4 + i]) << ", formula " << int(Byte(c[i]));
        }
    EXPECT_EQ(wrong, 0) << name;
}
} // namespace

TEST(ProceduralNodes, EachNodeTypeGivesItsFormulaPerTexel)
{
    for (const NodeCase& c : NodeCases())
    {
        // Made anew for each case, so its destructor checks the blocks of that case alone.
        Context kit;
        const Linked linked = LinkPackage(CasePackage(c));
        ProceduralKitHandle* handle = nullptr;
        ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0) << c.name;
        ProceduralKitTextureRecord record {};
        // A case has one package output, so the declared one is at index 0. The record supplies
        // the size and level count checked next.
        const std::vector<uint8_t> texels = ComputeTexels(handle, linked.outputUIDs[0], &record);
        EXPECT_EQ(record.width, 1u << c.log2w) << c.name;
        EXPECT_EQ(record.height, 1u << c.log2h) << c.name;
        EXPECT_EQ(record.mipCount, 1) << c.name;
        ExpectTexels(texels, 1u << c.log2w, 1u << c.log2h, c.expected, c.name);
        ProceduralKitHandleRelease(handle);
    }
}

TEST(ProceduralNodes, ACheckerFollowsItsColourInputAndTheOutputSize)
{
    Context kit;
    // Entry 1 has both colours bound to inputs, which is what lets a push change them without a
    // new link.
    const Linked linked = LinkPackage(CasePackage(NodeCases()[1]));
    ProceduralKitHandle* handle = nullptr;
    ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0);
    // Pushes go by input index, so the positions are looked up by name. ASSERT_GE stops at -1
    // before it could be cast to an unsigned index.
    const int colour = FindInput(handle, "colorA");
    const int size = FindInput(handle, "$outputsize");
    ASSERT_GE(colour, 0);
    ASSERT_GE(size, 0);
    // An alpha of 0.5 comes out as byte 128 and shows that the fourth component is taken from the
    // push too. colorB is not pushed and stays blue.
    const float green[4] = {0, 1, 0, 0.5f};
    ASSERT_EQ(ProceduralKitHandlePushInput(handle, 0, uint32_t(colour), kProceduralKitFloat4, green), 0);
    const int32_t log2[4] = {4, 3, 0, 0};
    ASSERT_EQ(ProceduralKitHandlePushInput(handle, 0, uint32_t(size), kProceduralKitInteger2, log2), 0);
    const std::vector<uint8_t> texels = ComputeTexels(handle, linked.outputUIDs[0]);
    // 16 × 8 now, four cells across and down: cells of 4 × 2 texels.
    ExpectTexels(texels, 16, 8, [&](uint32_t x, uint32_t y, uint32_t, uint32_t) {
        return ((x / 4) + (y / 2)) % 2 == 0 ? Colour {0, 1, 0, 0.5f} : kBlue;
    }, "checker after the push");
    ProceduralKitHandleRelease(handle);
}

namespace
{
// The image the callbacks hand to the kit, together with what they saw, for the test to check
// afterwards.
struct ImageSource
{
    uint8_t pixels[64];
    uint8_t format;
    uint16_t width, height;
    int locks = 0, unlocks = 0;
    int32_t wantedWidth = 0, wantedHeight = 0;
    // Starts at an index the package does not have, so a lock that never came is not mistaken for
    // one on input 0.
    uint32_t inputIndex = 99;
};
// A global, because the user pointer of a Context already points to its Memory and cannot carry
// the image. It must be set before a handle computes.
ImageSource* g_Image = nullptr;

// Notes which input is asked for and the size the kit wants, then points the record at the test's
// pixels. It is installed through a reinterpret_cast, so its parameters must be kept in step with
// the kit by hand.
void LockImage(void*, ProceduralKitHandle*, uint32_t, uint32_t inputIndex, uint32_t, ProceduralKitImageRecord* record)
{
    ++g_Image->locks;
    g_Image->inputIndex = inputIndex;
    g_Image->wantedWidth = record->wantedWidth;
    g_Image->wantedHeight = record->wantedHeight;
    record->texture = {g_Image->pixels, g_Image->width, g_Image->height, g_Image->format, 0, 1, 0};
}
void UnlockImage(void*, ProceduralKitHandle*, uint32_t, ProceduralKitImageRecord*)
{
    // Nothing to free: the pixels belong to the ImageSource. Only the pairing with the lock is
    // checked.
    ++g_Image->unlocks;
}
} // namespace

TEST(ProceduralNodes, AnImageSampleReadsTheImageTheCallbackGives)
{
    struct ImageCase
    {
        const char* name;
        uint8_t format;
        uint16_t width, height;
        // Gives the colour expected from source texel (sx, sy). RGB8 gets alpha 1, and an L8 byte
        // becomes alpha over black.
        std::function<Colour(uint32_t sx, uint32_t sy, const uint8_t* pixels)> texel;
    };
    auto byteAt = [](const uint8_t* p, size_t i) { return float(p[i]) / 255.0f; };
    // Reads 16 bits with the low byte first: bytes 11 and 48 give 11 + 48 × 256 = 12299, about
    // 0.188, which ends up as byte 48.
    auto wordAt = [](const uint8_t* p, size_t i) { return float(uint32_t(p[2 * i]) | uint32_t(p[2 * i + 1]) << 8) / 65535.0f; };
    const std::vector<ImageCase> cases = {
        {"rgba8-2x2", kProceduralKitPixelRGBA8, 2, 2,
         [&](uint32_t x, uint32_t y, const uint8_t* p) {
             const size_t t = (y * 2 + x) * 4;
             return Colour {byteAt(p, t), byteAt(p, t + 1), byteAt(p, t + 2), byteAt(p, t + 3)};
         }},
        {"rgb8-4x1", kProceduralKitPixelRGB8, 4, 1,
         [&](uint32_t x, uint32_t, const uint8_t* p) { return Colour {byteAt(p, x * 3), byteAt(p, x * 3 + 1), byteAt(p, x * 3 + 2), 1}; }},
        {"l8-3x3", kProceduralKitPixelL8, 3, 3,
         [&](uint32_t x, uint32_t y, const uint8_t* p) { return Colour {0, 0, 0, byteAt(p, y * 3 + x)}; }},
        {"rgba16-2x1", kProceduralKitPixelRGBA16, 2, 1,
         [&](uint32_t x, uint32_t, const uint8_t* p) {
             return Colour {wordAt(p, x * 4), wordAt(p, x * 4 + 1), wordAt(p, x * 4 + 2), wordAt(p, x * 4 + 3)};
         }},
        {"compressed-gives-nothing", kProceduralKitPixelDXT5, 2, 2,
         [](uint32_t, uint32_t, const uint8_t*) { return Colour {0, 0, 0, 0}; }},
        {"zero-size-gives-nothing", kProceduralKitPixelRGBA8, 0, 2,
         [](uint32_t, uint32_t, const uint8_t*) { return Colour {0, 0, 0, 0}; }},
    };
    for (const ImageCase& c : cases)
    {
        ImageSource source {};
        // Multiplying by an odd number modulo 256 gives 64 different bytes, so a read from the
        // wrong place changes the result.
        for (int i = 0; i < 64; ++i)
            source.pixels[i] = uint8_t(i * 37 + 11);
        source.format = c.format;
        source.width = c.width;
        source.height = c.height;
        // The callbacks find the image through this, so it is set before the handle is made and
        // computed.
        g_Image = &source;
        Context kit;
        ProceduralKitContextSetCallback(kit.context, kProceduralKitCallbackInputImageLock, reinterpret_cast<ProceduralKitFunction>(&LockImage));
        ProceduralKitContextSetCallback(kit.context, kProceduralKitCallbackInputImageUnlock, reinterpret_cast<ProceduralKitFunction>(&UnlockImage));
        Package p;
        p.AddInput("$outputsize", 1, kProceduralKitInteger2, 3, 2);
        p.AddInput("albedo", 2, kProceduralKitImage);
        const uint32_t n = p.AddNode(kNodeImageSample);
        // 1 is the input's index, not its UID, which is 2.
        p.BindParam(n, 0, 1);
        p.AddOutput(100, n);
        const Linked linked = LinkPackage(p);
        ProceduralKitHandle* handle = nullptr;
        ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0);
        // The callback fills this very record during the compute, so it has to stay in scope until
        // then.
        ProceduralKitImageRecord pushed {};
        ASSERT_EQ(ProceduralKitHandlePushInput(handle, 0, 1, kProceduralKitImage, &pushed), 0);
        const std::vector<uint8_t> texels = ComputeTexels(handle, linked.outputUIDs[0]);
        // One lock serves all 32 texels and is matched by one unlock, also in the cases whose
        // image gives nothing.
        EXPECT_EQ(source.locks, 1) << c.name;
        EXPECT_EQ(source.unlocks, 1) << c.name;
        EXPECT_EQ(source.inputIndex, 1u) << c.name;
        // The kit asks for an image the size of the output, 8 × 4, but has to accept whatever size
        // it is given.
        EXPECT_EQ(source.wantedWidth, 8) << c.name;
        EXPECT_EQ(source.wantedHeight, 4) << c.name;
        EXPECT_EQ(pushed.texture.pixels, source.pixels) << c.name << ": the pushed record is the one the callback fills";
        ExpectTexels(texels, 8, 4, [&](uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
            // Nearest texel by whole-number scaling: a width of 3 over 8 columns maps columns 0 to
            // 2 to 0, 3 to 5 to 1, and 6 and 7 to 2.
            const uint32_t sx = c.width ? x * c.width / w : 0, sy = y * c.height / h;
            return c.texel(sx, sy, source.pixels);
        }, c.name);
        ProceduralKitHandleRelease(handle);
        // Reset after the handle is gone, so that no pointer to this round's local image is left
        // for the next.
        g_Image = nullptr;
    }
}

TEST(ProceduralNodes, AnImageSampleWithoutACallbackIsTransparentBlack)
{
    Context kit;
    Package p;
    p.AddInput("$outputsize", 1, kProceduralKitInteger2, 1, 1);
    p.AddInput("albedo", 2, kProceduralKitImage);
    const uint32_t n = p.AddNode(kNodeImageSample);
    p.BindParam(n, 0, 1);
    p.AddOutput(100, n);
    const Linked linked = LinkPackage(p);
    ProceduralKitHandle* handle = nullptr;
    ASSERT_EQ(ProceduralKitHandleCreate(kit.context, linked.block.data(), linked.block.size(), 0, &handle), 0);
    // 2 × 2 texels of four bytes, all zero, alpha included. The image input is not pushed either,
    // and the compute must still succeed.
    EXPECT_EQ(ComputeTexels(handle, linked.outputUIDs[0]), std::vector<uint8_t>(16, 0));
    ProceduralKitHandleRelease(handle);
}
