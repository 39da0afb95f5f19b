// Megapixels per second of the image operations on 1024 x 1024 images, each
// beside the plain loop it is held against: a same-layout copy against a
// memcpy of the rows, the dedicated 565 to 8888 converter against the
// mask-driven one, filtered halving against a scalar 2 x 2 average, and
// clearing and flipping against memset and a memcpy row swap. Outline
// tracing of a bitmap of isolated dots (one contour per dot) runs at two
// sides: its pixel rate must not fall as the side grows; nor must the vertex
// rate of triangulating those outlines.
#include "runtime/gfx/image/ImageBlitting.h"
#include "runtime/gfx/image/ImageClearing.h"
#include "runtime/gfx/sprite/SpriteOutline.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
const int kSide = 1024;

struct Image
{
    std::vector<uint8_t> bytes;
    PixelSurface surface;

    Image(int width, int height, TextureFormat format)
    {
        const PixelFormatDesc layout = MakePixelFormatDesc(format);
        const int rowBytes = width * layout.BytesPerPixel();
        bytes.resize((size_t)rowBytes * height);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (uint8_t)(i * 2654435761u >> 13);
        surface = PixelSurface{width, height, rowBytes, layout, bytes.data()};
    }
};

void Finish(benchmark::State& state, int64_t pixelsPerCall)
{
    state.SetItemsProcessed((int64_t)state.iterations() * pixelsPerCall);
}

void BM_CopySameLayout(benchmark::State& state)
{
    Image source(kSide, kSide, kTexFormatRGBA32), destination(kSide, kSide, kTexFormatRGBA32);
    for (auto _ : state)
    {
        BlitPixels(destination.surface, source.surface, kBlitCopy);
        benchmark::ClobberMemory();
    }
    Finish(state, (int64_t)kSide * kSide);
}
BENCHMARK(BM_CopySameLayout);

void BM_CopyMemcpyRows(benchmark::State& state)
{
    Image source(kSide, kSide, kTexFormatRGBA32), destination(kSide, kSide, kTexFormatRGBA32);
    for (auto _ : state)
    {
        for (int y = 0; y < kSide; ++y)
            memcpy(destination.bytes.data() + (size_t)y * kSide * 4, source.bytes.data() + (size_t)y * kSide * 4,
                   (size_t)kSide * 4);
        benchmark::ClobberMemory();
    }
    Finish(state, (int64_t)kSide * kSide);
}
BENCHMARK(BM_CopyMemcpyRows);

// RGB565 to BGRA32 has a dedicated converter; to RGBA32 the same bits go
// through the mask-driven one.
void BM_Convert565To8888(benchmark::State& state, TextureFormat to)
{
    Image source(kSide, kSide, kTexFormatRGB565), destination(kSide, kSide, to);
    for (auto _ : state)
    {
        BlitPixels(destination.surface, source.surface, kBlitCopy);
        benchmark::ClobberMemory();
    }
    Finish(state, (int64_t)kSide * kSide);
}
BENCHMARK_CAPTURE(BM_Convert565To8888, Fast, kTexFormatBGRA32);
BENCHMARK_CAPTURE(BM_Convert565To8888, Generic, kTexFormatRGBA32);

void BM_HalveFiltered8888(benchmark::State& state)
{
    Image source(kSide, kSide, kTexFormatBGRA32), destination(kSide / 2, kSide / 2, kTexFormatBGRA32);
    for (auto _ : state)
    {
        BlitPixels(destination.surface, source.surface, kBlitFiltered);
        benchmark::ClobberMemory();
    }
    Finish(state, (int64_t)kSide * kSide);
}
BENCHMARK(BM_HalveFiltered8888);

void BM_HalveScalarAverage(benchmark::State& state)
{
    Image source(kSide, kSide, kTexFormatBGRA32), destination(kSide / 2, kSide / 2, kTexFormatBGRA32);
    const int rowBytes = kSide * 4;
    for (auto _ : state)
    {
        uint8_t* out = destination.bytes.data();
        for (int y = 0; y < kSide; y += 2)
        {
            const uint8_t* upper = source.bytes.data() + (size_t)y * rowBytes;
            const uint8_t* lower = upper + rowBytes;
            for (int x = 0; x < kSide; x += 2, upper += 8, lower += 8)
                for (int c = 0; c < 4; ++c)
                    *out++ = (uint8_t)((upper[c] + upper[4 + c] + lower[c] + lower[4 + c] + 2) >> 2);
        }
        benchmark::ClobberMemory();
    }
    Finish(state, (int64_t)kSide * kSide);
}
BENCHMARK(BM_HalveScalarAverage);

