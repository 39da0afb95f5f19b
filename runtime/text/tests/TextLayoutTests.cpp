// The text layout engine and the text-mesh cache over a static font whose
// characters are 8 units wide and 10 tall, with lines 12 apart.
#include "runtime/text/TextMeshGenerator.h"
#include "runtime/text/tests/TextTestFixture.h"
#include "testing/GridFont.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
Font* MakeLayoutGridFont(Font* font)
{
    // The pixel scale does not enter into the layout: the positions and rectangles checked below
    // stay in units of 8 and 12.
    font->SetPixelScale(0.1f);
    return FillGridFont(font);
}

// Holds copies of the generator's results, so they stay valid after Lay has returned and its
// generator is gone.
struct Layout
{
    std::vector<Vector2f> positions;
    std::vector<TextVertex> vertices;
    // The index of each line's first character; even empty text has one line.
    std::vector<int> lineStarts;
    Rectf rect;
    bool fits;
    float maxLineWidth;
};

// A width of 0 means no wrapping, and the tab size counts spaces. The getters are read only after
// Prepare and Generate have run, in that order.
Layout Lay(Font& font, const char* text, float width = 0, int alignment = 0, int tabSize = 4)
{
    const std::vector<uint16_t> utf16(text, text + strlen(text));
    TextMeshSettings settings;
    settings.width = width;
    settings.alignment = alignment;
    settings.tabSize = tabSize;
    TextMeshGenerator generator(utf16.data(), (int)utf16.size(), font, settings);
    Layout out;
    generator.Prepare();
    out.fits = generator.Generate();
    out.positions = generator.GetPositions();
    out.vertices = generator.GetVertices();
    out.lineStarts = generator.GetLineStarts();
    out.rect = generator.GetTextRect();
    out.maxLineWidth = generator.GetMaxLineWidth();
    return out;
}
} // namespace

using TextLayoutTest = TextSceneTest;

TEST_F(TextLayoutTest, PensAdvanceWrapAndStopAtTabs)
{
    Font* font = MakeLayoutGridFont(NewFont());
    struct Case
    {
        const char* text;
        float width;
        // Index into the pen positions, which hold one entry more than the text has characters:
        // for two letters index 2 is the implied line end.
        int index;
        float x, y;
    };
    // At width 30 the word bb would end at 40, so it moves down whole. At width 20 two letters
    // take 16 and a third would reach 24, so the break comes before index 2. Five letters end at
    // 40, past the tab stop at 32, so the tab goes on to 64.
    const Case cases[] = {
        { "ab", 0, 1, 8, 0 },
        { "ab", 0, 2, 16, 0 },        // the implied line end
        { "a\nb", 0, 2, 0, 12 },
        { "aa bb", 30, 3, 0, 12 },    // the second word moves down
        { "aa bb", 30, 4, 8, 12 },
        { "aaaaa", 20, 2, 0, 12 },    // a long word breaks before the crossing character
        { "a\tb", 0, 2, 32, 0 },      // tab stop at 4 spaces of 8
        { "aaaaa\tb", 0, 6, 64, 0 },
        { "a\tb", 20, 2, 0, 12 },     // a stop beyond the width starts a new line
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" width " << c.width << " index " << c.index);
        const Layout layout = Lay(*font, c.text, c.width);
        EXPECT_EQ(layout.positions[c.index].x, c.x);
        EXPECT_EQ(layout.positions[c.index].y, c.y);
    }
}

TEST_F(TextLayoutTest, EmptyTextIsOneLineAndTheRectCoversTheLines)
{
    Font* font = MakeLayoutGridFont(NewFont());
    const Layout empty = Lay(*font, "");
    EXPECT_TRUE(empty.fits);
    EXPECT_EQ(empty.lineStarts.size(), 1u);
    // The implied line end has a quad of its own, so empty text still yields four vertices.
    EXPECT_EQ(empty.vertices.size(), 4u);
    EXPECT_EQ(empty.rect.height, 12.0f);
    EXPECT_EQ(empty.rect.width, 0.0f);

    const Layout wrapped = Lay(*font, "aa bb", 30);
    EXPECT_EQ(wrapped.lineStarts, (std::vector<int>{ 0, 3 }));
    // Two letters and the space make 3 * 8 = 24, though the space is where the line breaks.
    EXPECT_EQ(wrapped.maxLineWidth, 24.0f) << "the first line counts its trailing space";
    EXPECT_EQ(wrapped.rect.height, 24.0f);
    // The quad of the first glyph: y down, from the pen minus the vertex rectangle.
    EXPECT_EQ(wrapped.vertices[0].position.y, 0.0f);
    EXPECT_EQ(wrapped.vertices[2].position.y, 10.0f);
}

