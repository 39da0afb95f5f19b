// The text layout engine.
#include "runtime/text/TextMeshGenerator.h"

#include "runtime/text/RichTextParser.h"

#include <algorithm>
#include <cmath>

// Lays out a UTF-16 text as textured quads, one slot of four vertices per code unit, with a cursor
// position for each and a start and height for each line. Prepare must run before Generate: it
// parses the tags, requests the glyphs and sizes the arrays that the steps index directly.
// Generate then walks the text once and hands each unit to a step that writes its slot at the pen
// and moves the pen on. Lines are placed from x 0 first, then aligned and lowered as a run once
// their width and height are known.
TextMeshGenerator::TextMeshGenerator(const uint16_t* text, int length, Font& font, const TextMeshSettings& settings)
    : m_Text(text, text + std::max(length, 0)), m_Font(font), m_Settings(settings)
{
    // Line spacing comes from scripts (a GUI text stores it as given): one
    // that is no number lays lines as the default 1 does, never NaN vertices.
    if (!std::isfinite(m_Settings.lineSpacing))
        m_Settings.lineSpacing = 1.0f;
    // Size 0 stands for the font's own size. The scaled size is rounded to the nearest whole
    // number: 13 at scale 1.5 is 19.5 and becomes 20.
    const int size = settings.fontSize != 0 ? settings.fontSize : font.GetFontSize();
    // Sizes come from scripts: beyond the font cap nothing renders anyway.
    const float effective = std::floor((float)size * settings.scale + 0.5f);
    // Bounded while still a float, because converting one past the int range is undefined. A NaN
    // fails the comparison and gives 0, as negative sizes do.
    m_EffectiveSize = effective > 0.0f ? (int)std::min(effective, (float)(kMaxFontMetric + 1)) : 0;
    TextFormatEntry first;
    first.style = settings.fontStyle;
    first.color = settings.color;
    first.size = m_EffectiveSize;
    m_Stack.Push(first);
}

// Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2. Without pixelCorrect the value
// passes unchanged.
float TextMeshGenerator::Round(float v) const { return m_Settings.pixelCorrect ? std::floor(v + 0.5f) : v; }

// Returns whether the height has room for one line of the base format, which is also the starting
// value of Generate's result.
bool TextMeshGenerator::Prepare()
{
    m_FormatChanges.clear();
    m_NextFormatChange = 0;
    if (m_Settings.richText)
        RichTextParser::Parse(m_Text.data(), (int)m_Text.size(), m_FormatChanges, m_Settings.scale);
    const std::vector<RichTextTag>& tags = m_FormatChanges;
    const uint16_t space = ' ';
    // The space is requested by itself because tab stops are measured with it even when the text
    // contains none.
    m_Font.RequestCharacters(&space, 1, m_EffectiveSize, m_Settings.fontStyle, nullptr, 0);
    m_Font.RequestCharacters(m_Text.data(), (int)m_Text.size(), m_EffectiveSize, m_Settings.fontStyle, tags.data(),
                             (int)tags.size());
    float spaceAdvance = m_Font.GetCharacterAdvance(' ', m_EffectiveSize, m_Settings.fontStyle);
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    // Tab stops are whole pixels apart: tab size 4 with a space of 4.6 gives 18.4, cut to 18.
    m_TabPixels = std::trunc((float)m_Settings.tabSize * spaceAdvance);
    m_BaseLineHeight = Round(m_Font.GetLineSpacingForSize(m_EffectiveSize) * m_Settings.lineSpacing);
    m_LineHeight = m_BaseLineHeight;
    m_PenX = 0;
    // Quad indices are 16-bit and each slot takes four vertices, so the number of slots has to be
    // bounded; text past the cap is not laid out.
    m_Count = std::min((int)m_Text.size(), kMaxTextMeshCharacters);
    // One slot more than there are characters, for the line end that Generate adds at index
    // m_Count.
    m_Positions.assign(m_Count + 1, Vector2f(0, 0));
    m_Widths.assign(m_Count + 1, 0.0f);
    m_Vertices.assign(4 * (size_t)m_Count + 4, TextVertex());
    m_Fits = m_Settings.height >= m_BaseLineHeight;
    return m_Fits;
}

