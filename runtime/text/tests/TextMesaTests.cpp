// Text meshes and line renderers drawn on the OpenGL ES 2.0 device on Mesa
// through an orthographic camera whose matrices are set on the device, one
// world unit a pixel. Expected pixels come from FreeType itself (the glyph
// bitmaps and metrics of DejaVu Sans at the same size, no hinting) and from
// the strip's own geometry, never from a drawn image.
#include "runtime/gfx/PropertySheet.h"
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/text/tests/TextTestFixture.h"
#include "runtime/text/tests/FreeTypeOracle.h"
#include "tools/writers/FontShaderText.h"

#include <cmath>
#include <sstream>

namespace
{
// Vertex colours as they are.
const char kMesaVertexColorShader[] = R"(Shader "Test/Vertex Color" {
SubShader { Pass { ZWrite Off Cull Off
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
" } }
} }
Fallback Off
})";

// Bounds of a quad's four vertices (x0, y0, x1, y1).
std::array<float, 4> GlyphQuadBounds(const std::vector<Vector3f>& positions, size_t quad)
{
    // Both corners start from the quad's first vertex, so the result doesn't depend on vertex
    // order, and an empty quad gives equal corners. The vector must hold at least 4 * quad + 4
    // positions.
    std::array<float, 4> b = { positions[4 * quad].x, positions[4 * quad].y, positions[4 * quad].x, positions[4 * quad].y };
    for (size_t k = 4 * quad; k < 4 * quad + 4; ++k)
    {
        b[0] = std::min(b[0], positions[k].x);
        b[1] = std::min(b[1], positions[k].y);
        b[2] = std::max(b[2], positions[k].x);
        b[3] = std::max(b[3], positions[k].y);
    }
    return b;
}

int MesaByte(float value) { return (int)std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f); }
} // namespace

// Runs the text scene against a real OpenGL ES context. SetUp adds the camera driver, target,
// shader factory and keyword state on top of the base fixture, and TearDown undoes them around the
// base teardown. A test creates its objects, calls UseCamera, clears, sets a pass, draws and reads
// the pixels back.
class TextMesaTest : public TextSceneTest
{
protected:
    // Target width and height in pixels. It is even, so half of it is a whole 64 and pixel edges
    // fall on whole world units.
    static constexpr int kSize = 128;
    // The camera's position: pixel column x covers world x from kCameraX - 64 + x.
    static constexpr int kCameraX = 48;
    // Row y covers world y from -80 + y, so the target shows world y from -80 to 48 and world x
    // from -16 to 112. Content has to stay in that window to be checked.
    static constexpr int kCameraY = -16;

    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        TextSceneTest::AddStandIns(standIns);
        // Drops the entries with class ID 20 before the camera class is registered below. The base
        // call has already dropped the IDs of the text scene's own classes.
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(), [](const StandInClass& c) { return c.classID == 20; }),
                       standIns.end());
        RegisterClass_Camera();
        RegisterClass_Shader();
        RegisterClass_Material();
    }
    void SetUp() override
    {
        TextSceneTest::SetUp();
        CreateCameraRenderDriver();
        m_Opened = m_Target.Open(kSize);
        // If this leaves SetUp early, GoogleTest still calls TearDown, which then finds
        // m_Materials empty and a target that did not open.
        QORTA_REQUIRE_GL_OR_SKIP(m_Opened, "no Mesa OpenGL ES 2.0 context");
        Tintwork::InitializeModule();
        // The factory stays registered for the whole test, since materials are built from shader
        // text in the test body. TearDown puts null back so that later tests don't inherit it.
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        // The keyword mask is global state, so it is zeroed here and again in TearDown to keep one
        // test's keywords out of the next.
        GlobalShaderKeywords().mask = 0;
    }
    void TearDown() override
    {
        for (Qorta::Material* material : m_Materials)
        {
            // The shader is read from the material first, because the material can't be asked once
            // it is destroyed. This expects each recorded material to have a shader of its own; a
            // shared one would be destroyed twice.
            Shader* shader = material->GetShader();
            DestroyObjectNoChecks(material);
            DestroyObjectNoChecks(shader);
        }
        // Textures and meshes release their device copies while the device lives.
        TextSceneTest::TearDown();
        DestroyCameraRenderDriver();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        GlobalShaderKeywords().mask = 0;
        m_Target.Close();
        ShutdownShaders();
    }

    // Builds a material with its shader from ShaderLab text and records it for TearDown, which
    // destroys both, so a test must not destroy them itself. A null result is passed back for the
    // test to assert on and is not recorded, since TearDown dereferences every entry.
    Qorta::Material* NewMaterial(const char* shaderText)
    {
        Qorta::Material* material = Qorta::Material::CreateWithString(EngineString(shaderText), 0);
        if (material != nullptr)
            m_Materials.push_back(material);
        return material;
    }

    // An orthographic camera one world unit a pixel, current in the driver,
    // with its view and projection on the device.
    Camera* UseCamera()
    {
        Qorta::GameObject* gameObject = NewObject("Main Camera");
        // The drawn content lies around z = 0, ten units from the camera along z.
        TransformOf(gameObject)->SetLocalPosition(Vector3f((float)kCameraX, (float)kCameraY, -10.0f));
        Camera* camera = Add<Camera>(gameObject, kClassCamera);
        // Defaults come first, or they would overwrite the orthographic settings that follow.
        camera->ResetToDefaults();
        camera->SetOrthographic(true);
        // The orthographic size is half the visible height: 64 units each way make 128 units over
        // 128 pixels.
        camera->SetOrthographicSize(kSize / 2.0f);
        CameraRenderDriverInstance()->SetCurrentCamera(camera);
        // The matrices are read only after position and projection are settled. The device gets
        // them as values of this moment, so moving the camera later needs another call.
        m_Target.Device().AssignViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
        m_Target.Device().AssignProjectionMatrix(camera->GetProjectionMatrix().GetPtr());
        return camera;
    }
    // The world point at the centre of a pixel.
    static float CenterX(int x) { return (float)(kCameraX - kSize / 2 + x) + 0.5f; }
    // Row 0 is the lowest row: CenterY(0) is -16 - 64 + 0.5 = -79.5, and CenterX(0) is -15.5.
    static float CenterY(int y) { return (float)(kCameraY - kSize / 2 + y) + 0.5f; }

    GlesSizedTarget m_Target;
    bool m_Opened = false;
    // Materials made by NewMaterial, destroyed with their shaders in TearDown.
    std::vector<Qorta::Material*> m_Materials;
};

