// The OpenGL ES 2.0 device: creation, texture binding and what it does its
// own way beside the shared OpenGL ES body.
#include "runtime/gfx/gles/GfxDeviceGLES20.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/MainDisplayContextBridge.h"
#include "runtime/gfx/GLExtensionString.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/FixedFunctionProgramCache.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/gles/RenderSurfaceGLES20.h"

#include <GLES2/gl2ext.h>

#include <algorithm>

namespace
{
// Indexed by the clamped filter mode, and read only for textures with mip maps; the others reuse
// the magnification filter.
const GLenum kMipMinFiltersGLES20[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};

// A dimension other than 2D or cube gives 0, which ApplyTextureParams takes as a sign to set no
// parameters.
GLenum TextureTargetGLES20(int dimension)
{
    switch (dimension)
    {
    case kTexDim2D:
        return GL_TEXTURE_2D;
    case kTexDimCube:
        return GL_TEXTURE_CUBE_MAP;
    default:
        return 0;
    }
}
} // namespace

GfxDeviceGLES20::GfxDeviceGLES20() : GfxDeviceGLESCommon(kGfxRendererOpenGLES20)
{
    m_CompareOff = GL_ALWAYS;
    PrintConsole("Creating OpenGLES2.0 graphics device\n");
    ResetBaseState();
    InvalidateState();
    m_IsThreadable = true;
    m_UsesOpenGLClipSpace = true;
    m_UsesHalfTexelOffset = false;
    m_RenderTargetsNeedNoYFlip = true;
    m_CurrentBlend = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentRaster = nullptr;
    // The capability record has to be filled before construction, which CreateGfxDeviceGLES20
    // does; a limit of 0 or less becomes 4096 here.
    SetMaxRenderTextureSize(GetGfxCaps().maxRenderBufferSize > 0 ? GetGfxCaps().maxRenderBufferSize : 4096);
    RegisterBackBufferSurfacesGLES20(*this);
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    // The generated programs belong to this context: a later device (another
    // context) must not find their names.
    if (gGLFunctions != nullptr)
        GetFixedFunctionProgramCacheGLES20().Clear();
    // Nor may it answer extension questions from this context's string.
    SetGLExtensionStringSource(nullptr);
}

// Render targets are bound lazily, so the pending set is applied first; otherwise the plugin's own
// GL calls would land in the previously bound framebuffer.
void GfxDeviceGLES20::EnterNativePluginCall()
{
    ApplyPendingRenderTargets();
}

void GfxDeviceGLES20::BindTexture(int, int unit, int, int textureID, int dimension, float)
{
    if (unit < 0 || unit >= DeviceStateGLES::kTextureUnitCount)
        return;
    const int32_t name = int32_t(TextureIdMap::Find(textureID));
    // Comes before the early return below because ApplyTextureParams needs unit 0 selected even
    // when the texture is already bound there: glTexParameteri acts on the active unit.
    SelectUnit(unit);
    TextureUnitStateGLES& record = m_State.textureUnits[unit];
    // A record counts only below activeTextureUnitCount. With a count of 2, a bind on unit 3 goes
    // on whatever its record says, and the count becomes 4.
    if (unit < m_State.activeTextureUnitCount && record.boundTextureId == name)
        return;
    if (dimension == kTexDimCube)
        GL().glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    else if (dimension == kTexDim2D)
        GL().glBindTexture(GL_TEXTURE_2D, name);
    m_State.activeTextureUnitCount = std::max(m_State.activeTextureUnitCount, unit + 1);
    record.boundTextureId = name;
    record.textureDimension = dimension;
    if (record.texGenMode == -1)
        record.texGenMode = 0;
    SetGenGroupBits(unit, record);
}

