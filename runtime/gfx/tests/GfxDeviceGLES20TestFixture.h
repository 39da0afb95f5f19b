// Test support: an OpenGL ES 2.0 or 3.0 device on a Mesa context, drawing
// into a 16 x 16 RGBA8 framebuffer with a depth-stencil buffer that stands
// for the shell's drawable, with helpers that make state objects, draw
// client-memory triangles and read pixels. GfxDeviceGLES20Test is the 2.0
// device; GfxDeviceGLESTest runs a suite on both (the parameter is the kind).
#pragma once

#include "platform/ios/DeviceContainer.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/gles/GLESCaps.h"
#include "runtime/gfx/gles/GLEntryPoints.h"
#include "runtime/gfx/gles/GfxDeviceGLES20.h"
#include "runtime/gfx/gles/DataBufferGLES30.h"
#include "runtime/gfx/gles/GfxDeviceGLES30.h"
#include "runtime/gfx/gles/RenderSurfaceGLES30.h"
#include "runtime/gfx/gles/VBOGLES30.h"
#include "runtime/gfx/gles/ShaderCacheGLES.h"
#include "runtime/gfx/tests/FixedFunctionTestKeys.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/GlesTestContext.h"
#include "testing/FileTestSupport.h"

#include <gtest/gtest.h>

#include <GLES2/gl2ext.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

using Pixel = std::array<int, 4>;

// Derived classes call SetUpDevice from SetUp and TearDownDevice from TearDown; the helpers in
// between expect a current context and a non-null m_Device. State goes through the device, while
// vertex arrays and queries call GL directly, so a helper acts on whatever framebuffer the test
// has bound last.
class GfxDeviceGLESFixture : public ::testing::Test
{
protected:
    static constexpr int kSize = 16;

    // The context comes first because every later step needs GL, and the framebuffer precedes the
    // device that is built around it. A failed ASSERT returns from this function only: a derived
    // SetUp that goes on to use the device has to check HasFatalFailure first.
    void SetUpDevice(int kind)
    {
        // Stored before anything can fail, since gtest runs TearDown even after a fatal failure in
        // SetUp.
        m_Kind = kind;
        ASSERT_TRUE(OpenGlesTestContext(kind, m_Context));
        DeviceContainer::SetRoot(m_DeviceRoot.Path());
        InitGlesTestCaps(kind);
        ASSERT_TRUE(MakeGlesTargetFramebuffer(kSize, m_Framebuffer, m_ColorTexture, m_DepthBuffer))
            << "framebuffer incomplete";
        ASSERT_TRUE(MakeGlesShellDevice(kind, kSize, m_Framebuffer, m_ColorTexture, m_DepthBuffer, m_Device,
                                        m_ShellColor, m_ShellDepth))
            << "no shell colour surface";
    }

    // Undoes the set-up in reverse: the device goes while its context is still there to take the
    // GL deletes.
    void TearDownDevice()
    {
        DestroyGlesShellDevice(m_Kind, m_Device, m_ShellColor, m_ShellDepth);
        CloseGlesTestContext(m_Context, m_Framebuffer, m_ColorTexture, m_DepthBuffer);
        DeviceContainer::SetRoot("");
    }

    GfxDeviceGLESCommon& Common() { return *m_Device; }
    bool IsES3() const { return m_Kind == kGfxRendererOpenGLES30; }

    // Colour and alpha share the factors and the operation. Mask 15 writes all four channels; 8
    // writes red alone.
    const DeviceBlendState* Blend(int src, int dst, int op = 0, int mask = 15)
    {
        GfxBlendStateDesc desc;
        desc.srcBlend = desc.srcBlendAlpha = uint8_t(src);
        desc.dstBlend = desc.dstBlendAlpha = uint8_t(dst);
        desc.blendOp = desc.blendOpAlpha = uint8_t(op);
        desc.renderTargetWriteMask = uint8_t(mask);
        return m_Device->MakeBlendState(desc);
    }
    // GfxDeviceGLES30Test declares its own Depth(int, int), which hides this one there.
    const DeviceDepthState* Depth(int func, bool write = true)
    {
        GfxDepthStateDesc desc;
        desc.depthFunc = func;
        desc.depthWrite = write ? 1 : 0;
        return m_Device->MakeDepthState(desc);
    }
    const DeviceRasterState* Raster(int cull)
    {
        GfxRasterStateDesc desc;
        desc.cullMode = cull;
        return m_Device->MakeRasterState(desc);
    }

