// The device of kind 4: every operation is accepted and nothing is drawn or
// presented. The player runs on it when start-up made no device, and test
// devices build on it, overriding what they record.
#pragma once

#include "runtime/gfx/GfxDevice.h"
#include "runtime/gfx/TextureCombiners.h"

#include <memory>
#include <vector>

// Implements the whole device interface with empty bodies and fixed answers, keeping only the
// state that callers may query. Calls that make something either return a small real object, as
// for states, combiners and vertex buffers, or null, as for surfaces and skinning data. The
// matching bind, update and release calls ignore such nulls, so a caller can run its usual
// sequence unchanged. Frame, fog, light and per-draw property state goes into members that are not
// declared here, while matrices, rectangles and state objects live in the private fields.
class GfxDeviceNull : public GfxThreadableDevice
{
public:
    GfxDeviceNull();
    // Test devices stand in for a back end of that kind.
    explicit GfxDeviceNull(GfxDeviceRenderer renderer);
    ~GfxDeviceNull() override;

    void InvalidateState() override {}
    void ClearTargets(uint32_t, const float[4], float, int) override {}
    DeviceBlendState* MakeBlendState(const GfxBlendStateDesc& desc) override;
    DeviceDepthState* MakeDepthState(const GfxDepthStateDesc& desc) override;
    DeviceStencilState* MakeStencilState(const GfxStencilStateDesc& desc) override;
    DeviceRasterState* MakeRasterState(const GfxRasterStateDesc& desc) override;
    // The state is neither read nor remembered, so a null pointer is accepted here, as in the
    // three calls below.
    void ApplyBlendState(const DeviceBlendState*, float) override {}
    void ApplyRasterState(const DeviceRasterState*) override {}
    void ApplyDepthState(const DeviceDepthState*) override {}
    void ApplyStencilState(const DeviceStencilState*, int) override {}
    // Remembered only so that GetSRGBWrite can report it; no other operation here depends on it.
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetRevertBackfacing(bool) override {}
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() const override { return m_Wireframe; }

    void AssignWorldMatrix(const float matrix[16]) override;
    void AssignViewMatrix(const float matrix[16]) override;
    void AssignProjectionMatrix(const float matrix[16]) override;
    void ReadWorldViewMatrix(float outMatrix[16]) const override;
    void ReadWorldMatrix(float outMatrix[16]) const override;
    void ReadViewMatrix(float outMatrix[16]) const override;
    void ReadProjectionMatrix(float outMatrix[16]) const override;
    void ReadDeviceProjectionMatrix(float outMatrix[16]) const override;
    void AssignNormalizationAndWinding(int, bool) override {}
    void AssignFixedFunctionLighting(uint8_t, uint8_t, int) override {}
    void ApplyMaterialColors(const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&, float) override {}
    void ApplyConstantColor(const ColorRGBAf&) override {}
    void AssignViewport(int x, int y, int width, int height) override;
    void ReadViewport(int outRect[4]) const override;
    void AssignScissorRect(int x, int y, int width, int height) override;
    // Clears the flag alone: ReadScissorRect still returns the last rectangle, and the next
    // AssignScissorRect switches the scissor on again.
    void TurnOffScissor() override { m_ScissorEnabled = false; }
    bool QueryScissorEnabled() const override { return m_ScissorEnabled; }
    void ReadScissorRect(int outRect[4]) const override;

