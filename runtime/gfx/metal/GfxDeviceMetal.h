// The graphics device on Metal (renderer kind 16). Metal keeps no global
// render state: every draw needs a pipeline state (programs, vertex layout,
// blend, attachment formats and sample count baked together), a
// depth-stencil state and its constants in a buffer. The device keeps the
// engine's state itself, caches both kinds of state object by keys built
// from it, emulates the fixed-function pipeline with generated programs and
// writes each draw's constants into a ring of host-visible buffers.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/simd/FloatToHalf.h"
#include "runtime/gfx/BuiltinShaderParamIndices.h"
#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/ShaderChannelBinding.h"
#include "runtime/gfx/gles/FixedFunctionKey.h"
#include "runtime/gfx/metal/ConstantBufferRing.h"
#include "runtime/gfx/metal/MetalBuffers.h"
#include "runtime/gfx/metal/MetalTextures.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

class GpuProgramMetal;
class GpuProgramParamLayout;
class MTLBuffer;
class MTLDepthStencilState;
class MTLDevice;
class MTLRenderPipelineState;
struct MetalVertexLayout;
struct RenderSurfaceMetal;

// Keys compared as raw bytes: every member, padding included, is zeroed
// before filling.
template <typename Key>
struct MetalKeyBytesLess
{
    bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) < 0; }
};

struct PipelineStateKey
{
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    const MetalVertexLayout* vertexLayout;
    const DeviceBlendState* blendState;
    uint32_t colorFormats[4];
    uint32_t depthFormat;
    uint32_t stencilFormat;
    uint32_t fogVariant;
    uint32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t padding[2];
};

struct DepthStencilKey
{
    const DeviceDepthState* depthState;
    const DeviceStencilState* stencilState;
    uint8_t yFlip;
    uint8_t padding[3];
};

// One fixed-function texture unit.
struct TextureUnitStateMetal
{
    float matrix[16];
    float envColor[4];
    int32_t colorCombiner;
    int32_t alphaCombiner;
    uint8_t dimension;
    uint8_t texGen;
    uint8_t identity;
    uint8_t projective;
    uint8_t groupA;
    uint8_t groupB;

