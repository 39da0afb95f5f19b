// The OpenGL ES 2.0 set-up against scripted driver answers: vendor rules,
// limits and extension combinations that Mesa cannot show.
#include "runtime/device/DeviceRegistrations.h"
#include "runtime/gfx/GLExtensionString.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/GfxRegistrations.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/GLScriptedDriver.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace
{
// Feeds made-up driver strings, limits, entry points and device facts to the OpenGL ES set-up,
// then checks the capability record it fills and the text it prints. The fixture installs hooks
// that read static variables, and a case scripts the driver and those variables before the set-up
// runs. The table-driven test resets everything between cases, so their order does not matter. The
// last test does the opposite: it runs three set-ups over one record without a reset, to show that
// nothing stale survives.
const GLenum kMaxDrawBuffersNV = 0x8824;
// The list a driver gives unless a case replaces it. It names no multisampling, sRGB, float or
// draw-buffer extension, so a case that needs one adds it through WithBase.
const char kBaseExtensions[] = "GL_OES_depth24 GL_OES_packed_depth_stencil GL_OES_depth_texture";

class GLESCapsScriptedTest : public ::testing::Test
{
protected:
    // Entry points the scripted driver exports; every other lookup fails.
    static inline std::set<std::string> s_Exported;
    // The address returned is only a non-null marker that makes a lookup succeed. It points at the
    // set, not at a function, so an entry resolved here must not be called.
    static void* Resolve(const char* name) { return s_Exported.count(name) ? reinterpret_cast<void*>(&s_Exported) : nullptr; }
    // Static, like the other scripted values, because the hooks are plain functions with no
    // fixture pointer to read from.
    static inline int s_MemoryMB = 1024;
    static int Memory() { return s_MemoryMB; }
    static inline int s_Generation = 0;
    static inline const char* s_SystemVersion = nullptr;

    // Installs the hooks once per test. They read the static variables at call time, so a case can
    // change the values afterwards without installing anything again. The variables are not reset
    // here: a test relies on the TearDown before it for a clean start.
    void SetUp() override
    {
        SetGLEntryPointResolver(Resolve);
        SetGfxCapsMemoryQuery(Memory);
        ShellDeviceIdentitySlots identity{};
        identity.DeviceGeneration = [] { return s_Generation; };
        identity.SystemVersion = [] { return s_SystemVersion; };
        Registered<ShellDeviceIdentitySlots>() = identity;
    }
    // Puts back the scripted values as well as the hooks, since both are process-wide and would
    // otherwise reach the next test.
    void TearDown() override
    {
        Reset();
        SetGLEntryPointResolver(nullptr);
        SetGfxCapsMemoryQuery(nullptr);
        Registered<ShellDeviceIdentitySlots>() = {};
    }
    // Clears what a set-up leaves behind (record, extension tables, extension slots) together with
    // the scripted values. It leaves the hooks in place, so Run can call it between cases of one
    // test.
    static void Reset()
    {
        ResetGlesCapsState();
        ResetGlesExtensionTables();
        Registered<GLExtensionSlots>() = {}; // as in a fresh process: no set-up has run yet
        s_Exported.clear();
        s_MemoryMB = 1024;
        s_Generation = 0;
        s_SystemVersion = nullptr;
    }

    // One row of the table: script changes the driver's answers or the fixture's static values
    // before the set-up, and check sees the finished record and the captured output.
    struct Case
    {
        const char* name;
        std::function<void(GLScriptedDriver&)> script;
        std::function<void(const GfxCaps&, const std::string& printed)> check;
    };

    // Each case starts from a fresh record and a driver with plain answers.
    void Run(const Case& c)
    {
        SCOPED_TRACE(c.name);
        // Has to come before the script: a reset after it would wipe the exported names, memory
        // size and device facts that the script puts in the static variables.
        Reset();
        GLScriptedDriver driver;
        driver.SetString(GL_RENDERER, "Scripted GPU");
        driver.SetString(GL_VENDOR, "Scripted Vendor");
        driver.SetString(GL_VERSION, "OpenGL ES 2.0 build7");
        driver.SetString(GL_EXTENSIONS, kBaseExtensions);
        driver.SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 8);
        driver.SetInteger(GL_MAX_TEXTURE_SIZE, 4096);
        // Runs after the plain answers so that it can override them, and before the set-up, which
        // reads them. A script may also write to the record itself to see whether the set-up
        // leaves a field alone.
        c.script(driver);
        testing::internal::CaptureStdout();
        InitGles20Caps(GetGfxCaps());
        // The capture ends while the arguments are evaluated, before check's body starts, so
        // failure messages from check still reach the real output.
        c.check(GetGfxCaps(), testing::internal::GetCapturedStdout());
    }
};

