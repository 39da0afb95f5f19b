// The quad clear on the OpenGL ES 2.0 device under Mesa: on a device whose
// clear ignores the viewport, a half-width viewport is cleared by the clear
// shader's quad and the other half keeps its pixels; a whole-target viewport
// takes the device clear; the rectangle clear is scissored.
#include "runtime/render/TargetClearing.h"
#include "runtime/render/tests/ShaderObjectsMesaTest.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/shaders/Shader.h"

#include <cmath>
#include <string>

namespace
{
// Pass k writes colour for bit 0 of k, depth for bit 1, stencil for bit 2, in
// the immediate-mode colour.
std::string ClearShaderText()
{
    std::string text = "Shader \"Hidden/Internal-Clear\" { SubShader {\n";
    // Builds eight passes whose index is itself the mask of what they write. For example k = 2
    // gives "ColorMask 0" with "ZWrite On", so depth changes and colour stays, while k = 3 gives
    // "ColorMask RGBA" with "ZWrite On".
    for (int k = 0; k < 8; ++k)
    {
        text += "Pass { ZTest Always Cull Off";
        text += (k & 1) != 0 ? " ColorMask RGBA" : " ColorMask 0";
        text += (k & 2) != 0 ? " ZWrite On" : " ZWrite Off";
        text += R"(
    Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
uniform mat4 glstate_matrix_mvp;
varying lowp vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
varying lowp vec4 color;
void main() { gl_FragColor = color; }
#endif
" } } }
)";
    }
    return text + "} Fallback Off }";
}

// Kept at namespace scope because the lookup hook below is a lambda without captures and cannot
// reach a fixture member.
Shader* gClearShader = nullptr;

class TargetClearingMesaTest : public ShaderObjectsMesaTest
{
protected:
    void SetUp() override
    {
        ShaderObjectsMesaTest::SetUp();
        // A fatal failure or skip in the base SetUp only returns from that function, so it has to
        // be tested here before any shader is created. TearDown still runs afterwards, which is
        // why it accepts a null shader.
        if (HasFatalFailure() || IsSkipped())
            return;
        gClearShader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        gClearShader->AssignScript(EngineString(ClearShaderText().c_str()));
        ASSERT_TRUE(gClearShader->IsSupported());
        ResetBuiltinShaders();
        GetShaderAssetHooks().findBuiltinShader = [](const char* fileName) -> Shader* {
            return std::string(fileName) == "Internal-Clear.shader" ? gClearShader : nullptr;
        };
    }
    void TearDown() override
    {
        // The half-viewport test changes this flag in the global caps, so it is put back for
        // whichever test runs next.
        GetGfxCaps().clearLimitedToViewport = 1;
        // The hook goes first and the shader last: once the shader is destroyed, no lookup may
        // return its pointer.
        GetShaderAssetHooks() = ShaderAssetHooks();
        ResetBuiltinShaders();
        if (gClearShader != nullptr)
            DestroyObjectNoChecks(gClearShader);
        gClearShader = nullptr;
        ShaderObjectsMesaTest::TearDown();
    }
    static int Byte(float value) { return int(std::lround(value * 255.0f)); }
};

TEST_F(TargetClearingMesaTest, HalfViewportIsClearedByTheQuadWholeTargetByTheDevice)
{
    const ColorRGBAf blue(0.2f, 0.4f, 0.6f, 1.0f);
    const Pixel bluePixel = {Byte(0.2f), Byte(0.4f), Byte(0.6f), 255};
    struct Case
    {
        bool limitedToViewport;
        int viewportWidth;
        bool rightHalfCleared;
    };
    // The last case shows which path ran: the flag claims that clears stop at the viewport, so the
    // device clear is chosen for 8 columns, and because Mesa's clear ignores the viewport the
    // right half turns blue too.
    for (const Case& c : {Case{false, 8, false}, Case{false, 16, true}, Case{true, 8, true}})
    {
        GetGfxCaps().clearLimitedToViewport = c.limitedToViewport;
        // The viewport is widened again before the red fill, so every case starts from a fully red
        // target whatever the previous one left.
        Device().AssignViewport(0, 0, kSize, kSize);
        Clear(1, 0, 0, 1);
        Device().AssignViewport(0, 0, c.viewportWidth, kSize);
        ClearActiveTarget(kClearColor | kClearDepth, blue, 1.0f, 0);
        for (int y : {0, 8, 15})
        {
            EXPECT_TRUE(PixelNear(ReadPixel(0, y), bluePixel, 1)) << c.limitedToViewport << " " << c.viewportWidth;
            // Columns 7 and 8 lie on either side of the edge of an 8-wide viewport, so a quad one
            // pixel too wide or too narrow fails here.
            EXPECT_TRUE(PixelNear(ReadPixel(7, y), bluePixel, 1)) << c.limitedToViewport << " " << c.viewportWidth;
            EXPECT_TRUE(PixelNear(ReadPixel(8, y), c.rightHalfCleared ? bluePixel : Pixel{255, 0, 0, 255}, 1))
                << c.limitedToViewport << " " << c.viewportWidth;
            EXPECT_TRUE(PixelNear(ReadPixel(15, y), c.rightHalfCleared ? bluePixel : Pixel{255, 0, 0, 255}, 1))
                << c.limitedToViewport << " " << c.viewportWidth;
        }
    }
}

TEST_F(TargetClearingMesaTest, RectangleClearTouchesOnlyTheRectangle)
{
    Clear(1, 0, 0, 1);
    // The back buffer's rows run bottom-up like the rectangle's: no flip here.
    ClearViewportRect(kClearColor, Rectf(4.0f, 2.0f, 8.0f, 6.0f), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // Starting at (4, 2) with size 8 by 6, the rectangle covers columns 4 to 11 and rows 2 to 7.
    // The first two reads are its opposite corners, the other three lie one pixel outside its
    // left, right and upper edges.
    EXPECT_TRUE(PixelNear(ReadPixel(4, 2), {0, 255, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(11, 7), {0, 255, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(3, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(12, 7), {255, 0, 0, 255}));
    EXPECT_TRUE(PixelNear(ReadPixel(4, 8), {255, 0, 0, 255}));
    int viewport[4];
    Device().ReadViewport(viewport);
    EXPECT_EQ(viewport[2], kSize);
}
} // namespace
