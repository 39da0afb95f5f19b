// The OpenGL ES 3.0 device: creation, destruction, texture binding and what
// it does its own way beside the shared OpenGL ES body.
#include "runtime/gfx/gles/GfxDeviceGLES30.h"

#include "runtime/core/log/Log.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/device/DeviceInfo.h"
#include "runtime/device/MainDisplayContextBridge.h"
#include "runtime/gfx/GLExtensionString.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxDeviceSetup.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/TextureIdMap.h"
#include "runtime/gfx/gles/DataBufferGLES30.h"
#include "runtime/gfx/gles/FixedFunctionProgramCache.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/gles/RenderSurfaceGLES30.h"
#include "runtime/gfx/gles/TextureUploadGLES30.h"
#include "runtime/gfx/gles/TransformFeedbackSkinningGLES30.h"
#include "runtime/gfx/gles/VBOGLES30.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace
{
// Indexed by the filter mode after ApplyTextureParams has clamped it; textures without mip maps do
// not use it.
const GLenum kMipMinFiltersGLES30[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};

// Also knows 3D textures, unlike the ES 2.0 counterpart. Other dimensions give 0, on which
// ApplyTextureParams stops before setting parameters.
GLenum TextureTargetGLES30(int dimension)
{
    switch (dimension)
    {
    case kTexDim2D:
        return GL_TEXTURE_2D;
    case 3:
        return GL_TEXTURE_3D;
    case kTexDimCube:
        return GL_TEXTURE_CUBE_MAP;
    default:
        return 0;
    }
}

// The key is the texture ID itself, not the GL name, so it stays the same if the ID is given
// another name. It is only compared, not read through.
const void* TextureTrackedKeyGLES30(int textureID)
{
    return reinterpret_cast<const void*>(intptr_t(textureID));
}
} // namespace

GfxDeviceGLES30::GfxDeviceGLES30() : GfxDeviceGLESCommon(kGfxRendererOpenGLES30)
{
    m_CompareOff = GL_NEVER;
    // The pool is made current before the base state is reset, and the destructor retires it after
    // the other buffer users are gone.
    m_BufferPool = QORTA_NEW(DataBufferManagerGLES30, kMemGfxDevice)();
    m_BufferPool->BecomeCurrent();
    PrintConsole("Creating OpenGL ES 3.0 graphics device\n");
    ResetBaseState();
    InvalidateState();
    m_IsThreadable = true;
    m_UsesOpenGLClipSpace = true;
    m_UsesHalfTexelOffset = false;
    m_RenderTargetsNeedNoYFlip = true;
    m_CurrentBlend = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentRaster = nullptr;
    // Reads the capability record, so InitGles30Caps must have run; a limit of 0 or less becomes
    // 4096.
    SetMaxRenderTextureSize(GetGfxCaps().maxRenderBufferSize > 0 ? GetGfxCaps().maxRenderBufferSize : 4096);
    AssignBackBufferColor(CreateBackBufferColorDummyGLES30());
    AssignBackBufferDepth(CreateBackBufferDepthDummyGLES30());
    // The clock that times the draws is chosen (its rate measured) now, not at the first draw.
    IntervalStamp();
}

GfxDeviceGLES30::~GfxDeviceGLES30()
{
    // A null function table means that GL can no longer be called. The steps below then free main
    // memory only and leave the GL names alone, since those ended with the context.
    const bool hasContext = gGLFunctions != nullptr;
    if (hasContext)
    {
        ReleaseSkinningPrograms();
        GetFixedFunctionProgramCacheGLES30().Clear();
        // Without a context the table's own destructor frees the shadows; the names went with it.
        m_State.constantBuffers.Clear();
    }
    // Deleted while the buffer pool still exists, because buffers given back by the device's
    // objects are collected there until Retire.
    if (m_DynamicVBO != nullptr)
        QORTA_DELETE(m_DynamicVBO, kMemGfxDevice);
    // The cache may not exist. With a context it is cleared; without one it just forgets its
    // entries, and in both cases the object itself is deleted.
    if (m_Framebuffers != nullptr)
    {
        if (hasContext)
            m_Framebuffers->Clear();
        else
            m_Framebuffers->ForgetAll();
        QORTA_DELETE(m_Framebuffers, kMemGfxDevice);
    }
    ReleaseImmediateState();
    m_ImmediateVertices.shrink_to_fit();
    // Last of the buffers' users: whatever the device and its objects gave
    // back is deleted with this context, and no later device gets its names.
    m_BufferPool->Retire(hasContext);
    m_BufferPool = nullptr;
    SetGLExtensionStringSource(nullptr);
}

