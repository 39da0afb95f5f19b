// The blob pass: lays a graph of plain structures out as one contiguous block
// in which every pointer is an offset from the pointer field itself, so the
// block can be copied anywhere in one piece and used in place. The animation
// runtime's constant data is built this way; the structures' own bodies drive
// the pass field by field.
//
//   struct Skeleton
//   {
//       uint32_t m_Count;
//       OffsetPtr<Node> m_Nodes;
//       template<class TransferFunction> void Transfer(TransferFunction& transfer)
//       {
//           transfer.Transfer(m_Count, "m_Count");
//           transfer.TransferOffsetPointer(m_Nodes.Get(), m_Count); // under this pass
//       }
//   };
//   size_t length;
//   void* block = BuildOffsetBlob(skeleton, allocator, length);
#pragma once

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/transfer/SerializeTraits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Where an offset pointer was written: the field, the data it points to and the
// output size at that moment.
struct OffsetPointerRecord
{
    size_t pointerPosition;
    size_t dataPosition;
    size_t outputSize;
};
// What a null pointer records.
const OffsetPointerRecord kNullOffsetPointerRecord = { 0xfffff, 0xfffff, 0xfffff };

class OffsetBlobTransfer : public TransferPassKind<false, false, false, false>
{
public:
    static constexpr bool kIsLayingOutBlob = true;
    // The layout of this platform: each pointer field takes 8 bytes, a 4-byte
    // offset followed by 4 zero bytes.
    static constexpr int kThisPlatform = -2;

    // flags may hold kTransferOtherByteOrder: every value and offset is then
    // stored in the other byte order.
    OffsetBlobTransfer(DynamicArray<uint8_t>& output, uint32_t flags, int targetPlatform);

    uint32_t GetFlags() const { return m_Flags; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    bool IsDefaultTarget() const { return m_TargetPlatform == kThisPlatform; }
    // Set at the start and after a non-null offset pointer: the pointed-to data
    // is still to be laid out.
    bool HasPendingData() const { return m_PendingData; }
    bool UsesEightByteOffsets() const { return m_EightByteOffsets; }
    bool SwapsBytes() const { return m_Swap; }

    // Opens the area of one structure or array at the end of the output
    // (padded with zeros to the alignment); its fields are written into it
    // until EndData.
    void BeginData(size_t size, const void* source, size_t alignment);
    void EndData();

    // Raises the running offset until the field's absolute position is a
    // multiple of the alignment.
    void AlignField(size_t alignment);
    // Writes the pointer field at the running offset. Its data is to start at
    // the output's end rounded up to targetAlignment, which is where the next
    // BeginData with that alignment places it.
    void WriteOffsetPointer(bool nonNull, OffsetPointerRecord* record, size_t targetAlignment);
    // Stores an offset at a position of the output, in the output's width and byte order.
    void WriteRelativeOffset(size_t position, uint32_t low, uint32_t high);

    // Every value is aligned where it is placed.
    void AlignTo4() {}
    void SetVersion(int) {}
    // Identical arrays are never merged: each pointer keeps data of its own.
    void ShareIdenticalData(const OffsetPointerRecord&, size_t) {}

    // A basic value at its natural alignment; a structure by value runs its
    // body in place and occupies its whole size, tail padding included, so the
    // output repeats the structure's memory layout.
    template<class T>
    void Transfer(T& data, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        if constexpr (SerializeTraits<T>::kIsBasicType)
            TransferBasicData(data);
        else
        {
            AlignField(alignof(T));
            size_t begin = RunningOffset();
            SerializeTraits<T>::Transfer(data, *this);
            SetRunningOffset(std::max(RunningOffset(), begin + sizeof(T)));
        }
    }

    template<class T>
    void TransferBasicData(T& data)
    {
        AlignField(alignof(T));
        WriteValue(&data, sizeof(T));
    }

    // An offset pointer field to count elements at target (null for none),
    // followed, when not null, by the elements themselves laid out at the end.
    template<class T>
    void TransferOffsetPointer(T* target, size_t count, size_t alignment = alignof(T))
    {
        alignment = std::max(alignment, alignof(T));
        OffsetPointerRecord record;
        WriteOffsetPointer(target != nullptr, &record, alignment);
        if (!m_PendingData)
            return;
        BeginData(sizeof(T) * count, target, alignment);
        for (size_t i = 0; i < count; ++i)
            Transfer(target[i], "data");
        EndData();
        ShareIdenticalData(record, sizeof(T));
    }

private:
    struct PositionEntry
    {
        size_t start;
        size_t offset;
        const void* source;
        size_t size;
    };

    size_t RunningOffset() const { return m_Stack.empty() ? 0 : m_Stack.back().offset; }
    void SetRunningOffset(size_t offset);
    // Stores a value at the running offset and moves past it; a value that
    // does not fit in the open structure is not stored.
    void WriteValue(const void* value, size_t size);
    bool FitsInTop(size_t size) const;
    // Stores bytes at a position, reversed when the output is in the other byte
    // order; bytes that would land outside the output are dropped.
    void StoreAt(size_t position, const void* value, size_t size);

    uint32_t m_Flags;
    DynamicArray<uint8_t>& m_Output;
    int m_TargetPlatform;
    bool m_PendingData;
    bool m_EightByteOffsets;
    bool m_Swap;
    DynamicArray<PositionEntry> m_Stack;
};

// Lays out the root structure and, through its body, everything it points to.
template<class T>
void TransferOffsetBlobRoot(OffsetBlobTransfer& transfer, T& root)
{
    if (transfer.HasPendingData())
    {
        transfer.BeginData(sizeof(T), &root, 16);
        transfer.AlignField(16);
    }
    SerializeTraits<T>::Transfer(root, transfer);
    transfer.EndData();
}

// The block of a root structure, allocated 16-byte aligned from the caller's
// allocator (anything with Allocate(size, alignment)); null when that fails.
template<class T, class Allocator>
void* BuildOffsetBlob(T& root, Allocator& allocator, size_t& length)
{
    DynamicArray<uint8_t> output(kMemDynamicArray);
    OffsetBlobTransfer transfer(output, 0, OffsetBlobTransfer::kThisPlatform);
    TransferOffsetBlobRoot(transfer, root);
    length = output.size();
    void* block = allocator.Allocate(length, 16);
    if (block != nullptr)
        memcpy(block, output.data(), length);
    return block;
}
