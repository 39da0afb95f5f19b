// The markup parser. Colours are packed as their four bytes r, g, b, a in
// memory order, as vertex colours are.
#include "runtime/text/RichTextParser.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace RichTextParser
{
namespace
{
// The index in this table is the tag kind that ParseTag and ParseAttributeName return, so the
// order must agree with the kTag constants, with kTagFlagBits and with kTagNameCount. The names
// must be lower case, because MatchName lowers only the text.
const char* const kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
const int kTagNameCount = 10;
// The bits that TextFormatStack::ApplyTag tests. The last four names have 0: they are meant as
// attributes of quad and are not formats of their own.
const int kTagFlagBits[] = {1, 2, 4, 8, 16, 32, 0, 0, 0, 0};
const int kEndFlag = 0x8000;

struct NamedColor
{
    // Lower case, since ParseColor lowers only the input. There is no alpha here: named colours
    // come out opaque.
    const char* name;
    uint8_t r, g, b;
};
const NamedColor kColorNames[] = {
    {"red", 255, 0, 0},         {"cyan", 0, 255, 255},    {"blue", 0, 0, 255},       {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128}, {"yellow", 255, 255, 0},   {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},   {"white", 255, 255, 255}, {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
    {"black", 0, 0, 0},         {"orange", 255, 165, 0},  {"brown", 165, 42, 42},    {"maroon", 128, 0, 0},
    {"green", 0, 128, 0},       {"olive", 128, 128, 0},   {"navy", 0, 0, 128},       {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},      {"magenta", 255, 0, 255},
};

uint32_t PackColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Red ends up in the lowest byte: opaque red is 0xFF0000FF, which a little-endian machine
    // stores as r, g, b, a.
    return (uint32_t)r | ((uint32_t)g << 8) | ((uint32_t)b << 16) | ((uint32_t)a << 24);
}

// ASCII letters only, whatever the locale; other characters pass unchanged.
uint16_t Lower(uint16_t c) { return c >= 'A' && c <= 'Z' ? (uint16_t)(c + ('a' - 'A')) : c; }
char LowerByte(char c) { return c >= 'A' && c <= 'Z' ? (char)(c + ('a' - 'A')) : c; }

// Whether name matches the text at p; end is then right after it.
bool MatchName(const uint16_t* text, int count, int p, const char* name, int& end)
{
    const int length = (int)std::strlen(name);
    if (p + length > count)
        return false;
    for (int i = 0; i < length; ++i)
        if (Lower(text[p + i]) != (uint16_t)name[i])
            return false;
    end = p + length;
    return true;
}

// The digit's value as the colour reader takes it: digits, and letters of
// either case counted from 10 (unchecked, as the markup allows).
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return LowerByte(c) - 'a' + 10;
}

// Negative sizes become 0, which Font::RequestCharacters takes as the font's own size.
int ClampSize(long long value) { return (int)std::clamp<long long>(value, 0, kMaxTagSize); }
} // namespace

// Skips white space, takes one sign and reads digits up to the first other character: " -12px"
// gives -12, and text without digits gives 0.
int ParseInteger(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    long long result = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    {
        result = result * 10 + (value[i] - '0');
        // Saturates one above INT_MAX, so that INT_MIN can still be reached after negation, and so
        // that a long run of digits cannot overflow. The final clamp brings a positive value back
        // to INT_MAX.
        if (result > (long long)INT_MAX + 1)
            result = (long long)INT_MAX + 1;
    }
    if (negative)
        result = -result;
    return (int)std::clamp<long long>(result, INT_MIN, INT_MAX);
}

// Reads the number at the start and ignores what follows: "0.5x" gives 0.5, and text without a
// number gives 0.
float ParseFloat(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
        ++i;
    // from_chars does not accept a leading plus, so it is skipped here.
    if (i < value.size() && value[i] == '+')
        ++i;
    float result = 0.0f;
    const char* first = value.data() + i;
    const char* last = value.data() + value.size();
    // from_chars never reads the locale; out of range keeps 0.
    if (std::from_chars(first, last, result, std::chars_format::general).ec != std::errc())
        return 0.0f;
    return result;
}

