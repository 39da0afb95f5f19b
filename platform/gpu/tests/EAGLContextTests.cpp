// Contexts on Mesa's surfaceless display: both APIs, sharing, current context.
#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/EAGLLayer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// Checks EAGLContext and its current-context record against a real GL driver, with software
// rendering so that no GPU is needed. The tests create contexts, make them current and ask GL
// itself what happened, through object queries, storage sizes and pixels read back. The current
// context belongs to a thread, so some tests start a second thread and compare what it sees, and
// TearDown clears the main thread's so that it does not reach the next test. The last test runs in
// child processes, because it is about what happens to the display when a process exits.
class EAGLContextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Both variables are read by Mesa, so they have to be set before a test opens the display;
        // the suite's setup runs ahead of its first test. The last argument overwrites a value
        // already in the environment.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "2", 1);
    }
    void TearDown() override { SetCurrentEAGLContext(nullptr); }
};

TEST_F(EAGLContextTest, BothAPIsOpenAndAnswerOnTheCallingThread)
{
    for (EAGLRenderingAPI api : {kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3})
    {
        SCOPED_TRACE(int(api));
        std::unique_ptr<EAGLContext> context = EAGLContext::Create(api);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->GetAPI(), api);
        ASSERT_TRUE(SetCurrentEAGLContext(context.get()));
        EXPECT_EQ(GetCurrentEAGLContext(), context.get());
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        ASSERT_NE(version, nullptr);
        // rfind with position 0 can match only at the very start, so this checks the prefix
        // without searching the rest of the string.
        EXPECT_EQ(std::string(version).rfind("OpenGL ES ", 0), 0u) << version;

        // Another thread has no current context of its own.
        EAGLContext* seenElsewhere = context.get();
        // seenElsewhere starts as the real context, so a null afterwards proves that the thread
        // wrote it. The join comes before the read, which keeps the two threads from touching it
        // at once.
        std::thread([&] { seenElsewhere = GetCurrentEAGLContext(); }).join();
        EXPECT_EQ(seenElsewhere, nullptr);
    }
    EXPECT_EQ(GetCurrentEAGLContext(), nullptr); // destroying the current context releases it
}

TEST_F(EAGLContextTest, SharedContextsSeeEachOthersObjects)
{
    std::unique_ptr<EAGLContext> first = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    std::unique_ptr<EAGLContext> shared = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, first.get());
    std::unique_ptr<EAGLContext> separate = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(first && shared && separate);

    SetCurrentEAGLContext(first.get());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The bind is needed: glGenTextures only reserves a name, and glIsTexture answers false until
    // the name has been bound once.
    glBindTexture(GL_TEXTURE_2D, texture);

    SetCurrentEAGLContext(shared.get());
    EXPECT_TRUE(glIsTexture(texture));
    // The same number is looked up in a context outside the group, where no texture has that name.
    SetCurrentEAGLContext(separate.get());
    EXPECT_FALSE(glIsTexture(texture));

    // A context made to share with a sharing one joins the same group.
    std::unique_ptr<EAGLContext> third = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3, shared.get());
    // The third context asks for ES 3 while the group began with ES 2, so this also covers sharing
    // between the two APIs.
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(first->GetSharegroup(), shared->GetSharegroup());
    EXPECT_EQ(first->GetSharegroup(), third->GetSharegroup());
    EXPECT_NE(first->GetSharegroup(), separate->GetSharegroup());
}

TEST_F(EAGLContextTest, ALayersDrawableIsItsBoundsTimesItsScaleInItsColourFormat)
{
    struct Case
    {
        float width, height, scale;
        EAGLColorFormat format;
        GLint expectedWidth, expectedHeight, redBits;
    };
    // The first case has a fractional width: 320.5 * 2 = 641, which shows that the scale is
    // applied before anything is rounded to whole pixels. The second tells the formats apart by
    // red bits, 5 for RGB565 against 8 for RGBA8.
    const Case cases[] = {
        {320.5f, 240.0f, 2.0f, kEAGLColorFormatRGBA8, 641, 480, 8},
        {32.0f, 24.0f, 1.0f, kEAGLColorFormatRGB565, 32, 24, 5},
    };
    std::unique_ptr<EAGLContext> context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(context, nullptr);
    SetCurrentEAGLContext(context.get());
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    for (const Case& c : cases)
    {
        EAGLLayer layer(c.width, c.height, c.scale);
        layer.SetDrawableProperties(false, c.format);
        // The storage goes to whichever renderbuffer is bound. Both cases use the same one, so the
        // second also shows that existing storage is replaced.
        ASSERT_TRUE(context->RenderbufferStorageFromLayer(&layer));
        GLint width = 0, height = 0, red = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_RED_SIZE, &red);
        EXPECT_EQ(c.expectedWidth, width);
        EXPECT_EQ(c.expectedHeight, height);
        EXPECT_EQ(c.redBits, red);
    }
    // Without a layer the storage goes.
    EXPECT_TRUE(context->RenderbufferStorageFromLayer(nullptr));
    // Starts at -1 so that the 0 expected below must have come from GL.
    GLint width = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    EXPECT_EQ(0, width);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    glDeleteRenderbuffers(1, &renderbuffer);
}

