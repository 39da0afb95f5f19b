// The state packer.
#include "runtime/network/BitstreamPacker.h"

#include "platform/net/StringCoder.h"

#include <cmath>
#include <cstring>

// The record holds a four-byte length followed by the characters. The position is tested before
// the subtraction, because the unsigned difference would wrap if it were already past the end.
// With 10 bytes recorded, the position at 4 and a length of 7, only 6 bytes remain, so the string
// is cleared and the position becomes 11.
void BitstreamPacker::ReadPrev(std::string& out)
{
    uint32_t length = 0;
    ReadPrev(&length, 4);
    if (length == 0 || m_PrevPos > m_PrevSize || length > m_PrevSize - m_PrevPos)
    {
        out.clear();
        if (length != 0)
            m_PrevPos = m_PrevSize + 1; // a torn record: the rest reads as zeros
        return;
    }
    out.assign(reinterpret_cast<const char*>(m_PrevData + m_PrevPos), length);
    m_PrevPos += length;
}

// Mirrors the string form of ReadPrev: "abc" takes 7 bytes, four for the length and three for the
// characters. Needs delta mode, as there is no new-state buffer otherwise.
void BitstreamPacker::Append(const std::string& value)
{
    uint32_t length = uint32_t(value.size());
    Append(&length, 4);
    Append(value.data(), length);
}

bool BitstreamPacker::WriteString(const std::string& value)
{
    // A string the coder cannot carry goes as empty, keeping the stream
    // readable, and the pass is not ok: the value did not go.
    if (qnet::EncodeString(value, m_Stream))
        return true;
    qnet::EncodeString("", 0, m_Stream);
    m_IsOk = false;
    return false;
}

void BitstreamPacker::Serialize(bool& value)
{
    if (!IsDelta())
    {
        if (m_IsReading)
        {
            bool read;
            if (m_Stream.ReadBit(read))
                value = read;
            else
                m_IsOk = false;
        }
        else
        {
            m_Stream.WriteBit(value);
            m_HasWritten = true;
        }
        return;
    }
    // A bool needs no separate change bit, since the value itself is just one bit. The previous
    // value only decides whether the pass counts as having written something.
    uint8_t previous = 0;
    ReadPrev(&previous, 1);
    if (!m_IsReading)
    {
        m_Stream.WriteBit(value);
        if ((previous != 0) != value)
            m_HasWritten = true;
    }
    else
    {
        bool read;
        if (m_Stream.ReadBit(read))
            value = read;
        else
            m_IsOk = false;
    }
    // Stored as exactly 0 or 1, so that both ends record the same byte.
    uint8_t current = value ? 1 : 0;
    Append(&current, 1);
}

void BitstreamPacker::Serialize(char& value)
{
    SerializeNumber(value);
}

void BitstreamPacker::Serialize(short& value)
{
    SerializeNumber(value);
}

void BitstreamPacker::Serialize(int& value)
{
    SerializeNumber(value);
}

void BitstreamPacker::Serialize(NetworkViewID& value)
{
    if (!IsDelta())
    {
        if (m_IsReading)
        {
            NetworkViewID read;
            if (read.Read(m_Stream))
                value = read;
            else
                m_IsOk = false;
        }
        else
        {
            if (!value.Write(m_Stream))
                m_IsOk = false;
            m_HasWritten = true;
        }
        return;
    }
    NetworkViewID previous;
    // The record keeps the raw bytes of the ID, while the stream carries the form its own Write
    // produces, so the two sizes need not agree.
    ReadPrev(&previous, sizeof(previous));
    if (!m_IsReading)
    {
        if (previous == value)
        {
            m_Stream.Write0();
            Append(&previous, sizeof(previous));
        }
        else
        {
            m_Stream.Write1();
            if (!value.Write(m_Stream))
                m_IsOk = false;
            Append(&value, sizeof(value));
            m_HasWritten = true;
        }
        return;
    }
    bool changed = false;
    NetworkViewID result = previous;
    if (!m_Stream.ReadBit(changed))
        m_IsOk = false;
    else if (changed && !result.Read(m_Stream))
    {
        m_IsOk = false;
        // A read that failed part way may have altered the result, so the previous value is put
        // back. The append below happens regardless, which keeps later values at their expected
        // offsets in the record.
        result = previous;
    }
    value = result;
    Append(&value, sizeof(value));
}

void BitstreamPacker::Serialize(std::string& value)
{
    if (!IsDelta())
    {
        if (m_IsReading)
        {
            std::string read;
            // A failed decode is a corrupt packet, not an empty string.
            if (qnet::DecodeString(read, m_Stream))
                value.swap(read);
            else
            {
                value.clear();
                m_IsOk = false;
            }
        }
        else
        {
            WriteString(value);
            m_HasWritten = true;
        }
        return;
    }
    std::string previous;
    ReadPrev(previous);
    if (!m_IsReading)
    {
        if (previous == value)
        {
            m_Stream.Write0();
            Append(previous);
        }
        else
        {
            m_Stream.Write1();
            // What the reader records is what went on the wire.
            if (WriteString(value))
                Append(value);
            else
                Append(std::string());
            m_HasWritten = true;
        }
        return;
    }
    bool changed = false;
    if (!m_Stream.ReadBit(changed))
        m_IsOk = false;
    else if (changed)
    {
        // Decoding into a separate string leaves the previous value intact on failure, and that
        // value is then both returned and recorded. Plain mode has no earlier value and clears the
        // string instead.
        std::string read;
        if (qnet::DecodeString(read, m_Stream))
            previous.swap(read);
        else
            m_IsOk = false;
    }
    value = previous;
    Append(value);
}

// Neither reads the previous state nor appends to the new one, so the bytes go out in full every
// time. The length is not sent: both ends must pass the same one.
void BitstreamPacker::Serialize(uint8_t* data, uint32_t length)
{
    if (m_IsReading)
    {
        if (!m_Stream.ReadBits(data, length * 8, true))
            m_IsOk = false;
    }
    else
    {
        m_Stream.WriteBits(data, length * 8, true);
        m_HasWritten = true;
    }
}
