// Overlay canvases drawn on the OpenGL ES 2.0 device on Mesa into a 64 x 64
// screen with the "UI/Default" shader and a white texture; every expected
// pixel is computed from the canvas and blending arithmetic. Also the mask
// copies of a material with the stencil properties.
#include "runtime/gfx/Texture2D.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/gui/tests/CanvasTestFixture.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/shaders/Shader.h"
#include "tools/writers/UIShaderText.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace UI;

// Draws overlay canvases into a small GLES target and compares bytes read back from it with values
// worked out by hand. SetUp opens the target, then builds one material from shader text and one
// white texture, which the quads share. A drawing test places quads under canvases, calls Draw to
// clear, render and read back, and checks single pixels just inside and outside the expected
// edges. The last test draws nothing and reads the stencil properties of the material copies a
// mask makes.
constexpr int kScreen = 64;
// As bytes this is 51, 102, 153. The three channels differ, so swapped channels would show.
const float kClear[4] = {0.2f, 0.4f, 0.6f, 1.0f};

class CanvasMesaTest : public CanvasSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        // Only the texture classes join here. Shader and material are registered in SetUp, after
        // the program factory.
        CanvasSceneTest::AddStandIns(standIns);
        RegisterClass_Texture();
        RegisterClass_Texture2D();
    }
    void SetUp() override
    {
        CanvasSceneTest::SetUp();
        ScreenManagerPointer()->SetScreenSize((float)kScreen, (float)kScreen);
        // Kept in a member because GoogleTest still runs TearDown when SetUp ends early, and
        // TearDown must know how far it got.
        m_Opened = m_Target.Open(kScreen);
        QORTA_REQUIRE_GL_OR_SKIP(m_Opened, "no Mesa OpenGL ES 2.0 context");
        CreateCameraRenderDriver();
        CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, kScreen, kScreen));
        Tintwork::InitializeModule();
        // The factory has to be in place before the shader text below is turned into GPU programs.
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        Shader::RegisterClass();
        Qorta::Material::RegisterClass();
        RegisterAllClasses();
        m_Material = Qorta::Material::CreateWithString(UIDefaultShaderText().c_str(), 0);
        ASSERT_NE(m_Material, nullptr);
        // Stops here with a clear cause, where an unsupported shader would otherwise show up as
        // wrong pixels in the drawing tests.
        ASSERT_TRUE(m_Material->GetShader()->IsSupported());
        m_White = static_cast<Texture2D*>(Object::CreateByClassID(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        ASSERT_TRUE(m_White->ResetFormatAndSize(1, 1, kTexFormatRGBA32, 0, 1, 0));
        // White is 1 in each channel, so multiplying by the texture leaves a quad's vertex colour
        // as it is.
        m_White->SetPixel(0, 0, 0, ColorRGBAf(1, 1, 1, 1));
        m_White->Apply(false, false);
    }
    // Calls SceneTest::TearDown directly and not CanvasSceneTest's, so that the material, texture
    // and GL target can go at their own points in the order. A step added to the base tear-down
    // doesn't reach these tests by itself.
    void TearDown() override
    {
        DestroyRootHierarchies();
        if (m_Material != nullptr)
        {
            // Read before the material is destroyed. The shader is an object of its own and
            // doesn't go with it.
            Shader* shader = m_Material->GetShader();
            DestroyObjectNoChecks(m_Material);
            DestroyObjectNoChecks(shader);
        }
        if (m_White != nullptr)
            DestroyObjectNoChecks(m_White);
        UI::Canvas::CleanupClass();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        // The driver is created only after a successful Open, so one flag covers both.
        if (m_Opened)
        {
            DestroyCameraRenderDriver();
            m_Target.Close();
        }
        SceneTest::TearDown();
        DestroyScreenManager();
        ShutdownShaders();
    }

    // A renderer at the canvas's centre showing one quad in its own space.
    CanvasRenderer* NewQuad(Transform* parent, Rectf local, uint8_t r, uint8_t g, uint8_t b)
    {
        CanvasRenderer* renderer = NewRenderer("quad", parent);
        // Turns a corner and a size into two corners: (-24, -24, 16, 16) spans -24 to -8 on both
        // axes.
        const std::vector<UIVertex> quad = Quad(local.x, local.y, local.x + local.width, local.y + local.height, r, g, b);
        renderer->SetVertices(quad.data(), 4);
        renderer->SetMaterial(m_Material, m_White);
        return renderer;
    }
    std::vector<uint8_t> Draw()
    {
        // Clearing before each draw makes an uncovered pixel read back as exactly kClear.
        m_Target.Clear(kClear[0], kClear[1], kClear[2], kClear[3]);
        CanvasManagerInstance()->RenderOverlays();
        return m_Target.ReadAll();
    }
    static void ExpectPixel(const std::vector<uint8_t>& image, int x, int y, const int expected[3], int tolerance,
                            const char* what)
    {
        // Rows are packed at four bytes a pixel: (9, 9) starts at byte (9 * 64 + 9) * 4 = 2340.
        const uint8_t* p = &image[((size_t)y * kScreen + x) * 4];
        // Alpha, the fourth byte, is not compared.
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(p[c] - expected[c]), tolerance) << what << " at " << x << ", " << y << " channel " << c;
    }
    // Adding 0.5 rounds to the nearest byte, so a product a hair under 102 still gives 102.
    static int ClearByte(int c) { return (int)(kClear[c] * 255.0f + 0.5f); }

    GlesSizedTarget m_Target;
    bool m_Opened = false;
    // This and m_White stay null when SetUp ends early, which TearDown checks before destroying
    // them.
    Qorta::Material* m_Material = nullptr;
    Texture2D* m_White = nullptr;
};

