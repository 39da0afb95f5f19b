// ETC2 and S3TC software decoding against Mesa's: the same blocks decoded by
// both, ETC2 byte for byte, S3TC within 1 (its rounding is not fixed).
#include "runtime/gfx/DecompressImage.h"
#include "runtime/gfx/ETC2Decoder.h"
#include "runtime/gfx/S3TCDecoder.h"
#include "runtime/gfx/tests/MesaDecodeOracle.h"
#include "runtime/gfx/tests/MesaRequirement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

namespace
{
// 16 x 16 pixels: 16 blocks per upload.
const int kSide = 16;
const int kBlocks = (kSide / 4) * (kSide / 4);

typedef std::function<uint64_t(std::mt19937_64&)> BlockMaker;

uint64_t SetBits(uint64_t block, int low, int count, uint64_t value)
{
    const uint64_t mask = ((uint64_t(1) << count) - 1) << low;
    return (block & ~mask) | (value << low & mask);
}

// Colour blocks of each mode, from random bits with the mode bits forced:
// bit 33 set for differential coding, then the first channel whose 5-bit
// base plus delta leaves 0..31 picks T (red), H (green) or planar (blue).
uint64_t Individual(std::mt19937_64& random) { return SetBits(random(), 33, 1, 0); }
uint64_t Differential(std::mt19937_64& random)
{
    uint64_t b = SetBits(random(), 33, 1, 1);
    b = SetBits(b, 59, 5, 4 + random() % 24); // base 4..27 with delta -4..3 stays in range
    b = SetBits(b, 51, 5, 4 + random() % 24);
    return SetBits(b, 43, 5, 4 + random() % 24);
}
uint64_t TMode(std::mt19937_64& random)
{
    const uint64_t b = SetBits(random(), 33, 1, 1);
    if (random() & 1)
        return SetBits(SetBits(b, 59, 5, 31), 56, 3, 1 + random() % 3); // 31 + 1..3
    // Base 0..3 with a delta of -4 .. -(base + 1) (3-bit codes 4 .. 7 - base).
    const uint64_t base = random() % 4;
    return SetBits(SetBits(b, 59, 5, base), 56, 3, 4 + random() % (4 - base));
}
uint64_t HMode(std::mt19937_64& random)
{
    uint64_t b = SetBits(SetBits(random(), 33, 1, 1), 59, 5, 8);
    b = SetBits(b, 56, 3, 0);
    return SetBits(SetBits(b, 51, 5, 31), 48, 3, 1 + random() % 3);
}
uint64_t Planar(std::mt19937_64& random)
{
    uint64_t b = SetBits(SetBits(random(), 33, 1, 1), 59, 5, 8);
    b = SetBits(SetBits(b, 56, 3, 0), 51, 5, 8);
    b = SetBits(b, 48, 3, 0);
    return SetBits(SetBits(b, 43, 5, 0), 40, 3, 4 + random() % 4); // 0 - 1..4
}
uint64_t RandomBits(std::mt19937_64& random) { return random(); }

void PutBigEndian(uint64_t value, uint8_t* out)
{
    for (int i = 7; i >= 0; --i, value >>= 8)
        out[i] = (uint8_t)value;
}

struct ColourCase
{
    const char* name;
    BlockMaker make;
    uint64_t opaqueBit; // for the punch-through format: the value forced into bit 33
};

// Blocks of kBlocks colour blocks, each optionally preceded by an alpha block.
std::vector<uint8_t> MakeImage(std::mt19937_64& random, const BlockMaker& colour, bool withAlpha,
                               const std::function<void(uint8_t*)>& alpha = nullptr)
{
    const int blockBytes = withAlpha ? 16 : 8;
    std::vector<uint8_t> data((size_t)kBlocks * blockBytes);
    for (int i = 0; i < kBlocks; ++i)
    {
        uint8_t* block = data.data() + (size_t)i * blockBytes;
        if (withAlpha)
        {
            PutBigEndian(random(), block);
            if (alpha)
                alpha(block);
            block += 8;
        }
        PutBigEndian(colour(random), block);
    }
    return data;
}

class CompressedDecodeMesaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QORTA_REQUIRE_GL_OR_SKIP(m_Oracle.IsOpen(), "no ES3 context on Mesa");
    }

    std::vector<uint8_t> Ours(TextureFormat format, const std::vector<uint8_t>& blocks)
    {
        std::vector<uint8_t> pixels((size_t)kSide * kSide * 4, 0xCD);
        if (IsDXTTextureFormat(format))
            EXPECT_TRUE(DecompressDXTImageToRGBA32(format, kSide, kSide, blocks.data(), kSide, kSide, pixels.data()));
        else
            EXPECT_TRUE(DecompressImageToRGBA32(format, kSide, kSide, blocks.data(), kSide, kSide, pixels.data()));
        return pixels;
    }

    // Compares every pixel; reports the first few that differ by more than
    // the tolerance with their block bytes.
    void ExpectAsMesa(TextureFormat format, GLenum glFormat, const std::vector<uint8_t>& blocks, int tolerance,
                      int alphaTolerance = -1)
    {
        if (alphaTolerance < 0)
            alphaTolerance = tolerance;
        const std::vector<uint8_t> mesa = m_Oracle.Decode(glFormat, blocks, kSide, kSide);
        ASSERT_EQ(mesa.size(), (size_t)kSide * kSide * 4) << "Mesa refused the upload";
        const std::vector<uint8_t> ours = Ours(format, blocks);
        const int blockBytes = (int)blocks.size() / kBlocks;
        int reported = 0;
        for (size_t i = 0; i < mesa.size() && reported < 4; ++i)
        {
            if (std::abs((int)mesa[i] - (int)ours[i]) <= (i % 4 == 3 ? alphaTolerance : tolerance))
                continue;
            const int pixel = (int)i / 4, x = pixel % kSide, y = pixel / kSide;
            const int block = (y / 4) * (kSide / 4) + x / 4;
            std::string bytes;
            char hex[4];
            for (int k = 0; k < blockBytes; ++k)
            {
                snprintf(hex, sizeof(hex), "%02x", blocks[(size_t)block * blockBytes + k]);
                bytes += hex;
            }
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << i % 4 << ": Mesa " << (int)mesa[i]
                          << ", ours " << (int)ours[i] << "; block " << bytes;
            ++reported;
        }
    }

    MesaDecodeOracle m_Oracle;
    std::mt19937_64 m_Random{ 20 };
};

