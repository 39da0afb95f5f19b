// The displays' OpenGL ES surfaces on Mesa: what a recreation rebuilds (a
// rebuilt object has a newly generated GL name), what a frame's end does to
// the framebuffers, the pixels a present shows, and the display contexts.
#include "Classes/DisplayManager.h"
#include "Classes/GlesHelper.h"
#include "Classes/QortaAppController.h"
#include "Classes/ShellRegistrations.h"
#include "Classes/tests/StandInGfxDevices.h"
#include "Classes/SystemVersionFlags.h"
#include "platform/gpu/EAGLContext.h"
#include "platform/gpu/EAGLLayer.h"
#include "platform/ios/DeviceApplicationHost.h"
#include "platform/ios/DeviceAssert.h"
#include "platform/ios/DeviceNotificationCenter.h"
#include "platform/ios/DeviceScreen.h"
#include "platform/ios/DeviceSystem.h"
#include "platform/ios/DeviceTouch.h"
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/tests/GlesSurfaceTestSupport.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/ios/IosRegistrations.h"
#include "runtime/player/PlayerRegistrations.h"
#include "runtime/render/RenderRegistrations.h"
#include "runtime/serialize/tests/SettingsTestSupport.h"
#include "runtime/settings/PlayerSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
// The GL names generated since the last clear, by kind: a field whose name
// is among them was built again (a driver may hand a deleted name out again,
// so comparing names alone would miss a rebuild).
struct Generated
{
    // Each vector holds names in creation order, duplicates included, because the hooks below only
    // append. Its size is therefore the number of objects made since the last Clear.
    std::vector<GLuint> renderbuffers, framebuffers, textures;
    void Clear() { *this = Generated{}; }
};
Generated s_Generated;
// A copy of the real function table, taken in SetUp before the hooks go in. The hooks call through
// it, since calling through the active table would bring them back to themselves.
GLFunctions s_Forward;

// The real call runs first because it fills `names`. The values are then copied to the list, so
// the caller gets exactly what the driver gave.
void GenRenderbuffers(GLsizei n, GLuint* names)
{
    s_Forward.glGenRenderbuffers(n, names);
    s_Generated.renderbuffers.insert(s_Generated.renderbuffers.end(), names, names + n);
}
void GenFramebuffers(GLsizei n, GLuint* names)
{
    s_Forward.glGenFramebuffers(n, names);
    s_Generated.framebuffers.insert(s_Generated.framebuffers.end(), names, names + n);
}
void GenTextures(GLsizei n, GLuint* names)
{
    s_Forward.glGenTextures(n, names);
    s_Generated.textures.insert(s_Generated.textures.end(), names, names + n);
}

// Name 0 means "no object" in OpenGL ES, so it never counts as built. A surface field that is
// still 0 gives false here even when other objects were generated.
bool In(const std::vector<GLuint>& names, GLuint name)
{
    return name != 0 && std::find(names.begin(), names.end(), name) != names.end();
}

// One discard or invalidate call. Both hooks append to the same list, so the order of the entries
// is the order of the calls, whichever function was used.
struct RecordedDiscard
{
    GLenum target;
    std::vector<GLenum> attachments;
};
std::vector<RecordedDiscard> s_Discards;
void (*s_RealDiscard)(unsigned, int, const unsigned*) = nullptr;
void (*s_RealInvalidate)(unsigned, int, const unsigned*) = nullptr;
// Copies the attachments, because the pointer belongs to the caller and may not outlive the call,
// and then forwards to the driver when there is a function to forward to.
void RecordDiscard(unsigned target, int count, const unsigned* attachments)
{
    s_Discards.push_back({target, std::vector<GLenum>(attachments, attachments + count)});
    if (s_RealDiscard)
        s_RealDiscard(target, count, attachments);
}
void RecordInvalidate(unsigned target, int count, const unsigned* attachments)
{
    s_Discards.push_back({target, std::vector<GLenum>(attachments, attachments + count)});
    s_RealInvalidate(target, count, attachments);
}