// --- Texture binding ---

void GfxDeviceGLES30::BindTexture(int, int unit, int, int textureID, int dimension, float mipBias)
{
    if (unit < 0 || unit >= DeviceStateGLES::kTextureUnitCount)
        return;
    const int32_t name = int32_t(TextureIdMap::Find(textureID));
    // Textures without a GL name are ignored, so this method cannot unbind a unit by passing an
    // empty ID: the earlier texture stays bound and recorded.
    if (name == 0 || dimension == 1)
        return;
    TextureUnitStateGLES& record = m_State.textureUnits[unit];
    // The record is believed only for units below activeTextureUnitCount; a unit at or above the
    // count is bound again whatever its record holds.
    if (unit < m_State.activeTextureUnitCount && record.boundTextureId == name)
        return;
    SelectUnit(unit);
    GL().glBindTexture(TextureTargetGLES30(dimension), GLuint(name));
    // The count only grows here: binding unit 4 with a count of 2 makes it 5, while binding unit 0
    // then leaves it at 5.
    m_State.activeTextureUnitCount = std::max(m_State.activeTextureUnitCount, unit + 1);
    record.boundTextureId = name;
    record.textureDimension = dimension;
    if (record.texGenMode == -1)
        record.texGenMode = 0;
    SetGenGroupBits(unit, record);
    // OpenGL ES has no sampler bias: the value is only kept.
    if (!std::isinf(mipBias) || mipBias < 0.0f)
        record.mipBias = mipBias;
}

void GfxDeviceGLES30::ApplyTextureParams(int textureID, int dimension, int filter, int wrap, int anisotropy,
                                         bool hasMipMaps, int)
{
    // The name has to exist before the bind below, because BindTexture returns without doing
    // anything for an ID that has none.
    if (TextureIdMap::Find(textureID) == 0)
    {
        GLuint name = 0;
        GL().glGenTextures(1, &name);
        TextureIdMap::Update(textureID, intptr_t(name));
    }
    // INFINITY tells BindTexture to keep the unit's stored mip bias; a finite value would
    // overwrite it. The texture remains bound to unit 0 afterwards, and the unit's record agrees
    // with that.
    BindTexture(kShaderStageFragment, 0, 0, textureID, dimension, INFINITY);
    const GLenum target = TextureTargetGLES30(dimension);
    if (target == 0)
        return;
    const GfxCaps& caps = GetGfxCaps();
    // The request is capped at the device limit: 16 with a maximum of 4 sends 4. Without the
    // extension the parameter is not sent, as GL would reject the unknown name.
    if (caps.hasAnisotropicFilter)
        GL().glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(caps.maxAnisotropy, anisotropy));
    // Only wrap value 1 clamps; every other value repeats.
    const GLint wrapMode = wrap == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    GL().glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    GL().glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    // Out-of-range modes are pulled to the nearest valid one before the mode is used as a table
    // index. Trilinear without mip maps becomes bilinear, as there are no levels to blend between.
    filter = std::clamp(filter, int(kTexFilterNearest), int(kTexFilterTrilinear));
    if (filter == kTexFilterTrilinear && !hasMipMaps)
        filter = kTexFilterBilinear;
    const GLint magFilter = filter != kTexFilterNearest ? GL_LINEAR : GL_NEAREST;
    GL().glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    // With mip maps, bilinear picks GL_LINEAR_MIPMAP_NEAREST. Without them the magnification
    // filter is used again, since a mip-reading filter would make the texture incomplete in GL.
    GL().glTexParameteri(target, GL_TEXTURE_MIN_FILTER, hasMipMaps ? GLint(kMipMinFiltersGLES30[filter]) : magFilter);
}

void GfxDeviceGLES30::RegisterConstantBuffer(int name, int size)
{
    m_State.constantBuffers.Register(uint32_t(name), uint32_t(size));
}

// --- Texture upload ---

