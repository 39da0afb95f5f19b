// Vendor detection shared by both OpenGL ES set-ups, the OpenGL ES 2.0 set-up
// and its render-format probe.
#include "runtime/gfx/gles/GLESCaps.h"

#include "runtime/core/log/Log.h"
#include "runtime/device/DeviceIdentityForwarders.h"
#include "runtime/gfx/GLExtensionString.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/Gles20ExtensionEntryPoints.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace
{
const char kUnknownString[] = "<unknown>";
const char kNoDriverVersion[] = "n/a";

// Extension enums that the core headers lack.
const GLenum kGLMaxTextureMaxAnisotropyEXT = 0x84FF;
const GLenum kGLMaxDrawBuffersNV = 0x8824;
const GLenum kGLMaxSamples = 0x8D57;
const GLenum kGLRedEXT = 0x1903;
const GLenum kGLRGEXT = 0x8227;
const GLenum kGLHalfFloatOES = 0x8D61;

// Render-texture format numbers.
enum
{
    // These numbers index caps.supportsRenderTextureFormat, so a changed value moves the answer to
    // another format's slot.
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatARGBHalf = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatNeverHere8 = 8,
    kRTFormatNeverHere10 = 10,
    kRTFormatARGBFloat = 11,
    kRTFormatRGFloat = 12,
    kRTFormatRGHalf = 13,
    kRTFormatRFloat = 14,
    kRTFormatRHalf = 15,
    kRTFormatR8 = 16,
};

// Texture format numbers.
enum
{
    // These index caps.supportsTextureFormat. The PVRTC formats must stay contiguous, since
    // InitGles20Caps fills them with one loop from first to last.
    kTexFormatARGB4444 = 2,
    kTexFormatARGB32 = 5,
    kTexFormat8 = 8,
    kTexFormat9 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatBGRA32 = 14,
    kTexFormatPVRTCFirst = 30,
    kTexFormatPVRTCLast = 33,
    kTexFormatETC1 = 34,
    kTexFormatATCRGB = 35,
    kTexFormatATCRGBA = 36,
};

const int kMaxTextureUnits = 32;
const int kMaxRenderTargets = 4;
// The second-generation iPad, whose drivers of system 4.3 up to 5.0 lose the
// colour write mask with some blend states.
const int kDeviceGenerationIPad2 = 10;

bool Has(const char* name) { return HasGLExtensionString(name); }

// An advertised extension can still lack its function, so callers test the string and the entry
// point together. Without an active table the answer is false for every entry.
bool HasEntry(GlesExtensionEntry entry)
{
    return gActiveGlesExtensionTable != nullptr && gActiveGlesExtensionTable->entries[entry] != nullptr;
}

// A null answer from the driver becomes "<unknown>". That text matches none of the vendor names
// and has no space in it, so the driver version then comes out as "n/a".
std::string StringOrUnknown(GLenum name)
{
    const GLubyte* text = GL().glGetString(name);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string(kUnknownString);
}

// The match is case-sensitive and may lie anywhere in the text: "Mali" is found in "Mali-G72" but
// not in "MALI".
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
} // namespace

// Walks over three space-separated words, "OpenGL", one starting with "ES", and one starting with
// a digit, and returns all that follows. "OpenGL ES 3.0 build 7" gives "build 7". "OpenGL ES 3.0"
// has no space after the number and gives "n/a", as do null and any other shape.
std::string DriverVersionFromVersionText(const char* versionText)
{
    if (versionText == nullptr)
        return kNoDriverVersion;
    const char* first = versionText;
    const char* firstEnd = std::strchr(first, ' ');
    if (firstEnd == nullptr || std::strncmp(first, "OpenGL", 6) != 0)
        return kNoDriverVersion;
    const char* second = firstEnd + 1;
    const char* secondEnd = std::strchr(second, ' ');
    if (secondEnd == nullptr || std::strncmp(second, "ES", 2) != 0)
        return kNoDriverVersion;
    const char* third = secondEnd + 1;
    const char* thirdEnd = std::strchr(third, ' ');
    // The cast matters: isdigit is undefined for negative values, which a plain char can hold when
    // the driver's text is not ASCII.
    if (thirdEnd == nullptr || !std::isdigit(static_cast<unsigned char>(*third)))
        return kNoDriverVersion;
    return thirdEnd + 1;
}