TEST_F(TextMesaTest, TextMeshPixelsAreFreeTypeCoverageOverTheClearColour)
{
    const char* kText = "Qorta";
    const int kFontSize = 32;
    const std::vector<FreeTypeOracleGlyph> glyphs = RenderWithFreeType(kDejaVuSans, kText, kFontSize);
    // The text is ASCII, so one glyph a byte lets index i stand for the same character in the
    // oracle, the quads and the string.
    ASSERT_EQ(glyphs.size(), strlen(kText));

    Font* font = NewDynamicFont(kDejaVuSans, kFontSize);
    // With a scale of 1 a generated unit is one world unit, and so one pixel under UseCamera. Any
    // other scale would resample the glyphs and break the comparison with FreeType's bitmaps.
    font->SetPixelScale(1.0f);
    Texture2D* glyphTexture = static_cast<Texture2D*>(font->GetTexture().Resolve());
    ASSERT_NE(glyphTexture, nullptr);
    glyphTexture->SetFilterMode(0);
    Qorta::Material* material = NewMaterial(FontShaderText().c_str());
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(material->GetShader()->IsSupported());
    material->SetTexture(FastPropertyName("_MainTex"), glyphTexture);

    Qorta::GameObject* gameObject = NewObject("Text");
    MeshRenderer* renderer = Add<MeshRenderer>(gameObject, kClassMeshRenderer);
    TextMesh* text = Add<TextMesh>(gameObject, kClassTextMesh);
    // Alpha is 255, so the blend weight is the glyph's coverage alone. Red is 255 over a clear red
    // of 0, which makes covered pixels easy to tell from background.
    const ColorRGBA32 color(255, 200, 40, 255);
    text->SetFont(PPtr<Font>(font));
    text->SetColor(color);
    text->SetText(EngineString(kText));
    Mesh* mesh = text->GetOrCreateMesh();
    ASSERT_NE(mesh, nullptr);
    std::vector<Vector3f> positions;
    mesh->GetVertexPositions(positions);
    // A quad a character, then the pen's end as an empty one.
    ASSERT_EQ(positions.size(), 4 * glyphs.size() + 4);

    // The layout's pen starts at the first glyph's bitmap less FreeType's
    // offset and moves by FreeType's rounded advances (no kerning table).
    const std::array<float, 4> first = GlyphQuadBounds(positions, 0);
    const float penX = first[0] - (float)glyphs[0].left, baseline = first[3] - (float)glyphs[0].top;
    // Texels match pixels one to one only from a whole-pixel start. The integer casts that fill
    // origins below also truncate, which is exact only for whole values.
    ASSERT_EQ(penX, std::round(penX)) << "whole pixels";
    ASSERT_EQ(baseline, std::round(baseline)) << "whole pixels";
    std::vector<std::array<int, 2>> origins; // each bitmap's top-left corner in world units
    float pen = penX;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        SCOPED_TRACE(kText[i]);
        const FreeTypeOracleGlyph& g = glyphs[i];
        const std::array<float, 4> b = GlyphQuadBounds(positions, i);
        EXPECT_FLOAT_EQ(b[0], pen + (float)g.left);
        EXPECT_FLOAT_EQ(b[3], baseline + (float)g.top);
        EXPECT_FLOAT_EQ(b[2] - b[0], (float)g.width);
        EXPECT_FLOAT_EQ(b[3] - b[1], (float)g.rows);
        origins.push_back({ (int)(pen + (float)g.left), (int)(baseline + (float)g.top) });
        pen += g.advance;
    }

    UseCamera();
    const float clear[4] = { 0.0f, 0.25f, 0.5f, 1.0f };
    m_Target.Clear(clear[0], clear[1], clear[2], clear[3]);
    m_Target.Device().SetVertexColorsPresent(true);
    ASSERT_NE(nullptr, material->SetPass(0, 0));
    // The mask includes UV because the font shader samples the glyph texture. The line test leaves
    // it out, as its shader reads only position and colour.
    renderer->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor | kVertexMaskUV);
    const std::vector<uint8_t> pixels = m_Target.ReadAll();

    // Glyphs blend in order over the 8-bit target: out + (colour - out) * c / 255.
    std::vector<std::array<int, 3>> expected((size_t)kSize * kSize,
                                             { MesaByte(clear[0]), MesaByte(clear[1]), MesaByte(clear[2]) });
    const int rgb[3] = { color.r, color.g, color.b };
    for (size_t i = 0; i < glyphs.size(); ++i)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                // Floor, not a cast, finds the pixel's left edge at negative coordinates: -15.5
                // must become -16, where a cast gives -15.
                const int column = (int)std::floor(CenterX(x)) - origins[i][0];
                // Bitmap rows run down while world y runs up. With a glyph top at -5, the pixel
                // centred on -5.5 floors to -6, and -5 - 1 + 6 is row 0.
                const int row = origins[i][1] - 1 - (int)std::floor(CenterY(y));
                if (column < 0 || row < 0 || column >= glyphs[i].width || row >= glyphs[i].rows)
                    continue;
                const float c = (float)glyphs[i].At(column, row) / 255.0f;
                // A reference, so that where two bitmaps overlap the later glyph blends over the
                // earlier one's rounded result. For green, 64 moving towards 200 at coverage 128
                // gives 64 + 136 * 128 / 255, rounded to 132.
                std::array<int, 3>& out = expected[(size_t)y * kSize + x];
                for (int k = 0; k < 3; ++k)
                    out[k] = (int)std::lround((float)out[k] + (float)(rgb[k] - out[k]) * c);
            }
    int covered = 0, wrong = 0;
    std::ostringstream firstWrong;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const std::array<int, 3>& e = expected[(size_t)y * kSize + x];
            const uint8_t* p = &pixels[((size_t)y * kSize + x) * 4];
            // Counts expected pixels, not drawn ones. Even a coverage of 1 lifts red from 0 to 1,
            // so the count shows that the text falls in the window and the comparison isn't
            // background against background.
            covered += e[0] != MesaByte(clear[0]) ? 1 : 0;
            bool near = true;
            // Only the three colour channels are compared, each with one step of slack for
            // rounding in the blend.
            for (int k = 0; k < 3; ++k)
                near = near && std::abs((int)p[k] - e[k]) <= 1;
            // The increment runs for every mismatch, so wrong is the full count while only the
            // first five are printed.
            if (!near && ++wrong <= 5)
                firstWrong << " (" << x << ", " << y << "): (" << (int)p[0] << ", " << (int)p[1] << ", " << (int)p[2]
                           << ") expected (" << e[0] << ", " << e[1] << ", " << e[2] << ")";
        }
    EXPECT_GT(covered, 400) << "the glyphs lie inside the target";
    EXPECT_EQ(wrong, 0) << firstWrong.str();
}

