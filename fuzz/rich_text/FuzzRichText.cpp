// The rich-text markup parser on a text from another player: every change it
// returns lies inside the text, sizes stay in 0..1000 and the changes balance.
//
// Input: a scale byte (tenths), then the text as UTF-16 code units, low byte first.
// Seeds: the markup of the parser's edge cases, written as the GUI hands texts over.
#include "fuzz/FuzzProcess.h"

#include "runtime/text/RichTextParser.h"

#include <cstdlib>
#include <vector>

namespace
{
std::string SeedFor(const char* markup, uint8_t scaleTenths)
{
    std::string seed(1, (char)scaleTenths);
    for (const char* c = markup; *c != 0; ++c)
    {
        seed.push_back(*c);
        seed.push_back('\0');
    }
    return seed;
}
} // namespace

void WriteFuzzSeeds()
{
    const char* const markups[] = {
        "<b>bold</b>",
        "<color=#f00>x</color><color='red'>y</color><color=#11223344>z</color>",
        "<size=20>big</size>",
        "<size=99999999999>huge</size>",
        "<quad material=1 size=32 x=0.5 y=0 width=0.5 height=1>",
        "<quad color=#ff0000 x=1,5 width=-3 height=0>",
        "<i><b>nested</b></i><x>",
        "<material=2>m</material></b><bold><",
    };
    int index = 0;
    for (const char* markup : markups)
        FuzzSeeds::Add("markup" + std::to_string(index++), SeedFor(markup, 15));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const float scale = (float)input.Take<uint8_t>() / 10.0f;
    std::vector<uint16_t> text;
    while (input.Remaining() >= 2)
        text.push_back(input.Take<uint16_t>());
    std::vector<RichTextTag> changes;
    RichTextParser::Parse(text.data(), (int)text.size(), changes, scale);
    for (const RichTextTag& change : changes)
    {
        if (change.position < 0 || change.length < 0 || change.position + change.length > (int)text.size())
            std::abort();
        if (change.size < 0 || change.size > RichTextParser::kMaxTagSize)
            std::abort();
    }
    if (!RichTextParser::IsBalanced(changes))
        std::abort();
    return 0;
}