// Collapses the slot to a point at the pen. Units that draw nothing still fill their slot, so unit
// i stays at vertex 4 * i; no indices are added for it.
void TextMeshGenerator::EmptyQuad(int i)
{
    for (int k = 0; k < 4; ++k)
    {
        TextVertex& v = m_Vertices[4 * (size_t)i + k];
        v.position = Vector3f(m_PenX, m_PenY, 0);
        v.color = m_Stack.Top().color;
        v.uv = Vector2f(0, 0);
    }
}

// Moves the slots from `from` up to but not including `to`, vertices and cursor positions
// together, so the cursor stays with its glyph.
void TextMeshGenerator::MoveRun(int from, int to, float dx, float dy)
{
    for (int i = from; i < to && i <= m_Count; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            m_Vertices[4 * (size_t)i + k].position.x += dx;
            m_Vertices[4 * (size_t)i + k].position.y += dy;
        }
        m_Positions[i].x += dx;
        m_Positions[i].y += dy;
    }
}

void TextMeshGenerator::AlignRun(int from, int to, float width)
{
    float offset = 0;
    if (m_Settings.alignment == 1)
        offset = Round(-width / 2);
    else if (m_Settings.alignment == 2)
        offset = -width;
    if (offset != 0)
        MoveRun(from, to, offset, 0);
}

// Lowers a line's glyphs when larger text has made it taller than the base line. For a dynamic
// font the height is turned back into a font size and the ascent grows with it: font size 10,
// ascent 8, line spacing 12 and a line of 24 give size 20 and a shift of 8 * (2 - 1) = 8.
void TextMeshGenerator::ShiftBaseline(int from, int to, float lineHeight, bool positionsToo)
{
    float s;
    // At line spacing 0 every line height is 0 and the size it stands for is
    // unknown: no shift, as a static font has it.
    if (m_Font.IsDynamic() && m_Font.GetFontSize() != 0 && m_Font.GetLineSpacing() != 0 && m_Settings.lineSpacing != 0)
    {
        const float sizeForHeight = Round((lineHeight / m_Settings.lineSpacing) * (float)m_Font.GetFontSize() /
                                          m_Font.GetLineSpacing());
        s = m_Font.GetAscent() * (sizeForHeight / (float)m_Font.GetFontSize() - 1.0f);
    }
    else
        s = lineHeight - m_BaseLineHeight;
    if (s == 0)
        return;
    for (int i = from; i < to && i <= m_Count; ++i)
    {
        for (int k = 0; k < 4; ++k)
            m_Vertices[4 * (size_t)i + k].position.y += s;
        if (positionsToo)
            m_Positions[i].y += s;
    }
}

// Starts a line after unit i; the caller has already moved m_PenY. The word width and after-space
// x may stay stale: a space or tab sets them, and a wrap sets them itself when the word starts the
// line.
void TextMeshGenerator::ResetLine(int i)
{
    m_LineHeight = m_BaseLineHeight;
    m_PenX = m_LineWidth = 0;
    m_PendingSpaceWidth = 0;
    m_PendingSpaceCount = 0;
    m_LineStart = m_WordStart = m_SpaceRunStart = i + 1;
}

bool TextMeshGenerator::Generate()
{
    // Runs one step past the text, where a line feed is assumed, so the last line is aligned and
    // recorded like the others.
    for (int i = 0; i <= m_Count; ++i)
    {
        // May advance i past tags, so it has to come before anything that uses i.
        ApplyDueFormatChanges(i);
        // Exactly one height is appended per index, here or for a skipped tag unit, so
        // m_CharLineHeights[i] belongs to unit i.
        m_CharLineHeights.push_back(Round(m_Font.GetLineSpacingForSize(m_Stack.Top().size) * m_Settings.lineSpacing));
        m_Positions[i] = Vector2f(m_PenX, m_PenY);
        const int ch = i < m_Count ? m_Text[i] : 10;
        if (ch == 9)
        {
            if (!TabStep(i))
                return false;
        }
        else if (ch == 32)
            SpaceStep(i);
        else if (ch == 10)
        {
            if (!LineEndStep(i, i == m_Count))
            {
                // No room for a further line matters only if text is left; at the closing line end
                // the result stays as it was.
                m_Fits = m_Fits && i == m_Count;
                if (!m_Settings.keepGoing)
                    return m_Fits;
            }
        }
        else if (!CharacterStep(i, ch))
            return false;
    }
    return m_Fits;
}

