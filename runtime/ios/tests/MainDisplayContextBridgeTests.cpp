// The GLES devices' context bridge on Mesa's EGL: set-up at device creation,
// the display's context current on a render thread and released again, and
// the shell's context of the same share group seeing the device's textures,
// and the display replacing its context while a render thread acquires it.
#include "platform/gpu/EAGLContext.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/device/MainDisplayContextBridge.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
EAGLContext* s_Shell = nullptr;
EAGLContext* s_Display = nullptr;
int s_DisplayAsks = 0;
int s_WindowRect[4];

class MainDisplayContextBridgeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
    }
    void SetUp() override
    {
        m_Shell = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
        ASSERT_NE(m_Shell, nullptr);
        m_Display = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, m_Shell.get());
        ASSERT_NE(m_Display, nullptr);
        s_Shell = m_Shell.get();
        s_Display = m_Display.get();
        s_DisplayAsks = 0;
        ScreenSlots& slots = Registered<ScreenSlots>();
        slots.ShellMainContext = [] { return s_Shell; };
        // The display has its context only from the second ask on.
        slots.MainDisplayContext = [] { return ++s_DisplayAsks < 2 ? nullptr : s_Display; };
        slots.ReinitMainDisplayRendering = [](int& width, int& height) { width = 1136, height = 640; };
        slots.SetCameraWindowRect = [](int x, int y, int w, int h) {
            s_WindowRect[0] = x, s_WindowRect[1] = y, s_WindowRect[2] = w, s_WindowRect[3] = h;
        };
    }
    void TearDown() override
    {
        ClearCurrentContext();
        ResetMainDisplayContextBridge();
        Registered<ScreenSlots>() = {};
    }

    std::unique_ptr<EAGLContext> m_Shell;
    std::unique_ptr<EAGLContext> m_Display;
};

TEST_F(MainDisplayContextBridgeTest, DeviceCreationMakesTheDisplayContextCurrentAndSizesTheCameras)
{
    ASSERT_TRUE(InitMainDisplayContextForDevice(2));
    EXPECT_EQ(GetKeptShellMainContext(), m_Shell.get());
    EXPECT_EQ(GetCurrentEAGLContext(), m_Display.get());
    EXPECT_EQ(s_DisplayAsks, 2); // asked once more after a null answer, then cached
    MakeMainDisplayContextCurrent();
    EXPECT_EQ(s_DisplayAsks, 2);
    EXPECT_EQ(s_WindowRect[2], 1136);
    EXPECT_EQ(s_WindowRect[3], 640);

    bool stateLost = true;
    EXPECT_TRUE(DisplayDeviceUsable());
    EXPECT_TRUE(RecoverDisplayDeviceState(stateLost));
    EXPECT_FALSE(stateLost);

    // Without a shell context the device cannot be made.
    ClearCurrentContext();
    ResetMainDisplayContextBridge();
    Registered<ScreenSlots>().ShellMainContext = nullptr;
    EXPECT_FALSE(InitMainDisplayContextForDevice(2));
}

TEST_F(MainDisplayContextBridgeTest, RenderThreadAcquiresAndReleasesTheDisplayContext)
{
    ASSERT_TRUE(InitMainDisplayContextForDevice(2));
    ClearCurrentContext();
    EXPECT_EQ(GetCurrentEAGLContext(), nullptr);

    EAGLContext* currentThere = nullptr;
    EAGLContext* afterRelease = m_Display.get();
    const GLubyte* version = nullptr;
    std::thread([&] {
        MakeMainDisplayContextCurrent();
        currentThere = GetCurrentEAGLContext();
        version = glGetString(GL_VERSION);
        ClearCurrentContext();
        afterRelease = GetCurrentEAGLContext();
    }).join();
    EXPECT_EQ(currentThere, m_Display.get());
    EXPECT_NE(version, nullptr);
    EXPECT_EQ(afterRelease, nullptr);

    // Released there, so this thread can take it back.
    MakeMainDisplayContextCurrent();
    EXPECT_EQ(GetCurrentEAGLContext(), m_Display.get());
}

TEST_F(MainDisplayContextBridgeTest, ShellContextSeesTexturesTheDeviceMade)
{
    ASSERT_TRUE(InitMainDisplayContextForDevice(2));
    const GLubyte texel[4] = {10, 20, 30, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glFinish();
    ClearCurrentContext();

    GLubyte readBack[4] = {};
    GLboolean isTexture = GL_FALSE;
    GLenum status = 0;
    std::thread([&] {
        SetCurrentEAGLContext(m_Shell.get());
        isTexture = glIsTexture(texture);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, readBack);
        glDeleteFramebuffers(1, &framebuffer);
        SetCurrentEAGLContext(nullptr);
    }).join();
    EXPECT_TRUE(isTexture);
    EXPECT_EQ(status, GLenum(GL_FRAMEBUFFER_COMPLETE));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readBack[i], texel[i]) << "component " << i;
}

// The cache keeps no reference alive: a replaced context left in it would be
// made current after its destruction.
TEST_F(MainDisplayContextBridgeTest, ReplacedDisplayContextIsFetchedAgain)
{
    ASSERT_TRUE(InitMainDisplayContextForDevice(2));
    ClearCurrentContext();
    const int asksAtCreation = s_DisplayAsks;

    // Another context is no reason to drop the cached one.
    ForgetMainDisplayContext(m_Shell.get());
    MakeMainDisplayContextCurrent();
    EXPECT_EQ(GetCurrentEAGLContext(), m_Display.get());
    EXPECT_EQ(s_DisplayAsks, asksAtCreation);
    ClearCurrentContext();

    // The display lets its context go and has none for a while.
    ForgetMainDisplayContext(m_Display.get());
    m_Display.reset();
    s_Display = nullptr;
    MakeMainDisplayContextCurrent();
    EXPECT_EQ(GetCurrentEAGLContext(), nullptr);

    m_Display = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, m_Shell.get());
    ASSERT_NE(m_Display, nullptr);
    s_Display = m_Display.get();
    const int asksBefore = s_DisplayAsks;
    MakeMainDisplayContextCurrent();
    EXPECT_EQ(GetCurrentEAGLContext(), m_Display.get());
    EXPECT_GT(s_DisplayAsks, asksBefore); // asked, not taken from a stale cache
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

// The main thread drops the cached context while the render thread acquires
// and releases it; the thread-sanitizer pass checks the cache is shared safely.
TEST_F(MainDisplayContextBridgeTest, ConcurrencyRenderThreadAcquiresWhileTheCacheIsDropped)
{
    ASSERT_TRUE(InitMainDisplayContextForDevice(2));
    ClearCurrentContext();
    std::atomic<bool> done{false};
    int acquired = 0;
    std::thread render([&] {
        for (int i = 0; i < 200; ++i)
        {
            MakeMainDisplayContextCurrent();
            if (GetCurrentEAGLContext() == s_Display)
                ++acquired;
            ClearCurrentContext();
        }
        done = true;
    });
    while (!done)
        ForgetMainDisplayContext(m_Display.get());
    render.join();
    EXPECT_EQ(acquired, 200);
}
}
