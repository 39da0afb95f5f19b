// The OpenGL ES set-ups on a real driver: Mesa's software renderer through a
// surfaceless context, with its own strings, limits and extensions.
#include "platform/gpu/EAGLContext.h"
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/gfx/GLExtensionString.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLFunctions.h"
#include "runtime/gfx/gles/GlesExtensionTable.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/gfx/tests/GlesTestContext.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
class GLESCapsMesaTest : public ::testing::Test
{
protected:
    static int Memory() { return 1024; }
    void SetUp() override
    {
        ResetGlesCapsState();
        SetGfxCapsMemoryQuery(Memory);
        DeviceContainer::SetRoot(m_Root.Path());
    }
    void TearDown() override
    {
        SetGfxCapsMemoryQuery(nullptr);
        ResetGlesCapsState();
        ResetShaderCacheFolder();
        DeviceContainer::SetRoot("");
    }
    // The shader cache folder goes under the device's caches folder.
    TemporaryFolder m_Root;
};

// What both set-ups read alike from llvmpipe.
void ExpectMesaDriverFields(const GfxCaps& caps, const std::string& printed)
{
    EXPECT_EQ(0u, caps.rendererName.rfind("llvmpipe", 0)) << caps.rendererName;
    EXPECT_EQ("Mesa/X.org", caps.vendorName);
    EXPECT_EQ(0u, caps.versionText.rfind("OpenGL ES 3.2 Mesa ", 0)) << caps.versionText;
    EXPECT_EQ(caps.versionText, caps.reportedVersion);
    EXPECT_EQ(0u, caps.driverVersion.rfind("Mesa ", 0)) << caps.driverVersion;
    EXPECT_EQ(256.0f, caps.graphicsMemoryMB);
    EXPECT_EQ(1, caps.isPowerVR); // forced whatever the renderer says
    EXPECT_EQ(0, caps.isMali + caps.isAdreno + caps.isTegra + caps.isIntel);
    EXPECT_EQ(30, caps.graphicsShaderLevel);
    EXPECT_EQ(1, caps.supportsRGBMLightmaps); // lightmapped vertex-lit objects take their RGBM passes
    EXPECT_EQ(32, caps.maxTextureUnits); // llvmpipe has more units than the engine tracks
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_GT(caps.maxVaryingVectors, 0);

    EXPECT_NE(std::string::npos, printed.find("Renderer: " + caps.rendererName + "\n")) << printed;
    EXPECT_NE(std::string::npos, printed.find("Vendor:   Mesa/X.org\n"));
    EXPECT_NE(std::string::npos, printed.find("Version:  " + caps.versionText + "\n"));
    EXPECT_NE(std::string::npos, printed.find("GL_OES_depth24"));
}

// What the shader build reads: passes without programs run (the device
// emulates fixed function), no logical blending, grab passes can copy the
// target, and programs take as many values as the vertex stage has vectors.
void ExpectShaderBuildFields(const GfxCaps& caps)
{
    GLint vectors = 0;
    GL().glGetIntegerv(GL_MAX_VERTEX_UNIFORM_VECTORS, &vectors);
    EXPECT_GT(vectors, 0);
    EXPECT_EQ(vectors, caps.maxProgramValueParams);
    EXPECT_EQ(1, caps.hasFixedFunction);
    EXPECT_EQ(0, caps.hasBlendLogicOps);
    EXPECT_EQ(1, caps.hasRenderTargetCopy);
}