// Rounds the system memory up to a power of two and takes a quarter of it. 1000 and 1024 both give
// 256, 1025 gives 512. The division is on integers, so inputs of 2 or less, negative ones
// included, give 0.
float GraphicsMemoryFromSystemMemory(int systemMemoryMB)
{
    uint64_t power = 1;
    while (power < static_cast<uint64_t>(std::max(systemMemoryMB, 0)))
        power <<= 1;
    return static_cast<float>(power / 4);
}

// Expects hasMultisampling and samplesLimitQuery to be set already, because the samples query
// below reads both. The vendor flags it leaves behind steer later choices in InitGles20Caps, so it
// has to run before those.
void DetectGlesVendor(GfxCaps& caps)
{
    caps.vendorID = 0;
    caps.deviceID = 0;
    caps.rendererName = StringOrUnknown(GL_RENDERER);
    caps.vendorName = StringOrUnknown(GL_VENDOR);
    caps.versionText = StringOrUnknown(GL_VERSION);
    caps.driverVersion = DriverVersionFromVersionText(caps.versionText.c_str());
    caps.reportedVersion = caps.versionText;
    caps.graphicsMemoryMB = GraphicsMemoryFromSystemMemory(GfxCapsSystemMemoryMB());

    GL().glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &caps.maxVertexAttributes);
    GL().glGetIntegerv(GL_MAX_VARYING_VECTORS, &caps.maxVaryingVectors);
    GL().glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &caps.maxVertexTextureUnits);
    // Zero means that no multisampling extension named its own enum, so the general one is stored.
    // The query itself still runs only with multisampling present; otherwise maxSamples keeps the
    // value it had.
    if (caps.samplesLimitQuery == 0)
        caps.samplesLimitQuery = kGLMaxSamples;
    if (caps.hasMultisampling)
        GL().glGetIntegerv(caps.samplesLimitQuery, &caps.maxSamples);

    caps.isPowerVR = Contains(caps.rendererName, "PowerVR");
    caps.isMali = Contains(caps.rendererName, "Mali");
    caps.isAdreno = Contains(caps.rendererName, "Adreno");
    caps.isTegra = Contains(caps.rendererName, "Tegra");
    caps.isIntel = Contains(caps.rendererName, "Intel");
    // Every device this back end ships on is treated as PowerVR: the later
    // choices (client-memory geometry above all) were tuned for it.
    caps.isPowerVR = 1;
    caps.clearOnDiscard = 1;

    // Push and pop are needed as a pair: with only one of them, groups could not be opened and
    // closed in balance, so the cap stays off.
    caps.hasDebugMarkers =
        Has("GL_EXT_debug_marker") && HasEntry(kGlesPushGroupMarker) && HasEntry(kGlesPopGroupMarker);
    caps.hasQCOMAlphaTest = Has("GL_QCOM_alpha_test") && HasEntry(kGlesAlphaFuncQCOM);
    caps.hasDebugOutput =
        Has("GL_KHR_debug") && HasEntry(kGlesDebugMessageControl) && HasEntry(kGlesDebugMessageCallback);

    caps.respecifyBuffers = 0;
    caps.vertexBufferFlag = 0;

    PrintConsole("Renderer: %s\n", caps.rendererName.c_str());
    PrintConsole("Vendor:   %s\n", caps.vendorName.c_str());
    PrintConsole("Version:  %s\n", caps.versionText.c_str());
    const GLubyte* extensions = GL().glGetString(GL_EXTENSIONS);
    if (extensions != nullptr)
        PrintTextByLines(reinterpret_cast<const char*>(extensions), -1);
    else
        PrintConsole("glGetString(GL_EXTENSIONS) - failure\n");
}