const ColourCase kColourCases[] = {
    { "individual", Individual, 1 }, { "differential", Differential, 1 }, { "T", TMode, 1 },
    { "H", HMode, 1 },               { "planar", Planar, 1 },             { "random", RandomBits, 1 },
};

TEST_F(CompressedDecodeMesaTest, ETC2RGBDecodesAsMesaInEveryMode)
{
    for (const ColourCase& c : kColourCases)
    {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 8; ++round)
            ExpectAsMesa(kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, MakeImage(m_Random, c.make, false), 0);
    }
}

TEST_F(CompressedDecodeMesaTest, ETC2PunchThroughDecodesAsMesaWithTheOpaqueBitSetAndClear)
{
    // Individual coding does not exist here: bit 33 is the opaque bit.
    for (const ColourCase& c : kColourCases)
    {
        for (uint64_t opaque : { 0u, 1u })
        {
            SCOPED_TRACE(std::string(c.name) + (opaque ? " opaque" : " with transparent pixels"));
            const BlockMaker make = [&](std::mt19937_64& r) { return SetBits(c.make(r), 33, 1, opaque); };
            for (int round = 0; round < 8; ++round)
                ExpectAsMesa(kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
                             MakeImage(m_Random, make, false), 0);
        }
    }
}

TEST_F(CompressedDecodeMesaTest, ETC2RGBA8DecodesAsMesaIncludingMultiplierZero)
{
    const struct
    {
        const char* name;
        std::function<void(uint8_t*)> alpha;
    } cases[] = {
        { "random alpha", nullptr },
        { "multiplier 0", [](uint8_t* block) { block[1] &= 0x0F; } },
        { "clamped at both ends", [](uint8_t* block) { block[0] = block[0] & 1 ? 250 : 3; block[1] |= 0xF0; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const ColourCase& colour : kColourCases)
            ExpectAsMesa(kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC,
                         MakeImage(m_Random, colour.make, true, c.alpha), 0);
    }
}

TEST_F(CompressedDecodeMesaTest, S3TCDecodesAsMesaWithinOne)
{
    QORTA_REQUIRE_GL_OR_SKIP(m_Oracle.HasExtension("GL_EXT_texture_compression_s3tc"), "Mesa offers no S3TC here");
    const struct
    {
        TextureFormat format;
        GLenum glFormat;
        int blockBytes;
        int alphaTolerance;
    } formats[] = {
        { kTexFormatDXT1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 8, 1 },
        { kTexFormatDXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16, 1 },
        // llvmpipe blends the DXT5 alpha end points with 8-bit fixed-point
        // weights, truncated: 4/5 of 222 comes out 176 where the exact
        // value is 177.6, so its alpha strays up to 2 from any exact decoding.
        // The exact values are held by the hand-made blocks of DecompressImageTests.
        { kTexFormatDXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16, 2 },
    };
    for (const auto& f : formats)
    {
        SCOPED_TRACE(f.format);
        // Random end points fall in either order, so both palettes (three
        // and four colours, six and eight alphas) are met.
        for (int round = 0; round < 64; ++round)
        {
            std::vector<uint8_t> blocks((size_t)kBlocks * f.blockBytes);
            for (uint8_t& b : blocks)
                b = (uint8_t)m_Random();
            ExpectAsMesa(f.format, f.glFormat, blocks, 1, f.alphaTolerance);
        }
    }
}

TEST_F(CompressedDecodeMesaTest, ETC2SixBySixWritesExactlyItsPixels)
{
    // 2x2 blocks clipped to a 6x6 destination: every one of the 36 pixels is
    // written (the same whatever the destination held) and matches Mesa;
    // the guard bytes on both sides stay.
    const int side = 6, guard = 64, pixelBytes = side * side * 4;
    const struct
    {
        TextureFormat format;
        GLenum glFormat;
        int blockBytes;
    } formats[] = {
        { kTexFormatETC2_RGB, GL_COMPRESSED_RGB8_ETC2, 8 },
        { kTexFormatETC2_RGBA1, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 8 },
        { kTexFormatETC2_RGBA8, GL_COMPRESSED_RGBA8_ETC2_EAC, 16 },
    };
    for (const auto& f : formats)
    {
        SCOPED_TRACE(f.format);
        std::vector<uint8_t> blocks(4 * (size_t)f.blockBytes);
        for (uint8_t& b : blocks)
            b = (uint8_t)m_Random();
        ASSERT_EQ((int)blocks.size(), DecompressionSourceByteSize(f.format, side, side));
        const std::vector<uint8_t> mesa = m_Oracle.Decode(f.glFormat, blocks, side, side);
        ASSERT_EQ((size_t)pixelBytes, mesa.size());
        for (uint8_t fill : { 0x00, 0xFF })
        {
            std::vector<uint8_t> buffer(guard + pixelBytes + guard, fill);
            ASSERT_TRUE(DecompressImageToRGBA32(f.format, side, side, blocks.data(), side, side, buffer.data() + guard));
            EXPECT_EQ(mesa, std::vector<uint8_t>(buffer.begin() + guard, buffer.begin() + guard + pixelBytes))
                << "fill " << (int)fill;
            for (int i = 0; i < guard; ++i)
            {
                ASSERT_EQ(fill, buffer[i]) << "before, byte " << i;
                ASSERT_EQ(fill, buffer[guard + pixelBytes + i]) << "after, byte " << i;
            }
        }
    }
}
} // namespace
