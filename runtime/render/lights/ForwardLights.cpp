// Per-object light selection: importance ranking, the forward block with its
// budget fades, SH accumulation and the vertex-lit list.
#include "runtime/render/lights/ForwardLights.h"

#include "runtime/gfx/GfxCaps.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/lights/Light.h"
#include "runtime/render/lights/LightProbes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// 2·√π: coefficient 0 that evaluates to the colour.
constexpr float kAmbientToSH = 3.5449078f;
// 16π/17
constexpr float kLightToSH = 2.956793f;

// Returns a byte offset, not a pointer, because a later append may reallocate the buffer and move
// everything in it. The bytes that resize adds start as zero.
size_t AppendBytes(std::vector<uint8_t>& buffer, size_t size)
{
    const size_t offset = buffer.size();
    buffer.resize(offset + size);
    return offset;
}

// The cap at kMaxVertexLitLights matters because the vertex-lit path fills a fixed array of that
// size, however many lights the device reports.
int FixedFunctionLightLimit() { return std::min(GetGfxCaps().maxLights, kMaxVertexLitLights); }
} // namespace

// Real spherical harmonics up to the second order. For the direction (0, 0, 1) only out[0] =
// 0.282, out[2] = 0.489 and out[6] = 0.9461747 * 2/3 = 0.631 are non-zero. The zero vector is
// accepted too and leaves only out[0] and out[6] = -0.315.
void EvaluateSHBasis(const Vector3f& d, float out[9])
{
    out[0] = 0.2820948f;
    out[1] = -0.4886025f * d.y;
    out[2] = 0.4886025f * d.z;
    out[3] = -0.4886025f * d.x;
    out[4] = 1.0925485f * d.x * d.y;
    out[5] = -1.0925485f * d.y * d.z;
    out[6] = 0.9461747f * (d.z * d.z - 1.0f / 3.0f);
    out[7] = -1.0925485f * d.x * d.z;
    out[8] = 0.5462742f * (d.x * d.x - d.y * d.y);
}

// Fills out with one entry per candidate, strongest first, so out needs room for count entries.
// The stored index still refers to lights.lights, not to the candidates array. The order of equal
// importances is unspecified, as std::sort is not stable.
void SortLightsByImportance(const int* candidates, int count, const ActiveLights& lights, const Vector3f& position,
                            LightImportance* out)
{
    for (int i = 0; i < count; ++i)
    {
        const Light& light = *lights.lights[size_t(candidates[i])].light;
        const ColorRGBAf& c = light.GetColor();
        // Brightness is the weighted sum of the colour channels; the weights add up to 1, so white
        // at intensity 1 scores 1. A point light of that kind with range 10, seen from a distance
        // of 5, drops to 1 / (1 + 25 * 25 / 100) = 0.138, while a directional light that casts
        // shadows rises to 16.
        float importance = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
        if (light.GetType() == kLightDirectional)
        {
            if (light.GetShadowType() != 0)
                importance *= 16.0f;
        }
        else
            importance *= light.AttenuationAtSquaredDistance(SqrMagnitude(position - light.GetWorldPosition()));
        // The offset is far larger than usual brightness scores, so the render mode dominates the
        // order. The fades in BuildForwardLightsBlock treat a gap of 1000 or more as such a jump
        // between modes.
        if (light.GetRenderMode() == kLightRenderImportant)
            importance += 1000.0f;
        else if (light.GetRenderMode() == kLightRenderNotImportant)
            importance -= 1000.0f;
        out[i] = {candidates[i], importance};
    }
    std::sort(out, out + count, [](const LightImportance& a, const LightImportance& b) { return a.importance > b.importance; });
}

