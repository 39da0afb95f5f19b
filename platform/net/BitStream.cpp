// Bit writes and reads.
#include "platform/net/BitStream.h"

namespace qnet
{
// Replaces the contents and rewinds reading. All the bits count as used, so a later write goes
// after the last byte.
void BitStream::SetData(const uint8_t* data, size_t bytes)
{
    m_Data.assign(data, data + bytes);
    m_BitsUsed = uint32_t(bytes * 8);
    m_ReadBit = 0;
}

// Makes room only; the caller advances m_BitsUsed. The vector's size serves as the capacity and
// can exceed the bytes in use. It starts at 64 bytes and at least doubles, so one bit more than 64
// full bytes needs 65 and gives 128.
void BitStream::Reserve(uint32_t bits)
{
    size_t needed = (size_t(m_BitsUsed) + bits + 7) / 8;
    if (m_Data.size() < needed)
        m_Data.resize(needed < 64 ? 64 : (needed > m_Data.size() * 2 ? needed : m_Data.size() * 2));
}

void BitStream::WriteBit(bool bit)
{
    Reserve(1);
    uint8_t& byte = m_Data[m_BitsUsed >> 3];
    // Bit 10 lies in byte 1 with mask 0x20. A zero must be cleared explicitly, because Reset
    // leaves old bytes in the buffer.
    uint8_t mask = uint8_t(0x80u >> (m_BitsUsed & 7));
    if (bit)
        byte |= mask;
    else
        byte &= uint8_t(~mask);
    ++m_BitsUsed;
}

void BitStream::WriteBits(const uint8_t* data, uint32_t bits, bool rightAligned)
{
    if (bits == 0)
        return;
    Reserve(bits);
    // Whole bytes at a byte boundary can be copied; anything else is shifted bit by bit below,
    // with the same resulting bit order.
    if ((m_BitsUsed & 7) == 0 && (bits & 7) == 0)
    {
        memcpy(&m_Data[m_BitsUsed >> 3], data, bits >> 3);
        m_BitsUsed += bits;
        return;
    }
    uint32_t whole = bits >> 3;
    for (uint32_t i = 0; i < whole; ++i)
        for (int b = 7; b >= 0; --b)
            WriteBit((data[i] >> b) & 1);
    uint32_t rest = bits & 7;
    if (rest != 0)
    {
        uint8_t last = data[whole];
        // For a rest of 3, right-aligned data gives bits 2, 1, 0 of the last byte, otherwise bits
        // 7, 6, 5.
        for (int b = int(rest) - 1; b >= 0; --b)
            WriteBit(rightAligned ? ((last >> b) & 1) : ((last >> (8 - rest + b)) & 1));
    }
}

void BitStream::WriteAlignedBytes(const uint8_t* data, size_t bytes)
{
    // Aligned to the next whole byte, so a reader can take the bytes as they are.
    while ((m_BitsUsed & 7) != 0)
        WriteBit(false);
    WriteBits(data, uint32_t(bytes * 8), true);
}

bool BitStream::ReadBit(bool& bit)
{
    if (m_ReadBit >= m_BitsUsed)
        return false;
    bit = (m_Data[m_ReadBit >> 3] >> (7 - (m_ReadBit & 7))) & 1;
    ++m_ReadBit;
    return true;
}

bool BitStream::ReadBits(uint8_t* data, uint32_t bits, bool rightAligned)
{
    // Checked once for the full count, so the ReadBit calls below cannot run out and their results
    // need no check.
    if (bits > GetNumberOfUnreadBits())
        return false;
    if (bits == 0)
        return true;
    if ((m_ReadBit & 7) == 0 && (bits & 7) == 0)
    {
        memcpy(data, &m_Data[m_ReadBit >> 3], bits >> 3);
        m_ReadBit += bits;
        return true;
    }
    uint32_t whole = bits >> 3;
    bool bit = false;
    for (uint32_t i = 0; i < whole; ++i)
    {
        uint8_t byte = 0;
        for (int b = 7; b >= 0; --b)
        {
            ReadBit(bit);
            byte |= uint8_t(bit) << b;
        }
        data[i] = byte;
    }
    uint32_t rest = bits & 7;
    if (rest != 0)
    {
        uint8_t byte = 0;
        for (int b = int(rest) - 1; b >= 0; --b)
        {
            ReadBit(bit);
            // Mirrors WriteBits, so both sides must pass the same rightAligned. The bits of the
            // last byte that were not read become zero.
            byte |= uint8_t(bit) << (rightAligned ? b : 8 - rest + b);
        }
        data[whole] = byte;
    }
    return true;
}

bool BitStream::ReadAlignedBytes(uint8_t* data, size_t bytes)
{
    uint32_t aligned = (m_ReadBit + 7) & ~7u;
    // The first test keeps the subtraction from wrapping: with 20 bits used and reading at 17,
    // aligned is 24. The read position moves only after both tests pass.
    if (aligned > m_BitsUsed || bytes * 8 > m_BitsUsed - aligned)
        return false;
    m_ReadBit = aligned;
    return ReadBits(data, uint32_t(bytes * 8), true);
}

void BitStream::Write(const SystemAddress& address)
{
    // Inverted, so that the unassigned address travels as zeros.
    uint32_t inverted = ~address.ip;
    // The word goes out in memory order, so no byte swap happens here, while the port goes through
    // the typed write, high byte first.
    WriteBits(reinterpret_cast<const uint8_t*>(&inverted), 32, true);
    Write<uint16_t>(address.port);
}

bool BitStream::Read(SystemAddress& address)
{
    // 32 bits of address and 16 of port are required together, so an address is never half filled.
    if (GetNumberOfUnreadBits() < 48)
        return false;
    uint32_t inverted = 0;
    ReadBits(reinterpret_cast<uint8_t*>(&inverted), 32, true);
    uint16_t port = 0;
    Read<uint16_t>(port);
    address.ip = ~inverted;
    address.port = port;
    return true;
}
} // namespace qnet
