// Render states, pipeline and depth-stencil states and draw preparation of
// the Metal device: the engine's state objects become cached Metal objects,
// and raster state is re-sent to the encoder only when it changed.
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/log/Log.h"
#include "runtime/gfx/GpuProgramParamLayout.h"
#include "runtime/gfx/GpuProgramParameters.h"
#include "runtime/gfx/metal/GfxDeviceMetal.h"
#include "runtime/gfx/metal/GpuProgramMetal.h"
#include "runtime/gfx/metal/MetalClasses.h"
#include "runtime/gfx/metal/MetalPassState.h"
#include "runtime/gfx/metal/MetalStateTables.h"
#include "runtime/gfx/metal/MetalVertexLayout.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
// Turns engine state descriptions into Metal objects in two stages. The Make methods keep one
// shared object per distinct description, and the Apply and Set methods record the current one and
// raise a dirty flag when it differs. MetalPrepareDraw then settles a draw: it picks
// fixed-function programs where none are bound, finds or builds the pipeline for the programs,
// vertex layout, blend state and target formats, has PrepareDrawCall write the constants, and
// sends the encoder what is out of date. Since equal descriptions share an object, addresses stand
// for contents in comparisons and cache keys.
bool gSystemBefore81 = false;

// Equal descriptions give the same pointer, so callers compare state by address. The object is
// made with new and entered in the device's map; callers share it and must not delete it.
template <typename Desc, typename State, typename Map>
State* MakeMetalStateObject(Map& map, const Desc& desc)
{
    // The description's raw bytes are the key: copy into a zeroed record so
    // padding compares equal.
    Desc key;
    std::memset(static_cast<void*>(&key), 0, sizeof key);
    key = desc;
    auto found = map.find(key);
    if (found != map.end())
        return found->second;
    State* state = new State();
    state->desc = desc;
    map.emplace(key, state);
    return state;
}

// Returns 0, Metal's invalid pixel format, for a null surface, one with flag bit 6 set, or one
// without the requested texture. The pipeline then has no attachment in that place. The second
// texture is where the draw path looks for the stencil format.
uint32_t MetalSurfaceFormat(const RenderSurfaceMetal* surface, bool second)
{
    if (surface == nullptr || (surface->flags & (1u << 6)))
        return 0;
    const MTLTexture* texture = second ? surface->secondTexture : surface->texture;
    return texture != nullptr ? texture->pixelFormat() : 0;
}
} // namespace

// GetDepthStencilState reads this when it builds an object, and objects already cached are not
// rebuilt. It therefore has to be set before the first draw to hold for all of them.
void GfxDeviceMetal::SetSystemBefore81(bool before)
{
    gSystemBefore81 = before;
}

void GfxDeviceMetal::SetProjectionYFlip(bool flip)
{
    if (flip == m_ProjectionYFlip)
        return;
    GfxDevice::SetProjectionYFlip(flip);
    m_TransformDirty |= 4;
    // The flip is a term in the front-face winding that MetalPrepareDraw computes, so the raster
    // state has to be sent again.
    m_RasterDirty = 1;
    // The flip is also a member of DepthStencilKey: on systems before 8.1 it decides which face
    // gets which stencil settings.
    m_DepthStencilDirty = 1;
}

// The address returned becomes part of PipelineStateKey, so two materials with equal blend
// descriptions end up with the same pipeline.
DeviceBlendState* GfxDeviceMetal::MakeBlendState(const GfxBlendStateDesc& desc)
{
    return MakeMetalStateObject<GfxBlendStateDesc, DeviceBlendState>(m_BlendStates, desc);
}

// Sharing by description lets ApplyDepthState detect a repeat by address, and keeps
// DepthStencilKey down to pointers.
DeviceDepthState* GfxDeviceMetal::MakeDepthState(const GfxDepthStateDesc& desc)
{
    return MakeMetalStateObject<GfxDepthStateDesc, DeviceDepthState>(m_DepthStates, desc);
}

DeviceStencilState* GfxDeviceMetal::MakeStencilState(const GfxStencilStateDesc& desc)
{
    return MakeMetalStateObject<GfxStencilStateDesc, DeviceStencilState>(m_StencilStates, desc);
}