void BM_Clear8888(benchmark::State& state)
{
    Image image(kSide, kSide, kTexFormatBGRA32);
    for (auto _ : state)
    {
        ClearPixels(image.surface, 0x80402010, (uint32_t)state.range(0));
        benchmark::ClobberMemory();
    }
    Finish(state, (int64_t)kSide * kSide);
}
BENCHMARK(BM_Clear8888)->Arg(3)->Arg(1);

void BM_ClearMemset(benchmark::State& state)
{
    Image image(kSide, kSide, kTexFormatBGRA32);
    for (auto _ : state)
    {
        memset(image.bytes.data(), 0x40, image.bytes.size());
        benchmark::ClobberMemory();
    }
    Finish(state, (int64_t)kSide * kSide);
}
BENCHMARK(BM_ClearMemset);

void BM_Flip8888(benchmark::State& state)
{
    Image image(kSide, kSide, kTexFormatBGRA32);
    for (auto _ : state)
    {
        FlipPixelsVertically(image.surface);
        benchmark::ClobberMemory();
    }
    Finish(state, (int64_t)kSide * kSide);
}
BENCHMARK(BM_Flip8888);

void BM_FlipMemcpyRowSwap(benchmark::State& state)
{
    Image image(kSide, kSide, kTexFormatBGRA32);
    const size_t rowBytes = (size_t)kSide * 4;
    std::vector<uint8_t> held(rowBytes);
    for (auto _ : state)
    {
        for (int y = 0; y < kSide / 2; ++y)
        {
            uint8_t* top = image.bytes.data() + (size_t)y * rowBytes;
            uint8_t* bottom = image.bytes.data() + (size_t)(kSide - 1 - y) * rowBytes;
            memcpy(held.data(), top, rowBytes);
            memcpy(top, bottom, rowBytes);
            memcpy(bottom, held.data(), rowBytes);
        }
        benchmark::ClobberMemory();
    }
    Finish(state, (int64_t)kSide * kSide);
}
BENCHMARK(BM_FlipMemcpyRowSwap);
void BM_OutlineIsolatedDots(benchmark::State& state)
{
    const int side = (int)state.range(0);
    std::vector<uint8_t> rgba((size_t)side * side * 4, 0);
    for (int y = 0; y < side; y += 3)
        for (int x = 0; x < side; x += 3)
            rgba[((size_t)y * side + x) * 4 + 3] = 255;
    SpriteOutlineSet set;
    for (auto _ : state)
    {
        GenerateSpriteOutlines(set, rgba.data(), side, side, 0, 0, 1, 0, 0, kSpriteOutlinePlain);
        benchmark::DoNotOptimize(set.outlines.data());
    }
    Finish(state, (int64_t)side * side);
}
BENCHMARK(BM_OutlineIsolatedDots)->Arg(256)->Arg(1024);

// Triangulating the outlines of a bitmap of 2 x 2 blocks: every block's
// corners become mesh vertices, so the side sets thousands of them to weld.
// Vertices per second must not fall as the side grows.
void BM_OutlineTriangulateBlocks(benchmark::State& state)
{
    const int side = (int)state.range(0);
    std::vector<uint8_t> rgba((size_t)side * side * 4, 0);
    for (int y = 0; y + 1 < side; y += 4)
        for (int x = 0; x + 1 < side; x += 4)
            for (int corner = 0; corner < 4; ++corner)
                rgba[((size_t)(y + corner / 2) * side + x + corner % 2) * 4 + 3] = 255;
    SpriteOutlineSet set;
    GenerateSpriteOutlines(set, rgba.data(), side, side, 0, 0, 1, 0, 0, kSpriteOutlinePlain);
    std::vector<float> vertices;
    std::vector<int> indices;
    for (auto _ : state)
    {
        vertices.clear();
        indices.clear();
        TriangulateSpriteOutlines(set.outlines, vertices, indices);
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["vertices"] = double(vertices.size() / 2);
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)(vertices.size() / 2));
}
BENCHMARK(BM_OutlineTriangulateBlocks)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
} // namespace
