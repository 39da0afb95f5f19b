// A style's state choice, content layout and measuring, over a static font
// whose characters are 8 wide with lines 12 apart, and the GUI's skins and
// fonts.
#include "runtime/gui/GUIStyle.h"
#include "runtime/gui/IMGUI/GUIContent.h"
#include "runtime/gui/IMGUI/GUIDispatcher.h"
#include "runtime/gui/IMGUI/GUIResources.h"
#include "runtime/text/tests/TextTestFixture.h"
#include "testing/GridFont.h"

namespace
{
GUIContent Text(const char* text)
{
    // Each char becomes one UTF-16 unit, which is right for ASCII text only. The pointer must not
    // be null, as strlen reads it.
    GUIContent content;
    content.text = std::u16string(text, text + std::strlen(text));
    return content;
}

// GoogleTest builds a new fixture for each test, so padding or wrapping set on m_Style in one test
// isn't seen by the next.
class GUIStyleMeasureTest : public TextSceneTest
{
protected:
    void SetUp() override
    {
        TextSceneTest::SetUp();
        GUIDispatcher::Create();
        m_Font = FillGridFont(NewFont());
        m_Style.m_Font.SetInstanceID(m_Font->GetInstanceID());
    }
    void TearDown() override
    {
        GUIDispatcher::Destroy();
        TextSceneTest::TearDown();
    }
    // The pixels are left unfilled, since the tests here use only the image's presence.
    Texture2D* Image(int width, int height)
    {
        Texture2D* texture = NewTexture();
        EXPECT_TRUE(texture->ResetFormatAndSize(width, height, kTexFormatRGBA32, 0, 1, 0));
        return texture;
    }
    Font* m_Font = nullptr;
    GUIStyle m_Style;
};
} // namespace

TEST_F(GUIStyleMeasureTest, TheDrawnStateIsOneWithABackground)
{
    Texture2D* texture = Image(4, 4);
    // All states share one texture, because the choice depends on whether a state has a background
    // and not on which one.
    const auto with = [&](GUIStyleState& state) { state.m_Background.SetInstanceID(texture->GetInstanceID()); };
    const struct
    {
        const char* name;
        // Pointers to members let the table name states before a style exists; the loop applies
        // them to a new style for each case, so no background carries over.
        std::vector<GUIStyleState GUIStyle::*> backgrounds;
        // The flags are in the order ChooseState takes them. A state without a background is
        // passed over: focus alone, with only m_Hover filled, gives m_Hover. With enabled false,
        // hover is ignored even when m_Hover has a background.
        bool hover, active, on, focus, enabled;
        GUIStyleState GUIStyle::*expected;
    } cases[] = {
        {"hover without background", {&GUIStyle::m_Normal}, true, false, false, false, true, &GUIStyle::m_Normal},
        {"hover with background", {&GUIStyle::m_Hover}, true, false, false, false, true, &GUIStyle::m_Hover},
        {"focus falls to hover away from the mouse", {&GUIStyle::m_Hover}, false, false, false, true, true, &GUIStyle::m_Hover},
        {"focus with its own", {&GUIStyle::m_Hover, &GUIStyle::m_Focused}, false, false, false, true, true, &GUIStyle::m_Focused},
        {"active under the mouse", {&GUIStyle::m_Hover, &GUIStyle::m_Active}, true, true, false, false, true, &GUIStyle::m_Active},
        {"disabled", {&GUIStyle::m_Hover}, true, false, false, false, false, &GUIStyle::m_Normal},
        {"disabled and on", {&GUIStyle::m_OnNormal, &GUIStyle::m_OnHover}, true, false, true, false, false, &GUIStyle::m_OnNormal},
        {"on without on normal", {&GUIStyle::m_Hover}, false, false, true, false, true, &GUIStyle::m_Normal},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIStyle style;
        for (auto member : c.backgrounds)
            with(style.*member);
        // Addresses are compared because two states may hold equal values; the result must be the
        // style's own member.
        EXPECT_EQ(&style.ChooseState(c.hover, c.active, c.on, c.focus, c.enabled), &(style.*c.expected));
    }
}

