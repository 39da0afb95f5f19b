// OpenGL ES 2.0 render surfaces on Mesa: lazy target switching and the
// framebuffer cache, automatic mip maps, releasing the active target, the
// back-buffer records, the shell's framebuffer, copies and read-back.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/PixelBufferView.h"
#include "runtime/gfx/gles/GLScriptedDriver.h"
#include "runtime/gfx/tests/GlesSurfaceTestSupport.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/gfx/tests/TestImageBlitter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Gives each test its own context and device, with helpers to make targets, clear them and read
// them back. Tests destroy the surfaces they make.
class RenderSurfaceMesaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in SetUp keeps the test body from running, so the tests use
        // the context without checking it again.
        QORTA_REQUIRE_GL_OR_SKIP(fixture.context.IsOpen(), "no OpenGL ES 2.0 context");
    }

    // Each target gets a new texture ID. The default dimension 2 is a plain 2D texture; the cube
    // test passes 4.
    RenderSurfaceBase* MakeTarget(int width, int height, uint32_t flags = 0, int dimension = 2)
    {
        return RenderTargetsGLES20::MakeColorSurface(nullptr, fixture.device.MakeTextureID(), 0, width, height,
                                                     dimension, flags, 0, 1);
    }
    // Give it the size of the colour target it is paired with: ES 2.0 calls a framebuffer with
    // attachments of different sizes incomplete.
    RenderSurfaceBase* MakeDepth(int width, int height)
    {
        return RenderTargetsGLES20::MakeDepthSurface(nullptr, 0, 0, width, height, 0, 2, 1);
    }
    // Clears the targets set last. Tests call it straight after SetRenderTargets, without applying
    // the targets themselves.
    void Clear(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        fixture.device.ClearTargets(1, color, 1.0f, 0);
    }
    std::vector<uint8_t> ReadTarget(int width, int height)
    {
        // The 0xCD fill keeps a read that writes nothing from passing for black. Widening width
        // first does the whole product in size_t.
        std::vector<uint8_t> pixels(size_t(width) * height * 4, 0xCD);
        PixelBufferView image;
        PixelBufferView::Set(image, width, height, width * 4, kTexFormatRGBA32, pixels.data());
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(RenderTargetsGLES20::ReadPixelsIntoImage(image, 0, 0, width, height, 0, 0));
        return pixels;
    }

    // Declared before the fixture, so it is destroyed after it and is still there while the
    // fixture shuts down.
    LogCapture log; // releasing a still pending target warns
    GlesSurfaceFixture fixture;
};

TEST_F(RenderSurfaceMesaTest, TargetsBindOnceWhenAppliedAndOnlyWhenTheyChange)
{
    RenderSurfaceBase* color = MakeTarget(16, 16);
    RenderSurfaceBase* depth = MakeDepth(16, 16);
    ASSERT_NE(nullptr, color);
    // Created after the surfaces, so that binds made while creating them stay out of the counts.
    UploadRecorder recorder(fixture.context.Functions());
    EXPECT_TRUE(RenderTargetsGLES20::SetRenderTargets(1, &color, depth, 0, -1));
    EXPECT_EQ(0, recorder.framebufferBinds); // recorded, not bound
    // Setting the same targets again reports no change, and the frame's counter below stays at 1.
    EXPECT_FALSE(RenderTargetsGLES20::SetRenderTargets(1, &color, depth, 0, -1));
    EXPECT_EQ(1, fixture.device.GetFrameStats().m_Counters.renderTargetChanges);

    ApplyPendingRenderTargets();
    // The second apply finds nothing pending, so it must add no bind to the count below.
    ApplyPendingRenderTargets();
    EXPECT_EQ(2, recorder.framebufferBinds); // made and bound once: generation binds too
    EXPECT_EQ(1, recorder.framebuffersMade);
    GLint bound = 0;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), GL().glCheckFramebufferStatus(GL_FRAMEBUFFER));

    // Back to the screen and to the target again: the cached framebuffer, one bind each.
    RenderSurfaceBase* back = fixture.device.ReadBackBufferColor();
    // The trip to the screen and the return cost one bind each, which takes the count from 2 to 4
    // while framebuffersMade stays at 1.
    RenderTargetsGLES20::SetRenderTargets(1, &back, fixture.device.ReadBackBufferDepth(), 0, -1);
    ApplyPendingRenderTargets();
    RenderTargetsGLES20::SetRenderTargets(1, &color, depth, 0, -1);
    ApplyPendingRenderTargets();
    EXPECT_EQ(4, recorder.framebufferBinds);
    EXPECT_EQ(1, recorder.framebuffersMade);
    GLint again = 0;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &again);
    // The same GL name as before shows that the cached framebuffer came back.
    EXPECT_EQ(bound, again);

    RenderTargetsGLES20::DestroySurface(color);
    RenderTargetsGLES20::DestroySurface(depth);
}

