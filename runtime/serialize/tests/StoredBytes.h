// Test support: stored bytes written by hand: little-endian 32-bit words and
// strings (length, bytes, padding to 4).
#pragma once

#include <cstdint>
#include <string>

inline std::string Word(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

inline std::string Str(const std::string& text)
{
    std::string bytes = Word((uint32_t)text.size()) + text;
    bytes.resize((bytes.size() + 3) & ~(size_t)3, '\0');
    return bytes;
}
