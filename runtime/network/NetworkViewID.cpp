// Text and compact bit form of view identifiers.
#include "runtime/network/NetworkViewID.h"

#include <cstdio>

namespace
{
void WriteNumber(qnet::BitStream& stream, uint32_t value, uint32_t bits)
{
    // Little-endian bytes through the right-aligned multi-bit write.
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    stream.WriteBits(bytes, bits, true);
}

uint32_t ReadNumber(qnet::BitStream& stream, uint32_t bits)
{
    // A 10-bit read fills only the first two bytes, so the others must start at zero for the
    // assembled number to have clean upper bits.
    uint8_t bytes[4] = {0, 0, 0, 0};
    stream.ReadBits(bytes, bits, true);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}
} // namespace

std::string NetworkViewID::GetString() const
{
    char text[128];
    if (m_Type == 1)
        snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    else
        snprintf(text, sizeof(text), "AllocatedID: %u", m_ID);
    return text;
}

bool NetworkViewID::IsEncodable() const
{
    // The limits are those of the widest forms in Write: 29 bits for an allocated number, 14 bits
    // of number and 15 of prefix for a scene one. An allocated identifier's prefix is neither
    // checked nor written.
    if (m_Type == 0)
        return m_ID < (1u << 29);
    return m_ID < 16384 && m_LevelPrefix < 32768;
}

bool NetworkViewID::Write(qnet::BitStream& stream) const
{
    if (!IsEncodable())
    {
        // This recursion ends after one step: the unassigned identifier is allocated number 0,
        // which is encodable and takes the 16-bit form.
        Unassigned().Write(stream);
        return false;
    }
    if (m_Type == 0)
    {
        // Number 16383 still fits the short form, 2 flag bits and 14 of number, 16 in all. Number
        // 16384 needs the long one, 3 flag bits and 29 of number, 32 in all.
        if (m_ID < 16384)
        {
            stream.Write0();
            stream.Write1();
            WriteNumber(stream, m_ID, 14);
        }
        else
        {
            stream.Write1();
            stream.Write0();
            stream.Write1();
            WriteNumber(stream, m_ID, 29);
        }
        return true;
    }
    // Prefix 15 with number 1023 takes 2 + 4 + 10 = 16 bits. Raising either by one moves to 3 + 15
    // + 14 = 32 bits.
    if (m_ID < 1024 && m_LevelPrefix < 16)
    {
        stream.Write0();
        stream.Write0();
        WriteNumber(stream, m_LevelPrefix, 4);
        WriteNumber(stream, m_ID, 10);
    }
    else
    {
        stream.Write1();
        stream.Write0();
        stream.Write0();
        WriteNumber(stream, m_LevelPrefix, 15);
        WriteNumber(stream, m_ID, 14);
    }
    return true;
}

bool NetworkViewID::Read(qnet::BitStream& stream)
{
    *this = Unassigned();
    // The shortest form is 16 bits, so anything less cannot hold an identifier.
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool longForm = false, widest = false, allocated = false;
    stream.ReadBit(longForm);
    if (longForm)
    {
        stream.ReadBit(widest);
        // The 64-bit form carries nothing this engine can read: whatever
        // follows would be misread, so the packet is refused.
        if (widest || stream.GetNumberOfUnreadBits() < 30)
            return false;
    }
    stream.ReadBit(allocated);
    m_Type = allocated ? 0 : 1;
    if (!longForm)
    {
        if (allocated)
            m_ID = ReadNumber(stream, 14);
        else
        {
            m_LevelPrefix = ReadNumber(stream, 4);
            m_ID = ReadNumber(stream, 10);
        }
    }
    else if (allocated)
        m_ID = ReadNumber(stream, 29);
    else
    {
        m_LevelPrefix = ReadNumber(stream, 15);
        m_ID = ReadNumber(stream, 14);
    }
    return true;
}
