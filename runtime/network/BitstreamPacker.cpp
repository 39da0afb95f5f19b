// The state packer.
#include "runtime/network/BitstreamPacker.h"

#include "platform/net/StringCoder.h"

#include <cmath>
#include <cstring>

BitstreamPacker::BitstreamPacker(qnet::BitStream& stream, bool reading) : m_Stream(stream), m_IsReading(reading)
{
}

BitstreamPacker::BitstreamPacker(qnet::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* prevData,
                                 uint32_t prevSize, bool reading)
    : m_Stream(stream), m_PrevData(prevData), m_PrevSize(prevData == nullptr ? 0 : prevSize), m_NewState(newState),
      m_IsReading(reading)
{
    if (m_NewState != nullptr)
        m_NewState->clear();
}

void BitstreamPacker::ReadPrev(void* out, uint32_t bytes)
{
    // Past the end of the previous state reads as zero.
    if (m_PrevPos <= m_PrevSize && bytes <= m_PrevSize - m_PrevPos)
        memcpy(out, m_PrevData + m_PrevPos, bytes);
    else
        memset(out, 0, bytes);
    m_PrevPos += bytes;
}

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

void BitstreamPacker::Append(const void* data, uint32_t bytes)
{
    size_t at = m_NewState->size();
    m_NewState->resize(at + bytes);
    memcpy(m_NewState->data() + at, data, bytes);
    m_NewPos += bytes;
}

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

template <typename T> void BitstreamPacker::SerializeNumber(T& value)
{
    if (!IsDelta())
    {
        if (m_IsReading)
        {
            T read;
            if (m_Stream.Read(read))
                value = read;
            else
                m_IsOk = false;
        }
        else
        {
            m_Stream.Write(value);
            m_HasWritten = true;
        }
        return;
    }
    T previous;
    ReadPrev(&previous, sizeof(T));
    if (!m_IsReading)
    {
        if (memcmp(&previous, &value, sizeof(T)) == 0)
        {
            m_Stream.Write0();
            Append(&previous, sizeof(T));
        }
        else
        {
            m_Stream.Write1();
            m_Stream.Write(value);
            Append(&value, sizeof(T));
            m_HasWritten = true;
        }
        return;
    }
    bool changed = false;
    T result = previous;
    if (!m_Stream.ReadBit(changed))
        m_IsOk = false;
    else if (changed && !m_Stream.Read(result))
    {
        m_IsOk = false;
        result = previous;
    }
    value = result;
    Append(&value, sizeof(T));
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

void BitstreamPacker::Serialize(float& value, float maxDelta)
{
    if (!IsDelta())
    {
        SerializeNumber(value);
        return;
    }
    if (m_IsReading)
    {
        // The reader's side is the plain change-bit read.
        SerializeNumber(value);
        return;
    }
    float previous;
    ReadPrev(&previous, 4);
    float difference = std::fabs(value - previous);
    // Strictly below: a maximum delta of 0 sends every value; NaN counts as changed.
    if (difference < maxDelta)
    {
        m_Stream.Write0();
        Append(&previous, 4);
    }
    else
    {
        m_Stream.Write1();
        m_Stream.Write(value);
        Append(&value, 4);
        m_HasWritten = true;
    }
}

void BitstreamPacker::Serialize(Vector3f& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void BitstreamPacker::Serialize(Quaternionf& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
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
        std::string read;
        if (qnet::DecodeString(read, m_Stream))
            previous.swap(read);
        else
            m_IsOk = false;
    }
    value = previous;
    Append(value);
}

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
