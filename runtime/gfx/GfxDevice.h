// The graphics device: the one interface through which every draw, state
// change, upload, target switch, read-back and present passes, with the base
// state every device shares (built-in shader values, frame statistics, the
// property block copy, the VBO list, the back-buffer surfaces). Back ends
// implement the abstract operations; the base implements those that need no
// graphics API (batching, skinning jobs, debug shapes, light conversion, the
// ID counters). Nothing above this interface knows which back end runs.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/gfx/BuiltinShaderParamIndices.h"
#include "runtime/gfx/BuiltinShaderParamValues.h"
#include "runtime/gfx/GfxDeviceStats.h"
#include "runtime/gfx/GfxDeviceTypes.h"
#include "runtime/gfx/VBO.h"

#include <cstddef>
#include <cstdint>

struct PixelBufferView;
class RenderTexture;

// A renderer's per-object values (AssignPropertyBlock) waiting for the next
// draw: its preparation gives them to the bound program and empties the queue.
struct GfxPropertyBlockQueue
{
    DynamicArray<GfxPropertyBlockEntry> entries{kMemDynamicArray};
    DynamicArray<float> values{kMemDynamicArray};

    bool IsEmpty() const { return entries.empty(); }
    void Clear()
    {
        entries.clear();
        values.clear();
    }
};

class GfxDevice
{
public:
    explicit GfxDevice(GfxDeviceRenderer renderer);
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // --- Life cycle, state objects and render state ---
    // Forgets every cached render state so that the next calls apply it again.
    virtual void InvalidateState() = 0;
    // A plug-in draws with the API directly: the device cannot know what it leaves.
    virtual void EnterNativePluginCall() { InvalidateState(); }
    virtual void LeaveNativePluginCall() { InvalidateState(); }
    virtual void SetMaxQueuedFrames(int frames) { m_MaxQueuedFrames = frames; }
    virtual void ClearTargets(uint32_t clearFlags, const float color[4], float depth, int stencil) = 0;
    // Rendering goes into a texture: the projection's Y terms are negated.
    virtual void SetProjectionYFlip(bool flip);
    virtual DeviceBlendState* MakeBlendState(const GfxBlendStateDesc& desc) = 0;
    virtual DeviceDepthState* MakeDepthState(const GfxDepthStateDesc& desc) = 0;
    virtual DeviceStencilState* MakeStencilState(const GfxStencilStateDesc& desc) = 0;
    virtual DeviceRasterState* MakeRasterState(const GfxRasterStateDesc& desc) = 0;
    // Only the recording client supports the recording forms.
    virtual void ApplyBlendStateRecorded(const DeviceBlendState* state, const GfxPropertyRef& alphaRef,
                                         const Tintwork::PropertySheet* sheet);
    virtual void ApplyBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void ApplyRasterState(const DeviceRasterState* state) = 0;
    virtual void ApplyDepthState(const DeviceDepthState* state) = 0;
    virtual void ApplyStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetRevertBackfacing(bool revert) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // --- Transforms and fixed-function state ---
    virtual void AssignWorldMatrixAndFlags(const float matrix[16], uint32_t transformFlags);
    virtual void AssignWorldMatrix(const float matrix[16]) = 0;
    virtual void AssignViewMatrix(const float matrix[16]) = 0;
    virtual void AssignProjectionMatrix(const float matrix[16]) = 0;
    virtual void ReadWorldViewMatrix(float outMatrix[16]) const = 0;
    virtual void ReadWorldMatrix(float outMatrix[16]) const = 0;
    virtual void ReadViewMatrix(float outMatrix[16]) const = 0;
    virtual void ReadProjectionMatrix(float outMatrix[16]) const = 0;
    virtual void ReadDeviceProjectionMatrix(float outMatrix[16]) const = 0;
    virtual void AssignScaleParam(float scale) { m_BuiltinParamValues.SetInstanceScale(scale); }
    // The object's LOD fade, kept in the scale vector's z; set after the scale.
    virtual void AssignLODFade(float fade) { m_BuiltinParamValues.SetInstanceLODFade(fade); }
    virtual void AssignNormalizationAndWinding(int normalization, bool mirrored) = 0;
    virtual void AssignFixedFunctionLighting(uint8_t on, uint8_t separateSpecular, int colorMaterial) = 0;
    virtual void ApplyMaterialColorsRecorded(const GfxMaterialParamsRef& params, const Tintwork::PropertySheet* sheet);
    virtual void ApplyMaterialColors(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                                     const ColorRGBAf& emissive, float shininess) = 0;
    virtual void ApplyConstantColorRecorded(const GfxPropertyRef color[4], const Tintwork::PropertySheet* sheet);
    // Also becomes the immediate-mode colour.
    virtual void ApplyConstantColor(const ColorRGBAf& color) = 0;
    virtual void AssignViewport(int x, int y, int width, int height) = 0;
    virtual void ReadViewport(int outRect[4]) const = 0;
    // Turns scissoring on.
    virtual void AssignScissorRect(int x, int y, int width, int height) = 0;
    virtual void TurnOffScissor() = 0;
    virtual bool QueryScissorEnabled() const = 0;
    virtual void ReadScissorRect(int outRect[4]) const = 0;

