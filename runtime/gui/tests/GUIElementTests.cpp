// The screen-space GUI elements: the registry's pending operations, the
// layer's hit test (depth, ties, layer 2, the viewport, no camera), the
// elements' screen rectangles, their stored forms pinned against hand-written
// type trees, and a nine-sliced texture drawn on the OpenGL ES 2.0 device on
// Mesa (64 x 64) whose corners keep their pixel size at two scales.
#include "runtime/gfx/ShaderKeywords.h"
#include "runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "runtime/gfx/tests/GlesSizedTarget.h"
#include "runtime/gfx/tests/MesaRequirement.h"
#include "runtime/gui/elements/GUIElement.h"
#include "runtime/gui/elements/GUILayer.h"
#include "runtime/gui/elements/GUIText.h"
#include "runtime/gui/elements/GUITexture.h"
#include "runtime/render/Camera.h"
#include "runtime/render/CameraRenderDriver.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/text/tests/TextTestFixture.h"
#include "tools/writers/GUIShaderText.h"
#include "testing/GridFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace
{
// With 64 pixels a centred element at scale 0.5 covers 16 to 48 and one at 0.75 covers 8 to 56, so
// edges fall on whole pixels and can be compared exactly.
constexpr int kScreenSize = 64;

// Adds the real camera, shader, material and GUI element classes to the text scene, along with the
// render driver that gives cameras a window. The tests built on it need no graphics device; those
// that read pixels use the derived GUIElementMesaTest.
class GUIElementTest : public TextSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        standIns.erase(std::remove_if(standIns.begin(), standIns.end(),
                                      [](const StandInClass& c) { return c.classID == kClassCamera; }),
                       standIns.end());
        TextSceneTest::AddStandIns(standIns);
        RegisterClass_Camera();
        RegisterClass_Shader();
        RegisterClass_Material();
        RegisterClass_GUIElement();
        RegisterClass_GUILayer();
        RegisterClass_GUITexture();
        RegisterClass_GUIText();
    }
    void SetUp() override
    {
        TextSceneTest::SetUp();
        // The driver is created before its window rectangle is set and before a test makes a
        // camera, since the camera's viewport depends on that window.
        CreateCameraRenderDriver();
        CameraRenderDriverInstance()->SetWindowRect(Rectf(0, 0, kScreenSize, kScreenSize));
        GUILayer::InitializeClass();
    }
    void TearDown() override
    {
        // Undoes SetUp from the end: the scene's objects go first, while the layer class and the
        // render driver they may use still exist, and the base fixture is torn down last.
        DestroyRootHierarchies();
        GUILayer::CleanupClass();
        DestroyCameraRenderDriver();
        TextSceneTest::TearDown();
    }
    GUILayer* NewLayeredCamera()
    {
        Qorta::GameObject* holder = NewObject("camera");
        // The camera goes on before the layer, and both sit on one object, because the layer draws
        // and hit-tests through the camera beside it.
        Add<Camera>(holder, kClassCamera);
        return Add<GUILayer>(holder, GUILayer::kClassID);
    }
    // A texture element at the viewport position and scale, depth z.
    GUITexture* NewTextureElement(float x, float y, float scale, float z = 0.0f, uint32_t layer = 0)
    {
        // The holder starts inactive so that its layer, position and scale are in place before the
        // element is enabled. Activate then queues the element; it joins the registry's list at
        // the layer's next draw.
        Qorta::GameObject* holder = NewObject("element", false);
        holder->SetLayer(layer);
        TransformOf(holder)->SetLocalPosition(Vector3f(x, y, z));
        TransformOf(holder)->SetLocalScale(Vector3f(scale, scale, 1));
        GUITexture* element = Add<GUITexture>(holder, GUITexture::kClassID);
        holder->Activate();
        return element;
    }
    static bool IsRegistered(const GUIElement& element)
    {
        // Looks in the list the layer draws from. An element whose add is still pending is not in
        // it and counts as not registered.
        const std::vector<int>& ids = GUIElementRegistry::Registered();
        return std::find(ids.begin(), ids.end(), element.GetInstanceID()) != ids.end();
    }
};

