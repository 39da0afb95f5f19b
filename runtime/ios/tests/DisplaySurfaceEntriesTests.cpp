// The displays' GLES surface entry points pick the device by API code: 1 and
// 2 are the OpenGL ES 2.0 device, every other code the OpenGL ES 3.0 device,
// whose empty record gives no surface.
#include "runtime/ios/DisplaySurfaceEntries.h"

#include "runtime/device/DeviceRegistrations.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/RenderSurfaceBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_Calls;
// Only the address matters: both wrap slots return this one record, so a result equal to it shows
// that the filled table was reached.
RenderSurfaceBase s_Record{};

class DisplaySurfaceEntriesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        // Only this back end is filled. The other tables stay empty, which is what the codes other
        // than 1 and 2 are expected to run into.
        DisplaySurfaceSlots& gles2 = GetDisplaySurfaceSlots(kSurfaceBackEndGLES2);
        // Pointers are noted as 0 or 1, since their addresses change between runs. Wrapping
        // texture 5 at 64x48 with a null surface and renderbuffer 0 gives "color 0 5 0 64x48 1 1
        // 1".
        gles2.WrapColorSurface = [](RenderSurfaceBase* surface, uint32_t texture, uint32_t renderbuffer, int width,
                                    int height, bool is32Bit, int samples, bool flag) {
            s_Calls.push_back("color " + std::to_string(surface != nullptr) + " " + std::to_string(texture) + " " +
                              std::to_string(renderbuffer) + " " + std::to_string(width) + "x" +
                              std::to_string(height) + " " + std::to_string(is32Bit) + " " + std::to_string(samples) +
                              " " + std::to_string(flag));
            return &s_Record;
        };
        gles2.WrapDepthSurface = [](RenderSurfaceBase*, uint32_t, uint32_t renderbuffer, int, int, bool is24Bit, int,
                                    bool) {
            s_Calls.push_back("depth " + std::to_string(renderbuffer) + " " + std::to_string(is24Bit));
            return &s_Record;
        };
        gles2.DestroySurface = [](RenderSurfaceBase*) { s_Calls.push_back("destroy"); };
        gles2.AttachFramebuffer = [](RenderSurfaceBase*, RenderSurfaceBase* depth, uint32_t framebuffer) {
            s_Calls.push_back("attach " + std::to_string(depth != nullptr) + " " + std::to_string(framebuffer));
        };
        gles2.SetBackBuffer = [](RenderSurfaceBase*, RenderSurfaceBase*) { s_Calls.push_back("back buffer"); };
        // The offset makes a translated ID differ from the GL name, so a caller that passed the
        // raw texture on would show up in the blit test.
        gles2.TextureIDForGLTexture = [](uint32_t texture) { return int(texture) + 100; };
    }
    void TearDown() override
    {
        // The slot tables outlive the fixture, so each back end is emptied here, along with the
        // screen and shell slots that the blit test fills.
        for (int backEnd = 0; backEnd < kSurfaceBackEndCount; ++backEnd)
            GetDisplaySurfaceSlots(SurfaceBackEnd(backEnd)) = {};
        Registered<ScreenSlots>() = {};
        Registered<ShellInterfaceSlots>() = {};
    }
};

TEST_F(DisplaySurfaceEntriesTest, CodesOneAndTwoReachTheOpenGLES2DeviceOthersGiveNoSurface)
{
    for (int api : {1, 2, 3, 0, 7})
    {
        SCOPED_TRACE(api);
        s_Calls.clear();
        const bool gles2 = api == 1 || api == 2;
        RenderSurfaceBase* color = WrapColorSurfaceGLES(api, nullptr, 5, 0, 64, 48, true, 1, 1);
        RenderSurfaceBase* depth = WrapDepthSurfaceGLES(api, nullptr, 0, 6, 64, 48, false, 1, 1);
        // For codes without a device both surfaces are null by now, so this and the next three
        // calls also check that null surfaces pass through without a recorded call.
        AttachFramebufferGLES(api, color, depth, 9);
        SetBackBufferGLES(api, color, depth);
        DestroyColorSurfaceGLES(api, color);
        DestroyDepthSurfaceGLES(api, depth);
        EXPECT_EQ(gles2 ? &s_Record : nullptr, color);
        EXPECT_EQ(gles2 ? &s_Record : nullptr, depth);
        // "attach 1 9" shows that the depth record from the wrap call was handed on. "destroy"
        // appears twice because colour and depth surfaces are released through the same slot.
        if (gles2)
            EXPECT_EQ((std::vector<std::string>{"color 0 5 0 64x48 1 1 1", "depth 6 0", "attach 1 9", "back buffer",
                                                "destroy", "destroy"}),
                      s_Calls);
        else
            EXPECT_TRUE(s_Calls.empty());
    }
}

std::vector<std::string> s_Blit;

TEST_F(DisplaySurfaceEntriesTest, TheBlitDrawsTheTextureInTheDrawablesWindowAndGivesTheRenderSizeBack)
{
    // The fixture's set-up clears s_Calls but not this list, so the test does it.
    s_Blit.clear();
    // Code 2 leads to the back end whose table the fixture filled, and with it to the texture
    // translation that the blit needs.
    Registered<ShellInterfaceSlots>().SelectedRenderingApi = [] { return 2; };
    Registered<ScreenSlots>().SetCameraWindowRect = [](int x, int y, int w, int h) {
        s_Blit.push_back("window " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
                         std::to_string(h));
    };
    Registered<ScreenSlots>().BlitWithCopyMaterial = [](int textureID, int w, int h) {
        s_Blit.push_back("blit " + std::to_string(textureID) + " " + std::to_string(w) + "x" + std::to_string(h));
    };
    // Texture 7 has a render size of 32x24 and goes to a 64x48 drawable. The window must grow to
    // 64x48 before the draw and return to 32x24 after it, and the draw must carry ID 107. The
    // exact order is compared, so a restore that came too early would fail.
    BlitToDrawableGLES(7, 32, 24, 64, 48);
    EXPECT_EQ((std::vector<std::string>{"window 0,0 64x48", "blit 107 32x24", "window 0,0 32x24"}), s_Blit);
}
} // namespace