// Adds to sh without clearing it, so several lights, the ambient term and a probe can share one
// array. Coefficients are interleaved: sh[3 * i + ch] holds basis function i for channel ch. The
// weight lets a light go in partially, as the pixel fade does with 1 - fade.
void AddLightToSH(const ForwardLightsRenderer& renderer, const Light& light, float sh[27], float weight)
{
    const Vector3f center = renderer.worldBounds.m_Center;
    Vector3f direction;
    float intensity = light.GetIntensity();
    if (light.GetType() == kLightDirectional)
        direction = light.GetWorldForward() * -1.0f;
    else
    {
        const Vector3f v = light.GetWorldPosition() - center;
        const float length = Magnitude(v);
        // A light sitting on the bounds centre has no usable direction; the zero vector avoids a
        // division by zero.
        direction = length > 1e-5f ? v / length : Vector3f(0, 0, 0);
        // Dividing the local extents by the inverse scale brings them to world size, so r2 is the
        // squared half diagonal of the object and comparable with the squared range.
        const Vector3f extents = renderer.localBounds.m_Extent / renderer.inverseScale;
        const float r2 = SqrMagnitude(extents);
        const float range2 = light.GetRange() * light.GetRange();
        // An object larger than the light's reach is lit only in part, so the light is weakened by
        // the ratio of the squares: range 2 against r2 = 16 gives 4 / 16 = 0.25.
        if (r2 > range2)
            intensity *= range2 / r2;
        // The squared distance is never taken as less than r2, which keeps a light inside the
        // object's extent from flooding all of it. With range2 = 4 and r2 = 16, a light one unit
        // away is attenuated as if at 16: 1 / (1 + 25 * 16 / 4) = 1/101.
        intensity *= 1.0f / (1.0f + 25.0f * std::max(SqrMagnitude(light.GetWorldPosition() - center), r2) / range2);
    }
    const ColorRGBAf c = LightColorForColorSpace(light.GetColor());
    const float k = intensity * 2.0f * weight * kLightToSH;
    float basis[9];
    EvaluateSHBasis(direction, basis);
    const float channel[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 9; ++i)
        for (int ch = 0; ch < 3; ++ch)
            sh[3 * i + ch] += channel[ch] * k * basis[i];
}

