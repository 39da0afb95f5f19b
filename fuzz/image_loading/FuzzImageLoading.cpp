// PNG and JPEG bytes from outside (script LoadImage, web downloads) loaded
// into a Texture2D: any input must end in a decoded image or the 8 x 8
// placeholder, never a read or write outside the texture's image, and the
// image must then read back as pixels of exactly its size.
//
// Input: the file bytes themselves.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "testing/JpegTestImage.h"
#include "testing/PngTestImage.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each row is packed bytes, width times bytesPerPixel of them, with no padding. Values wrap at
// 256: in the 9 x 7 RGBA seed the last byte is 35 * 7 + 6 * 13 = 323, stored as 67.
std::vector<std::vector<uint8_t>> PatternRows(int width, int height, int bytesPerPixel)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; ++y)
    {
        std::vector<uint8_t> row;
        for (int x = 0; x < width * bytesPerPixel; ++x)
            row.push_back((uint8_t)(x * 7 + y * 13));
        rows.push_back(row);
    }
    return rows;
}

// Sizes the loader would accept but that only cost time here.
bool DeclaresHugePng(const uint8_t* data, size_t size)
{
    // A PNG's width and height end at byte 24, after the signature and the first chunk's length
    // and type. Shorter input goes on to the loader, which must cope with it.
    if (size < 24)
        return false;
    // PNG stores its numbers high byte first. The casts come before the shifts so that a top byte
    // of 128 or more does not overflow a signed int.
    const uint32_t width = (uint32_t)data[16] << 24 | (uint32_t)data[17] << 16 | (uint32_t)data[18] << 8 | data[19];
    const uint32_t height = (uint32_t)data[20] << 24 | (uint32_t)data[21] << 16 | (uint32_t)data[22] << 8 | data[23];
    // The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32. The limit is
    // 4194304 pixels: 2048 x 2048 still passes, one more column does not.
    return (uint64_t)width * height > (1u << 22);
}
} // namespace

void WriteFuzzSeeds()
{
    PngTestSpec rgb = PngSpec(9, 5, 8, PNG_COLOR_TYPE_RGB);
    FuzzSeeds::Add("png-rgb", AsString(WriteTestPng(rgb, PatternRows(9, 5, 3))));
    PngTestSpec interlaced = PngSpec(9, 7, 8, PNG_COLOR_TYPE_RGB_ALPHA, true);
    FuzzSeeds::Add("png-interlaced-rgba", AsString(WriteTestPng(interlaced, PatternRows(9, 7, 4))));
    PngTestSpec palette = PngSpec(4, 2, 8, PNG_COLOR_TYPE_PALETTE);
    palette.palette = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } };
    // Two alpha values for three palette entries: PNG treats the entry left out, index 2, as
    // opaque.
    palette.transparency = { 0, 128 };
    FuzzSeeds::Add("png-palette-trns", AsString(WriteTestPng(palette, { { 0, 1, 2, 1 }, { 2, 1, 0, 0 } })));
    PngTestSpec deep = PngSpec(3, 3, 16, PNG_COLOR_TYPE_GRAY_ALPHA);
    deep.gamma = 0.45455;
    FuzzSeeds::Add("png-16-grey-alpha-gamma", AsString(WriteTestPng(deep, PatternRows(3, 3, 4))));
    PngTestSpec grey = PngSpec(11, 3, 2, PNG_COLOR_TYPE_GRAY);
    // Eleven pixels of 2 bits are 22 bits, so a packed row takes 3 bytes; hence a pattern 3 wide
    // at 1 byte per pixel.
    FuzzSeeds::Add("png-2-bit-grey", AsString(WriteTestPng(grey, PatternRows(3, 3, 1))));
    FuzzSeeds::Add("jpeg-rgb", AsString(WriteTestJpeg(JpegTestPattern(24, 16, 5), 24, 16)));
    FuzzSeeds::Add("jpeg-restarts", AsString(WriteTestJpeg(JpegTestPattern(16, 16, 6), 16, 16, 80, 1)));

    // The engine's own encoders.
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture->ResetFormatAndSize(6, 5, kTexFormatARGB32, 0, 1, 0))
    {
        // 37 is odd, so the byte values repeat only after 256 steps.
        for (int i = 0; i < texture->GetRawImageDataSize(); ++i)
            texture->GetRawImageData()[i] = (uint8_t)(i * 37);
        DynamicArray<uint8_t> png, jpg;
        if (texture->EncodeToPNG(png))
            FuzzSeeds::Add("engine-png", std::string(png.begin(), png.end()));
        if (texture->EncodeToJPG(jpg, 75))
            FuzzSeeds::Add("engine-jpg", std::string(jpg.begin(), jpg.end()));
    }
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (DeclaresHugePng(data, size))
        return 0;
    // The blitter slots outlast one input, so registration runs only while the slot is still
    // empty.
    if (Registered<ImageBlitterSlots>().BlitPixels == nullptr)
        RegisterImageBlitter();
    std::vector<uint8_t> block(data, data + size);
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    // Damaged bytes are no excuse for failure here, because the placeholder counts as a loaded
    // image.
    if (!texture->LoadImageFromMemory(block.data(), block.size(), false, false) || texture->GetRawImageData() == nullptr)
    {
        fprintf(stderr, "image loading fault: no image and no placeholder\n");
        abort();
    }
    // The size comes from the texture, not the input's header, so the same check serves a decoded
    // picture and the placeholder.
    const int width = texture->ReadDataWidth(), height = texture->ReadDataHeight();
    // One extra pixel acts as a guard: an 8 x 8 image gets 65 elements, and element 64 must keep
    // its marker colour after the read.
    std::vector<ColorRGBA32> pixels((size_t)width * height + 1, ColorRGBA32(1, 2, 3, 4));
    if (!texture->GetPixels32(0, pixels.data()) || pixels.back().GetUInt32() != ColorRGBA32(1, 2, 3, 4).GetUInt32())
    {
        fprintf(stderr, "image loading fault: the image does not read back at its size\n");
        abort();
    }
    // Objects must not pile up from one input to the next in the same process.
    DestroyAllObjects();
    return 0;
}