// Table tests call TearDown and SetUp again for each row, so the two must undo each other
// completely and be repeatable within one test object. State outside the object, such as slots,
// statics and the system version, is reset by hand for the same reason.
class DisplaySurfaceTest : public testing::Test, protected SettingsRegistryTest
{
protected:
    void SetUp() override
    {
        // The class has to be registered before CreateByClassID can make the settings object from
        // its class ID.
        SetUpRegistry({PlayerSettings::RegisterClass});
        m_Player = static_cast<PlayerSettings*>(
            Object::CreateByClassID(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
        // Rows that pass 32-bit colour and 24-bit depth in their parameters thus agree with the
        // player settings.
        m_Player->m_Use32BitDisplayBuffer = true;
        m_Player->m_Use24BitDepthBuffer = true;
        SetGlobalManagerSlot(kPlayerSettingsSlot, m_Player);
        ResetShellStateForTests();
        RegisterStandInGfxDevices();
        // Failed device assertions are collected as "file:line message" instead of going to the
        // usual handler, which is kept so that TearDown can put it back.
        m_PreviousHandler = SetDeviceAssertionHandler([this](const char* file, int line, const std::string& message) {
            m_Assertions.push_back(std::string(file) + ":" + std::to_string(line) + " " + message);
        });
        DeviceApplicationHost::SetDelegate(&m_Controller);
        // The flags are derived from the version string, so the string has to be set first. The
        // context test repeats this pair for each version it tries.
        DeviceSystem::SetSystemVersion("8.1");
        SetSystemVersionFlags();
        m_Surfaces.emplace();
        RegisterDisplaySurfacesGLES20();
        // Without a context there is no GL table to record through; the
        // cases then skip or fail in Start.
        if (m_Surfaces->context.IsOpen())
        {
            // The recording table starts as a full copy, so all functions but the three generators
            // below still go straight to the driver.
            s_Forward = *gGLFunctions;
            m_Recording = s_Forward;
            m_Recording.glGenRenderbuffers = &GenRenderbuffers;
            m_Recording.glGenFramebuffers = &GenFramebuffers;
            m_Recording.glGenTextures = &GenTextures;
            SetActiveGLFunctions(&m_Recording);
        }
        // These lists are statics and outlive a test object, so entries from an earlier test or
        // table row would otherwise be counted in this one.
        s_Generated.Clear();
        s_Discards.clear();
    }
    void TearDown() override
    {
        // The displays go first, while the GL context and the active function table they were
        // built with are still in place.
        DisplayManager::ResetForTests();
        // The active table is a member of this object. Putting the static copy back before
        // anything else is released keeps GL() from pointing into a fixture that is about to end.
        if (m_Surfaces->context.IsOpen())
            SetActiveGLFunctions(&s_Forward);
        m_Surfaces.reset();
        ResetGlesHelperForTests();
        DeviceApplicationHost::SetDelegate(nullptr);
        SetDeviceAssertionHandler(m_PreviousHandler);
        ResetShellStateForTests();
        DeviceScreen::Reset();
        DeviceNotificationCenter::Reset();
        DeviceSystem::SetSystemVersion("");
        SetSystemVersionFlags();
        // The slots are process-wide. Emptying them for each back end, and the registered ones
        // below, keeps one test's lambdas from being called in the next.
        for (int backEnd = 0; backEnd < kSurfaceBackEndCount; ++backEnd)
            GetDisplaySurfaceSlots(SurfaceBackEnd(backEnd)) = {};
        Registered<ScreenSlots>() = {};
        Registered<ShellInterfaceSlots>() = {};
        Registered<DisplayListSlots>() = {};
        Registered<GLExtensionSlots>() = {};
        Registered<CameraRenderDriverSlots>() = {};
        // The slot is emptied before the object it points to is destroyed, and the registry that
        // made the object is torn down after that.
        SetGlobalManagerSlot(kPlayerSettingsSlot, nullptr);
        DestroyObjectNoChecks(m_Player);
        TearDownRegistry();
        UnregisterGfxDevices();
    }

    // The shell selects the API, the manager registers the screens and the
    // main display makes its view on a main screen of that size.
    bool Start(int api, float width, float height, float scale)
    {
        if (!m_Surfaces->context.IsOpen())
            return false;
        m_Player->m_TargetIOSGraphics = api;
        // The size is in points. 32 by 24 at scale 2 gives a drawable of 64 by 48 pixels, which is
        // where those numbers in the tests come from.
        DeviceScreen::Main().SetBounds(width, height, scale);
        m_Controller.SelectRenderingAPI();
        Registered<ShellInterfaceSlots>().SelectedRenderingApi = &QortaSelectedRenderingAPI;
        if (QortaSelectedRenderingAPI() != api)
            return false;
        DisplayManager::Initialize();
        Main()->createView(true, false);
        // The capabilities are forced rather than read from the driver, so the expected results
        // don't depend on the Mesa build. Multisampling is on for API 3 and off for API 2, and a
        // test that needs something else overrides it after Start and before recreateSurface.
        GlesCapabilities& caps = GetGlesCapabilities();
        caps.discardAvailable = true;
        caps.packedDepthStencilAvailable = true;
        caps.multisamplingAvailable = api == 3;
        ShellGLExtensions& ext = GetShellGLExtensions();
        // The driver's functions are saved before the recorders replace them. Where there is no
        // discard function, the invalidate function, which takes the same arguments, does its
        // work.
        s_RealDiscard = ext.discardFramebufferEXT ? ext.discardFramebufferEXT : ext.invalidateFramebuffer;
        s_RealInvalidate = ext.invalidateFramebuffer;
        ext.discardFramebufferEXT = &RecordDiscard;
        ext.invalidateFramebuffer = &RecordInvalidate;
        return true;
    }

    DisplayConnection* Main() { return DisplayManager::Instance()->mainDisplay(); }
    QortaDisplaySurfaceGLES* Surface() { return Main()->surfaceGLES(); }

    // A width and height of -1 ask for the drawable's size. The defaults are 32-bit colour, 24-bit
    // depth and no texture cache, so a test row names just what it changes.
    static RenderingSurfaceParams Params(int samples, int width, int height, bool color32 = true, bool depth24 = true,
                                         bool textureCache = false)
    {
        return RenderingSurfaceParams{samples, width, height, int8_t(color32), int8_t(depth24), int8_t(textureCache)};
    }

    // Attachment of the bound framebuffer in the surface's context.
    GLint Attached(GLuint framebuffer, GLenum attachment)
    {
        EAGLContextScope scope(Surface()->context);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Starts at 0, so an attachment point with nothing on it reads as 0. The depth format test
        // relies on this for its rows without stencil.
        GLint name = 0;
        GL().glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                   &name);
        return name;
    }

    // Owned by the fixture: made in SetUp and destroyed in TearDown. The global manager slot holds
    // the same pointer in between.
    PlayerSettings* m_Player = nullptr;
    QortaAppController m_Controller;
    std::vector<std::string> m_Assertions;
    DeviceAssertionHandler m_PreviousHandler;
    // Optional so that TearDown can close the context and SetUp can open a new one within the same
    // test object.
    std::optional<GlesSurfaceFixture> m_Surfaces;
    // The active GL table points at this member between SetUp and TearDown, so it must stay where
    // it is for that time.
    GLFunctions m_Recording{};
};

// Each row makes a surface with `first`, forgets the names generated so far and recreates it with
// `second`. What is generated after that is what the change needed.
TEST_F(DisplaySurfaceTest, ARecreationRebuildsWhatItsChangesNeed)
{
    struct Case
    {
        const char* name;
        int api;
        RenderingSurfaceParams first, second;
        // Which parts the second call must build again. `drawable` is false in all the rows,
        // because none of them changes the view's size; the next test does that.
        bool drawable, target, depth;
        // The values expected after the second call. For example, 4 samples asked for on API 2
        // stay 0, as Start leaves multisampling off there, while on API 3 they become 4.
        int renderWidth, samples;
    };
    const Case cases[] = {
        {"nothing changed", 2, Params(0, -1, -1), Params(0, -1, -1), false, false, false, 64, 0},
        {"width 0 is the drawable's", 2, Params(0, -1, -1), Params(0, 0, 0), false, false, false, 64, 0},
        {"only 24-bit depth", 2, Params(0, -1, -1), Params(0, -1, -1, true, false), false, false, true, 64, 0},
        {"only 32-bit colour is recorded", 2, Params(0, -1, -1), Params(0, -1, -1, false), false, false, false, 64, 0},
        {"only the texture cache", 2, Params(0, -1, -1), Params(0, -1, -1, true, true, true), false, true, true, 64, 0},
        {"a render size", 2, Params(0, -1, -1), Params(0, 32, 24), false, true, true, 32, 0},
        {"back to the drawable's size", 2, Params(0, 32, 24), Params(0, -1, -1), false, true, true, 64, 0},
        {"samples without multisampling", 2, Params(0, -1, -1), Params(4, -1, -1), false, false, false, 64, 0},
        {"only the samples", 3, Params(0, -1, -1), Params(4, -1, -1), false, true, true, 64, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once and will run TearDown once more at the end, so
        // each row first tears down and then sets up to keep the two balanced.
        TearDown();
        SetUp();
        QORTA_REQUIRE_GL_OR_SKIP(Start(c.api, 32.0f, 24.0f, 2.0f), "no OpenGL ES " << c.api << " context");
        Main()->recreateSurface(c.first);
        QortaDisplaySurfaceGLES* s = Surface();
        ASSERT_NE(s->drawableFramebuffer, 0u);
        ASSERT_NE(s->depthRenderbuffer, 0u);
        // Drops the names from the first creation. Without this, everything the surface holds
        // would look rebuilt.
        s_Generated.Clear();
        Main()->recreateSurface(c.second);

        EXPECT_EQ(c.drawable, In(s_Generated.framebuffers, s->drawableFramebuffer));
        const bool targetBuilt = In(s_Generated.framebuffers, s->renderFramebuffer) ||
                                 In(s_Generated.framebuffers, s->msaaFramebuffer);
        // Going back to the drawable's size removes the separate target, so no framebuffer name
        // can show the change. That row has both framebuffers at 0, the drawable untouched and
        // exactly one new renderbuffer, the depth buffer. In rows with `target` false the second
        // half is false, so a newly built target fails the check.
        EXPECT_EQ(c.target, targetBuilt || (c.target && s->renderFramebuffer == 0 && s->msaaFramebuffer == 0 &&
                                            !In(s_Generated.framebuffers, s->drawableFramebuffer) &&
                                            s_Generated.renderbuffers.size() == 1));
        EXPECT_EQ(c.depth, In(s_Generated.renderbuffers, s->depthRenderbuffer));
        EXPECT_EQ(c.renderWidth, int(s->renderWidth));
        EXPECT_EQ(64u, s->drawableWidth);
        EXPECT_EQ(48u, s->drawableHeight);
        EXPECT_EQ(c.samples, s->sampleCount);
        // In the 32-bit colour row this flag turns false with the second call, while the format
        // checked below is still GL_RGBA8_OES.
        EXPECT_EQ(c.second.use32BitColor, s->use32BitColor);
        // The drawable keeps its colour format until it is built again.
        if (!c.drawable)
        {
            EXPECT_EQ(uint32_t(c.first.use32BitColor ? GL_RGBA8_OES : GL_RGB565), s->colorFormat);
        }

        // Whatever the engine renders into has the depth buffer.
        const GLuint target = s->msaaFramebuffer     ? s->msaaFramebuffer
                              : s->renderFramebuffer ? s->renderFramebuffer
                                                     : s->drawableFramebuffer;
        EXPECT_EQ(GLint(s->depthRenderbuffer), Attached(target, GL_DEPTH_ATTACHMENT));
        EXPECT_EQ(s->engineColorBuffer != nullptr, c.api == 2) << "only the OpenGL ES 2.0 device makes handles";
        EXPECT_EQ(s->engineDepthBuffer != nullptr, c.api == 2);
    }
}

TEST_F(DisplaySurfaceTest, AChangedDrawableSizeRebuildsEverything)
{
    QORTA_REQUIRE_GL_OR_SKIP(Start(2, 32.0f, 24.0f, 2.0f), "no OpenGL ES 2.0 context");
    Main()->recreateSurface(Params(0, -1, -1));
    // The parameters of both calls are the same, so the view's frame is the sole cause of the
    // rebuild. 24 by 32 points at scale 2 give 48 by 64 pixels.
    Main()->view()->SetFrame(0, 0, 24.0f, 32.0f);
    s_Generated.Clear();
    Main()->recreateSurface(Params(0, -1, -1));
    QortaDisplaySurfaceGLES* s = Surface();
    EXPECT_TRUE(In(s_Generated.framebuffers, s->drawableFramebuffer));
    EXPECT_TRUE(In(s_Generated.renderbuffers, s->drawableRenderbuffer));
    EXPECT_TRUE(In(s_Generated.renderbuffers, s->depthRenderbuffer));
    EXPECT_EQ(48u, s->drawableWidth);
    // With -1 as the size, the render height follows the new drawable: 32 points times 2.
    EXPECT_EQ(64u, s->renderHeight);
}

TEST_F(DisplaySurfaceTest, TheTextureCacheAloneGivesATargetWithDepthAndHandles)
{
    QORTA_REQUIRE_GL_OR_SKIP(Start(2, 32.0f, 24.0f, 2.0f), "no OpenGL ES 2.0 context");
    Main()->recreateSurface(Params(0, -1, -1));
    QortaDisplaySurfaceGLES* s = Surface();
    // Without a separate target the engine renders straight into the drawable, and there is no
    // second pair of handles for the system's buffers.
    EXPECT_EQ(s->systemColorBuffer, nullptr);
    // The size is still the drawable's, so it is the cache flag alone that brings in the separate
    // target.
    Main()->recreateSurface(Params(0, -1, -1, true, true, true));
    ASSERT_NE(s->renderFramebuffer, 0u) << "no texture cache here: an ordinary render texture";
    EXPECT_EQ(s->textureCache, nullptr);
    EXPECT_EQ(GLint(s->depthRenderbuffer), Attached(s->renderFramebuffer, GL_DEPTH_ATTACHMENT));
    {
        EAGLContextScope scope(s->context);
        GL().glBindFramebuffer(GL_FRAMEBUFFER, s->renderFramebuffer);
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), GL().glCheckFramebufferStatus(GL_FRAMEBUFFER));
    }
    ASSERT_NE(s->engineColorBuffer, nullptr);
    // The engine knows the texture by its own ID, and the map turns that ID into the GL name. If a
    // rebuild left the map behind, the engine would draw with the wrong texture.
    EXPECT_EQ(intptr_t(s->renderTexture), TextureIdMap::Find(s->engineColorBuffer->textureID));
    EXPECT_NE(s->systemColorBuffer, nullptr);
    EXPECT_NE(s->systemDepthBuffer, nullptr);
}

