// The OpenGL ES 3.0 render surfaces and framebuffer cache on Mesa: one
// checked framebuffer per surface combination, purging, depth and stencil
// attachment, discards invalidated at the next bind, draw-buffer lists with
// gaps, multisampled, float and cube targets, and the shell's display
// framebuffer as the default one.
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/gfx/gles/GLCountingProxy.h"
#include "runtime/gfx/gles/GLScriptedDriver.h"
#include "runtime/gfx/gles/RenderSurfaceGLES30.h"
#include "runtime/gfx/tests/Gles30TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Builds a cache key from a list of colour surfaces, in list order. The list must fit into
// key.colors, as nothing here checks its length.
FramebufferKeyGLES30 Key(std::initializer_list<RenderSurfaceGLES30*> colors, RenderSurfaceGLES30* depth, int face = -1)
{
    FramebufferKeyGLES30 key;
    // A null entry is stored and counted like any other, so {nullptr, &b} gives colorCount 2 with
    // b in slot 1. The test with a gap in its colours depends on this.
    for (RenderSurfaceGLES30* color : colors)
        key.colors[key.colorCount++] = color;
    key.depth = depth;
    key.face = face;
    return key;
}

class RenderSurfaceGLES30Test : public Gles30Fixture
{
protected:
    void TearDown() override
    {
        // The cache is destroyed while everything the base fixture set up is still there. Left to
        // the member's own destructor, it would go only after the base TearDown.
        cache.reset();
        Gles30Fixture::TearDown();
    }
    RenderTexture2DGLES30 MakeColor(int textureID, uint32_t format = GL_RGBA8)
    {
        return RenderTexture2DGLES30(textureID, format, 16, 16, false);
    }
    // Asks about the framebuffer bound at the moment, so the caller must bind the right one first.
    // If the query raises a GL error, value stays -1, which equals no attachment type.
    GLint Attached(GLenum attachment, GLenum what)
    {
        GLint value = -1;
        GL().glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &value);
        return value;
    }

    // Held by pointer so that TearDown can end its life early.
    std::unique_ptr<FramebufferCacheGLES30> cache = std::make_unique<FramebufferCacheGLES30>();
};

TEST_F(RenderSurfaceGLES30Test, EachCombinationGetsOneCompleteFramebuffer)
{
    RenderTexture2DGLES30 a(1, GL_RGBA8, 16, 16, false), b(2, GL_RGBA8, 16, 16, false);
    RenderBufferGLES30 d(GL_DEPTH24_STENCIL8, 16, 16, 1, 0);
    LogCapture log;
    GLCountingProxy proxy(context.Functions());
    FramebufferGLES30* abd = cache->GetFramebuffer(Key({&a, &b}, &d));
    EXPECT_EQ(abd, cache->GetFramebuffer(Key({&a, &b}, &d)));
    // The same surfaces in another order are another key, because the slot decides which colour
    // attachment a surface gets.
    FramebufferGLES30* bad = cache->GetFramebuffer(Key({&b, &a}, &d));
    EXPECT_NE(abd, bad);
    // Three lookups with two distinct keys: two framebuffers are generated, and each is checked
    // for completeness once, when it is made. The repeated lookup costs neither call.
    EXPECT_EQ(2, proxy.Calls(kGLFunction_glGenFramebuffers));
    EXPECT_EQ(2, proxy.Calls(kGLFunction_glCheckFramebufferStatus));
    EXPECT_TRUE(log.Messages().empty());

    // A key of count 1 never looks past colour surface 0.
    FramebufferKeyGLES30 stale = Key({&a, &b}, &d), cleared = Key({&a}, &d);
    // Slot 1 still holds &b, and only the count drops from 2 to 1. With neither key less than the
    // other, an ordered container treats them as the same key.
    stale.colorCount = 1;
    FramebufferKeyLess less;
    EXPECT_FALSE(less(stale, cleared));
    EXPECT_FALSE(less(cleared, stale));
    EXPECT_EQ(cache->GetFramebuffer(stale), cache->GetFramebuffer(cleared));

    // Releasing a surface deletes the framebuffers that hold it, and no other.
    FramebufferGLES30* bOnly = cache->GetFramebuffer(Key({&b}, nullptr));
    // At this point the cache holds four records: {a, b} and {b, a} with d, {a} with d, and {b}
    // alone. Three of them contain a, so the purge deletes three and leaves one. The reset keeps
    // earlier calls out of that count.
    proxy.ResetCounts();
    cache->PurgeSurface(&a);
    EXPECT_EQ(3, proxy.Calls(kGLFunction_glDeleteFramebuffers));
    EXPECT_EQ(1u, cache->FramebufferCount());
    EXPECT_EQ(bOnly, cache->GetFramebuffer(Key({&b}, nullptr)));
}

