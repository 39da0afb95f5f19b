// The terrain base-map bake: RecalculateBasemap of a 1024 x 1024 base map
// from 4 splats of 512 x 512 and one 512 x 512 alphamap, against a plain loop
// doing the same GetPixels32 reads of the splat level and of the alphamap,
// the same 16.16 integer walk over those arrays and the same mip
// regeneration (at most 1.2x).
#include "bench/support/RuntimeAgainstPlain.h"
#include "runtime/gfx/GfxDeviceNull.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/image/ImageBlitter.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/terrain/TerrainData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Sets up a terrain with four noise splats and one alphamap, then times its own bake against a
// hand-written one. The sampling figures of the plain bake are worked out once beforehand, but its
// pixel reads and mip regeneration stay inside the timed lambda. kSplats also equals the four
// channels of an alphamap pixel, and the plain loop depends on that when it copies weights.
const int kBase = 1024, kSplat = 512, kAlpha = 512, kSplats = 4;
const float kTerrainSide = 512.0f;

Texture2D* MakeSplatTexture(int seed)
{
    Texture2D* texture = NewTexture2D(kMemTexture, kCreateObjectDefault);
    texture->ResetFormatAndSize(kSplat, kSplat, kTexFormatRGBA32, kTexture2DMipMaps, 1, 0);
    uint8_t* data = texture->GetRawImageData();
    // Fills level 0 with repeatable noise that differs by seed. The mip levels are regenerated
    // afterwards because the plain loop samples the smaller ones.
    for (size_t i = 0; i < (size_t)kSplat * kSplat * 4; ++i)
        data[i] = (uint8_t)((i * 2654435761u + seed * 977u) >> 13);
    texture->RegenerateMipLevels();
    return texture;
}

// What the bake reads per splat, with the same figures.
struct PlainSampler
{
    Texture2D* texture;
    int mip, width, height;
    uint32_t maskX, maskZ, stepX, stepZ, startX, startZ;
    std::vector<ColorRGBA32> texels;
};

