// Texture2D pixel copies and PNG encoding on 1024 x 1024 images, each beside
// the raw baseline it is held against: GetPixels32 and SetPixels32 of an
// RGBA32 texture against a memcpy of its rows (at most 1.2x), and EncodeToPNG
// of an RGB24 texture against libpng called directly at compression level 1
// over the same rows (at most 1.1x).
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/scene/object/ClassRegistry.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace
{
// Side in pixels of every image here, so one iteration handles 1,048,576 pixels: 4 MiB as RGBA32,
// 3 MiB as RGB24. A benchmark and its baseline share it, which lets their items per second be
// compared directly.
const int kSide = 1024;

Texture2D* MakeTexture(TextureFormat format)
{
    // The registry is torn down and rebuilt on the first call only; later benchmarks in the
    // process reuse the registered classes.
    static bool registered = false;
    if (!registered)
    {
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterAllClasses();
        RegisterImageBlitter();
        registered = true;
    }
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    texture->ResetFormatAndSize(kSide, kSide, format, 0, 1, 0);
    // Smooth gradients with some noise: what photographs and UI art compress like.
    uint8_t* data = texture->GetRawImageData();
    const int bpp = BytesPerPixelForFormat(format);
    // Here x counts bytes along a row, not pixels. The unsigned product wraps at 32 bits and its
    // top three bits give noise of 0 to 7: x = 8, y = 4 gives 1 + 1 + 7 = 9. The pattern is
    // deterministic, so both PNG benchmarks compress identical bytes.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide * bpp; ++x)
            data[(size_t)y * kSide * bpp + x] = (uint8_t)(x / 8 + y / 4 + ((x * 2654435761u + y) >> 29));
    return texture;
}

// Items are pixels. The cast comes first because 2048 iterations would already overflow a 32-bit
// int.
void Finish(benchmark::State& state) { state.SetItemsProcessed((int64_t)state.iterations() * kSide * kSide); }

void BM_GetPixels32(benchmark::State& state)
{
    Texture2D* texture = MakeTexture(kTexFormatRGBA32);
    // Allocated before the loop, so the timing covers the copy alone.
    std::vector<ColorRGBA32> out((size_t)kSide * kSide);
    for (auto _ : state)
    {
        texture->GetPixels32(0, out.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
    DestroyObjectNoChecks(texture);
}
BENCHMARK(BM_GetPixels32);

void BM_SetPixels32(benchmark::State& state)
{
    Texture2D* texture = MakeTexture(kTexFormatRGBA32);
    std::vector<ColorRGBA32> in((size_t)kSide * kSide, ColorRGBA32(1, 2, 3, 4));
    for (auto _ : state)
    {
        texture->SetPixels32(0, in.data(), kSide * kSide);
        benchmark::ClobberMemory();
    }
    Finish(state);
    DestroyObjectNoChecks(texture);
}
BENCHMARK(BM_SetPixels32);

void BM_MemcpyRows(benchmark::State& state)
{
    // Four bytes a pixel, as in RGBA32. Construction writes both buffers, so their pages are first
    // touched outside the timing.
    std::vector<uint8_t> source((size_t)kSide * kSide * 4, 7), destination(source.size());
    for (auto _ : state)
    {
        for (int y = 0; y < kSide; ++y)
            memcpy(&destination[(size_t)y * kSide * 4], &source[(size_t)y * kSide * 4], (size_t)kSide * 4);
        benchmark::ClobberMemory();
    }
    Finish(state);
}
BENCHMARK(BM_MemcpyRows);

void BM_EncodeToPNG(benchmark::State& state)
{
    Texture2D* texture = MakeTexture(kTexFormatRGB24);
    for (auto _ : state)
    {
        // A new array each iteration keeps its growth and release in the timing, as with the
        // baseline's vector.
        DynamicArray<uint8_t> bytes;
        texture->EncodeToPNG(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    Finish(state);
    DestroyObjectNoChecks(texture);
}
BENCHMARK(BM_EncodeToPNG)->Unit(benchmark::kMillisecond);

// The vector may reallocate on any call, so its data pointer is taken only after png_write_end.
void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// A null flush function could make libpng fall back to its stdio one, which would treat the vector
// as a FILE.
void FlushNothing(png_structp) {}

void BM_LibpngLevel1(benchmark::State& state)
{
    Texture2D* texture = MakeTexture(kTexFormatRGB24);
    const uint8_t* rows = texture->GetRawImageData();
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(4096);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &bytes, AppendToVector, FlushNothing);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Rows go out last to first, starting at byte 1023 * 3072 = 3,142,656, so the last row in
        // memory becomes the top of the PNG.
        for (int y = kSide - 1; y >= 0; --y)
            png_write_row(png, const_cast<png_bytep>(rows + (size_t)y * kSide * 3));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(bytes.data());
    }
    Finish(state);
    DestroyObjectNoChecks(texture);
}
BENCHMARK(BM_LibpngLevel1)->Unit(benchmark::kMillisecond);
} // namespace