// Saves the caller's framebuffer and renderbuffer bindings, then leaves its own framebuffer bound.
// ProbeRenderTextureFormat attaches to whatever is bound, so nothing may rebind the framebuffer
// while a probe object lives. The depth buffer is 8 by 8 like the probed images, since OpenGL ES
// 2.0 wants all attachments to have the same size.
RenderTargetProbe::RenderTargetProbe()
{
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_SavedFramebuffer);
    GL().glGetIntegerv(GL_RENDERBUFFER_BINDING, &m_SavedRenderbuffer);
    GL().glGenFramebuffers(1, &m_Framebuffer);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    GL().glGenRenderbuffers(1, &m_DepthBuffer);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, m_DepthBuffer);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    GL().glGenTextures(1, &m_Texture);
}

// The attachments are removed while the probe's framebuffer is still bound. After the rebind the
// same two calls would strip the caller's framebuffer instead. Each saved binding is restored
// before the matching probe object is deleted.
RenderTargetProbe::~RenderTargetProbe()
{
    GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_SavedFramebuffer));
    GL().glDeleteFramebuffers(1, &m_Framebuffer);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(m_SavedRenderbuffer));
    GL().glDeleteRenderbuffers(1, &m_DepthBuffer);
    GL().glDeleteTextures(1, &m_Texture);
}

// Asks the driver directly: it makes an 8 by 8 image of the format, attaches it with the shared
// depth buffer and reads the completeness status. It needs the probe's framebuffer bound, and it
// leaves texture 0 bound on the active unit.
bool ProbeRenderTextureFormat(RenderTargetProbe& probe, unsigned internalFormat, unsigned format, unsigned type)
{
    GL().glBindTexture(GL_TEXTURE_2D, probe.GetTexture());
    GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The default minification filter expects mipmaps, and with only level 0 present the texture
    // would count as incomplete.
    GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The one texture name serves every probe: each image replaces the last.
    GL().glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), 8, 8, 0, format, type, nullptr);
    GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, probe.GetTexture(), 0);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, probe.GetDepthBuffer());
    const GLenum status = GL().glCheckFramebufferStatus(GL_FRAMEBUFFER);
    GL().glBindTexture(GL_TEXTURE_2D, 0);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

