// The text mesh: its generated mesh placed by anchor and alignment, scaled by
// the font, handed to the mesh renderer, and its stored form.
#include "runtime/text/tests/TextTestFixture.h"
#include "runtime/text/tests/TextTestSupport.h"

namespace
{
// Turns the given font into one with simple metrics, so that expected positions can be worked out
// by hand: each character is 8 wide and 10 high in generated units. It returns the same pointer,
// which lets a call wrap NewFont.
Font* MakeBlockFont(Font* font, float pixelScale)
{
    font->SetLineSpacing(12);
    font->SetPixelScale(pixelScale);
    Font::CharacterArray rects;
    // Printable ASCII only, 95 characters from space to tilde; a test's text should stay within
    // it.
    for (int c = 32; c < 127; ++c)
    {
        CharacterInfo e;
        e.index = c;
        e.width = 8;
        // The negative height makes the box extend 10 units from its y of 0, opposite in sign to
        // its width.
        e.vert = Rectf(0, 0, 8, -10);
        rects.push_back(e);
    }
    font->SetCharacterRects(rects);
    return font;
}

// Returns a copy, so positions taken before a setter stay as they were when the mesh is generated
// again.
std::vector<Vector3f> Positions(Mesh& mesh)
{
    std::vector<Vector3f> out;
    mesh.GetVertexPositions(out);
    return out;
}
} // namespace

using TextMeshTest = TextSceneTest;

TEST_F(TextMeshTest, NewTextMeshesUseTheBuiltinFontAndDefaults)
{
    // Static, because the lambda below captures nothing and can then name only variables with
    // static storage. The fixture's TearDown empties the slot again.
    static Font* s_Builtin = nullptr;
    s_Builtin = MakeBlockFont(NewFont(), 0.1f);
    Registered<TextSlots>().GetBuiltinFont = [] { return (Object*)s_Builtin; };
    Qorta::GameObject* go = NewObject("label");
    TextMesh* text = Add<TextMesh>(go, kClassTextMesh);
    text->ResetToDefaults();
    EXPECT_EQ(text->GetCharacterSize(), 1.0f);
    EXPECT_EQ(text->GetLineSpacing(), 1.0f);
    EXPECT_EQ(text->GetTabSize(), 4.0f);
    EXPECT_TRUE(text->GetRichText());
    EXPECT_EQ(text->GetColor(), ColorRGBA32(255, 255, 255, 255));
    // Compares with the lookup itself; the next test ties that lookup to the slot's font.
    EXPECT_EQ(text->GetFont(), GetDefaultTextFont());
}

TEST_F(TextMeshTest, TheDefaultFontIsLookedUpAgainOnceDestroyed)
{
    static Font* s_Builtin = nullptr;
    s_Builtin = NewFont();
    Registered<TextSlots>().GetBuiltinFont = [] { return (Object*)s_Builtin; };
    Font* first = GetDefaultTextFont();
    EXPECT_EQ(first, s_Builtin);
    DestroyObjectNoChecks(first);
    // Cleared so that the slot doesn't return the destroyed font. A non-null answer from the next
    // call could then only be a remembered pointer.
    s_Builtin = nullptr;
    EXPECT_EQ(GetDefaultTextFont(), nullptr) << "a destroyed font is not handed out";
    s_Builtin = NewFont();
    EXPECT_EQ(GetDefaultTextFont(), s_Builtin) << "a new built-in font is found";
}

