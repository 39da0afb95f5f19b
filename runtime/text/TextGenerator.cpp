// The scripts' text generator: the layout engine run at the asked size, or
// searched for the largest size that fits, then anchored into the extents and
// turned into y-up UI vertices.
#include "runtime/text/TextGenerator.h"

#include "runtime/mesh/Mesh.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextMeshCache.h"
#include "runtime/text/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Lays out a UTF-8 text for scripts and stores it as UI vertices, character entries and line
// entries. Populate converts the text to UTF-16 and runs a TextMeshGenerator once at the asked
// size or, for best fit, once per step of a binary search over whole sizes and then once more at
// the settled size. Only that last pass writes the lists, adding the anchor offset to the
// positions and flipping y. The valid flag is cleared on entry and set at the very end, so readers
// must check it before using the lists.
ColorRGBA32 TextColorToColor32(const ColorRGBAf& color)
{
    const ColorBytes bytes = PackColor32(color);
    return ColorRGBA32(bytes.r, bytes.g, bytes.b, bytes.a);
}

namespace
{
// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2.
float RoundToPixel(float value) { return std::floor(value + 0.5f); }

// Where the anchor puts the text rectangle's origin inside the extents.
Vector2f ComputeAnchorOffset(float width, float height, float freeHeight, int anchor, const Vector2f& pivot)
{
    // Anchor 5 is column 2, row 1: right, middle. The pivot then shifts the origin back by its
    // share of the extents, so a width of 100 with the centre column and pivot.x 0.5 gives 50 - 50
    // = 0. Layout y runs down while the pivot's runs up, hence 1 - pivot.y.
    const int column = anchor % 3, row = anchor / 3;
    const float x = column == 0 ? 0.0f : column == 1 ? RoundToPixel(width / 2.0f) : RoundToPixel(width);
    const float y = row == 0 ? 0.0f : row == 1 ? RoundToPixel(freeHeight / 2.0f) : RoundToPixel(freeHeight);
    return Vector2f(x - width * pivot.x, y - height * (1.0f - pivot.y));
}
} // namespace

