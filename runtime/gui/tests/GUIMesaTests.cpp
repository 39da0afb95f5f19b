// The GUI drawn on the OpenGL ES 2.0 device on Mesa (64 x 64) on a repaint,
// through the built-in GUI shaders and the clip texture. Expected pixels come
// from the formulas: the background's texels by the nine-slice rule, glyph
// coverage from FreeType itself (DejaVu Sans, no hinting) blended over the
// clear colour, and the clip's edge; never from a drawn image.
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/gui/GUIStyle.h"
#include "runtime/gui/IMGUI/GUIContent.h"
#include "runtime/gui/IMGUI/GUIControls.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/text/tests/FreeTypeOracle.h"
#include "runtime/text/tests/TextTestFixture.h"
#include "tools/writers/GUIShaderText.h"

#include <array>
#include <cmath>
#include <sstream>

namespace
{
// The pixel positions written out in the tests below, such as the clip edge at 30 and the frame
// from 8 to 56, assume a target of this size.
constexpr int kSize = 64;
// The shader lookup set in SetUp is a lambda without captures, so it reaches the two shaders
// through these globals, which each SetUp fills again.
Shader* g_ClipShader = nullptr;
Shader* g_ClipTextShader = nullptr;

// Halves round away from zero, so 0.25 gives 63.75 and then 64, and 0.5 gives 127.5 and then 128.
// Values outside 0 to 1 are clamped first.
int Byte(float value) { return (int)std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

// SetUp builds in a fixed order: the target, then the program factory, the shaders, the lookup
// hook and last the dispatcher. TearDown starts with the dispatcher, so the hook is still in place
// while it is destroyed.
class GUIMesaTest : public TextSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        TextSceneTest::AddStandIns(standIns);
        RegisterClass_Shader();
        RegisterClass_Material();
    }
    void SetUp() override
    {
        TextSceneTest::SetUp();
        m_Opened = m_Target.Open(kSize);
        QORTA_REQUIRE_GL_OR_SKIP(m_Opened, "no Mesa OpenGL ES 2.0 context");
        Tintwork::InitializeModule();
        // The factory must be registered before the first NewShader call, which expects its shader
        // to be supported.
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        // The keyword mask is global to the process. It is cleared here and again in TearDown, so
        // no keyword passes from one test to another.
        GlobalShaderKeywords().mask = 0;
        g_ClipShader = NewShader(GUITextureClipShaderText());
        g_ClipTextShader = NewShader(GUITextureClipTextShaderText());
        // Names are matched exactly, extension included; any other name gives null.
        GetShaderAssetHooks().findBuiltinShader = [](const char* name) -> Shader* {
            const std::string file(name);
            return file == "Internal-GUITextureClip.shader"       ? g_ClipShader
                   : file == "Internal-GUITextureClipText.shader" ? g_ClipTextShader
                                                                  : nullptr;
        };
        GUIDispatcher::Create();
    }
    void TearDown() override
    {
        GUIDispatcher::Destroy();
        // Assigning a default set of hooks drops the lambda, so a later test can't be handed this
        // test's shaders by name.
        GetShaderAssetHooks() = ShaderAssetHooks();
        TextSceneTest::TearDown();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        GlobalShaderKeywords().mask = 0;
        m_Target.Close();
        ShutdownShaders();
    }
    Shader* NewShader(const std::string& text)
    {
        Shader* shader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        shader->AssignScript(EngineString(text.c_str()));
        // This is an EXPECT because the ASSERT macros return without a value and can't be used in
        // a method that returns one. An unsupported shader is reported and still returned.
        EXPECT_TRUE(shader->IsSupported());
        return shader;
    }
    // A repaint event in a behaviour's scope, as a GUI method sees it.
    template<class F>
    void Repaint(F draw)
    {
        // The event is stored in the state before BeginEvent, which reads it from there. The owner
        // scope opens inside the clip scope and closes before it, so a draw callback must pop
        // whatever clips it pushes.
        GUIState& state = GetActiveGUIState();
        GuiEventRecord event;
        event.type = kGuiEventRepaint;
        // The mouse lies far outside the 64 x 64 target, so nothing drawn there is under it.
        event.mousePosition = Vector2f(-100, -100);
        state.Event() = event;
        GUIClipState::BeginEvent(state.clip, state.Event());
        GUIState::BeginOwner(state, m_Owner);
        draw(state);
        GUIState::EndOwner(state);
        GUIClipState::EndEvent(state.clip, state.Event());
    }
    // Compares every pixel with expected(x, y) (GUI y runs down, the read rows
    // up), within 1; the count of others, the first few described.
    template<class Expected>
    static int CountWrongPixels(const std::vector<uint8_t>& pixels, Expected expected, std::string& firstWrong)
    {
        int wrong = 0;
        std::ostringstream text;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                // The callback runs exactly once for each pixel, row by row. The label test relies
                // on this, since its callback also counts glyph pixels.
                const std::array<int, 3> e = expected(x, y);
                // GUI row 0 is the last row read: y = 0 takes row 63, which starts at byte 63 * 64
                // * 4 = 16128.
                const uint8_t* p = &pixels[((size_t)(kSize - 1 - y) * kSize + x) * 4];
                bool near = true;
                // Only red, green and blue are compared; alpha is ignored.
                for (int k = 0; k < 3; ++k)
                    near = near && std::abs((int)p[k] - e[k]) <= 1;
                // The count goes up for every wrong pixel because the increment comes before the
                // comparison with 5; only the text stops after five.
                if (!near && ++wrong <= 5)
                    text << " (" << x << ", " << y << "): (" << (int)p[0] << ", " << (int)p[1] << ", " << (int)p[2]
                         << ") expected (" << e[0] << ", " << e[1] << ", " << e[2] << ")";
            }
        firstWrong = text.str();
        return wrong;
    }

    GlesSizedTarget m_Target;
    bool m_Opened = false;
    GUIControlIDState m_Owner;
};
} // namespace