DeviceRasterState* GfxDeviceMetal::MakeRasterState(const GfxRasterStateDesc& desc)
{
    return MakeMetalStateObject<GfxRasterStateDesc, DeviceRasterState>(m_RasterStates, desc);
}

// No pipeline flag is raised here, because MetalPrepareDraw compares m_CurrentBlend with the last
// key itself. The fixed-function key does need one: it holds the alpha test function of the blend
// state.
void GfxDeviceMetal::ApplyBlendState(const DeviceBlendState* state, float alphaRef)
{
    // Blend states are shared per description: another object may test alpha otherwise.
    if (state != m_CurrentBlend)
        m_FixedFunctionKeyDirty = 1;
    m_CurrentBlend = state;
    // Set with every blend state, draw after draw: the same reference again
    // must not cost the next fixed-function draw its constant copy.
    const float reference[4] = {alphaRef, alphaRef, alphaRef, alphaRef};
    SetBuiltinVectorIfChanged(kShaderVecAlphaTestReference, reference);
}

// Null may be applied. The draw then sends no raster state and leaves the dirty flag up, so the
// next real state is sent in full.
void GfxDeviceMetal::ApplyRasterState(const DeviceRasterState* state)
{
    if (state == m_CurrentRaster)
        return;
    m_CurrentRaster = state;
    m_RasterDirty = 1;
}

// The depth-stencil object is looked up again at the next draw. Null is allowed and stands for
// compare function 0 with depth writes off.
void GfxDeviceMetal::ApplyDepthState(const DeviceDepthState* state)
{
    if (state == m_CurrentDepth)
        return;
    m_CurrentDepth = state;
    m_DepthStencilDirty = 1;
}

// The reference is no part of DepthStencilKey; it goes to the encoder separately. Going from
// reference 1 to 2 with the same state raises the flag, finds the same cached object and sends
// just a new reference value with it.
void GfxDeviceMetal::ApplyStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (state == m_CurrentStencil && stencilRef == m_StencilRef)
        return;
    m_CurrentStencil = state;
    m_StencilRef = stencilRef;
    m_DepthStencilDirty = 1;
}

// Takes part in the winding test together with mirroring and the projection flip, so a change
// means sending the raster state again.
void GfxDeviceMetal::SetRevertBackfacing(bool revert)
{
    if (uint8_t(revert) == m_RevertBackfacing)
        return;
    m_RevertBackfacing = revert;
    m_RasterDirty = 1;
}

// Stored as 0 or 1, which are Metal's fill and lines modes; the draw casts the value straight to
// MTLTriangleFillMode.
void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (uint8_t(wire) == m_Wireframe)
        return;
    m_Wireframe = wire;
    m_RasterDirty = 1;
}

void GfxDeviceMetal::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                          const GpuProgramParameters* const parameters[kShaderStageCount],
                                          const Tintwork::PropertySheet*)
{
    // Without a recording client the render thread is this thread: the
    // programs' own values are gathered by the program support.
    const uint8_t* values[kShaderStageCount] = {};
    SetShadersOnRenderThread(programs, parameters, values);
}