// One node a line: "<indent><type> <name> v<version> m<meta flags in hex>".
void DumpTree(const TypeTree& node, int depth, std::string& out)
{
    // The longest text is 24 characters, with 11 for the version and 8 for the flags, plus the
    // terminating zero, so 48 bytes are enough.
    char flags[48];
    std::snprintf(flags, sizeof(flags), " v%d m%x\n", node.m_Version, node.m_MetaFlag);
    out += std::string((size_t)depth * 2, ' ') + node.m_Type.c_str() + " " + node.m_Name.c_str() + flags;
    // A parent is written before its children and the children in stored order, so a changed order
    // of fields shows up as a difference in the text.
    for (const TypeTree& child : node.m_Children)
        DumpTree(child, depth + 1, out);
}

// Lets the object describe itself: its own SerializeTypeTree runs against a transfer that records
// types, names, versions and flags into the tree. The object is the only input, so the text
// changes when the serialization code does.
template<class T>
std::string TreeOf(T& object)
{
    TypeTree root;
    LayoutTransfer layout(root, 0, &object, sizeof(T));
    object.SerializeTypeTree(layout);
    std::string out;
    DumpTree(root, 0, out);
    return out;
}
} // namespace

TEST_F(GUIElementTest, AnElementEnabledAndDisabledInOneFrameIsNeitherDrawnNorKept)
{
    GUILayer* layer = NewLayeredCamera();
    GUITexture* brief = NewTextureElement(0.5f, 0.5f, 0.5f);
    GUITexture* kept = NewTextureElement(0.5f, 0.5f, 0.5f);
    // Both the add from creation and this removal are still pending, so they have to cancel out
    // when the layer applies them.
    brief->ChangeEnabled(false);
    EXPECT_FALSE(IsRegistered(*kept)) << "nothing changes before the layer draws";
    // Drawing is what applies the pending operations, which is why the pending list is empty
    // afterwards.
    layer->RenderGUIElements();
    EXPECT_FALSE(IsRegistered(*brief));
    EXPECT_TRUE(IsRegistered(*kept));
    EXPECT_TRUE(GUIElementRegistry::Pending().empty());
    // Queues a removal, an add and then another request to enable. Applied in turn they must leave
    // a single entry, or the element would be drawn twice.
    kept->ChangeEnabled(false);
    kept->ChangeEnabled(true);
    kept->ChangeEnabled(true);
    layer->RenderGUIElements();
    EXPECT_TRUE(IsRegistered(*kept)) << "a repeated add keeps one entry";
    EXPECT_EQ(GUIElementRegistry::Registered().size(), 1u);
}