void TextMeshGenerator::ApplyDueFormatChanges(int& i)
{
    // Adjacent tags are handled in one call: two tags of three units at 0 and 3 take i from 0 to 3
    // to 6 before a character is laid out.
    while (m_NextFormatChange < m_FormatChanges.size() && m_FormatChanges[m_NextFormatChange].position <= i)
    {
        const RichTextTag& change = m_FormatChanges[m_NextFormatChange++];
        // The clamp keeps i from passing m_Count, the last slot.
        const int skip = std::min(std::max(change.length, 0), m_Count - i);
        for (int k = 0; k < skip; ++k, ++i)
        {
            m_Positions[i] = Vector2f(m_PenX, m_PenY);
            m_Widths[i] = 0;
            EmptyQuad(i);
            m_CharLineHeights.push_back(Round(m_Font.GetLineSpacingForSize(m_Stack.Top().size) * m_Settings.lineSpacing));
        }
        // Applied after the skip, so the tag's own units still carry the height of the format
        // before it.
        m_Stack.ApplyTag(change);
        // After a skip, slot i - 1 is the tag's last unit, whose quad is empty, so the image takes
        // no character's place.
        if ((change.flags & 0x8020) == 0x20 && i > 0)
            ImageQuad(i - 1, change);
    }
}

// The image is as high as the ascent at the current size and keeps the proportions of its
// rectangle: ascent 8 at font size 10 gives 16 at size 20, and a rectangle twice as wide as high
// gives width 32.
void TextMeshGenerator::ImageQuad(int slot, const RichTextTag& quad)
{
    const TextFormatEntry& top = m_Stack.Top();
    const float ascent = m_Font.GetAscent();
    const int fontSize = m_Font.GetFontSize();
    float h = ascent;
    if (fontSize != 0)
        h = ascent * (float)(top.size != 0 ? top.size : fontSize) / (float)fontSize;
    float w = quad.height != 0.0f ? h * (quad.width / quad.height) : 0.0f;
    // The rectangle comes from the text: a size that is no number lays nothing.
    if (!std::isfinite(w) || w < 0.0f)
        w = 0.0f;
    const Vector3f corners[4] = {{m_PenX, m_PenY + ascent - h, 0}, {m_PenX + w, m_PenY + ascent - h, 0},
                                 {m_PenX + w, m_PenY + ascent, 0}, {m_PenX, m_PenY + ascent, 0}};
    const Vector2f uvs[4] = {{quad.x, quad.y + quad.height}, {quad.x + quad.width, quad.y + quad.height},
                             {quad.x + quad.width, quad.y}, {quad.x, quad.y}};
    for (int k = 0; k < 4; ++k)
    {
        TextVertex& v = m_Vertices[4 * (size_t)slot + k];
        v.position = corners[k];
        v.uv = uvs[k];
        v.color = top.color;
    }
    std::vector<uint16_t>& indices = m_Indices[std::clamp(top.materialIndex, 0, 7)];
    const uint16_t base = (uint16_t)(4 * slot);
    for (uint16_t offset : {1, 2, 0, 2, 3, 0})
        indices.push_back((uint16_t)(base + offset));
    m_PenX += Round(w);
    m_LineWidth = m_PenX;
    m_LineHeight = std::max(m_LineHeight, w);
}