// Recognises a tag's opening and name. On success p moves to the character after the name:
// "<color=red>" gives the color kind with p = 6, and "</b>" gives p = 3. On -1 p is unchanged,
// which Parse relies on to step ahead by one character.
int ParseTag(const uint16_t* text, int count, int& p, bool& isEnd)
{
    if (p >= count || text[p] != '<' || p + 1 >= count)
        return -1;
    isEnd = text[p + 1] == '/';
    const int nameStart = p + (isEnd ? 2 : 1);
    for (int kind = 0; kind < kTagNameCount; ++kind)
    {
        int end = 0;
        if (!MatchName(text, count, nameStart, kTagNames[kind], end) || end >= count)
            continue;
        const uint16_t c = text[end];
        // The character after the name decides, so "b" does not match the start of a longer word.
        // A closing tag takes no value, and only quad may be followed by a space and attributes.
        if ((c == '=' && !isEnd) || c == '>' || (c == ' ' && kind == kTagQuad))
        {
            p = end;
            return kind;
        }
    }
    return -1;
}

// Like ParseTag, but the name must be followed by "="; p is left on that sign, where ParseValue
// expects it.
int ParseAttributeName(const uint16_t* text, int count, int& p)
{
    for (int kind = 0; kind < kTagNameCount; ++kind)
    {
        int end = 0;
        if (MatchName(text, count, p, kTagNames[kind], end) && end < count && text[end] == '=')
        {
            p = end;
            return kind;
        }
    }
    return -1;
}