TEST_F(TextLayoutTest, LinesAlignByTheirWidth)
{
    Font* font = MakeLayoutGridFont(NewFont());
    struct Case
    {
        int alignment;
        float firstX, rectX;
    };
    // Without a wrap width the lines align about x = 0: a line of 16 is moved left by nothing, by
    // half its width or by all of it. The rectangle moves with the glyphs and keeps its width.
    for (const Case& c : { Case{ 0, 0, 0 }, Case{ 1, -8, -8 }, Case{ 2, -16, -16 } })
    {
        SCOPED_TRACE(c.alignment);
        const Layout layout = Lay(*font, "ab", 0, c.alignment);
        EXPECT_EQ(layout.vertices[0].position.x, c.firstX);
        EXPECT_EQ(layout.rect.x, c.rectX);
        EXPECT_EQ(layout.rect.width, 16.0f);
    }
}

TEST_F(TextLayoutTest, KerningPairsApplyAcrossSpaces)
{
    Font* font = MakeLayoutGridFont(NewFont());
    // The pair is ordered: it moves a b that follows an a, not the reverse, which the last check
    // covers.
    font->GetKerningValuesForWrite().push_back({ { 'a', 'b' }, -2.0f });
    EXPECT_EQ(Lay(*font, "ab").vertices[4].position.x, 6.0f);
    // The space adds its 8 but does not break the pair: 16 - 2 = 14.
    EXPECT_EQ(Lay(*font, "a b").vertices[8].position.x, 14.0f);
    EXPECT_EQ(Lay(*font, "ba").vertices[4].position.x, 8.0f);
}

TEST_F(TextLayoutTest, CacheReusesEntriesAndForgetsIdleOnes)
{
    Font* font = MakeLayoutGridFont(NewFont());
    const std::vector<uint16_t> text = UTF16("cache");
    auto get = [&](int anchor, uint32_t color = 0xFFFFFFFF) {
        return GetCachedTextMesh(text.data(), (int)text.size(), font, anchor, 0, 0, 4, 1, false, false, color, 0, 0);
    };
    CachedTextMesh* first = get(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->mesh, nullptr);
    EXPECT_EQ(get(0), first);
    // Must come while anchor 0 is the one entry for this text; anchor 9 then finds it without
    // adding another.
    EXPECT_EQ(get(9), first) << "anchor 9 matches any anchor";
    EXPECT_NE(get(4), first);
    EXPECT_NE(get(0, 0xFF0000FF), first);
    // The calls made three entries: anchor 0, anchor 4 and anchor 0 in another colour. The repeats
    // and anchor 9 added none.
    EXPECT_EQ(CachedTextMeshCount(), 3);
    EXPECT_EQ(first->textRect.width, 40.0f);
    // Five letters and the implied line end, four vertices each.
    EXPECT_EQ(first->mesh->GetVertexCount(), 24u);

    // The request after this marks the first entry as used at frame 7. The other two have then
    // been idle for 6 frames, and more than 5 is too many.
    Frame() = 7;
    get(0);
    PruneCachedTextMeshes();
    EXPECT_EQ(CachedTextMeshCount(), 1) << "the two entries last used at frame 1 went";
    Frame() = 12;
    PruneCachedTextMeshes();
    EXPECT_EQ(CachedTextMeshCount(), 1) << "5 frames idle is not yet too many";
    // One frame later the entry has been idle for 13 - 7 = 6 frames and goes as well.
    Frame() = 13;
    PruneCachedTextMeshes();
    EXPECT_EQ(CachedTextMeshCount(), 0);
}