TEST_F(RenderSurfaceGLES30Test, DepthSurfacesWithStencilAttachToBothPoints)
{
    struct Case
    {
        bool texture;
        uint32_t format;
        bool stencil;
    };
    // The packed format has stencil bits and the plain depth format has none. Each is tried as a
    // texture and as a renderbuffer, since the two are attached through different GL calls.
    const Case cases[] = {
        {false, GL_DEPTH24_STENCIL8, true},
        {false, GL_DEPTH_COMPONENT24, false},
        {true, GL_DEPTH24_STENCIL8, true},
        {true, GL_DEPTH_COMPONENT24, false},
    };
    RenderTexture2DGLES30 color(3, GL_RGBA8, 16, 16, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.texture ? "texture " : "renderbuffer ") << std::hex << c.format);
        std::unique_ptr<RenderSurfaceGLES30> depth;
        if (c.texture)
            depth = std::make_unique<RenderTexture2DGLES30>(4, c.format, 16, 16, false);
        else
            depth = std::make_unique<RenderBufferGLES30>(c.format, 16, 16, 1, 0);
        LogCapture log;
        FramebufferGLES30* framebuffer = cache->GetFramebuffer(Key({&color}, depth.get()));
        // An incomplete framebuffer would be logged when it is made, so an empty log stands for a
        // complete one.
        EXPECT_TRUE(log.Messages().empty());
        GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->name);
        const GLint type = c.texture ? GL_TEXTURE : GL_RENDERBUFFER;
        EXPECT_EQ(type, Attached(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE));
        // With a packed format the stencil point must hold the same kind of object as the depth
        // point. With GL_DEPTH_COMPONENT24 it must stay empty, which GL reports as GL_NONE.
        EXPECT_EQ(c.stencil ? type : GL_NONE, Attached(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE));
        GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The key holds the surface's raw address, and depth dies at the end of this round. A
        // record left behind could match a surface that the next round allocates at the same
        // address.
        cache->PurgeSurface(depth.get());
    }
}

TEST_F(RenderSurfaceGLES30Test, DiscardsAreInvalidatedAtTheNextBindOnly)
{
    RenderTexture2DGLES30 a(5, GL_RGBA8, 16, 16, false);
    RenderBufferGLES30 d(GL_DEPTH24_STENCIL8, 16, 16, 1, 0);
    DummyRenderSurfaceGLES30 dummyColor(16, 16), dummyDepth(16, 16);
    FramebufferGLES30* target = cache->GetFramebuffer(Key({&a}, &d));
    // The second argument gives the record GL name 0, the window's own framebuffer, so none is
    // generated for it.
    FramebufferGLES30* window = cache->GetFramebuffer(Key({&a}, &dummyDepth), 0);

    // Installed after both records exist, so that only the binds below are recorded.
    Gles30CallRecorder recorder(context.Functions());
    a.flags |= RenderSurfaceGLES30::kDiscardPending;
    d.flags |= RenderSurfaceGLES30::kDiscardPending;
    BindFramebufferGLES30(*target);
    // The first bind used up both flags, so this one must add no list. That is why three binds
    // give only two entries in the expected result.
    BindFramebufferGLES30(*target);
    a.flags |= RenderSurfaceGLES30::kDiscardPending;
    dummyDepth.flags |= RenderSurfaceGLES30::kDiscardPending;
    BindFramebufferGLES30(*window);
    // The single flag on d yields both the depth and the stencil point, because its format is
    // packed. For framebuffer 0, OpenGL ES wants GL_COLOR instead of GL_COLOR_ATTACHMENT0, hence
    // the different name in the second list.
    const std::vector<std::vector<GLenum>> expected = {
        {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT},
        {GL_COLOR},
    };
    EXPECT_EQ(expected, recorder.invalidated);
    // A bind clears the flag of each real surface it invalidates. Otherwise the next bind would
    // throw away what had been drawn since.
    EXPECT_EQ(0u, a.flags | d.flags);
    EXPECT_NE(0u, dummyDepth.flags) << "a dummy is never invalidated";
    GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Dummies are attached nowhere.
    GLCountingProxy proxy(context.Functions());
    LogCapture incomplete; // nothing attached: incomplete, and said so
    cache->GetFramebuffer(Key({&dummyColor}, &dummyDepth));
    // The proxy was set up after the other framebuffers were built, so a sum of zero speaks for
    // the lookup just above alone.
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glFramebufferTexture2D) + proxy.Calls(kGLFunction_glFramebufferRenderbuffer));
    cache->PurgeSurface(&dummyDepth); // the window record's name 0 is deleted by nobody
}