TEST_F(RenderSurfaceMesaTest, CubeFacesGetFramebuffersOfTheirOwn)
{
    RenderSurfaceBase* cube = MakeTarget(8, 8, 0, 4);
    // Face 0 is positive X and face 5 negative Z, in GL's order of cube faces. The two sets differ
    // in nothing else, so the face has to be part of the cache's key.
    const RenderTargetSetGLES20 positiveX{{static_cast<RenderSurfaceGLES20*>(cube)}, nullptr, 1, 0, 0};
    RenderTargetSetGLES20 negativeZ = positiveX;
    negativeZ.face = 5;
    const uint32_t first = RenderTargetsGLES20::FramebufferForTargets(positiveX);
    const uint32_t second = RenderTargetsGLES20::FramebufferForTargets(negativeZ);
    EXPECT_NE(first, second);
    // Asked again after the second one was made: a new entry must not push out the first.
    EXPECT_EQ(first, RenderTargetsGLES20::FramebufferForTargets(positiveX));
    RenderTargetsGLES20::DestroySurface(cube);
}

TEST_F(RenderSurfaceMesaTest, AutomaticMipMapsAreBuiltWhenTheNextTargetIsApplied)
{
    // The two targets differ only in their flags, so the single build counted below belongs to
    // this one.
    RenderSurfaceBase* mipped = MakeTarget(16, 16, 0x82);
    RenderSurfaceBase* other = MakeTarget(16, 16);
    UploadRecorder recorder(fixture.context.Functions());
    RenderTargetsGLES20::SetRenderTargets(1, &mipped, nullptr, 0, -1);
    ApplyPendingRenderTargets();
    RenderTargetsGLES20::SetRenderTargets(1, &other, nullptr, 0, -1);
    // Setting the next target only records it; the chain is built by the apply that really leaves
    // the mipped target.
    EXPECT_EQ(0, recorder.mipmapBuilds);
    ApplyPendingRenderTargets();
    EXPECT_EQ(1, recorder.mipmapBuilds);
    RenderTargetsGLES20::DestroySurface(mipped);
    RenderTargetsGLES20::DestroySurface(other);
}

TEST_F(RenderSurfaceMesaTest, ReleasingThePendingTargetWarnsAndFallsBackToTheBackBuffer)
{
    RenderSurfaceBase* color = MakeTarget(16, 16);
    RenderTargetsGLES20::SetRenderTargets(1, &color, nullptr, 0, -1);
    ApplyPendingRenderTargets();
    // Marks the contents as unneeded first, so the release also has to cope with a target that has
    // a discard outstanding.
    RenderTargetsGLES20::DiscardSurfaceContents(color);
    RenderTargetsGLES20::DestroySurface(color);
    // DestroySurface takes the pointer by reference and clears it.
    EXPECT_EQ(nullptr, color);
    bool warned = false;
    // Searches all captured lines, since other messages may surround the warning.
    for (const CapturedConsoleLine& line : log.Lines())
        warned |= line.text.find("RenderTexture warning: Destroying active render texture. Switching to main context.") !=
                  std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_EQ(fixture.device.ReadBackBufferColor(), RenderTargetsGLES20::PendingColorSurface());
    // Starts at -1 so that the 0 expected below can only come from GL; 0 names the default
    // framebuffer.
    GLint bound = -1;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);
    // Leaving the released target reads no part of its record (sanitized builds see it).
    RenderSurfaceBase* next = MakeTarget(16, 16);
    RenderTargetsGLES20::SetRenderTargets(1, &next, nullptr, 0, -1);
    ApplyPendingRenderTargets();
    RenderTargetsGLES20::DestroySurface(next);
}