TEST_F(TextLayoutTest, AnchorNineTakesTheOldestOfSeveralMatches)
{
    Font* font = MakeLayoutGridFont(NewFont());
    const std::vector<uint16_t> text = UTF16("any");
    auto get = [&](int anchor) {
        return GetCachedTextMesh(text.data(), (int)text.size(), font, anchor, 0, 0, 4, 1, false, false, 0xFFFFFFFF, 0, 0);
    };
    // Made in an order unlike that of the anchor numbers, so the test tells the oldest entry from
    // the lowest anchor.
    CachedTextMesh* lower = get(6);
    CachedTextMesh* middle = get(4);
    CachedTextMesh* upper = get(0);
    ASSERT_TRUE(lower != middle && middle != upper);
    EXPECT_EQ(get(9), lower) << "the first in list order, as a walk from the front finds it";
    // The lower entry is not asked for at this frame, so pruning drops it and the middle one
    // becomes the oldest match.
    Frame() = 7;
    get(4);
    get(0);
    PruneCachedTextMeshes();
    EXPECT_EQ(get(9), middle);
    // Still two: the request with anchor 9 found an entry and did not make one.
    EXPECT_EQ(CachedTextMeshCount(), 2);
}

// The cache guesses that the label which followed another last time will follow it again. The
// guess saves a search but must still be compared in full, or a changed label would get the old
// mesh.
TEST_F(TextLayoutTest, LabelsAskedInTheSameOrderStillMatchEverySetting)
{
    Font* font = MakeLayoutGridFont(NewFont());
    const std::vector<uint16_t> a = UTF16("first label"), b = UTF16("second label");
    auto get = [&](const std::vector<uint16_t>& text, uint32_t color, float wrap = 0) {
        return GetCachedTextMesh(text.data(), (int)text.size(), font, 0, 0, wrap, 4, 1, false, false, color, 0, 0);
    };
    CachedTextMesh* first = get(a, 0xFFFFFFFF);
    CachedTextMesh* second = get(b, 0xFFFFFFFF);
    // Asking for the labels in turn teaches the cache that the second follows the first, so the
    // next request after the first starts from that guess.
    EXPECT_EQ(get(a, 0xFFFFFFFF), first);
    EXPECT_EQ(get(b, 0xFFFFFFFF), second);
    EXPECT_EQ(get(a, 0xFFFFFFFF), first);
    CachedTextMesh* red = get(b, 0xFF0000FF);
    EXPECT_NE(red, second) << "the label that followed last time differs in colour";
    EXPECT_EQ(get(a, 0xFFFFFFFF), first);
    EXPECT_NE(get(b, 0xFFFFFFFF, 100), second) << "and in wrap width";
    // Only the first label is used at this frame, so pruning removes the white, the red and the
    // wrapped second label.
    Frame() = 7;
    get(a, 0xFFFFFFFF);
    PruneCachedTextMeshes();
    EXPECT_EQ(CachedTextMeshCount(), 1);
    EXPECT_EQ(get(a, 0xFFFFFFFF), first);
    EXPECT_EQ(CachedTextMeshCount(), 1);
    // The entry that used to follow the first label is gone, so this request has to make a new
    // one, as the count of 2 confirms.
    EXPECT_NE(get(b, 0xFFFFFFFF), nullptr) << "a pruned entry is never the guess";
    EXPECT_EQ(CachedTextMeshCount(), 2);
}