// Serves as the registered extension string source, so it can be asked when no function table is
// set. It therefore tests the global pointer itself and answers null in that case. The returned
// text belongs to the GL implementation and must not be freed.
const char* GlesExtensionString()
{
    if (gGLFunctions == nullptr || gGLFunctions->glGetString == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(gGLFunctions->glGetString(GL_EXTENSIONS));
}

void InitGles20ExtensionCaps(GfxCaps& caps)
{
    // A new device reads its own context's string, not one kept from an
    // earlier device; the platform asks through the engine's slot.
    SetGLExtensionStringSource(GlesExtensionString);
    RegisterGLExtensionSlots();
    LoadGles20ExtensionEntryPoints();
    // The table was just rebuilt with the multisampling entries empty: flags
    // and the samples enum left by an earlier device would name entries that
    // are no longer there, so only what is found now counts.
    caps.hasAppleMultisample = caps.hasRenderToTextureMultisample = 0;
    // Starts at zero so that, if detection finds no extension and leaves it alone,
    // DetectGlesVendor sees 0 and falls back to the general enum.
    int32_t samplesLimitQuery = 0;
    DetectGles20Multisampling(&caps.hasAppleMultisample, &caps.hasRenderToTextureMultisample, &samplesLimitQuery);
    caps.samplesLimitQuery = static_cast<uint32_t>(samplesLimitQuery);
    caps.hasMultisampledRenderToTexture = caps.hasRenderToTextureMultisample;
    // The Apple extension is looked at first and gives plain 1; otherwise the render-to-texture
    // value is taken over unchanged, so neither extension means 0.
    caps.hasMultisampling = caps.hasAppleMultisample ? 1 : caps.hasRenderToTextureMultisample;
    // Vendor detection queries the samples limit with the enum chosen above.
    DetectGlesVendor(caps);
    // The OES half-float enum differs in value from the core one of OpenGL ES 3.0. InitGles20Caps
    // passes this field as the pixel type when it probes the half-float targets.
    caps.halfFloatType = kGLHalfFloatOES;
    // The shader cache is set up only when the extension is advertised, and the cap holds only if
    // that set-up also succeeds.
    caps.hasProgramBinaries = Has("GL_OES_get_program_binary") && SetUpShaderCache();
    caps.programsTakeConstantBuffers = 0;
    // Relies on the flags that DetectGlesVendor has just read from the renderer name, so it cannot
    // move above that call.
    caps.highPrecisionFragmentShaders = caps.isTegra ? 1 : caps.isAdreno;
}

// Fills the caps for an OpenGL ES 2.0 context, which must be current because nearly every answer
// comes from the driver. The extension step goes first: the rest reads its vendor flags, version
// text, half-float type and entry points.
void InitGles20Caps(GfxCaps& caps)
{
    InitGles20ExtensionCaps(caps);

    caps.graphicsShaderLevel = 30;
    caps.maxLights = 4;
    // Every OpenGL ES program decodes RGBM in medium precision (range 2^14).
    caps.supportsRGBMLightmaps = 1;

    caps.hasAnisotropicFilter = Has("GL_EXT_texture_filter_anisotropic");
    if (caps.hasAnisotropicFilter)
        GL().glGetIntegerv(kGLMaxTextureMaxAnisotropyEXT, &caps.maxAnisotropy);
    else
        caps.maxAnisotropy = 1;

    // A failed query leaves the start value.
    GLint units = kMaxTextureUnits;
    GL().glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // Keeps the count within 1 to 32: a driver that reports 96 gives 32, one that reports 8 keeps
    // 8. All three unit caps then share that number.
    units = std::clamp(units, 1, kMaxTextureUnits);
    caps.maxTextureImageUnits = caps.maxTextureCoordSets = caps.maxTextureUnits = units;

    GL().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &caps.maxTextureSize);
    GL().glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &caps.maxCubeMapSize);
    GL().glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &caps.maxRenderBufferSize);

    caps.hasMipBias = Has("GL_EXT_texture_lod_bias");
    caps.hasMipMaxLevel = Has("GL_APPLE_texture_max_level");
    caps.hasBlendOtherOperandColors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = 1;
    caps.hasBlendMinMax = Has("GL_EXT_blend_minmax");
    caps.hasFixedFunction = caps.hasRenderTargetCopy = 1;
    caps.hasBlendLogicOps = 0;
    GL().glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &caps.maxProgramValueParams);
    caps.imageLoaderFlag = 0;
    caps.hasRenderTextureMipMaps = 1;
    caps.has3DTextures = 0;

    // The conditional applies to the whole "or": either extension gives 2, neither gives 1. Render
    // textures take the same level.
    caps.npotLevel = Has("GL_OES_texture_npot") || Has("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.npotRenderTextureLevel = caps.npotLevel;

    caps.hasRenderTextures = 1;
    caps.hasRenderToCubeMap = 1;
    caps.firstRenderLoopFlag = 0;
    caps.secondRenderLoopFlag = 0;

    uint8_t* const textures = caps.supportsTextureFormat;
    textures[kTexFormatBGRA32] = Has("GL_APPLE_texture_format_BGRA8888") || Has("GL_EXT_texture_format_BGRA8888") ||
                                 Has("GL_IMG_texture_format_BGRA8888");
    textures[kTexFormat9] = textures[kTexFormatARGB32] = textures[kTexFormat8] = textures[kTexFormatARGB4444] = 0;
    // The s3tc extension covers all three DXT formats, while the others add one format each. A
    // driver with only the dxt1 extension gets DXT1 and neither DXT3 nor DXT5.
    const bool s3tc = Has("GL_EXT_texture_compression_s3tc");
    textures[kTexFormatDXT1] = s3tc || Has("GL_EXT_texture_compression_dxt1");
    textures[kTexFormatDXT3] =
        s3tc || Has("GL_CHROMIUM_texture_compression_dxt3") || Has("GL_ANGLE_texture_compression_dxt3");
    textures[kTexFormatDXT5] =
        s3tc || Has("GL_CHROMIUM_texture_compression_dxt5") || Has("GL_ANGLE_texture_compression_dxt5");
    const bool pvrtc = Has("GL_IMG_texture_compression_pvrtc");
    for (int format = kTexFormatPVRTCFirst; format <= kTexFormatPVRTCLast; ++format)
        textures[format] = pvrtc;
    textures[kTexFormatETC1] = Has("GL_OES_compressed_ETC1_RGB8_texture");
    textures[kTexFormatATCRGB] = textures[kTexFormatATCRGBA] =
        Has("GL_AMD_compressed_ATC_texture") || Has("GL_ATI_texture_compression_atitc");

    uint8_t* const targets = caps.supportsRenderTextureFormat;
    targets[kRTFormatARGB32] = 1;
    const bool rg = Has("GL_EXT_texture_rg");
    // Taken from the extension alone, without a probe. The same flag also decides below whether
    // the one- and two-channel float formats are tried.
    targets[kRTFormatR8] = rg;
    {
        // The inner block ends the probe's life here, so the caller's framebuffer and renderbuffer
        // are bound again before the remaining caps are worked out.
        RenderTargetProbe probe;
        // In OpenGL ES 2.0 the internal format must equal the format, so the type argument is what
        // selects the 16-bit packing.
        targets[kRTFormatRGB565] = ProbeRenderTextureFormat(probe, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        targets[kRTFormatARGB4444] = ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        targets[kRTFormatARGB1555] = ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
        // Two extensions are needed because one allows float textures and the other allows
        // rendering to them. When either is missing these slots are not written and keep what the
        // caps held before.
        if (Has("GL_OES_texture_float") && Has("GL_EXT_color_buffer_float"))
        {
            targets[kRTFormatARGBFloat] = ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, GL_FLOAT);
            if (rg)
            {
                targets[kRTFormatRFloat] = ProbeRenderTextureFormat(probe, kGLRedEXT, kGLRedEXT, GL_FLOAT);
                targets[kRTFormatRGFloat] = ProbeRenderTextureFormat(probe, kGLRGEXT, kGLRGEXT, GL_FLOAT);
            }
        }
        if (Has("GL_OES_texture_half_float") && Has("GL_EXT_color_buffer_half_float"))
        {
            const GLenum half = caps.halfFloatType;
            targets[kRTFormatARGBHalf] = ProbeRenderTextureFormat(probe, GL_RGBA, GL_RGBA, half);
            if (rg)
            {
                targets[kRTFormatRHalf] = ProbeRenderTextureFormat(probe, kGLRedEXT, kGLRedEXT, half);
                targets[kRTFormatRGHalf] = ProbeRenderTextureFormat(probe, kGLRGEXT, kGLRGEXT, half);
            }
        }
    }

    const bool packedDepthStencil = Has("GL_OES_packed_depth_stencil");
    caps.hasStencil = caps.hasTwoSidedStencil = caps.hasDepthStencilTextures = packedDepthStencil;
    // Adreno drivers without cube depth textures fail a depth texture that
    // also carries the stencil attachment.
    if (caps.isAdreno && !Has("GL_OES_depth_texture_cube_map"))
        caps.hasDepthStencilTextures = 0;
    caps.hasDepthTextures = Has("GL_OES_depth_texture") || Has("GL_GOOGLE_depth_texture");
    // Computed after the Adreno exception above, so a driver caught by it loses this cap as well.
    caps.hasDepthStencilRenderTextures = caps.hasDepthStencilTextures && caps.hasDepthTextures;
    caps.hasDepth24 = Has("GL_OES_depth24");
    caps.hasShadowSamplers = Has("GL_EXT_shadow_samplers");
    targets[kRTFormatNeverHere8] = targets[kRTFormatNeverHere10] = 0;
    // Depth and shadow-map targets follow the extension caps just set instead of a framebuffer
    // probe, so these lines must stay below them.
    targets[kRTFormatDepth] = caps.hasDepthTextures;
    targets[kRTFormatShadowMap] = caps.hasShadowSamplers;

    caps.hasVertexHalfFloats = Has("GL_OES_vertex_half_float");
    caps.meshDataFlag = 0;

    caps.hasSRGB = Has("GL_EXT_sRGB") && Has("GL_NV_sRGB_formats");

    caps.shadowPathFlag = 1;
    caps.firstRenderLoopFlag = 0;

    caps.hasNonLinearDepth = Has("GL_NV_depth_nonlinear");

    // Both ways of mapping end with the same unmap entry, so each cap checks it along with its own
    // map function.
    caps.hasMapBuffer = Has("GL_OES_mapbuffer") && HasEntry(kGlesMapBuffer) && HasEntry(kGlesUnmapBuffer);
    caps.hasMapBufferRange =
        Has("GL_EXT_map_buffer_range") && HasEntry(kGlesMapBufferRange) && HasEntry(kGlesUnmapBuffer);

    caps.hasDrawBuffers =
        Has("GL_NV_draw_buffers") && Has("GL_NV_fbo_color_attachments") && HasEntry(kGlesDrawBuffers);
    if (caps.hasDrawBuffers)
    {
        GL().glGetIntegerv(kGLMaxDrawBuffersNV, &caps.maxRenderTargets);
        // The driver's limit is cut to the 4 targets used here: 8 becomes 4, and 0 becomes 1.
        // Without the extensions maxRenderTargets is left as it was.
        caps.maxRenderTargets = std::clamp(caps.maxRenderTargets, 1, kMaxRenderTargets);
    }

    if (DeviceGenerationQuery() == kDeviceGenerationIPad2 && IsSystemVersionInRange("4.3", "5.0"))
        caps.blendWriteMaskWorkaround = 1;

    caps.maliCopy = caps.isMali;
    caps.largeDynamicBufferRings = 0;
    caps.skipNearZeroAlphaTest = caps.isPowerVR || caps.isAdreno;

    caps.hasDiscardFramebuffer = Has("GL_EXT_discard_framebuffer") && HasEntry(kGlesDiscardFramebuffer);
    caps.hasHalfFloatLinearFilter = Has("GL_OES_texture_half_float_linear");

    // Vendor detection forces the PowerVR flag, so the first branch is the one that runs.
    if (caps.isPowerVR || caps.isAdreno)
    {
        caps.clientMemoryVertices = caps.clientMemoryIndices = 1;
        // The version text decides here, not the vendor alone: an Adreno reporting "OpenGL ES 2.0
        // ..." gets the workaround, one reporting "OpenGL ES 3.0 ..." does not.
        caps.uploadStallWorkaround = caps.isAdreno && Contains(caps.versionText, "OpenGL ES 2");
    }
    else
    {
        caps.clientMemoryVertices = caps.isMali;
        caps.clientMemoryIndices = 1;
        caps.uploadStallWorkaround = 0;
    }

    caps.blendWorkaroundFlag = 0;

    RegisterGfxCapsSlots();
}

// InitGles20Caps writes some fields only under a condition, such as blendWriteMaskWorkaround and
// the float targets. This reset is what keeps their values from passing on to the next device.
// Clearing the string source ends the use of this context's extension text; the next set-up
// installs the source again.
void ResetGlesCapsState()
{
    GetGfxCaps().ResetToDefaults();
    SetGLExtensionStringSource(nullptr);
}
