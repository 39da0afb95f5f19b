// Raw blocks, resource-image arrays and count checks of the read pass.
#include "runtime/scene/transfer/BinaryReadTransfer.h"

#include <climits>

bool BinaryReadTransfer::CheckArrayCount(int32_t count, size_t minElementSize)
{
    // A negative count is what a corrupt sign bit gives: it can never fit.
    size_t bytes = count < 0 ? SIZE_MAX : (size_t)count * minElementSize;
    return m_Cursor.CheckRange(m_Cursor.Position(), bytes);
}

int32_t BinaryReadTransfer::ReadRawBlockLength()
{
    int32_t length = 0;
    m_Cursor.Read(length);
    return CheckArrayCount(length, 1) ? length : 0;
}

void BinaryReadTransfer::ReadRawBlock(size_t n, void* buffer)
{
    if (n == 0)
        return;
    if (buffer != nullptr)
        m_Cursor.ReadBytes(buffer, n);
    else
        m_Cursor.SkipBytes(n);
    m_Cursor.AlignTo4();
}

const uint8_t* BinaryReadTransfer::ReadResourceImageArray(size_t elementSize, int32_t& count)
{
    int32_t offset = 0;
    count = 0;
    m_Cursor.Read(count);
    m_Cursor.Read(offset);
    const uint8_t* address = nullptr;
    if (count != 0 && !m_Cursor.IsPastEnd())
    {
        // Both words are unsigned positions in the image: a negative one is
        // read as the large value it is and fails the range test.
        address = m_Cursor.ResourceImageAddress((size_t)(uint32_t)offset, (size_t)(uint32_t)count * elementSize);
    }
    if (address == nullptr)
        count = 0;
    m_Cursor.ClearActiveResourceImage();
    return address;
}
