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

#include <cstdint>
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
