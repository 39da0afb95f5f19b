// The recording device client: a GfxDevice on the main thread in front of the
// real back end. It answers state queries from its own copies and turns every
// other operation into a command of the stream that GfxDeviceWorker runs on the
// render thread (threaded), or calls the real device directly (not threaded,
// and while the main thread holds the graphics context). It can capture
// operations as a display list. Without a worker it writes the stream into
// memory for a reader that its creator runs.
#pragma once

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/StateDescKey.h"
#include "runtime/gfx/threaded/ClientRecords.h"
#include "runtime/gfx/threaded/GfxRecordingContext.h"

#include <cstdint>
#include <map>
#include <vector>

// These four types appear below only as pointers or references, so a forward declaration is enough
// and the header does not pull in their definitions.
class GfxDeviceWorker;
class ThreadedDisplayList;
class ThreadedDynamicVBO;
class GfxDisplayList;

// The default size of the main queue's ring.
const int kGfxClientDefaultBufferSize = 0x800000;

// What the client hands out for a state, surface, combiner set or compute program is a record of
// its own. The worker fills in the record's real or handle member when it runs the creating
// command. Later commands can therefore name the record before the real object exists: the order
// of the stream makes the creation run first.
class GfxDeviceClient : public GfxDevice
{
public:
    // memory (when given) is the creator's ring for a reader without a worker:
    // the client writes it, a GfxDeviceWorker of the creator reads it.
    GfxDeviceClient(bool threaded, bool noWorker, int bufferSize, StreamQueue* memory);
    // RunUntilQuit returns once kGfxCmd_Quit has run, and the worker's destructor joins its
    // thread. A threaded worker therefore has to be sent that command before it is destroyed.
    ~GfxDeviceClient() override;

    // Creation steps after construction: the real device (and thread) or the
    // capability read-back. False when no real device could be made.
    bool StartWorker(int rendererKind);
    // The same over a device of the caller's, which outlives the client.
    void StartWorkerOver(GfxThreadableDevice* device);
    void CopyCapsFromRealDevice();
    // The worker answers kGfxCmd_ReadDeviceCaps one block at a time and remembers how far it got.
    // A block that comes back full means another request must follow. The first block that is not
    // full ends the transfer and sets the worker back to the start.
    void FetchCapsFromWorker();
    // The conventions a client without a worker assumes of the unknown reader's device.
    void AssumeReaderConventions();

