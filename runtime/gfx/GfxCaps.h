// The process-wide record of what the graphics device can do. Its constructor
// gives neutral values before any device exists; the back end chosen at
// start-up overwrites them once, on the thread that owns the new context, and
// every thread reads the record afterwards without locks.
#pragma once

#include <cstdint>
#include <string>

const int kGfxCapsTextureFormatCount = 60;
const int kGfxCapsRenderTextureFormatCount = 21;

struct GfxCaps
{
    GfxCaps();
    GfxCaps(const GfxCaps&) = delete;
    GfxCaps& operator=(const GfxCaps&) = delete;

    // Puts every field back to the constructor's value (tests that run both
    // OpenGL ES set-ups in one process start from here).
    void ResetToDefaults();

    // Start-up stops with this message when it is not empty; every GPU this
    // platform runs on is usable, so it stays empty.
    void CheckGPUSupported(std::string& message) const;
    // Derived once the device exists: the deferred path needs shader level
    // 3.0, depth and packed depth-stencil render textures, and enough memory
    // for its buffers (an unknown size counts as enough).
    void UpdateDeferredLightingSupport();

    // Driver strings.
    std::string rendererName;
    std::string vendorName;
    std::string versionText;
    std::string reportedVersion;
    std::string driverVersion;

    uint32_t vendorID = 0;
    uint32_t deviceID = 0;
    int graphicsShaderLevel = 20; // 20 means 2.0, 30 means 3.0
    float graphicsMemoryMB = 16.0f;
    // Buffers the CPU writes and the GPU reads in place, without an upload
    // copy (Metal's shared storage: 1).
    int cpuVisibleBuffers = 0;
    int maxLights = 8;
    int maxAnisotropy = 1;
    int maxTextureImageUnits = 8;
    int maxTextureCoordSets = 1;
    int maxTextureUnits = 1;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxRenderBufferSize = 128;
    int maxRenderTargets = 1;

    uint8_t hasAnisotropicFilter = 0;
    // A device that cannot render cube faces although it has cube render
    // textures sets it; cameras then refuse cubemap rendering silently. (It
    // sits in padding: the caps' read-back size stays as it was.)
    uint8_t cubeRenderingUnavailable = 0;
    uint8_t hasMipBias = 0;
    uint8_t hasMipMaxLevel = 0;
    uint8_t hasMultisampling = 0;
    uint8_t hasMultisampledRenderToTexture = 0;
    uint8_t hasBlendOtherOperandColors = 0;
    uint8_t hasSeparateAlphaBlend = 0;
    uint8_t hasBlendSubtract = 0;
    uint8_t hasBlendMinMax = 0;
    uint8_t imageLoaderFlag = 0;
    // Image uploads need their rows padded to 4 bytes; none of the devices
    // here does (Metal takes any row pitch and writes 0).
    uint8_t imageRowsNeedPadding = 0;
    uint8_t hasRenderTextureMipMaps = 0;
    uint8_t supportsTextureFormat[kGfxCapsTextureFormatCount];
    uint8_t supportsRenderTextureFormat[kGfxCapsRenderTextureFormatCount];
    uint8_t has3DTextures = 0;
    uint8_t hasSparseTextures = 0; // tiled textures that live only on the device
    int npotLevel = 0; // 0 none, 1 without mip maps and repeat, 2 full
    int npotRenderTextureLevel = 0; // image effects need it above 0
    uint8_t hasSRGB = 0;
    uint8_t hasRenderTextures = 0;
    uint8_t hasRenderToCubeMap = 0;
    uint8_t hasStencil = 0;
    uint8_t hasDepthStencilTextures = 0;
    uint8_t hasDepthTextures = 0;
    uint8_t hasDepthStencilRenderTextures = 0;
    uint8_t hasShadowSamplers = 0;
    uint8_t firstRenderLoopFlag = 1;
    uint8_t clearOnDiscard = 0;
    uint8_t clearLimitedToViewport = 1;
    uint8_t bindTargetsAtOnce = 0;
    uint8_t hasTwoSidedStencil = 0;
    uint8_t secondRenderLoopFlag = 1;
    uint8_t hasVertexHalfFloats = 0;
    uint8_t meshDataFlag = 0;
    uint8_t shadowPathFlag = 0;
    uint8_t es3SpareFlag = 0; // the byte after the shadow-path flag; the ES3 set-up clears it, nothing reads it

