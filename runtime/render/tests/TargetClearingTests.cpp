// Target clearing: the camera's rectangle clear through a scissor, and the
// choice between the device clear and the quad by the viewport-limited flag.
#include "runtime/gfx/tests/RenderTargetTestDevice.h"
#include "runtime/render/TargetClearing.h"

namespace
{
using TargetClearing = RenderTargetTest;

TEST_F(TargetClearing, RectangleClearIsScissoredAndKeepsTheViewport)
{
    RenderTexture* rt = NewTexture(64, 32);
    RenderTexture::SetActive(rt);
    m_Device->AssignViewport(0, 0, 64, 32);
    m_Device->TakeLog();
    // Held by reference, so the later checks read the live counter after each clear.
    uint64_t& clearTicks = m_Device->GetFrameStats().m_Counters.clearTicks;
    clearTicks = 0;
    ClearActiveTarget(kClearColor, ColorRGBAf{}, 1.0f, 0);
    EXPECT_EQ(clearTicks, 0u) << "only rectangle clears are timed";
    m_Device->TakeLog();
    // The edges are rounded, not the size: x runs from 2.4 to 12.6, giving 2 to 13 and a width of
    // 11, where rounding 10.2 alone would give 10. Likewise y runs from 3.6 to 8.6, giving 4 to 9
    // and a height of 5.
    ClearViewportRect(kClearColor | kClearDepth, Rectf(2.4f, 3.6f, 10.2f, 5.0f), ColorRGBAf{0.5f, 0, 0, 1});
    EXPECT_GT(clearTicks, 0u) << "the clear's time is added to the device's statistic";
    EXPECT_EQ(m_Device->TakeLog(), (std::vector<std::string>{"scissor 2 4 11 5", "clear 3 r 0.500000 depth 1.000000 stencil 0",
                                                             "scissor off"}));
    EXPECT_EQ(m_Device->Viewport(), (std::vector<int>{0, 0, 64, 32}));
    EXPECT_FALSE(m_Device->QueryScissorEnabled());
}

TEST_F(TargetClearing, DeviceClearUnlessOnlyPartOfTheTargetIsCleared)
{
    struct Case
    {
        bool limitedToViewport;
        std::vector<int> viewport;
        bool deviceClear;
    };
    // With the flag set, the device clear is used for any of these viewports. Without it the
    // viewport must match the 64 by 32 target in origin as well as size, so the last case fails on
    // its x of 1 alone.
    const Case cases[] = {
        {true, {0, 0, 32, 16}, true},
        {true, {0, 0, 64, 32}, true},
        {false, {0, 0, 64, 32}, true},
        {false, {0, 0, 32, 32}, false},
        {false, {1, 0, 64, 32}, false},
    };
    RenderTexture* rt = NewTexture(64, 32);
    RenderTexture::SetActive(rt);
    for (const Case& c : cases)
    {
        GetGfxCaps().clearLimitedToViewport = c.limitedToViewport;
        m_Device->AssignViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        // Drops what the setup calls logged, so the count below belongs to the clear alone: one
        // entry for a device clear, none otherwise.
        m_Device->TakeLog();
        ClearActiveTarget(kClearColor, ColorRGBAf{}, 1.0f, 0);
        EXPECT_EQ(m_Device->TakeLog().size(), c.deviceClear ? 1u : 0u) << c.limitedToViewport << " " << c.viewport[2];
    }
}
} // namespace