void BM_TerrainBasemap(benchmark::State& state)
{
    // The class callbacks are entered once per process.
    static const bool registered = [] {
        Object::CleanupRegistry();
        Object::InitializeRegistry();
        RegisterClass_NamedObject();
        RegisterClass_Texture();
        RegisterClass_Texture2D();
        RegisterClass_TerrainData();
        RegisterAllClasses();
        RegisterImageBlitter();
        return true;
    }();
    (void)registered;
    // Set on every call, not once like the classes, because the end of this function clears it.
    SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)());

    TerrainData* terrain =
        static_cast<TerrainData*>(Object::CreateByClassID(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    terrain->GetHeightmap().SetResolution(513);
    terrain->GetHeightmap().SetSize(Vector3f(kTerrainSide, 50.0f, kTerrainSide));
    SplatDatabase& splats = terrain->GetSplatDatabase();
    std::vector<SplatPrototype> prototypes(kSplats);
    const float tiles[kSplats] = { 15.0f, 32.0f, 64.0f, 128.0f };
    for (int k = 0; k < kSplats; ++k)
    {
        prototypes[k].texture = PPtr<Texture2D>(MakeSplatTexture(k));
        prototypes[k].tileSize = Vector2f(tiles[k], tiles[k]);
        prototypes[k].tileOffset = Vector2f(1.5f * k, 0.5f * k);
    }
    splats.SetSplatPrototypes(prototypes);
    splats.SetBaseMapResolution(kBase);
    std::vector<float> weights((size_t)kAlpha * kAlpha * kSplats);
    // Modulo 4 the test comes down to (p + k) % 4 == 0, so each texel gives full weight to exactly
    // one splat: texel 0 to splat 0, texel 1 to splat 3, texel 2 to splat 2.
    for (size_t p = 0; p < (size_t)kAlpha * kAlpha; ++p)
        for (int k = 0; k < kSplats; ++k)
            weights[p * kSplats + k] = (float)((p * 31 + k * 7) % 4 == 0 ? 1 : 0);
    splats.SetAlphamaps(0, 0, kAlpha, kAlpha, weights.data());

    // The plain loop's own arrays, figured as the bake figures them.
    std::vector<PlainSampler> samplers;
    for (int k = 0; k < kSplats; ++k)
    {
        PlainSampler s;
        s.texture = prototypes[k].texture.Resolve();
        const double repeats = kTerrainSide / tiles[k];
        // The base-map pixels one tile covers, kept at 1 or more because the next line divides by
        // its square.
        const int64_t per = std::max<int64_t>(1, (int64_t)(kBase / repeats));
        const int64_t ratio = ((int64_t)kSplat * kSplat) / (per * per);
        // Half the log2 of an area ratio is the log2 of the side ratio. A tile of 32 repeats 16
        // times and covers 64 pixels, so the ratio is 64 and the mip is 3, 64 texels wide. The
        // test for zero keeps log2 from giving minus infinity when a tile covers more than 512
        // pixels.
        s.mip = std::clamp(ratio > 0 ? (int)(std::log2((double)ratio) * 0.5) : 0, 0, s.texture->GetMipmapCount() - 1);
        s.width = s.height = std::max(kSplat >> s.mip, 1);
        s.maskX = (uint32_t)s.width * 65536u - 1u;
        s.maskZ = (uint32_t)s.height * 65536u - 1u;
        // For the tile of 32 this is 16 * 64 / 1024 * 65536 = 65536, one texel per base-map pixel.
        s.stepX = s.stepZ = (uint32_t)(repeats * s.width / kBase * 65536.0);
        // The cast goes through int32_t because converting a negative double straight to unsigned
        // is undefined. For splat 1 the offset of 1.5 gives 3 texels, or 196608.
        s.startX = (uint32_t)(int32_t)(s.width * repeats * prototypes[k].tileOffset.x / kTerrainSide * 65536.0);
        s.startZ = (uint32_t)(int32_t)(s.height * repeats * prototypes[k].tileOffset.y / kTerrainSide * 65536.0);
        s.texels.resize((size_t)s.width * s.height);
        samplers.push_back(std::move(s));
    }
    Texture2D* alphamap = splats.GetAlphamapTexture(0);
    Texture2D* plainBase = NewTexture2D(kMemTexture, kCreateObjectDefault);
    plainBase->ResetFormatAndSize(kBase, kBase, kTexFormatRGBA32, kTexture2DMipMaps, 1, 0);
    std::vector<ColorRGBA32> alphaPixels((size_t)kAlpha * kAlpha);
    std::vector<uint8_t> plainWeights((size_t)kAlpha * kAlpha * kSplats);

    auto plain = [&] {
        for (PlainSampler& s : samplers)
            s.texture->GetPixels32(s.mip, s.texels.data());
        alphamap->GetPixels32(0, alphaPixels.data());
        for (size_t p = 0; p < alphaPixels.size(); ++p)
            memcpy(&plainWeights[p * 4], &alphaPixels[p], 4);
        // This is 32768, half an alphamap texel per base pixel, so bx = 3 reads texel 1 and bx =
        // 1023 reads texel 511.
        const uint32_t q = (uint32_t)(((uint64_t)kAlpha * 65536u) / kBase);
        uint32_t* out = reinterpret_cast<uint32_t*>(plainBase->GetRawImageData());
        uint32_t z[kSplats], x[kSplats];
        // Half a step is added so that samples fall at pixel centres.
        for (int k = 0; k < kSplats; ++k)
            z[k] = samplers[k].maskZ & (samplers[k].startZ + samplers[k].stepZ / 2);
        for (int by = 0; by < kBase; ++by)
        {
            // x restarts for each row, while z carries on from row to row.
            for (int k = 0; k < kSplats; ++k)
                x[k] = samplers[k].maskX & (samplers[k].startX + samplers[k].stepX / 2);
            const uint8_t* row = plainWeights.data() + (size_t)((by * q) >> 16) * kAlpha * kSplats;
            for (int bx = 0; bx < kBase; ++bx)
            {
                const uint8_t* w = row + (size_t)((bx * q) >> 16) * kSplats;
                uint32_t color = 0;
                for (int k = 0; k < kSplats; ++k)
                {
                    const PlainSampler& s = samplers[k];
                    const ColorRGBA32& t = s.texels[(size_t)(z[k] >> 16) * s.width + (x[k] >> 16)];
                    const uint32_t a = w[k];
                    // Each channel is scaled on its own and shifted back to its byte, with red
                    // lowest and the top byte left at 0. Dividing by 256 turns 255 * 255 into 254.
                    // While the four weights add up to at most 255, no channel can carry into the
                    // next.
                    color += ((a * t.r) >> 8) | (((a * t.g) >> 8) << 8) | (((a * t.b) >> 8) << 16);
                    x[k] = s.maskX & (x[k] + s.stepX);
                }
                out[(size_t)by * kBase + bx] = color;
            }
            for (int k = 0; k < kSplats; ++k)
                z[k] = samplers[k].maskZ & (z[k] + samplers[k].stepZ);
        }
        plainBase->RegenerateMipLevels();
        benchmark::ClobberMemory();
    };
    auto engine = [&] {
        splats.RecalculateBasemap(false);
        benchmark::ClobberMemory();
    };
    ReportInTurn(state, engine, plain);
    state.SetItemsProcessed((int64_t)state.iterations() * kBase * kBase);

    // The splat database belongs to the terrain and must not be used after the terrain goes; the
    // alphamap pointer was taken earlier for that reason. The device is cleared last, after the
    // textures are destroyed.
    DestroyObjectNoChecks(plainBase);
    DestroyObjectNoChecks(terrain);
    for (const SplatPrototype& prototype : prototypes)
        DestroyObjectNoChecks(prototype.texture.Resolve());
    DestroyObjectNoChecks(alphamap);
    SetCurrentGfxDevice(nullptr);
}
BENCHMARK(BM_TerrainBasemap)->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace
