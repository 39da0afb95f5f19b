// The OpenGL ES 3.0 set-up: core entry points instead of extension lookups,
// and most capabilities fixed by the API version.
#include "runtime/gfx/gles/GLESCaps.h"

#include "runtime/gfx/GLExtensionString.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"

#include <algorithm>

namespace
{
const GLenum kGLMaxTextureMaxAnisotropyEXT = 0x84FF;
const int kMaxTextureUnits = 32;
const int kMaxRenderTargets = 4;
// Programs bind the built-in attributes to locations 0..10.
const int kMaxVertexAttributes = 11;
const char kMaliEmulatorRenderer[] = "Mali OpenGL ES Emulator";

bool Has(const char* name) { return HasGLExtensionString(name); }

// Entries 2..17 take the core functions of the same names.
const char* const kCoreEntryNames[] = {
    "glGenQueries",
    "glDeleteQueries",
    "glBeginQuery",
    "glEndQuery",
    "glGetQueryObjectuiv",
    "glGetProgramBinary",
    "glProgramBinary",
    "glGetActiveUniformBlockiv",
    "glGetActiveUniformBlockName",
    "glUniformBlockBinding",
    "glGetActiveUniformsiv",
    "glBindBufferBase",
    "glMapBufferRange",
    "glUnmapBuffer",
    "glFlushMappedBufferRange",
    "glRenderbufferStorageMultisample",
};
} // namespace

void LoadGles30EntryPoints()
{
    GlesExtensionTable& table = gGles30ExtensionTable;
    LoadCommonGLEntryPoints(table);
    int entry = kGlesGenQueries;
    for (const char* name : kCoreEntryNames)
        table.entries[entry++] = LookupGLEntryPoint(name);
    // The ES3 device calls framebuffer invalidation, draw buffers and blits
    // directly, so entries 23..27 stay empty.
    for (int rest = kGlesDiscardFramebuffer; rest <= kGlesDrawBuffers; ++rest)
        table.entries[rest] = nullptr;
    gActiveGlesExtensionTable = &table;
}

void InitGles30ExtensionCaps(GfxCaps& caps)
{
    SetGLExtensionStringSource(GlesExtensionString);
    RegisterGLExtensionSlots();
    LoadGles30EntryPoints();
    caps.hasMultisampling = 1;
    // Multisampling is core here: an OpenGL ES 2.0 device made earlier in the
    // run may have left an extension family's flags and samples enum (0x9135
    // is no query on this API), and its entries are not in this table.
    caps.hasAppleMultisample = caps.hasRenderToTextureMultisample = caps.hasMultisampledRenderToTexture = 0;
    caps.samplesLimitQuery = 0;
    DetectGlesVendor(caps);
    caps.maxVertexAttributes = std::min(caps.maxVertexAttributes, kMaxVertexAttributes);
    caps.halfFloatType = GL_HALF_FLOAT;
    caps.hasProgramBinaries = SetUpShaderCache();
    caps.programsTakeConstantBuffers = 1;
    caps.highPrecisionFragmentShaders = 1;
}

void InitGles30Caps(GfxCaps& caps)
{
    InitGles30ExtensionCaps(caps);

    caps.graphicsShaderLevel = 30;
    caps.maxLights = 4;
    // Every OpenGL ES program decodes RGBM in medium precision (range 2^14).
    caps.supportsRGBMLightmaps = 1;

    caps.hasAnisotropicFilter = Has("GL_EXT_texture_filter_anisotropic");
    if (caps.hasAnisotropicFilter)
        GL().glGetIntegerv(kGLMaxTextureMaxAnisotropyEXT, &caps.maxAnisotropy);
    else
        caps.maxAnisotropy = 1;

    GLint units = kMaxTextureUnits;
    GL().glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    units = std::clamp(units, 1, kMaxTextureUnits);
    caps.maxTextureImageUnits = caps.maxTextureCoordSets = caps.maxTextureUnits = units;

    GL().glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &caps.maxRenderTargets);
    caps.maxRenderTargets = std::min(caps.maxRenderTargets, kMaxRenderTargets);

    GL().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &caps.maxTextureSize);
    GL().glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &caps.maxCubeMapSize);
    GL().glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &caps.maxRenderBufferSize);

    caps.hasMipBias = caps.hasMipMaxLevel = 1;
    caps.hasBlendOtherOperandColors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = 1;
    caps.hasBlendMinMax = 1;
    caps.hasFixedFunction = caps.hasRenderTargetCopy = 1;
    caps.hasBlendLogicOps = 0;
    GL().glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &caps.maxProgramValueParams);
    caps.imageLoaderFlag = 0;
    caps.hasRenderTextureMipMaps = 0;
    caps.has3DTextures = 1;
    caps.npotLevel = caps.npotRenderTextureLevel = 2;
    caps.hasRenderTextures = caps.hasRenderToCubeMap = 1;
    caps.firstRenderLoopFlag = caps.secondRenderLoopFlag = 0;

    uint8_t* const textures = caps.supportsTextureFormat;
    textures[14] = Has("GL_APPLE_texture_format_BGRA8888") || Has("GL_EXT_texture_format_BGRA8888") ||
                   Has("GL_IMG_texture_format_BGRA8888");
    const bool s3tc = Has("GL_EXT_texture_compression_s3tc");
    textures[10] = s3tc || Has("GL_EXT_texture_compression_dxt1");
    textures[11] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt3") || Has("GL_ANGLE_texture_compression_dxt3");
    textures[12] = s3tc || Has("GL_CHROMIUM_texture_compression_dxt5") || Has("GL_ANGLE_texture_compression_dxt5");
    const bool pvrtc = Has("GL_IMG_texture_compression_pvrtc");
    for (int format = 30; format <= 33; ++format)
        textures[format] = pvrtc;
    textures[35] = textures[36] = Has("GL_AMD_compressed_ATC_texture") || Has("GL_ATI_texture_compression_atitc");
    // ETC1, EAC and ETC2 are core in OpenGL ES 3.0.
    textures[34] = 1;
    for (int format = 41; format <= 47; ++format)
        textures[format] = 1;
    const bool astc = Has("GL_KHR_texture_compression_astc_ldr");
    for (int format = 48; format <= 59; ++format)
        textures[format] = astc;
    textures[2] = 0;

    uint8_t* const targets = caps.supportsRenderTextureFormat;
    for (int format : {0, 1, 3, 4, 5, 6, 7, 8, 16, 17, 18, 19})
        targets[format] = 1;
    const bool floatTargets = Has("GL_EXT_color_buffer_float");
    for (int format : {2, 9, 11, 12, 13, 14, 15})
        targets[format] = floatTargets;
    targets[10] = 0;

    caps.hasStencil = caps.hasDepthStencilTextures = caps.hasDepthTextures = caps.hasDepthStencilRenderTextures = 1;
    caps.hasShadowSamplers = caps.hasTwoSidedStencil = caps.hasVertexHalfFloats = 1;
    caps.meshDataFlag = 0;
    caps.hasSRGB = 0;
    caps.shadowPathFlag = 0;
    caps.es3SpareFlag = 0;

    GL().glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &caps.maxUniformBlockSize);
    GL().glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &caps.maxVertexUniformComponents);
    const bool emulator = caps.rendererName.find(kMaliEmulatorRenderer) != std::string::npos;
    caps.cachedProgramsOrHardwareRenderer = caps.hasProgramBinaries || !emulator;
    caps.hasVertexBufferMapping = caps.isAdreno ? caps.respecifyBuffers : 1;
    caps.hasTransformFeedbackSkinning = 1;
    caps.hasUniformBufferSkinning = !caps.isAdreno;
    caps.es3VertexBufferFlag = 0;
    caps.es3SpareFlag2 = 0;
    caps.maliEmulatorWorkaround = emulator;

    // The OpenGL ES 2.0 flags stay off on this API, also when a device of
    // that API ran earlier: several name entries this table leaves empty.
    caps.clientMemoryVertices = caps.clientMemoryIndices = 0;
    caps.hasMapBuffer = caps.hasMapBufferRange = caps.hasDiscardFramebuffer = caps.hasDrawBuffers = 0;
    caps.hasDepth24 = caps.hasNonLinearDepth = caps.hasHalfFloatLinearFilter = 0;
    caps.skipNearZeroAlphaTest = caps.uploadStallWorkaround = caps.blendWriteMaskWorkaround = 0;

    RegisterGfxCapsSlots();
}