TEST_F(GUIElementTest, TheHitIsTheDeepestElementUnderThePointOutsideLayerTwo)
{
    GUILayer* layer = NewLayeredCamera();
    GUITexture* first = NewTextureElement(0.5f, 0.5f, 0.5f, 1.0f);
    GUITexture* twin = NewTextureElement(0.5f, 0.5f, 0.5f, 1.0f);
    GUITexture* ignored = NewTextureElement(0.5f, 0.5f, 0.5f, 5.0f, 2);
    // Position and scale 0.1 make 6.4 pixels each, so this element spans 3.2 to 9.6 and holds (6,
    // 6). The others span 16 to 48, which leaves (60, 4) over nothing.
    GUITexture* corner = NewTextureElement(0.1f, 0.1f, 0.1f, 0.0f);
    // The hit test searches registered elements, so the pending adds are applied by a draw first.
    layer->RenderGUIElements();
    // The order in which instance IDs are handed out is not relied on; the expected winner of the
    // tie is worked out from the IDs themselves.
    GUIElement* lower = first->GetInstanceID() < twin->GetInstanceID() ? first : twin;
    struct Case
    {
        Vector3f point;
        GUIElement* expected;
        const char* what;
    };
    // The first point also lies under the element at depth 5, which would win by depth but for its
    // layer 2. In the last case y = 64 is one past the final row: the viewport runs from 0 up to
    // but not including 64.
    const Case cases[] = {
        {Vector3f(32, 32, 0), lower, "equal depths: the lower instance ID; layer 2 is never hit"},
        {Vector3f(6, 6, 0), corner, "the corner element"},
        {Vector3f(60, 4, 0), nullptr, "no element there"},
        {Vector3f(-1, 32, 0), nullptr, "outside the viewport"},
        {Vector3f(32, 64, 0), nullptr, "outside the viewport, at its far edge"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer->HitTest(c.point), c.expected) << c.what;
    EXPECT_NE(ignored, nullptr);

    // Adding a layer brings a camera along; one built without it hits and draws nothing.
    GUILayer* lonely = static_cast<GUILayer*>(Object::CreateByClassID(GUILayer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(lonely->HitTest(Vector3f(32, 32, 0)), nullptr);
    lonely->RenderGUIElements();
    // It belongs to no game object, so destroying the hierarchies in TearDown would not reach it.
    DestroyObjectNoChecks(lonely);
}

TEST_F(GUIElementTest, ATextureAtTheCentreAtHalfScaleCoversTheMiddleQuarter)
{
    GUITexture* element = NewTextureElement(0.5f, 0.5f, 0.5f);
    const Rectf r = element->GetScreenRect(Rectf(0, 0, kScreenSize, kScreenSize));
    // Half of 64 is 32 pixels, centred on 32, which gives 16 to 48 both ways.
    EXPECT_EQ(r, Rectf(16, 16, 32, 32));
    element->SetPixelInset(Rectf(-2, 3, 4, 5));
    // x is 16 - 2 = 14, y is 16 + 3 = 19, the width 32 + 4 = 36 and the height 32 + 5 = 37.
    EXPECT_EQ(element->GetScreenRect(Rectf(0, 0, kScreenSize, kScreenSize)), Rectf(14, 19, 36, 37))
        << "the inset moves the corner and adds to the far edge";
}

// Names, types, order, versions and flags are compared as one text, so a change to any of them in
// the serialization fails here. Data already stored depends on these trees; adjust the expected
// text only together with a deliberate change of format.
TEST_F(GUIElementTest, TheStoredFormsMatchTheirTypeTrees)
{
    GUITexture* texture = NewTextureElement(0, 0, 1);
    // The behaviour's fields, then the texture, its colour (floats), its inset and borders.
    const char* kBehaviour = "  PPtr<GameObject> m_GameObject v1 m10041\n"
                             "    int m_FileID v1 m10041\n"
                             "    int m_PathID v1 m10041\n"
                             "  UInt8 m_Enabled v1 m4101\n";
    EXPECT_EQ(TreeOf(*texture), std::string("GUITexture Base v1 m8000\n") + kBehaviour +
                                    "  PPtr<Texture> m_Texture v1 m800\n"
                                    "    int m_FileID v1 m801\n"
                                    "    int m_PathID v1 m801\n"
                                    "  ColorRGBA m_Color v1 m200800\n"
                                    "    float r v1 m200801\n"
                                    "    float g v1 m200801\n"
                                    "    float b v1 m200801\n"
                                    "    float a v1 m200801\n"
                                    "  Rectf m_PixelInset v2 m0\n"
                                    "    float x v1 m0\n"
                                    "    float y v1 m0\n"
                                    "    float width v1 m0\n"
                                    "    float height v1 m0\n"
                                    "  int m_LeftBorder v1 m0\n"
                                    "  int m_RightBorder v1 m0\n"
                                    "  int m_TopBorder v1 m0\n"
                                    "  int m_BottomBorder v1 m0\n");
    // Shares the behaviour's fields with the texture element but stores its colour differently:
    // one packed integer under version 2 in place of four floats under version 1.
    Qorta::GameObject* holder = NewObject("text");
    GUIText* text = Add<GUIText>(holder, GUIText::kClassID);
    // Version 3, the colour packed in one "rgba".
    EXPECT_EQ(TreeOf(*text), std::string("GUIText Base v3 m8000\n") + kBehaviour +
                                 "  string m_Text v1 m8800\n"
                                 "    Array Array v1 m4801\n"
                                 "      int size v1 m801\n"
                                 "      char data v1 m801\n"
                                 "  SInt16 m_Anchor v1 m800\n"
                                 "  SInt16 m_Alignment v1 m800\n"
                                 "  Vector2f m_PixelOffset v1 m200000\n"
                                 "    float x v1 m200000\n"
                                 "    float y v1 m200000\n"
                                 "  float m_LineSpacing v1 m0\n"
                                 "  float m_TabSize v1 m0\n"
                                 "  PPtr<Font> m_Font v1 m0\n"
                                 "    int m_FileID v1 m1\n"
                                 "    int m_PathID v1 m1\n"
                                 "  PPtr<Material> m_Material v1 m0\n"
                                 "    int m_FileID v1 m1\n"
                                 "    int m_PathID v1 m1\n"
                                 "  int m_FontSize v1 m0\n"
                                 "  int m_FontStyle v1 m0\n"
                                 "  ColorRGBA m_Color v2 m0\n"
                                 "    unsigned int rgba v1 m1\n"
                                 "  bool m_PixelCorrect v1 m0\n"
                                 "  bool m_RichText v1 m0\n");
}

TEST_F(GUIElementTest, ATexturesNewSizeIsNoticedAtTheNextDraw)
{
    GUITexture* element = NewTextureElement(0.5f, 0.5f, 0.5f);
    Texture2D* image = NewTexture();
    ASSERT_TRUE(image->ResetFormatAndSize(8, 8, kTexFormatRGBA32, 0, 1, 0));
    element->SetTexture(image);
    EXPECT_EQ(element->GetCachedWidth(), 8);
    // The texture object stays the same and just its size changes, so SetTexture is not called
    // again and the element is not told.
    ASSERT_TRUE(image->ResetFormatAndSize(16, 4, kTexFormatRGBA32, 0, 1, 0));
    EXPECT_EQ(element->GetCachedWidth(), 8) << "nothing is watched between draws";
    element->Draw(Rectf(0, 0, kScreenSize, kScreenSize));
    // Draw compares the texture's present size with the cached one and takes over the new values,
    // 16 x 4 in place of 8 x 8.
    EXPECT_EQ(element->GetCachedWidth(), 16);
    EXPECT_EQ(element->GetCachedHeight(), 4);
}

// Pixel correct, the text's corner lands on whole pixels wherever the
// transform puts it; the grid font's three characters are 24 wide.
TEST_F(GUIElementTest, APixelCorrectTextSitsOnWholePixels)
{
    Qorta::GameObject* holder = NewObject("text", false);
    // The position comes to 32.2368 and 25.6704 pixels. Neither is whole, so the checks below pass
    // only if the corner is really snapped.
    TransformOf(holder)->SetLocalPosition(Vector3f(0.5037f, 0.4011f, 0));
    GUIText* text = Add<GUIText>(holder, GUIText::kClassID);
    holder->Activate();
    // A font is set explicitly, as the fixture offers no default one. Each of the grid font's
    // characters is 8 wide, and three of them make the 24 checked below.
    text->SetFont(FillGridFont(NewFont()));
    text->SetText("abc");
    // Each anchor hangs the text from its point in a different way, so the corner is worked out
    // differently and has to land on a whole pixel in each case.
    for (const int anchor : {0, 4, 8})
    {
        SCOPED_TRACE(anchor);
        text->m_Anchor = (int16_t)anchor;
        text->m_Alignment = 1;
        const Rectf r = text->GetScreenRect(Rectf(0, 0, kScreenSize, kScreenSize));
        EXPECT_EQ(r.width, 24.0f);
        EXPECT_EQ(r.x, std::floor(r.x));
        EXPECT_EQ(r.y, std::floor(r.y));
    }
    // The anchor is still 8 from the loop. The part-pixel offset has to be added before the
    // snapping; added after it, the corner would end on a fraction.
    text->m_PixelOffset = Vector2f(0.25f, 0.75f);
    const Rectf moved = text->GetScreenRect(Rectf(0, 0, kScreenSize, kScreenSize));
    EXPECT_EQ(moved.x, std::floor(moved.x)) << "an offset in part pixels still lands whole";
}

TEST_F(GUIElementTest, ATextWithoutTheDefaultFontSaysSoAndDrawsNothing)
{
    Qorta::GameObject* holder = NewObject("text");
    GUIText* text = Add<GUIText>(holder, GUIText::kClassID);
    text->SetText("Qorta");
    // Opened after SetText, so the count below covers the one GetFontAndMaterial call; Draw and
    // GetScreenRect follow after the count is taken.
    LogCapture log;
    Font* font = nullptr;
    Qorta::Material* material = nullptr;
    text->GetFontAndMaterial(font, material);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(material, nullptr);
    EXPECT_EQ(CountMessages(log, "Couldn't load default font!"), 1);
    text->Draw(Rectf(0, 0, kScreenSize, kScreenSize));
    // With no font there is nothing to measure, and the rectangle is empty even in position, not
    // an empty one at the element's place.
    EXPECT_EQ(text->GetScreenRect(Rectf(0, 0, kScreenSize, kScreenSize)), Rectf(0, 0, 0, 0));
}

namespace
{
// The shader hook set in SetUp captures nothing, so it reaches the shader through this variable.
Shader* g_GUITextureShader = nullptr;

// Repeats the element fixture on a real OpenGL ES 2.0 context, with the GUI texture shader built
// from its generated text and offered under its built-in name.
class GUIElementMesaTest : public GUIElementTest
{
protected:
    void SetUp() override
    {
        GUIElementTest::SetUp();
        // The result is kept because the next line may end SetUp early, and TearDown runs even
        // then: it closes the target only if it was opened.
        m_Opened = m_Target.Open(kScreenSize);
        QORTA_REQUIRE_GL_OR_SKIP(m_Opened, "no Mesa OpenGL ES 2.0 context");
        Tintwork::InitializeModule();
        // The factory is registered before the shader's text is assigned, so that the shader's
        // programs can be created for this device; IsSupported is asserted to catch a shader that
        // did not build.
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, &MakeGlslGpuProgramGLES);
        // The keyword mask is global and selects shader variants, so it is cleared here and again
        // in TearDown to keep one test's keywords out of another.
        GlobalShaderKeywords().mask = 0;
        g_GUITextureShader = static_cast<Shader*>(Object::CreateByClassID(kClassShader, 0, kMemShader, kCreateObjectDefault));
        g_GUITextureShader->AssignScript(EngineString(GUITextureShaderText().c_str()));
        ASSERT_TRUE(g_GUITextureShader->IsSupported());
        // Answers for the one built-in shader the texture elements ask for and gives null for
        // other names.
        GetShaderAssetHooks().findBuiltinShader = [](const char* name) -> Shader* {
            return std::string(name) == "Internal-GUITexture.shader" ? g_GUITextureShader : nullptr;
        };
    }
    void TearDown() override
    {
        // The hook goes first, so that nothing can fetch the shader while objects are being
        // destroyed. The base teardown then destroys the scene with the context still open, and
        // the target is closed after that.
        GetShaderAssetHooks() = ShaderAssetHooks();
        GUIElementTest::TearDown();
        RegisterGpuProgramFactory(kGpuProgramFactoryGLES, nullptr);
        GlobalShaderKeywords().mask = 0;
        if (m_Opened)
            m_Target.Close();
        ShutdownShaders();
    }
    // Texel (x, y) of the generated 64 x 64 texture: red and green rise across
    // and up, blue marks the ten-texel frame.
    static std::array<int, 3> Texel(int x, int y)
    {
        // The frame is texels 0 to 9 and 54 to 63 on each axis. Red and green reach 63 * 4 = 252
        // and still fit a byte, and neighbours differ by 4, so a corner that is off by one texel
        // exceeds the tolerance of 1 used below.
        const bool frame = x < 10 || y < 10 || x >= 54 || y >= 54;
        return {x * 4, y * 4, frame ? 255 : 0};
    }

    GlesSizedTarget m_Target;
    bool m_Opened = false;
};
} // namespace

TEST_F(GUIElementMesaTest, ANineSlicedTextureKeepsItsTenPixelCornersAtTwoScales)
{
    Texture2D* image = NewTexture();
    ASSERT_TRUE(image->ResetFormatAndSize(64, 64, kTexFormatRGBA32, 0, 1, 0));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Rows follow each other without padding, four bytes a texel: texel (1, 1) starts at
            // byte 4 * 65 = 260.
            uint8_t* texel = image->GetRawImageData() + 4 * (y * 64 + x);
            const std::array<int, 3> c = Texel(x, y);
            for (int k = 0; k < 3; ++k)
                texel[k] = (uint8_t)c[k];
            texel[3] = 255;
        }
    image->SetFilterMode(0);
    image->SetWrapMode(1);
    image->Apply(false, false);

    GUILayer* layer = NewLayeredCamera();
    GUITexture* element = NewTextureElement(0.5f, 0.5f, 0.5f);
    element->SetTexture(image);
    // The borders match the ten-texel frame that Texel paints, so the corner slices hold nothing
    // but frame texels and the centre slice holds none.
    element->SetBorders(10, 10, 10, 10);
    element->SetColor(ColorRGBAf{1, 1, 1, 1});
    // The element is 32 and then 48 pixels wide. The two corners take 20 of these at either scale,
    // and the middle slice stretches or shrinks to 12 and 28.
    for (const float scale : {0.5f, 0.75f})
    {
        SCOPED_TRACE(scale);
        TransformOf(&element->GetGameObject())->SetLocalScale(Vector3f(scale, scale, 1));
        m_Target.Clear(0, 0, 0, 1);
        layer->RenderGUIElements();
        const std::vector<uint8_t> pixels = m_Target.ReadAll();
        // Rounds the edges to the nearest pixel: 16 and 48 at scale 0.5, 8 and 56 at 0.75. The
        // element is square and centred, so the same two numbers serve for y.
        const int x0 = (int)std::floor(kScreenSize * (0.5f - scale / 2) + 0.5f);
        const int x3 = (int)std::floor(kScreenSize * (0.5f + scale / 2) + 0.5f);
        int wrong = 0;
        // The four corners: pixel i from the edge shows texel i from the edge.
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 10; ++i)
                for (const auto& [px, py, tx, ty] : {std::array<int, 4>{x0 + i, x0 + j, i, j},
                                                     std::array<int, 4>{x3 - 1 - i, x0 + j, 63 - i, j},
                                                     std::array<int, 4>{x0 + i, x3 - 1 - j, i, 63 - j},
                                                     std::array<int, 4>{x3 - 1 - i, x3 - 1 - j, 63 - i, 63 - j}})
                {
                    const uint8_t* p = &pixels[((size_t)py * kScreenSize + px) * 4];
                    const std::array<int, 3> e = Texel(tx, ty);
                    // The count goes up only when a channel is off by more than 1, to allow for
                    // rounding. It covers each wrong channel, but just the first three are
                    // printed, so a wholly wrong picture does not flood the output.
                    for (int k = 0; k < 3; ++k)
                        if (std::abs((int)p[k] - e[k]) > 1 && ++wrong <= 3)
                            ADD_FAILURE() << "pixel " << px << "," << py << " channel " << k << ": " << (int)p[k]
                                          << " expected texel " << tx << "," << ty << " = " << e[k];
                }
        EXPECT_EQ(wrong, 0);
        // The middle shows no frame texels, and outside the rectangle the clear stays.
        const uint8_t* middle = &pixels[((size_t)(kScreenSize / 2) * kScreenSize + kScreenSize / 2) * 4];
        // Blue marks the frame, so 0 at the centre means that the corner and edge slices have not
        // spread into the middle.
        EXPECT_EQ(middle[2], 0);
        // Two pixels outside the corner, at (14, 14) or (6, 6), the black of the clear must
        // remain.
        const uint8_t* outside = &pixels[((size_t)(x0 - 2) * kScreenSize + x0 - 2) * 4];
        EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
    }
}

