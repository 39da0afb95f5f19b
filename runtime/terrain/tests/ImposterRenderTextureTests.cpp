// The imposter texture's arithmetic: slot layout and texture width, when a
// turned camera renders the pictures again, and the billboard factors.
#include "runtime/terrain/ImposterRenderTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(ImposterRenderTexture, SlotsAndTextureWidth)
{
    std::vector<Rectf> slots;
    int width = 0;
    // Aspect 2: weight 256, sum 257; 257 is nearer 256 than 512.
    ImposterRenderTexture::LayoutSlots({ 2.0f }, slots, width);
    EXPECT_EQ(width, 256);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_FLOAT_EQ(slots[0].x, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(slots[0].width, 256.0f / 257.0f - 2.0f / 256.0f);
    EXPECT_EQ(slots[0].height, 1.0f);
    // Three of aspect 1: sum 771, texture 1024, three equal slots side by side.
    ImposterRenderTexture::LayoutSlots({ 1.0f, 1.0f, 1.0f }, slots, width);
    EXPECT_EQ(width, 1024);
    ASSERT_EQ(slots.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(slots[i].width, 256.0f / 771.0f - 2.0f / 1024.0f);
        EXPECT_FLOAT_EQ(slots[i].x, i * 256.0f / 771.0f + 1.0f / 1024.0f);
    }
    // Many wide prototypes stop at 2048.
    ImposterRenderTexture::LayoutSlots(std::vector<float>(12, 1.0f), slots, width);
    EXPECT_EQ(width, 2048);
}

TEST(ImposterRenderTexture, OnlyATurnOfATenthOfADegreeRendersAgain)
{
    const float degree = 3.14159265f / 180.0f;
    struct Case { const char* name; float lastPitch; float pitch; float yaw; bool created; bool render; };
    const Case cases[] = {
        { "first update", std::numeric_limits<float>::infinity(), 0.3f, 0.0f, true, true },
        { "0.05 degree of pitch", 0.3f, 0.3f + 0.05f * degree, 0.0f, true, false },
        { "0.2 degree of pitch", 0.3f, 0.3f + 0.2f * degree, 0.0f, true, true },
        { "0.2 degree of yaw", 0.3f, 0.3f, 0.2f * degree, true, true },
        { "across the wrap", 0.0001f, 2.0f * 3.14159265f - 0.0001f, 0.0f, true, false },
        { "lost surfaces", 0.3f, 0.3f, 0.0f, false, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImposterRenderTexture::NeedsRender(c.lastPitch, 0.0f, c.pitch, c.yaw, c.created), c.render) << c.name;
}

TEST(ImposterRenderTexture, BillboardFactorsFollowThePitch)
{
    struct Case { float degrees; float second; };
    // 100 degrees counts as -260: beyond 90 from the horizon, fully flattened.
    const Case cases[] = { { 35.0f, 0.1f }, { 65.0f, 0.5f }, { 100.0f, 1.0f } };
    for (const Case& c : cases)
    {
        float first = 0.0f, second = 0.0f;
        ImposterRenderTexture::BillboardParams(c.degrees * 3.14159265f / 180.0f, first, second);
        float p = c.degrees > 90.0f ? c.degrees - 360.0f : c.degrees;
        EXPECT_NEAR(first, 1.0f - std::cos(p * 3.14159265f / 180.0f), 1e-5f) << c.degrees;
        EXPECT_NEAR(second, c.second, 1e-5f) << c.degrees;
    }
}