TEST_F(TextMeshTest, SettersRegenerateOnlyOnChange)
{
    Font* font = MakeBlockFont(NewFont(), 0.1f);
    Qorta::GameObject* go = NewObject("label");
    TextMesh* text = Add<TextMesh>(go, kClassTextMesh);
    text->SetFont(PPtr<Font>(font));
    // Adding the component and setting the font may already have applied the text, so the counts
    // below are relative to this one.
    const int base = text->GetApplyCount();
    text->SetText(EngineString("Hi"));
    text->SetText(EngineString("Hi"));
    EXPECT_EQ(text->GetApplyCount(), base + 1);
    // Size 1 and white are the values the mesh already has, so neither call may raise the count.
    text->SetCharacterSize(1.0f);
    text->SetColor(ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(text->GetApplyCount(), base + 1);
    text->SetColor(ColorRGBA32(255, 128, 0, 255));
    EXPECT_EQ(text->GetApplyCount(), base + 2);
}

TEST_F(TextMeshTest, GeneratedPixelsBecomeWorldUnits)
{
    Font* font = MakeBlockFont(NewFont(), 0.1f);
    Qorta::GameObject* go = NewObject("label");
    MeshRenderer* renderer = Add<MeshRenderer>(go, kClassMeshRenderer);
    TextMesh* text = Add<TextMesh>(go, kClassTextMesh);
    text->SetFont(PPtr<Font>(font));
    text->SetCharacterSize(2.0f);
    text->SetOffsetZ(0.5f);
    text->SetText(EngineString("ab"));
    ASSERT_NE(text->GetOrCreateMesh(), nullptr);
    EXPECT_EQ(renderer->GetSharedMeshPPtr().GetInstanceID(), text->GetOrCreateMesh()->GetInstanceID());
    const std::vector<Vector3f> p = Positions(*text->GetOrCreateMesh());
    // Two characters give 8 vertices, and the empty quad at the pen's end adds 4.
    ASSERT_EQ(p.size(), 12u);
    // One generated unit is 0.2 world units; y grows downward in the generator.
    EXPECT_FLOAT_EQ(p[1].x - p[0].x, 1.6f);
    // Vertex 0 is at the top and vertex 2 at the bottom: 10 generated units * 0.2 = 2.0. The 0.2
    // is the font's pixel scale 0.1 times the character size 2.
    EXPECT_FLOAT_EQ(p[0].y - p[2].y, 2.0f);
    // The z offset is in world units and isn't scaled by 0.2; the closing empty quad gets it too.
    for (const Vector3f& v : p)
        EXPECT_FLOAT_EQ(v.z, 0.5f);
    struct Case
    {
        int alignment;
        float firstX;
    };
    // Upper-left anchor: the rectangle (0, 0, -w, 2h) puts x at 0; the
    // alignment moves the block by nothing, w / 2 or w before the line's own shift.
    for (const Case& c : { Case{ 0, 0.0f }, Case{ 1, 0.0f }, Case{ 2, 0.0f } })
    {
        SCOPED_TRACE(c.alignment);
        // The only line is as wide as its block, so the two shifts cancel. The width is 2 * 8 *
        // 0.2 = 3.2, and centring moves by 1.6 and back by 1.6, leaving x at 0.
        text->SetAlignment((int16_t)c.alignment);
        EXPECT_NEAR(Positions(*text->GetOrCreateMesh())[0].x, c.firstX, 1e-5f);
    }
    // Alignment goes back to 0 so that the next check sees the anchor's effect alone: the 3.2 wide
    // block then starts at -3.2.
    text->SetAlignment(0);
    text->SetAnchor(2);
    EXPECT_NEAR(Positions(*text->GetOrCreateMesh())[0].x, -3.2f, 1e-5f) << "upper right: the block ends at the origin";
}

TEST_F(TextMeshTest, StoredFormRoundTripsAndMatchesItsTypeTree)
{
    Font* font = MakeBlockFont(NewFont(), 0.1f);
    // Standalone components: the stored form names no game object.
    auto newTextMesh = [] {
        return static_cast<TextMesh*>(Object::CreateByClassID(kClassTextMesh, 0, kMemBaseObject, kCreateObjectDefault));
    };
    TextMesh* text = newTextMesh();
    text->SetFont(PPtr<Font>(font));
    // The values set here differ from the defaults where the first test shows them, such as tab
    // size 8 against 4 and rich text off against on. A field lost in storage would then show up in
    // the copy.
    text->SetText(EngineString("stored"));
    text->SetAnchor(4);
    text->SetAlignment(1);
    text->SetTabSize(8);
    text->SetFontSize(20);
    text->SetFontStyle(2);
    text->SetRichText(false);
    text->SetColor(ColorRGBA32(1, 2, 3, 4));
    text->SetOffsetZ(0.25f);
    const std::string stored = WriteStored(*text);
    TextMesh* copy = newTextMesh();
    ReadStored(*copy, stored);
    EXPECT_STREQ(copy->GetText().c_str(), "stored");
    EXPECT_EQ(copy->GetAnchor(), 4);
    EXPECT_EQ(copy->GetAlignment(), 1);
    EXPECT_EQ(copy->GetTabSize(), 8.0f);
    EXPECT_EQ(copy->GetFontSize(), 20);
    EXPECT_EQ(copy->GetFontStyle(), 2);
    EXPECT_FALSE(copy->GetRichText());
    EXPECT_EQ(copy->GetColor(), ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(copy->GetOffsetZ(), 0.25f);
    // The reference is compared by pointer: the font is still alive, so the stored reference has
    // to resolve to the very same object.
    EXPECT_EQ(copy->GetFont(), font);
    const std::string tree = TypeTreeText(*text);
    // The two leading spaces match a field at the top level. Cutting the tree here leaves out what
    // precedes the text mesh's own fields, so only those are pinned.
    const size_t body = tree.find("  string m_Text");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(tree.substr(0, tree.find('\n')), "TextMesh Base v3");
    // The whole tail is compared, so a change in field order, type, version or align flag fails
    // here, as does a field added at the end.
    EXPECT_EQ(tree.substr(body), R"(  string m_Text
    Array Array m1 align
      int size m1
      char data m1
  float m_OffsetZ
  float m_CharacterSize
  float m_LineSpacing
  SInt16 m_Anchor
  SInt16 m_Alignment
  float m_TabSize
  int m_FontSize
  int m_FontStyle
  bool m_RichText align
  PPtr<Font> m_Font
    int m_FileID m1
    int m_PathID m1
  ColorRGBA m_Color v2
    unsigned int rgba m1
)");
}
