// The capability record's defaults and the deferred-lighting flag derived
// from it.
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxRegistrations.h"

#include <gtest/gtest.h>

namespace
{
class GfxCapsTest : public ::testing::Test
{
protected:
    // Static so that the query can be passed as a bare function with no fixture object behind it.
    // The value outlives a test, so a case that depends on it sets it first.
    static inline int s_MemoryMB = 0;
    static int Memory() { return s_MemoryMB; }
    void SetUp() override
    {
        GetGfxCaps().ResetToDefaults();
        SetGfxCapsMemoryQuery(Memory);
    }
    void TearDown() override
    {
        // The capability record and the slots are process-wide, so what the fixture or a test
        // installed is taken back before other tests run.
        SetGfxCapsMemoryQuery(nullptr);
        GetGfxCaps().ResetToDefaults();
        Registered<GfxCapsSlots>() = {};
    }
};

TEST_F(GfxCapsTest, DefaultsBeforeAnyDevice)
{
    GfxCaps& caps = GetGfxCaps();
    // Two fields are dirtied first, one plain and one in an array, so the checks below show that
    // the reset itself writes the defaults.
    caps.maxTextureSize = 4096;
    caps.supportsRenderTextureFormat[0] = 1;
    caps.ResetToDefaults();

    EXPECT_EQ(20, caps.graphicsShaderLevel);
    EXPECT_EQ(16.0f, caps.graphicsMemoryMB);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(64, caps.maxCubeMapSize);
    EXPECT_EQ(128, caps.maxRenderBufferSize);
    EXPECT_EQ(1, caps.maxRenderTargets);
    EXPECT_EQ(8, caps.maxTextureImageUnits);
    EXPECT_EQ(1, caps.clearLimitedToViewport);
    EXPECT_EQ(1, caps.firstRenderLoopFlag);
    EXPECT_EQ(1, caps.secondRenderLoopFlag);
    for (int format = 0; format < kGfxCapsRenderTextureFormatCount; ++format)
        EXPECT_EQ(format == 7 || format == 9, caps.supportsRenderTextureFormat[format] != 0) << format;
    for (int format = 0; format < kGfxCapsTextureFormatCount; ++format)
        EXPECT_EQ(format <= 14, caps.supportsTextureFormat[format] != 0) << format;
    EXPECT_TRUE(caps.rendererName.empty());

    // Starts non-empty so that the check must clear old text, not merely leave an empty message
    // alone.
    std::string message = "left over";
    caps.CheckGPUSupported(message);
    EXPECT_TRUE(message.empty());
}

TEST_F(GfxCapsTest, DeferredLightingNeedsMemoryUnlessUnknown)
{
    GfxCaps& caps = GetGfxCaps();
    caps.graphicsShaderLevel = 30;
    caps.hasRenderTextures = caps.hasDepthTextures = caps.hasStencil = caps.hasDepthStencilTextures = 1;
    // 450 is the first amount that is enough: 449 turns the flag off, 450 turns it on. 0 means the
    // amount is unknown and does not block the feature.
    struct Case
    {
        int memoryMB;
        bool supported;
    } const cases[] = {{400, false}, {449, false}, {450, true}, {512, true}, {0, true}};
    for (const Case& c : cases)
    {
        s_MemoryMB = c.memoryMB;
        caps.UpdateDeferredLightingSupport();
        EXPECT_EQ(c.supported, caps.supportsDeferredLighting != 0) << c.memoryMB;
    }

    // Each missing capability alone turns it off, and the slot start-up calls refreshes it.
    RegisterGfxCapsSlots();
    s_MemoryMB = 512;
    uint8_t* const needed[] = {&caps.hasRenderTextures, &caps.hasDepthTextures, &caps.hasStencil,
                               &caps.hasDepthStencilTextures};
    // One flag is cleared per round and restored at its end, so the other needs are met and a 0
    // can come from that flag alone.
    for (uint8_t* flag : needed)
    {
        *flag = 0;
        Registered<GfxCapsSlots>().UpdateDeferredLightingSupport();
        EXPECT_EQ(0, caps.supportsDeferredLighting);
        *flag = 1;
    }
    // All four flags are back at 1 and memory is still 512, which leaves the shader level as the
    // sole cause.
    caps.graphicsShaderLevel = 20;
    Registered<GfxCapsSlots>().UpdateDeferredLightingSupport();
    EXPECT_EQ(0, caps.supportsDeferredLighting);
}
} // namespace
