// Renders a face's printable ASCII glyphs with FreeType into one coverage
// atlas (rows of glyphs a texel apart) and writes their table and kerning.
#include "tools/writers/BitmapFontWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace
{
// Unhinted outlines sized at 72 dpi, as the engine's dynamic fonts render them.
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_NO_HINTING;
// This is the least width, not a fixed one: WriteBitmapFont widens the atlas when the widest glyph
// and its two gaps do not fit. A glyph 300 texels wide needs 302, which gives an atlas of 512.
constexpr int kAtlasWidth = 256;
// Keeps bilinear samples of one glyph off its neighbours.
constexpr int kGlyphGap = 1;

// Adding half a pixel (32/64) before the shift rounds to the nearest pixel, with halves going
// upwards: 96 (1.5 pixels) becomes 2 and -96 becomes -1.
int RoundedPixels(FT_Pos value26Dot6) { return (int)((value26Dot6 + 32) >> 6); }

// One open face at a pixel size, closed with its library.
class SizedFace
{
public:
    // The constructor cannot return an error, so any failure leaves face() null, and callers must
    // test that before use.
    SizedFace(const std::string& path, int pixelSize)
    {
        if (FT_Init_FreeType(&m_Library) != 0)
        {
            m_Library = nullptr;
            return;
        }
        if (FT_New_Face(m_Library, path.c_str(), 0, &m_Face) != 0)
            m_Face = nullptr;
        else if (pixelSize <= 0 || FT_Set_Char_Size(m_Face, 0, (FT_F26Dot6)pixelSize * 64, 72, 72) != 0)
        {
            // The face is released and cleared here, so the destructor does not release it a
            // second time.
            FT_Done_Face(m_Face);
            m_Face = nullptr;
        }
    }
    ~SizedFace()
    {
        // The face goes before its library, since FT_Done_FreeType also destroys the faces still
        // open in it.
        if (m_Face != nullptr)
            FT_Done_Face(m_Face);
        if (m_Library != nullptr)
            FT_Done_FreeType(m_Library);
    }
    // A copy would hold the same handles and release them twice.
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;

    FT_Face face() const { return m_Face; }

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

// Clears out first, so that after a failure it holds an empty image and not the previous glyph.
bool Render(FT_Face face, int code, FreeTypeGlyphImage& out)
{
    out = FreeTypeGlyphImage();
    // Index 0 is the font's missing-glyph shape. Without this test a character the font lacks
    // would be drawn as that shape instead of being skipped.
    if (FT_Get_Char_Index(face, (FT_ULong)code) == 0 || FT_Load_Char(face, (FT_ULong)code, kLoadFlags) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // An image without pixels, such as a space, passes whatever its pixel mode, so that its
    // advance is still kept.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows * bitmap.width != 0)
        return false;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = (int)bitmap.width;
    out.rows = (int)bitmap.rows;
    out.advance = RoundedPixels(slot->advance.x);
    out.coverage.resize((size_t)out.width * out.rows);
    for (int r = 0; r < out.rows; ++r)
    {
        // The pitch may exceed the width because of padding, so rows are copied one by one into a
        // buffer packed at exactly width bytes a row.
        const uint8_t* row = bitmap.pitch >= 0 ? bitmap.buffer + (ptrdiff_t)r * bitmap.pitch
                                               : bitmap.buffer + (ptrdiff_t)(out.rows - 1 - r) * -bitmap.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + (ptrdiff_t)r * out.width);
    }
    return true;
}

// The smallest power of two not below v: 302 gives 512, 256 stays 256, and anything up to 1 gives
// 1.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}
} // namespace

bool RenderFreeTypeGlyph(const std::string& fontPath, int pixelSize, int code, FreeTypeGlyphImage& out)
{
    SizedFace sized(fontPath, pixelSize);
    return sized.face() != nullptr && Render(sized.face(), code, out);
}

// Works in two passes, because the atlas width depends on the widest glyph: all glyphs are
// rendered first, then placed and copied. A character that cannot be rendered is left out without
// failing the font.
bool WriteBitmapFont(const std::string& fontPath, int pixelSize, BitmapFont& out)
{
    out = BitmapFont();
    SizedFace sized(fontPath, pixelSize);
    FT_Face face = sized.face();
    if (face == nullptr)
        return false;
    out.pixelSize = pixelSize;
    out.ascender = RoundedPixels(face->size->metrics.ascender);

    std::vector<FreeTypeGlyphImage> images;
    std::vector<int> codes;
    int widest = 0;
    for (int code = kBitmapFontFirstCode; code <= kBitmapFontLastCode; ++code)
    {
        FreeTypeGlyphImage image;
        if (!Render(face, code, image))
            continue;
        widest = std::max(widest, image.width);
        // codes and images grow together, so an index means the same glyph in both even where
        // characters were skipped.
        codes.push_back(code);
        images.push_back(std::move(image));
    }
    // At large sizes a glyph is wider than the usual atlas: the atlas widens
    // so that every row still holds whole glyphs.
    const int atlasWidth = std::max(kAtlasWidth, NextPowerOfTwo(widest + 2 * kGlyphGap));
    int penX = kGlyphGap, penY = kGlyphGap, shelf = 0;
    for (size_t i = 0; i < images.size(); ++i)
    {
        const FreeTypeGlyphImage& image = images[i];
        const int code = codes[i];
        // The gap on the right counts too: in a 256 atlas with the pen at 240, a width of 15 just
        // fits and 16 starts a new row.
        if (penX + image.width + kGlyphGap > atlasWidth)
        {
            penX = kGlyphGap;
            penY += shelf + kGlyphGap;
            shelf = 0;
        }
        BitmapFontGlyph glyph;
        glyph.code = code;
        glyph.x = penX;
        glyph.y = penY;
        glyph.width = image.width;
        glyph.height = image.rows;
        glyph.offsetX = image.left;
        // top is measured up from the baseline, the offset down from the line top: ascender 20 and
        // top 15 give 5. A glyph rising above the ascender gets a negative offset.
        glyph.offsetY = out.ascender - image.top;
        glyph.advance = image.advance;
        out.glyphs.push_back(glyph);
        penX += glyph.width + kGlyphGap;
        shelf = std::max(shelf, glyph.height);
    }
    out.textureWidth = atlasWidth;
    // shelf still holds the height of the last, unfinished row: penY 37 and shelf 18 need 56
    // texels, so the height is 64.
    out.textureHeight = NextPowerOfTwo(penY + shelf + kGlyphGap);
    out.coverage.assign((size_t)out.textureWidth * out.textureHeight, 0);
    // One table entry was added per image in the same order, so i selects the pixels belonging to
    // each entry.
    for (size_t i = 0; i < out.glyphs.size(); ++i)
    {
        const BitmapFontGlyph& g = out.glyphs[i];
        for (int r = 0; r < g.height; ++r)
            std::copy(images[i].coverage.begin() + (ptrdiff_t)r * g.width, images[i].coverage.begin() + (ptrdiff_t)(r + 1) * g.width,
                      out.coverage.begin() + (ptrdiff_t)(g.y + r) * out.textureWidth + g.x);
    }

    // Every ordered pair is asked for, a glyph with itself included, so the work grows with the
    // square of the glyph count.
    if (FT_HAS_KERNING(face))
        for (const BitmapFontGlyph& left : out.glyphs)
            for (const BitmapFontGlyph& right : out.glyphs)
            {
                FT_Vector delta;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, (FT_ULong)left.code), FT_Get_Char_Index(face, (FT_ULong)right.code),
                                   FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                const int amount = RoundedPixels(delta.x);
                // Amounts that round to zero are not stored, so a pair absent from the list means
                // no adjustment.
                if (amount != 0)
                    out.kerning.push_back(BitmapFontKerning{ left.code, right.code, amount });
            }
    return true;
}