TEST_F(CanvasMesaTest, AnOpaqueQuadShowsItsColourInsideItsRectAndTheClearOutside)
{
    Canvas* canvas = NewCanvas("canvas", kRenderModeOverlay);
    // The canvas's centre is the screen's centre (32, 32): the quad covers 8..24.
    NewQuad(T(canvas), Rectf(-24, -24, 16, 16), 230, 40, 20);
    const std::vector<uint8_t> image = Draw();
    const int colour[3] = {230, 40, 20};
    const int clear[3] = {ClearByte(0), ClearByte(1), ClearByte(2)};
    ExpectPixel(image, 9, 9, colour, 0, "inside");
    // The covered pixels run from 8 to 23, so this is the last one on both axes.
    ExpectPixel(image, 23, 23, colour, 0, "inside corner");
    // Row 16 lies within the quad's rows, so only the right edge decides this pixel.
    ExpectPixel(image, 25, 16, clear, 0, "right of it");
    ExpectPixel(image, 40, 40, clear, 0, "elsewhere");
}

TEST_F(CanvasMesaTest, AGroupOfHalfAlphaBlendsTheQuadAtAQuantisedAlpha)
{
    Canvas* canvas = NewCanvas("canvas", kRenderModeOverlay);
    RectTransform* faded = NewRect("faded", T(canvas));
    // The group sits below the canvas, so its alpha goes into the element and not into what the
    // canvas inherits.
    Add<CanvasGroup>(&faded->GetGameObject(), CanvasGroup::kClassID)->SetAlpha(0.5f);
    NewQuad(faded, Rectf(-8, -8, 16, 16), 0, 0, 255);
    const std::vector<uint8_t> image = Draw();
    // Element alpha 0.5 times the vertex alpha, written as a byte: 128.
    int expected[3];
    const int colour[3] = {0, 0, 255};
    for (int c = 0; c < 3; ++c)
        expected[c] = (int)(ClearByte(c) + (colour[c] - ClearByte(c)) * 128.0f / 255.0f + 0.5f);
    ExpectPixel(image, 32, 32, expected, 1, "blended");
}

TEST_F(CanvasMesaTest, WhereTwoCanvasesOverlapTheHigherSortingOrderShows)
{
    // The canvas that must end on top is made first, so drawing in creation order would show red
    // in the overlap.
    Canvas* five = NewCanvas("five", kRenderModeOverlay);
    five->SetSortingOrder(5);
    Canvas* minusThree = NewCanvas("minus three", kRenderModeOverlay);
    minusThree->SetSortingOrder(-3);
    NewQuad(T(five), Rectf(-16, -16, 16, 16), 0, 200, 0);      // 16..32
    NewQuad(T(minusThree), Rectf(-8, -8, 16, 16), 200, 0, 0);  // 24..40
    const std::vector<uint8_t> image = Draw();
    const int green[3] = {0, 200, 0}, red[3] = {200, 0, 0};
    ExpectPixel(image, 28, 28, green, 0, "overlap");
    // Pixel 36 lies past the green quad's edge at 32, which shows that the lower canvas was drawn
    // at all.
    ExpectPixel(image, 36, 36, red, 0, "red alone");
}

