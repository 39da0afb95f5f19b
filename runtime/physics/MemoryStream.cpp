// MemoryStream: growth by 4096 bytes for small writes and by twice the write
// for large ones; reads bounded by the bytes written.
#include "runtime/physics/MemoryStream.h"

#include "runtime/core/memory/MemoryManager.h"

#include <cstring>

namespace
{
const uint32_t kGrowStep = 4096;
}

// The const_cast only fits the member's type. With m_OwnsBuffer false, storeBuffer refuses every
// write and the destructor leaves the caller's bytes alone.
MemoryStream::MemoryStream(const void* data, uint32_t size)
    : m_OwnsBuffer(false), m_Size(size), m_Capacity(size),
      m_Buffer(static_cast<uint8_t*>(const_cast<void*>(data)))
{
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer && m_Buffer != nullptr)
        QORTA_FREE(kMemPhysics, m_Buffer);
}

bool MemoryStream::readBuffer(void* data, size_t size)
{
    // Checked against the bytes written, not the capacity: the tail of a
    // grown buffer was never written.
    if (size > m_Size || m_ReadPosition > m_Size - size)
        return false;
    if (size != 0)
        std::memcpy(data, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += (uint32_t)size;
    return true;
}

bool MemoryStream::storeBuffer(const void* data, size_t size)
{
    // Keeps an owning stream's size within 0x7FFFFFFF, so the narrowing to 32 bits below loses
    // nothing and m_Size + n cannot wrap.
    if (!m_OwnsBuffer || size > 0x7FFFFFFFu - m_Size)
        return false;
    const uint32_t n = (uint32_t)size;
    // A write that would exactly fill the buffer grows it too. On an empty stream, 4 bytes give a
    // capacity of 4096 and 5000 bytes give 10000.
    if (m_Size + n >= m_Capacity)
    {
        const uint32_t capacity = m_Capacity + (n <= kGrowStep ? kGrowStep : 2 * n);
        // The old buffer stays in place until the new one exists, so a failed allocation leaves
        // the stream as it was.
        uint8_t* grown = static_cast<uint8_t*>(QORTA_MALLOC_ALIGNED(kMemPhysics, capacity, 16));
        if (grown == nullptr)
            return false;
        if (m_Size != 0)
            std::memcpy(grown, m_Buffer, m_Size);
        if (m_Buffer != nullptr)
            QORTA_FREE(kMemPhysics, m_Buffer);
        m_Buffer = grown;
        m_Capacity = capacity;
    }
    if (n != 0)
        std::memcpy(m_Buffer + m_Size, data, n);
    m_Size += n;
    return true;
}

template<class T>
T MemoryStream::ReadValue()
{
    T value{};
    // A failed read doesn't move the position, and its 0 looks the same as a stored 0. Callers
    // that must tell them apart use readBuffer.
    if (!readBuffer(&value, sizeof value))
        return T{};
    return value;
}

uint8_t MemoryStream::ReadByte() { return ReadValue<uint8_t>(); }
uint16_t MemoryStream::ReadWord() { return ReadValue<uint16_t>(); }
uint32_t MemoryStream::ReadDword() { return ReadValue<uint32_t>(); }
float MemoryStream::ReadFloat() { return ReadValue<float>(); }
double MemoryStream::ReadDouble() { return ReadValue<double>(); }
