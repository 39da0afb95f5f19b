// Strict UTF-8 decoding into UTF-16. The sequence length comes from the lead
// byte alone, so a character cut off by the end of the source is reported as
// such even when the bytes present are malformed; the caller decides whether
// a cut-off tail matters.
#include "runtime/core/utility/UTF8Conversion.h"

#include <cstring>

namespace
{
// Bytes in the sequence a lead byte starts; 0 for bytes that cannot lead
// (continuation bytes, the overlong leads 0xC0 and 0xC1, and 0xF5 upwards).
int SequenceLength(UTF8 lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF5)
        return 4;
    return 0;
}

// The range the second byte must fall in: narrower after the leads whose
// wider range would give overlong forms, surrogates or values past U+10FFFF.
bool SecondByteIsLegal(UTF8 lead, UTF8 second)
{
    switch (lead)
    {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return second >= 0x80 && second <= 0xBF;
    }
}

const uint32_t kLeadBits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};

const int kMalformedCharacter = 0;
const int kCutOffCharacter = -1;

// The length of the well-formed character at source (1 to 4), or
// kMalformedCharacter, or kCutOffCharacter when the end falls inside it.
int CharacterLength(const UTF8* source, const UTF8* end)
{
    const int length = SequenceLength(source[0]);
    if (length == 0)
        return kMalformedCharacter;
    if (length > end - source)
        return kCutOffCharacter;
    bool legal = length == 1 || SecondByteIsLegal(source[0], source[1]);
    for (int i = 2; legal && i < length; ++i)
        legal = source[i] >= 0x80 && source[i] <= 0xBF;
    return legal ? length : kMalformedCharacter;
}
} // namespace

bool IsValidUTF8(std::string_view text)
{
    const UTF8* source = reinterpret_cast<const UTF8*>(text.data());
    const UTF8* end = source + text.size();
    while (source < end)
    {
        const int length = CharacterLength(source, end);
        if (length <= 0)
            return false;
        source += length;
    }
    return true;
}

ConversionResult ConvertUTF8ToUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, UTF16* targetEnd)
{
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    ConversionResult result = kConversionOK;
    while (source < sourceEnd)
    {
        const int length = CharacterLength(source, sourceEnd);
        if (length == kCutOffCharacter)
        {
            result = kConversionSourceExhausted;
            break;
        }
        if (length == kMalformedCharacter)
        {
            result = kConversionSourceIllegal;
            break;
        }

        uint32_t value = source[0] & kLeadBits[length];
        for (int i = 1; i < length; ++i)
            value = (value << 6) | (source[i] & 0x3F);

        const ptrdiff_t needed = value > 0xFFFF ? 2 : 1;
        if (needed > targetEnd - target)
        {
            result = kConversionTargetExhausted;
            break;
        }
        if (needed == 1)
            *target++ = (UTF16)value;
        else
        {
            value -= 0x10000;
            *target++ = (UTF16)(0xD800 + (value >> 10));
            *target++ = (UTF16)(0xDC00 + (value & 0x3FF));
        }
        source += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool UTF8ToUTF16(const char* bytes, size_t byteCount, UTF16* target, size_t& outputCount)
{
    const UTF8* source = reinterpret_cast<const UTF8*>(bytes);
    UTF16* cursor = target;
    // Every character takes at least as many bytes as 16-bit values, so a
    // target of byteCount values never runs out.
    const ConversionResult result = ConvertUTF8ToUTF16(&source, source + byteCount, &cursor, target + byteCount);
    if (result == kConversionSourceIllegal)
    {
        outputCount = 0;
        return false;
    }
    outputCount = (size_t)(cursor - target);
    return true;
}

void UTF8StringToUTF16Array(const char* string, DynamicArray<UTF16>& result)
{
    const size_t byteCount = string != nullptr ? strlen(string) : 0;
    result.resize(byteCount);
    size_t written = 0;
    UTF8ToUTF16(string, byteCount, result.data(), written);
    result.resize(written);
}

void AppendUTF16AsUTF8(const UTF16* values, size_t count, EngineString& out)
{
    const uint32_t kReplacement = 0xFFFD;
    // At most three bytes a value: a pair of two values makes four.
    const size_t start = out.size();
    out.resize(start + count * 3);
    char* p = out.data() + start;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t c = values[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && values[i + 1] >= 0xDC00 && values[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (values[++i] - 0xDC00u);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = kReplacement;
        if (c < 0x80)
            *p++ = (char)c;
        else if (c < 0x800)
        {
            *p++ = (char)(0xC0 | (c >> 6));
            *p++ = (char)(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            *p++ = (char)(0xE0 | (c >> 12));
            *p++ = (char)(0x80 | ((c >> 6) & 0x3F));
            *p++ = (char)(0x80 | (c & 0x3F));
        }
        else
        {
            *p++ = (char)(0xF0 | (c >> 18));
            *p++ = (char)(0x80 | ((c >> 12) & 0x3F));
            *p++ = (char)(0x80 | ((c >> 6) & 0x3F));
            *p++ = (char)(0x80 | (c & 0x3F));
        }
    }
    out.resize((size_t)(p - out.data()));
}