// Stencil comes only with the packed format. In the last row packed depth and stencil is
// available, but the 16-bit format has no stencil part, so the stencil point must be empty.
TEST_F(DisplaySurfaceTest, TheDepthFormatFollowsTheFlagAndPackedDepthStencil)
{
    struct Case
    {
        bool depth24, packed;
        GLenum format;
        bool stencil;
    };
    const Case cases[] = {
        {true, true, GL_DEPTH24_STENCIL8_OES, true},
        {true, false, GL_DEPTH_COMPONENT24_OES, false},
        {false, true, GL_DEPTH_COMPONENT16, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.depth24) + " " + std::to_string(c.packed));
        TearDown();
        SetUp();
        QORTA_REQUIRE_GL_OR_SKIP(Start(2, 32.0f, 24.0f, 2.0f), "no OpenGL ES 2.0 context");
        // Has to come after Start, which sets this to true, and before recreateSurface, which
        // picks the format.
        GetGlesCapabilities().packedDepthStencilAvailable = c.packed;
        Main()->recreateSurface(Params(0, -1, -1, true, c.depth24));
        QortaDisplaySurfaceGLES* s = Surface();
        EXPECT_EQ(uint32_t(c.format), s->depthFormat);
        EXPECT_EQ(GLint(s->depthRenderbuffer), Attached(s->drawableFramebuffer, GL_DEPTH_ATTACHMENT));
        EXPECT_EQ(c.stencil ? GLint(s->depthRenderbuffer) : 0, Attached(s->drawableFramebuffer, GL_STENCIL_ATTACHMENT));
    }
}

