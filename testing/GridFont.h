#pragma once

#include "runtime/text/Font.h"

// Test support: a static font whose printable ASCII characters are 8 units
// wide and 10 tall, on lines 12 apart, each in its own cell of a 16 x 8
// atlas; one character may be given a zero advance. Layout tests, GUI tests
// and benchmarks measure against it.
inline Font* FillGridFont(Font* font, int zeroAdvanceCharacter = -1)
{
    font->SetLineSpacing(12);
    Font::CharacterArray rects;
    for (int c = 32; c < 127; ++c)
    {
        CharacterInfo e;
        e.index = c;
        e.width = c == zeroAdvanceCharacter ? 0 : 8;
        e.vert = Rectf(0, 0, 8, -10);
        e.uv = Rectf(float(c % 16) / 16, float(c / 16) / 8, 1.0f / 16, 1.0f / 8);
        rects.push_back(e);
    }
    font->SetCharacterRects(rects);
    return font;
}
