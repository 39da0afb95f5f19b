// Moves values in and out of a kit bit stream for state updates, remote-call
// arguments and instantiation, in one routine for both directions. In delta
// mode each value is compared with the state recorded the last time (a flat
// byte record, the values back to back in call order, this machine's byte
// order) and costs one change bit when unchanged; both ends record the new
// state the same way, so their records stay identical.
#pragma once

#include "platform/net/BitStream.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/network/NetworkViewID.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class BitstreamPacker
{
public:
    // Plain mode.
    BitstreamPacker(qnet::BitStream& stream, bool reading);
    // Delta mode with a new-state buffer (emptied first), plain without one.
    BitstreamPacker(qnet::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* prevData, uint32_t prevSize,
                    bool reading);

    void Serialize(bool& value);
    void Serialize(char& value);
    void Serialize(short& value);
    void Serialize(int& value);
    void Serialize(float& value, float maxDelta = 0.00001f);
    void Serialize(Vector3f& value, float maxDelta = 0.00001f);
    void Serialize(Quaternionf& value, float maxDelta = 0.00001f);
    void Serialize(NetworkViewID& value);
    void Serialize(std::string& value);
    // A byte run of a length both ends know; plain form only.
    void Serialize(uint8_t* data, uint32_t length);

    bool HasWritten() const { return m_HasWritten; }
    bool IsReading() const { return m_IsReading; }
    bool IsWriting() const { return !m_IsReading; }
    bool IsOk() const { return m_IsOk; }

private:
    bool IsDelta() const { return m_NewState != nullptr; }
    void ReadPrev(void* out, uint32_t bytes);
    void ReadPrev(std::string& out);
    void Append(const void* data, uint32_t bytes);
    void Append(const std::string& value);
    template <typename T> void SerializeNumber(T& value);
    void SerializeFloats(float* values, uint32_t count, float maxDelta);
    bool WriteString(const std::string& value);

    qnet::BitStream& m_Stream;
    uint32_t m_PrevPos = 0;
    const uint8_t* m_PrevData = nullptr;
    uint32_t m_PrevSize = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    uint32_t m_NewPos = 0;
    bool m_HasWritten = false;
    bool m_IsReading = false;
    bool m_IsOk = true;
};

inline BitstreamPacker::BitstreamPacker(qnet::BitStream& stream, bool reading) : m_Stream(stream), m_IsReading(reading)
{
}

inline BitstreamPacker::BitstreamPacker(qnet::BitStream& stream, std::vector<uint8_t>* newState,
                                        const uint8_t* prevData, uint32_t prevSize, bool reading)
    : m_Stream(stream), m_PrevData(prevData), m_PrevSize(prevData == nullptr ? 0 : prevSize), m_NewState(newState),
      m_IsReading(reading)
{
    if (m_NewState != nullptr)
        m_NewState->clear();
}

// The number and float paths are defined here: a state pass runs them once a
// value, and a call into another file costs as much as the work itself.

[[gnu::always_inline]] inline void BitstreamPacker::ReadPrev(void* out, uint32_t bytes)
{
    // Past the end of the previous state reads as zero.
    if (m_PrevPos <= m_PrevSize && bytes <= m_PrevSize - m_PrevPos)
        memcpy(out, m_PrevData + m_PrevPos, bytes);
    else
        memset(out, 0, bytes);
    m_PrevPos += bytes;
}

[[gnu::always_inline]] inline void BitstreamPacker::Append(const void* data, uint32_t bytes)
{
    const uint8_t* from = static_cast<const uint8_t*>(data);
    m_NewState->insert(m_NewState->end(), from, from + bytes);
    m_NewPos += bytes;
}

template <typename T> [[gnu::always_inline]] inline void BitstreamPacker::SerializeNumber(T& value)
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

// A run of independent floats (one, or a vector's components), each with
// its own change bit and record entry; the run's record is appended in one
// step.
[[gnu::always_inline]] inline void BitstreamPacker::SerializeFloats(float* values, uint32_t count, float maxDelta)
{
    if (!IsDelta())
    {
        for (uint32_t i = 0; i < count; ++i)
            SerializeNumber(values[i]);
        return;
    }
    float previous[4];
    uint32_t at = m_PrevPos;
    for (uint32_t i = 0; i < count; ++i, at += 4)
    {
        // Past the end of the previous state reads as zero.
        if (at <= m_PrevSize && m_PrevSize - at >= 4)
            memcpy(&previous[i], m_PrevData + at, 4);
        else
            previous[i] = 0;
    }
    m_PrevPos = at;
    float record[4];
    if (!m_IsReading)
    {
        bool written = false;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Strictly below: a maximum delta of 0 sends every value; NaN counts as changed.
            if (std::fabs(values[i] - previous[i]) < maxDelta)
            {
                m_Stream.Write0();
                record[i] = previous[i];
            }
            else
            {
                m_Stream.Write1();
                m_Stream.Write(values[i]);
                record[i] = values[i];
                written = true;
            }
        }
        m_HasWritten = m_HasWritten || written;
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            bool changed = false;
            float result = previous[i];
            if (!m_Stream.ReadBit(changed))
                m_IsOk = false;
            else if (changed && !m_Stream.Read(result))
            {
                m_IsOk = false;
                result = previous[i];
            }
            values[i] = result;
            record[i] = result;
        }
    }
    Append(record, count * 4);
}

[[gnu::always_inline]] inline void BitstreamPacker::Serialize(float& value, float maxDelta)
{
    SerializeFloats(&value, 1, maxDelta);
}

[[gnu::always_inline]] inline void BitstreamPacker::Serialize(Vector3f& value, float maxDelta)
{
    float values[3] = {value.x, value.y, value.z};
    SerializeFloats(values, 3, maxDelta);
    value.x = values[0];
    value.y = values[1];
    value.z = values[2];
}

[[gnu::always_inline]] inline void BitstreamPacker::Serialize(Quaternionf& value, float maxDelta)
{
    float values[4] = {value.x, value.y, value.z, value.w};
    SerializeFloats(values, 4, maxDelta);
    value.x = values[0];
    value.y = values[1];
    value.z = values[2];
    value.w = values[3];
}