// The order matters here. Block space is reserved for each stage and the layout finished before
// parameters are applied, because applying them writes into that block.
void GfxDeviceMetal::SetShadersOnRenderThread(GpuProgram* const programs[kShaderStageCount],
                                              const GpuProgramParameters* const parameters[kShaderStageCount],
                                              const uint8_t* const paramValues[kShaderStageCount])
{
    m_ChannelBinding = ShaderChannelBinding();
    MetalEnsurePass();
    m_Ring.StartBlocks();
    // The new chain of blocks holds none of the fixed-function vectors, so the next fixed-function
    // draw must not take them as already copied.
    m_FixedFunctionCopyValid = false;
    // These bits say that an identity texture matrix is already in the chain of blocks. A new
    // chain has none, and a bit left set would make PrepareDrawCall skip a matrix that was never
    // written.
    std::fill(std::begin(m_IdentityTexMatrices), std::end(m_IdentityTexMatrices), uint8_t(0));
    for (int stage = 1; stage < kShaderStageCount; ++stage)
    {
        GpuProgram* program = programs ? programs[stage] : nullptr;
        // A stage without parameters gets a null layout: it reserves no space, and both the loop
        // below and PrepareDrawCall pass over it.
        GpuProgramParamLayout* layout =
            parameters && parameters[stage] ? parameters[stage]->GetGatherLayout() : nullptr;
        m_StagePrograms[stage] = program;
        // The two arrays differ later: FixedFunctionSetup puts its own programs into
        // m_StagePrograms and leaves m_BoundPrograms alone, which is how a draw can tell that
        // nothing was bound.
        m_BoundPrograms[stage] = program;
        m_StageLayouts[stage] = layout;
        if (program && layout && !layout->GetConstantBuffers().empty())
            m_Ring.ReserveStage(stage, uint32_t(layout->GetConstantBuffers()[0].m_Size));
    }
    m_Ring.FinishBlocks();
    // Entry plans hold positions checked against the old layouts and stage sizes, so they are
    // built again at the next draw.
    ForgetEntryPlans();
    // A second loop, since data positions are settled only once FinishBlocks has seen the sizes of
    // all stages.
    for (int stage = 1; stage < kShaderStageCount; ++stage)
        if (m_StagePrograms[stage] && m_StageLayouts[stage])
            m_StagePrograms[stage]->ApplyParameters(paramValues ? paramValues[stage] : nullptr);
}

// The kind is checked before the downcast, so a null program or one of another kind gives null.
GpuProgramParameters* GfxDeviceMetal::PrepareProgramParameters(GpuProgram* program, int)
{
    if (program == nullptr || program->GetProgramKind() != GpuProgramMetal::kProgramKindMetal)
        return nullptr;
    return static_cast<GpuProgramMetal*>(program)->MakeParameters();
}

// ---- Pipeline and depth-stencil states -------------------------------------