void GfxDeviceGLES30::TransferTexture2D(int textureID, int dimension, const uint8_t* data, int, int width, int height,
                                        int format, int mipCount, uint32_t, int skipLevels, int, int colorSpace)
{
    // The data size, upload flags and usage values are not passed on; the uploader works from the
    // dimensions, format, mip count and number of levels to skip.
    UploadTexture2DGLES30(textureID, dimension, data, width, height, TextureFormat(format), mipCount, skipLevels,
                          colorSpace);
}

void GfxDeviceGLES30::TransferTexture2DRegion(int textureID, const uint8_t* data, int, int mipLevel, int x, int y,
                                              int width, int height, int format, int)
{
    UploadTexture2DRegionGLES30(textureID, data, mipLevel, x, y, width, height, TextureFormat(format));
}

void GfxDeviceGLES30::TransferTextureCube(int textureID, const uint8_t* data, int, int faceDataSize, int faceWidth,
                                          int format, int mipCount, uint32_t, int colorSpace)
{
    // The size of one face is passed on rather than the total.
    UploadTextureCubeGLES30(textureID, data, faceDataSize, faceWidth, TextureFormat(format), mipCount, colorSpace);
}

void GfxDeviceGLES30::TransferTexture3D(int textureID, const uint8_t* data, int, int width, int height, int depth,
                                        int format, int mipCount, uint32_t)
{
    UploadTexture3DGLES30(textureID, data, width, height, depth, TextureFormat(format), mipCount);
}

void GfxDeviceGLES30::FreeDeviceTexture(int textureID)
{
    const GLuint name = GLuint(TextureIdMap::Find(textureID));
    // An ID without a GL name has nothing to free, so freeing the same ID twice does no harm.
    if (name == 0)
        return;
    UnregisterTrackedAllocation(TextureTrackedKeyGLES30(textureID));
    GL().glDeleteTextures(1, &name);
    if (GetGfxCaps().maliEmulatorWorkaround)
    {
        // The emulator frees the name only once another is made.
        GLuint unused = 0;
        GL().glGenTextures(1, &unused);
    }
    // GL may hand the deleted name out again. If a unit's record still held it, BindTexture would
    // take a new texture of that name for the one already bound and skip the bind, so each
    // matching record is reset.
    const int units = std::min(GetGfxCaps().maxTextureUnits, int(DeviceStateGLES::kTextureUnitCount));
    for (int unit = 0; unit < units; ++unit)
        if (m_State.textureUnits[unit].boundTextureId == int32_t(name))
            m_State.textureUnits[unit].Reset();
    // From here on the ID has no name, and ApplyTextureParams would generate a fresh one for it.
    TextureIdMap::Remove(textureID);
}

// --- What OpenGL ES 3.0 does its own way ---

void GfxDeviceGLES30::ResetBackEndState()
{
    ReleaseImmediateState();
    // A null framebuffer counts as a target with colour in TargetHasColor, so after a reset clears
    // include colour until another framebuffer is made active.
    m_ActiveFramebuffer = nullptr;
    DisableAllVertexAttribsGLES30();
}

// No pending target set is applied here, unlike in the ES 2.0 device; the result just tells
// whether there is colour to clear.
bool GfxDeviceGLES30::PrepareTargetForClear()
{
    return TargetHasColor();
}

bool GfxDeviceGLES30::TargetHasColor() const
{
    // A negative attachment index means that the framebuffer has no colour attachment, as with a
    // depth-only target.
    return m_ActiveFramebuffer == nullptr || FirstColorAttachmentIndex(*m_ActiveFramebuffer) >= 0;
}

void GfxDeviceGLES30::SendViewport(int x, int y, int width, int height)
{
    GL().glViewport(x, y, width, height);
}

void GfxDeviceGLES30::SendScissor(int x, int y, int width, int height)
{
    GL().glScissor(x, y, width, height);
}

FixedFunctionProgramCache& GfxDeviceGLES30::FixedFunctionCache()
{
    return GetFixedFunctionProgramCacheGLES30();
}

GfxDeviceGLESCommon::ImmediateVertexView GfxDeviceGLES30::CurrentImmediateVertex()
{
    ImmediateVertexGLES30& vertex = m_ImmediateCurrent;
    // The number of sets follows the capability record but is held between 0 and 32: a reported 40
    // gives 32, and a negative value gives 0.
    const int sets = std::clamp(GetGfxCaps().maxTextureCoordSets, 0, 32);
    return {vertex.position, vertex.normal, vertex.color, &vertex.texCoords[0][0], sets};
}