TEST_F(DisplaySurfaceTest, AtTheDrawablesSizeADeviceFrameIsPresentedPixelForPixel)
{
    QORTA_REQUIRE_GL_OR_SKIP(Start(2, 32.0f, 24.0f, 2.0f), "no OpenGL ES 2.0 context");
    // Capturing starts before the surface is made, so GL errors printed while it is created or
    // presented both end up in the text searched below.
    testing::internal::CaptureStdout();
    Main()->recreateSurface(Params(4, -1, -1));
    QortaDisplaySurfaceGLES* s = Surface();
    EXPECT_EQ(0, s->sampleCount) << "no multisampling on OpenGL ES 2.0 without the APPLE extension";
    EXPECT_EQ(0u, s->msaaFramebuffer);
    EXPECT_EQ(0u, s->renderFramebuffer);
    EXPECT_EQ(s->systemColorBuffer, nullptr);
    EXPECT_EQ(s->systemDepthBuffer, nullptr);

    {
        EAGLContextScope scope(s->context);
        // Makes the frame's target current before the clear. Here that is the drawable's own
        // framebuffer, as there is no separate one.
        DisplayManager::Instance()->prepareRendering();
        const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        m_Surfaces->device.ClearTargets(7, colour, 1.0f, 0);
    }
    s_Discards.clear();
    EAGLContext* outside = GetCurrentEAGLContext();
    // Keeping the pixels is a switch for all contexts, so it is on just around the present that is
    // examined.
    EAGLContext::SetKeepsPresentedPixels(true);
    DisplayManager::Instance()->present();
    EAGLContext::SetKeepsPresentedPixels(false);
    EXPECT_EQ(outside, GetCurrentEAGLContext()) << "the scopes put the caller's context back";
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, output.find("OpenGLES error")) << output;

    ASSERT_EQ(1, s->context->PresentCount());
    const std::vector<uint8_t>& pixels = s->context->PresentedPixels();
    // Four bytes a pixel: 64 * 48 * 4 = 12288. The loop steps by 4 and compares whole pixels, so a
    // single wrong one is reported by its index.
    ASSERT_EQ(size_t(64 * 48 * 4), pixels.size());
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        const std::vector<uint8_t> pixel(pixels.begin() + i, pixels.begin() + i + 4);
        ASSERT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), pixel) << "pixel " << i / 4;
    }
    ASSERT_EQ(1u, s_Discards.size());
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER), s_Discards[0].target);
    // Colour is missing from the list on purpose: the drawable's colour is what the present shows,
    // so only depth and stencil may be dropped.
    EXPECT_EQ((std::vector<GLenum>{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}), s_Discards[0].attachments);
}