// The blank keeps the last base name and the first added one apart as separate words, as in a
// driver's own list. Several names can be passed in one string.
std::string WithBase(const char* more) { return std::string(kBaseExtensions) + " " + more; }

// Every row goes through Run with its own driver. Most rows change one or two answers from the
// plain ones, so the first row shows the values the others depart from.
TEST_F(GLESCapsScriptedTest, DriverAnswersGiveTheseCapabilities)
{
    const Case cases[] = {
        {"driver strings and the printed lines",
         [](GLScriptedDriver&) {},
         [](const GfxCaps& caps, const std::string& printed) {
             EXPECT_EQ("Scripted GPU", caps.rendererName);
             EXPECT_EQ("OpenGL ES 2.0 build7", caps.reportedVersion);
             // What follows the version number and one blank: "OpenGL ES 2.0 build7" gives
             // "build7". The rows below show that text ending right after the number gives "n/a".
             EXPECT_EQ("build7", caps.driverVersion);
             // Compared whole, so the padding after the labels, the order of the lines and the
             // newline after the extension list are all fixed by this row.
             EXPECT_EQ("Renderer: Scripted GPU\nVendor:   Scripted Vendor\nVersion:  OpenGL ES 2.0 build7\n" +
                           std::string(kBaseExtensions) + "\n",
                       printed);
             EXPECT_EQ(1, caps.isPowerVR); // forced whatever the renderer says
             EXPECT_EQ(0, caps.isAdreno);
             EXPECT_EQ(1, caps.clientMemoryVertices);
             EXPECT_EQ(1, caps.clientMemoryIndices);
             EXPECT_EQ(0, caps.uploadStallWorkaround);
             EXPECT_EQ(1, caps.hasDepthStencilTextures);
             EXPECT_EQ(1, caps.hasDepthStencilRenderTextures);
             EXPECT_EQ(1, caps.hasDepth24);
             // The base list has no multisampling extension, so the sample limit stays 0, while
             // samplesLimitQuery still holds its default of 0x8D57.
             EXPECT_EQ(0, caps.hasMultisampling);
             EXPECT_EQ(0, caps.maxSamples);
             EXPECT_EQ(0x8D57u, caps.samplesLimitQuery);
             EXPECT_EQ(1, caps.npotLevel);
         }},
        {"version without a driver build", [](GLScriptedDriver& d) { d.SetString(GL_VERSION, "OpenGL ES 2.0"); },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ("n/a", caps.driverVersion); }},
        {"second word ESx passes", [](GLScriptedDriver& d) { d.SetString(GL_VERSION, "OpenGL ESx 2.0 b7"); },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ("b7", caps.driverVersion); }},
        {"number with no blank after it", [](GLScriptedDriver& d) { d.SetString(GL_VERSION, "OpenGL ESx 2.0"); },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ("n/a", caps.driverVersion); }},
        {"null strings",
         [](GLScriptedDriver& d) {
             // A null string is replaced by "<unknown>" in the record and in the printed lines.
             // That text does not parse as a version, so the driver version falls back to "n/a".
             d.SetString(GL_RENDERER, nullptr);
             d.SetString(GL_VENDOR, nullptr);
             d.SetString(GL_VERSION, nullptr);
         },
         [](const GfxCaps& caps, const std::string& printed) {
             EXPECT_EQ("<unknown>", caps.rendererName);
             EXPECT_EQ("<unknown>", caps.vendorName);
             EXPECT_EQ("<unknown>", caps.versionText);
             EXPECT_EQ("n/a", caps.driverVersion);
             // Position 0 checks only the start of the output, because the extension list is
             // printed after these three lines.
             EXPECT_EQ(0u, printed.find("Renderer: <unknown>\nVendor:   <unknown>\nVersion:  <unknown>\n"));
         }},
        {"Adreno on OpenGL ES 2 without cube depth textures",
         [](GLScriptedDriver& d) {
             d.SetString(GL_RENDERER, "Adreno (TM) 320");
             d.SetString(GL_VERSION, "OpenGL ES 2.0 V@14.0");
         },
         [](const GfxCaps& caps, const std::string&) {
             EXPECT_EQ(1, caps.isAdreno);
             // The vendor flags do not exclude one another: isPowerVR is set even for this
             // renderer, so code that needs Adreno behaviour has to look at isAdreno.
             EXPECT_EQ(1, caps.isPowerVR);
             EXPECT_EQ(1, caps.uploadStallWorkaround);
             EXPECT_EQ(1, caps.skipNearZeroAlphaTest);
             EXPECT_EQ(1, caps.highPrecisionFragmentShaders);
             EXPECT_EQ(1, caps.hasStencil);
             // The extension list is the same as in the first row, where both flags are 1. Here
             // the Adreno name turns them off, because GL_OES_depth_texture_cube_map is missing,
             // while plain stencil support stays.
             EXPECT_EQ(0, caps.hasDepthStencilTextures);
             EXPECT_EQ(0, caps.hasDepthStencilRenderTextures);
         }},
        {"Adreno with cube depth textures",
         [](GLScriptedDriver& d) {
             d.SetString(GL_RENDERER, "Adreno (TM) 330");
             // The extension that the row above lacks: with it listed, depth-stencil textures are
             // allowed on Adreno too.
             d.SetString(GL_EXTENSIONS, WithBase("GL_OES_depth_texture_cube_map").c_str());
         },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ(1, caps.hasDepthStencilTextures); }},
        {"Mali and Tegra flags",
         [](GLScriptedDriver& d) { d.SetString(GL_RENDERER, "Mali-400 MP on Tegra"); },
         [](const GfxCaps& caps, const std::string&) {
             // One renderer string sets two vendor flags, and "Tegra" stands at its end, so names
             // are matched anywhere in the text and the search does not stop at the first vendor
             // found.
             EXPECT_EQ(1, caps.isMali);
             EXPECT_EQ(1, caps.maliCopy);
             EXPECT_EQ(1, caps.isTegra);
             EXPECT_EQ(1, caps.highPrecisionFragmentShaders);
             EXPECT_EQ(0, caps.isIntel);
         }},
        {"48 texture units", [](GLScriptedDriver& d) { d.SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 48); },
         [](const GfxCaps& caps, const std::string&) {
             // 48 units are cut to 32 in all three fields. At the other end, the next row shows
             // that a driver answering 0 still gives 1 unit.
             EXPECT_EQ(32, caps.maxTextureImageUnits);
             EXPECT_EQ(32, caps.maxTextureCoordSets);
             EXPECT_EQ(32, caps.maxTextureUnits);
         }},
        {"0 texture units", [](GLScriptedDriver& d) { d.SetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 0); },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ(1, caps.maxTextureUnits); }},
        {"8 draw buffers",
         [](GLScriptedDriver& d) {
             // Draw buffers take both extensions and the exported entry point. The row after this
             // one drops GL_NV_fbo_color_attachments and loses the feature.
             d.SetString(GL_EXTENSIONS, WithBase("GL_NV_draw_buffers GL_NV_fbo_color_attachments").c_str());
             d.SetInteger(kMaxDrawBuffersNV, 8);
             s_Exported.insert("glDrawBuffersNV");
         },
         [](const GfxCaps& caps, const std::string&) {
             EXPECT_EQ(1, caps.hasDrawBuffers);
             // The driver's 8 is cut to 4 render targets.
             EXPECT_EQ(4, caps.maxRenderTargets);
         }},
        {"draw buffers without colour attachments",
         [](GLScriptedDriver& d) {
             d.SetString(GL_EXTENSIONS, WithBase("GL_NV_draw_buffers").c_str());
             d.SetInteger(kMaxDrawBuffersNV, 8);
             s_Exported.insert("glDrawBuffersNV");
             // A mark left in the record before the set-up. Finding 3 again afterwards shows that,
             // without draw buffers, the set-up does not write this field or use the driver's 8.
             GetGfxCaps().maxRenderTargets = 3;
         },
         [](const GfxCaps& caps, const std::string&) {
             EXPECT_EQ(0, caps.hasDrawBuffers);
             EXPECT_EQ(3, caps.maxRenderTargets);
         }},
        {"sRGB alone", [](GLScriptedDriver& d) { d.SetString(GL_EXTENSIONS, WithBase("GL_EXT_sRGB").c_str()); },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ(0, caps.hasSRGB); }},
        {"sRGB formats alone",
         [](GLScriptedDriver& d) { d.SetString(GL_EXTENSIONS, WithBase("GL_NV_sRGB_formats").c_str()); },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ(0, caps.hasSRGB); }},
        {"sRGB with its formats",
         [](GLScriptedDriver& d) { d.SetString(GL_EXTENSIONS, WithBase("GL_NV_sRGB_formats GL_EXT_sRGB").c_str()); },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ(1, caps.hasSRGB); }},
        {"float textures without float colour buffers",
         [](GLScriptedDriver& d) {
             d.SetString(GL_EXTENSIONS, WithBase("GL_OES_texture_float GL_EXT_texture_rg").c_str());
         },
         [](const GfxCaps& caps, const std::string&) {
             // Float textures can be sampled here, but without GL_EXT_color_buffer_float these
             // formats are not offered as render targets. Format 16 does not depend on that
             // extension and stays on.
             for (int format : {11, 12, 14})
                 EXPECT_EQ(0, caps.supportsRenderTextureFormat[format]) << format;
             EXPECT_EQ(1, caps.supportsRenderTextureFormat[16]);
         }},
        {"float targets probed, one refused",
         [](GLScriptedDriver& d) {
             d.SetString(GL_EXTENSIONS,
                         WithBase("GL_OES_texture_float GL_EXT_color_buffer_float GL_EXT_texture_rg").c_str());
             // Stands in for the driver's framebuffer check. It refuses only the pair of GL_FLOAT
             // and 0x8227, so the same internal format with another type still passes. Format 12
             // then comes out as 0 while 11 and 14 stay 1: a listed extension is not enough, and
             // each format stands on its own probe.
             d.SetFramebufferCompleteness([](GLint internalFormat, GLenum, GLenum type, GLenum) {
                 return !(type == GL_FLOAT && internalFormat == 0x8227); // RG float refused
             });
         },
         [](const GfxCaps& caps, const std::string&) {
             EXPECT_EQ(1, caps.supportsRenderTextureFormat[11]);
             EXPECT_EQ(0, caps.supportsRenderTextureFormat[12]);
             EXPECT_EQ(1, caps.supportsRenderTextureFormat[14]);
             EXPECT_EQ(0, caps.supportsRenderTextureFormat[2]); // no half-float colour buffers listed
         }},
        {"512 MB", [](GLScriptedDriver&) { s_MemoryMB = 512; },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ(128.0f, caps.graphicsMemoryMB); }},
        {"1 MB", [](GLScriptedDriver&) { s_MemoryMB = 1; },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ(0.0f, caps.graphicsMemoryMB); }},
        {"second-generation iPad on 4.3",
         [](GLScriptedDriver&) {
             // This row and the two after it show that the workaround needs both facts: generation
             // 10 with 4.3 turns it on, while 10 with 5.0 or 9 with 4.3 leaves it off.
             s_Generation = 10;
             s_SystemVersion = "4.3";
         },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ(1, caps.blendWriteMaskWorkaround); }},
        {"second-generation iPad on 5.0",
         [](GLScriptedDriver&) {
             s_Generation = 10;
             s_SystemVersion = "5.0";
         },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ(0, caps.blendWriteMaskWorkaround); }},
        {"another generation on 4.3",
         [](GLScriptedDriver&) {
             s_Generation = 9;
             s_SystemVersion = "4.3";
         },
         [](const GfxCaps& caps, const std::string&) { EXPECT_EQ(0, caps.blendWriteMaskWorkaround); }},
        {"no extension string", [](GLScriptedDriver& d) { d.SetString(GL_EXTENSIONS, nullptr); },
         [](const GfxCaps& caps, const std::string& printed) {
             // The failure line is printed where the extension list would have been, and the
             // set-up carries on. Features that rest on an extension then come out as 0.
             EXPECT_NE(std::string::npos, printed.find("Version:  OpenGL ES 2.0 build7\n"
                                                       "glGetString(GL_EXTENSIONS) - failure\n"))
                 << printed;
             EXPECT_EQ(0, caps.hasStencil);
             EXPECT_EQ(0, caps.hasDepthTextures);
         }},
        {"entry points behind the extensions they need",
         [](GLScriptedDriver& d) {
             // All the extensions are listed, so the flags below are decided by which entry points
             // resolve.
             d.SetString(GL_EXTENSIONS, WithBase("GL_OES_mapbuffer GL_EXT_map_buffer_range GL_EXT_discard_framebuffer "
                                                 "GL_EXT_debug_marker GL_KHR_debug GL_QCOM_alpha_test")
                                            .c_str());
             // glUnmapBufferOES is missing: neither mapping may be used.
             for (const char* name : {"glMapBufferOES", "glMapBufferRangeEXT", "glDiscardFramebufferEXT",
                                      "glPushGroupMarkerEXT", "glPopGroupMarkerEXT", "glDebugMessageControlKHR"})
                 s_Exported.insert(name);
         },
         [](const GfxCaps& caps, const std::string&) {
             EXPECT_EQ(0, caps.hasMapBuffer);
             EXPECT_EQ(0, caps.hasMapBufferRange);
             // Its single entry point is exported, and so are both the push and the pop that debug
             // markers need.
             EXPECT_EQ(1, caps.hasDiscardFramebuffer);
             EXPECT_EQ(1, caps.hasDebugMarkers);
             EXPECT_EQ(0, caps.hasDebugOutput); // the callback half is missing
             // The extension is listed, but no entry point for it is exported, so the name alone
             // does not turn the feature on.
             EXPECT_EQ(0, caps.hasQCOMAlphaTest);
         }},
        {"APPLE multisampling queries the samples limit",
         [](GLScriptedDriver& d) {
             d.SetString(GL_EXTENSIONS, WithBase("GL_APPLE_framebuffer_multisample").c_str());
             // The limit is scripted under 0x8D57, and the 4 expected in maxSamples is this
             // answer. The first row, with no multisampling, has 0 there.
             d.SetInteger(0x8D57, 4);
             s_Exported.insert("glRenderbufferStorageMultisampleAPPLE");
             s_Exported.insert("glResolveMultisampleFramebufferAPPLE");
         },
         [](const GfxCaps& caps, const std::string&) {
             EXPECT_EQ(1, caps.hasMultisampling);
             EXPECT_EQ(0, caps.hasMultisampledRenderToTexture);
             EXPECT_EQ(4, caps.maxSamples);
         }},
    };
    // The checks are EXPECTs, which do not stop the test, so one failing row does not hide the
    // rows after it. The trace in Run names the row that failed.
    for (const Case& c : cases)
        Run(c);
}