MTLRenderPipelineState* GfxDeviceMetal::GetPipelineState(const PipelineStateKey& key)
{
    auto found = m_PipelineCache.find(key);
    // The entry found may be null, which is a build that failed before; the caller then skips its
    // draw.
    if (found != m_PipelineCache.end())
        return found->second;

    MTLRenderPipelineState* result = nullptr;
    MTLRenderPipelineDescriptor* descriptor = NewMetalObject<MTLRenderPipelineDescriptor>(kMetalRenderPipelineDescriptor);
    // Without a device or with either program missing nothing is built, and the null result is
    // entered in the cache like any other.
    if (descriptor != nullptr && m_Device != nullptr && key.vertexProgram != nullptr && key.fragmentProgram != nullptr)
    {
        descriptor->setDepthAttachmentPixelFormat(MTLPixelFormat(key.depthFormat));
        descriptor->setStencilAttachmentPixelFormat(MTLPixelFormat(key.stencilFormat));
        descriptor->setSampleCount(key.sampleCount);
        // The number of attachments comes from the current pass and not from the key, so the key
        // must describe the targets bound now. MetalPrepareDraw builds it from this same set.
        const int colorCount = GetMetalPassState().targets.count;
        for (int i = 0; i < colorCount && i < 4; ++i)
        {
            MTLRenderPipelineColorAttachmentDescriptor* attachment =
                NewMetalObject<MTLRenderPipelineColorAttachmentDescriptor>(kMetalRenderPipelineColorAttachmentDescriptor);
            if (attachment == nullptr)
                continue;
            attachment->setPixelFormat(MTLPixelFormat(key.colorFormats[i]));
            if (key.blendState != nullptr && key.colorFormats[i] != 0)
            {
                const GfxBlendStateDesc& blend = key.blendState->desc;
                const bool opaque = blend.srcBlend == 1 && blend.dstBlend == 0 && blend.srcBlendAlpha == 1 &&
                                    blend.dstBlendAlpha == 0 && blend.blendOp == 0 && blend.blendOpAlpha == 0;
                // A write mask other than 15 enters the block even for opaque blending, because
                // the mask is set in there. With mask 7 and factors 1 and 0 the source still
                // replaces the target, but one channel stays unwritten. Opaque with mask 15 keeps
                // Metal's defaults: blending off, all channels written.
                const bool enable = !opaque || blend.renderTargetWriteMask != 15;
                if (enable)
                {
                    attachment->setBlendingEnabled(true);
                    attachment->setRgbBlendOperation(MTLBlendOperation(MetalBlendOperation(blend.blendOp)));
                    attachment->setAlphaBlendOperation(MTLBlendOperation(MetalBlendOperation(blend.blendOpAlpha)));
                    attachment->setSourceRGBBlendFactor(MTLBlendFactor(MetalBlendFactor(blend.srcBlend, true)));
                    attachment->setSourceAlphaBlendFactor(MTLBlendFactor(MetalBlendFactor(blend.srcBlendAlpha, true)));
                    attachment->setDestinationRGBBlendFactor(MTLBlendFactor(MetalBlendFactor(blend.dstBlend, false)));
                    attachment->setDestinationAlphaBlendFactor(
                        MTLBlendFactor(MetalBlendFactor(blend.dstBlendAlpha, false)));
                    attachment->setWriteMask(blend.renderTargetWriteMask);
                }
            }
            // The descriptor keeps its own hold on the attachment, so the reference made above is
            // given back right after.
            descriptor->colorAttachments()->setObject(attachment, uint32_t(i));
            attachment->release();
        }
        // Fog variants are made on first use: the programs change behind the key's const view.
        MTLFunction* vertexFunction =
            const_cast<GpuProgramMetal*>(key.vertexProgram)->FunctionForFogMode(int(key.fogVariant));
        MTLFunction* fragmentFunction = key.fragmentProgram->Function();
        // A pair fogs as a whole: the fragment variant reads the varying only
        // the vertex variant writes, so a vertex side without a variant keeps
        // the fragment side unpatched (the pair would not link); a fragment
        // side without one cannot fog, so its vertex side drops the fog work.
        if (vertexFunction != key.vertexProgram->Function())
        {
            fragmentFunction =
                const_cast<GpuProgramMetal*>(key.fragmentProgram)->FunctionForFogMode(int(key.fogVariant));
            // Getting the plain function back is how FunctionForFogMode says that it has no
            // variant for this mode.
            if (fragmentFunction == key.fragmentProgram->Function())
                vertexFunction = key.vertexProgram->Function();
        }
        descriptor->setVertexFunction(vertexFunction);
        descriptor->setFragmentFunction(fragmentFunction);
        if (!key.fragmentProgram->Name().empty())
        {
            NSString* label = NSString::stringWithUTF8String(key.fragmentProgram->Name().c_str());
            descriptor->setLabel(label);
            label->release();
        }
        if (key.vertexLayout != nullptr)
            descriptor->setVertexDescriptor(key.vertexLayout->descriptor);
        NSError* error = nullptr;
        result = m_Device->newRenderPipelineStateWithDescriptor(descriptor, &error);
        // The error is just reported. Whether the draw can go on depends on the result pointer.
        if (error != nullptr)
        {
            PrintConsole("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription().c_str(),
                         error->localizedFailureReason().c_str());
            error->release();
        }
    }
    if (descriptor != nullptr)
        descriptor->release();
    // A failure is cached as well, so its message comes once per key.
    m_PipelineCache.emplace(key, result);
    return result;
}