// Places the glyph at the pen first and checks the width afterwards; on overflow the whole current
// word, this glyph included, moves to the next line. False means the layout stopped for lack of
// height.
bool TextMeshGenerator::CharacterStep(int i, int ch)
{
    const TextFormatEntry& top = m_Stack.Top();
    Rectf vert, uv;
    bool flipped = false;
    m_Font.GetCharacterRects(ch, top.size, top.style, vert, uv, flipped);
    float advance = Round(m_Font.GetCharacterAdvance(ch, top.size, top.style));
    vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));
    m_Widths[i] = advance;
    const KerningTable& kerning = m_Font.GetKerningValues();
    if (!kerning.empty() && m_Previous != -1)
    {
        const int8_t left = (int8_t)(uint8_t)m_Previous, right = (int8_t)(uint8_t)ch;
        for (const KerningPair& pair : kerning)
            if ((int8_t)(uint8_t)pair.first.first == left && (int8_t)(uint8_t)pair.first.second == right)
            {
                float k = pair.second;
                // Kerning is given for the font's own size: -1 at size 10 becomes -2 at an
                // effective size of 20.
                if (m_EffectiveSize != 0 && m_Font.GetFontSize() != 0)
                    k *= (float)m_EffectiveSize / (float)m_Font.GetFontSize();
                m_PenX += Round(k);
                break;
            }
    }
    const float x0 = m_PenX + vert.x, x1 = m_PenX + vert.x + vert.width;
    const float y0 = m_PenY - vert.y, y1 = m_PenY - vert.y - vert.height;
    const Vector3f corners[4] = { { x0, y0, 0 }, { x1, y0, 0 }, { x1, y1, 0 }, { x0, y1, 0 } };
    const Vector2f plain[4] = { { uv.x, uv.y + uv.height }, { uv.x + uv.width, uv.y + uv.height }, { uv.x + uv.width, uv.y }, { uv.x, uv.y } };
    // A flipped glyph lies turned in the texture, so going from corner 0 to corner 1 runs along v
    // instead of u.
    const Vector2f turned[4] = { { uv.x + uv.width, uv.y }, { uv.x + uv.width, uv.y + uv.height }, { uv.x, uv.y + uv.height }, { uv.x, uv.y } };
    for (int k = 0; k < 4; ++k)
    {
        TextVertex& v = m_Vertices[4 * (size_t)i + k];
        v.position = corners[k];
        v.uv = flipped ? turned[k] : plain[k];
        v.color = top.color;
    }
    std::vector<uint16_t>& indices = m_Indices[std::clamp(top.materialIndex, 0, 7)];
    const uint16_t base = (uint16_t)(4 * i);
    // Two triangles, 1-2-0 and 2-3-0, over the slot's four corners.
    for (uint16_t offset : { 1, 2, 0, 2, 3, 0 })
        indices.push_back((uint16_t)(base + offset));
    m_LineHeight = std::max(m_LineHeight, m_CharLineHeights[i]);

    // A width of 0 or less turns wrapping off.
    if (m_Settings.width > 0 && m_PenX + advance > m_Settings.width)
    {
        // No space or tab to break at: the word is split before this glyph. With width 50 and
        // advances of 10, the sixth glyph starts the next line and five stay.
        if (m_WordStart == m_LineStart)
        {
            m_WordStart = i;
            m_WordWidth = 0;
            m_SpaceRunStartX = m_AfterSpaceX = m_PenX;
            m_SpaceRunStart = m_LineStart;
        }
        // Heights are taken apart for the units that stay and the word that moves, so a large word
        // does not stretch the line it leaves.
        float finished = m_CharLineHeights[m_LineStart];
        for (int j = m_LineStart; j < m_WordStart; ++j)
            finished = std::max(finished, m_CharLineHeights[j]);
        float next = m_BaseLineHeight;
        for (int j = m_WordStart; j <= i; ++j)
            next = std::max(next, m_CharLineHeights[j]);
        // The finished line and the one about to start must both fit: at y 20 with two lines of
        // 10, a height of 35 stops the layout.
        const bool stop = m_PenY + finished + next > m_Settings.height;
        if (stop)
        {
            m_Fits = false;
            if (!m_Settings.keepGoing)
            {
                // When stopping, the word stays on this line, so its earlier units count towards
                // the height too.
                for (int j = m_WordStart; j < i; ++j)
                    finished = std::max(finished, m_CharLineHeights[j]);
                ShiftBaseline(m_LineStart, i, finished, true);
                m_LineStarts.push_back(m_LineStart);
                m_LineHeights.push_back(finished);
                // Takes back the six indices pushed above for this glyph, which are still the last
                // in the list.
                indices.resize(indices.size() - 6);
                EmptyQuad(i);
                AlignRun(m_LineStart, i, m_PenX - m_PendingSpaceWidth);
                m_MaxLineWidth = std::max(m_MaxLineWidth, m_PenX);
                m_PenY += finished;
                return false;
            }
        }
        ShiftBaseline(m_LineStart, m_WordStart, finished, true);
        m_LineStarts.push_back(m_LineStart);
        m_LineHeights.push_back(finished);
        // Aligned by the width before the trailing spaces. With advances of 10 and width 60, "aaa
        // bbb" breaks at the last b: the first line is aligned as 30 wide, and the word moves left
        // by 40 to start at 0.
        AlignRun(m_LineStart, m_WordStart, m_SpaceRunStartX);
        m_MaxLineWidth = std::max(m_MaxLineWidth, m_AfterSpaceX);
        m_PenY += finished;
        MoveRun(m_WordStart, i + 1, -m_AfterSpaceX, finished);
        m_PenX -= m_AfterSpaceX;
        m_LineWidth = m_WordWidth;
        m_LineStart = m_SpaceRunStart = m_WordStart;
        m_AfterSpaceX = 0;
        m_LineHeight = next;
    }
    m_WordWidth += advance;
    m_PenX += advance;
    // Spaces join the line width only once a character follows: "ab " with advances of 10 is
    // aligned as 20 wide although the pen is at 30.
    m_LineWidth += advance + m_PendingSpaceWidth;
    m_PendingSpaceWidth = 0;
    m_PendingSpaceCount = 0;
    m_Previous = ch;
    return true;
}

