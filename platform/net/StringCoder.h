// The kit's string coder: a 12-bit length, then the bytes, so at most 4095
// bytes a string (the reader decodes into a 4096-byte buffer with its
// terminator). Language 0 is the only table.
#pragma once

#include "platform/net/BitStream.h"

#include <string>

namespace qnet
{
const uint32_t kMaxCodedStringBytes = 4095;

// False, writing nothing, for a longer string or another language.
bool EncodeString(const char* text, size_t length, BitStream& stream, int language = 0);
inline bool EncodeString(const std::string& text, BitStream& stream, int language = 0)
{
    return EncodeString(text.data(), text.size(), stream, language);
}
// Decodes into `out` (capacity bytes, terminated); false when the stream runs
// short or the string does not fit, leaving the read position where it was.
bool DecodeString(char* out, size_t capacity, BitStream& stream, int language = 0);
bool DecodeString(std::string& out, BitStream& stream, int language = 0);
} // namespace qnet