TEST_F(TextMesaTest, ARedLineFourPixelsWideCoversItsStrip)
{
    Qorta::Material* material = NewMaterial(kMesaVertexColorShader);
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(material->GetShader()->IsSupported());
    Qorta::GameObject* gameObject = NewObject("Line");
    LineRenderer* line = Add<LineRenderer>(gameObject, kClassLineRenderer);
    // A slanted segment with fractional ends, about 123.2 units long and wholly inside the window.
    // Its edges cross the pixel grid at many different offsets.
    const Vector3f a(-5.3f, -49.7f, 0.0f), b(101.1f, 12.4f, 0.0f);
    line->SetUseWorldSpace(true);
    line->SetVertexCount(2);
    line->SetPosition(0, a);
    line->SetPosition(1, b);
    line->SetWidth(4.0f, 4.0f);
    line->SetColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(1, 0, 0, 1));

    UseCamera();
    const float clear[4] = { 0.0f, 0.25f, 0.5f, 1.0f };
    m_Target.Clear(clear[0], clear[1], clear[2], clear[3]);
    ASSERT_NE(nullptr, material->SetPass(0, 0));
    m_Target.Device().SetVertexColorsPresent(true);
    line->RenderSubset(0, kVertexMaskPosition | kVertexMaskColor);
    const std::vector<uint8_t> pixels = m_Target.ReadAll();

    // Seen along z, the strip is the segment widened by 2 on each side, with
    // flat ends. Centres within 0.05 of its outline may go either way.
    const float dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / length, uy = dy / length;
    const std::array<int, 4> red = { 255, 0, 0, 255 };
    // Alpha is compared in this test: the clear sets it to 1 and the line's colour has it at 1, so
    // both cases expect 255.
    const std::array<int, 4> background = { MesaByte(clear[0]), MesaByte(clear[1]), MesaByte(clear[2]), 255 };
    int redCount = 0, wrong = 0;
    std::ostringstream firstWrong;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const float px = CenterX(x) - a.x, py = CenterY(y) - a.y;
            // Turns the pixel centre into distances along the segment and away from it, using the
            // unit direction of about (0.864, 0.504).
            const float along = px * ux + py * uy, across = std::fabs(-px * uy + py * ux);
            // The smallest margin to the two ends and the sides, positive inside. Beside the
            // middle of the line, a centre 1 unit away gives min(61.6, 61.6, 1) = 1 and is red;
            // one 3 units away gives -1 and is background.
            const float inside = std::min({ along, length - along, 2.0f - across });
            if (std::fabs(inside) < 0.05f)
                continue;
            const std::array<int, 4>& expected = inside > 0 ? red : background;
            redCount += inside > 0 ? 1 : 0;
            const uint8_t* p = &pixels[((size_t)y * kSize + x) * 4];
            bool near = true;
            for (int k = 0; k < 4; ++k)
                near = near && std::abs((int)p[k] - expected[k]) <= 1;
            if (!near && ++wrong <= 5)
                firstWrong << " (" << x << ", " << y << "): (" << (int)p[0] << ", " << (int)p[1] << ", " << (int)p[2]
                           << ", " << (int)p[3] << ") expected (" << expected[0] << ", " << expected[1] << ", "
                           << expected[2] << ", " << expected[3] << ")";
        }
    // The strip's area is about 4 * 123.2 = 493 pixels, so 300 leaves room for the skipped outline
    // and still proves that red was expected in the window.
    EXPECT_GT(redCount, 300);
    EXPECT_EQ(wrong, 0) << firstWrong.str();
}