// A device made again over the record (context lost, or the API changed) must
// not keep flags that name entries the new table no longer holds.
TEST_F(GLESCapsScriptedTest, SetUpAgainOverAnEarlierDevice)
{
    // Lists two multisampling extensions at once, plus others whose flags stand for entries in the
    // extension table.
    const char* const multisampled = "GL_APPLE_framebuffer_multisample GL_IMG_multisampled_render_to_texture "
                                     "GL_EXT_discard_framebuffer GL_NV_draw_buffers GL_NV_fbo_color_attachments "
                                     "GL_OES_mapbuffer";
    // These names stay exported for the whole test. When a later set-up clears a flag, the cause
    // is therefore that context's extension string and not a failed lookup.
    for (const char* name : {"glRenderbufferStorageMultisampleAPPLE", "glResolveMultisampleFramebufferAPPLE",
                             "glRenderbufferStorageMultisampleIMG", "glFramebufferTexture2DMultisampleIMG",
                             "glDiscardFramebufferEXT", "glDrawBuffersNV", "glMapBufferOES", "glUnmapBufferOES"})
        s_Exported.insert(name);
    // One reference to the shared record for all three set-ups. Reset is not called between them,
    // so old values are there to be overwritten.
    GfxCaps& caps = GetGfxCaps();
    // The printed lines are not what this test is about.
    const auto quietly = [&caps](void (*setUp)(GfxCaps&)) {
        testing::internal::CaptureStdout();
        setUp(caps);
        // The text is dropped, but the call is still needed: GoogleTest allows one stdout capture
        // at a time, and the next call would start a second.
        testing::internal::GetCapturedStdout();
    };
    {
        // The block ends this driver's life before the next one is made, as when a context is lost
        // and created again.
        GLScriptedDriver first;
        first.SetString(GL_VERSION, "OpenGL ES 2.0 build7");
        first.SetString(GL_EXTENSIONS, WithBase(multisampled).c_str());
        // With the IMG extension listed, the sample limit is asked under 0x9135 instead of 0x8D57,
        // so the answer is scripted there.
        first.SetInteger(0x9135, 4);
        quietly(InitGles20Caps);
    }
    // The flags must really be set first, or the zeros checked later would prove nothing. ASSERT
    // ends the test here if they are not.
    ASSERT_EQ(1, caps.hasAppleMultisample);
    ASSERT_EQ(0x9135u, caps.samplesLimitQuery);
    ASSERT_EQ(1, caps.hasDiscardFramebuffer);
    ASSERT_EQ(1, caps.hasDrawBuffers);
    ASSERT_EQ(1, caps.hasMapBuffer);

    // Each set-up reads its own context's extension string: nothing kept from
    // the device before decides what this one has.
    {
        SCOPED_TRACE("OpenGL ES 2.0 again, without multisampling");
        GLScriptedDriver again;
        again.SetString(GL_VERSION, "OpenGL ES 2.0 build8");
        again.SetString(GL_EXTENSIONS, kBaseExtensions);
        quietly(InitGles20Caps);
        // The entry and its flags have to go together: a flag left at 1 over an empty entry would
        // send a caller through a null pointer.
        EXPECT_EQ(nullptr, gGles20ExtensionTable.entries[kGlesRenderbufferStorageMultisample]);
        EXPECT_EQ(0, caps.hasAppleMultisample);
        EXPECT_EQ(0, caps.hasRenderToTextureMultisample);
        EXPECT_EQ(0, caps.hasMultisampling);
        // Back to the default query, as the extension that called for 0x9135 is no longer listed.
        EXPECT_EQ(0x8D57u, caps.samplesLimitQuery);
    }
    {
        SCOPED_TRACE("OpenGL ES 3.0 after OpenGL ES 2.0");
        // Set by hand because the set-up in the block above has already cleared the multisampling
        // flags. Without this, the zeros below could be that set-up's work and not the OpenGL ES
        // 3.0 one's.
        caps.hasAppleMultisample = caps.hasRenderToTextureMultisample = caps.hasMultisampledRenderToTexture = 1;
        caps.samplesLimitQuery = 0x9135;
        caps.hasDiscardFramebuffer = caps.hasDrawBuffers = caps.hasMapBuffer = 1; // what the first device left
        GLScriptedDriver es3;
        es3.SetString(GL_VERSION, "OpenGL ES 3.0 build9");
        es3.SetString(GL_EXTENSIONS, kBaseExtensions);
        // Only 0x8D57 is given an answer. Reading 8 into maxSamples shows that the stale 0x9135
        // was replaced before the limit was asked for.
        es3.SetInteger(0x8D57, 8);
        quietly(InitGles30Caps);
        EXPECT_EQ(0x8D57u, caps.samplesLimitQuery);
        EXPECT_EQ(8, caps.maxSamples);
        // The OpenGL ES 3.0 table leaves the entries behind these flags empty.
        EXPECT_EQ(0, caps.hasAppleMultisample);
        EXPECT_EQ(0, caps.hasRenderToTextureMultisample);
        EXPECT_EQ(0, caps.hasMultisampledRenderToTexture);
        EXPECT_EQ(0, caps.hasDiscardFramebuffer);
        EXPECT_EQ(0, caps.hasDrawBuffers);
        EXPECT_EQ(0, caps.hasMapBuffer);
        // The OpenGL ES 2.0 set-up puts 1 here, so the OpenGL ES 3.0 one has to write 0 itself and
        // not merely leave the field alone.
        EXPECT_EQ(0, caps.clientMemoryVertices);
        EXPECT_EQ(0, caps.skipNearZeroAlphaTest);
    }
}

} // namespace