void GfxDeviceGLES20::ApplyTextureParams(int textureID, int dimension, int filter, int wrap, int anisotropy,
                                         bool hasMipMaps, int)
{
    // A texture ID without a GL name gets one here, so parameters can be set before the first
    // upload.
    if (TextureIdMap::Find(textureID) == 0)
    {
        GLuint name = 0;
        GL().glGenTextures(1, &name);
        TextureIdMap::Update(textureID, intptr_t(name));
    }
    BindTexture(kShaderStageFragment, 0, 0, textureID, dimension, 0.0f);
    const GLenum target = TextureTargetGLES20(dimension);
    if (target != 0)
    {
        const GfxCaps& caps = GetGfxCaps();
        // Requests above the device limit are cut: 16 with a maximum of 8 sends 8.
        if (caps.hasAnisotropicFilter)
            GL().glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisotropy));
        const GLint wrapMode = wrap == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        GL().glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
        GL().glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
        // The clamp keeps the later index inside kMipMinFiltersGLES20. Trilinear without mip maps
        // drops to bilinear, so both filters become GL_LINEAR; with mip maps it gives GL_LINEAR
        // for magnification and GL_LINEAR_MIPMAP_LINEAR for minification.
        filter = std::clamp(filter, int(kTexFilterNearest), int(kTexFilterTrilinear));
        if (filter == kTexFilterTrilinear && !hasMipMaps)
            filter = kTexFilterBilinear;
        const GLint magFilter = filter != kTexFilterNearest ? GL_LINEAR : GL_NEAREST;
        GL().glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
        // A minification filter that reads mip levels would make GL treat a texture lacking them
        // as incomplete, hence the plain filter in that case.
        GL().glTexParameteri(target, GL_TEXTURE_MIN_FILTER, hasMipMaps ? GLint(kMipMinFiltersGLES20[filter]) : magFilter);
    }
    BindTexture(kShaderStageFragment, 0, 0, 0, kTexDim2D, 0.0f);
}

// --- What OpenGL ES 2.0 does its own way ---

void GfxDeviceGLES20::ResetBackEndState()
{
    m_VertexBuffers.ResetWithStateCache();
    if (HasCurrentGfxDevice())
        ApplyPendingRenderTargets();
}

bool GfxDeviceGLES20::PrepareTargetForClear()
{
    CaptureBackBufferInfo();
    // The pending targets must be bound before the clear, or it would wipe the framebuffer of the
    // previous target.
    ApplyPendingRenderTargets();
    return PendingColorTargetIsColor();
}

bool GfxDeviceGLES20::TargetHasColor() const
{
    // Answers for the pending set, so the result describes the next draw's target even while GL
    // still has another one bound.
    return PendingColorTargetIsColor();
}

bool GfxDeviceGLES20::TargetIsMultisampled() const
{
    return PendingTargetIsMultisampled();
}

void GfxDeviceGLES20::SendViewport(int x, int y, int width, int height)
{
    SetSurfaceViewport(x, y, width, height);
}

void GfxDeviceGLES20::SendScissor(int x, int y, int width, int height)
{
    SetSurfaceScissor(x, y, width, height);
}

void GfxDeviceGLES20::BeforeDrawPreparation()
{
    ApplyPendingRenderTargets();
}

FixedFunctionProgramCache& GfxDeviceGLES20::FixedFunctionCache()
{
    return GetFixedFunctionProgramCacheGLES20();
}

GfxDevice* CreateGfxDeviceGLES20()
{
    if (!InitMainDisplayContextForDevice(0))
        return nullptr;
    // The table stays for the process: later devices reload it from their context.
    static GLFunctions table{};
    // The order matters: entry points are loaded with the context in place, the table is made
    // active, and the capabilities are filled before the constructor reads maxRenderBufferSize.
    LoadGLFunctions(table);
    SetActiveGLFunctions(&table);
    InitGles20Caps(GetGfxCaps());
    return QORTA_NEW(GfxDeviceGLES20, kMemGfxDevice)();
}

void RegisterGfxDeviceGLES20()
{
    RegisterGfxDeviceFactory(kGfxRendererOpenGLES20, &CreateGfxDeviceGLES20);
    RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
    RegisterDisplaySurfacesGLES20();
}