MTLDepthStencilState* GfxDeviceMetal::GetDepthStencilState(const DepthStencilKey& key)
{
    auto found = m_DepthStencilCache.find(key);
    if (found != m_DepthStencilCache.end())
        return found->second;
    // This null is not cached, unlike a failed build, so the same key is tried again once there is
    // a device.
    if (m_Device == nullptr)
        return nullptr;

    // A face left null has its stencil test switched off by Metal. That is the case for function 0
    // and when no stencil state is set.
    MTLStencilDescriptor* faces[2] = {};
    if (key.stencilState != nullptr)
    {
        const GfxStencilStateDesc& stencil = key.stencilState->desc;
        const GfxStencilStateDesc::Faces* sides[2] = {&stencil.front, &stencil.back};
        for (int i = 0; i < 2; ++i)
        {
            if (sides[i]->func == 0)
                continue;
            faces[i] = NewMetalObject<MTLStencilDescriptor>(kMetalStencilDescriptor);
            if (faces[i] == nullptr)
                continue;
            faces[i]->setStencilCompareFunction(MTLCompareFunction(MetalCompareFunction(sides[i]->func)));
            faces[i]->setStencilFailureOperation(MTLStencilOperation(MetalStencilOperation(sides[i]->fail)));
            faces[i]->setDepthFailureOperation(MTLStencilOperation(MetalStencilOperation(sides[i]->zFail)));
            faces[i]->setDepthStencilPassOperation(MTLStencilOperation(MetalStencilOperation(sides[i]->pass)));
            // The description has one pair of masks, shared by both faces.
            faces[i]->setReadMask(stencil.readMask);
            faces[i]->setWriteMask(stencil.writeMask);
        }
    }
    MTLDepthStencilState* result = nullptr;
    MTLDepthStencilDescriptor* descriptor = NewMetalObject<MTLDepthStencilDescriptor>(kMetalDepthStencilDescriptor);
    if (descriptor != nullptr)
    {
        const int function = key.depthState != nullptr ? key.depthState->desc.depthFunc : 0;
        descriptor->setDepthCompareFunction(MTLCompareFunction(MetalCompareFunction(function)));
        // Without a depth state depth is not written, in step with the compare function 0 chosen
        // above.
        descriptor->setDepthWriteEnabled(key.depthState != nullptr && key.depthState->desc.depthWrite != 0);
        // Before 8.1 the system took the faces in the flipped winding.
        const bool swap = gSystemBefore81 && key.yFlip != 0;
        // With the swap the back settings, faces[1], go to the front and the front settings to the
        // back; otherwise each face keeps its own.
        descriptor->setFrontFaceStencil(faces[swap ? 1 : 0]);
        descriptor->setBackFaceStencil(faces[swap ? 0 : 1]);
        // The cache size before this entry is added numbers the labels from 0 in order of
        // creation.
        NSString* label = NSString::stringWithFormat("DepthState_#%i", int(m_DepthStencilCache.size()));
        descriptor->setLabel(label);
        label->release();
        result = m_Device->newDepthStencilStateWithDescriptor(descriptor);
        descriptor->release();
    }
    // The faces are released after the state is made, since the descriptor refers to them until
    // then.
    for (MTLStencilDescriptor* face : faces)
        if (face != nullptr)
            face->release();
    m_DepthStencilCache.emplace(key, result);
    return result;
}

// ---- Draw preparation -------------------------------------------------------------

