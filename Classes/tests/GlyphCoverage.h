// FreeType's own measure of a text's ink, against which the player frame
// tests check what a label drew.
#pragma once

#include "tools/databuilder/DataFolderBuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

// FreeType's coverage of the UTF-8 text's glyphs in the built-in font at the
// pixel size, summed over every glyph (255 a fully covered pixel); -1 when a
// glyph does not render.
inline double CoverageSum(const std::string& utf8, int pixels)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    double sum = -1;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, DataFolderBuiltinFont::kSource, 0, &face) == 0 &&
        FT_Set_Char_Size(face, 0, pixels * 64, 72, 72) == 0)
    {
        sum = 0;
        for (size_t i = 0; i < utf8.size() && sum >= 0;)
        {
            // One- and two-byte sequences: Latin and Cyrillic.
            const unsigned char lead = (unsigned char)utf8[i];
            FT_ULong code = lead;
            if (lead >= 0xC0 && i + 1 < utf8.size())
            {
                code = FT_ULong(((lead & 0x1F) << 6) | ((unsigned char)utf8[i + 1] & 0x3F));
                i += 2;
            }
            else
                ++i;
            if (FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0)
            {
                sum = -1;
                break;
            }
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            for (unsigned r = 0; r < bitmap.rows; ++r)
                for (unsigned c = 0; c < bitmap.width; ++c)
                    sum += bitmap.buffer[r * unsigned(bitmap.pitch) + c];
        }
    }
    if (face != nullptr)
        FT_Done_Face(face);
    if (library != nullptr)
        FT_Done_FreeType(library);
    return sum;
}
