// Player photos and achievement images from the game service, turned into
// textures: any input must end in an image of the size its header gives
// (within 4096 x 4096) or the 76 x 76 placeholder, never a read or write
// outside the texture's image.
//
// Input: the image bytes themselves.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/ios/GameCenterService.h"
#include "testing/PngTestImage.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Rows of one repeated byte: the service's images are small flat pictures.
std::vector<std::vector<uint8_t>> FlatRows(int width, int height, int bytesPerPixel, uint8_t value)
{
    return std::vector<std::vector<uint8_t>>(height, std::vector<uint8_t>(size_t(width) * bytesPerPixel, value));
}
} // namespace

void WriteFuzzSeeds()
{
    FuzzSeeds::Add("png-rgba", AsString(WriteTestPng(PngSpec(7, 4, 8, PNG_COLOR_TYPE_RGB_ALPHA), FlatRows(7, 4, 4, 0x5a))));
    FuzzSeeds::Add("png-grey", AsString(WriteTestPng(PngSpec(3, 9, 8, PNG_COLOR_TYPE_GRAY), FlatRows(3, 9, 1, 0xc3))));
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    if (texture->ResetFormatAndSize(5, 6, kTexFormatARGB32, 0, 1, 0))
    {
        for (int i = 0; i < texture->GetRawImageDataSize(); ++i)
            texture->GetRawImageData()[i] = (uint8_t)(i * 29);
        DynamicArray<uint8_t> png;
        if (texture->EncodeToPNG(png))
            FuzzSeeds::Add("engine-png", std::string(png.begin(), png.end()));
    }
    DestroyAllObjects();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int width = 0, height = 0;
    const bool acceptable = GameCenterImageSizeAcceptable(data, size, &width, &height);
    // Large but acceptable sizes only cost time here.
    if (acceptable && (uint64_t)width * height > (1u << 20))
        return 0;
    if (Registered<ImageBlitterSlots>().BlitPixels == nullptr)
        RegisterImageBlitter();
    std::vector<uint8_t> block(data, data + size);
    Texture2D* texture = GameCenterImageTexture(block.data(), block.size());
    if (texture == nullptr || texture->GetRawImageData() == nullptr)
    {
        fprintf(stderr, "game center image fault: no image and no placeholder\n");
        abort();
    }
    const int w = texture->ReadDataWidth(), h = texture->ReadDataHeight();
    const bool placeholder = w == 76 && h == 76;
    if (!placeholder && (!acceptable || w != width || h != height))
    {
        fprintf(stderr, "game center image fault: %d x %d is neither the header's size nor the placeholder\n", w, h);
        abort();
    }
    DestroyAllObjects();
    return 0;
}
