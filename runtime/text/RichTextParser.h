// RichTextParser: finds the markup tags (<b>, <i>, <color=...>, <size=...>,
// <material=...>, <quad ...>) in a UTF-16 text, one change per tag in text
// order. Badly nested tags give none, so the text lays out with its tags as
// plain characters. The text itself is never changed.
//
// Texts from other players or the back end are untrusted: numbers saturate
// instead of overflowing, sizes are clamped to 0..1000 and the quad's
// rectangle is read without the C locale's help.
#pragma once

#include "runtime/text/Font.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RichTextParser
{
const int kMaxTagSize = 1000;

enum TagKind
{
    kTagBold,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
};

// Fills changes (emptied first); sizes of size tags are scaled.
void Parse(const uint16_t* text, int count, std::vector<RichTextTag>& changes, float scale);

// Helpers over a cursor p into the text.
int ParseTag(const uint16_t* text, int count, int& p, bool& isEnd);
int ParseAttributeName(const uint16_t* text, int count, int& p);
std::string ParseValue(const uint16_t* text, int count, int& p, bool stopAtSpace);
uint32_t ParseColor(const std::string& value);
void ParseQuadAttributes(const uint16_t* text, int count, int& p, RichTextTag& change);
bool IsBalanced(const std::vector<RichTextTag>& changes);

// A decimal integer as atoi reads one, saturating at the int range.
int ParseInteger(const std::string& value);
// A decimal number as "%f" reads one in the C locale, whatever the process locale; 0 when none.
float ParseFloat(const std::string& value);
} // namespace RichTextParser
