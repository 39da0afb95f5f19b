// What the Metal device writes into the capability record, and what it keeps.
#include "platform/gpu/metal/MetalLayer.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/metal/MetalCaps.h"

#include <gtest/gtest.h>

namespace
{
TEST(MetalCapsTest, MetalWritesItsLimitsAndKeepsTheDefaultsItDoesNotName)
{
    GfxCaps& caps = GetGfxCaps();
    caps.ResetToDefaults();
    MTLDevice* device = MTLCreateSystemDefaultDevice();
    InitMetalGraphicsCaps(caps, *device);
    EXPECT_EQ(caps.graphicsShaderLevel, 30);
    EXPECT_EQ(caps.cpuVisibleBuffers, 1);
    EXPECT_EQ(caps.imageRowsNeedPadding, 0);
    EXPECT_EQ(caps.maxRenderTargets, 4);
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_EQ(caps.clearLimitedToViewport, 0);
    // Programs with properties stay usable (the build compares their count).
    EXPECT_EQ(caps.maxProgramValueParams, 1024);
    EXPECT_EQ(caps.rendererName, device->name());
    EXPECT_EQ(caps.vendorName, "Apple");
    // Texture formats: BGRA, PVRTC and EAC/ETC2 on; 9 and the formats Metal
    // has no pixel format for (DXT, ETC1, ATC, ASTC) off; the rest as before.
    const GfxCaps defaults;
    for (int format = 0; format < kGfxCapsTextureFormatCount; ++format)
    {
        const bool named = format == 14 || (format >= 30 && format <= 33) || (format >= 41 && format <= 47);
        const bool noMetalFormat = (format >= 10 && format <= 12) || (format >= 34 && format <= 36) ||
                                   (format >= 48 && format <= 59);
        const int want = named ? 1 : format == 9 || noMetalFormat ? 0 : defaults.supportsTextureFormat[format];
        EXPECT_EQ(caps.supportsTextureFormat[format], want) << format;
    }
    for (int format = 0; format < kGfxCapsRenderTextureFormatCount; ++format)
    {
        const bool named = format <= 6 || format == 8 || (format >= 11 && format <= 19);
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], named ? 1 : defaults.supportsRenderTextureFormat[format])
            << format;
    }
    EXPECT_EQ(caps.maxVertexAttributes, defaults.maxVertexAttributes);
    device->release();
    caps.ResetToDefaults();
}
} // namespace