    // Any set of stages is accepted (and applies nothing).
    TextureCombinersHandle* MakeTextureCombiners(int count, const ShaderTextureEnv* envs,
                                                 const Tintwork::PropertySheet*, bool, bool) override
    {
        // Allocated with plain new, to match the plain delete in ReleaseTextureCombiners; the
        // memory-label macros must not be mixed in on one side only.
        TextureCombinersHandle* combiners = new TextureCombinersHandle();
        combiners->count = count;
        // Only the pointer is handed over, so the caller's array of stages has to stay alive for
        // as long as the handle's stages are read.
        combiners->envs = envs;
        return combiners;
    }
    // Takes the pointer by reference to null the caller's variable, which makes a second release
    // through it harmless: deleting null does nothing.
    void ReleaseTextureCombiners(TextureCombinersHandle*& combiners) override
    {
        delete combiners;
        combiners = nullptr;
    }
    void ApplyTextureCombiners(TextureCombinersHandle*, const Tintwork::PropertySheet*) override {}
    void BindTexture(int, int, int, int, int, float) override {}
    void ApplyTextureParams(int, int, int, int, int, bool, int) override {}
    void ApplyTextureTransform(int, int, int, bool, const float[16]) override {}
    void AssignTextureName(int, const char*) override {}

    void SetShadersMainThread(GpuProgram* const[kShaderStageCount], const GpuProgramParameters* const[kShaderStageCount],
                              const Tintwork::PropertySheet*) override
    {
    }
    // Stays false even after SetShadersMainThread, because that call drops the programs it is
    // given.
    bool HasProgramForStage(int) const override { return false; }
    void ReleaseGpuProgram(GpuProgram*) override {}
    void SwitchOffLightsFrom(int) override {}
    // Lights are converted even though nothing is drawn, so the built-in values can be read back.
    // An index outside 0 to 7 is logged there and changes nothing.
    void AssignLight(int index, const GfxVertexLight& light) override { StoreFixedFunctionLight(index, light); }
    void AssignAmbient(const ColorRGBAf&) override {}
    void ApplyFog(const GfxFogParams& fog) override { m_FogParams = fog; }
    // Only the mode is overwritten, with -1 as the off mark; the other fog values keep what the
    // last ApplyFog stored.
    void TurnOffFog() override { m_FogParams.mode = -1; }