    void Reset();
    void SetTexGen(int mode);
};

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    static constexpr int kMaxUnits = 8;
    static constexpr int kMaxLights = 8;
    static constexpr uint32_t kFogBufferBytes = 0x8000;
    static constexpr uint32_t kFogEntryBytes = 32;

    explicit GfxDeviceMetal(MTLDevice* device);
    ~GfxDeviceMetal() override;

    // --- Life cycle, state objects and render state ---
    void InvalidateState() override;
    void ClearTargets(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetProjectionYFlip(bool flip) override;
    DeviceBlendState* MakeBlendState(const GfxBlendStateDesc& desc) override;
    DeviceDepthState* MakeDepthState(const GfxDepthStateDesc& desc) override;
    DeviceStencilState* MakeStencilState(const GfxStencilStateDesc& desc) override;
    DeviceRasterState* MakeRasterState(const GfxRasterStateDesc& desc) override;
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override;
    void ApplyRasterState(const DeviceRasterState* state) override;
    void ApplyDepthState(const DeviceDepthState* state) override;
    void ApplyStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetRevertBackfacing(bool revert) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe != 0; }

    // --- Transforms and fixed-function state ---
    void AssignWorldMatrix(const float matrix[16]) override;
    void AssignViewMatrix(const float matrix[16]) override;
    void AssignProjectionMatrix(const float matrix[16]) override;
    void ReadWorldViewMatrix(float outMatrix[16]) const override;
    void ReadWorldMatrix(float outMatrix[16]) const override;
    void ReadViewMatrix(float outMatrix[16]) const override;
    void ReadProjectionMatrix(float outMatrix[16]) const override;
    void ReadDeviceProjectionMatrix(float outMatrix[16]) const override;
    void AssignNormalizationAndWinding(int normalization, bool mirrored) override;
    void AssignFixedFunctionLighting(uint8_t on, uint8_t separateSpecular, int colorMaterial) override;
    void ApplyMaterialColors(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                             const ColorRGBAf& emissive, float shininess) override;
    void ApplyConstantColor(const ColorRGBAf& color) override;
    void AssignViewport(int x, int y, int width, int height) override;
    void ReadViewport(int outRect[4]) const override;
    void AssignScissorRect(int x, int y, int width, int height) override;
    void TurnOffScissor() override;
    bool QueryScissorEnabled() const override { return false; }
    void ReadScissorRect(int outRect[4]) const override;

    // --- Textures and fixed-function texturing ---
    // Null for a set the eight units cannot hold, or one that gives a unit
    // from 4 on a constant colour (the fragment uniforms hold only four):
    // the caller falls back.
    TextureCombinersHandle* MakeTextureCombiners(int count, const ShaderTextureEnv* envs,
                                                 const Tintwork::PropertySheet* sheet, bool hasVertexColor,
                                                 bool usesAddSpecular) override;
    void ReleaseTextureCombiners(TextureCombinersHandle*& combiners) override;
    void ApplyTextureCombiners(TextureCombinersHandle* combiners, const Tintwork::PropertySheet* sheet) override;
    void BindTexture(int stage, int unit, int samplerUnit, int textureID, int dimension, float mipBias) override;
    void ApplyTextureParams(int textureID, int dimension, int filter, int wrap, int anisotropy, bool hasMipMaps,
                            int) override;
    void ApplyTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
    void AssignTextureName(int textureID, const char* name) override;

    // --- Programs and lights ---
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const Tintwork::PropertySheet* sheet) override;
    bool HasProgramForStage(int stage) const override;
    void ReleaseGpuProgram(GpuProgram* program) override;
    void RegisterConstantBuffer(int, int) override {}
    void SwitchOffLightsFrom(int firstLight) override;
    void AssignLight(int index, const GfxVertexLight& light) override;
    void AssignAmbient(const ColorRGBAf& color) override;
    void ApplyFog(const GfxFogParams& fog) override;
    void TurnOffFog() override;

    // --- Vertex buffers and skinning ---
    VBO* MakeVBO() override;
    void ReleaseVBO(VBO* vbo) override;
    DynamicVBO& AccessDynamicVBO() override;
    GPUSkinningInfo* MakeGpuSkinningInfo() override { return nullptr; }
    void ReleaseGpuSkinningInfo(GPUSkinningInfo*) override {}
    void RunGpuSkinning(GPUSkinningInfo*, VBO*) override {}
    void UpdateGpuSkinSource(GPUSkinningInfo*, const VertexData&) override {}
    void UpdateGpuSkinBones(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    // --- Render surfaces and targets. Surfaces passed in are Metal render
    // surface records (RenderSurfaceMetal). ---
    RenderSurfaceBase* MakeColorSurface(int textureID, int width, int height, int samples, int depth, int colorFormat,
                                        int dimension, uint32_t createFlags) override;
    RenderSurfaceBase* MakeDepthSurface(int textureID, int width, int height, int samples, int dimension,
                                        int depthFormat, uint32_t createFlags) override;
    void ReleaseSurface(RenderSurfaceBase* surface) override;
    void BindRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel,
                           int cubeFace) override;
    void ResolveMultisampleSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardSurfaceContents(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* ReadActiveColorSurface(int index) override;
    RenderSurfaceBase* ReadActiveDepthSurface() override;
    void ConfigureSurface(RenderSurfaceBase*, int, int) override {}

    // --- Texture memory ---
    intptr_t WrapNativeTexture(intptr_t nativeTexture) override;
    void RegisterNativeTexture(int textureID, intptr_t nativeTexture) override;
    void TransferTexture2D(int textureID, int dimension, const uint8_t* data, int dataSize, int width, int height,
                           int format, int mipCount, uint32_t uploadFlags, int skipLevels, int usageB,
                           int colorSpace) override;
    void TransferTexture2DRegion(int textureID, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                 int width, int height, int format, int colorSpace) override;
    void TransferTextureCube(int textureID, const uint8_t* data, int dataSize, int faceDataSize, int faceWidth,
                             int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    // Uncompressed formats only, at most 2048 a side, as Metal makes 3D textures.
    void TransferTexture3D(int textureID, const uint8_t* data, int dataSize, int width, int height, int depth,
                           int format, int mipCount, uint32_t uploadFlags) override;
    void FreeDeviceTexture(int textureID) override;
    void* ReadNativeTexturePointer(int textureID) override;
    void UnbindNativeTextureFromID(int textureID);

    // --- Frames ---
    bool CanRenderFrame() override { return true; }
    void OpenFrame() override;
    void CloseFrame() override { m_InsideFrame = false; }
    void PresentBackBuffer() override;
    bool IsDeviceUsable() override { return true; }
    void WaitForGpuIdle() override {}

    // --- Immediate mode and read-back ---
    void ImmModeVertex(float x, float y, float z) override;
    void ImmModeNormal(float x, float y, float z) override;
    void ImmModeColor(float r, float g, float b, float a) override;
    void ImmModeTexCoordAllSlots(float s, float t, float r) override;
    void ImmModeTexCoord(int unit, float s, float t, float r) override;
    void ImmModeBegin(int primitive) override;
    void ImmModeEnd() override;
    bool CaptureScreenPixels(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadPixelsIntoTexture(const PixelBufferView& image, int sourceX, int sourceY, int width, int height,
                               int destinationX, int destinationY) override;
    void CopyTargetIntoRenderTexture(RenderSurfaceBase* destination, RenderSurfaceBase*, int x, int y, int width,
                                     int height) override;
    void PrepareDrawCall() override;
    bool TexSlotUsesGenGroupA(int unit) const override;
    bool TexSlotUsesGenGroupB(int unit) const override;
    bool AnyTexSlotUsesGenGroupA() const override;
    bool AnyTexSlotUsesGenGroupB() const override;

    int ReadActiveTargetWidth() const override;
    int ReadActiveTargetHeight() const override;
    void ResetAfterContextLoss() override {}
    void* ReadNativeDevicePointer() override { return m_Device; }

    // --- Threadable device ---
    void NotifyWorkerThreadOwnership(bool) override {}
    bool CanUseTextureCombiner(const ShaderTextureEnv&) override { return true; }
    void ApplyTextureCombinersFromClient(TextureCombinersHandle* combiners, const TextureBindingRecord* textures,
                                         const ColorRGBAf* constantColors) override;
    void SetShadersOnRenderThread(GpuProgram* const programs[kShaderStageCount],
                                  const GpuProgramParameters* const parameters[kShaderStageCount],
                                  const uint8_t* const paramValues[kShaderStageCount]) override;
    // Metal programs get their layout from the reflection of their unpatched
    // function (the fog variants read the same constants); null for other
    // programs and for a text whose function did not compile.
    GpuProgramParameters* PrepareProgramParameters(GpuProgram* program, int subProgram) override;
    int BindNativeTextureToID(int textureID, intptr_t nativeTexture) override;

    // --- Draw preparation (the Metal vertex buffers call these) ---
    // 1 when the draw may proceed; 0 for a null layout entry or a pipeline
    // that could not be made (the draw is skipped).
    friend int MetalPrepareDraw(GfxDeviceMetal& device, const MetalVertexLayout* layout,
                                const ShaderChannelBinding& binding);
    void SetVertexStream(MTLBuffer* buffer, uint32_t offset, int stream);
    void BindDefaultVertexValues();

    // The shell's frame calls reach the device through these.
    ConstantBufferRing& GetConstantRing() { return m_Ring; }
    MTLDevice* GetMetalDevice() const { return m_Device; }

    // For tests: what draw preparation and the key builder see.
    void BuildFixedFunctionKey(FixedFunctionKey& key, const ShaderChannelBinding& binding) const;
    // The key's flags that come from the draw's channel binding (vertex colours, normals).
    uint16_t BindingKeyFlags(const ShaderChannelBinding& binding) const;
    MTLRenderPipelineState* GetPipelineState(const PipelineStateKey& key);
    MTLDepthStencilState* GetDepthStencilState(const DepthStencilKey& key);
    size_t PipelineCacheSize() const { return m_PipelineCache.size(); }
    MetalSamplerCache& Samplers() { return m_Samplers; }
    MetalVertexLayoutCache& VertexLayouts() { return m_VertexLayouts; }
    void CountMetalDraw(int primitives, int vertices);
    // One immediate-mode vertex as the dynamic buffer draws it (76 bytes).
    struct ImmediateVertex
    {
        float position[3];
        float normal[3];
        uint8_t color[4];
        float texcoords[4][3];
    };
    const std::vector<ImmediateVertex>& ImmediateVertices() const { return m_ImmVertices; }
    const ImmediateVertex& CurrentImmediateVertex() const { return m_ImmCurrent; }
    size_t DepthStencilCacheSize() const { return m_DepthStencilCache.size(); }
    uint32_t FogWriteOffset() const { return m_FogWriteOffset; }
    MTLBuffer* FogBuffer() const { return m_FogBuffer; }
    const TextureUnitStateMetal& TextureUnit(int unit) const { return m_Units[unit]; }
    int TextureUnitCount() const { return m_UnitCount; }
    float Shininess() const { return m_Shininess; }
    const float* MaterialColor(int which) const { return m_Material[which]; } // 0 ambient .. 3 emission
    int LightCount() const { return m_LightCount; }
    GpuProgram* StageProgram(int stage) const { return m_StagePrograms[stage]; }
    const GpuProgramParamLayout* StageLayout(int stage) const
    {
        return stage > 0 && stage < kShaderStageCount ? m_StageLayouts[stage] : nullptr;
    }
    // On systems before 8.1 the depth-stencil state swaps stencil faces
    // under a Y flip; the shell tells which it runs on.
    static void SetSystemBefore81(bool before);

private:
    // State sent to an earlier encoder is forgotten once a new pass began.
    void SyncEncoderCaches();
    void FixedFunctionSetup(const ShaderChannelBinding& binding);
    // The built-in vectors of the fixed-function uniforms into the current
    // block; without `litVectors` those only lit programs read are left.
    // With `chainCurrent` the copy is skipped when no built-in vector was
    // written since the last copy into this chain of blocks.
    void WriteFixedFunctionConstants(bool litVectors, bool chainCurrent);
    void SetBuiltinVectorIfChanged(int index, const float c[4]);
    void WriteTextureMatrix(int stage, int unit, uint8_t* destination, const Matrix4x4f& worldView);
    void ApplyPerObjectProperties(int stage);
    void WriteVectorParam(int stage, int type, int position, const float v[4], int count);
    void WriteMatrixParam(int stage, bool half, int position, const float m[16]);

    ConstantBufferRing m_Ring;
    MetalSamplerCache m_Samplers;
    MetalVertexLayoutCache m_VertexLayouts;
    DynamicMetalVBO* m_DynamicVBO = nullptr;
    std::vector<ImmediateVertex> m_ImmVertices;
    ImmediateVertex m_ImmCurrent{};
    int m_ImmPrimitive = 0;
    uint8_t m_ImmColorSet = 0;
    uint32_t m_EncoderSerial = 0;
    GpuProgram* m_StagePrograms[kShaderStageCount] = {};
    GpuProgramParamLayout* m_StageLayouts[kShaderStageCount] = {};
    GpuProgram* m_BoundPrograms[kShaderStageCount] = {};
    std::map<PipelineStateKey, MTLRenderPipelineState*, MetalKeyBytesLess<PipelineStateKey>> m_PipelineCache;
    // The last key draw preparation looked up and its entry: consecutive
    // draws mostly share one pipeline, and cached entries never change.
    PipelineStateKey m_LastPipelineKey{};
    MTLRenderPipelineState* m_LastPipeline = nullptr;
    bool m_LastPipelineValid = false;
    std::map<DepthStencilKey, MTLDepthStencilState*, MetalKeyBytesLess<DepthStencilKey>> m_DepthStencilCache;
    const DeviceBlendState* m_CurrentBlend = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    uint8_t m_RasterDirty = 1;
    uint8_t m_DepthStencilDirty = 1;
    int m_StencilRef = -1;
    MTLBuffer* m_StreamBuffers[4] = {};
    int32_t m_BoundTextures[kShaderStageCount][32];
    int64_t m_StreamOffsets[4] = {-1, -1, -1, -1};
    MTLRenderPipelineState* m_CurrentPipeline = nullptr;
    std::map<GfxBlendStateDesc, DeviceBlendState*, MetalKeyBytesLess<GfxBlendStateDesc>> m_BlendStates;
    std::map<GfxDepthStateDesc, DeviceDepthState*, MetalKeyBytesLess<GfxDepthStateDesc>> m_DepthStates;
    std::map<GfxStencilStateDesc, DeviceStencilState*, MetalKeyBytesLess<GfxStencilStateDesc>> m_StencilStates;
    std::map<GfxRasterStateDesc, DeviceRasterState*, MetalKeyBytesLess<GfxRasterStateDesc>> m_RasterStates;
    int m_Viewport[4] = {};
    int m_Scissor[4] = {};
    ShaderChannelBinding m_ChannelBinding;
    MTLBuffer* m_DefaultVertexValues = nullptr;
    MTLBuffer* m_FogBuffer = nullptr;
    uint32_t m_FogWriteOffset = 0;
    float m_LastFogParams[4] = {-1, -1, -1, -1};
    float m_LastFogColor[4] = {-1, -1, -1, -1};
    FloatToHalfTables m_HalfTables{};

    // Transforms.
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_DeviceProjection;
    Matrix4x4f m_Projection;
    mutable Matrix4x4f m_WorldView;
    mutable uint32_t m_TransformDirty = 7;

    // Fixed-function state.
    int m_Normalization = -1;
    uint8_t m_MirroredWinding = 0;
    uint8_t m_RevertBackfacing = 0;
    uint8_t m_Wireframe = 0;
    TextureUnitStateMetal m_Units[kMaxUnits];
    int m_UnitCount = 0;
    uint32_t m_GroupAMask = 0;
    uint32_t m_GroupBMask = 0;
    float m_Material[4][4] = {}; // ambient, diffuse, specular, emission
    float m_Shininess = 0.0f;
    int m_LightTypes[kMaxLights] = {};
    int m_LightCount = 0;
    int m_ColorMaterial = 0;
    uint8_t m_Lighting = 0;
    uint8_t m_SeparateSpecular = 0;
    uint8_t m_VertexColorBound = 0;
    int m_FogVariant = 0;
    // The key the stage programs were last selected for by the fixed-function
    // set-up (valid while those programs are the stage programs).
    FixedFunctionKey m_FixedFunctionKey{};
    GpuProgram* m_FixedFunctionPrograms[2] = {};
    // The built-in vectors' write count at the last copy into the chain of
    // fixed-function blocks; only trusted while that chain goes on.
    uint32_t m_FixedFunctionCopiedWrites = 0;
    bool m_FixedFunctionCopyValid = false;
    // Set by every setter of state the key reads (lighting, lights, texture
    // units and transforms, fog mode, blend state): until then a draw needs
    // only the flags that come from its own channel binding.
    uint8_t m_FixedFunctionKeyDirty = 1;
    // Per stage, bit u: the current chain of constant blocks (each draw's a
    // copy of the last) already holds the identity for unit u's matrix.
    uint8_t m_IdentityTexMatrices[kShaderStageCount] = {};
    // Per stage, the per-object entries the stage's table binds inside the
    // stage's part of the block (bit per entry) and their positions, worked
    // out again when the table or the part's size changes, or programs are
    // bound.
    struct StageEntryPlan
    {
        const BuiltinShaderParamIndices* table = nullptr;
        uint32_t stageBytes = 0;
        uint32_t entries = 0;
        uint32_t scaleBytes = 0;
        uint32_t positions[BuiltinShaderParamIndices::kEntryCount] = {};
    };
    StageEntryPlan m_EntryPlans[kShaderStageCount];
    void ForgetEntryPlans();

    MTLDevice* m_Device; // retained
};

int MetalPrepareDraw(GfxDeviceMetal& device, const MetalVertexLayout* layout, const ShaderChannelBinding& binding);
// Stream 0-3 binds vertex buffer index stream + 1, only when it changed.
void MetalSetVertexStream(GfxDeviceMetal& device, MTLBuffer* buffer, uint32_t offset, int stream);
void MetalBindDefaultVertexValues(GfxDeviceMetal& device);

// The device the Metal buffers draw with: the render-thread device when it is
// the Metal one, else the last Metal device made; null without one.
GfxDeviceMetal* MetalDrawDevice();

// The device-creation routine's entry for renderer kind 16: null without the
// shell's Metal device.
GfxDevice* CreateMetalGfxDevice();
void RegisterGfxDeviceMetal();

// The shell's frame calls (the engine entry API forwards them unchanged).
void MetalBeginFrame(const RenderSurfaceMetal& color, const RenderSurfaceMetal& depth, uint32_t frame);
void MetalSetBackBufferSurfaces(const RenderSurfaceMetal& color, const RenderSurfaceMetal& depth);
// From the completion handler, on a Metal callback thread.
void MetalFrameCompleted(uint32_t frame);
