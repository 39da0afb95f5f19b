// Text helpers: formatting, comparison, numbers and hex.
#include "runtime/core/utility/StringUtility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Converts between text and numbers, hex and pieces, and compares strings by ASCII rules that
// ignore the locale. The variadic formatter hands its argument list to the va_list version, which
// renders on the stack and copies the result out. Both C-string comparisons share one template, so
// they differ just in case folding. The functions keep no state between calls.
static const size_t kFormatBufferSize = 10240;

EngineString FormatToString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EngineString result = FormatToStringV(format, arguments);
    va_end(arguments);
    return result;
}

// vsnprintf uses up the argument list, so a caller that needs it again must va_copy it first.
EngineString FormatToStringV(const char* format, va_list arguments)
{
    char buffer[kFormatBufferSize];
    int written = vsnprintf(buffer, sizeof(buffer), format, arguments);
    if (written < 0)
        return EngineString();
    return EngineString(buffer);
}

// Returns the length the full text needs, without the terminator, so a result of size or more
// means the output was cut.
int FormatIntoBufferV(char* buffer, size_t size, const char* format, va_list arguments)
{
    return vsnprintf(buffer, size, format, arguments);
}

EngineString IntegerToString(int value)
{
    char buffer[255];
    snprintf(buffer, sizeof(buffer), "%i", value);
    return EngineString(buffer);
}

long StringToInt(const char* text)
{
    return text ? atol(text) : 0;
}

float StringToFloat(std::string_view text, int* consumed)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // Traced for "-1.25x": the sign is taken, the digits give 1, the fraction adds 2 * 0.1 and 5 *
    // 0.01, and the x stops the scan with 5 characters consumed.
    double value = 0.0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        value = value * 10.0 + (text[i++] - '0');

    if (i < text.size() && text[i] == '.')
    {
        ++i;
        double weight = 0.1;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        {
            value += (text[i++] - '0') * weight;
            weight *= 0.1;
        }
    }

    if (consumed)
        *consumed = (int)i;
    return (float)(negative ? -value : value);
}

static int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

void HexStringToBytes(std::string_view text, size_t count, uint8_t* bytes)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Missing digits read as '0', so "ABC" with a count of 2 gives AB C0, and exactly count
        // bytes are written.
        char high = 2 * i < text.size() ? text[2 * i] : '0';
        char low = 2 * i + 1 < text.size() ? text[2 * i + 1] : '0';
        bytes[i] = (uint8_t)((HexDigitValue(high) << 4) | HexDigitValue(low));
    }
}

EngineString BytesToHexString(const void* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    EngineString text(count * 2, '\0');
    for (size_t i = 0; i < count; ++i)
    {
        text[2 * i] = kDigits[data[i] >> 4];
        text[2 * i + 1] = kDigits[data[i] & 15];
    }
    return text;
}

template<bool IgnoreCase>
static int CompareCStrings(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // Bytes from 0x80 up become negative here, so non-ASCII text sorts before ASCII; 0xC3
        // counts as -61.
        signed char ca = (signed char)(IgnoreCase ? ToLowerAscii(*a) : *a);
        signed char cb = (signed char)(IgnoreCase ? ToLowerAscii(*b) : *b);
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

bool EqualStringsIgnoreCase(std::string_view a, std::string_view b)
{
    // Equal sizes let the loop index both views with one bound.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    }
    return true;
}

int CompareStringsIgnoreCase(const char* a, const char* b)
{
    return CompareCStrings<true>(a, b);
}

int CompareStrings(const char* a, const char* b)
{
    return CompareCStrings<false>(a, b);
}

bool StartsWithCString(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

EngineString ConcatCStrings(const char* a, const char* b)
{
    EngineString result(a);
    result += b;
    return result;
}

EngineString ConcatStringAndCString(std::string_view text, const char* b)
{
    EngineString result(text);
    result += b;
    return result;
}

EngineStringArray SplitString(const char* characters, size_t length, char separator)
{
    EngineStringArray pieces;
    size_t start = 0;
    // Runs one step past the last character so that the final piece is flushed without a trailing
    // separator: "a,,b" gives "a" at 1, nothing at 2 and "b" at 4.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || characters[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(characters + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}