void TextGenerator::Populate(const char* text, Font* font, const TextGenerationSettings& settings)
{
    // Without a font the lists keep their former contents; only this flag tells that they are
    // stale.
    valid = false;
    if (font == nullptr)
        return;
    // An anchor outside 0..8 becomes upper left, which keeps the column and row arithmetic within
    // 0..2.
    int anchor = settings.textAnchor >= 0 && settings.textAnchor <= 8 ? settings.textAnchor : 0;
    const int alignment = anchor % 3;
    const float largest = std::numeric_limits<float>::max();
    const float workWidth = settings.horizontalOverflow != 0 ? largest : settings.generationExtents.x;
    const float workHeight = settings.verticalOverflow != 0 ? largest : settings.generationExtents.y;
    const int fontSize = settings.fontSize != 0 ? settings.fontSize : font->GetFontSize();

    // The search runs in 64 bits: the bounds come from scripts, and the span
    // between them may not fit an int.
    int64_t lo = settings.resizeTextMinSize;
    int64_t hi = std::max(settings.resizeTextMaxSize, settings.resizeTextMinSize);
    // The search starts from the asked size brought into the bounds: size 60 with bounds 10..40
    // starts at 40. A maximum below the minimum was raised to it above, leaving one size.
    const int first = settings.resizeTextForBestFit ? (int)std::max(std::min((int64_t)fontSize, hi), lo) : fontSize;
    int64_t lastGood = first, current = first;
    bool settled = false;

    TempUTF16String utf16;
    utf16.FromUTF8(text);

    TextMeshSettings meshSettings;
    meshSettings.color = settings.color.GetUInt32();
    // The font size stays at this value for all passes; a probe changes only the scale, so size 20
    // after a start at 40 is laid out with scale 0.5.
    meshSettings.fontSize = first;
    meshSettings.width = workWidth;
    meshSettings.height = workHeight;
    meshSettings.richText = settings.richText;
    meshSettings.fontStyle = settings.fontStyle;
    meshSettings.lineSpacing = settings.lineSpacing;
    meshSettings.alignment = alignment;
    meshSettings.tabSize = 4;
    meshSettings.pixelCorrect = true;
    meshSettings.keepGoing = settings.generateOutOfBounds;
    for (;;)
    {
        // A font of size 0 scales nothing.
        meshSettings.scale = first != 0 ? (float)current / (float)first : 1.0f;
        TextMeshGenerator generator(utf16.text, utf16.length, *font, meshSettings);
        // Outside the search this result is not read: a text that does not fit still yields
        // whatever was generated.
        const bool fits = generator.Prepare() && generator.Generate();
        if (settings.resizeTextForBestFit && !settled)
        {
            if (fits)
            {
                lo = current;
                lastGood = current;
            }
            else
                hi = current - 1;
            // This happens when the minimum itself was probed and failed, which puts hi one below
            // lo; the range is closed on the minimum so that the search ends.
            if (hi < lo)
                lo = hi = settings.resizeTextMinSize;
            // The middle is rounded up so that each probe lies above lo. With 20 fitting and hi at
            // 21 the next probe is 21; rounding down would try 20 forever.
            if (hi != lo)
                current = lo + (hi - lo + 1) / 2;
            else
            {
                current = lastGood;
                settled = true;
            }
            continue;
        }

        fontSizeUsedForBestFit = (int32_t)current;
        // When not even one line fits the height, the row is dropped and the text hangs from the
        // top: anchor 7 becomes 1.
        if (workHeight < generator.GetLineHeight())
            anchor %= 3;
        const Rectf textRect = generator.GetTextRect();
        extentsWidth = settings.horizontalOverflow != 0 && settings.updateBounds ? textRect.width
                                                                                  : settings.generationExtents.x;
        extentsHeight = settings.verticalOverflow != 0 && settings.updateBounds ? textRect.height
                                                                                 : settings.generationExtents.y;
        const Vector2f offset =
            ComputeAnchorOffset(extentsWidth, extentsHeight, extentsHeight - textRect.height, anchor, settings.pivot);

        const int count = generator.GetCharacterCount();
        const std::vector<TextVertex>& generated = generator.GetVertices();
        // Each character owns four vertices; the smaller of the two counts keeps the loop inside
        // the generated list.
        const size_t written = std::min(generated.size(), 4 * (size_t)count);
        vertices.resize(written);
        for (size_t i = 0; i < written; ++i)
        {
            const TextVertex& source = generated[i];
            UIVertex& vertex = vertices[i];
            // The offset is added before the sign changes, as both are in y-down layout units: y
            // 12 with offset 3 becomes -15. Cursor positions below must use the same rule to stay
            // on their glyphs.
            vertex.position = Vector3f(source.position.x + offset.x, -(source.position.y + offset.y), source.position.z);
            vertex.color = ColorRGBA32::FromUInt32(source.color);
            vertex.uv0 = source.uv;
        }
        const std::vector<Vector2f>& positions = generator.GetPositions();
        const std::vector<float>& widths = generator.GetWidths();
        characters.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i)
        {
            characters[i].cursorPos = Vector2f(positions[i].x + offset.x, -(positions[i].y + offset.y));
            // There may be more positions than widths; an entry without a width gets 0.
            characters[i].charWidth = i < widths.size() ? widths[i] : 0.0f;
        }
        const std::vector<int>& starts = generator.GetLineStarts();
        const std::vector<float>& heights = generator.GetLineHeights();
        lines.resize(std::min(starts.size(), heights.size()));
        // The height loses its fraction: 18.7 is stored as 18.
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = UILineInfo{starts[i], (int32_t)heights[i]};
        vertexCount = (int32_t)written;
        valid = true;
        return;
    }
}