TEST_F(EAGLContextTest, OnlyTheTwoAPIsAreOpened)
{
    // None of these integers stands for one of the two APIs; the cast is what lets them reach
    // Create at all.
    for (int api : {0, 1, 4, -3})
    {
        SCOPED_TRACE(api);
        EXPECT_EQ(EAGLContext::Create(EAGLRenderingAPI(api)), nullptr);
    }
}

// EGL keeps a context that is current on another thread alive until that
// thread lets it go, but the engine's record of it is gone: that thread must
// no longer be handed the freed object as its current context.
TEST_F(EAGLContextTest, AContextDestroyedWhileCurrentElsewhereIsNoLongerReportedThere)
{
    std::unique_ptr<EAGLContext> context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    // The two threads take turns through step: 1 means the other thread has tried to make the
    // context current, 2 means the main thread has destroyed it. The mutex guards step and the
    // condition variable announces each change.
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0;
    // Starts as the old address, so the null expected at the end has to come from the other
    // thread's own query.
    EAGLContext* seenAfter = context.get();
    bool madeCurrent = false, releasedAfter = false;
    std::thread other([&] {
        madeCurrent = SetCurrentEAGLContext(context.get());
        std::unique_lock<std::mutex> lock(mutex);
        step = 1;
        changed.notify_all();
        // The predicate is tested before sleeping and after each wake, so neither an early
        // notification nor a spurious wake-up upsets the order.
        changed.wait(lock, [&] { return step == 2; });
        seenAfter = GetCurrentEAGLContext();
        releasedAfter = SetCurrentEAGLContext(nullptr);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return step == 1; });
    }
    // EGL lets a context be current on one thread at a time, and the other thread is still holding
    // it while it waits for step 2. An ASSERT would be wrong here: returning early would destroy a
    // joinable std::thread, which terminates the process.
    EXPECT_FALSE(SetCurrentEAGLContext(context.get())) << "current on the other thread";
    context.reset();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set only after the reset, so the other thread's query is certain to come after the
        // destruction.
        step = 2;
    }
    changed.notify_all();
    // The results written by the other thread are read only after this join.
    other.join();
    EXPECT_TRUE(madeCurrent);
    EXPECT_EQ(seenAfter, nullptr);
    // Letting go must still succeed on that thread, although the engine object behind its EGL
    // context has been destroyed.
    EXPECT_TRUE(releasedAfter);

    // A new context that happens to reuse the address is not current there either.
    std::unique_ptr<EAGLContext> next = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(GetCurrentEAGLContext(), nullptr);
}

// A surfaceless context has no window to draw to, so the test supplies its own target: a 4x4
// texture attached to a framebuffer object.
TEST_F(EAGLContextTest, DrawingGoesToFramebufferObjects)
{
    std::unique_ptr<EAGLContext> context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(context && SetCurrentEAGLContext(context.get()));
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The null pointer allocates storage without uploading pixels; the attachment needs that
    // storage to be complete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The clear colour uses only 0.0 and 1.0, which an 8-bit channel stores exactly as 0 and 255,
    // so the comparison needs no tolerance.
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[3], 255);
}

// The engine's main display keeps its picture in a renderbuffer whose storage
// comes from the drawable: it must be a complete colour attachment of the
// drawable's size, with pixels the engine can read back.
TEST_F(EAGLContextTest, DrawableStorageIsACompleteColourBufferOfTheDrawablesSize)
{
    for (EAGLRenderingAPI api : {kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3})
    {
        SCOPED_TRACE(int(api));
        std::unique_ptr<EAGLContext> context = EAGLContext::Create(api);
        ASSERT_TRUE(context && SetCurrentEAGLContext(context.get()));
        GLuint renderbuffer = 0, framebuffer = 0;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        ASSERT_TRUE(context->RenderbufferStorageFromDrawable(64, 32));
        GLint width = 0, height = 0, red = 0, alpha = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_RED_SIZE, &red);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_ALPHA_SIZE, &alpha);
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 32);
        // The check asks for at least 4 bits rather than an exact format, so RGBA4 storage would
        // pass as well as RGBA8.
        EXPECT_GE(red, 4);
        EXPECT_GE(alpha, 4);

        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        // Reads the last pixel of the 64x32 buffer, at 63 and 31, so the drawing is checked at the
        // far corner. Full green and zero red come back as 255 and 0 even from 4-bit channels.
        glReadPixels(63, 31, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[1], 255);
        EXPECT_EQ(pixel[0], 0);

        EXPECT_TRUE(context->PresentRenderbuffer());
        // Each pass of the loop creates a new context, so the count starts again and one present
        // gives 1.
        EXPECT_EQ(context->PresentCount(), 1);
    }
}