TEST_F(RenderSurfaceMesaTest, BackBufferRecordsSurviveRelease)
{
    RenderSurfaceBase* color = fixture.device.ReadBackBufferColor();
    RenderSurfaceBase* depth = fixture.device.ReadBackBufferDepth();
    RenderTargetsGLES20::DestroySurface(color);
    RenderTargetsGLES20::DestroySurface(depth);
    // For an ordinary target DestroySurface nulls the caller's pointer. Here both pointers must
    // still match the device's records, and the colour record must still read as a back buffer.
    EXPECT_EQ(fixture.device.ReadBackBufferColor(), color);
    EXPECT_EQ(fixture.device.ReadBackBufferDepth(), depth);
    EXPECT_EQ(1, color->backBuffer);
}

// The shell's drawable: an RGBA8 colour renderbuffer and a packed depth-stencil
// one on its framebuffer, handed over as the back buffer.
TEST_F(RenderSurfaceMesaTest, TheShellsFramebufferBecomesTheBackBufferAndIsCleared)
{
    // Turns on clearing in place of discarding, which the black pixel checked below depends on.
    GetGfxCaps().clearOnDiscard = 1;
    GLuint renderbuffers[2] = {};
    GLuint framebuffer = 0;
    GL().glGenRenderbuffers(2, renderbuffers);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 16, 16);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, 16, 16);
    GL().glGenFramebuffers(1, &framebuffer);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    // The packed renderbuffer is attached twice, because core ES 2.0 has no combined depth-stencil
    // attachment point.
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    // Painted white first, so that a clear which did not happen would show as 255 in the red byte.
    GL().glClearColor(1, 1, 1, 1);
    GL().glClear(GL_COLOR_BUFFER_BIT);
    // Unbound again, so the binding query further down proves that the apply bound the shell's
    // framebuffer.
    GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);

    RenderSurfaceBase* color = CreateShellColorSurface(nullptr, 0, renderbuffers[0], 16, 16, true, 1, true);
    RenderSurfaceBase* depth = CreateShellDepthSurface(nullptr, 0, renderbuffers[1], 16, 16, true, 1, true);
    ASSERT_NE(nullptr, color);
    ASSERT_NE(nullptr, depth);
    // Registered with a null depth although the back buffer is then set with one; the shell's
    // framebuffer must be used all the same.
    RegisterShellFramebuffer(color, nullptr, framebuffer);
    SetShellBackBufferAndClear(color, depth);
    EXPECT_EQ(2, fixture.device.GetBackBufferDepthFormat());

    ApplyPendingRenderTargets(); // clears what the frame does not need
    GLint bound = 0;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(framebuffer), bound);
    const std::vector<uint8_t> pixels = ReadTarget(16, 16);
    // Red 0 with alpha 255 is the opaque clear. The white paint would give 255 in red, and an
    // untouched read buffer 0xCD in both.
    EXPECT_EQ(0, pixels[0]);
    EXPECT_EQ(255, pixels[3]);
    EXPECT_EQ(0, RenderTargetsGLES20::SurfaceRenderTextureFormat(nullptr));

    // The records go before the GL objects they refer to.
    DeleteShellSurface(color);
    DeleteShellSurface(depth);
    GL().glDeleteFramebuffers(1, &framebuffer);
    GL().glDeleteRenderbuffers(2, renderbuffers);
}

