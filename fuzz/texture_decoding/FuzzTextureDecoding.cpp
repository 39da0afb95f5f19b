// Compressed texture data to RGBA32: PVRTC, ETC2 and DXT blocks come from
// texture files, so every block must decode without reading past the bytes
// the decoders ask for or writing past the destination they are given.
// Source and destination are allocated to the byte, so the sanitizer sees any
// stray access; a destination pixel outside the decoded area that changed is
// a fault, reported by aborting.
//
// Input: a format selector byte, width and height bytes (1..64), a byte of
// destination slack, then the block data (zero-padded to the size read).
#include "fuzz/FuzzProcess.h"

#include "runtime/gfx/DecompressImage.h"
#include "runtime/gfx/S3TCDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
const TextureFormat kFormats[] = { kTexFormatPVRTC_RGB2, kTexFormatPVRTC_RGBA2, kTexFormatPVRTC_RGB4,
                                   kTexFormatPVRTC_RGBA4, kTexFormatETC2_RGB,    kTexFormatETC2_RGBA1,
                                   kTexFormatETC2_RGBA8,  kTexFormatDXT1,        kTexFormatDXT3,
                                   kTexFormatDXT5 };
const int kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);
const uint8_t kUntouched = 0xA5;

[[noreturn]] void Fault(const char* what, TextureFormat format, int x, int y)
{
    fprintf(stderr, "texture decoding fault: %s (format %d, pixel %d, %d)\n", what, format, x, y);
    abort();
}

int SourceBytes(TextureFormat format, int width, int height)
{
    if (IsDXTTextureFormat(format))
        return (width + 3) / 4 * ((height + 3) / 4) * (format == kTexFormatDXT1 ? 8 : 16);
    return DecompressionSourceByteSize(format, width, height);
}

std::string Seed(int formatIndex, int width, int height, int slack, const std::vector<uint8_t>& blocks)
{
    std::string seed;
    seed += (char)formatIndex;
    seed += (char)(width - 1);
    seed += (char)(height - 1);
    seed += (char)slack;
    seed.append(blocks.begin(), blocks.end());
    return seed;
}

std::vector<uint8_t> Repeat(std::initializer_list<uint8_t> block, int count)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}
} // namespace

void WriteFuzzSeeds()
{
    // PVRTC: opaque and translucent colour pairs, modulation mode set and clear.
    FuzzSeeds::Add("pvrtc4-opaque", Seed(2, 8, 8, 0, Repeat({ 0xE4, 0xE4, 0xE4, 0xE4, 0x00, 0xFC, 0x1F, 0x80 }, 4)));
    FuzzSeeds::Add("pvrtc4-punch-through", Seed(3, 16, 8, 9, Repeat({ 0xAA, 0xAA, 0xAA, 0xAA, 0x01, 0x7F, 0x0F, 0x30 }, 8)));
    FuzzSeeds::Add("pvrtc2-fills", Seed(0, 16, 8, 0, Repeat({ 0xFF, 0x00, 0xEF, 0x00, 0x01, 0xFC, 0x1F, 0x80 }, 4)));
    FuzzSeeds::Add("pvrtc2-odd-size", Seed(1, 24, 12, 3, Repeat({ 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0 }, 6)));
    // ETC2 colour blocks of each mode (big-endian; bit 33 selects coding).
    FuzzSeeds::Add("etc2-individual-differential",
                   Seed(4, 8, 4, 0, { 0x84, 0x42, 0x21, 0x30, 0x12, 0x34, 0x56, 0x78, 0x84, 0x42, 0x21, 0x32, 0xFE, 0xDC, 0xBA, 0x98 }));
    FuzzSeeds::Add("etc2-t-h-planar",
                   Seed(4, 12, 4, 0, { 0xF9, 0x42, 0x21, 0x32, 0x12, 0x34, 0x56, 0x78, 0x40, 0xF9, 0x21, 0x32, 0x12, 0x34, 0x56, 0x78,
                                       0x40, 0x40, 0x07, 0x32, 0x12, 0x34, 0x56, 0x78 }));
    FuzzSeeds::Add("etc2-punch-through-6x6",
                   Seed(5, 6, 6, 0, Repeat({ 0x84, 0x42, 0x21, 0x30, 0xFF, 0x00, 0xFF, 0x00 }, 4)));
    FuzzSeeds::Add("etc2-eac-alpha",
                   Seed(6, 4, 8, 1, Repeat({ 0x80, 0x0D, 0x49, 0x24, 0x92, 0x49, 0x24, 0x92, 0x84, 0x42, 0x21, 0x32, 0x12, 0x34, 0x56, 0x78 }, 2)));
    // DXT: both colour palettes, explicit and interpolated alpha.
    FuzzSeeds::Add("dxt1", Seed(7, 8, 4, 0, { 0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x1B, 0xE4, 0x1B }));
    FuzzSeeds::Add("dxt3", Seed(8, 5, 5, 2, Repeat({ 0xF0, 0x38, 0, 0, 0xFF, 0xFF, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0 }, 4)));
    FuzzSeeds::Add("dxt5", Seed(9, 4, 4, 0, { 100, 200, 0xBE, 0x0A, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0 }));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const TextureFormat format = kFormats[input.Take<uint8_t>() % kFormatCount];
    const int width = input.Take<uint8_t>() % 64 + 1;
    const int height = input.Take<uint8_t>() % 64 + 1;
    const int slack = input.Take<uint8_t>();

    const std::string rest = input.TakeRest();
    std::vector<uint8_t> source((size_t)SourceBytes(format, width, height), 0);
    std::copy_n(rest.begin(), std::min(rest.size(), source.size()), source.begin());

    // Every decoder clips to whatever destination it gets: PVRTC at the
    // image's pixels, the block formats at their whole blocks.
    const bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    int dstWidth = width + (slack & 7), dstHeight = height + (slack >> 3 & 7);
    if (slack & 0x80)
    {
        dstWidth = std::max(1, width - (slack & 7));
        dstHeight = std::max(1, height - (slack >> 3 & 7));
    }
    std::vector<uint8_t> destination((size_t)dstWidth * dstHeight * 4, kUntouched);
    const bool decoded =
        IsDXTTextureFormat(format)
            ? DecompressDXTImageToRGBA32(format, width, height, source.data(), dstWidth, dstHeight, destination.data())
            : DecompressImageToRGBA32(format, width, height, source.data(), dstWidth, dstHeight, destination.data());
    if (!decoded)
        Fault("a decodable format was refused", format, 0, 0);

    // Pixels beyond the image (in the destination's slack) stay as they were.
    const int right = std::min(dstWidth, pvrtc ? width : (width + 3) & ~3);
    const int bottom = std::min(dstHeight, pvrtc ? height : (height + 3) & ~3);
    for (int y = 0; y < dstHeight; ++y)
    {
        for (int x = 0; x < dstWidth; ++x)
        {
            if (x < right && y < bottom)
                continue;
            const uint8_t* p = destination.data() + ((size_t)y * dstWidth + x) * 4;
            if (p[0] != kUntouched || p[1] != kUntouched || p[2] != kUntouched || p[3] != kUntouched)
                Fault("a pixel outside the image was written", format, x, y);
        }
    }
    return 0;
}