// The lambdas put in the slots capture nothing, so they report through these statics. Each test
// that uses them resets them first, 0 and -1 standing for "no blit seen".
int s_BlitTexture = 0;
GLint s_BlitFramebuffer = -1;
std::vector<std::vector<int>> s_WindowRects;

TEST_F(DisplaySurfaceTest, AtAnotherSizeTheRenderTextureIsDrawnOverTheDrawable)
{
    QORTA_REQUIRE_GL_OR_SKIP(Start(2, 32.0f, 24.0f, 2.0f), "no OpenGL ES 2.0 context");
    s_BlitTexture = 0;
    s_BlitFramebuffer = -1;
    s_WindowRects.clear();
    Registered<ScreenSlots>().SetCameraWindowRect = [](int x, int y, int w, int h) { s_WindowRects.push_back({x, y, w, h}); };
    Registered<ScreenSlots>().BlitWithCopyMaterial = [](int textureID, int, int) {
        s_BlitTexture = textureID;
        // Reads the binding at the moment of the blit, as present may bind something else before
        // it returns.
        GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s_BlitFramebuffer);
    };
    Main()->recreateSurface(Params(0, 32, 24));
    QortaDisplaySurfaceGLES* s = Surface();
    ASSERT_NE(s->renderTexture, 0u);
    ASSERT_NE(s->engineColorBuffer, nullptr);
    const int renderTextureID = s->engineColorBuffer->textureID;
    EXPECT_EQ(intptr_t(s->renderTexture), TextureIdMap::Find(renderTextureID));
    // The engine's handles have the render size and the system's the drawable's, 32 against 64, so
    // a mix-up of the two pairs shows here.
    EXPECT_EQ(32, s->engineColorBuffer->width);
    EXPECT_EQ(64, s->systemColorBuffer->width);

    {
        EAGLContextScope scope(s->context);
        DisplayManager::Instance()->prepareRendering();
        const float colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        m_Surfaces->device.ClearTargets(7, colour, 1.0f, 0);
        // Read before the present, because the present discards this framebuffer and its contents
        // are undefined from then on.
        const std::vector<uint8_t> pixels = m_Surfaces->ReadTexture(renderTextureID, 32, 24);
        EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4));
    }
    DisplayManager::Instance()->present();
    EXPECT_EQ(uint32_t(TextureIdMap::Find(s_BlitTexture)), s->renderTexture);
    EXPECT_EQ(GLint(s->drawableFramebuffer), s_BlitFramebuffer) << "the system pair is bound for the blit";
    // The window is set to the whole drawable for the blit and then back to the render size, so
    // that the next frame's camera doesn't keep the 64 by 48 rectangle.
    EXPECT_EQ((std::vector<std::vector<int>>{{0, 0, 64, 48}, {0, 0, 32, 24}}), s_WindowRects);
    ASSERT_EQ(2u, s_Discards.size()) << "the render framebuffer whole, the drawable's depth and stencil";
    EXPECT_EQ(3u, s_Discards[0].attachments.size());
    EXPECT_EQ(2u, s_Discards[1].attachments.size());
}