// Covers the refusals one at a time: no renderbuffer bound, unusable sizes, and a context that is
// not current. The good 8x8 call between them shows that the earlier refusals did no lasting harm.
TEST_F(EAGLContextTest, DrawableStorageIsRefusedWithoutASizeOrARenderbufferOrTheCurrentContext)
{
    std::unique_ptr<EAGLContext> context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    std::unique_ptr<EAGLContext> other = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(context && other && SetCurrentEAGLContext(context.get()));

    // Nothing bound to GL_RENDERBUFFER yet: GL refuses.
    EXPECT_FALSE(context->RenderbufferStorageFromDrawable(8, 8));

    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    struct Case
    {
        int width, height;
    };
    // Each dimension is zero in turn, then both, then one is negative. The last case is 1 << 20 =
    // 1048576 pixels wide, a positive size that must be refused too.
    for (Case c : {Case{0, 32}, Case{64, 0}, Case{0, 0}, Case{-64, 32}, Case{1 << 20, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_FALSE(context->RenderbufferStorageFromDrawable(c.width, c.height));
    }
    // A refusal leaves no error behind for the next call.
    EXPECT_TRUE(context->RenderbufferStorageFromDrawable(8, 8));

    // Only the current context stores or presents.
    EXPECT_FALSE(other->RenderbufferStorageFromDrawable(8, 8));
    EXPECT_FALSE(other->PresentRenderbuffer());
    // A refused present must not be counted.
    EXPECT_EQ(other->PresentCount(), 0);
}

// The refusal is a static setting, not tied to a context, so each pass has to lift it again; left
// on, it would make later tests in the process fail to create contexts.
TEST_F(EAGLContextTest, ARefusedAPIOpensNoContextUntilTheRefusalIsLifted)
{
    for (EAGLRenderingAPI api : {kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3})
    {
        SCOPED_TRACE(int(api));
        const EAGLRenderingAPI otherAPI =
            api == kEAGLRenderingAPIOpenGLES2 ? kEAGLRenderingAPIOpenGLES3 : kEAGLRenderingAPIOpenGLES2;
        EAGLContext::SetCreationRefused(api, true);
        EXPECT_EQ(EAGLContext::Create(api), nullptr);
        // The second attempt shows that the refusal stays in force and is not used up by the
        // first.
        EXPECT_EQ(EAGLContext::Create(api), nullptr);
        EXPECT_NE(EAGLContext::Create(otherAPI), nullptr) << "only the refused API fails";
        EAGLContext::SetCreationRefused(api, false);
        EXPECT_NE(EAGLContext::Create(api), nullptr);
    }
}
// Run after the display's own exit handler (registered before the display
// opened): the process's exit status says whether the display was ended.
void ExitWithDisplayState()
{
    // The function belongs to an EGL extension, so its address is looked up at run time instead of
    // being linked.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Asking again with the same platform and native display returns the handle already in use,
    // not a second display, so the query below sees the state the process left.
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // eglQueryString returns null for a display that is not initialised, so 10 means the display
    // was ended and 11 that it was still open. _exit makes that number the process's status and
    // runs no further handlers.
    _exit(eglQueryString(display, EGL_VENDOR) == nullptr ? 10 : 11);
}

// The display ends at exit, so the driver's threads are joined before the
// leak check stops the world, even with the main thread's context left
// current; while another thread still has a context current it stays.
TEST_F(EAGLContextTest, TheDisplayEndsAtExitUnlessAnotherThreadHoldsAContext)
{
    // The threadsafe style starts the test program afresh for the child instead of only forking. A
    // plain fork would copy just the calling thread, while earlier tests may have left driver
    // threads holding locks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* name;
        bool otherThreadHolds;
        int status;
    } cases[] = {
        {"the main thread's context left current", false, 10},
        {"another thread's context still current", true, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Exit handlers run in reverse order of registration, so the one registered before the
        // first Create runs after those added as the display opens. Its status replaces the 0
        // passed to exit, and a setup failure leaves with 2, which matches neither case.
        EXPECT_EXIT(
            {
                atexit(ExitWithDisplayState);
                EAGLContext* mine = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2).release();
                if (mine == nullptr || !SetCurrentEAGLContext(mine))
                    _exit(2);
                glClear(GL_COLOR_BUFFER_BIT);
                glFinish();
                // Not ended before the exit: the other thread still waits on them.
                std::mutex mutex;
                std::condition_variable changed;
                bool current = false;
                if (c.otherThreadHolds)
                {
                    // release() gives up ownership, so no unique_ptr destructor can end this
                    // context before the process does.
                    EAGLContext* theirs = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2).release();
                    // The detached thread uses the enclosing locals by reference. They stay valid
                    // because exit does not unwind the stack it is called from.
                    std::thread([&] {
                        std::unique_lock<std::mutex> lock(mutex);
                        current = SetCurrentEAGLContext(theirs);
                        changed.notify_all();
                        // The predicate is never true, so the thread holds its context until the
                        // process ends. Waiting also gives up the mutex, which lets the main
                        // thread go on.
                        changed.wait(lock, [] { return false; }); // still drawing when the process ends
                    }).detach();
                    std::unique_lock<std::mutex> lock(mutex);
                    // Exiting before the other thread has its context current would test the wrong
                    // case, so the main thread waits for that first.
                    changed.wait(lock, [&] { return current; });
                }
                exit(0);
            },
            ::testing::ExitedWithCode(c.status), "");
    }
}
} // namespace