    int maxVertexAttributes = 0;
    int maxVaryingVectors = 0;
    int maxSamples = 0;
    int maxVertexTextureUnits = 0;
    uint32_t samplesLimitQuery = 0; // the GL enum that asks for maxSamples
    uint32_t halfFloatType = 0;

    uint8_t isPowerVR = 0;
    uint8_t isMali = 0;
    uint8_t isAdreno = 0;
    uint8_t isTegra = 0;
    uint8_t isIntel = 0;

    uint8_t hasProgramBinaries = 0;
    uint8_t programsTakeConstantBuffers = 0;
    uint8_t hasDebugMarkers = 0;
    uint8_t highPrecisionFragmentShaders = 0;
    uint8_t respecifyBuffers = 0;
    uint8_t hasQCOMAlphaTest = 0;
    uint8_t hasDebugOutput = 0;
    uint8_t largeDynamicBufferRings = 0;
    uint8_t skipNearZeroAlphaTest = 0;
    uint8_t clientMemoryVertices = 0;
    uint8_t clientMemoryIndices = 0;
    uint8_t hasDepth24 = 0;
    uint8_t hasMapBuffer = 0;
    uint8_t hasMapBufferRange = 0;
    uint8_t hasDiscardFramebuffer = 0;
    uint8_t hasHalfFloatLinearFilter = 0;
    uint8_t hasAppleMultisample = 0;
    uint8_t hasRenderToTextureMultisample = 0;
    uint8_t blendWriteMaskWorkaround = 0;
    uint8_t maliCopy = 0;
    uint8_t uploadStallWorkaround = 0;
    uint8_t vertexBufferFlag = 0;
    uint8_t blendWorkaroundFlag = 0;
    uint8_t hasNonLinearDepth = 0;
    uint8_t hasDrawBuffers = 0;

    // Written only by the OpenGL ES 3.0 set-up.
    int maxUniformBlockSize = 0;
    int maxVertexUniformComponents = 0;
    uint8_t cachedProgramsOrHardwareRenderer = 0;
    uint8_t hasVertexBufferMapping = 0;
    uint8_t hasTransformFeedbackSkinning = 0;
    uint8_t hasUniformBufferSkinning = 0;
    uint8_t es3VertexBufferFlag = 0;
    uint8_t es3SpareFlag2 = 0;
    uint8_t maliEmulatorWorkaround = 0;

    // Read by the script API and the camera code.
    uint8_t supportsComputeShaders = 0;
    uint8_t supportsInstancing = 0;
    uint8_t supportsDeferredLighting = 0;
    // The fragment programs decode RGBM lightmaps: with a shader level of 30
    // or more, lightmapped vertex-lit objects draw their "VERTEXLMRGBM" passes.
    uint8_t supportsRGBMLightmaps = 0;

    // Read by the shader build and pass set-up.
    uint8_t hasFixedFunction = 0;    // passes without programs can run (emulated on OpenGL ES)
    uint8_t hasBlendLogicOps = 0;    // colour blend operations 5-20
    uint8_t hasRenderTargetCopy = 0; // grab passes can copy the current target
    int maxProgramValueParams = 0;   // value parameters one program may have

    // Render-texture limits that no OpenGL ES set-up changes from 0.
    uint8_t hasRenderToVolumeTexture = 0;
    uint8_t noMipMappedCubeRenderTextures = 0;
    uint8_t noMipMappedVolumeRenderTextures = 0;
    uint8_t noSampleableDepthSurfaces = 0;
};

GfxCaps& GetGfxCaps();

// Where the record reads the physical memory size (megabytes, 0 unknown);
// null puts SystemMemoryMB back. Lets tests choose the device's memory.
typedef int (*SystemMemoryQuery)();
void SetGfxCapsMemoryQuery(SystemMemoryQuery query);
int GfxCapsSystemMemoryMB();

// Fills the start-up slots (GfxCapsSlots) with this record's operations.
void RegisterGfxCapsSlots();