struct ScreenshotCapture
{
    GLint framebuffer;
    std::vector<uint8_t> firstPixel;
    // True when the blit had already run at the time of the capture, judged by the blit lambda
    // having stored a texture ID.
    bool afterBlit;
};
bool s_ScreenshotPending = false;
std::vector<ScreenshotCapture> s_Captures;

// A script's screenshot request at the end of the frame: captured from the
// frame's colour target at the engine's render size (the render framebuffer,
// or the drawable's), before the scaling blit, only on a surface that allows
// it and only while a request waits.
TEST_F(DisplaySurfaceTest, APendingScreenshotIsCapturedFromTheFramesTargetBeforeTheBlit)
{
    struct Case
    {
        const char* name;
        int width, height; // -1: the drawable's size
        bool enabled;
        bool pending;
        bool captured;
        // Chooses which framebuffer must be bound during the capture. At the drawable's size there
        // is no render framebuffer, so it has to be the drawable's.
        bool fromRenderFramebuffer;
    };
    const Case cases[] = {
        {"scaled", 32, 24, true, true, true, true},
        {"at the drawable's size", -1, -1, true, true, true, false},
        {"no request", 32, 24, true, false, false, false},
        {"screenshots not enabled", 32, 24, false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QORTA_REQUIRE_GL_OR_SKIP(Start(2, 32.0f, 24.0f, 2.0f), "no OpenGL ES 2.0 context");
        s_BlitTexture = 0;
        s_Captures.clear();
        s_ScreenshotPending = c.pending;
        Registered<ScreenSlots>().BlitWithCopyMaterial = [](int textureID, int, int) { s_BlitTexture = textureID; };
        Registered<ScreenshotSlots>().IsScreenshotPending = [] { return s_ScreenshotPending; };
        // Stands for the engine's capture. It looks at whatever framebuffer is bound and reads its
        // first pixel, so present must have bound the right target before calling it.
        Registered<ScreenshotSlots>().CapturePendingScreenshot = [] {
            ScreenshotCapture capture{-1, std::vector<uint8_t>(4), s_BlitTexture != 0};
            GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &capture.framebuffer);
            GL().glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, capture.firstPixel.data());
            s_Captures.push_back(capture);
            // Ends the request, as a real capture would. The second present below then finds
            // nothing pending.
            s_ScreenshotPending = false;
        };
        Main()->recreateSurface(Params(0, c.width, c.height));
        QortaDisplaySurfaceGLES* s = Surface();
        // Set after the surface has been recreated and before the frame, as it is a property of
        // the surface and is not part of the parameters.
        s->screenshotEnabled = c.enabled;
        {
            EAGLContextScope scope(s->context);
            DisplayManager::Instance()->prepareRendering();
            const float colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
            m_Surfaces->device.ClearTargets(7, colour, 1.0f, 0);
        }
        DisplayManager::Instance()->present();
        // Presents twice for one request, so a capture that repeats would give two entries. With
        // screenshots disabled the request stays pending through both presents and still nothing
        // may be captured.
        DisplayManager::Instance()->present();
        // TearDown doesn't empty these slots, so it is done here, before the assertion below can
        // leave the test.
        Registered<ScreenshotSlots>() = {};

        ASSERT_EQ(c.captured ? 1u : 0u, s_Captures.size()) << "one capture a request";
        if (!c.captured)
            continue;
        EXPECT_EQ(GLint(c.fromRenderFramebuffer ? s->renderFramebuffer : s->drawableFramebuffer),
                  s_Captures[0].framebuffer);
        EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), s_Captures[0].firstPixel) << "the frame's pixels";
        EXPECT_FALSE(s_Captures[0].afterBlit);
    }
}

// Makes a program that paints white wherever its triangles cover. It needs a current context, and
// the caller deletes the program.
GLuint CompileProgram()
{
    const char* vertexText = "attribute vec2 p; void main(){ gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fragmentText = "precision mediump float; void main(){ gl_FragColor = vec4(1.0); }";
    GLuint shaders[2] = {GL().glCreateShader(GL_VERTEX_SHADER), GL().glCreateShader(GL_FRAGMENT_SHADER)};
    GL().glShaderSource(shaders[0], 1, &vertexText, nullptr);
    GL().glShaderSource(shaders[1], 1, &fragmentText, nullptr);
    const GLuint program = GL().glCreateProgram();
    for (GLuint shader : shaders)
    {
        GL().glCompileShader(shader);
        GL().glAttachShader(program, shader);
    }
    // A bound location takes effect at the next link, so this must come before glLinkProgram. The
    // test can then use attribute 0 without asking for its location.
    GL().glBindAttribLocation(program, 0, "p");
    GL().glLinkProgram(program);
    return program;
}

