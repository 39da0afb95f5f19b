// A growable stream of bits. Bits go in highest first within each byte;
// typed values are written big-endian (most significant byte first) and
// floats as their IEEE-754 bits. Every read returns false, and leaves its
// target untouched, when too few bits remain.
#pragma once

#include "platform/net/NetTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace qnet
{
class BitStream
{
public:
    BitStream() = default;
    // A stream holding a copy of the bytes, read from the start.
    BitStream(const uint8_t* data, size_t bytes) { SetData(data, bytes); }

    // Empties the stream and rewinds reading; the buffer keeps its capacity.
    void Reset()
    {
        m_BitsUsed = 0;
        m_ReadBit = 0;
    }
    void SetData(const uint8_t* data, size_t bytes);

    void WriteBit(bool bit);
    void Write0() { WriteBit(false); }
    void Write1() { WriteBit(true); }
    // Writes `bits` bits of `data`: its bytes in memory order, each highest bit
    // first. With rightAligned a final partial byte gives its low bits (the
    // highest of them first), otherwise its high bits.
    void WriteBits(const uint8_t* data, uint32_t bits, bool rightAligned = true);
    void WriteAlignedBytes(const uint8_t* data, size_t bytes);

    bool ReadBit(bool& bit);
    bool ReadBits(uint8_t* data, uint32_t bits, bool rightAligned = true);
    bool ReadAlignedBytes(uint8_t* data, size_t bytes);

    template <typename T> void Write(T value)
    {
        static_assert(std::is_arithmetic_v<T>, "typed writes take numbers");
        if constexpr (std::is_same_v<T, bool>)
            WriteBit(value);
        else
        {
            uint8_t bytes[sizeof(T)];
            ToBigEndian(value, bytes);
            WriteBits(bytes, sizeof(T) * 8, true);
        }
    }
    template <typename T> bool Read(T& value)
    {
        static_assert(std::is_arithmetic_v<T>, "typed reads take numbers");
        if constexpr (std::is_same_v<T, bool>)
            return ReadBit(value);
        else
        {
            uint8_t bytes[sizeof(T)];
            if (!ReadBits(bytes, sizeof(T) * 8, true))
                return false;
            FromBigEndian(bytes, value);
            return true;
        }
    }
    // An address as its inverted IPv4 word (network order) and its port.
    void Write(const SystemAddress& address);
    bool Read(SystemAddress& address);

    uint32_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    uint32_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    uint32_t GetNumberOfUnreadBits() const { return m_BitsUsed > m_ReadBit ? m_BitsUsed - m_ReadBit : 0; }
    uint32_t GetReadOffset() const { return m_ReadBit; }
    void SetReadOffset(uint32_t bit) { m_ReadBit = bit < m_BitsUsed ? bit : m_BitsUsed; }
    void ResetReadPointer() { m_ReadBit = 0; }
    void IgnoreBits(uint32_t bits) { SetReadOffset(m_ReadBit + bits); }
    void IgnoreBytes(uint32_t bytes) { IgnoreBits(bytes * 8); }
    const uint8_t* GetData() const { return m_Data.data(); }

private:
    template <typename T> static void ToBigEndian(T value, uint8_t* out)
    {
        uint8_t raw[sizeof(T)];
        memcpy(raw, &value, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i)
            out[i] = raw[sizeof(T) - 1 - i];
    }
    template <typename T> static void FromBigEndian(const uint8_t* in, T& value)
    {
        uint8_t raw[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            raw[i] = in[sizeof(T) - 1 - i];
        memcpy(&value, raw, sizeof(T));
    }
    void Reserve(uint32_t bits);

    std::vector<uint8_t> m_Data;
    uint32_t m_BitsUsed = 0;
    uint32_t m_ReadBit = 0;
};
} // namespace qnet