// Each case changes one thing the lookup compares: the request that follows
// the label whose guess is the unchanged entry, and the search by hash, both
// tell it apart; asked again, each finds its own entry. The font is dynamic,
// so that its size and style overrides count.
TEST_F(TextLayoutTest, EverySettingAndEveryCodeUnitTellsEntriesApart)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    Font* otherFont = MakeLayoutGridFont(NewFont());
    // A plain request has the same settings as the label asked before it and differs in its text,
    // so a case changes one thing against a known entry.
    struct Request
    {
        std::vector<uint16_t> text = UTF16("second label");
        bool otherFont = false;
        int anchor = 0, alignment = 0;
        float wrap = 0, tab = 4, spacing = 1;
        bool rich = false, pixelCorrect = false;
        uint32_t color = 0xFFFFFFFF;
        int size = 0, style = 0;
    };
    // 57 code units, so the text has a part beyond the inline ones, and a comparison that stopped
    // at 32 would take two such texts for equal.
    const std::vector<uint16_t> longText = UTF16("a label longer than the thirty-two code units kept inline");
    struct Case
    {
        const char* name;
        // Edits a copy of the plain request. The lambdas below capture nothing, which lets them
        // convert to this function pointer.
        void (*change)(Request&);
        bool longer;
    };
    // The colour case changes the alpha byte alone, and index 32 is the first code unit past the
    // inline part, so both catch a comparison that leaves out an edge.
    const Case cases[] = {
        { "font", [](Request& r) { r.otherFont = true; }, false },
        { "font size", [](Request& r) { r.size = 20; }, false },
        { "font style", [](Request& r) { r.style = 1; }, false },
        { "anchor", [](Request& r) { r.anchor = 3; }, false },
        { "alignment", [](Request& r) { r.alignment = 2; }, false },
        { "wrap width", [](Request& r) { r.wrap = 100; }, false },
        { "tab size", [](Request& r) { r.tab = 8; }, false },
        { "line spacing", [](Request& r) { r.spacing = 2; }, false },
        { "rich text", [](Request& r) { r.rich = true; }, false },
        { "pixel correct", [](Request& r) { r.pixelCorrect = true; }, false },
        { "colour's alpha", [](Request& r) { r.color = 0x7FFFFFFF; }, false },
        { "last code unit", [](Request& r) { r.text.back() = 'm'; }, false },
        { "first code unit", [](Request& r) { r.text.front() = 'S'; }, false },
        { "one unit shorter", [](Request& r) { r.text.pop_back(); }, false },
        { "long text's last unit", [](Request& r) { r.text.back() = 'f'; }, true },
        { "long text's 33rd unit", [](Request& r) { r.text[32] = 'T'; }, true },
    };
    const std::vector<uint16_t> before = UTF16("first label");
    auto get = [&](const Request& r) {
        return GetCachedTextMesh(r.text.data(), (int)r.text.size(), r.otherFont ? otherFont : font, r.anchor,
                                 r.alignment, r.wrap, r.tab, r.spacing, r.rich, r.pixelCorrect, r.color, r.size, r.style);
    };
    auto first = [&] {
        return GetCachedTextMesh(before.data(), (int)before.size(), font, 0, 0, 0, 4, 1, false, false, 0xFFFFFFFF, 0, 0);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty cache, otherwise the exact counts and the learned order
        // would carry over from the case before.
        ClearCachedTextMeshes();
        Request plain;
        if (c.longer)
            plain.text = longText;
        Request changed = plain;
        c.change(changed);
        // This call and the next teach the cache that the plain label follows this one.
        first();
        CachedTextMesh* unchanged = get(plain);
        // Asked again so that the plain entry is the guess when the changed request comes.
        first();
        CachedTextMesh* other = get(changed);
        EXPECT_NE(other, unchanged) << "the guess";
        // The leading label, the plain one and the changed one; a fourth would mean that a
        // repeated request was not recognised.
        EXPECT_EQ(CachedTextMeshCount(), 3);
        first();
        EXPECT_EQ(get(changed), other);
        // Here the plain label comes straight after the changed one, not after the leading label,
        // so the learned guess does not fit and the entry has to be found by its hash.
        EXPECT_EQ(get(plain), unchanged) << "the search";
        EXPECT_EQ(get(changed), other) << "the search";
        EXPECT_EQ(CachedTextMeshCount(), 3);
    }
}

// A zero of either sign is one setting, as == has it; a wrap width that is no
// number finds the entry it made instead of making a mesh at every request.
TEST_F(TextLayoutTest, SignedZerosShareAnEntryAndANaNWidthKeepsItsOwn)
{
    Font* font = MakeLayoutGridFont(NewFont());
    const std::vector<uint16_t> text = UTF16("zero");
    auto get = [&](float wrap, float tab = 4) {
        return GetCachedTextMesh(text.data(), (int)text.size(), font, 0, 0, wrap, tab, 1, false, false, 0xFFFFFFFF, 0, 0);
    };
    CachedTextMesh* zero = get(0.0f);
    // The two zeros are equal under == but differ in their sign bit, so a key hashed or compared
    // by its raw bits would split them.
    EXPECT_EQ(get(-0.0f), zero);
    EXPECT_EQ(get(-0.0f, 4), zero);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is not equal to itself, so a key compared by == alone would never find this entry again
    // and the cache would grow with every request.
    CachedTextMesh* endless = get(nan);
    EXPECT_NE(endless, zero);
    // The two requests alternate, so each has to find its own entry after the other was used.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(get(nan), endless);
        EXPECT_EQ(get(0.0f), zero);
    }
    EXPECT_EQ(CachedTextMeshCount(), 2);
}