TEST_F(DisplaySurfaceTest, MultisampledRenderingResolvesIntoTheRenderTexture)
{
    QORTA_REQUIRE_GL_OR_SKIP(Start(3, 568.0f, 320.0f, 2.0f), "no OpenGL ES 3.0 context");
    testing::internal::CaptureStdout();
    // The screen gives a drawable of 1136 by 640, so 640 by 360 with 4 samples needs all three
    // framebuffers: multisampled, resolved and drawable.
    Main()->recreateSurface(Params(4, 640, 360));
    QortaDisplaySurfaceGLES* s = Surface();
    ASSERT_EQ(1136u, s->drawableWidth);
    ASSERT_NE(s->msaaFramebuffer, 0u);
    ASSERT_NE(s->renderFramebuffer, 0u);
    {
        EAGLContextScope scope(s->context);
        for (GLuint framebuffer : {s->msaaFramebuffer, s->renderFramebuffer, s->drawableFramebuffer})
        {
            GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), GL().glCheckFramebufferStatus(GL_FRAMEBUFFER));
        }
        for (GLuint renderbuffer : {s->msaaRenderbuffer, s->depthRenderbuffer})
        {
            GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            GLint samples = 0;
            GL().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
            // A driver may give more samples than asked for, never fewer, so this is a lower
            // bound. Colour and depth are both checked, as a framebuffer is complete only if their
            // sample counts match.
            EXPECT_GE(samples, 4);
        }
        // A triangle over half the target: its slanted edge has partly covered pixels.
        GL().glBindFramebuffer(GL_FRAMEBUFFER, s->msaaFramebuffer);
        GL().glViewport(0, 0, 640, 360);
        GL().glClearColor(0, 0, 0, 1);
        GL().glClear(GL_COLOR_BUFFER_BIT);
        const GLuint program = CompileProgram();
        GL().glUseProgram(program);
        // The lower left half of the target: bottom left, bottom right and top left corner, with
        // the slanted edge running between the last two.
        const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
        // With no buffer bound, the pointer below is taken as an address in client memory. With
        // one bound, it would be read as an offset into that buffer.
        GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL().glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
        GL().glEnableVertexAttribArray(0);
        GL().glDrawArrays(GL_TRIANGLES, 0, 3);
        GL().glDisableVertexAttribArray(0);
        GL().glUseProgram(0);
        GL().glDeleteProgram(program);
    }
    // The drawing above is done, so the four entries checked at the end all come from the present.
    s_Discards.clear();
    DisplayManager::Instance()->present();

    EAGLContextScope scope(s->context);
    GLuint reader = 0;
    // A framebuffer of the test's own, single-sampled, reads the render texture directly:
    // glReadPixels can't read from a multisampled framebuffer.
    GL().glGenFramebuffers(1, &reader);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, reader);
    GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->renderTexture, 0);
    std::vector<uint8_t> pixels(640 * 360 * 4);
    GL().glReadPixels(0, 0, 640, 360, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    GL().glDeleteFramebuffers(1, &reader);
    int mixed = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        mixed += pixels[i] != 0 && pixels[i] != 255 ? 1 : 0;
    EXPECT_GT(mixed, 100) << "resolved edge pixels";
    EXPECT_EQ(255, pixels[0]) << "inside the triangle";
    // Rows are read from the bottom up, so the first pixel is the bottom left one and the last, at
    // byte 921600 - 4, the top right one.
    EXPECT_EQ(0, pixels[pixels.size() - 4]) << "outside it";

    const std::vector<GLenum> depthStencil{GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const std::vector<GLenum> all{GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    // The order matters. Depth and stencil can go before the resolve, but the multisampled colour
    // is needed until it is done, so it appears first in the second entry. The render framebuffer
    // follows whole, and the drawable loses all but its colour.
    ASSERT_EQ(4u, s_Discards.size());
    EXPECT_EQ(GLenum(GL_READ_FRAMEBUFFER), s_Discards[0].target);
    EXPECT_EQ(depthStencil, s_Discards[0].attachments) << "before the resolve";
    EXPECT_EQ(GLenum(GL_READ_FRAMEBUFFER), s_Discards[1].target);
    EXPECT_EQ(all, s_Discards[1].attachments);
    EXPECT_EQ(GLenum(GL_FRAMEBUFFER), s_Discards[2].target);
    EXPECT_EQ(all, s_Discards[2].attachments);
    EXPECT_EQ(depthStencil, s_Discards[3].attachments);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, output.find("OpenGLES error")) << output;
}

int s_AppleResolves = 0;
std::vector<int> s_AppleStorageSamples;

TEST_F(DisplaySurfaceTest, OpenGLES2ResolvesThroughTheAppleExtensionNeverTheBlit)
{
    QORTA_REQUIRE_GL_OR_SKIP(Start(2, 32.0f, 24.0f, 2.0f), "no OpenGL ES 2.0 context");
    s_AppleResolves = 0;
    s_AppleStorageSamples.clear();
    // Start has turned multisampling off for API 2, so without this the 4 samples would be refused
    // and no resolve would happen.
    GetGlesCapabilities().multisamplingAvailable = true;
    ShellGLExtensions& ext = GetShellGLExtensions();
    // Notes the sample count and allocates nothing, so the framebuffers are not usable for
    // drawing. The test follows which functions are called and looks at no pixels.
    ext.renderbufferStorageMultisampleAPPLE = [](unsigned, int samples, unsigned, int, int) {
        s_AppleStorageSamples.push_back(samples);
    };
    ext.resolveMultisampleFramebufferAPPLE = [] { ++s_AppleResolves; };
    ext.blitFramebuffer = [](int, int, int, int, int, int, int, int, unsigned, unsigned) {
        FAIL() << "blit on ES 2.0";
    };
    ext.renderbufferStorageMultisample = [](unsigned, int, unsigned, int, int) { FAIL() << "core storage on ES 2.0"; };
    testing::internal::CaptureStdout();
    Main()->recreateSurface(Params(4, -1, -1));
    Main()->present();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(4, Surface()->sampleCount);
    EXPECT_EQ((std::vector<int>{4, 4}), s_AppleStorageSamples) << "colour and depth";
    EXPECT_EQ(1, s_AppleResolves);
}

TEST_F(DisplaySurfaceTest, InitRenderingReadsTheExtensionsOnOpenGLES2Only)
{
    struct Case
    {
        int api;
        const char* extensions;
        // In the order discard, multisampling, packed depth and stencil. The second row names the
        // first and the last extension and so expects true, false, true.
        GlesCapabilities expected;
    };
    const Case cases[] = {
        {2, "", {false, false, false}},
        {2, "GL_EXT_discard_framebuffer GL_OES_packed_depth_stencil", {true, false, true}},
        {2, "GL_APPLE_framebuffer_multisample", {false, true, false}},
        {3, "", {true, true, true}},
    };
    // Static so that the lambda below, which captures nothing, can read the current row's text.
    static const char* s_Extensions = "";
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        QORTA_REQUIRE_GL_OR_SKIP(Start(c.api, 32.0f, 24.0f, 2.0f), "no OpenGL ES " << c.api << " context");
        s_Extensions = c.extensions;
        Registered<GLExtensionSlots>().HasGLExtensionString = [](const char* name) {
            return strstr(s_Extensions, name) != nullptr;
        };
        // Clears what Start forced, so that the values compared below come from InitRenderingGLES
        // alone.
        GetGlesCapabilities() = {};
        InitRenderingGLES();
        const GlesCapabilities& caps = GetGlesCapabilities();
        EXPECT_EQ(c.expected.discardAvailable, caps.discardAvailable) << c.extensions;
        EXPECT_EQ(c.expected.multisamplingAvailable, caps.multisamplingAvailable) << c.extensions;
        EXPECT_EQ(c.expected.packedDepthStencilAvailable, caps.packedDepthStencilAvailable) << c.extensions;
    }
}