int MetalPrepareDraw(GfxDeviceMetal& device, const MetalVertexLayout* layout, const ShaderChannelBinding& binding)
{
    // A result of 0 tells the caller not to issue the draw, 1 that the encoder is ready for it.
    if (layout == nullptr)
        return 0;
    // Has to come before FixedFunctionSetup, whose key takes the vertex colour flag from here.
    device.m_VertexColorBound = binding.GetSourceForSlot(2) == kShaderChannelColor;
    // Only modes 1-3 have a variant; any other draws unfogged, as fixed function does.
    const int fogMode = device.m_FogParams.mode >= 1 && device.m_FogParams.mode <= 3 ? device.m_FogParams.mode : 0;
    // Fixed-function programs get 0 because their fog is generated into the program from its own
    // key; a variant would apply to bound programs.
    device.m_FogVariant = device.m_BoundPrograms[kShaderStageVertex] != nullptr ? fogMode : 0;
    // Without bound programs the fixed-function programs follow the state of
    // each draw: texture units, lighting or fog changed since the last draw
    // select other programs even when no programs were bound in between.
    if (device.m_BoundPrograms[kShaderStageVertex] == nullptr || device.m_BoundPrograms[kShaderStageFragment] == nullptr)
        device.FixedFunctionSetup(binding);

    // The key's members, kept in locals: a draw like the last one takes the
    // last pipeline without building the key or searching the cache.
    const GpuProgramMetal* vertexProgram = static_cast<const GpuProgramMetal*>(device.m_StagePrograms[kShaderStageVertex]);
    // Read after FixedFunctionSetup, which may just have replaced the programs of both stages.
    const GpuProgramMetal* fragmentProgram =
        static_cast<const GpuProgramMetal*>(device.m_StagePrograms[kShaderStageFragment]);
    const MetalTargetSet& targets = GetMetalPassState().targets;
    // The key has room for four colour formats. Places without a target get 0, so passes with the
    // same targets give equal keys.
    const int colorCount = std::min(targets.count, 4);
    const uint32_t color0 = colorCount > 0 ? MetalSurfaceFormat(targets.colors[0], false) : 0;
    const uint32_t color1 = colorCount > 1 ? MetalSurfaceFormat(targets.colors[1], false) : 0;
    const uint32_t color2 = colorCount > 2 ? MetalSurfaceFormat(targets.colors[2], false) : 0;
    const uint32_t color3 = colorCount > 3 ? MetalSurfaceFormat(targets.colors[3], false) : 0;
    // The first colour target sets the sample count; without one it is 1.
    const uint32_t sampleCount = targets.colors[0] != nullptr ? uint32_t(targets.colors[0]->sampleCount) : 1;
    const uint32_t depthFormat = MetalSurfaceFormat(targets.depth, false);
    const uint32_t stencilFormat = MetalSurfaceFormat(targets.depth, true);
    const uint32_t fogVariant = uint32_t(device.m_FogVariant);
    const uint8_t depthWrite = device.m_CurrentDepth != nullptr ? device.m_CurrentDepth->desc.depthWrite : 0;
    const PipelineStateKey& last = device.m_LastPipelineKey;
    MTLRenderPipelineState* pipeline = device.m_LastPipeline;
    if (!device.m_LastPipelineValid || last.vertexProgram != vertexProgram || last.fragmentProgram != fragmentProgram ||
        last.vertexLayout != layout || last.blendState != device.m_CurrentBlend || last.colorFormats[0] != color0 ||
        last.colorFormats[1] != color1 || last.colorFormats[2] != color2 || last.colorFormats[3] != color3 ||
        last.depthFormat != depthFormat || last.stencilFormat != stencilFormat || last.fogVariant != fogVariant ||
        last.sampleCount != sampleCount || last.depthWrite != depthWrite)
    {
        PipelineStateKey key;
        // Zeroed before the members are set, so that padding has a known value in the cache key.
        std::memset(&key, 0, sizeof key);
        key.vertexProgram = vertexProgram;
        key.fragmentProgram = fragmentProgram;
        key.vertexLayout = layout;
        key.blendState = device.m_CurrentBlend;
        key.colorFormats[0] = color0;
        key.colorFormats[1] = color1;
        key.colorFormats[2] = color2;
        key.colorFormats[3] = color3;
        key.sampleCount = sampleCount;
        key.depthFormat = depthFormat;
        key.stencilFormat = stencilFormat;
        key.fogVariant = fogVariant;
        key.depthWrite = depthWrite;
        // Follows from stencilFormat, which is why the comparison above does not test it
        // separately.
        key.hasStencil = stencilFormat != 0;
        pipeline = device.GetPipelineState(key);
        device.m_LastPipelineKey = key;
        // A null pipeline is remembered too, so repeated draws with a failed key skip the cache
        // search and stop at the test below.
        device.m_LastPipeline = pipeline;
        device.m_LastPipelineValid = true;
    }
    // A pipeline that could not be made has nothing to draw with.
    if (pipeline == nullptr)
        return 0;
    // Called by its own class: nothing overrides it, and every draw comes here.
    device.GfxDeviceMetal::PrepareDrawCall();
    // Read after PrepareDrawCall, because that call makes sure a pass is open and may change the
    // encoder.
    MTLRenderCommandEncoder* encoder = GetMetalPassState().encoder;
    if (encoder == nullptr)
        return 0;
    // Comes before the comparisons below, which take m_CurrentPipeline and the dirty flags as a
    // description of this encoder. A new Metal encoder starts with none of that state.
    device.SyncEncoderCaches();
    if (pipeline != device.m_CurrentPipeline)
    {
        encoder->setRenderPipelineState(pipeline);
        device.m_CurrentPipeline = pipeline;
    }
    if (device.m_DepthStencilDirty)
    {
        device.m_DepthStencilDirty = 0;
        DepthStencilKey dsKey;
        std::memset(&dsKey, 0, sizeof dsKey);
        dsKey.depthState = device.m_CurrentDepth;
        dsKey.stencilState = device.m_CurrentStencil;
        dsKey.yFlip = device.m_ProjectionYFlip;
        encoder->setDepthStencilState(device.GetDepthStencilState(dsKey));
        encoder->setStencilReferenceValue(uint32_t(device.m_StencilRef));
    }
    // The flag is cleared just when there is a state to send, so a change made while none is set
    // is not lost.
    if (device.m_RasterDirty && device.m_CurrentRaster != nullptr)
    {
        device.m_RasterDirty = 0;
        const GfxRasterStateDesc& raster = device.m_CurrentRaster->desc;
        encoder->setCullMode(MTLCullMode(MetalCullMode(raster.cullMode)));
        // Mirroring and reverted back faces cancel each other, and the flip then decides. With
        // neither set and the flip on, (0 == 0) == 1 gives counter-clockwise; with the flip off
        // the result is clockwise. Mirroring alone turns both answers round. Cull mode 0 gives
        // clockwise regardless.
        const bool counterClockwise =
            raster.cullMode != 0 &&
            ((device.m_MirroredWinding == device.m_RevertBackfacing) == device.m_ProjectionYFlip);
        encoder->setFrontFacingWinding(counterClockwise ? MTLWinding(1) : MTLWinding(0));
        encoder->setDepthBias(float(raster.depthBias), raster.slopeScaledDepthBias, 0.0f);
        encoder->setTriangleFillMode(MTLTriangleFillMode(device.m_Wireframe));
    }
    if (device.m_FogVariant >= 1 && device.m_FogBuffer != nullptr)
    {
        // One fog entry serves both stages: the parameters are at its start and the half-float
        // colour 16 bytes on, as ApplyFog wrote them.
        encoder->setVertexBuffer(device.m_FogBuffer, device.m_FogWriteOffset, 6);
        encoder->setFragmentBuffer(device.m_FogBuffer, device.m_FogWriteOffset + 16, 1);
    }
    return 1;
}

