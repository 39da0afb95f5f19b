// Test support: glyphs as FreeType itself renders them (8-bit coverage, no
// hinting), the oracle that pixel tests compare drawn text with.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// One character as FreeType renders it: 8-bit coverage rows, the bitmap's
// offset from the pen (top measured up from the baseline) and the advance
// rounded to whole pixels.
struct FreeTypeOracleGlyph
{
    int left = 0, top = 0, width = 0, rows = 0;
    float advance = 0;
    std::vector<uint8_t> coverage;
    int At(int column, int row) const { return coverage[(size_t)row * width + column]; }
};

inline std::vector<FreeTypeOracleGlyph> RenderWithFreeType(const char* path, const char* text, int size)
{
    std::vector<FreeTypeOracleGlyph> glyphs;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return glyphs;
    if (FT_New_Face(library, path, 0, &face) == 0 && FT_Set_Char_Size(face, 0, size * 64, 72, 72) == 0)
        for (const char* c = text; *c != 0; ++c)
        {
            if (FT_Load_Char(face, (FT_ULong)(unsigned char)*c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
                break;
            const FT_GlyphSlot slot = face->glyph;
            FreeTypeOracleGlyph glyph;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = (int)slot->bitmap.width;
            glyph.rows = (int)slot->bitmap.rows;
            glyph.advance = (float)std::floor((double)slot->advance.x / 64.0 + 0.5);
            for (int r = 0; r < glyph.rows; ++r)
                glyph.coverage.insert(glyph.coverage.end(), slot->bitmap.buffer + (ptrdiff_t)r * slot->bitmap.pitch,
                                      slot->bitmap.buffer + (ptrdiff_t)r * slot->bitmap.pitch + glyph.width);
            glyphs.push_back(glyph);
        }
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return glyphs;
}