// Ranks the candidates, hands them out in that order to the main, pixel, vertex and SH groups,
// then computes the fades, adds the probe and appends the result. The block holds pointers into
// lights.lights, so that array must not be resized or destroyed while the block is in use.
size_t BuildForwardLightsBlock(std::vector<uint8_t>& buffer, const int* candidates, int count,
                               const ActiveLights& lights, const ForwardLightsRenderer& renderer,
                               const ForwardLightsOptions& options)
{
    LightProbes* probes = nullptr;
    // A non-null probes pointer therefore implies a non-null renderer, which the probe sampling at
    // the end relies on when it dereferences it.
    if (renderer.rendererKind != kRendererIntermediate && renderer.renderer != nullptr &&
        renderer.renderer->GetUseLightProbes())
    {
        probes = GetCurrentLightProbes();
        if (probes != nullptr && probes->GetTetrahedronCount() == 0)
            probes = nullptr;
    }

    int n = count;
    if (!options.vertexLit)
    {
        // Only the leading run of on-screen indices is counted, and the scan ends at the first
        // other one. Candidates must therefore list their on-screen lights first.
        const int onScreenEnd = lights.OnScreenEnd();
        n = 0;
        while (n < count && candidates[n] < onScreenEnd)
            ++n;
    }
    // One scratch block: the ranked importances, then room for the pixel
    // lights; on the stack for the usual few candidates, else allocated.
    const size_t slots = size_t(std::max(n, 1));
    constexpr size_t kStackSlots = 16;
    alignas(8) uint8_t stackScratch[kStackSlots * (sizeof(LightImportance) + sizeof(void*))];
    std::unique_ptr<uint8_t[]> heapScratch;
    uint8_t* scratch = stackScratch;
    if (slots > kStackSlots)
    {
        heapScratch.reset(new uint8_t[slots * (sizeof(LightImportance) + sizeof(void*))]);
        scratch = heapScratch.get();
    }
    LightImportance* ranked = reinterpret_cast<LightImportance*>(scratch);
    // The pointers start after all the importance entries. Each light adds at most one pointer, so
    // slots entries are enough.
    const ActiveLight** pixel = reinterpret_cast<const ActiveLight**>(scratch + slots * sizeof(LightImportance));
    int pixelCount = 0;
    const Vector3f center = renderer.worldBounds.m_Center;
    SortLightsByImportance(candidates, n, lights, center, ranked);

    ForwardLightsBlock block;
    std::fill(block.sh, block.sh + 27, 0.0f);
    block.mainLight = nullptr;
    block.pixelLightCount = 0;
    block.vertexLightCount = 0;
    block.lastPixelLightFade = 1.0f;
    block.lastVertexLightFade = 1.0f;
    const ActiveLight* vertex[kMaxForwardVertexLights + 1];
    int vertexCount = 0;

    // Copies the block into the buffer, so every field must have its final value before this runs.
    // The references follow directly, pixel lights before vertex lights, as
    // ForwardLightsBlock::Lights and VertexLights expect.
    auto finish = [&](const ActiveLight* const* pixels, int pixelCount, const ActiveLight* const* vertices,
                      int vertexLights) {
        block.pixelLightCount = pixelCount;
        block.vertexLightCount = vertexLights;
        const size_t offset = AppendBytes(buffer, sizeof(ForwardLightsBlock) + sizeof(void*) * size_t(pixelCount + vertexLights));
        std::memcpy(buffer.data() + offset, &block, sizeof(block));
        uint8_t* refs = buffer.data() + offset + sizeof(block);
        // The vertex-lit path passes no pixel array: memcpy must not see a null source.
        if (pixelCount > 0)
            std::memcpy(refs, pixels, sizeof(void*) * size_t(pixelCount));
        if (vertexLights > 0)
            std::memcpy(refs + sizeof(void*) * size_t(pixelCount), vertices, sizeof(void*) * size_t(vertexLights));
        return offset;
    };

    // This path returns early: the strongest lights go into the vertex section, while sh stays
    // zero, mainLight stays null and both fades stay 1.
    if (options.vertexLit)
    {
        const int limit = std::min(FixedFunctionLightLimit(), n);
        const ActiveLight* chosen[kMaxVertexLitLights];
        for (int i = 0; i < limit; ++i)
            chosen[i] = &lights.lights[size_t(ranked[(i)].index)];
        return finish(nullptr, 0, chosen, limit);
    }

    if (lights.hasMainLight && !lights.lights.empty())
    {
        const ActiveLight& a = lights.lights[0];
        const bool excluded = a.lightmapping == kLightmappingAuto && probes != nullptr && !options.dualLightmaps;
        // The main light is taken whether or not it is among the candidates,
        // so its culling mask is checked against the renderer's layer here.
        const bool layerLit =
            renderer.renderer == nullptr || (a.cullingMask >> (uint32_t(renderer.renderer->ReadLayer()) & 31u) & 1u) != 0;
        if (!a.hasCookie && !excluded && layerLit)
            block.mainLight = &a;
    }

    // Only the first basis function receives ambient light, which makes it equal from all
    // directions: 3.5449078 * 0.2820948 is 1, so the ambient colour comes back unchanged.
    for (int ch = 0; ch < 3; ++ch)
        block.sh[ch] = (ch == 0 ? options.ambient.r : ch == 1 ? options.ambient.g : options.ambient.b) * kAmbientToSH;

    // Rank of the automatic light that used up the pixel budget, or -1 when there is none and no
    // pixel fade applies.
    int lastPixel = -1;
    for (int idx = 0; idx < n; ++idx)
    {
        const int activeIndex = ranked[(idx)].index;
        const ActiveLight& a = lights.lights[size_t(activeIndex)];
        const bool notBaked = options.lightmapped && a.lightmapping == kLightmappingRealtimeOnly;
        if (activeIndex == 0 && block.mainLight != nullptr && !notBaked)
            continue;
        // With the main slot still empty, the highest ranked directional light that qualifies
        // takes it. It uses none of the pixel budget.
        if (block.mainLight == nullptr && a.type == kLightDirectional && a.renderMode != kLightRenderNotImportant &&
            !a.hasCookie && !notBaked)
        {
            block.mainLight = &a;
            continue;
        }
        // Important lights become pixel lights even beyond the limit, yet they count towards it.
        // With a limit of 2 and three important lights ahead of an automatic one, all three are
        // pixel lights and the automatic one moves on to the vertex or SH group.
        if (!options.noAdditionalPass &&
            (a.renderMode == kLightRenderImportant ||
             (a.renderMode == kLightRenderAuto && pixelCount < options.pixelLightLimit)))
        {
            pixel[pixelCount++] = &a;
            if (pixelCount == options.pixelLightLimit && a.renderMode != kLightRenderImportant)
                lastPixel = idx;
            continue;
        }
        if (!options.lightmapped)
        {
            // Directional lights skip the vertex slots, and so does every light after the fourth
            // vertex light. On a lightmapped object the leftovers are dropped instead.
            if (a.type == kLightDirectional || vertexCount >= kMaxForwardVertexLights)
                AddLightToSH(renderer, *a.light, block.sh, 1.0f);
            else
                vertex[vertexCount++] = &a;
        }
    }

    // Fades at the budget edges, so that lights crossing them change gradually.
    const int pixelCountBefore = pixelCount;
    const int vertexCountBefore = vertexCount;
    bool insertionHitLimit = false;
    // The fade compares the light with its neighbours in rank, so it needs one on each side.
    if (lastPixel >= 1 && lastPixel < n - 1)
    {
        const float above = ranked[(lastPixel - 1)].importance;
        const float below = ranked[(lastPixel + 1)].importance;
        if (above - below < 1000.0f)
        {
            // Importances 5, 3 and 1 give (3 - 1) / 4.001, about 0.5. As the light sinks towards
            // the one below, the fade nears 0, so trading places with it causes no jump. The 0.001
            // keeps the divisor above zero when the neighbours are equal.
            const float fade = std::clamp((ranked[(lastPixel)].importance - below) / (above - below + 0.001f), 0.0f, 1.0f);
            block.lastPixelLightFade = fade;
            if (!options.lightmapped)
            {
                const ActiveLight& a = lights.lights[size_t(ranked[(lastPixel)].index)];
                if (a.type == kLightDirectional)
                    AddLightToSH(renderer, *a.light, block.sh, 1.0f - fade);
                else
                {
                    // The fading pixel light is also entered as the first vertex light. If all
                    // four slots are taken, the last entry drops out to keep the count within the
                    // limit.
                    insertionHitLimit = vertexCount == kMaxForwardVertexLights;
                    const int kept = std::min(vertexCount, kMaxForwardVertexLights - 1);
                    for (int i = kept; i > 0; --i)
                        vertex[i] = vertex[i - 1];
                    vertex[0] = &a;
                    vertexCount = kept + 1;
                }
            }
        }
    }
    if (vertexCount > 0)
    {
        block.lastVertexLightFade = 1.0f;
        // Uses the counts from before the insertion, less one if that pushed an entry out. Two
        // pixel and three vertex lights give v = 4, compared with ranks 3 and 5.
        const int v = pixelCountBefore + vertexCountBefore - 1 - (insertionHitLimit ? 1 : 0);
        if (v >= 1 && v < n - 1)
        {
            const float above = ranked[(v - 1)].importance;
            const float below = ranked[(v + 1)].importance;
            if (above - below < 1000.0f)
                block.lastVertexLightFade =
                    std::clamp((ranked[(v)].importance - below) / (above - below + 0.001f), 0.0f, 1.0f);
        }
    }

    // The probe uses the same 27-value layout and is added on top of the ambient light and the
    // lights already gathered.
    if (probes != nullptr)
    {
        float probe[27];
        int index = -1;
        probes->GetInterpolatedLightProbe(renderer.renderer->GetLightProbeSamplePosition(center), renderer.renderer,
                                          probe, index);
        for (int j = 0; j < 27; ++j)
            block.sh[j] += probe[j];
    }
    return finish(pixel, pixelCount, vertex, vertexCount);
}

size_t BuildVertexLitLightList(std::vector<uint8_t>& buffer, const int* candidates, int count,
                               const ActiveLights& lights, const ForwardLightsRenderer& renderer)
{
    std::unique_ptr<LightImportance[]> ranked(new LightImportance[size_t(std::max(count, 1))]);
    SortLightsByImportance(candidates, count, lights, renderer.worldBounds.m_Center, ranked.get());
    const int n = std::min(FixedFunctionLightLimit(), count);
    // The count gets a whole pointer-sized slot, so the pointers begin at sizeof(void*). Three
    // lights with 8-byte pointers take 32 bytes.
    const size_t offset = AppendBytes(buffer, sizeof(void*) * size_t(n + 1));
    const int32_t count32 = n;
    std::memcpy(buffer.data() + offset, &count32, sizeof(count32));
    for (int i = 0; i < n; ++i)
    {
        const ActiveLight* a = &lights.lights[size_t(ranked[(i)].index)];
        std::memcpy(buffer.data() + offset + sizeof(void*) * size_t(i + 1), &a, sizeof(a));
    }
    return offset;
}
