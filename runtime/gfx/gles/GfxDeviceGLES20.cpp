// The OpenGL ES 2.0 device: creation, render state, transforms, texture units
// and draw preparation.
#include "runtime/gfx/gles/GfxDeviceGLES20.h"

#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/gles/GLFunctions.h"

template<class Desc>
StateDescKey<Desc>::StateDescKey(const Desc& desc)
{
    std::memcpy(bytes, &desc, sizeof(bytes));
}

GfxDeviceGLES20::GfxDeviceGLES20() : GfxThreadableDevice(kGfxRendererOpenGLES20) {}
GfxDeviceGLES20::~GfxDeviceGLES20() {}
void GfxDeviceGLES20::InvalidateState() {}
void GfxDeviceGLES20::EnterNativePluginCall() {}
void GfxDeviceGLES20::LeaveNativePluginCall() {}
void GfxDeviceGLES20::ClearTargets(uint32_t, const float[4], float, int) {}
DeviceBlendState* GfxDeviceGLES20::MakeBlendState(const GfxBlendStateDesc&) { return nullptr; }
DeviceDepthState* GfxDeviceGLES20::MakeDepthState(const GfxDepthStateDesc&) { return nullptr; }
DeviceStencilState* GfxDeviceGLES20::MakeStencilState(const GfxStencilStateDesc&) { return nullptr; }
DeviceRasterState* GfxDeviceGLES20::MakeRasterState(const GfxRasterStateDesc&) { return nullptr; }
void GfxDeviceGLES20::ApplyBlendState(const DeviceBlendState*, float) {}
void GfxDeviceGLES20::ApplyRasterState(const DeviceRasterState*) {}
void GfxDeviceGLES20::ApplyDepthState(const DeviceDepthState*) {}
void GfxDeviceGLES20::ApplyStencilState(const DeviceStencilState*, int) {}
void GfxDeviceGLES20::SetRevertBackfacing(bool) {}
void GfxDeviceGLES20::AssignWorldMatrix(const float[16]) {}
void GfxDeviceGLES20::AssignViewMatrix(const float[16]) {}
void GfxDeviceGLES20::AssignProjectionMatrix(const float[16]) {}
void GfxDeviceGLES20::ReadWorldViewMatrix(float[16]) const {}
void GfxDeviceGLES20::ReadWorldMatrix(float[16]) const {}
void GfxDeviceGLES20::ReadViewMatrix(float[16]) const {}
void GfxDeviceGLES20::ReadProjectionMatrix(float[16]) const {}
void GfxDeviceGLES20::ReadDeviceProjectionMatrix(float[16]) const {}
void GfxDeviceGLES20::AssignNormalizationAndWinding(int, bool) {}
void GfxDeviceGLES20::AssignFixedFunctionLighting(uint8_t, uint8_t, int) {}
void GfxDeviceGLES20::ApplyMaterialColors(const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&, const ColorRGBAf&, float) {}
void GfxDeviceGLES20::ApplyConstantColor(const ColorRGBAf&) {}
void GfxDeviceGLES20::AssignViewport(int, int, int, int) {}
void GfxDeviceGLES20::ReadViewport(int[4]) const {}
void GfxDeviceGLES20::AssignScissorRect(int, int, int, int) {}
void GfxDeviceGLES20::TurnOffScissor() {}
bool GfxDeviceGLES20::QueryScissorEnabled() const { return false; }
void GfxDeviceGLES20::ReadScissorRect(int[4]) const {}
TextureCombinersHandle* GfxDeviceGLES20::MakeTextureCombiners(int, const ShaderTextureEnv*, const Tintwork::PropertySheet*, bool, bool) { return nullptr; }
void GfxDeviceGLES20::ReleaseTextureCombiners(TextureCombinersHandle*& combiners) { combiners = nullptr; }
void GfxDeviceGLES20::ApplyTextureCombiners(TextureCombinersHandle*, const Tintwork::PropertySheet*) {}
void GfxDeviceGLES20::BindTexture(int, int, int, int, int, float) {}
void GfxDeviceGLES20::ApplyTextureParams(int, int, int, int, int, bool, int) {}
void GfxDeviceGLES20::ApplyTextureTransform(int, int, int, bool, const float[16]) {}
void GfxDeviceGLES20::SetShadersMainThread(GpuProgram* const[kShaderStageCount], const GpuProgramParameters* const[kShaderStageCount], const Tintwork::PropertySheet*) {}
bool GfxDeviceGLES20::HasProgramForStage(int) const { return false; }
void GfxDeviceGLES20::ReleaseGpuProgram(GpuProgram*) {}
void GfxDeviceGLES20::SwitchOffLightsFrom(int) {}
void GfxDeviceGLES20::AssignLight(int, const GfxVertexLight&) {}
void GfxDeviceGLES20::AssignAmbient(const ColorRGBAf&) {}
void GfxDeviceGLES20::ApplyFog(const GfxFogParams&) {}
void GfxDeviceGLES20::TurnOffFog() {}
void GfxDeviceGLES20::PrepareDrawCall() {}
bool GfxDeviceGLES20::TexSlotUsesGenGroupA(int) const { return false; }
bool GfxDeviceGLES20::TexSlotUsesGenGroupB(int) const { return false; }
bool GfxDeviceGLES20::AnyTexSlotUsesGenGroupA() const { return false; }
bool GfxDeviceGLES20::AnyTexSlotUsesGenGroupB() const { return false; }
void* GfxDeviceGLES20::ReadNativeTexturePointer(int) { return nullptr; }
void GfxDeviceGLES20::ApplyTextureCombinersFromClient(TextureCombinersHandle*, const TextureBindingRecord*, const ColorRGBAf*) {}
void GfxDeviceGLES20::SetShadersOnRenderThread(GpuProgram* const[kShaderStageCount], const GpuProgramParameters* const[kShaderStageCount], const uint8_t* const[kShaderStageCount]) {}
GpuProgramParameters* GfxDeviceGLES20::PrepareProgramParameters(GpuProgram*, int) { return nullptr; }
void GfxDeviceGLES20::ResetGlesStateCache() {}
void GfxDeviceGLES20::ApplyFrontFace() {}
void GfxDeviceGLES20::ApplyMatricesForDraw(const GpuProgramParamLayout&, UniformValueCache*) {}
void GfxDeviceGLES20::ApplyTextureMatrixForDraw(int, int) {}
GfxDevice* CreateGfxDeviceGLES20() { return nullptr; }
void RegisterGfxDeviceGLES20() {}
