// Shader warm-up. Each program is warmed once even when several passes share
// it; the identity sets live for one call, so warming twice counts the same.
#include "runtime/render/ShaderWarmup.h"

#include "runtime/core/log/Log.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/VBO.h"
#include "runtime/render/ViewportHelpers.h"
#include "runtime/shaders/RuntimeShader.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/shaders/ShaderProgram.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
// Three vertices make the single triangle that serves for every warm-up draw.
constexpr int kWarmupVertexCount = 3;
constexpr uint32_t kAllVertexChannels = 0x3F;
// Bytes per vertex with all six bits of kAllVertexChannels set. The two constants must change
// together, because the clear of the locked chunk is sized by this one.
constexpr int kAllChannelsVertexSize = 60;

// A null binding from the pass's Apply means there is nothing to draw with. The caller counts the
// combination either way.
void DrawWarmupChunk(DynamicVBO& buffer, const ShaderChannelBinding* channels)
{
    if (channels != nullptr)
        buffer.DrawLastChunk(static_cast<const ChannelAssigns&>(*channels));
}
} // namespace

ShaderWarmupCounts WarmupAllShaders()
{
    ShaderWarmupCounts counts;
    const double start = MonotonicSeconds();
    GfxDevice& device = CurrentGfxDevice();
    DynamicVBO& buffer = device.AccessDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // A refused chunk returns before any matrix or keyword has been touched, so there is nothing
    // to restore.
    if (!buffer.LockChunk(kAllVertexChannels, kWarmupVertexCount, 0, kChunkStrip, vertices, indices))
        return counts;
    // Clears 3 * 60 = 180 bytes. All three corners then coincide and the triangle covers no pixel.
    memset(vertices, 0, kWarmupVertexCount * kAllChannelsVertexSize);
    // The chunk is filled once and drawn again by every DrawLastChunk below, so nothing in the
    // loop may lock another chunk in this buffer.
    buffer.UnlockChunk(kWarmupVertexCount, 0);

    DeviceMatricesGuard matrices(device);
    LoadOrthoZeroToOne(-1.0f, 100.0f, false, device);

    std::vector<Object*> shaders;
    Object::FindAllDerivedObjectPointers(kClassShader, &shaders, 0);
    std::unordered_set<const Tintwork::ShaderPass*> warmedPasses;
    std::unordered_set<const Tintwork::Program*> warmedPrograms;
    ShaderKeywordSet& keywords = GlobalShaderKeywords();
    for (Object* object : shaders)
    {
        Shader* shader = dynamic_cast<Shader*>(object);
        Tintwork::RuntimeShader* form = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (form == nullptr)
            continue;
        // The variant loop overwrites the global keyword mask, so the set is copied for each
        // shader and put back after its last subshader.
        const ShaderKeywordSet saved = keywords;
        const Tintwork::PropertySheet* sheet = form->defaultProperties;
        for (Tintwork::SubShader* subShader : form->subShaders)
        {
            for (Tintwork::ShaderPass* pass : subShader->passes)
            {
                // The kind is tested first, so only normal passes enter the set. The insert fails
                // for a pass that was already met.
                if (pass->kind != Tintwork::kPassNormal || !warmedPasses.insert(pass).second)
                    continue;
                Tintwork::Program* vertex = pass->state.programs[kShaderStageVertex];
                Tintwork::Program* fragment = pass->state.programs[kShaderStageFragment];
                // The stage with more variants decides which keyword masks are walked, and a tie
                // goes to the fragment program. With 4 vertex and 8 fragment variants, the pass is
                // drawn 8 times.
                Tintwork::Program* chosen = fragment;
                if (vertex != nullptr && (fragment == nullptr || vertex->GetVariantCount() > fragment->GetVariantCount()))
                    chosen = vertex;
                // With no program in either stage there are no variants to walk, so one draw under
                // the current keywords is enough.
                if (chosen == nullptr)
                {
                    DrawWarmupChunk(buffer, pass->Apply(0, sheet, shader));
                    ++counts.combinations;
                    continue;
                }
                if (!warmedPrograms.insert(chosen).second)
                    continue;
                for (size_t v = 0; v < chosen->GetVariantCount(); ++v)
                {
                    // The mask must be in the global set before Apply, so that the pass is applied
                    // under this variant's keywords.
                    keywords.mask = chosen->GetVariantKeywords(v);
                    DrawWarmupChunk(buffer, pass->Apply(0, sheet, shader));
                    ++counts.combinations;
                }
            }
        }
        keywords = saved;
        // Counts each shader that has a runtime form, even if all its passes were skipped as
        // already warmed.
        ++counts.shaders;
    }
    PrintConsole("Shader warmup: %i shaders %i combinations %.3fs\n", counts.shaders, counts.combinations,
                 MonotonicSeconds() - start);
    return counts;
}