TEST_F(GUIStyleMeasureTest, ImagePositionsPlaceImageAndText)
{
    const struct
    {
        // Position 0 puts the text beside the image, centred at (40 - 10) / 2 = 15; the 1-pixel
        // gap before it isn't part of the size, 40 + 20 = 60. Position 1 puts the text below, so
        // the image gets 40 - 10 = 30 pixels of height and the text is centred at (30 - 20) / 2 =
        // 5. Position 2 keeps only the image, 3 only the text.
        int position;
        Rectf image, text;
        Vector2f size;
    } cases[] = {
        // A 64 x 64 image in a 40-pixel-high rect is scaled to 40 x 40.
        {0, Rectf(0, 0, 40, 40), Rectf(41, 15, 20, 10), Vector2f(60, 40)},
        {1, Rectf(0, 0, 30, 30), Rectf(5, 30, 20, 10), Vector2f(30, 40)},
        {2, Rectf(0, 0, 40, 40), Rectf(), Vector2f(40, 40)},
        {3, Rectf(), Rectf(0, 0, 20, 10), Vector2f(20, 10)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        Rectf image, text;
        Vector2f size;
        GUIStyle::LayoutContent(Rectf(0, 0, 100, 40), 64, 64, 20, 10, c.position, 0, Vector2f(0, 0), image, text, size);
        EXPECT_EQ(image, c.image);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(size.x, c.size.x);
        EXPECT_EQ(size.y, c.size.y);
    }
    Rectf image, text;
    Vector2f size;
    // The lower right corner leaves 100 - 20 = 80 and 40 - 10 = 30; the offset (1, 2) then gives
    // 81 and 32.
    GUIStyle::LayoutContent(Rectf(0, 0, 100, 40), 0, 0, 20, 10, 3, 8, Vector2f(1, 2), image, text, size);
    EXPECT_EQ(text, Rectf(81, 32, 20, 10)) << "lower right, moved by the offset";
}

TEST_F(GUIStyleMeasureTest, SizesWidthsAndCharactersThatFit)
{
    // The four sides differ, so mixing up the axes would show: the width gains 2 + 3 = 5, the
    // height 4 + 5 = 9.
    m_Style.m_Padding = RectOffset{2, 3, 4, 5};
    const Vector2f empty = m_Style.CalcSize(GUIContent());
    EXPECT_EQ(empty.x, 5.0f);
    EXPECT_EQ(empty.y, 12.0f + 9.0f) << "empty content: the line height";
    const Vector2f abc = m_Style.CalcSize(Text("abc"));
    EXPECT_EQ(abc.x, 24.0f + 5.0f);
    EXPECT_EQ(m_Style.CalcHeight(Text("abc"), 100), 12.0f + 9.0f);
    float minWidth = 0, maxWidth = 0;
    m_Style.CalcMinMaxWidth(Text("abcdefgh"), minWidth, maxWidth);
    EXPECT_EQ(minWidth, 64.0f + 5.0f);
    EXPECT_EQ(maxWidth, 64.0f + 5.0f);
    // With wrapping the smallest width is the lesser of the text's width and 32, plus padding: 64
    // drops to 32, while the 16 of "ab" stays.
    m_Style.m_WordWrap = true;
    m_Style.CalcMinMaxWidth(Text("abcdefgh"), minWidth, maxWidth);
    EXPECT_EQ(minWidth, 32.0f + 5.0f) << "wrapping text may shrink to 32";
    EXPECT_EQ(maxWidth, 64.0f + 5.0f);
    m_Style.CalcMinMaxWidth(Text("ab"), minWidth, maxWidth);
    EXPECT_EQ(minWidth, 16.0f + 5.0f) << "narrower than 32 stays as it is";
    m_Style.m_WordWrap = false;
    // A fixed width replaces the measured one and padding isn't added to it. It is set back to 0
    // before the checks that follow on the same style.
    m_Style.m_FixedWidth = 50;
    m_Style.CalcMinMaxWidth(Text("abcdefgh"), minWidth, maxWidth);
    EXPECT_EQ(minWidth, 50.0f);
    m_Style.m_FixedWidth = 0;

    const std::vector<uint16_t> text = {'a', 'b', 'c', 'd'};
    const struct
    {
        float width;
        // The width includes the 5 pixels of padding. A width of 21 leaves 16, room for two
        // characters, and 20 leaves 15, room for one. With 105 there is room for twelve, but the
        // count stops at the text's four.
        int expected;
    } fits[] = {{5 + 16, 2}, {5 + 15, 1}, {5 + 32, 4}, {5 + 100, 4}, {5, 0}};
    for (const auto& c : fits)
        EXPECT_EQ(m_Style.GetNumCharactersThatFitWithinWidth(text.data(), 4, c.width), c.expected) << c.width;
    EXPECT_EQ(m_Style.GetNumCharactersThatFitWithinWidth(text.data(), 0, 10), 0);
    GUIStyle zero;
    // The text contains a 'c', and a width of 1000 has room for all four characters, so the -1
    // can't come from running out of space.
    zero.m_Font.SetInstanceID(FillGridFont(NewFont(), 'c')->GetInstanceID());
    EXPECT_EQ(zero.GetNumCharactersThatFitWithinWidth(text.data(), 4, 1000), -1) << "a zero advance";
}

TEST_F(GUIStyleMeasureTest, CursorIndexAndPositionRoundTrip)
{
    const GUIContent content = Text("abcd");
    const Rectf rect(10, 10, 200, 40);
    // Index 4 is the position after the last character, so it is included.
    for (int index = 0; index <= 4; ++index)
    {
        const Vector2f p = m_Style.GetCursorPixelPosition(rect, content, index);
        EXPECT_EQ(p.x, 10.0f + 8.0f * (float)index) << index;
        // The point lies 1 pixel into the 8-wide character, near enough to its left edge to give
        // the same index: index 3 is at x = 34 and is tested at 35. Past the end, the index stays
        // at 4.
        EXPECT_EQ(m_Style.GetCursorStringIndex(rect, content, Vector2f(p.x + 1, p.y + 1)), index) << index;
    }
}

TEST_F(GUIStyleMeasureTest, SkinsOutsideTheTableAndAMissingFont)
{
    for (int index : {-1, 1, 2, 3, 7})
        EXPECT_EQ(GUIUtility::GetBuiltinSkin(index), nullptr) << index;
    // The capture has to start before GetFont is called, or the message would be missed.
    LogCapture log;
    GUIStyle::SetDefaultFont(nullptr);
    GUIStyle plain;
    EXPECT_EQ(plain.GetFont(), nullptr);
    EXPECT_EQ(CountMessages(log, "Couldn't load default font or font material!"), 1);
    GUIStyle::SetDefaultFont(m_Font);
    // The same style now finds the new default, so the earlier null result must not be remembered.
    EXPECT_EQ(plain.GetFont(), m_Font);
    // The default font is shared by all styles, so it is cleared before the fixture's font goes
    // away.
    GUIStyle::SetDefaultFont(nullptr);
}