TEST_F(GLESCapsMesaTest, OpenGLES20SetUpOnLlvmpipe)
{
    GlesTestContext context(kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(context.IsOpen());
    // The probe must leave the caller's framebuffer and renderbuffer bound.
    GLuint framebuffer = 0;
    GL().glGenFramebuffers(1, &framebuffer);
    GL().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLuint renderbuffer = 0;
    GL().glGenRenderbuffers(1, &renderbuffer);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);

    GfxCaps& caps = GetGfxCaps();
    testing::internal::CaptureStdout();
    InitGles20Caps(caps);
    const std::string printed = testing::internal::GetCapturedStdout();

    ExpectMesaDriverFields(caps, printed);
    ExpectShaderBuildFields(caps);
    GLint bound = 0;
    GL().glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(framebuffer), bound);
    GL().glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(renderbuffer), bound);
    // A refused format may raise a GL error; the device must not start with one pending.
    EXPECT_EQ(GLenum(GL_NO_ERROR), GL().glGetError());
    GL().glDeleteRenderbuffers(1, &renderbuffer);
    GL().glDeleteFramebuffers(1, &framebuffer);

    EXPECT_EQ(1, caps.clientMemoryVertices);
    EXPECT_EQ(1, caps.clientMemoryIndices);
    EXPECT_EQ(0, caps.hasMultisampling);
    EXPECT_EQ(0, caps.maxSamples);
    EXPECT_EQ(0, caps.hasSRGB); // Mesa lists only GL_EXT_sRGB_write_control
    EXPECT_EQ(1, caps.hasDrawBuffers);
    EXPECT_EQ(4, caps.maxRenderTargets);
    EXPECT_EQ(1, caps.hasStencil);
    EXPECT_EQ(1, caps.hasDepthTextures);
    EXPECT_EQ(2, caps.npotLevel);
    EXPECT_EQ(0x8D61u, caps.halfFloatType);
    EXPECT_EQ(1, caps.hasProgramBinaries);
    EXPECT_TRUE(IsExistingDirectory(m_Root / "Library/Caches/QortaShaderCache"));
    const uint8_t* textures = caps.supportsTextureFormat;
    for (int format : {10, 11, 12, 14, 34})
        EXPECT_EQ(1, textures[format]) << format;
    for (int format : {2, 5, 30, 31, 32, 33, 35, 36})
        EXPECT_EQ(0, textures[format]) << format;
    for (int format : {0, 1, 4, 5, 6, 12, 13, 14, 15, 16})
        EXPECT_EQ(1, caps.supportsRenderTextureFormat[format]) << format;
    // Mesa's ES2 contexts refuse an unsized RGBA float or half-float colour
    // attachment while taking the one- and two-channel ones.
    EXPECT_EQ(0, caps.supportsRenderTextureFormat[11]);
    EXPECT_EQ(0, caps.supportsRenderTextureFormat[2]);
    EXPECT_EQ(0, caps.supportsRenderTextureFormat[8]);
    EXPECT_EQ(0, caps.supportsRenderTextureFormat[10]);
    EXPECT_EQ(&gGles20ExtensionTable, gActiveGlesExtensionTable);
}

TEST_F(GLESCapsMesaTest, OpenGLES30SetUpOnLlvmpipe)
{
    GlesTestContext context(kEAGLRenderingAPIOpenGLES3);
    ASSERT_TRUE(context.IsOpen());
    GfxCaps& caps = GetGfxCaps();
    testing::internal::CaptureStdout();
    InitGles30Caps(caps);
    const std::string printed = testing::internal::GetCapturedStdout();

    ExpectMesaDriverFields(caps, printed);
    ExpectShaderBuildFields(caps);
    EXPECT_EQ(4, caps.maxRenderTargets);
    EXPECT_EQ(11, caps.maxVertexAttributes);
    EXPECT_EQ(1, caps.hasMultisampling);
    EXPECT_GE(caps.maxSamples, 4);
    EXPECT_EQ(0x8D57u, caps.samplesLimitQuery);
    EXPECT_EQ(1, caps.has3DTextures);
    EXPECT_EQ(1, caps.hasVertexBufferMapping);
    EXPECT_EQ(1, caps.hasUniformBufferSkinning);
    EXPECT_EQ(0, caps.maliEmulatorWorkaround);
    EXPECT_EQ(1, caps.hasProgramBinaries);
    EXPECT_EQ(1, caps.cachedProgramsOrHardwareRenderer);
    EXPECT_GT(caps.maxUniformBlockSize, 0);
    EXPECT_EQ(1, caps.supportsRenderTextureFormat[11]); // llvmpipe renders to float targets
    EXPECT_EQ(0, caps.supportsRenderTextureFormat[10]);
    EXPECT_EQ(&gGles30ExtensionTable, gActiveGlesExtensionTable);
    EXPECT_NE(nullptr, gGles30ExtensionTable.entries[kGlesRenderbufferStorageMultisample]);
    EXPECT_EQ(nullptr, gGles30ExtensionTable.entries[kGlesDrawBuffers]);
}

TEST(GLESCapsWithoutContextTest, ExtensionQuestionsAreFalseAndNothingIsKept)
{
    // A loaded table with no current context: the driver gives no string.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    GLFunctions functions{};
    LoadGLFunctions(functions);
    SetActiveGLFunctions(&functions);
    SetGLExtensionStringSource(GlesExtensionString);
    EXPECT_FALSE(HasGLExtensionString("GL_OES_depth24"));

    // A context made current afterwards is asked, so nothing was kept before.
    setenv("LP_NUM_THREADS", "2", 1);
    std::unique_ptr<EAGLContext> context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(nullptr, context);
    ASSERT_TRUE(SetCurrentEAGLContext(context.get()));
    EXPECT_TRUE(HasGLExtensionString("GL_OES_depth24"));
    EXPECT_FALSE(HasGLExtensionString("GL_EXT_sRGB")); // only GL_EXT_sRGB_write_control is listed

    SetGLExtensionStringSource(nullptr);
    SetActiveGLFunctions(nullptr);
    SetCurrentEAGLContext(nullptr);
}
} // namespace