    VBO* MakeVBO() override;
    void ReleaseVBO(VBO* vbo) override;
    DynamicVBO& AccessDynamicVBO() override;
    // Null tells the caller that there is no skinning object to use. The release, run and update
    // calls below ignore their arguments, so passing that null on is accepted.
    GPUSkinningInfo* MakeGpuSkinningInfo() override { return nullptr; }
    void ReleaseGpuSkinningInfo(GPUSkinningInfo*) override {}
    void RunGpuSkinning(GPUSkinningInfo*, VBO*) override {}
    void UpdateGpuSkinSource(GPUSkinningInfo*, const VertexData&) override {}
    void UpdateGpuSkinBones(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    // No surface is ever made, so callers must be ready for null. The bind, resolve, discard and
    // release calls below do not dereference it.
    RenderSurfaceBase* MakeColorSurface(int, int, int, int, int, int, int, uint32_t) override { return nullptr; }
    RenderSurfaceBase* MakeDepthSurface(int, int, int, int, int, int, uint32_t) override { return nullptr; }
    void ReleaseSurface(RenderSurfaceBase*) override {}
    void BindRenderTargets(int, RenderSurfaceBase* const*, RenderSurfaceBase*, int, int) override {}
    void ResolveMultisampleSurface(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardSurfaceContents(RenderSurfaceBase*) override {}
    // Null whatever was bound before, since BindRenderTargets records nothing.
    RenderSurfaceBase* ReadActiveColorSurface(int) override { return nullptr; }
    RenderSurfaceBase* ReadActiveDepthSurface() override { return nullptr; }
    void ConfigureSurface(RenderSurfaceBase*, int, int) override {}

    // The pixel pointer is never read in these transfers, so no size or format is checked against
    // the data.
    void TransferTexture2D(int, int, const uint8_t*, int, int, int, int, int, uint32_t, int, int, int) override {}
    void TransferTexture2DRegion(int, const uint8_t*, int, int, int, int, int, int, int, int) override {}
    void TransferTextureCube(int, const uint8_t*, int, int, int, int, int, uint32_t, int) override {}
    void TransferTexture3D(int, const uint8_t*, int, int, int, int, int, int, uint32_t) override {}
    void FreeDeviceTexture(int) override {}

    bool CanRenderFrame() override { return true; }
    // A plain flag and not a counter: after two OpenFrame calls a single CloseFrame already ends
    // the frame.
    void OpenFrame() override { m_InsideFrame = true; }
    void CloseFrame() override { m_InsideFrame = false; }
    void PresentBackBuffer() override {}
    // Never reports a loss, in agreement with VertexBufferWasLost of the buffers made here, so
    // callers get no cue to rebuild resources.
    bool IsDeviceUsable() override { return true; }
    void WaitForGpuIdle() override {}

    void ImmModeVertex(float, float, float) override {}
    void ImmModeNormal(float, float, float) override {}
    void ImmModeColor(float, float, float, float) override {}
    void ImmModeTexCoordAllSlots(float, float, float) override {}
    void ImmModeTexCoord(int, float, float, float) override {}
    void ImmModeBegin(int) override {}
    void ImmModeEnd() override {}
    // False means that the caller's buffer was left untouched, so its contents must not be taken
    // for screen pixels.
    bool CaptureScreenPixels(int, int, int, int, uint8_t*) override { return false; }
    bool ReadPixelsIntoTexture(const PixelBufferView&, int, int, int, int, int, int) override { return false; }
    void CopyTargetIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int, int, int, int) override {}
    // Draws nothing, but the per-draw values are used up as on a real device.
    void PrepareDrawCall() override { m_PropertyBlockQueue.Clear(); }
    bool TexSlotUsesGenGroupA(int) const override { return false; }
    bool TexSlotUsesGenGroupB(int) const override { return false; }
    bool AnyTexSlotUsesGenGroupA() const override { return false; }
    bool AnyTexSlotUsesGenGroupB() const override { return false; }
    void ResetAfterContextLoss() override {}

    void NotifyWorkerThreadOwnership(bool) override {}
    // Agrees with MakeTextureCombiners, which takes any stages; a refusal here would contradict
    // it.
    bool CanUseTextureCombiner(const ShaderTextureEnv&) override { return true; }
    void ApplyTextureCombinersFromClient(TextureCombinersHandle*, const TextureBindingRecord*, const ColorRGBAf*) override {}
    void SetShadersOnRenderThread(GpuProgram* const[kShaderStageCount], const GpuProgramParameters* const[kShaderStageCount],
                                  const uint8_t* const[kShaderStageCount]) override
    {
    }
    // Null whatever the program, so a caller has to check the result before filling in parameters.
    GpuProgramParameters* PrepareProgramParameters(GpuProgram*, int) override { return nullptr; }
    // Gives 0 for every native texture, so two different textures cannot be told apart by the
    // result.
    int BindNativeTextureToID(int, intptr_t) override { return 0; }

private:
    // The three matrices hold what was last assigned. They have no initialiser here, so before
    // that they contain whatever the Matrix4x4f constructor leaves.
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
    // Stored as x, y, width, height, the order in which ReadViewport copies them out; all zero
    // until the first assignment.
    int m_Viewport[4] = {};
    // Same order as the viewport. The contents count as active only while m_ScissorEnabled is set,
    // but can be read at any time.
    int m_Scissor[4] = {};
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    // Shared by description, owned by the device.
    std::vector<std::unique_ptr<DeviceBlendState>> m_BlendStates;
    // Holding the states by unique_ptr keeps the addresses handed out stable while the vector
    // grows. Entries are not removed one by one, so a state lives as long as the device.
    std::vector<std::unique_ptr<DeviceDepthState>> m_DepthStates;
    std::vector<std::unique_ptr<DeviceStencilState>> m_StencilStates;
    std::vector<std::unique_ptr<DeviceRasterState>> m_RasterStates;
    // Null until AccessDynamicVBO is first called.
    std::unique_ptr<DynamicVBO> m_DynamicVBO;
};