    // Clears colour, depth and stencil together, so a following draw is tested against the given
    // depth and not against earlier draws.
    void Clear(float r, float g, float b, float a, float depth = 1.0f, int stencil = 0)
    {
        const float color[4] = {r, g, b, a};
        m_Device->ClearTargets(kGfxClearAll, color, depth, stencil);
    }

    // Unit 0 modulates by this texture, through an identity texture matrix
    // and under a white constant colour.
    void SampleUnit0(int textureID)
    {
        ShaderTextureEnv env;
        env.colorCombiner = fftest::kModulate;
        env.alphaCombiner = fftest::kModulate;
        TextureCombinersHandle combiners;
        combiners.count = 1;
        // The handle, the record and the constant are locals of this function: the device can use
        // their addresses during the call only.
        combiners.envs = &env;
        TextureBindingRecord record = {};
        record.textureID = textureID;
        record.flags = kTexDim2D | TextureBindingRecord::kIdentityMatrix;
        // A default-constructed Matrix4x4f is the identity, in line with the flag set above.
        std::memcpy(record.matrix, Matrix4x4f().GetPtr(), sizeof(record.matrix));
        const ColorRGBAf constant(1, 1, 1, 1);
        m_Device->ApplyTextureCombinersFromClient(&combiners, &record, &constant);
    }

