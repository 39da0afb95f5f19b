// The string coder.
#include "platform/net/StringCoder.h"

namespace qnet
{
bool EncodeString(const char* text, size_t length, BitStream& stream, int language)
{
    if (language != 0 || length > kMaxCodedStringBytes || (length != 0 && text == nullptr))
        return false;
    uint16_t count = uint16_t(length);
    uint8_t lengthBits[2] = {uint8_t(count & 0xFF), uint8_t(count >> 8)};
    stream.WriteBits(lengthBits, 12, true);
    stream.WriteBits(reinterpret_cast<const uint8_t*>(text), uint32_t(length * 8), true);
    return true;
}

namespace
{
// The decoded length, or -1.
long DecodeInto(char* out, size_t capacity, BitStream& stream, int language)
{
    if (language != 0 || out == nullptr || capacity == 0)
        return -1;
    uint32_t start = stream.GetReadOffset();
    uint8_t lengthBits[2] = {0, 0};
    if (!stream.ReadBits(lengthBits, 12, true))
        return -1;
    size_t length = size_t(lengthBits[0]) | (size_t(lengthBits[1]) << 8);
    if (length + 1 > capacity || !stream.ReadBits(reinterpret_cast<uint8_t*>(out), uint32_t(length * 8), true))
    {
        stream.SetReadOffset(start);
        return -1;
    }
    out[length] = 0;
    return long(length);
}
} // namespace

bool DecodeString(char* out, size_t capacity, BitStream& stream, int language)
{
    return DecodeInto(out, capacity, stream, language) >= 0;
}

bool DecodeString(std::string& out, BitStream& stream, int language)
{
    char buffer[kMaxCodedStringBytes + 1];
    long length = DecodeInto(buffer, sizeof(buffer), stream, language);
    if (length < 0)
        return false;
    out.assign(buffer, size_t(length));
    return true;
}
} // namespace qnet