TEST_F(RenderSurfaceGLES30Test, ForgetAllDeletesNothing)
{
    RenderTexture2DGLES30 a(6, GL_RGBA8, 16, 16, false);
    cache->GetFramebuffer(Key({&a}, nullptr));
    cache->GetTemporaryFramebuffer(GL_RGBA8, GL_DEPTH24_STENCIL8, 16, 16);
    // The temporary framebuffer needs one renderbuffer for its colour format and one for its depth
    // format, which makes two. The surface a is a texture and adds none.
    EXPECT_EQ(2u, cache->SharedRenderBufferCount());
    GLCountingProxy proxy(context.Functions());
    // Both lists are emptied without a GL delete call, unlike PurgeSurface, which deletes the
    // names it drops.
    cache->ForgetAll();
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glDeleteFramebuffers));
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glDeleteRenderbuffers));
    EXPECT_EQ(0u, cache->FramebufferCount());
    EXPECT_EQ(0u, cache->SharedRenderBufferCount());
}

// Needs no GL context: a scripted function table answers the calls, so each status can be produced
// at will.
TEST(RenderSurfaceGLES30ScriptedTest, IncompleteFramebuffersAreLoggedByStatusName)
{
    struct Case
    {
        GLenum status;
        const char* message;
    };
    // The multisample status has no name of its own in the log and must fall back to "unknown
    // error".
    const Case cases[] = {
        {GL_FRAMEBUFFER_UNSUPPORTED, "Framebuffer is not complete: UNSUPPORTED"},
        {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "Framebuffer is not complete: unknown error"},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "Framebuffer is not complete: INCOMPLETE_ATTACHMENT"},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS, "Framebuffer is not complete: INCOMPLETE_DIMENSIONS"},
    };
    // Static because the lambda below has to convert to a plain function pointer, which a lambda
    // with captures can't do.
    static GLenum status = 0;
    for (const Case& c : cases)
    {
        GLScriptedDriver driver;
        // A copy, so that replacing one entry leaves the driver's own table as it was.
        GLFunctions table = driver.GetTable();
        status = c.status;
        table.glCheckFramebufferStatus = [](GLenum) { return status; };
        // Must come before the surface and the cache are made, so that their GL calls reach the
        // scripted table.
        SetActiveGLFunctions(&table);
        RenderBufferGLES30 color(GL_RGBA8, 4, 4, 1, 0);
        FramebufferCacheGLES30 cache;
        LogCapture log;
        cache.GetFramebuffer(Key({&color}, nullptr));
        const std::vector<std::string> messages = log.Messages();
        ASSERT_EQ(1u, messages.size());
        EXPECT_NE(std::string::npos, messages[0].find(c.message)) << messages[0];
        EXPECT_EQ(1u, cache.FramebufferCount()) << "kept and used all the same";
        cache.Clear();
        SetActiveGLFunctions(const_cast<GLFunctions*>(&driver.GetTable()));
    }
}