// --- Creation ---

namespace
{
// For a null surface the result is false and width and height keep the caller's values, so they
// may be used only after true.
bool SurfaceSizeGLES30(const RenderSurfaceBase* surface, int& width, int& height)
{
    if (surface == nullptr)
        return false;
    width = surface->width;
    height = surface->height;
    return true;
}

// Without surfaces or without a GL context there is no framebuffer to make.
bool CanMakeFramebuffersGLES30(RenderSurfaceBase* color)
{
    return color != nullptr && gGLFunctions != nullptr;
}

void SetBackBufferGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!CanMakeFramebuffersGLES30(color))
        return;
    // The display code can call this slot while no framebuffer cache is current; the call then has
    // no effect and is not repeated later from here.
    if (FramebufferCacheGLES30* cache = FramebufferCacheGLES30::Current())
        SetAndBindDefaultFramebufferGLES30(*cache, color, depth);
}

// Unlike SetBackBufferGLES30, this takes a framebuffer name that already exists and records it in
// the cache for the given pair of surfaces.
void AttachFramebufferGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (!CanMakeFramebuffersGLES30(color))
        return;
    if (FramebufferCacheGLES30* cache = FramebufferCacheGLES30::Current())
        RegisterDisplayFramebufferGLES30(*cache, color, depth, framebuffer);
}

void DestroySurfaceGLES30(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // The cache must not keep framebuffers of a surface that is gone.
    if (FramebufferCacheGLES30* cache = FramebufferCacheGLES30::Current())
        cache->PurgeSurface(RenderSurfaceGLES30::FromHandle(surface));
    // Purging has to come before this point because it needs the surface object, which these calls
    // destroy. The colorSurface flag decides which of the two matches the way the surface was
    // made.
    if (surface->colorSurface)
        DestroyDisplayColorSurfaceGLES30(surface);
    else
        DestroyDisplayDepthSurfaceGLES30(surface);
}

int TextureIDForGLTextureGLES30(uint32_t texture)
{
    if (texture == 0)
        return 0;
    // The display's render textures are few and live long: their IDs are kept.
    static std::unordered_map<uint32_t, int> s_IDs;
    // A texture seen for the first time gets an entry of 0 from operator[], which the next test
    // treats as having no ID yet.
    int& id = s_IDs[texture];
    // A kept ID is reused only while it still maps to this texture. If texture 7 was given ID 41
    // and 41 was later removed or pointed at another name, the lookup no longer returns 7 and a
    // new ID is made.
    if (id == 0 || uint32_t(TextureIdMap::Find(id)) != texture)
    {
        id = RenderThreadGfxDevice().MakeTextureID();
        TextureIdMap::Update(id, texture);
    }
    return id;
}
} // namespace

GfxDevice* CreateGfxDeviceGLES30()
{
    // Stops before the function table is touched, so a failed attempt leaves the active table as
    // it was.
    if (!InitMainDisplayContextForDevice(0))
        return nullptr;
    // The table stays for the process: later devices reload it from their context.
    static GLFunctions table{};
    LoadGLFunctions(table);
    SetActiveGLFunctions(&table);
    // Has to run after the table is active and before the constructor, which takes its render
    // texture limit from this record.
    InitGles30Caps(GetGfxCaps());
    return QORTA_NEW(GfxDeviceGLES30, kMemGfxDevice)();
}

void RegisterGfxDeviceGLES30()
{
    RegisterGfxDeviceFactory(kGfxRendererOpenGLES30, &CreateGfxDeviceGLES30);
    RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
    // Gives the display code its entry points for ES 3 surfaces. They can be called with no device
    // alive, which is why the functions above check for a function table or a current framebuffer
    // cache.
    DisplaySurfaceSlots& slots = GetDisplaySurfaceSlots(kSurfaceBackEndGLES3);
    slots.SetBackBuffer = &SetBackBufferGLES30;
    slots.GetSurfaceSize = &SurfaceSizeGLES30;
    slots.WrapColorSurface = &CreateDisplayColorSurfaceGLES30;
    slots.WrapDepthSurface = &CreateDisplayDepthSurfaceGLES30;
    slots.DestroySurface = &DestroySurfaceGLES30;
    slots.AttachFramebuffer = &AttachFramebufferGLES30;
    slots.TextureIDForGLTexture = &TextureIDForGLTextureGLES30;
}