TEST_F(CanvasMesaTest, ScaleTwoDoublesTheRectAroundTheScreenCentre)
{
    Canvas* canvas = NewCanvas("canvas", kRenderModeOverlay);
    canvas->SetScaleFactor(2.0f);
    // Units 0..8 right of the canvas's centre: screen pixels 32..48.
    NewQuad(T(canvas), Rectf(0, 0, 8, 8), 250, 250, 0);
    const std::vector<uint8_t> image = Draw();
    const int yellow[3] = {250, 250, 0};
    const int clear[3] = {ClearByte(0), ClearByte(1), ClearByte(2)};
    ExpectPixel(image, 33, 33, yellow, 0, "inside");
    ExpectPixel(image, 47, 47, yellow, 0, "far corner");
    // The doubled quad ends at 48. Without the scale it would end at 40, and the check at 47 would
    // fail.
    ExpectPixel(image, 49, 40, clear, 0, "past the doubled edge");
}

TEST_F(CanvasMesaTest, MaskCopiesRewriteTheStencilPropertiesWithTheBitClamped)
{
    Canvas* canvas = NewCanvas("canvas", kRenderModeOverlay);
    CanvasRenderer* mask = NewQuad(T(canvas), Rectf(0, 0, 8, 8), 255, 255, 255);
    // For a stencil s the mask takes the lowest power of two above it as its bit, and writes only
    // that bit. Stencil 1 takes bit 2, so the mask's stencil is 1 | 2 = 3, and the un-mask reads 3
    // and writes 2. A negative s takes bit 1 and counts for nothing in the combined value, though
    // the mask's read mask still carries it.
    struct Case { float stencil; float maskRead, maskWrite, maskStencil, unmaskRead, unmaskWrite; };
    const Case cases[] = {
        {1.0f, 1.0f, 2.0f, 3.0f, 3.0f, 2.0f},
        // A mask under two masks adds the third bit: its children carry 7.
        {3.0f, 3.0f, 4.0f, 7.0f, 7.0f, 4.0f},
        {7.0f, 7.0f, 8.0f, 15.0f, 15.0f, 8.0f},
        {127.0f, 127.0f, 128.0f, 255.0f, 255.0f, 128.0f},
        {255.0f, 255.0f, 128.0f, 255.0f, 255.0f, 128.0f}, // the bit stops at 2^7
        {-2.0f, -2.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        // Turning the mask off drops the copies of the previous case, so turning it on again makes
        // new ones from the stencil value set in between.
        mask->SetIsMask(false);
        m_Material->SetFloat(FastPropertyName("_Stencil"), c.stencil);
        mask->SetIsMask(true);
        Qorta::Material* maskCopy = PPtr<Qorta::Material>(mask->GetMaskMaterialID()).Resolve();
        Qorta::Material* unmaskCopy = PPtr<Qorta::Material>(mask->GetUnmaskMaterialID()).Resolve();
        ASSERT_NE(maskCopy, nullptr);
        ASSERT_NE(unmaskCopy, nullptr);
        EXPECT_EQ(maskCopy->GetFloat(FastPropertyName("_StencilReadMask")), c.maskRead) << c.stencil;
        EXPECT_EQ(maskCopy->GetFloat(FastPropertyName("_StencilWriteMask")), c.maskWrite) << c.stencil;
        EXPECT_EQ(maskCopy->GetFloat(FastPropertyName("_Stencil")), c.maskStencil) << c.stencil;
        EXPECT_EQ(maskCopy->GetFloat(FastPropertyName("_StencilOp")), 2.0f);
        EXPECT_EQ(unmaskCopy->GetFloat(FastPropertyName("_StencilReadMask")), c.unmaskRead) << c.stencil;
        EXPECT_EQ(unmaskCopy->GetFloat(FastPropertyName("_StencilWriteMask")), c.unmaskWrite) << c.stencil;
        EXPECT_EQ(unmaskCopy->GetFloat(FastPropertyName("_StencilOp")), 1.0f);
        // With no colour channel enabled, the un-mask changes the stencil without painting over
        // what was drawn.
        EXPECT_EQ(unmaskCopy->GetFloat(FastPropertyName("_ColorMask")), 0.0f);
    }
    mask->SetIsMask(false);
    // An ID of 0 shows that the copy is let go along with the mask setting.
    EXPECT_EQ(mask->GetMaskMaterialID(), 0);
}
} // namespace
