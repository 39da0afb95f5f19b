// The shell's framebuffer on the drawable becomes the device's back buffer:
// colour, depth and stencil work, the frame starts cleared and presents keep
// its pixels.
#include "Classes/ShellFramebufferGLES.h"
#include "runtime/gfx/tests/GlesSurfaceTestSupport.h"

#include <gtest/gtest.h>

TEST(ShellFramebufferGLES, TheDrawablesFramebufferIsTheBackBuffer)
{
    GlesSurfaceFixture fixture;
    if (!fixture.context.IsOpen())
        GTEST_SKIP() << "no OpenGL ES 2.0 context";
    GetGfxCaps().clearOnDiscard = 1;
    EAGLContext& context = *GetCurrentEAGLContext();
    ASSERT_TRUE(CreateShellFramebufferGLES(context, 16, 16));
    EXPECT_EQ(2, fixture.device.GetBackBufferDepthFormat());

    ApplyPendingRenderTargets();
    GLint bound = 0, depthBits = 0, stencilBits = 0;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GL().glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    GL().glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(GLint(ShellFramebufferGLES()), bound);
    EXPECT_EQ(24, depthBits);
    EXPECT_EQ(8, stencilBits);

    ASSERT_TRUE(PresentShellFramebufferGLES(context));
    ASSERT_EQ(16 * 16 * 4u, context.PresentedPixels().size());
    EXPECT_EQ(0, context.PresentedPixels()[0]); // cleared to opaque black when applied
    EXPECT_EQ(255, context.PresentedPixels()[3]);

    const float green[4] = {0, 1, 0, 1};
    fixture.device.ClearTargets(1, green, 1.0f, 0);
    ASSERT_TRUE(PresentShellFramebufferGLES(context));
    EXPECT_EQ(255, context.PresentedPixels()[16 * 16 * 4 - 3]);
    DestroyShellFramebufferGLES();
    EXPECT_FALSE(PresentShellFramebufferGLES(context));
}