// Start isn't used here, as no display is needed: the contexts are created directly, and an open
// GL context is all the test asks for.
TEST_F(DisplaySurfaceTest, DisplayContextsFollowTheShareContextOrTheSystemAndTheLimit)
{
    QORTA_REQUIRE_GL_OR_SKIP(m_Surfaces->context.IsOpen(), "no OpenGL ES context");
    struct Case
    {
        const char* version;
        int limit;
        bool refuse3, refuse2;
        // The highest API that the system version, the limit and the refusals leave, where a limit
        // of -1 sets none. For example, 8.1 without a limit gives 3, falls to 2 when 3 is refused,
        // and gives no context when both are.
        int expected; // 0: none
    };
    const Case cases[] = {
        {"8.1", -1, false, false, 3}, {"8.1", 2, false, false, 2}, {"6.1", -1, false, false, 2},
        {"8.1", -1, true, false, 2},  {"8.1", -1, true, true, 0},  {"8.1", 1, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.version) + " limit " + std::to_string(c.limit));
        DeviceSystem::SetSystemVersion(c.version);
        SetSystemVersionFlags();
        m_Player->m_TargetIOSGraphics = c.limit;
        EAGLContext::SetCreationRefused(kEAGLRenderingAPIOpenGLES3, c.refuse3);
        EAGLContext::SetCreationRefused(kEAGLRenderingAPIOpenGLES2, c.refuse2);
        // The caller owns the context that comes back, so it is released at the end of each row.
        std::unique_ptr<EAGLContext> context(CreateDisplayEAGLContext(nullptr));
        EXPECT_EQ(c.expected, context ? int(context->GetAPI()) : 0);
    }
    // The refusals are process-wide, and the last of them would also apply to the contexts created
    // below and in later tests.
    EAGLContext::SetCreationRefused(kEAGLRenderingAPIOpenGLES3, false);
    EAGLContext::SetCreationRefused(kEAGLRenderingAPIOpenGLES2, false);

    std::unique_ptr<EAGLContext> share = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(share, nullptr);
    // The last row left a limit of 1, under which no context is made. With -1 on 8.1 a context
    // without a share would get API 3, so API 2 below can only come from the share context.
    m_Player->m_TargetIOSGraphics = -1;
    std::unique_ptr<EAGLContext> shared(CreateDisplayEAGLContext(share.get()));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(kEAGLRenderingAPIOpenGLES2, shared->GetAPI()) << "the share context's API, not the newest";
    EXPECT_EQ(share->GetSharegroup(), shared->GetSharegroup());

    // Scopes nest and restore, also when the context is already current.
    EAGLContext* outer = GetCurrentEAGLContext();
    {
        EAGLContextScope first(share.get());
        EXPECT_EQ(share.get(), GetCurrentEAGLContext());
        {
            EAGLContextScope second(shared.get());
            EXPECT_EQ(shared.get(), GetCurrentEAGLContext());
            // Entering the context that is already current must not upset the nesting: this scope
            // ends first and leaves `shared` current, and then the outer one goes back to `share`.
            EAGLContextScope same(shared.get());
        }
        EXPECT_EQ(share.get(), GetCurrentEAGLContext());
    }
    EXPECT_EQ(outer, GetCurrentEAGLContext());
}
} // namespace
