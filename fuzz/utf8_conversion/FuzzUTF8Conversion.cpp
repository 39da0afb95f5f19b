// UTF-8 to UTF-16 conversion of text that scripts and plug-ins hand in. The
// input is the text itself, converted into targets of exactly the size asked
// for (so that a write past the end is caught), once with room for everything
// and once with one value less. What was converted, written back as UTF-8,
// must be exactly the bytes the source cursor passed over: any other answer
// means an overlong form, a surrogate or a value past U+10FFFF got through, or
// bytes were skipped. The input's byte pairs, as the UTF-16 of a managed
// string, are converted the other way too. Faults abort.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/utility/UTF8Conversion.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
[[noreturn]] void Fault(const char* what, size_t position)
{
    fprintf(stderr, "utf-8 conversion fault: %s (at %zu)\n", what, position);
    abort();
}

std::string EncodeUTF8(const UTF16* values, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t c = values[i];
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 >= count || values[i + 1] < 0xDC00 || values[i + 1] > 0xDFFF)
                Fault("a lone high surrogate was written", i);
            c = 0x10000 + ((c - 0xD800) << 10) + (values[++i] - 0xDC00);
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
            Fault("a lone low surrogate was written", i);
        if (c < 0x80)
            text += (char)c;
        else if (c < 0x800)
            text += {(char)(0xC0 | (c >> 6)), (char)(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            text += {(char)(0xE0 | (c >> 12)), (char)(0x80 | ((c >> 6) & 0x3F)), (char)(0x80 | (c & 0x3F))};
        else
            text += {(char)(0xF0 | (c >> 18)), (char)(0x80 | ((c >> 12) & 0x3F)), (char)(0x80 | ((c >> 6) & 0x3F)),
                     (char)(0x80 | (c & 0x3F))};
    }
    return text;
}

void ConvertInto(const std::string& source, size_t targetSize)
{
    std::vector<UTF16> target(targetSize);
    const UTF8* sourceCursor = reinterpret_cast<const UTF8*>(source.data());
    const UTF8* sourceEnd = sourceCursor + source.size();
    UTF16* targetCursor = target.data();
    ConversionResult result = ConvertUTF8ToUTF16(&sourceCursor, sourceEnd, &targetCursor, target.data() + target.size());

    size_t consumed = (size_t)(sourceCursor - reinterpret_cast<const UTF8*>(source.data()));
    size_t written = (size_t)(targetCursor - target.data());
    if (consumed > source.size() || written > target.size())
        Fault("a cursor left its range", consumed);
    if (result == kConversionOK && consumed != source.size())
        Fault("success before the end of the source", consumed);
    if (EncodeUTF8(target.data(), written) != source.substr(0, consumed))
        Fault("what was written is not what was read", consumed);
}
// The other way: the input's byte pairs as a managed string's UTF-16 values.
// The UTF-8 made of them must be well formed and read back as the same
// values, each surrogate without its partner as U+FFFD.
void ConvertFromUTF16(const uint8_t* data, size_t size)
{
    std::vector<UTF16> values(size / 2);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = (UTF16)(data[2 * i] | (data[2 * i + 1] << 8));
    EngineString text;
    AppendUTF16AsUTF8(values.data(), values.size(), text);
    if (!IsValidUTF8(std::string_view(text.data(), text.size())))
        Fault("the UTF-8 made from UTF-16 is malformed", text.size());
    std::vector<UTF16> expected;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const UTF16 c = values[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < values.size() && values[i + 1] >= 0xDC00 && values[i + 1] <= 0xDFFF)
        {
            expected.push_back(c);
            expected.push_back(values[++i]);
        }
        else
            expected.push_back(c >= 0xD800 && c <= 0xDFFF ? (UTF16)0xFFFD : c);
    }
    std::vector<UTF16> back(text.size() + 1);
    size_t count = 0;
    if (!UTF8ToUTF16(text.data(), text.size(), back.data(), count) || count != expected.size() ||
        !std::equal(expected.begin(), expected.end(), back.begin()))
        Fault("the UTF-8 made from UTF-16 does not read back", count);
}
} // namespace

void WriteFuzzSeeds()
{
    FuzzSeeds::Add("ascii", "PostScriptMessage argument");
    FuzzSeeds::Add("mixed", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x8E\xAE");
    FuzzSeeds::Add("overlong", "\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF");
    FuzzSeeds::Add("surrogate-and-cut", "\xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82");
    // As UTF-16 pairs: a high surrogate, a pair and a lone low surrogate.
    FuzzSeeds::Add("cut-emoji-utf16", std::string("a\0<\xD8<\xD8\x89\xDF\x89\xDF", 10));
    // A NUL value, a pair, then a high surrogate as the very last value and
    // an odd byte left over.
    FuzzSeeds::Add("high-at-end-utf16", std::string("\0\0<\xD8\x89\xDF\xFF\xDB\x7F", 9));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string source(reinterpret_cast<const char*>(data), size);
    ConvertInto(source, size);
    if (size > 0)
        ConvertInto(source, size - 1);

    // The two wrappers over the same text, whole and up to its first NUL.
    std::vector<UTF16> values(size + 1);
    size_t count = 0;
    if (UTF8ToUTF16(source.data(), size, values.data(), count) && count > size)
        Fault("more values than bytes", count);
    DynamicArray<UTF16> array(kMemTempAlloc);
    UTF8StringToUTF16Array(source.c_str(), array);
    ConvertFromUTF16(data, size);
    return 0;
}
