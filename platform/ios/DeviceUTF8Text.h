// Well-formed UTF-8 as the device's string class takes it: no overlong forms,
// no encoded surrogates, nothing past U+10FFFF, no character cut off.
#pragma once

#include <cstddef>
#include <string>

// The length of the well-formed character at index i of text (1 to 4), 0 when there is none.
size_t UTF8SequenceLength(const std::string& text, size_t i);

// Whether every character of text is well formed.
bool IsWellFormedUTF8(const std::string& text);