// Reads from "=" up to ">" or, within a quad, up to a space, and leaves p on that character or at
// count. Without "=" the value is empty and p stays.
std::string ParseValue(const uint16_t* text, int count, int& p, bool stopAtSpace)
{
    std::string value;
    if (p >= count || text[p] != '=')
        return value;
    ++p;
    while (p < count && text[p] != '>' && !(stopAtSpace && text[p] == ' '))
        value.push_back((char)text[p++]);
    // Strips one pair of matching quotes. Quotes do not shield a space or ">" inside them, because
    // the end was found before this point.
    if (value.size() >= 3 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    return value;
}

uint32_t ParseColor(const std::string& input)
{
    const uint32_t white = PackColor(255, 255, 255, 255);
    if (!input.empty() && input[0] == '#')
    {
        std::string value = input;
        // The short forms double each digit: "#f80" becomes "#ff8800". The sign counts in the
        // size, hence 4 and 5 here, and 7 and 9 below.
        if (value.size() == 4 || value.size() == 5)
        {
            std::string doubled = "#";
            for (size_t i = 1; i < value.size(); ++i)
                doubled.append(2, value[i]);
            value = doubled;
        }
        if (value.size() != 7 && value.size() != 9)
            return white;
        // Alpha stays 255 when only three pairs are given.
        uint8_t bytes[4] = {255, 255, 255, 255};
        // Each pass takes one pair of digits: size 7 gives k = 0 to 2, size 9 gives k = 0 to 3, so
        // bytes is not overrun.
        for (size_t k = 0; 1 + 2 * k + 1 < value.size(); ++k)
            bytes[k] = (uint8_t)(HexValue(value[1 + 2 * k]) * 16 + HexValue(value[2 + 2 * k]));
        return PackColor(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    for (const NamedColor& named : kColorNames)
    {
        const size_t length = std::strlen(named.name);
        if (input.size() != length)
            continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i)
            same = LowerByte(input[i]) == named.name[i];
        if (same)
            return PackColor(named.r, named.g, named.b, 255);
    }
    // An unknown name or an empty value gives white, the same as a malformed hex colour.
    return white;
}

// Reads attributes until ">" or the end of the text and leaves p there. Flags are set only for
// colour, size and material, the attributes that ApplyTag copies into the format.
void ParseQuadAttributes(const uint16_t* text, int count, int& p, RichTextTag& change)
{
    while (p < count && text[p] != '>')
    {
        const int kind = ParseAttributeName(text, count, p);
        switch (kind)
        {
        case kTagColor:
            change.flags |= 4;
            change.color = ParseColor(ParseValue(text, count, p, true));
            break;
        case kTagSize:
            change.flags |= 8;
            change.size = ClampSize(ParseInteger(ParseValue(text, count, p, true)));
            break;
        case kTagMaterial:
            change.flags |= 16;
            change.materialIndex = ParseInteger(ParseValue(text, count, p, true));
            break;
        case kTagX:
            change.x = ParseFloat(ParseValue(text, count, p, true));
            break;
        case kTagY:
            change.y = ParseFloat(ParseValue(text, count, p, true));
            break;
        case kTagWidth:
            change.width = ParseFloat(ParseValue(text, count, p, true));
            break;
        case kTagHeight:
            change.height = ParseFloat(ParseValue(text, count, p, true));
            break;
        case -1:
            // Skips spaces and anything unknown one character at a time; this keeps the loop
            // moving when no attribute name matches.
            ++p;
            break;
        default:
            // b, i and quad as attributes do nothing; the next pass skips the "=".
            break;
        }
    }
}

// Tags must close in reverse order of opening: "<b><i></b></i>" fails, because the first closing
// tag has 1 while the top of the stack is 2. Tags left open fail as well.
bool IsBalanced(const std::vector<RichTextTag>& changes)
{
    std::vector<int> stack;
    for (const RichTextTag& change : changes)
    {
        if ((change.flags & kEndFlag) == 0)
        {
            stack.push_back(change.flags);
            continue;
        }
        // All flags are compared, not just the tag's kind. A quad with a colour has 32 | 4, and
        // its closing entry, copied in Parse, carries the same.
        if (stack.empty() || stack.back() != (change.flags & ~kEndFlag))
            return false;
        stack.pop_back();
    }
    return stack.empty();
}

// Collects the tags in text order. If they do not nest properly the list comes back empty, so one
// stray tag switches off all formatting of the text.
void Parse(const uint16_t* text, int count, std::vector<RichTextTag>& changes, float scale)
{
    changes.clear();
    int b = 0;
    while (b < count)
    {
        int p = b;
        bool isEnd = false;
        const int kind = ParseTag(text, count, p, isEnd);
        if (kind < 0)
        {
            b = p + 1;
            continue;
        }
        RichTextTag change;
        // Remains for an opening name whose bit is 0, such as "<x>". No opening tag has flags 0,
        // so IsBalanced refuses the whole list.
        change.flags = kEndFlag;
        const int bit = kTagFlagBits[kind];
        if (isEnd)
            change.flags = kEndFlag | bit;
        else if (bit != 0)
        {
            change.flags = bit;
            if (kind == kTagColor)
                change.color = ParseColor(ParseValue(text, count, p, false));
            else if (kind == kTagSize)
            {
                // Scales and rounds halves upwards: size 13 at scale 1.5 is 19.5 and becomes 20.
                const double scaled = std::floor((double)scale * (double)ParseInteger(ParseValue(text, count, p, false)) + 0.5);
                // The clamp comes before the conversion, because converting a double outside the
                // integer's range is undefined; infinity and NaN become 0.
                change.size = ClampSize(std::isfinite(scaled) ? (long long)std::clamp(scaled, -1e9, 1e9) : 0);
            }
            else if (kind == kTagMaterial)
                change.materialIndex = ParseInteger(ParseValue(text, count, p, false));
            else if (kind == kTagQuad)
                ParseQuadAttributes(text, count, p, change);
        }
        change.position = b;
        // Covers the text from "<" up to p, ">" included: "<b>" at 0 has p = 2 and length 3. A
        // value that runs to the end of the text leaves p at count, hence the min.
        change.length = std::min(p, count - 1) - b + 1;
        changes.push_back(change);
        // A quad has no closing tag in the text, so a closing entry of length 0 is added at the
        // same position. RequestCharacters applies both before the next character, so the quad's
        // format does not reach the text after it.
        if (!isEnd && kind == kTagQuad)
        {
            RichTextTag end = change;
            end.flags |= kEndFlag;
            end.length = 0;
            changes.push_back(end);
        }
        b = p + 1;
    }
    if (!IsBalanced(changes))
        changes.clear();
}
} // namespace RichTextParser