// Elements a script may leave in any state: no texture, borders at the ends of
// their range, an inset that is no number, a text of a hundred thousand
// characters. The layer draws and hit-tests past them without fault.
TEST_F(GUIElementMesaTest, HostileElementsDrawAndHitTestWithoutFault)
{
    Texture2D* image = NewTexture();
    ASSERT_TRUE(image->ResetFormatAndSize(4, 4, kTexFormatRGBA32, 0, 1, 0));
    image->Apply(false, false);
    GUILayer* layer = NewLayeredCamera();
    GUITexture* bare = NewTextureElement(0.5f, 0.5f, 0.5f);
    // This element has no texture, so there is no texture size to set the extreme borders against.
    bare->SetBorders(INT_MAX, INT_MIN, INT_MAX, INT_MIN);
    GUITexture* bordered = NewTextureElement(0.5f, 0.5f, 0.5f, 1.0f);
    bordered->SetTexture(image);
    // With borders at the ends of the int range, plain arithmetic such as width minus border would
    // overflow: 32 - INT_MIN does not fit an int.
    bordered->SetBorders(INT_MIN, INT_MAX, -5, 1000000000);
    GUITexture* unplaced = NewTextureElement(0.5f, 0.5f, 0.5f, 2.0f);
    unplaced->SetTexture(image);
    // The position is no number, the width is infinite and the height gets 10 taken off.
    // Comparisons with NaN are false, so a check written as "outside if less or greater" would let
    // this rectangle through.
    unplaced->SetPixelInset(Rectf(std::nanf(""), 0, std::numeric_limits<float>::infinity(), -10));

    Qorta::GameObject* holder = NewObject("text", false);
    TransformOf(holder)->SetLocalPosition(Vector3f(0.5f, 0.5f, 3));
    GUIText* text = Add<GUIText>(holder, GUIText::kClassID);
    holder->Activate();
    text->SetFont(FillGridFont(NewFont()));
    // At four corners a character this makes 400,000 vertices, more than the 65,536 that 16-bit
    // indices can address.
    text->SetText(std::string(100000, 'a').c_str());

    layer->RenderGUIElements();
    // The first draw also applies the pending adds; the second runs with the elements already
    // registered and with whatever the first one cached.
    layer->RenderGUIElements();
    EXPECT_NE(layer->HitTest(Vector3f(kScreenSize / 2.0f, kScreenSize / 2.0f, 0)), nullptr) << "the text or a texture is hit";
    // A coordinate that is no number must count as lying outside the viewport and so hit nothing.
    EXPECT_EQ(layer->HitTest(Vector3f(std::nanf(""), 0, 0)), nullptr);
}