    void InvalidateState() override;
    void EnterNativePluginCall() override {}
    void LeaveNativePluginCall() override {}
    void SetMaxQueuedFrames(int frames) override;
    void ClearTargets(uint32_t clearFlags, const float color[4], float depth, int stencil) override;
    void SetProjectionYFlip(bool flip) override;
    // The worker builds the real state from the description inside the record, at a moment the
    // caller does not see. A record must therefore keep its address and its description for as
    // long as a command in a stream or a display list names it.
    DeviceBlendState* MakeBlendState(const GfxBlendStateDesc& desc) override;
    DeviceDepthState* MakeDepthState(const GfxDepthStateDesc& desc) override;
    DeviceStencilState* MakeStencilState(const GfxStencilStateDesc& desc) override;
    DeviceRasterState* MakeRasterState(const GfxRasterStateDesc& desc) override;
    // The worker's blend command consists of a record pointer and one plain float. A property
    // reference must therefore have become a number by the time the command runs, either when it
    // is written or through the values patched into a display list at the call.
    void ApplyBlendStateRecorded(const DeviceBlendState* state, const GfxPropertyRef& alphaRef,
                                 const Tintwork::PropertySheet* sheet) override;
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override;
    void ApplyRasterState(const DeviceRasterState* state) override;
    void ApplyDepthState(const DeviceDepthState* state) override;
    void ApplyStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    // Returns the client's copy, because the real device lags behind by whatever is still queued
    // and could report an older setting.
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetRevertBackfacing(bool revert) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void AssignWorldMatrix(const float matrix[16]) override;
    void AssignViewMatrix(const float matrix[16]) override;
    void AssignProjectionMatrix(const float matrix[16]) override;
    void ReadWorldViewMatrix(float outMatrix[16]) const override;
    void ReadWorldMatrix(float outMatrix[16]) const override;
    void ReadViewMatrix(float outMatrix[16]) const override;
    void ReadProjectionMatrix(float outMatrix[16]) const override;
    void ReadDeviceProjectionMatrix(float outMatrix[16]) const override;
    void AssignScaleParam(float scale) override;
    void AssignLODFade(float fade) override;
    void AssignNormalizationAndWinding(int normalization, bool mirrored) override;
    void AssignFixedFunctionLighting(uint8_t on, uint8_t separateSpecular, int colorMaterial) override;
    void ApplyMaterialColorsRecorded(const GfxMaterialParamsRef& params, const Tintwork::PropertySheet* sheet) override;
    void ApplyMaterialColors(const ColorRGBAf& ambient, const ColorRGBAf& diffuse, const ColorRGBAf& specular,
                             const ColorRGBAf& emissive, float shininess) override;
    void ApplyConstantColorRecorded(const GfxPropertyRef color[4], const Tintwork::PropertySheet* sheet) override;
    void ApplyConstantColor(const ColorRGBAf& color) override;
    void AssignViewport(int x, int y, int width, int height) override;
    void ReadViewport(int outRect[4]) const override;
    void AssignScissorRect(int x, int y, int width, int height) override;
    void TurnOffScissor() override;
    bool QueryScissorEnabled() const override { return m_ScissorState == 1; }
    void ReadScissorRect(int outRect[4]) const override;