// A GUI text's wrap width, tab size and line spacing reach the cache as a
// script set them: one that is no number, or a tab size past the int range,
// lays out as the setting standing in for it, with every vertex a number.
TEST_F(TextLayoutTest, SettingsThatAreNoNumberLayOutAsTheirStandIns)
{
    Font* font = MakeLayoutGridFont(NewFont());
    const std::vector<uint16_t> text = UTF16("two\nlines\tand a tab");
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Settings
    {
        float wrap, tab, spacing;
    };
    struct Case
    {
        const char* name;
        // The standIn request has ordinary settings, and its layout is what the asked one must
        // come out as.
        Settings asked, standIn;
    };
    // A wrap width that is no number or endless stands for no wrapping, and such a line spacing
    // for 1. Tab sizes are held to the range from 0 to the largest int; as a float 2147483647
    // becomes 2147483648, so both sides of that case lie above the range.
    const Case cases[] = {
        { "NaN wrap width", { nan, 4, 1 }, { 0, 4, 1 } },
        { "endless wrap width", { inf, 4, 1 }, { 0, 4, 1 } },
        { "NaN tab size", { 0, nan, 1 }, { 0, 0, 1 } },
        { "tab size below the int range", { 0, -inf, 1 }, { 0, 0, 1 } },
        { "tab size above the int range", { 0, 3e9f, 1 }, { 0, 2147483647.0f, 1 } },
        { "NaN line spacing", { 0, 4, nan }, { 0, 4, 1 } },
        { "endless line spacing", { 0, 4, -inf }, { 0, 4, 1 } },
    };
    auto get = [&](const Settings& s) {
        return GetCachedTextMesh(text.data(), (int)text.size(), font, 0, 0, s.wrap, s.tab, s.spacing, false, false,
                                 0xFFFFFFFF, 0, 0);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This entry is still read after the next request, so making another entry must not move
        // or free it.
        const CachedTextMesh* asked = get(c.asked);
        const CachedTextMesh* standIn = get(c.standIn);
        ASSERT_TRUE(asked != nullptr && standIn != nullptr);
        // Stops here on a mismatch, because the loop indexes both lists with one counter.
        ASSERT_EQ(asked->drawVertices.size(), standIn->drawVertices.size());
        for (size_t i = 0; i < asked->drawVertices.size(); ++i)
        {
            const Vector3f& p = asked->drawVertices[i].position;
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
            EXPECT_EQ(p.x, standIn->drawVertices[i].position.x) << i;
            EXPECT_EQ(p.y, standIn->drawVertices[i].position.y) << i;
        }
        EXPECT_EQ(asked->textRect.height, standIn->textRect.height);
    }
}

// At line spacing 0 a dynamic font's larger line has height 0 like the rest:
// its baseline is not shifted by a size worked out from 0 / 0.
TEST_F(TextLayoutTest, ZeroLineSpacingShiftsNoLineOfADynamicFont)
{
    Font* font = NewDynamicFont(kDejaVuSans, 16);
    // Size 30 against the font's 16 makes the first line the larger one, the case in which a
    // baseline would be shifted.
    const std::vector<uint16_t> text = UTF16("one <size=30>big</size>\ntwo");
    const CachedTextMesh* entry =
        GetCachedTextMesh(text.data(), (int)text.size(), font, 0, 0, 0, 4, 0, true, false, 0xFFFFFFFF, 0, 0);
    ASSERT_NE(entry, nullptr);
    // Without this the loop could pass by having nothing to check.
    ASSERT_FALSE(entry->drawVertices.empty());
    for (const TextDrawVertex& v : entry->drawVertices)
        ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
    EXPECT_EQ(entry->textRect.height, 0.0f);
}

