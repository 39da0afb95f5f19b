// Text helpers the whole engine shares: printf-style formatting into strings,
// ASCII case-insensitive comparison, number and hex conversion, splitting.
#pragma once

#include "runtime/core/memory/StlAllocator.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

typedef std::vector<EngineString, StlAllocator<EngineString, kMemString>> EngineStringArray;

// Formats into a fixed 10240-byte stack buffer: longer output is cut at 10239 characters.
EngineString FormatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString FormatToStringV(const char* format, va_list arguments);
int FormatIntoBufferV(char* buffer, size_t size, const char* format, va_list arguments);

EngineString IntegerToString(int value);
long StringToInt(const char* text);
// Sign, digits, optional fraction; no exponent and no spaces. The number of
// characters used goes to consumed when it is given.
float StringToFloat(std::string_view text, int* consumed = nullptr);

// Two characters per byte, high digit first; characters that are not hex digits count as 0.
void HexStringToBytes(std::string_view text, size_t count, uint8_t* bytes);
EngineString BytesToHexString(const void* bytes, size_t count);

inline char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c + ('a' - 'A')) : c; }

bool EqualStringsIgnoreCase(std::string_view a, std::string_view b);
int CompareStringsIgnoreCase(const char* a, const char* b);
int CompareStrings(const char* a, const char* b);
bool StartsWithCString(const char* text, const char* prefix);
EngineString ConcatCStrings(const char* a, const char* b);
EngineString ConcatStringAndCString(std::string_view text, const char* b);

// Pieces between separators; empty pieces are dropped.
EngineStringArray SplitString(const char* characters, size_t length, char separator);