void TextMeshGenerator::SpaceStep(int i)
{
    EmptyQuad(i);
    const TextFormatEntry& top = m_Stack.Top();
    const float advance = m_Font.GetCharacterAdvance(' ', top.size, top.style);
    m_Widths[i] = advance;
    // Only the first space of a run marks where the visible part of the line ends.
    if (m_PendingSpaceCount == 0)
    {
        m_SpaceRunStartX = m_PenX;
        m_SpaceRunStart = i;
    }
    m_PendingSpaceWidth += advance;
    ++m_PendingSpaceCount;
    m_WordStart = i + 1;
    m_WordWidth = 0;
    m_PenX += advance;
    m_AfterSpaceX = m_PenX;
}

bool TextMeshGenerator::TabStep(int i)
{
    if (m_PendingSpaceCount == 0)
    {
        m_SpaceRunStartX = m_PenX;
        m_SpaceRunStart = i;
    }
    m_PendingSpaceWidth = 0;
    m_PendingSpaceCount = 0;
    // At least one pixel, so the division below never divides by 0.
    const float tab = m_TabPixels > 0 ? m_TabPixels : 1.0f;
    // The next stop is strictly past the pen: with stops 20 apart, 20 goes to 40 and so does 25.
    const float nextStop = tab * (std::floor(m_PenX / tab) + 1);
    // A stop beyond the width ends the line, with the tab acting as its line feed.
    if (m_Settings.width > 0 && nextStop > m_Settings.width)
    {
        const bool ok = LineEndStep(i, false);
        if (!ok)
        {
            m_Fits = false;
            if (!m_Settings.keepGoing)
                return false;
        }
        return true;
    }
    m_PenX = m_LineWidth = nextStop;
    EmptyQuad(i);
    m_WordStart = i + 1;
    m_WordWidth = 0;
    m_AfterSpaceX = m_PenX;
    return true;
}

// Closes the line at unit i and returns whether another line of the current format's height fits
// below it.
bool TextMeshGenerator::LineEndStep(int i, bool implied)
{
    (void)implied;
    EmptyQuad(i);
    m_Widths[i] = 0;
    // The run includes unit i, so the cursor position at the line's end is aligned with the text.
    AlignRun(m_LineStart, i + 1, m_LineWidth);
    ShiftBaseline(m_LineStart, i + 1, m_LineHeight, false);
    m_LineStarts.push_back(m_LineStart);
    m_LineHeights.push_back(m_LineHeight);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    // Moved even when nothing more fits, since GetTextRect takes the text's height from m_PenY.
    m_PenY += m_LineHeight;
    if (m_PenY + m_CharLineHeights[i] > m_Settings.height)
    {
        if (m_Settings.keepGoing)
            ResetLine(i);
        return false;
    }
    ResetLine(i);
    return true;
}

// The x follows the alignment as in AlignRun: a widest line of 100 starts at 0, -50 or -100.
Rectf TextMeshGenerator::GetTextRect() const
{
    float width = Round(m_MaxLineWidth);
    float x = 0;
    if (m_Settings.alignment == 1)
        x = m_Settings.pixelCorrect ? -std::floor(m_MaxLineWidth / 2 + 0.5f) : -(m_MaxLineWidth / 2);
    else if (m_Settings.alignment == 2)
        x = -width;
    return Rectf(x, 0, width, m_PenY);
}
