// Passes from the parse tree: stage programs and their variants, parameter
// layouts, channel bindings and texture stages.
#include "runtime/shaders/tintwork/PassPrograms.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/CurrentLoadingShader.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/GpuProgram.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/PropertyUsageCollector.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/shaders/ShaderPass.h"
#include "runtime/shaders/ShaderProgram.h"

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

namespace Tintwork
{
namespace
{
// Builds a ShaderPass from its parsed form. BuildFromParsed converts the render state first, then
// has BuildStageProgram make a program for each parsed stage, and last fills the fixed-function
// texture stages. BuildStageProgram groups the stage's sub-programs by keyword mask and calls
// BuildProgramVariant for those the device can take, which fills the variant's channels and
// parameter layout through the smaller helpers. The pass's own PropertyUsageCollector is handed
// through all these steps, so they share one record of the properties in use.
constexpr int kTextureBytes = 80;
constexpr int kMatrixPropertyBytes = 64;

ShaderParamType ToParamType(int parsedType)
{
    // Kept as declared: the Metal device writes halves and shorts in two
    // bytes where the program's constants hold them (the OpenGL ES devices
    // take their types from the linked program instead).
    switch (parsedType)
    {
    case 1: return kShaderParamInt;
    case 2: return kShaderParamBool;
    case 3: return kShaderParamHalf;
    case 4: return kShaderParamShort;
    default: return kShaderParamFloat;
    }
}

uint64_t KeywordMask(const ParserSubProgram& parsed)
{
    // The first word is the low half: words 1 and 2 give 0x200000001. The second word is widened
    // before the shift, because shifting a 32-bit value by 32 bits is undefined.
    return uint64_t(parsed.keywordMask[0]) | uint64_t(parsed.keywordMask[1]) << 32;
}

// With no device this reports the null renderer, for which BuildStageProgram leaves out the shadow
// sampler test.
int RendererKind() { return HasCurrentGfxDevice() ? int(CurrentGfxDevice().GetRenderer()) : int(kGfxRendererNull); }

size_t ValueParamCount(const GpuProgramParamLayout& layout)
{
    // Counts the loose parameters and those inside constant buffers together; textures and buffer
    // parameters do not count towards the limit.
    size_t count = layout.GetValueParams().size();
    for (const GpuProgramParamLayout::ConstantBuffer& buffer : layout.GetConstantBuffers())
        count += buffer.m_ValueParams.size();
    return count;
}

// A declared size rounded up to whole 16-byte registers; sizes below 0 are 0
// and the rounding stays within the int range.
int RoundedConstantBufferSize(int declared)
{
    if (declared <= 0)
        return 0;
    // 20 becomes 35 and then 32, while 32 stays 32. The sum is taken in 64 bits because adding 15
    // near INT_MAX would overflow an int; the cap is itself a multiple of 16.
    const int64_t rounded = (int64_t(declared) + 15) & ~int64_t(15);
    return int(std::min<int64_t>(rounded, INT_MAX & ~15));
}

// The variants built for one keyword set. Both lists are kept until all sub-programs have been
// seen, since an unusable variant is wanted only if no usable one turns up.
struct MaskBuckets
{
    std::vector<SubProgram*> usable;
    std::vector<SubProgram*> unusable;
};
} // namespace

void AddValueParams(GpuProgramParamLayout& layout, const std::vector<ParserMatrixParam>& matrices,
                    const std::vector<ParserVectorParam>& vectors, int constantBuffer,
                    PropertyUsageCollector& passUsage)
{
    // A constantBuffer of -1 adds loose parameters; otherwise it is the index that
    // AddConstantBuffer returned, so the buffer has to be added to the layout first.
    for (const ParserVectorParam& vector : vectors)
        layout.AddVectorParam(vector.index, ToParamType(vector.type), vector.dimension, vector.name.c_str(),
                              constantBuffer, &passUsage);
    for (const ParserMatrixParam& matrix : matrices)
        layout.AddMatrixParam(matrix.index, ToParamType(matrix.type), matrix.name.c_str(), matrix.rows, 4,
                              constantBuffer, &passUsage);
}

void CopyChannelBindings(ShaderChannelBinding& binding, const ParserChannelBindings& parsed)
{
    // Starts from an empty binding so that no earlier target survives. A negative source means
    // that the target is not fed, and the directly wired state is recomputed once all the targets
    // are bound.
    binding = ShaderChannelBinding();
    for (int target = 0; target < kParserChannelTargetCount; ++target)
        if (parsed.source[target] >= 0)
            binding.Bind(ShaderChannel(parsed.source[target]), target);
    binding.RecomputeDirectlyWired();
}

// Always hands back the variant, even if it has no GPU program or was marked unusable;
// BuildStageProgram decides whether to keep it. The caller owns the result.
SubProgram* BuildProgramVariant(const ParserSubProgram& parsed, ShaderErrors& errors, PropertyUsageCollector& passUsage)
{
    SubProgram* variant = QORTA_NEW(SubProgram, kMemShader)(parsed.code.c_str(), errors);
    // Channels that the variant already has after construction win over the parsed ones. If
    // neither source gives any, the vertex position is bound so that the variant has at least one
    // input.
    if (variant->GetChannels().GetTargetMask() == 0)
    {
        CopyChannelBindings(variant->GetChannels(), parsed.channels);
        if (variant->GetChannels().GetTargetMask() == 0)
            variant->GetChannels().Bind(kShaderChannelVertex, kVertexInputPosition);
    }
    GpuProgramParamLayout& layout = variant->GetLayout();
    AddValueParams(layout, parsed.matrixParams, parsed.vectorParams, -1, passUsage);
    for (const ParserConstantBuffer& buffer : parsed.constantBuffers)
    {
        // Stays -1 when no binding carries the buffer's name.
        int bindIndex = -1;
        for (const ParserConstantBufferBind& bind : parsed.constantBufferBinds)
            if (bind.name == buffer.name)
                bindIndex = bind.index; // the last binding of the name wins
        const int size = RoundedConstantBufferSize(buffer.size);
        const int index = layout.AddConstantBuffer(buffer.name.c_str(), size, bindIndex);
        // The device gets the same rounded size as the layout, so the two agree on the buffer.
        // Without a device the layout is still filled in full.
        if (HasCurrentGfxDevice())
            CurrentGfxDevice().RegisterConstantBuffer(FastPropertyName(buffer.name.c_str()).index, size);
        AddValueParams(layout, buffer.matrixParams, buffer.vectorParams, index, passUsage);
    }
    // The loose values and the constant buffers with their members must all be in the layout by
    // this point; textures and buffer parameters are added after the seal.
    layout.SortAndSeal();
    for (const ParserTextureParam& texture : parsed.textureParams)
        layout.AddTextureParam(texture.index, texture.samplerIndex, texture.name.c_str(), texture.dimension,
                               &passUsage);
    // The limit is inclusive: with a maximum of 256, a variant with 256 value parameters passes
    // and one with 257 is marked. A variant without a GPU program is not measured.
    if (variant->GetGpuProgram() != nullptr && ValueParamCount(layout) > size_t(GetGfxCaps().maxProgramValueParams))
        variant->MarkUnusable();
    for (const ParserBufferParam& buffer : parsed.bufferParams)
        layout.AddBufferParam(buffer.index, buffer.name.c_str(), &passUsage);
    return variant;
}

Program* BuildStageProgram(const ParserSubProgramList& parsed, int stage, int programID, ShaderErrors& errors,
                           PropertyUsageCollector& passUsage)
{
    const int renderer = RendererKind();
    const int nativeShadowsBit = ShaderKeywordIndex("SHADOWS_NATIVE");
    // An index of 64 or more yields an empty mask, so the shadow test below never matches;
    // shifting by that much would be undefined.
    const uint64_t nativeShadows = nativeShadowsBit < 64 ? uint64_t(1) << nativeShadowsBit : 0;
    // The masks, buckets and elsewhere lists run in parallel, in the order in which keyword sets
    // first appear; positions maps a mask to its index in them.
    std::vector<uint64_t> masks;
    std::map<uint64_t, size_t> positions;
    std::vector<MaskBuckets> buckets;
    // Sets with a program for another device only.
    std::vector<bool> elsewhere;
    for (const std::unique_ptr<ParserSubProgram>& subProgram : parsed)
    {
        const uint64_t mask = KeywordMask(*subProgram);
        std::map<uint64_t, size_t>::iterator found = positions.find(mask);
        if (found == positions.end())
        {
            // The set gets its place before the checks that may skip the sub-program, so a set
            // with nothing built is still present for the missing variant test below.
            found = positions.emplace(mask, masks.size()).first;
            masks.push_back(mask);
            buckets.emplace_back();
            elsewhere.push_back(false);
        }
        // Skipped without setting the elsewhere flag, so this check alone does not lead to a
        // missing variant entry.
        if (renderer != kGfxRendererNull && !GetGfxCaps().hasShadowSamplers && (mask & nativeShadows) != 0)
            continue;
        // Tested before BuildProgramVariant, so source meant for another renderer is never
        // compiled here.
        if (!CanUseProgramSourceForRenderer(renderer, subProgram->code.c_str()))
        {
            elsewhere[found->second] = true;
            continue;
        }
        SubProgram* variant = BuildProgramVariant(*subProgram, errors, passUsage);
        const GpuProgram* program = variant->GetGpuProgram();
        if (program != nullptr && program->IsUsable())
            buckets[found->second].usable.push_back(variant);
        else
            buckets[found->second].unusable.push_back(variant);
    }
    // Has to follow the same choice as the loop that adds the variants. One set with two usable
    // and one unusable variant and another with a single unusable one give 2 + 1 = 3.
    size_t count = 0;
    for (const MaskBuckets& bucket : buckets)
        count += bucket.usable.empty() ? bucket.unusable.size() : bucket.usable.size();
    Program* program = QORTA_NEW(Program, kMemShader)(int(count), stage);
    program->SetProgramID(programID);
    for (size_t position = 0; position < buckets.size(); ++position)
    {
        MaskBuckets& bucket = buckets[position];
        const bool useUsable = !bucket.usable.empty();
        // On Metal, a set that had source only for other renderers is recorded by its mask and the
        // name of the shader being loaded, instead of vanishing from the program.
        if (renderer == kGfxRendererMetal && elsewhere[position] && bucket.usable.empty() && bucket.unusable.empty())
            program->AddMissingVariant(masks[position], CurrentLoadingShaderName());
        // When nothing in the set is usable, the unusable variants are added, so the keyword set
        // keeps an entry.
        for (SubProgram* variant : useUsable ? bucket.usable : bucket.unusable)
            program->AddVariant(variant, masks[position]);
        // A set with usable variants drops its unusable ones.
        if (useUsable)
            for (SubProgram* variant : bucket.unusable)
                DestroySubProgram(variant);
    }
    return program;
}

ShaderPass* ShaderPass::BuildFromParsed(const ParserPass& parsed, ShaderErrors& errors,
                                        PropertyNameList& subShaderNames, Shader*)
{
    ShaderPass* pass = QORTA_NEW(ShaderPass, kMemShader)(kPassNormal);
    pass->state.BuildFromParsed(parsed.state, subShaderNames, pass->usage);
    CopyChannelBindings(pass->channels, parsed.state.channels);
    pass->tags = parsed.tags;
    pass->name = parsed.name;
    for (int stage = 0; stage < kParserProgramSlotCount; ++stage)
    {
        if (parsed.programs[stage] == nullptr)
            continue;
        Program* program = BuildStageProgram(*parsed.programs[stage], stage, parsed.state.gpuProgramID, errors,
                                             pass->usage);
        // AttachStageProgram takes its own reference to a supported program, and the Release below
        // gives up the builder's. An unsupported program is not kept and adds 0 to the channel
        // mask.
        pass->programChannels |= pass->state.AttachStageProgram(stage, program);
        program->Release();
    }
    // Both lists have one entry per parsed stage, and index i refers to the same stage in each.
    pass->textureStages.resize(parsed.textureStages.size());
    pass->textureEnvs.resize(parsed.textureStages.size());
    for (size_t i = 0; i < parsed.textureStages.size(); ++i)
    {
        const ParserTextureStage& source = parsed.textureStages[i];
        TextureStage& stage = pass->textureStages[i];
        stage.textureName = source.textureName;
        NotePropertyUse(subShaderNames, pass->usage, source.textureName, kTextureBytes);
        stage.matrixName = source.matrixName;
        NotePropertyUse(subShaderNames, pass->usage, source.matrixName, kMatrixPropertyBytes);
        stage.colorCombiner = source.colorCombiner;
        stage.alphaCombiner = source.alphaCombiner;
        if (source.hasConstantColor)
        {
            stage.constantColor = ConvertVectorValue(source.constantColor);
            stage.hasConstantColor = true;
            // A property for the whole color counts 16 bytes. Otherwise each component that names
            // its own property counts 4, and components without one are ignored by
            // NotePropertyUse.
            if (stage.constantColor.propertyName != -1)
                NotePropertyUse(subShaderNames, pass->usage, stage.constantColor.propertyName, 16);
            else
                for (const FloatValue* c : {&stage.constantColor.x, &stage.constantColor.y, &stage.constantColor.z,
                                            &stage.constantColor.w})
                    NotePropertyUse(subShaderNames, pass->usage, c->propertyName, 4);
        }
        // The second form of the same stage, with names as FastPropertyName and the color as
        // property references. It is copied from the converted stage, so it must be filled after
        // it.
        ShaderTextureEnv& env = pass->textureEnvs[i];
        env.textureName = FastPropertyName(stage.textureName);
        env.matrixName = FastPropertyName(stage.matrixName);
        env.colorCombiner = stage.colorCombiner;
        env.alphaCombiner = stage.alphaCombiner;
        env.constantColorName = FastPropertyName(stage.constantColor.propertyName);
        const FloatValue* channels[4] = {&stage.constantColor.x, &stage.constantColor.y, &stage.constantColor.z,
                                         &stage.constantColor.w};
        for (int c = 0; c < 4; ++c)
            env.constantColor[c] = GfxPropertyRef{channels[c]->value, channels[c]->propertyName};
    }
    pass->ResolveLightMode();
    return pass;
}

ShaderPass* ShaderPass::BuildGrabPass(const ParserGrabPass& parsed)
{
    ShaderPass* pass = QORTA_NEW(ShaderPass, kMemShader)(kPassGrab);
    pass->name = parsed.name;
    pass->tags = parsed.tags;
    // An unnamed grab leaves grabTextureName at its default.
    if (!parsed.textureName.empty())
        pass->grabTextureName = FastPropertyName(parsed.textureName.c_str());
    pass->ResolveLightMode();
    return pass;
}
} // namespace Tintwork