TEST_F(RenderSurfaceGLES30Test, MultisampledFloatAndCubeTargetsDrawAndReadBack)
{
    // Four samples, resolved into a temporary framebuffer.
    RenderBufferGLES30 multisampled(GL_RGBA8, 16, 16, 4, 0);
    GLint samples = 0;
    // The query reads whichever renderbuffer is bound, so it counts on the surface's constructor
    // having left its own bound.
    GL().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    EXPECT_EQ(4, samples);
    BindFramebufferGLES30(*cache->GetFramebuffer(Key({&multisampled}, nullptr)));
    GL().glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    GL().glClear(GL_COLOR_BUFFER_BIT);
    FramebufferGLES30* resolve = cache->GetTemporaryFramebuffer(GL_RGBA8, 0, 16, 16);
    // Only the draw binding moves. The multisampled framebuffer stays bound for reading and so
    // becomes the source of the blit, which averages its samples.
    GL().glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve->name);
    GL().glBlitFramebuffer(0, 0, 16, 16, 0, 0, 16, 16, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binds the resolved framebuffer for reading too. glReadPixels raises an error on a
    // multisampled one.
    BindFramebufferGLES30(*resolve);
    uint8_t pixel[4] = {};
    GL().glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(0, pixel[0]);
    EXPECT_EQ(255, pixel[1]);

    // A float target keeps values outside 0..1.
    RenderTexture2DGLES30 floats(7, GL_RGBA16F, 16, 16, false);
    BindFramebufferGLES30(*cache->GetFramebuffer(Key({&floats}, nullptr)));
    // A normalised 8-bit target would clamp 2.0 to 1 and -1.0 to 0. The three colour values are
    // exact in half floats, so they can be compared without a tolerance.
    GL().glClearColor(0.25f, 2.0f, -1.0f, 1.0f);
    GL().glClear(GL_COLOR_BUFFER_BIT);
    float value[4] = {};
    GL().glReadPixels(3, 3, 1, 1, GL_RGBA, GL_FLOAT, value);
    EXPECT_FLOAT_EQ(0.25f, value[0]);
    EXPECT_FLOAT_EQ(2.0f, value[1]);
    EXPECT_FLOAT_EQ(-1.0f, value[2]);

    // A cube face drawn through the cache, sampled back from that face only.
    RenderTextureCubeGLES30 cube(8, GL_RGBA8, 16, 16);
    // Faces count in GL order from POSITIVE_X: 0 is +X, 1 is -X, 2 is +Y and 3 is -Y. The check
    // below therefore looks for the colour in NEGATIVE_Y and for its absence in POSITIVE_X.
    BindFramebufferGLES30(*cache->GetFramebuffer(Key({&cube}, nullptr, 3)));
    GL().glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    GL().glClear(GL_COLOR_BUFFER_BIT);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint cubeName = GLuint(TextureIdMap::Find(8));
    EXPECT_EQ(255, ReadColor(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, cubeName, 16, 16)[0]);
    EXPECT_EQ(0, ReadColor(GL_TEXTURE_CUBE_MAP_POSITIVE_X, cubeName, 16, 16)[0]);
    EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError());
    // The surfaces are locals and die before TearDown frees the cache, so the cache drops its
    // records of them first.
    cache->Clear();
}

TEST_F(RenderSurfaceGLES30Test, ACubeTextureGoesWithItsSurface)
{
    auto cube = std::make_unique<RenderTextureCubeGLES30>(9, GL_RGBA8, 8, 8);
    // Looked up before the surface goes, since afterwards the map no longer knows id 9 and the GL
    // name could not be tested.
    const GLuint name = GLuint(TextureIdMap::Find(9));
    ASSERT_NE(0u, name);
    cube.reset();
    EXPECT_EQ(1, device.freed);
    EXPECT_EQ(0, TextureIdMap::Find(9));
    EXPECT_FALSE(GL().glIsTexture(name));
}