// A shell record deleted and a new one made at the same address: the new one
// gets a framebuffer of its own, not the one registered for the old record.
TEST_F(RenderSurfaceMesaTest, ADeletedShellRecordLeavesNoFramebufferBehind)
{
    GLuint renderbuffer = 0, framebuffer = 0;
    GL().glGenRenderbuffers(1, &renderbuffer);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 16, 16);
    // Only a name is needed here: the test asks which framebuffer is found for a record, not what
    // it draws.
    GL().glGenFramebuffers(1, &framebuffer);
    RenderSurfaceBase* color = CreateShellColorSurface(nullptr, 0, renderbuffer, 16, 16, true, 1, true);
    ASSERT_NE(nullptr, color);
    // Kept as an integer, because the record is freed below and only its address is compared.
    const uintptr_t address = reinterpret_cast<uintptr_t>(color);
    RegisterShellFramebuffer(color, nullptr, framebuffer);
    DeleteShellSurface(color);
    GL().glDeleteFramebuffers(1, &framebuffer);

    RenderSurfaceBase* next = CreateShellColorSurface(nullptr, 0, renderbuffer, 16, 16, true, 1, true);
    ASSERT_NE(nullptr, next);
    // Without reuse of the address the situation does not arise, so the test cleans up and reports
    // a skip instead of an empty pass.
    if (reinterpret_cast<uintptr_t>(next) != address)
    {
        DeleteShellSurface(next);
        GL().glDeleteRenderbuffers(1, &renderbuffer);
        GTEST_SKIP() << "the allocator did not reuse the record's address";
    }
    UploadRecorder recorder(fixture.context.Functions());
    SetShellBackBuffer(next, nullptr);
    // A registration left over from the old record would be found under this address, and the
    // count would be 0.
    EXPECT_EQ(1, recorder.framebuffersMade);
    DeleteShellSurface(next);
    GL().glDeleteRenderbuffers(1, &renderbuffer);
}

// The shell hands over new buffers (a resize): a framebuffer the device had
// built around the screen's records (here without its depth) is rebuilt with
// the new colour buffer instead of rendering into the old one.
TEST_F(RenderSurfaceMesaTest, NewShellBuffersReplaceTheScreensOtherFramebuffers)
{
    GLuint renderbuffers[2] = {};
    GLuint framebuffers[2] = {};
    GL().glGenRenderbuffers(2, renderbuffers);
    GL().glGenFramebuffers(2, framebuffers);
    RenderSurfaceBase* records[2] = {};
    // The first round is the initial hand-over and the second the resize. The first record stays
    // alive meanwhile, so the two cannot share an address.
    for (int i = 0; i < 2; ++i)
    {
        GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[i]);
        GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 16, 16);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[i]);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        records[i] = CreateShellColorSurface(nullptr, 0, renderbuffers[i], 16, 16, true, 1, true);
        ASSERT_NE(nullptr, records[i]);
        RegisterShellFramebuffer(records[i], nullptr, framebuffers[i]);
        SetShellBackBufferAndClear(records[i], nullptr);

        RenderSurfaceBase* back = fixture.device.ReadBackBufferColor();
        // Leaves the depth out on purpose, to make the device use a framebuffer for the colour
        // record alone.
        RenderTargetsGLES20::SetRenderTargets(1, &back, nullptr, 0, -1);
        ApplyPendingRenderTargets();
        GLint attached = 0;
        // Asks GL which renderbuffer is really attached. In the second round a stale framebuffer
        // would still name renderbuffers[0].
        GL().glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        EXPECT_EQ(GLint(renderbuffers[i]), attached) << "shell buffers " << i;
    }
    for (RenderSurfaceBase* record : records)
        DeleteShellSurface(record);
    GL().glDeleteFramebuffers(2, framebuffers);
    GL().glDeleteRenderbuffers(2, renderbuffers);
}

// The shell's hand-over says what the screen is: the first apply must not
// take whatever framebuffer happens to be bound instead.
TEST_F(RenderSurfaceMesaTest, TheShellsHandOverOutlivesTheFirstApply)
{
    GLuint renderbuffer = 0, framebuffer = 0;
    GL().glGenRenderbuffers(1, &renderbuffer);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 16, 16);
    GL().glGenFramebuffers(1, &framebuffer);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // Leaves the default framebuffer bound as the wrong answer: an apply that adopted the current
    // binding would end up with 0.
    GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    RenderSurfaceBase* color = CreateShellColorSurface(nullptr, 0, renderbuffer, 16, 16, true, 1, true);
    ASSERT_NE(nullptr, color);
    RegisterShellFramebuffer(color, nullptr, framebuffer);
    // The variant without the clear, so the binding is checked on the plain hand-over.
    SetShellBackBuffer(color, nullptr);
    RenderTargetsGLES20::MarkBackBufferForClear(false);
    ApplyPendingRenderTargets();
    GLint bound = -1;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(framebuffer), bound);
    DeleteShellSurface(color);
    GL().glDeleteFramebuffers(1, &framebuffer);
    GL().glDeleteRenderbuffers(1, &renderbuffer);
}