    // The worker reads the environments from the copies held in the combiner record, not from
    // envs, and passes no property sheet. The values that depend on a sheet travel later, with
    // each apply command.
    TextureCombinersHandle* MakeTextureCombiners(int count, const ShaderTextureEnv* envs,
                                                 const Tintwork::PropertySheet* sheet, bool hasVertexColor,
                                                 bool usesAddSpecular) override;
    // The worker deletes the record when it runs the release command, so the client must not touch
    // the record once that command is written.
    void ReleaseTextureCombiners(TextureCombinersHandle*& combiners) override;
    void ApplyTextureCombiners(TextureCombinersHandle* combiners, const Tintwork::PropertySheet* sheet) override;
    void BindTexture(int stage, int unit, int samplerUnit, int textureID, int dimension, float mipBias) override;
    void ApplyTextureParams(int textureID, int dimension, int filter, int wrap, int anisotropy, bool hasMipMaps,
                            int colorSpace) override;
    void ApplyTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16]) override;
    void AssignTextureName(int textureID, const char* name) override;
    void AssignPropertyBlock(const GfxPropertyBlockView& block) override;

    // The command carries source, setup and the place for the answer as addresses. All three must
    // stay valid until the worker has signalled that it is done, so the caller has to wait here
    // when a worker runs the stream.
    GpuProgram* MakeGpuProgram(const char* source, GpuProgramSetup& setup) override;
    // Parameter values follow the command as one packed byte block per stage, in stage order. A
    // stage of size 0 has no block, and the worker passes null values for it.
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const Tintwork::PropertySheet* sheet) override;
    bool HasProgramForStage(int stage) const override;
    void ReleaseGpuProgram(GpuProgram* program) override;
    void RegisterConstantBuffer(int name, int size) override;
    void SwitchOffLightsFrom(int firstLight) override;
    void AssignLight(int index, const GfxVertexLight& light) override;
    void AssignAmbient(const ColorRGBAf& color) override;
    void ApplyFogRecorded(const GfxFogParamsRef& fog, const Tintwork::PropertySheet* sheet) override;
    void ApplyFog(const GfxFogParams& fog) override;
    void TurnOffFog() override;

    // The worker stores the real VBO in a holder when it reaches the creating command. Until then
    // the holder has nothing to draw with, and commands that use it rely on coming later in the
    // same stream.
    VBO* MakeVBO() override;
    void ReleaseVBO(VBO* vbo) override;
    DynamicVBO& AccessDynamicVBO() override;
    // Call in the order open, queue, close. The count given here is a hard limit on the worker: a
    // record beyond it is refused and its buffer released, because the running jobs point into an
    // array that must not grow.
    void OpenSkinningJobs(int count) override;
    bool QueueSkinningJob(SkinRecord& record, VBO* destination) override;
    void CloseSkinningJobs() override;
    bool OpenStaticBatch(const ChannelAssigns& channels, int topology) override;
    // The index pointer itself is put in the command, not the indices. With a worker the array has
    // to stay unchanged until the command has run.
    bool AddStaticBatchSubmesh(uint32_t firstVertex, uint32_t vertexCount, uint32_t indexOffset,
                               const uint16_t* indices, uint32_t indexCount) override;
    void CloseStaticBatch(VBO& vbo, const float worldMatrix[16], uint32_t transformFlags) override;
    bool OpenDynamicBatch(const ChannelAssigns& channels, uint32_t channelMask, int maxVertices, int maxIndices,
                          int topology) override;
    void AddDynamicBatchSubmesh(const float worldMatrix[16], const VertexData& vertices, uint32_t firstVertex,
                                uint32_t vertexCount, const uint16_t* indexBuffer, uint32_t indexByteOffset,
                                uint32_t indexCount) override;
    void CloseDynamicBatch(uint32_t transformFlags) override;
    // The worker drops the result of the real device's call, so the value returned for a recorded
    // command cannot be the real device's answer.
    int AddDynamicBatchVertices(const float worldMatrix[16], const void* vertices, int vertexCount,
                                const uint16_t* indices, int indexCount, uint32_t packedColor) override;
    void CountBatchedDraw(int triangles, int vertices, int batches) override;
    GPUSkinningInfo* MakeGpuSkinningInfo() override;
    void ReleaseGpuSkinningInfo(GPUSkinningInfo* info) override;
    void RunGpuSkinning(GPUSkinningInfo* info, VBO* destination) override;
    void UpdateGpuSkinSource(GPUSkinningInfo* info, const VertexData& source) override;
    void UpdateGpuSkinBones(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* bones) override;

    RenderSurfaceBase* MakeColorSurface(int textureID, int width, int height, int samples, int depth, int colorFormat,
                                        int dimension, uint32_t createFlags) override;
    RenderSurfaceBase* MakeDepthSurface(int textureID, int width, int height, int samples, int colorFormat,
                                        int depthFormat, uint32_t createFlags) override;
    void ReleaseSurface(RenderSurfaceBase* surface) override;
    // Also clears the caller's reference.
    void ReleaseSurfaceRef(RenderSurfaceBase*& surface);
    // The worker takes at most four colours from the command. A null record, or one without a real
    // surface, selects the back buffer there.
    void BindRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel,
                           int cubeFace) override;
    void BindRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth, int mipLevel, int cubeFace) override;
    void ResolveMultisampleSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardSurfaceContents(RenderSurfaceBase* surface) override;
    void CopyDepthIntoSurface(RenderSurfaceBase* first, RenderSurfaceBase* second) override;
    RenderSurfaceBase* ReadActiveColorSurface(int index) override;
    // This is the surface as the client knows it, that is, a client-side record. Code that needs
    // the real surface has to go through the record.
    RenderSurfaceBase* ReadActiveDepthSurface() override { return m_ActiveDepth; }
    bool FitsMaxRenderTextureSize(int width, int height, int format) override;
    void ConfigureSurface(RenderSurfaceBase* surface, int first, int second) override;

    intptr_t WrapNativeTexture(intptr_t nativeTexture) override;
    void RegisterNativeTexture(int textureID, intptr_t nativeTexture) override;
    // The pixels travel inside the stream behind the command's fields rather than by address. The
    // worker reads exactly dataSize bytes, rounded up to 4 when the block is not chunked, so the
    // size written and the size announced must agree.
    void TransferTexture2D(int textureID, int dimension, const uint8_t* data, int dataSize, int width, int height,
                           int format, int mipCount, uint32_t uploadFlags, int usageA, int usageB,
                           int colorSpace) override;
    void TransferTexture2DRegion(int textureID, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                 int width, int height, int format, int colorSpace) override;
    void TransferTextureCube(int textureID, const uint8_t* data, int dataSize, int faceDataSize, int faceWidth,
                             int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void TransferTexture3D(int textureID, const uint8_t* data, int dataSize, int width, int height, int depth,
                           int format, int mipCount, uint32_t uploadFlags) override;
    void FreeDeviceTexture(int textureID) override;
    // The tile size is known to the real device alone, so a recorded call needs an answer from the
    // worker: it writes the result through a reply address and then signals done.
    SparseTextureTileSize MakeSparseTexture(int textureID, int width, int height, int format, int mipCount,
                                            int colorSpace) override;
    void UploadSparseTextureTile(int textureID, int tileX, int tileY, int mipLevel, const uint8_t* data, int dataSize,
                                 int rowPitch) override;

    bool CanRenderFrame() override;
    void OpenFrame() override;
    void CloseFrame() override;
    void PresentBackBuffer() override;
    void PresentFrameFromLoop(int value) override;
    bool IsDeviceUsable() override;
    bool RecoverInvalidState() override;
    void NoOpHook119(int value) override;
    void WaitForGpuIdle() override;
    // The fence command holds no number: the worker simply adds one to its own count. The two
    // sides stay comparable only while every number given out here matches one fence command in
    // the stream.
    uint32_t PlaceCommandFence() override;
    uint32_t PeekNextCommandFence() override;
    void BlockOnCommandFence(uint32_t fence) override;
    // A graphics context can be current on one thread at a time. The worker therefore has one
    // command to give it up and one to take it back, and it signals done after each, so the main
    // thread can tell when the hand-over is complete.
    void AcquireContextOnThread() override;
    void ReleaseContextOnThread() override;

    void ImmModeVertex(float x, float y, float z) override;
    void ImmModeNormal(float x, float y, float z) override;
    void ImmModeColor(float r, float g, float b, float a) override;
    void ImmModeTexCoordAllSlots(float s, float t, float r) override;
    void ImmModeTexCoord(int unit, float s, float t, float r) override;
    void ImmModeBegin(int topology) override;
    void ImmModeEnd() override;
    // The worker has the device write straight into rgba32 and signals afterwards. The memory must
    // hold the whole image and stay valid until that signal.
    bool CaptureScreenPixels(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadPixelsIntoTexture(const PixelBufferView& image, int sourceX, int sourceY, int width, int height,
                               int destX, int destY) override;
    void CopyTargetIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                     int height) override;
    void PrepareDrawCall() override {}
    bool TexSlotUsesGenGroupA(int unit) const override;
    bool TexSlotUsesGenGroupB(int unit) const override;
    bool AnyTexSlotUsesGenGroupA() const override;
    bool AnyTexSlotUsesGenGroupB() const override;
    void WaitForWorkerHook143(int value) override;

    void ClearFrameStats() override;
    void StartFrameStatsTimer() override;
    void StopFrameStatsTimer() override;
    void StashFrameStats() override;
    void UnstashFrameStats() override;
    // The worker copies its statistics under a mutex when it reaches this command, and
    // CopyFrameStats hands that copy out. Figures taken before the command has run belong to an
    // earlier fetch.
    void FetchWorkerFrameStats() override;
    void ResetAfterContextLoss() override {}
    int DefaultRenderTextureFormat() const override;
    int DefaultHDRRenderTextureFormat() const override;
    void* ReadNativeDevicePointer() override;
    void* ReadNativeTexturePointer(int textureID) override;
    intptr_t ReadNativeTextureID(int textureID) override;
    void DispatchPluginEvent(int eventID) override;

    void WriteComputeBuffer(int id, const void* data, int size) override;
    void ReadComputeBuffer(int id, void* destination, int size) override;
    void CopyAppendCounter(int source, int destination, int offset) override;
    void BindRandomWriteTexture(int index, int textureID) override;
    void BindRandomWriteBuffer(int index, int bufferID) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle* MakeComputeProgram(const uint8_t* code, size_t size) override;
    void ReleaseComputeProgram(ComputeProgramHandle*& program) override;
    // Each cell stands for one buffer. The worker reads the size from it, writes the real handle
    // into it and deletes it on release. One command creates or releases at most 16 buffers.
    void MakeComputeConstantBuffers(int count, const int* sizes, intptr_t* outCells) override;
    void ReleaseComputeConstantBuffers(int count, intptr_t* cells) override;
    void MakeComputeBuffer(int id, int count, int stride, uint32_t flags) override;
    void ReleaseComputeBuffer(int id) override;
    void UploadComputeConstants(int count, const intptr_t* cells, uint32_t dirtyMask, int dataSize, const void* data,
                                const int* sizes, const int* offsets, const int* bindPoints) override;
    void BindComputeResources(int textureCount, const int* textureIDs, const int* textureBindPoints, int samplerCount,
                              const int* samplers, int inputCount, const int* inputIDs, const int* inputBindPoints,
                              int outputCount, const int* outputBufferIDs, const int* outputTextureIDs,
                              const int* outputBindPoints) override;
    void DispatchCompute(ComputeProgramHandle* program, int x, int y, int z) override;
    void DrawProcedural(int topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(int topology, int bufferID, int offset) override;
    void SelectStereoEye(int eye) override;
    void SelectDisplayTarget(int display) override;

    // Display-list capture: one capture context, so captures do not nest.
    bool StartDisplayListCapture();
    // The list comes back through the reference, and the return value tells whether the capture
    // produced one that can be used.
    bool FinishDisplayListCapture(GfxDisplayList*& outList);

    // What ThreadedDisplayList and ThreadedVBO use.
    bool WritesCommands() const { return m_Serialize; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsCapturing() const { return m_CaptureDepth > 0; }
    // The current queue and the main queue are separate pointers, and capture writes somewhere
    // other than the main ring. Fetch the queue anew for a command instead of keeping the
    // reference.
    StreamQueue& GetCurrentQueue() { return *m_CurrentQueue; }
    // A data block into the current queue: chunked when large, never while capturing.
    void WriteDataBlock(const void* data, int size);
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }
    void PlayDisplayList(ThreadedDisplayList& list);
    // Changes the client's copy alone and writes no command. It is for fog that reaches the real
    // device another way, such as from inside a display list, and keeps later queries right.
    void MirrorFog(const GfxFogParams& fog) { m_FogParams = fog; }
    // Resets the mode only; colour, density and the other fog values keep what was last mirrored.
    void MirrorFogOff() { m_FogParams.mode = 0; }
    void MirrorStageFlags(const uint8_t flags[6]);
    GfxRecordingContext& GetCurrentRecordingContext() { return *m_CurrentContext; }
    int GetPresentCount() const { return m_PresentCount; }
    uint32_t GetFenceCount() const { return m_FenceCount; }
    const std::vector<uint8_t>& GetReadBackBuffer() const { return m_ReadBack; }
    // The writer half of an in-band read-back of at most maximum bytes a block.
    void ReadBack(int maximum);
    void UpdateTexGenMasks(int unit, int texGen);

private:
    // Every command starts with its id as a 32-bit integer, and the payload must then be written
    // with the widths, order and alignment that the worker's Execute reads. One field too many or
    // too few makes the worker take payload for the next id.
    void BeginCommand(int command);
    // What has been written becomes visible to the reader only once it is published, so a wait for
    // an answer must come after this step.
    void Publish();
    // The counterpart of the worker's SignalDone. The worker stores a reply before it signals, so
    // the reply may be read when the wait has ended, and its storage may go away no earlier.
    void Synchronous();
    // When a worker runs the bind command it substitutes the back buffer itself. A direct call to
    // the real device skips that code, so the same choice has to be made on this side.
    RenderSurfaceBase* RealSurfaceOrBackBuffer(RenderSurfaceBase* surface, bool color);
    // Both bind commands share one payload, and the command id tells the worker whether to make
    // the single-target or the multi-target call on the device.
    void BindTargets(int command, int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel,
                     int cubeFace);
    // The worker reads value from the stream only when the hasRecord bit is set. Writing the
    // number without the bit, or the bit without the number, would put the stream out of step.
    void PresentFrame(bool hasRecord, int value);
    void RecordingFogChanged(int fogOffset);

    GfxDeviceWorker* m_Worker = nullptr;
    // A device made by StartWorker is owned by the worker, which destroys it; one passed to
    // StartWorkerOver stays with the caller.
    GfxThreadableDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    // Kept apart from m_Threaded because a client without a worker writes commands although no
    // render thread exists.
    bool m_Serialize;
    bool m_NoWorker;
    int m_CaptureDepth = 0;
    StreamQueue* m_CurrentQueue;
    StreamQueue* m_MainQueue;
    GfxRecordingContext m_Contexts[2];
    GfxRecordingContext* m_CurrentContext;
    ThreadedDynamicVBO* m_DynamicVBO = nullptr;
    // A map holds one entry per key, so descriptions that compare equal can share one record and
    // one real state. The same holds for the three maps below.
    std::map<StateDescKey<GfxBlendStateDesc>, ClientBlendState*> m_BlendStates;
    std::map<StateDescKey<GfxDepthStateDesc>, ClientDepthState*> m_DepthStates;
    std::map<StateDescKey<GfxStencilStateDesc>, ClientStencilState*> m_StencilStates;
    std::map<StateDescKey<GfxRasterStateDesc>, ClientRasterState*> m_RasterStates;
    Matrix4x4f m_World;
    Matrix4x4f m_Projection;
    // The combined matrix and its dirty bits are mutable so that the const read methods can bring
    // them up to date on demand.
    mutable Matrix4x4f m_WorldView;
    mutable uint32_t m_MatrixDirty = 7;
    Matrix4x4f m_View;
    Matrix4x4f m_DeviceProjection;
    int m_Viewport[4] = {};
    int m_Scissor[4] = {};
    // Only the value 1 counts as enabled. The start value -1 also reports disabled, but differs
    // from both 0 and 1, so a comparison with either finds a change the first time.
    int m_ScissorState = -1;
    RenderSurfaceBase* m_ActiveColors[4] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    // A record does not need a real surface to stand for the back buffer: the worker puts the
    // device's own back buffer in when the real pointer is null.
    ClientSurfaceRecord* m_BackBufferColorRecord = nullptr;
    ClientSurfaceRecord* m_BackBufferDepthRecord = nullptr;
    int m_ContextBorrowCount = 0;
    uint32_t m_FenceCount = 0;
    int m_PresentCount = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    std::vector<uint8_t> m_ReadBack;
    uint32_t m_TexGenMaskA = 0;
    uint32_t m_TexGenMaskB = 0;
    // A reading of the wait time taken at the start lets the wait be subtracted from the elapsed
    // time at the stop, as the worker does with its reader wait.
    double m_WriterWaitAtTimerStart = 0.0;
};
