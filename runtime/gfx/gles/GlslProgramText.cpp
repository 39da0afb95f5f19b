// Program text splitting. Positions are searched with std::string_view so
// that text with embedded null bytes or no terminator behaves like any other.
#include "runtime/gfx/gles/GlslProgramText.h"

#include <algorithm>
#include <string_view>

namespace
{
const std::string_view kIfdef = "#ifdef ";
const std::string_view kIf = "#if";
const std::string_view kEndif = "#endif";
const char kHighPrecision[] = "precision highp float;\n";
const char kMediumPrecision[] = "precision mediump float;\n";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
} // namespace

void ExtractShaderSection(EngineString& section, const char* name, const EngineString& text, EngineString* remainder)
{
    const std::string_view view(text);
    EngineString opening(kIfdef);
    opening += name;
    section.clear();
    const size_t open = view.find(opening);
    if (open == std::string_view::npos)
        return;

    // Nested conditionals inside the block keep it open; "#ifdef" and
    // "#ifndef" count as "#if" too.
    const size_t start = open + opening.size();
    size_t position = start;
    size_t matchingEndif = std::string_view::npos;
    for (int depth = 1; depth > 0;)
    {
        const size_t endif = view.find(kEndif, position);
        if (endif == std::string_view::npos)
            return;
        const size_t nestedIf = view.find(kIf, position);
        if (nestedIf != std::string_view::npos && nestedIf < endif)
        {
            ++depth;
            position = nestedIf + kIf.size();
            continue;
        }
        --depth;
        position = endif + kEndif.size();
        matchingEndif = endif;
    }

    EngineString block(view.substr(start, matchingEndif - start));
    if (remainder != nullptr)
    {
        // Built aside: the remainder may be the text itself.
        const size_t after = std::min(view.size(), matchingEndif + kEndif.size() + 1);
        EngineString rest(view.substr(0, open));
        rest += view.substr(after);
        *remainder = std::move(rest);
    }
    section = std::move(block);
}

size_t FindFragmentHeadEnd(const EngineString& text)
{
    size_t position = 0;
    size_t headEnd = 0;
    while (position < text.size())
    {
        while (position < text.size() && IsSpace(text[position]))
            ++position;
        if (position >= text.size() || text[position] != '#')
            break;
        const size_t lineEnd = text.find('\n', position);
        position = lineEnd == EngineString::npos ? text.size() : lineEnd + 1;
        headEnd = position;
    }
    // White space after the last directive belongs to the body; a text that
    // is only white space has no head.
    return headEnd;
}

EngineString InsertFragmentPrecision(const EngineString& text, bool highPrecision)
{
    const size_t headEnd = FindFragmentHeadEnd(text);
    EngineString result(text, 0, headEnd);
    // A last directive without a line break would swallow the statement.
    if (headEnd > 0 && text[headEnd - 1] != '\n')
        result += '\n';
    result += highPrecision ? kHighPrecision : kMediumPrecision;
    result.append(text, headEnd, EngineString::npos);
    return result;
}
