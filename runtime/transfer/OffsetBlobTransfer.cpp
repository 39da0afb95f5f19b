// The mechanics of the blob pass: the stack of open areas, value and offset
// stores in the output's byte order, and the placement of pointed-to data.
#include "runtime/transfer/OffsetBlobTransfer.h"

#include "runtime/transfer/TransferFlags.h"

namespace
{
size_t RoundUp(size_t value, size_t alignment)
{
    if (alignment <= 1)
        return value;
    return (value + alignment - 1) / alignment * alignment;
}

// Targets whose pointers, and so whose offsets, are 64 bits wide.
bool HasEightByteOffsets(int targetPlatform)
{
    return targetPlatform == 19 || targetPlatform == 22 || targetPlatform == 24 || targetPlatform == 25;
}
} // namespace

OffsetBlobTransfer::OffsetBlobTransfer(DynamicArray<uint8_t>& output, uint32_t flags, int targetPlatform)
    : m_Flags(flags)
    , m_Output(output)
    , m_TargetPlatform(targetPlatform)
    , m_PendingData(true)
    , m_EightByteOffsets(HasEightByteOffsets(targetPlatform))
    , m_Swap((flags & kTransferOtherByteOrder) != 0)
    , m_Stack(kMemDynamicArray)
{
}

void OffsetBlobTransfer::BeginData(size_t size, const void* source, size_t alignment)
{
    size_t start = RoundUp(m_Output.size(), alignment);
    m_Stack.push_back(PositionEntry{ start, 0, source, size });
    m_Output.resize(start + size, 0);
    m_PendingData = false;
}

void OffsetBlobTransfer::EndData()
{
    if (!m_Stack.empty())
        m_Stack.pop_back();
}

void OffsetBlobTransfer::SetRunningOffset(size_t offset)
{
    if (!m_Stack.empty())
        m_Stack.back().offset = offset;
}

void OffsetBlobTransfer::AlignField(size_t alignment)
{
    if (m_Stack.empty())
        return;
    PositionEntry& top = m_Stack.back();
    top.offset = RoundUp(top.start + top.offset, alignment) - top.start;
}

void OffsetBlobTransfer::StoreAt(size_t position, const void* value, size_t size)
{
    if (position > m_Output.size() || size > m_Output.size() - position)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(value);
    uint8_t* out = m_Output.data() + position;
    if (m_Swap)
        std::reverse_copy(bytes, bytes + size, out);
    else
        memcpy(out, bytes, size);
}

// A field past its structure's end would land in data laid out after it.
bool OffsetBlobTransfer::FitsInTop(size_t size) const
{
    const PositionEntry& top = m_Stack.back();
    return top.offset <= top.size && size <= top.size - top.offset;
}

void OffsetBlobTransfer::WriteValue(const void* value, size_t size)
{
    if (m_Stack.empty())
        return;
    PositionEntry& top = m_Stack.back();
    if (FitsInTop(size))
        StoreAt(top.start + top.offset, value, size);
    top.offset += size;
}

void OffsetBlobTransfer::WriteRelativeOffset(size_t position, uint32_t low, uint32_t high)
{
    if (m_EightByteOffsets)
    {
        // Reversing all eight bytes swaps the two words as well as each word.
        uint64_t offset = (uint64_t)high << 32 | low;
        StoreAt(position, &offset, sizeof(offset));
    }
    else
        StoreAt(position, &low, sizeof(low));
}

void OffsetBlobTransfer::WriteOffsetPointer(bool nonNull, OffsetPointerRecord* record, size_t targetAlignment)
{
    OffsetPointerRecord written = kNullOffsetPointerRecord;
    m_PendingData = nonNull && !m_Stack.empty();
    if (!m_Stack.empty())
    {
        PositionEntry& top = m_Stack.back();
        const size_t end = RoundUp(m_Output.size(), targetAlignment);
        const size_t position = top.start + top.offset;
        // Data is only ever appended, so a pointer always points forward.
        const int64_t offset = nonNull ? (int64_t)(end - position) : 0;
        const size_t fieldSize = (m_EightByteOffsets ? 8 : 4) + (IsDefaultTarget() ? 4 : 0);
        if (FitsInTop(fieldSize))
            WriteRelativeOffset(position, (uint32_t)offset, (uint32_t)((uint64_t)offset >> 32));
        if (nonNull)
            written = OffsetPointerRecord{ position, end, m_Output.size() };
        top.offset += fieldSize;
    }
    if (record != nullptr)
        *record = written;
}