    // --- Textures and fixed-function texturing ---
    // None when the count exceeds the texture slots or a description cannot be used.
    virtual TextureCombinersHandle* MakeTextureCombiners(int count, const ShaderTextureEnv* envs,
                                                         const Tintwork::PropertySheet* sheet, bool hasVertexColor,
                                                         bool usesAddSpecular) = 0;
    virtual void ReleaseTextureCombiners(TextureCombinersHandle*& combiners) = 0;
    virtual void ApplyTextureCombiners(TextureCombinersHandle* combiners, const Tintwork::PropertySheet* sheet) = 0;
    virtual void BindTexture(int stage, int unit, int samplerUnit, int textureID, int dimension, float mipBias) = 0;
    // colorSpace is the texture's colour space while the linear colour space
    // is active, else 0.
    virtual void ApplyTextureParams(int textureID, int dimension, int filter, int wrap, int anisotropy,
                                    bool hasMipMaps, int colorSpace) = 0;
    virtual void ApplyTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) = 0;
    virtual void AssignTextureName(int textureID, const char* name) = 0;
    // Queues a copy of the renderer's entries and value words for the next draw.
    virtual void AssignPropertyBlock(const GfxPropertyBlockView& block);

    // --- Programs and lights ---
    virtual GpuProgram* MakeGpuProgram(const char* source, GpuProgramSetup& setup);
    virtual void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                      const GpuProgramParameters* const parameters[kShaderStageCount],
                                      const Tintwork::PropertySheet* sheet) = 0;
    virtual bool HasProgramForStage(int stage) const = 0;
    virtual void ReleaseGpuProgram(GpuProgram* program) = 0;
    virtual void ReleaseProgramParameters(GpuProgramParameters* parameters);
    virtual void RegisterConstantBuffer(int name, int size);
    // Lights from the index up to four are switched off.
    virtual void SwitchOffLightsFrom(int firstLight) = 0;
    virtual void AssignLight(int index, const GfxVertexLight& light) = 0;
    virtual void AssignAmbient(const ColorRGBAf& color) = 0;
    virtual void ApplyFogRecorded(const GfxFogParamsRef& fog, const Tintwork::PropertySheet* sheet);
    virtual void ApplyFog(const GfxFogParams& fog) = 0;
    virtual void TurnOffFog() = 0;

    // --- Vertex buffers, skinning and batching ---
    // Back ends link what they make into the device's VBO list.
    virtual VBO* MakeVBO() = 0;
    virtual void ReleaseVBO(VBO* vbo) = 0;
    virtual DynamicVBO& AccessDynamicVBO() = 0;
    virtual void OpenSkinningJobs(int count);
    // False, with the record's buffer released, when the destination cannot be
    // locked or more jobs are queued than OpenSkinningJobs reserved.
    virtual bool QueueSkinningJob(SkinRecord& record, VBO* destination);
    virtual void CloseSkinningJobs();
    virtual bool OpenStaticBatch(const ChannelAssigns& channels, int topology);
    // False when the sub-mesh's indices do not fit the scratch buffer: it is left out.
    virtual bool AddStaticBatchSubmesh(uint32_t firstVertex, uint32_t vertexCount, uint32_t indexOffset,
                                       const uint16_t* indices, uint32_t indexCount);
    virtual void CloseStaticBatch(VBO& vbo, const float worldMatrix[16], uint32_t transformFlags);
    virtual bool OpenDynamicBatch(const ChannelAssigns& channels, uint32_t channelMask, int maxVertices,
                                  int maxIndices, int topology);
    virtual void AddDynamicBatchSubmesh(const float worldMatrix[16], const VertexData& vertices, uint32_t firstVertex,
                                        uint32_t vertexCount, const uint16_t* indexBuffer, uint32_t indexByteOffset,
                                        uint32_t indexCount);
    virtual void CloseDynamicBatch(uint32_t transformFlags);
    virtual int AddDynamicBatchVertices(const float worldMatrix[16], const void* vertices, int vertexCount,
                                        const uint16_t* indices, int indexCount, uint32_t packedColor);
    virtual void CountBatchedDraw(int triangles, int vertices, int batches);
    virtual GPUSkinningInfo* MakeGpuSkinningInfo() = 0;
    virtual void ReleaseGpuSkinningInfo(GPUSkinningInfo* info) = 0;
    virtual void RunGpuSkinning(GPUSkinningInfo* info, VBO* destination) = 0;
    virtual void UpdateGpuSkinSource(GPUSkinningInfo* info, const VertexData& source) = 0;
    virtual void UpdateGpuSkinBones(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* bones) = 0;

    // --- Render surfaces and targets ---
    virtual RenderSurfaceBase* MakeColorSurface(int textureID, int width, int height, int samples, int depth,
                                                int colorFormat, int dimension, uint32_t createFlags) = 0;
    virtual RenderSurfaceBase* MakeDepthSurface(int textureID, int width, int height, int samples, int colorFormat,
                                                int depthFormat, uint32_t createFlags) = 0;
    virtual void ReleaseSurface(RenderSurfaceBase* surface) = 0;
    virtual void BindRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel,
                                   int cubeFace) = 0;
    virtual void BindRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth, int mipLevel, int cubeFace)
    {
        BindRenderTargets(1, &color, depth, mipLevel, cubeFace);
    }
    virtual void ResolveMultisampleSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) = 0;
    virtual void DiscardSurfaceContents(RenderSurfaceBase* surface) = 0;
    virtual void MarkActiveTargetsRestoreExpected() {}
    virtual void MarkSurfaceRestoreExpected(RenderSurfaceBase*) {}
    // Copies the depth surface into the framebuffer of (color, depth).
    virtual void CopyDepthIntoSurface(RenderSurfaceBase*, RenderSurfaceBase*) {}
    virtual RenderSurfaceBase* ReadActiveColorSurface(int index) = 0;
    virtual RenderSurfaceBase* ReadActiveDepthSurface() = 0;
    virtual RenderSurfaceBase* ReadBackBufferColor() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* ReadBackBufferDepth() { return m_BackBufferDepth; }
    virtual void AssignBackBufferColor(RenderSurfaceBase* surface) { m_BackBufferColor = surface; }
    virtual void AssignBackBufferDepth(RenderSurfaceBase* surface) { m_BackBufferDepth = surface; }
    virtual bool FitsMaxRenderTextureSize(int width, int height, int format);
    virtual void ConfigureSurface(RenderSurfaceBase* surface, int first, int second) = 0;

    // --- Texture memory ---
    virtual int MakeTextureID();
    virtual void ReleaseTextureID(int) {}
    virtual intptr_t WrapNativeTexture(intptr_t nativeTexture) { return nativeTexture; }
    virtual void RegisterNativeTexture(int textureID, intptr_t nativeTexture);
    virtual void TransferTexture2D(int textureID, int dimension, const uint8_t* data, int dataSize, int width,
                                   int height, int format, int mipCount, uint32_t uploadFlags, int usageA, int usageB,
                                   int colorSpace) = 0;
    virtual void TransferTexture2DRegion(int textureID, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                         int width, int height, int format, int colorSpace) = 0;
    virtual void TransferTextureCube(int textureID, const uint8_t* data, int dataSize, int faceDataSize, int faceWidth,
                                     int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void TransferTexture3D(int textureID, const uint8_t* data, int dataSize, int width, int height, int depth,
                                   int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void FreeDeviceTexture(int textureID) = 0;
    virtual SparseTextureTileSize MakeSparseTexture(int, int, int, int, int, int) { return SparseTextureTileSize{}; }
    virtual void UploadSparseTextureTile(int, int, int, int, const uint8_t*, int, int) {}

    // --- Frames and threads ---
    virtual bool CanRenderFrame() = 0;
    // Back ends set the in-frame flag in OpenFrame and clear it in CloseFrame.
    virtual void OpenFrame() = 0;
    virtual void CloseFrame() = 0;
    virtual void PresentBackBuffer() = 0;
    // The player loop presents with 0.
    virtual void PresentFrameFromLoop(int) { PresentBackBuffer(); }
    // False while the device is lost.
    virtual bool IsDeviceUsable() = 0;
    // False makes the player loop skip the frame.
    virtual bool RecoverInvalidState() { return true; }
    virtual void NoOpHook119(int) {}
    virtual void WaitForGpuIdle() = 0;
    virtual uint32_t PlaceCommandFence() { return 0; }
    virtual uint32_t PeekNextCommandFence() { return 0; }
    virtual void BlockOnCommandFence(uint32_t) {}
    virtual void AcquireContextOnThread() {}
    virtual void ReleaseContextOnThread() {}

    // --- Immediate mode, read-back and the draw hook ---
    virtual void DrawImmediateShape(float x, float y, float z, float size, int shape);
    virtual void ImmModeVertex(float x, float y, float z) = 0;
    virtual void ImmModeNormal(float x, float y, float z) = 0;
    virtual void ImmModeColor(float r, float g, float b, float a) = 0;
    virtual void ImmModeTexCoordAllSlots(float s, float t, float r) = 0;
    virtual void ImmModeTexCoord(int unit, float s, float t, float r) = 0;
    virtual void ImmModeBegin(int topology) = 0;
    virtual void ImmModeEnd() = 0;
    virtual bool CaptureScreenPixels(int x, int y, int width, int height, uint8_t* rgba32) = 0;
    // Copies a rectangle of the current target into the image at (destX,
    // destY); false, the image unchanged, when the device cannot write its format.
    virtual bool ReadPixelsIntoTexture(const PixelBufferView& image, int sourceX, int sourceY, int width, int height,
                                       int destX, int destY) = 0;
    virtual void CopyTargetIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y,
                                             int width, int height) = 0;
    virtual void PrepareDrawCall() = 0;
    virtual void NoOpHook138(int) {}
    virtual bool TexSlotUsesGenGroupA(int unit) const = 0;
    virtual bool TexSlotUsesGenGroupB(int unit) const = 0;
    virtual bool AnyTexSlotUsesGenGroupA() const = 0;
    virtual bool AnyTexSlotUsesGenGroupB() const = 0;
    virtual void WaitForWorkerHook143(int) {}

    // --- Statistics, capabilities and native access ---
    virtual void ClearFrameStats() { m_Stats.ClearCounters(); }
    virtual void StartFrameStatsTimer();
    virtual void StopFrameStatsTimer();
    // Keeps the frame's figures aside while something renders that must not count.
    virtual void StashFrameStats() { m_StashedStats.CopyFrameFiguresFrom(m_Stats); }
    virtual void UnstashFrameStats() { m_Stats.CopyFrameFiguresFrom(m_StashedStats); }
    virtual void FetchWorkerFrameStats() {}
    virtual int ReadActiveTargetWidth() const { return 0; }
    virtual int ReadActiveTargetHeight() const { return 0; }
    virtual void NoOpHook152(int) {}
    virtual void NoOpHook153(int) {}
    virtual void ResetAfterContextLoss() = 0;
    virtual int DefaultRenderTextureFormat() const { return 0; }
    virtual int DefaultHDRRenderTextureFormat() const { return 2; }
    virtual void* ReadNativeDevicePointer() { return nullptr; }
    virtual void* ReadNativeTexturePointer(int) { return nullptr; }
    virtual intptr_t ReadNativeTextureID(int textureID);
    virtual void DispatchPluginEvent(int eventID);

    // --- Compute, procedural drawing and displays ---
    virtual int MakeComputeBufferID();
    virtual void ReleaseComputeBufferID(int) {}
    virtual void WriteComputeBuffer(int, const void*, int) {}
    virtual void ReadComputeBuffer(int, void*, int) {}
    virtual void CopyAppendCounter(int, int, int) {}
    virtual void BindRandomWriteTexture(int, int) {}
    virtual void BindRandomWriteBuffer(int, int) {}
    virtual void ClearRandomWriteTargets() {}
    virtual ComputeProgramHandle* MakeComputeProgram(const uint8_t*, size_t) { return nullptr; }
    virtual void ReleaseComputeProgram(ComputeProgramHandle*&) {}
    virtual void MakeComputeConstantBuffers(int, const int*, intptr_t*) {}
    virtual void ReleaseComputeConstantBuffers(int, intptr_t*) {}
    virtual void MakeComputeBuffer(int, int, int, uint32_t) {}
    virtual void ReleaseComputeBuffer(int) {}
    // A kernel's constant buffers: `data` holds every buffer back to back at `offsets`; `dirtyMask` bit i
    // marks buffer i changed since its last upload; `bindPoints` are the kernel's (-1: unused).
    virtual void UploadComputeConstants(int /*count*/, const intptr_t* /*handles*/, uint32_t /*dirtyMask*/,
                                        int /*dataSize*/, const void* /*data*/, const int* /*sizes*/,
                                        const int* /*offsets*/, const int* /*bindPoints*/) {}
    // A kernel's textures, built-in samplers, input buffers and outputs (an output's bind-point word has
    // bit 31 set when a texture is bound there).
    virtual void BindComputeResources(int /*textureCount*/, const int* /*textureIDs*/, const int* /*textureBindPoints*/,
                                      int /*samplerCount*/, const int* /*samplers*/, int /*inputCount*/,
                                      const int* /*inputIDs*/, const int* /*inputBindPoints*/, int /*outputCount*/,
                                      const int* /*outputBufferIDs*/, const int* /*outputTextureIDs*/,
                                      const int* /*outputBindPoints*/) {}
    virtual void DispatchCompute(ComputeProgramHandle*, int, int, int) {}
    virtual void DrawProcedural(int, int, int) {}
    virtual void DrawProceduralIndirect(int, int, int) {}
    virtual void SelectStereoEye(int) {}
    virtual int QueryHook181() { return 0; }
    virtual void SelectDisplayTarget(int) {}

    // --- Base state (not virtual) ---
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool HasOpenFrame() const { return m_InsideFrame; }
    bool IsThreadable() const { return m_IsThreadable; }
    // Recording clients take the recorded forms of the property-reference state calls.
    bool IsRecording() const { return m_IsRecording; }
    bool ReadProjectionYFlip() const { return m_ProjectionYFlip; }
    bool UsesOpenGLClipSpace() const { return m_UsesOpenGLClipSpace; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    int GetMaxQueuedFrames() const { return m_MaxQueuedFrames; }
    int GetBackBufferDepthFormat() const { return m_BackBufferDepthFormat; }
    // Back ends record what they find the back buffer's depth buffer to be.
    void SetBackBufferDepthFormat(int format) { m_BackBufferDepthFormat = format; }
    // The largest side a render texture may have; the back end sets it from its caps.
    int GetMaxRenderTextureSize() const { return m_MaxRenderTextureSize; }
    void SetMaxRenderTextureSize(int size) { m_MaxRenderTextureSize = size; }

    // The render texture being rendered into, null for the back buffer.
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* texture) { m_ActiveRenderTexture = texture; }
    // Bytes the created render textures estimate they hold.
    int64_t GetRenderTextureMemory() const { return m_Stats.m_RenderTextureBytes; }
    void AddRenderTextureMemory(int64_t bytes) { m_Stats.m_RenderTextureBytes += bytes; }
    int GetRenderTextureCopyCount() const { return m_RenderTextureCopyCount; }
    void CountRenderTextureCopy() { ++m_RenderTextureCopyCount; }
    // True where texture targets keep the back buffer's row order (OpenGL ES):
    // rendering into them needs no projection flip.
    bool RenderTargetsNeedNoYFlip() const { return m_RenderTargetsNeedNoYFlip; }
    void SetRenderTargetsNeedNoYFlip(bool value) { m_RenderTargetsNeedNoYFlip = value; }

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    const GfxFogParams& GetFogParams() const { return m_FogParams; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetStashedFrameStats() const { return m_StashedStats; }
    const BuiltinShaderParamIndices* GetStageParamIndices(int stage) const { return m_StageParamIndices[stage]; }
    GfxPropertyBlockQueue& GetPropertyBlockQueue() { return m_PropertyBlockQueue; }
    const GfxPropertyBlockQueue& GetPropertyBlockQueue() const { return m_PropertyBlockQueue; }

    // The index capacity of the static-batch scratch buffer: mesh renderers stop adding sub-meshes before it.
    static int MaxStaticBatchIndices();

    void LinkVBO(VBO& vbo);
    void UnlinkVBO(VBO& vbo);
    // After a context loss: every listed VBO rebuilds its buffers, then the dynamic one drops its own.
    void RebuildAllVBOs();
    void ForgetAllVBOBuffers();

    // Turns a light record into the built-in light values, in view space.
    void StoreFixedFunctionLight(int index, const GfxVertexLight& light);

protected:
    // Clears the statistics and the flags, points the stage tables at the unbound table.
    void ResetBaseState();

    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxFogParams m_FogParams;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_StashedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    int m_FurtherState = 0;
    const BuiltinShaderParamIndices* m_StageParamIndices[kShaderStageCount] = {};
    BuiltinShaderParamIndices m_UnboundParamIndices;
    GfxPropertyBlockQueue m_PropertyBlockQueue;
    bool m_ProjectionYFlip = false;
    GfxDeviceRenderer m_Renderer;
    bool m_UsesOpenGLClipSpace = false;
    bool m_UsesHalfTexelOffset = false;
    int m_MaxQueuedFrames = -1;
    int m_BackBufferDepthFormat = 0; // 0 none, 1 16-bit, 2 24-bit or more
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    VBOListNode* m_VBOList = nullptr;
    int m_MaxRenderTextureSize = 4096;
    RenderTexture* m_ActiveRenderTexture = nullptr;
    int m_RenderTextureCopyCount = 0;
    bool m_RenderTargetsNeedNoYFlip = false;
};

// A back end that a render thread may drive.
class GfxThreadableDevice : public GfxDevice
{
public:
    using GfxDevice::GfxDevice;

    virtual void NotifyWorkerThreadOwnership(bool owned) = 0;
    virtual bool CanUseTextureCombiner(const ShaderTextureEnv& env) = 0;
    virtual void ApplyTextureCombinersFromClient(TextureCombinersHandle* combiners, const TextureBindingRecord* textures,
                                                 const ColorRGBAf* constantColors) = 0;
    virtual void SetShadersOnRenderThread(GpuProgram* const programs[kShaderStageCount],
                                          const GpuProgramParameters* const parameters[kShaderStageCount],
                                          const uint8_t* const paramValues[kShaderStageCount]) = 0;
    virtual GpuProgramParameters* PrepareProgramParameters(GpuProgram* program, int subProgram) = 0;
    virtual int BindNativeTextureToID(int textureID, intptr_t nativeTexture) = 0;
};

// Rendering into a texture (flip) and clip-space conventions: the projection
// as the device's hardware wants it. Unchanged when the device uses OpenGL's
// -1..1 depth range.
void CalculateDeviceProjectionMatrix(float matrix[16], bool usesOpenGLClipSpace, bool flip);

// Binds the record's texture for the fragment stage on the render-thread
// device and, for the eight fixed-function units, applies its texture matrix
// with the record's dimension, generation mode and identity flag.
void BindTextureAndTransform(int unit, int samplerUnit, const TextureBindingRecord& record);

// The main thread's device (the back end itself in this build); only call
// while one exists.
GfxDevice& CurrentGfxDevice();
GfxDevice& CurrentGfxDeviceUnchecked();
bool HasCurrentGfxDevice();
// The current device or null, read without a call: the player loop asks for
// it again at each of its steps.
extern GfxDevice* gCurrentGfxDevice;
inline GfxDevice* CurrentGfxDeviceOrNull() { return gCurrentGfxDevice; }
// Takes ownership of a device allocated under kMemGfxDevice (QORTA_NEW) and
// deletes the one it replaces; null deletes the current one. First it lets
// go of what other modules made for the old device (DeviceBoundResourceSlots);
// it also fills or empties the settings' HasCurrentGfxDevice slot.
void SetCurrentGfxDevice(GfxDevice* device);
// A device of kind 4 that draws and presents nothing: what the player runs on
// when start-up made no device.
GfxDevice* CreateNullGfxDevice();

// The device a render thread drives: the one set for it, else the main-thread device.
GfxDevice& RenderThreadGfxDevice();
GfxDevice& RenderThreadGfxDeviceUnchecked();
// Stores the device and records the calling thread as the render thread.
void SetRenderThreadGfxDevice(GfxDevice* device);
void MarkRenderThread();
bool IsRenderThread();
// Destroys the render-thread device when one is set.
void DestroyRenderThreadGfxDevice();
