// MemoryStream: the byte stream cooked meshes are written to and read from.
// An owning stream grows as it is written; a stream over the caller's bytes
// (stored collision data) is only read.
#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cstddef>
#include <cstdint>

class MemoryStream : public qphys::Stream
{
public:
    // An owning stream with no bytes yet.
    MemoryStream() = default;
    // A read-only stream over the caller's bytes, which must outlive it.
    MemoryStream(const void* data, uint32_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // A read is served only from bytes written (or given): one past the
    // size copies nothing, leaves the position and answers false.
    bool readBuffer(void* data, size_t size) override;
    bool storeBuffer(const void* data, size_t size) override;

    // The fixed-size reads answer 0 when they cannot be served.
    uint8_t ReadByte();
    uint16_t ReadWord();
    uint32_t ReadDword();
    float ReadFloat();
    double ReadDouble();
    void StoreByte(uint8_t value) { storeBuffer(&value, sizeof value); }
    void StoreWord(uint16_t value) { storeBuffer(&value, sizeof value); }
    void StoreDword(uint32_t value) { storeBuffer(&value, sizeof value); }
    void StoreFloat(float value) { storeBuffer(&value, sizeof value); }
    void StoreDouble(double value) { storeBuffer(&value, sizeof value); }

    bool OwnsBuffer() const { return m_OwnsBuffer; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    void SetReadPosition(uint32_t position) { m_ReadPosition = position; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetCapacity() const { return m_Capacity; }
    const uint8_t* GetData() const { return m_Buffer; }

private:
    template<class T>
    T ReadValue();

    bool m_OwnsBuffer = true;
    uint32_t m_ReadPosition = 0;
    uint32_t m_Size = 0;
    uint32_t m_Capacity = 0;
    uint8_t* m_Buffer = nullptr;
};