// Render into a texture, then sample it in a draw to the screen's target.
TEST_F(RenderSurfaceMesaTest, ATextureRenderedIntoIsSampledAndCopied)
{
    RenderSurfaceBase* target = MakeTarget(16, 16);
    RenderTargetsGLES20::SetRenderTargets(1, &target, nullptr, 0, -1);
    Clear(1.0f, 0.5f, 0.0f, 1.0f);
    const std::vector<uint8_t> rendered = ReadTarget(16, 16);
    EXPECT_EQ(255, rendered[0]);
    // 0.5 times 255 is 127.5, which may be stored as 127 or 128.
    EXPECT_NEAR(128, rendered[1], 1);

    // Sampled: a full-screen triangle pair reading the texture into another target.
    RenderSurfaceBase* screen = MakeTarget(16, 16);
    RenderTargetsGLES20::SetRenderTargets(1, &screen, nullptr, 0, -1);
    Clear(0, 0, 0, 0);
    GLuint shaders[2];
    // Swapping red and blue tells a sampled pixel from a plain copy: the orange (255, 128, 0) must
    // arrive as (0, 128, 255).
    const GLuint program = LinkFullScreenSampler("gl_FragColor = texture2D(t, uv).bgra;", shaders);
    GL().glUseProgram(program);
    const float quad[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    // With a buffer bound, GL would take the quad pointer below for an offset into that buffer.
    GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    GL().glEnableVertexAttribArray(0);
    fixture.device.BindTexture(kShaderStageFragment, 0, -1, target->textureID, 2, 0.0f);
    GL().glViewport(0, 0, 16, 16);
    GL().glDrawArrays(GL_TRIANGLES, 0, 6);
    const std::vector<uint8_t> sampled = ReadTarget(16, 16);
    EXPECT_EQ(0, sampled[0]);
    EXPECT_NEAR(128, sampled[1], 1);
    EXPECT_EQ(255, sampled[2]);
    // The attribute points at the local quad, so it is switched off before the array goes out of
    // scope.
    GL().glDisableVertexAttribArray(0);
    GL().glUseProgram(0);
    GL().glDeleteProgram(program);
    GL().glDeleteShader(shaders[0]);
    GL().glDeleteShader(shaders[1]);

    // Copied: the sampled target's lower-left 8 x 8 into the first texture.
    UploadRecorder recorder(fixture.context.Functions());
    // The source is the target set last, here the screen with its swapped colours, and the
    // destination is the texture first rendered into.
    RenderTargetsGLES20::CopyTargetIntoRenderTexture(target, 0, 0, 8, 8);
    EXPECT_EQ(1, recorder.copies);
    const std::vector<uint8_t> copied = fixture.ReadTexture(target->textureID, 16, 16);
    EXPECT_EQ(0, copied[0]);
    EXPECT_EQ(255, copied[2]);
    // Byte 1020 is the red of pixel (15, 15). It is 255 from the orange clear, where a copy
    // reaching that far would have left 0.
    EXPECT_EQ(255, copied[(15 * 16 + 15) * 4]); // outside the copy: still the clear

    RenderTargetsGLES20::DestroySurface(target);
    RenderTargetsGLES20::DestroySurface(screen);
}

TEST_F(RenderSurfaceMesaTest, ReadBackWritesOnlyImageFormatsItKnows)
{
    RenderSurfaceBase* target = MakeTarget(4, 4);
    RenderTargetsGLES20::SetRenderTargets(1, &target, nullptr, 0, -1);
    Clear(0.0f, 1.0f, 0.0f, 1.0f);
    // Two bytes a pixel make 32 bytes; the 0xAB fill shows that the refused read wrote nothing.
    std::vector<uint8_t> pixels(4 * 4 * 2, 0xAB);
    PixelBufferView image;
    PixelBufferView::Set(image, 4, 4, 8, kTexFormatRGBA4444, pixels.data());
    EXPECT_FALSE(RenderTargetsGLES20::ReadPixelsIntoImage(image, 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(0xAB, pixels[0]);
    // Into a corner of a larger image: read as RGBA and blitted in.
    TestImageBlitter blitter;
    std::vector<uint8_t> larger(8 * 8 * 4, 0);
    PixelBufferView::Set(image, 8, 8, 32, kTexFormatRGBA32, larger.data());
    EXPECT_TRUE(RenderTargetsGLES20::ReadPixelsIntoImage(image, 0, 0, 2, 2, 6, 6));
    // Pixel (6, 6) of the 8-wide image has its green at byte (6 * 8 + 6) * 4 + 1 = 217. The next
    // check looks one row earlier, at byte 185, which must stay 0.
    EXPECT_EQ(255, larger[(6 * 8 + 6) * 4 + 1]);
    EXPECT_EQ(0, larger[(5 * 8 + 6) * 4 + 1]);
    RenderTargetsGLES20::DestroySurface(target);
}

// A rectangle that runs past the image's edge is cut to it: nothing lands in
// the next row or past the image's end, whether GL packs straight into the
// image or the pixels are blitted in.
TEST_F(RenderSurfaceMesaTest, ReadBackStaysInsideTheImage)
{
    RenderSurfaceBase* target = MakeTarget(4, 4);
    RenderTargetsGLES20::SetRenderTargets(1, &target, nullptr, 0, -1);
    Clear(0.0f, 1.0f, 0.0f, 1.0f);
    TestImageBlitter blitter;
    struct Case
    {
        TextureFormat format;
        int bytesPerPixel;
        int destX, destY;
        int firstGreen, firstUntouched; // pixel indices in the 4 x 4 image, -1 none
    } cases[] = {
        {kTexFormatRGBA32, 4, 2, 0, 2, 4},   // row 0 gets columns 2-3 only
        {kTexFormatRGBA32, 4, 0, 2, 8, 0},   // rows 2-3 only
        {kTexFormatRGBA32, 4, 3, 3, 15, 14}, // one pixel in the last corner, blitted in
        {kTexFormatRGBA32, 4, -1, 0, -1, 0}, // before the image: nothing
    };
    for (const Case& c : cases)
    {
        const size_t imageBytes = size_t(4 * 4 * c.bytesPerPixel);
        // The image takes 64 bytes and another 64 follow as a guard, so a write past the last row
        // lands in memory the test owns and can inspect.
        std::vector<uint8_t> pixels(imageBytes + 64, 0);
        PixelBufferView image;
        PixelBufferView::Set(image, 4, 4, 4 * c.bytesPerPixel, c.format, pixels.data());
        // Cutting the rectangle is no failure: even the case where nothing is left to write
        // returns true.
        EXPECT_TRUE(RenderTargetsGLES20::ReadPixelsIntoImage(image, 0, 0, 4, 4, c.destX, c.destY));
        if (c.firstGreen >= 0)
        {
            EXPECT_EQ(255, pixels[size_t(c.firstGreen) * c.bytesPerPixel + 1]) << c.destX << "," << c.destY;
        }
        // In the first case an uncut row of four would start at pixel 2 and run on to pixel 5, so
        // pixel 4, the first of row 1, would turn green.
        EXPECT_EQ(0, pixels[size_t(c.firstUntouched) * c.bytesPerPixel + 1]) << c.destX << "," << c.destY;
        for (size_t i = imageBytes; i < pixels.size(); ++i)
            ASSERT_EQ(0, pixels[i]) << "past the image at " << i - imageBytes << ": " << c.destX << "," << c.destY;
    }
    RenderTargetsGLES20::DestroySurface(target);
}

// The default render-texture format follows the back buffer's bits.
TEST(RenderSurfaceScriptedTest, DefaultFormatFollowsTheBackBufferBits)
{
    struct Case
    {
        // Red, green, blue and alpha bits, in that order.
        GLint bits[4];
        bool rgb565Supported;
        int expected;
    } cases[] = {
        {{5, 6, 5, 0}, true, 4},
        {{5, 6, 5, 0}, false, 0},
        {{8, 8, 8, 8}, true, 0},
        {{4, 4, 4, 4}, false, 0},
    };
    for (const Case& c : cases)
    {
        GLScriptedDriver driver;
        driver.SetInteger(GL_RED_BITS, c.bits[0]);
        driver.SetInteger(GL_GREEN_BITS, c.bits[1]);
        driver.SetInteger(GL_BLUE_BITS, c.bits[2]);
        driver.SetInteger(GL_ALPHA_BITS, c.bits[3]);
        GfxCaps& caps = GetGfxCaps();
        caps.ResetToDefaults();
        // Wipes the whole table, so that only the two formats set below can be chosen.
        memset(caps.supportsRenderTextureFormat, 0, sizeof(caps.supportsRenderTextureFormat));
        caps.supportsRenderTextureFormat[0] = 1;
        caps.supportsRenderTextureFormat[4] = c.rgb565Supported;
        BindingTestDevice device;
        // The device is local to the loop body, so this pointer is set back to null at the end of
        // each case, before the device is destroyed.
        SetRenderThreadGfxDevice(&device);
        RegisterBackBufferSurfacesGLES20(device);
        RenderTargetsGLES20::MarkBackBufferForClear(false);
        // The back-buffer record has format 0 until the shell says otherwise:
        // the bits decide only with no pending colour surface.
        RenderSurfaceBase* none = nullptr;
        RenderTargetsGLES20::SetRenderTargets(1, &none, nullptr, 0, -1);
        EXPECT_EQ(c.expected, RenderTargetsGLES20::DefaultRenderTextureFormat()) << c.bits[0] << c.bits[1];
        SetRenderThreadGfxDevice(nullptr);
    }
    // The caps are global; resetting them keeps the last case from leaking into later tests.
    GetGfxCaps().ResetToDefaults();
}
} // namespace

namespace
{
// Global because GL calls a plain function, which has no place for a test's own data. Each call
// adds one list, so the number of calls can be checked too.
std::vector<std::vector<GLenum>> gDiscards;
void RecordDiscard(GLenum, GLsizei count, const GLenum* attachments)
{
    // Copies the names, as the caller's array need not outlive the call.
    gDiscards.emplace_back(attachments, attachments + count);
}

// Contents declared unneeded are discarded when rendering leaves the target:
// colour alone, depth with its stencil, or both; the screen's default
// framebuffer names its buffers differently.
TEST_F(RenderSurfaceMesaTest, DiscardedContentsAreDroppedWhenTheTargetIsLeft)
{
    GetGfxCaps().hasDiscardFramebuffer = 1;
    GlesExtensionTable table{};
    // The table stores untyped pointers, so RecordDiscard must keep the exact signature of the GL
    // discard call.
    table.entries[kGlesDiscardFramebuffer] = reinterpret_cast<void*>(&RecordDiscard);
    // The new table lives on this test's stack, so the old pointer is put back at the end.
    GlesExtensionTable* previous = gActiveGlesExtensionTable;
    gActiveGlesExtensionTable = &table;

    const std::vector<GLenum> kColor = {GL_COLOR_ATTACHMENT0};
    const std::vector<GLenum> kDepth = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const std::vector<GLenum> kBoth = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const std::vector<GLenum> kScreenBoth = {GL_COLOR_EXT, GL_DEPTH_EXT, GL_STENCIL_EXT};
    struct Case
    {
        bool color, depth, toScreen;
        std::vector<GLenum> expected;
    } cases[] = {
        {true, false, false, kColor},
        {false, true, false, kDepth},
        {true, true, false, kBoth},
        {true, true, true, kScreenBoth},
        {false, false, false, {}},
    };
    RenderSurfaceBase* other = MakeTarget(16, 16);
    for (const Case& c : cases)
    {
        RenderSurfaceBase* color = MakeTarget(16, 16);
        RenderSurfaceBase* depth = MakeDepth(16, 16);
        RenderTargetsGLES20::SetRenderTargets(1, &color, depth, 0, -1);
        ApplyPendingRenderTargets();
        if (c.color)
            RenderTargetsGLES20::DiscardSurfaceContents(color);
        if (c.depth)
            RenderTargetsGLES20::DiscardSurfaceContents(depth);
        // Emptied just before the switch, so discards from the setup or from the previous case do
        // not count.
        gDiscards.clear();
        if (c.toScreen)
        {
            // A new frame made the screen pending while the target is still bound.
            GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
            RenderTargetsGLES20::MarkBackBufferForClear(false);
        }
        // Setting the next target is enough to trigger the discard: the checks follow with no
        // apply in between, unlike the mip-map build, which waits for one.
        RenderTargetsGLES20::SetRenderTargets(1, &other, nullptr, 0, -1);
        if (c.expected.empty())
            EXPECT_TRUE(gDiscards.empty());
        else
        {
            // An ASSERT, since the next line reads the first entry.
            ASSERT_EQ(1u, gDiscards.size()) << c.color << c.depth << c.toScreen;
            EXPECT_EQ(c.expected, gDiscards[0]) << c.color << c.depth << c.toScreen;
        }
        RenderTargetsGLES20::DestroySurface(color);
        RenderTargetsGLES20::DestroySurface(depth);
    }
    RenderTargetsGLES20::DestroySurface(other);
    gActiveGlesExtensionTable = previous;
}
} // namespace

// A display rebuilt after its records were deleted may get a record at the
// same address: it must not find the old display's framebuffer.
TEST_F(RenderSurfaceMesaTest, ADeletedShellRecordLeavesNoPendingTargetOrFramebufferBehind)
{
    GLuint renderbuffers[2] = {};
    GL().glGenRenderbuffers(2, renderbuffers);
    for (GLuint renderbuffer : renderbuffers)
    {
        GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 16, 16);
    }
    // Made without a renderbuffer: the depth record only serves as half of the pair the
    // framebuffer is registered under.
    RenderSurfaceBase* depth = CreateShellDepthSurface(nullptr, 0, 0, 16, 16, true, 1, true);
    RenderSurfaceBase* color = CreateShellColorSurface(nullptr, 0, renderbuffers[0], 16, 16, true, 1, true);
    ASSERT_NE(nullptr, color);
    // Not a framebuffer GL has made; it is only compared as a number and never bound by this test.
    const GLuint oldFramebuffer = 1234;
    RegisterShellFramebuffer(color, depth, oldFramebuffer);
    // Makes the record the pending target, so deleting it has to clear that reference as well as
    // the registration.
    RenderTargetsGLES20::SetRenderTargets(1, &color, depth, 0, -1);
    // Only the address is compared after the record is freed.
    const uintptr_t colorAddress = reinterpret_cast<uintptr_t>(color);
    DeleteShellSurface(color);
    EXPECT_NE(reinterpret_cast<uintptr_t>(RenderTargetsGLES20::PendingColorSurface()), colorAddress)
        << "the pending target falls back to the back buffer";

    RenderSurfaceBase* again = CreateShellColorSurface(nullptr, 0, renderbuffers[1], 16, 16, true, 1, true);
    RenderTargetSetGLES20 set{};
    set.colors[0] = static_cast<RenderSurfaceGLES20*>(again);
    // The depth record is still the registered one. If the colour address is reused, the pair
    // matches the old registration exactly, and only the deletion can have removed it.
    set.depth = static_cast<RenderSurfaceGLES20*>(depth);
    set.count = 1;
    set.face = -1;
    // When the allocator picks another address this part is left out; the check on the pending
    // target has already run by then.
    if (reinterpret_cast<uintptr_t>(again) == colorAddress)
    {
        EXPECT_NE(oldFramebuffer, RenderTargetsGLES20::FramebufferForTargets(set));
    }
    DeleteShellSurface(again);
    DeleteShellSurface(depth);
    GL().glDeleteRenderbuffers(2, renderbuffers);
}