// Entry i of a draw-buffer list must name attachment i or none.
TEST_F(RenderSurfaceGLES30Test, AGapInTheColorSurfacesDrawsToTheLaterOnes)
{
    RenderTexture2DGLES30 b(10, GL_RGBA8, 16, 16, false);
    BindFramebufferGLES30(*cache->GetFramebuffer(Key({nullptr, &b}, nullptr)));
    // A list closed up to hold just b would put GL_COLOR_ATTACHMENT1 at entry 0, and glDrawBuffers
    // would answer with GL_INVALID_OPERATION. The gap has to stay as GL_NONE.
    EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError());
    GLint first = -1, second = -1;
    GL().glGetIntegerv(GL_DRAW_BUFFER0, &first);
    GL().glGetIntegerv(GL_DRAW_BUFFER1, &second);
    EXPECT_EQ(GL_NONE, first);
    EXPECT_EQ(GL_COLOR_ATTACHMENT1, second);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(RenderSurfaceGLES30Test, TheShellsFramebufferBecomesTheDefaultOne)
{
    SetCurrentGfxDevice(QORTA_NEW(GfxDeviceNull, kMemGfxDevice)());
    GLuint renderbuffers[2] = {}, shellFramebuffer = 0;
    // The test plays the shell here: it makes the renderbuffers and the framebuffer with plain GL
    // calls, outside the cache.
    GL().glGenRenderbuffers(2, renderbuffers);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 32, 24);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    GL().glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 32, 24);
    GL().glGenFramebuffers(1, &shellFramebuffer);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, shellFramebuffer);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);

    RenderSurfaceBase* colorDummy = CreateBackBufferColorDummyGLES30();
    RenderSurfaceBase* depthDummy = CreateBackBufferDepthDummyGLES30();
    EXPECT_EQ(1, colorDummy->backBuffer);
    EXPECT_EQ(1, colorDummy->colorSurface);
    EXPECT_EQ(0, depthDummy->colorSurface);

    // Starts counting after the shell's own objects exist, so the zero expected below means that
    // its names were taken over and nothing new was generated.
    GLCountingProxy proxy(context.Functions());
    RenderSurfaceBase* color =
        CreateDisplayColorSurfaceGLES30(nullptr, 0, renderbuffers[0], 32, 24, true, 1, true);
    RenderSurfaceBase* depth =
        CreateDisplayDepthSurfaceGLES30(nullptr, 0, renderbuffers[1], 32, 24, true, 1, true);
    // The call above names no GL format, yet the surface has to report the one its renderbuffer
    // was given.
    EXPECT_EQ(uint32_t(GL_DEPTH24_STENCIL8), RenderSurfaceGLES30::FromHandle(depth)->internalFormat);
    // Registering ties the shell's framebuffer to this pair of surfaces. It must precede the next
    // call, which would otherwise find no record for the pair.
    RegisterDisplayFramebufferGLES30(*cache, color, depth, shellFramebuffer);
    SetAndBindDefaultFramebufferGLES30(*cache, color, depth);
    EXPECT_EQ(0, proxy.Calls(kGLFunction_glGenFramebuffers) + proxy.Calls(kGLFunction_glGenRenderbuffers));
    ASSERT_NE(nullptr, GetDefaultFramebufferGLES30());
    EXPECT_EQ(shellFramebuffer, GetDefaultFramebufferGLES30()->name);
    GLint bound = 0;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(shellFramebuffer), bound);
    // The dummies were never passed in. Setting the default framebuffer has to give them the
    // display's size, 32 by 24.
    EXPECT_EQ(32, colorDummy->width);
    EXPECT_EQ(24, depthDummy->height);

    GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
    cache->PurgeSurface(RenderSurfaceGLES30::FromHandle(color));
    // The default framebuffer was the record just purged, so the pointer to it must be cleared and
    // not left dangling.
    EXPECT_EQ(nullptr, GetDefaultFramebufferGLES30());
    // Destroyed only after the purge, when the cache has no record left that holds the colour
    // surface. Each of the two calls deletes one renderbuffer.
    DestroyDisplayColorSurfaceGLES30(color);
    DestroyDisplayDepthSurfaceGLES30(depth);
    EXPECT_EQ(2, proxy.Calls(kGLFunction_glDeleteRenderbuffers));
    SetCurrentGfxDevice(nullptr);
}
} // namespace