// Overlapping elements draw deepest last, whatever order they were added in;
// one whose depth is no number goes beneath the rest and leaves their order
// whole.
TEST_F(GUIElementMesaTest, OverlappingElementsDrawInDepthOrderPastANaNDepth)
{
    Texture2D* white = NewTexture();
    ASSERT_TRUE(white->ResetFormatAndSize(4, 4, kTexFormatRGBA32, 0, 1, 0));
    // All 4 * 4 * 4 = 64 bytes are set to 255, so the texture is white and opaque and the colour
    // seen comes from the element's own colour.
    std::fill(white->GetRawImageData(), white->GetRawImageData() + 4 * 4 * 4, uint8_t(255));
    white->Apply(false, false);
    struct Layered
    {
        float depth;
        ColorRGBAf color;
    };
    // NaN is neither less nor greater than 3 or 1, so a plain comparison calls it equal to both
    // although these differ from each other. A sort needs a consistent order and may otherwise
    // leave even the ordinary depths unsorted.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the layer's own order (its list of elements) the depths come as 3,
    // NaN, 1, 2: a sort whose comparison NaN breaks leaves 2 on top.
    const Layered inListOrder[] = {{3, {1, 0, 0, 1}}, {nan, {1, 1, 1, 1}}, {1, {0, 0, 1, 1}}, {2, {0, 1, 0, 1}}};
    GUILayer* layer = NewLayeredCamera();
    for (int i = 0; i < 4; ++i)
        NewTextureElement(0.5f, 0.5f, 0.5f)->SetTexture(white);
    // This first draw moves the elements from pending to registered. The depths are handed out
    // only after it, by place in the registered list, so the sort meets them as 3, NaN, 1, 2
    // whichever order the elements were made in.
    layer->RenderGUIElements();
    const std::vector<int>& ids = GUIElementRegistry::Registered();
    ASSERT_EQ(ids.size(), 4u);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        GUIElement* element = PPtr<GUIElement>(ids[i]).Resolve();
        ASSERT_NE(element, nullptr);
        TransformOf(&element->GetGameObject())->SetLocalPosition(Vector3f(0.5f, 0.5f, inListOrder[i].depth));
        // The cast holds because the test makes no elements other than textures.
        static_cast<GUITexture*>(element)->SetColor(inListOrder[i].color);
    }
    // The second frame draws the unchanged scene again, so an order that is right once but
    // disturbed by the first draw would show.
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        m_Target.Clear(0, 0, 0, 1);
        layer->RenderGUIElements();
        const std::vector<uint8_t> pixels = m_Target.ReadAll();
        const uint8_t* middle = &pixels[((size_t)(kScreenSize / 2) * kScreenSize + kScreenSize / 2) * 4];
        // The depth 3 element is pure red. The white, blue or green one on top would raise green
        // or blue above 0, so the two checks for 0 settle which element won, while the limit of
        // 100 leaves the exact brightness open.
        EXPECT_GT(middle[0], 100) << "the element at depth 3 is on top";
        EXPECT_EQ(middle[1], 0);
        EXPECT_EQ(middle[2], 0);
    }
}