void GfxDeviceMetal::SetVertexStream(MTLBuffer* buffer, uint32_t offset, int stream)
{
    // Streams 0 to 3 take vertex buffer indices 1 to 4. Index 5 has the default vertex values and
    // 6 the fog entry, so a further stream would collide with them.
    if (stream < 0 || stream >= 4)
        return;
    // The stored buffers and offsets must belong to the current encoder before a repeat can be
    // skipped.
    SyncEncoderCaches();
    if (buffer == m_StreamBuffers[stream] && int64_t(offset) == m_StreamOffsets[stream])
        return;
    MTLRenderCommandEncoder* encoder = GetMetalPassState().encoder;
    // Returns before the cache is updated, so the same call made later with an encoder still
    // binds.
    if (encoder == nullptr)
        return;
    encoder->setVertexBuffer(buffer, offset, uint32_t(stream + 1));
    m_StreamBuffers[stream] = buffer;
    m_StreamOffsets[stream] = offset;
}

// Sent on each call with an encoder, with no check for repeats, so it is best called once per
// encoder or layout and not per draw.
void GfxDeviceMetal::BindDefaultVertexValues()
{
    if (MTLRenderCommandEncoder* encoder = GetMetalPassState().encoder)
        encoder->setVertexBuffer(m_DefaultVertexValues, 0, 5);
}

// Has the range check and the skipping of repeats from the member it calls.
void MetalSetVertexStream(GfxDeviceMetal& device, MTLBuffer* buffer, uint32_t offset, int stream)
{
    device.SetVertexStream(buffer, offset, stream);
}

void MetalBindDefaultVertexValues(GfxDeviceMetal& device)
{
    device.BindDefaultVertexValues();
}
