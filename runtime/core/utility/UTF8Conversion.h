// UTF-8 to UTF-16 conversion for the text and audio code: strict RFC 3629
// decoding (no overlong forms, no encoded surrogates, nothing above
// U+10FFFF), characters beyond the basic plane as surrogate pairs; and the
// managed strings' UTF-16 back to UTF-8.
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/memory/StlAllocator.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

typedef uint8_t UTF8;
typedef uint16_t UTF16;

enum ConversionResult
{
    kConversionOK = 0,
    kConversionSourceExhausted = 1, // the last character runs past the source end
    kConversionTargetExhausted = 2, // the next character does not fit
    kConversionSourceIllegal = 3,   // a malformed sequence
};

// Whether the whole text is well-formed by the same rules, a character cut
// off at the end included (the device's string class refuses such text).
bool IsValidUTF8(std::string_view text);

// Converts until the source ends or a character cannot be converted; both
// cursors are left just past the last whole character converted.
ConversionResult ConvertUTF8ToUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart, UTF16* targetEnd);

// The target holds at least `byteCount` values. Malformed input gives false
// and a count of 0; a character cut off at the end is dropped silently.
bool UTF8ToUTF16(const char* bytes, size_t byteCount, UTF16* target, size_t& outputCount);

// The string (NUL-terminated) as UTF-16 values, sized to what was written;
// null gives an empty array.
void UTF8StringToUTF16Array(const char* string, DynamicArray<UTF16>& result);

// The UTF-16 values as UTF-8, appended to out. A surrogate without its partner
// (an emoji cut in half) becomes U+FFFD, and the rest of the text is kept.
void AppendUTF16AsUTF8(const UTF16* values, size_t count, EngineString& out);