    // Triangles from xyz positions in clip space; colours (rgba) and texture
    // coordinates (uv) may be null.
    void DrawTriangles(const std::vector<float>& positions, const float* colors = nullptr, const float* uvs = nullptr)
    {
        // Has to precede PrepareDrawCall, which picks the program from the state set so far,
        // vertex colours included.
        m_Device->SetVertexColorsPresent(colors != nullptr);
        m_Device->PrepareDrawCall();
        GL().glEnableVertexAttribArray(0);
        // GL takes this as an address only while no buffer is bound to GL_ARRAY_BUFFER; otherwise
        // it would be an offset. The memory is read at glDrawArrays, so the caller's arrays must
        // live until then.
        GL().glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, positions.data());
        if (colors != nullptr)
        {
            GL().glEnableVertexAttribArray(1);
            GL().glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 0, colors);
        }
        if (uvs != nullptr)
        {
            // Texture coordinates sit at attribute 3, not 2; the loop that turns the arrays off
            // names the same indices.
            GL().glEnableVertexAttribArray(3);
            GL().glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 0, uvs);
        }
        // Three floats make a vertex: the 18 floats of a Quad give 6. Colours need 4 floats and
        // texture coordinates 2 for each of these vertices, which nothing checks.
        GL().glDrawArrays(GL_TRIANGLES, 0, GLsizei(positions.size() / 3));
        for (GLuint index : {0u, 1u, 3u})
            GL().glDisableVertexAttribArray(index);
        // The arrays were pointed behind the 3.0 device's back.
        if (IsES3())
            DisableAllVertexAttribsGLES30();
    }
    // Two triangles over the rectangle at depth z (clip space).
    static std::vector<float> Quad(float x0, float y0, float x1, float y1, float z = 0.0f)
    {
        // Both triangles run counter-clockwise when x0 < x1 and y0 < y1; swapping one pair turns
        // the winding round, which matters under culling.
        return {x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z};
    }
    static std::vector<float> SameColor(int vertexCount, float r, float g, float b, float a)
    {
        std::vector<float> colors;
        for (int i = 0; i < vertexCount; ++i)
            colors.insert(colors.end(), {r, g, b, a});
        return colors;
    }
    void DrawQuad(float x0, float y0, float x1, float y1, float z, float r, float g, float b, float a)
    {
        // Six colours for the six vertices of Quad. On the 16-pixel target, x from -1 to 0 covers
        // columns 0 to 7.
        const std::vector<float> colors = SameColor(6, r, g, b, a);
        DrawTriangles(Quad(x0, y0, x1, y1, z), colors.data());
    }
    // Clears to the colour, then draws the texture (modulated by white) over
    // the whole target, texture coordinates 0 to 1.
    void DrawTextureOverTarget(int textureID, float r, float g, float b, float a)
    {
        Clear(r, g, b, a);
        SampleUnit0(textureID);
        const std::vector<float> white = SameColor(6, 1, 1, 1, 1);
        // In the vertex order of Quad: the corner (-1, -1) gets (0, 0) and (1, 1) gets (1, 1). A
        // change of order there needs the same change here.
        const float uvs[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        DrawTriangles(Quad(-1, -1, 1, 1), white.data(), uvs);
    }

    // Reads the framebuffer bound at the time, with (0, 0) at the lower left.
    static Pixel ReadPixel(int x, int y)
    {
        uint8_t rgba[4] = {};
        GL().glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    // For names with a single value only: GL_COLOR_WRITEMASK, for one, writes four integers. A
    // name GL rejects leaves -1.
    static GLint GetInteger(GLenum name)
    {
        GLint value = -1;
        GL().glGetIntegerv(name, &value);
        return value;
    }
    // Asks about the texture bound to the target on the active unit.
    static GLint TexParameter(GLenum target, GLenum name)
    {
        GLint value = -1;
        reinterpret_cast<PFNGLGETTEXPARAMETERIVPROC>(LookupGLEntryPoint("glGetTexParameteriv"))(target, name, &value);
        return value;
    }

    TemporaryFolder m_DeviceRoot;
    std::unique_ptr<GlesTestContext> m_Context;
    // Not freed by the destructor: TearDownDevice has to run.
    GfxDeviceGLESCommon* m_Device = nullptr;
    int m_Kind = kGfxRendererOpenGLES20;
    GLuint m_Framebuffer = 0;
    GLuint m_ColorTexture = 0;
    GLuint m_DepthBuffer = 0;
    RenderSurfaceBase* m_ShellColor = nullptr;
    RenderSurfaceBase* m_ShellDepth = nullptr;
};

class GfxDeviceGLES20Test : public GfxDeviceGLESFixture
{
protected:
    void SetUp() override { SetUpDevice(kGfxRendererOpenGLES20); }
    void TearDown() override { TearDownDevice(); }
    // The cast holds because SetUp makes the 2.0 kind.
    GfxDeviceGLES20& Device() { return static_cast<GfxDeviceGLES20&>(*m_Device); }
};

// A suite over both OpenGL ES devices.
class GfxDeviceGLESTest : public GfxDeviceGLESFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override { SetUpDevice(GetParam()); }
    void TearDown() override { TearDownDevice(); }
    GfxDeviceGLESCommon& Device() { return *m_Device; }
};

// Names the parameter in test names; any kind but 3.0 reads as ES20.
inline std::string GlesKindName(const ::testing::TestParamInfo<int>& info)
{
    return info.param == kGfxRendererOpenGLES30 ? "ES30" : "ES20";
}

// Channels within the tolerance of each other.
inline ::testing::AssertionResult PixelNear(const Pixel& actual, const Pixel& expected, int tolerance = 0)
{
    // The first channel out of range fails the whole pixel. With tolerance 1, 127 against 128
    // passes and 126 does not.
    for (int c = 0; c < 4; ++c)
        if (std::abs(actual[c] - expected[c]) > tolerance)
            return ::testing::AssertionFailure() << "pixel (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                                 << ", " << actual[3] << ") expected (" << expected[0] << ", "
                                                 << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    return ::testing::AssertionSuccess();
}
