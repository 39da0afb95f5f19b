#include "runtime/gfx/metal/MetalCaps.h"

#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxCaps.h"

void InitMetalGraphicsCaps(GfxCaps& caps, const MTLDevice& device)
{
    PrintConsole("Initializing Metal device caps\n");
    caps.graphicsShaderLevel = 30;
    caps.graphicsMemoryMB = 128.0f;
    caps.cpuVisibleBuffers = 1;
    caps.maxLights = 8;
    caps.maxAnisotropy = 16;
    caps.maxTextureImageUnits = 16;
    caps.maxTextureCoordSets = 16;
    caps.maxTextureUnits = 16;
    caps.maxTextureSize = 4096;
    caps.maxCubeMapSize = 4096;
    caps.maxRenderBufferSize = 4096;
    caps.maxRenderTargets = 4;
    // Constants live in buffers, not registers: the shader build's value
    // parameter limit only has to admit a whole constant struct (the layer
    // takes 16384 bytes of them, 1024 four-float vectors). Left at its
    // default of 0 it would mark every program with a property unusable.
    caps.maxProgramValueParams = 1024;
    caps.hasAnisotropicFilter = 1;
    caps.hasMipBias = 1;
    caps.hasMipMaxLevel = 1;
    caps.hasMultisampling = 1;
    caps.hasBlendOtherOperandColors = 1;
    caps.hasSeparateAlphaBlend = 1;
    caps.hasBlendSubtract = 1;
    caps.hasBlendMinMax = 1;
    caps.imageRowsNeedPadding = 0;
    caps.hasRenderTextureMipMaps = 1;
    caps.supportsTextureFormat[14] = 1;
    for (int format = 30; format <= 33; ++format)
        caps.supportsTextureFormat[format] = 1;
    for (int format = 41; format <= 47; ++format)
        caps.supportsTextureFormat[format] = 1;
    caps.supportsTextureFormat[9] = 0;
    // Metal has no DXT format (nor ETC1, ATC or ASTC, which the defaults
    // already leave off): a DXT texture would get no texture at all.
    for (int format = 10; format <= 12; ++format)
        caps.supportsTextureFormat[format] = 0;
    for (int format : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        caps.supportsRenderTextureFormat[format] = 1;
    caps.has3DTextures = 1;
    caps.npotLevel = 2;
    caps.npotRenderTextureLevel = 2;
    caps.hasSRGB = 1;
    // Clears of a partial viewport are drawn as quads.
    caps.clearLimitedToViewport = 0;
    caps.hasRenderTextures = 1;
    caps.hasRenderToCubeMap = 1;
    caps.hasStencil = 1;
    caps.hasDepthStencilTextures = 1;
    caps.hasDepthTextures = 1;
    caps.hasDepthStencilRenderTextures = 1;
    caps.hasShadowSamplers = 1;
    caps.firstRenderLoopFlag = 0;
    caps.clearOnDiscard = 1;
    caps.hasTwoSidedStencil = 1;
    caps.secondRenderLoopFlag = 0;
    caps.hasVertexHalfFloats = 1;
    caps.meshDataFlag = 0;
    caps.shadowPathFlag = 0;
    caps.vendorID = 0;
    caps.deviceID = 0;
    caps.rendererName = device.name();
    caps.vendorName = "Apple";
    caps.driverVersion = "Metal";
    caps.versionText = "Metal";
    caps.reportedVersion = "Metal";
}