TEST_F(TextLayoutTest, StaticFontSizeOverridesWarnOnlyForNewEntries)
{
    Font* font = MakeLayoutGridFont(NewFont());
    const std::vector<uint16_t> text = UTF16("x");
    LogCapture log;
    // Three equal requests with size 12: the first makes the entry and warns, the other two find
    // it. A label drawn at every frame therefore does not flood the log.
    for (int i = 0; i < 3; ++i)
        GetCachedTextMesh(text.data(), 1, font, 0, 0, 0, 4, 1, false, false, 0xFFFFFFFF, 12, 0);
    EXPECT_EQ(CountMessages(log, "Font size and style overrides are only supported for dynamic fonts."), 1);
}

TEST_F(TextLayoutTest, AlignedOffsetsFollowTheAnchor)
{
    // Filled in by hand, as the offset needs just the text rectangle and the anchor in the key.
    CachedTextMesh entry;
    entry.textRect = Rectf(0, 0, 40, 12);
    const Rectf rect(10, 20, 100, 50);
    struct Case
    {
        int anchor;
        float x, y;
    };
    // Columns add 0, 50 or 100 to x 10 without taking off the text's width, as aligned lines are
    // already laid to the left of their origin. Rows share out the free height of 50 - 12 = 38:
    // half gives 20 + 19 = 39, all of it 58.
    const Case cases[] = { { 0, 10, 20 }, { 1, 60, 20 }, { 2, 110, 20 }, { 3, 10, 39 },
                           { 5, 110, 39 }, { 6, 10, 58 }, { 7, 60, 58 }, { 8, 110, 58 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        entry.key.anchor = c.anchor;
        const Vector2f o = CachedTextMesh::GetAlignedOffset(entry, rect);
        EXPECT_EQ(o.x, c.x);
        EXPECT_EQ(o.y, c.y);
    }
}

TEST_F(TextLayoutTest, CursorIndicesAndPositionsRoundTrip)
{
    Font* font = MakeLayoutGridFont(NewFont());
    // The line end is index 3, so the second line starts at index 4.
    const std::vector<uint16_t> text = {'a', 'b', 'c', '\n', 'd', 'e'};
    CachedTextMesh* mesh = GetCachedTextMesh(text.data(), (int)text.size(), font, 0, 0, 0, 4, 1, false, true,
                                             0xFFFFFFFF, 0, 0);
    ASSERT_NE(mesh, nullptr);
    const Rectf rect(10, 20, 200, 100);
    // Runs up to and including the length, since the cursor may also stand after the last
    // character.
    for (int index = 0; index <= (int)text.size(); ++index)
    {
        SCOPED_TRACE(index);
        const Vector2f p = CachedTextMesh::GetCursorPosition(*mesh, rect, index);
        // A point a little right of and below the cursor's top-left finds it again.
        EXPECT_EQ(CachedTextMesh::GetCursorIndexAtPoint(*mesh, rect, Vector2f(p.x + 1, p.y + 1)), index);
    }
    EXPECT_EQ(CachedTextMesh::GetCursorPosition(*mesh, rect, -5).x, 10.0f) << "a negative index counts as 0";
    // An index past the end counts as the end, here 6.
    EXPECT_EQ(CachedTextMesh::GetCursorPosition(*mesh, rect, 99).x, CachedTextMesh::GetCursorPosition(*mesh, rect, 6).x);
    EXPECT_EQ(CachedTextMesh::GetCursorPosition(*mesh, rect, 1).x, 18.0f);
    EXPECT_EQ(CachedTextMesh::GetCursorPosition(*mesh, rect, 4).y, 32.0f) << "the second line is 12 below";
    EXPECT_EQ(CachedTextMesh::GetFont(*mesh), font);
    // Six characters and the implied line end make 7 quads, 28 vertices.
    EXPECT_EQ(mesh->drawVertices.size(), 4 * text.size() + 4);
    // Only the five letters are drawn, with two triangles each; the line end in the text and the
    // implied one have vertices but no indices.
    EXPECT_EQ(mesh->drawIndices.size(), 6u * 5);
}