TEST_F(GUIMesaTest, ABorderedBackgroundKeepsItsFrameAndFillsItsMiddle)
{
    const std::array<int, 3> frame = {200, 40, 40}, middle = {40, 160, 220};
    Texture2D* background = NewTexture();
    ASSERT_TRUE(background->ResetFormatAndSize(16, 16, kTexFormatRGBA32, 0, 1, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // The frame is 4 texels wide on each side, which leaves a middle of 8 x 8 texels, from
            // 4 to 11 both ways.
            const bool border = x < 4 || y < 4 || x >= 12 || y >= 12;
            uint8_t* texel = background->GetRawImageData() + 4 * (y * 16 + x);
            for (int k = 0; k < 3; ++k)
                texel[k] = (uint8_t)(border ? frame[k] : middle[k]);
            texel[3] = 255;
        }
    background->SetFilterMode(0);
    background->SetWrapMode(1);
    background->Apply(false, false);
    GUIStyle style;
    style.m_Normal.m_Background.SetInstanceID(background->GetInstanceID());
    // The border equals the texture's frame width. Drawn at 48 x 24, the frame stays 4 pixels wide
    // while the 8 x 8 middle stretches to 40 x 16.
    style.m_Border = RectOffset{4, 4, 4, 4};

    const float clear[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    m_Target.Clear(clear[0], clear[1], clear[2], clear[3]);
    Repaint([&](GUIState&) { style.Draw(Rectf(8, 8, 48, 24), GUIContent(), false, false, false, false); });
    const std::vector<uint8_t> pixels = m_Target.ReadAll();

    std::string firstWrong;
    const int wrong = CountWrongPixels(pixels, [&](int x, int y) {
        // The drawn rect starts at 8, 8 and is 48 x 24, so it ends before x = 56 and y = 32.
        // Moving 4 pixels inward gives the limits 12, 52, 12 and 28 on the next line: pixel (11,
        // 20) is frame, (12, 20) is middle.
        const bool inside = x >= 8 && x < 56 && y >= 8 && y < 32;
        const bool border = x < 12 || x >= 52 || y < 12 || y >= 28;
        if (inside)
            return border ? frame : middle;
        return std::array<int, 3>{Byte(clear[0]), Byte(clear[1]), Byte(clear[2])};
    }, firstWrong);
    EXPECT_EQ(wrong, 0) << firstWrong;
}

TEST_F(GUIMesaTest, ALabelIsMaskedRightOfItsClip)
{
    const char* kText = "QoQo";
    const int kFontSize = 16;
    const std::vector<FreeTypeOracleGlyph> glyphs = RenderWithFreeType(kDejaVuSans, kText, kFontSize);
    // The loops below pair glyph i with the mesh's quad i, which needs one glyph for each
    // character.
    ASSERT_EQ(glyphs.size(), strlen(kText));
    Font* font = NewDynamicFont(kDejaVuSans, kFontSize);
    font->SetPixelScale(1.0f);
    Texture2D* glyphTexture = static_cast<Texture2D*>(font->GetTexture().Resolve());
    ASSERT_NE(glyphTexture, nullptr);
    glyphTexture->SetFilterMode(0);
    GUIStyle style;
    style.m_Font.SetInstanceID(font->GetInstanceID());
    // The components are whole bytes divided by 255, so they match the integers 255, 200 and 40
    // used for blending below.
    style.m_Normal.m_TextColor = ColorRGBAf(1.0f, 200.0f / 255.0f, 40.0f / 255.0f, 1.0f);
    GUIContent content;
    content.text = u"QoQo";
    // The rect runs from x = 4 to 64, well past the clip's right edge at 30, so the rect itself
    // doesn't cut the text there.
    const Rectf rect(4, 20, 60, 30);

    const float clear[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    m_Target.Clear(clear[0], clear[1], clear[2], clear[3]);
    Repaint([&](GUIState& state) {
        // The clip covers the target's full height, so only its right edge can hide part of the
        // text.
        GUIClipState::Push(state.clip, state.Event(), Rectf(0, 0, 30, 64), 0, 0, Vector2f(0, 0), false);
        GUI::DoLabel(state, rect, content, style);
        GUIClipState::Pop(state.clip, state.Event());
    });
    const std::vector<uint8_t> pixels = m_Target.ReadAll();

    // Where the label's glyph quads lie: the mesh's quads moved to the text rect.
    CachedTextMesh* mesh = style.GetTextMesh(rect, content, style.m_Normal.m_TextColor);
    ASSERT_NE(mesh, nullptr);
    Rectf imageRect, textRect;
    Vector2f size;
    // The image size is zero, and position, alignment and offset are zero too, so the layout
    // places the text alone.
    GUIStyle::LayoutContent(rect, 0, 0, mesh->textRect.width, mesh->textRect.height, 0, 0, Vector2f(0, 0), imageRect,
                            textRect, size);
    const Vector2f offset = CachedTextMesh::GetAlignedOffset(*mesh, textRect);
    std::vector<std::array<int, 2>> origins;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        // The bounds start inverted, so the first vertex replaces all four. Each glyph owns four
        // vertices in a row, glyph 2 having 8 to 11, and their order within the quad doesn't
        // matter.
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (size_t k = 4 * i; k < 4 * i + 4; ++k)
        {
            left = std::min(left, mesh->drawVertices[k].position.x);
            right = std::max(right, mesh->drawVertices[k].position.x);
            top = std::min(top, mesh->drawVertices[k].position.y);
            bottom = std::max(bottom, mesh->drawVertices[k].position.y);
        }
        // A quad must be exactly as large as FreeType's bitmap. Only then does one bitmap cell
        // fall on one pixel, as the lookup by column and row below assumes.
        EXPECT_EQ(right - left, (float)glyphs[i].width) << i;
        EXPECT_EQ(bottom - top, (float)glyphs[i].rows) << i;
        origins.push_back({(int)(left + offset.x), (int)(top + offset.y)});
    }
    // Without glyph pixels beyond the clip, the test would pass even if nothing were masked.
    ASSERT_GT(origins.back()[0] + glyphs.back().width, 31) << "the text runs past the clip";

    const int color[3] = {255, 200, 40};
    int covered = 0, masked = 0;
    std::string firstWrong;
    const int wrong = CountWrongPixels(pixels, [&](int x, int y) {
        // Each pixel starts as the clear colour and takes the glyphs in text order, so where quads
        // overlap the later glyph blends over the earlier result.
        std::array<int, 3> expected = {Byte(clear[0]), Byte(clear[1]), Byte(clear[2])};
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            const int column = x - origins[i][0], row = y - origins[i][1];
            if (column < 0 || row < 0 || column >= glyphs[i].width || row >= glyphs[i].rows)
                continue;
            const int c = glyphs[i].At(column, row);
            // The clip ends at x = 30, so column 29 is the last one drawn. From 30 on the clear
            // colour must remain, and coverage there is only counted.
            if (x >= 30)
            {
                masked += c > 0 ? 1 : 0;
                continue;
            }
            // With coverage 128 over the clear colour (0, 64, 128), the result is (128, 132, 84).
            for (int k = 0; k < 3; ++k)
                expected[k] = (int)std::lround((float)expected[k] + (float)(color[k] - expected[k]) * (float)c / 255.0f);
            covered += c > 0 ? 1 : 0;
        }
        return expected;
    }, firstWrong);
    // These two counts show that the glyphs have ink on both sides of the clip edge; blank glyphs
    // would otherwise match a target that shows only the clear colour.
    EXPECT_GT(covered, 50);
    EXPECT_GT(masked, 50) << "glyph coverage lies right of the clip";
    EXPECT_EQ(wrong, 0) << firstWrong;
}
