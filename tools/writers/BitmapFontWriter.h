#pragma once

// Bitmap fonts for the UI kit's text: the printable ASCII glyphs of a font
// file rendered by FreeType at one pixel size into a coverage atlas, with the
// glyph table the kit's bitmap fonts read. The data builder and the tests
// share it, and the tests compare against FreeType's own answer for a glyph.
#include <cstdint>
#include <string>
#include <vector>

struct BitmapFontGlyph
{
    int code = 0;
    // The image in the atlas, y downwards from its top row.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // From the pen to the image's left edge; from the line top (the face's ascender) down to its top edge.
    int offsetX = 0;
    int offsetY = 0;
    int advance = 0;
};

// The amount added to code's advance when it follows previous.
struct BitmapFontKerning
{
    int previous = 0;
    int code = 0;
    int amount = 0;
};

struct BitmapFont
{
    int pixelSize = 0;
    int ascender = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    // One coverage byte a texel, the top row first.
    std::vector<uint8_t> coverage;
    std::vector<BitmapFontGlyph> glyphs;
    std::vector<BitmapFontKerning> kerning;
};

// FreeType's own rendering of one character: bitmap placement, size, advance and coverage.
struct FreeTypeGlyphImage
{
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

// The first and last character codes the writer renders.
constexpr int kBitmapFontFirstCode = 32;
constexpr int kBitmapFontLastCode = 126;

// False when FreeType cannot open the face or set the size.
bool WriteBitmapFont(const std::string& fontPath, int pixelSize, BitmapFont& out);

// With the load flags and sizing the writer and the engine's dynamic fonts use.
bool RenderFreeTypeGlyph(const std::string& fontPath, int pixelSize, int code, FreeTypeGlyphImage& out);
