// The runtime's allocators, offset pointers, the compaction of a record graph
// into one relocatable block, and the stored forms of the array kinds.
#include "runtime/animation/tavrine/Blob.h"
#include "runtime/animation/tavrine/Memory.h"
#include "runtime/animation/tavrine/Skeleton.h"
#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/scene/transfer/BinaryReadTransfer.h"
#include "runtime/scene/transfer/BinaryWriteTransfer.h"
#include "runtime/transfer/MemoryCacheReader.h"
#include "runtime/transfer/MemoryCacheWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace tavrine;
using tavrine::memory::ChainedAllocator;
using tavrine::memory::InPlaceAllocator;
using tavrine::memory::TavrineAllocator;
using tavrine::memory::TransferAllocatorScope;

namespace
{
// Live bytes under the animation label, for before-and-after comparisons. A missing router or
// allocator yields 0 instead of a crash, so the growth checks then fail while the
// return-to-baseline checks still pass.
size_t AnimationLabelBytes()
{
    AllocatorRouter* router = AllocatorRouterInstance();
    BaseAllocator* allocator = router != nullptr ? router->AllocatorForLabel(kMemAnimation) : nullptr;
    return allocator != nullptr ? allocator->UsedBytes() : 0;
}

// Turns digit pairs into bytes in text order, so "1e000000" becomes 1e 00 00 00, a little-endian
// 30. A lone last digit is dropped.
std::vector<uint8_t> Hex(const char* text)
{
    std::vector<uint8_t> bytes;
    // The first test stops at the terminator before text[i + 1] is looked at, so an even-length
    // string isn't read beyond its end.
    for (size_t i = 0; text[i] != 0 && text[i + 1] != 0; i += 2)
        bytes.push_back((uint8_t)std::stoi(std::string(text + i, 2), nullptr, 16));
    return bytes;
}

template<class T>
std::vector<uint8_t> WriteFieldBytes(T& value)
{
    DynamicArray<UInt8> data(kMemTempAlloc);
    {
        // The writer refers to data, so both it and the transfer live in an inner scope that
        // closes before the bytes are copied out.
        MemoryCacheWriter writer(data);
        BinaryWriteTransfer transfer(0, -2, 0);
        transfer.GetCursor().Begin(writer);
        transfer.Transfer(value, "data");
        transfer.GetCursor().Finish();
    }
    return std::vector<uint8_t>(data.begin(), data.end());
}

// False when the read ran past the bytes.
template<class T>
bool ReadField(const std::vector<uint8_t>& bytes, T& value)
{
    DynamicArray<UInt8> data(kMemTempAlloc);
    data.assign(bytes.begin(), bytes.end());
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Begin(reader, 0, data.size());
    transfer.Transfer(value, "data");
    // The past-end state is taken while the cursor is still reading, before EndReading closes it.
    const bool ok = !transfer.GetCursor().IsPastEnd();
    transfer.GetCursor().EndReading();
    return ok;
}

// Three nodes in a chain, the last two with axes.
Skeleton* MakeSkeleton(memory::Allocator& allocator)
{
    // The caller owns the result and hands it to Skeleton::Destroy with the same allocator.
    Skeleton* skeleton = Skeleton::Create(3, 2, allocator);
    for (int i = 0; i < 3; ++i)
    {
        // Parents come out as -1, 0, 1 and so do the axes indices: the root has neither, and node
        // 2 has parent 1 and axes 1.
        skeleton->m_Node[i].m_ParentId = i - 1;
        skeleton->m_Node[i].m_AxesId = i - 1;
        skeleton->m_ID[i] = 0x1000u + (uint32_t)i;
    }
    for (int a = 0; a < 2; ++a)
    {
        // Values vary with a, so swapped or repeated elements show up in a comparison: lengths are
        // 2.5 and 3.5, types 1 and 2.
        Axes& axes = skeleton->m_AxesArray[a];
        axes.m_PreQ = { 0.1f * a, 0.2f, 0.3f, 0.9f };
        axes.m_Limit.m_Min = { -1.0f - a, -2, -3, 0 };
        axes.m_Length = 2.5f + a;
        axes.m_Type = 1 + a;
    }
    return skeleton;
}

// Compares contents through the offset pointers, not addresses. A failed ASSERT leaves this helper
// but not the calling test.
void ExpectSameSkeleton(const Skeleton& a, const Skeleton& b)
{
    // Counts must match first, because the loops below index both skeletons by a's counts.
    ASSERT_EQ(a.m_Count, b.m_Count);
    ASSERT_EQ(a.m_AxesCount, b.m_AxesCount);
    for (uint32_t i = 0; i < a.m_Count; ++i)
    {
        EXPECT_EQ(a.m_Node[i].m_ParentId, b.m_Node[i].m_ParentId) << i;
        EXPECT_EQ(a.m_Node[i].m_AxesId, b.m_Node[i].m_AxesId) << i;
        EXPECT_EQ(a.m_ID[i], b.m_ID[i]) << i;
    }
    // Axes are compared byte for byte, so a copy has to be bit-exact, not just numerically equal.
    for (uint32_t i = 0; i < a.m_AxesCount; ++i)
        EXPECT_EQ(std::memcmp(&a.m_AxesArray[i], &b.m_AxesArray[i], sizeof(Axes)), 0) << i;
}
} // namespace

TEST(TavrineAllocators, BlocksFitsAndResets)
{
    // Other code may already hold memory under this label, so the checks compare with this figure
    // and not with zero.
    const size_t baseline = AnimationLabelBytes();
    {
        // Reserve(0) changes nothing; a first reserve is exact even below the minimum.
        ChainedAllocator allocator(4096);
        allocator.Reserve(0);
        EXPECT_EQ(allocator.BlockCount(), 0);
        allocator.Reserve(100);
        EXPECT_EQ(allocator.TotalCapacity(), 100u);
        allocator.Deallocate(allocator.Allocate(100, 16));
        EXPECT_EQ(allocator.TotalCapacity(), 100u) << "the reserved block held the whole request";

        // A request larger than the minimum gets a block of exactly its size.
        uint8_t* large = static_cast<uint8_t*>(allocator.Allocate(10000, 16));
        ASSERT_NE(large, nullptr);
        EXPECT_EQ(allocator.TotalCapacity(), 100u + 10000u);

        // The old tail's room is never used again once a new block started.
        allocator.Reset();
        // 4000 bytes leave 96 of a 4096-byte block, so the 200-byte request opens a second one.
        // The 16-byte request would fit those 96 bytes but lands behind the 200, which round up to
        // 208 for 16-byte alignment.
        uint8_t* first = static_cast<uint8_t*>(allocator.Allocate(4000, 16));
        uint8_t* second = static_cast<uint8_t*>(allocator.Allocate(200, 16));
        uint8_t* third = static_cast<uint8_t*>(allocator.Allocate(16, 16));
        ASSERT_TRUE(first && second && third);
        EXPECT_EQ(allocator.BlockCount(), 2);
        EXPECT_EQ(third, second + 208) << "the small request followed in the new block";
        EXPECT_GT(AnimationLabelBytes(), baseline);
        allocator.Reset();
        EXPECT_EQ(allocator.BlockCount(), 0);
        // Reset gives back the blocks but keeps the configured minimum size.
        EXPECT_EQ(allocator.GetMinimumBlockSize(), 4096u);
        EXPECT_EQ(AnimationLabelBytes(), baseline);
    }

    // In place: an exact fit succeeds, an overflow gives null and keeps the position.
    alignas(16) uint8_t buffer[64];
    // The buffer is itself 16-byte aligned, so the first allocation starts at its first byte.
    InPlaceAllocator inPlace(buffer, sizeof(buffer));
    EXPECT_EQ(inPlace.Allocate(40, 16), buffer);
    // From 40 the aligned start is 48, and 48 + 17 = 65 exceeds 64. The failed call must not keep
    // the alignment step either, hence Used() stays 40 and not 48.
    EXPECT_EQ(inPlace.Allocate(17, 16), nullptr);
    EXPECT_EQ(inPlace.Used(), 40u);
    // The same start with 16 bytes ends at exactly 64, after which even one unaligned byte is
    // refused.
    EXPECT_EQ(inPlace.Allocate(16, 16), buffer + 48);
    EXPECT_EQ(inPlace.Allocate(1, 1), nullptr);
    EXPECT_EQ(inPlace.Used(), 64u);

    TavrineAllocator labelled;
    void* memory = labelled.Allocate(256, 16);
    ASSERT_NE(memory, nullptr);
    EXPECT_GT(AnimationLabelBytes(), baseline);
    labelled.Deallocate(memory);
    EXPECT_EQ(AnimationLabelBytes(), baseline);
}

TEST(TavrineBlob, OffsetPointersFollowTheOffsetAndKeepFarTargets)
{
    struct Holder
    {
        OffsetPtr<int> near;
        int value = 7;
    } holder;
    // The target sits in the same struct, so the distance is small and nonzero and the pointer
    // word stays null.
    holder.near.Set(&holder.value);
    EXPECT_NE(holder.near.offset, 0);
    EXPECT_EQ(holder.near.pointer, nullptr);
    EXPECT_EQ(holder.near.Get(), &holder.value);

    // A target 32 bits cannot reach is kept in the word (it is never read here).
    int* far = reinterpret_cast<int*>(reinterpret_cast<uintptr_t>(&holder) + (uintptr_t(3) << 30));
    // 3 << 30 is 3221225472, above the signed 32-bit maximum of 2147483647. Offset 0 then signals
    // that the pointer word holds the target.
    holder.near.Set(far);
    EXPECT_EQ(holder.near.offset, 0);
    EXPECT_EQ(holder.near.Get(), far);
    holder.near.Set(nullptr);
    EXPECT_TRUE(holder.near.IsNull());
}

TEST(TavrineBlob, CompactedSkeletonSurvivesACopyAnywhere)
{
    TavrineAllocator heap;
    Skeleton* original = MakeSkeleton(heap);
    // Targets kept in the pointer word (as separate heap blocks beyond 32
    // bits would be) resolve before compaction and come out as offsets.
    auto far = [](auto& pointer) {
        // The target has to be resolved before the offset is cleared, since Get() depends on that
        // offset.
        auto* target = pointer.Get();
        pointer.offset = 0;
        pointer.pointer = target;
    };
    far(original->m_Node);
    far(original->m_ID);
    far(original->m_AxesArray);
    ASSERT_EQ(original->m_Node.Get()[2].m_ParentId, 1);

    ChainedAllocator first(4096);
    size_t length = 0;
    // The copy lives in memory owned by first, and length receives its size in bytes.
    Skeleton* compact = CopyBlob(*original, first, length);
    ASSERT_NE(compact, nullptr);
    // Depth-first in field order: the root, its nodes, its identifiers, then
    // its axes at the next 16-byte boundary.
    const size_t nodes = sizeof(Skeleton), ids = nodes + 3 * sizeof(Node);
    // Rounds the end of the three 4-byte identifiers up to a multiple of 16: an end at 140 gives
    // (140 + 15) / 16 * 16 = 144, while 144 stays 144.
    const size_t axes = (ids + 3 * 4 + 15) / 16 * 16;
    EXPECT_EQ(length, axes + 2 * sizeof(Axes));
    const uint8_t* base = reinterpret_cast<const uint8_t*>(compact);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(compact->m_Node.Get()), base + nodes);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(compact->m_ID.Get()), base + ids);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(compact->m_AxesArray.Get()), base + axes);
    EXPECT_EQ(compact->m_Node.pointer, nullptr) << "compacted blocks hold zero words";

    // Using float4 elements keeps the destination aligned for the axes; the count rounds up so
    // that a partial last element still has room.
    std::vector<math::float4> moved((length + 15) / 16);
    std::memcpy(moved.data(), compact, length);
    // The source block is released before the comparison, so the moved copy has to resolve its
    // arrays within its own bytes.
    first.Reset();
    ExpectSameSkeleton(*original, *reinterpret_cast<Skeleton*>(moved.data()));

    // A null pointer stores offset 0.
    Skeleton* bare = Skeleton::Create(2, 0, heap);
    bare->m_Node[1].m_ParentId = 0;
    ChainedAllocator second(4096);
    Skeleton* compactBare = CopyBlob(*bare, second, length);
    ASSERT_NE(compactBare, nullptr);
    EXPECT_EQ(compactBare->m_AxesArray.offset, 0);
    EXPECT_TRUE(compactBare->m_AxesArray.IsNull());
    EXPECT_EQ(compactBare->m_Node[1].m_ParentId, 0);
    // Both skeletons go back to the heap that created them; the compacted copies belong to the
    // chained allocators.
    Skeleton::Destroy(bare, heap);
    Skeleton::Destroy(original, heap);
}

namespace
{
// The trailing m_After acts as a marker: it reads back correctly only if the field before it
// consumed exactly its stored bytes.
struct PointerHolder
{
    OffsetPtr<Skeleton> m_Skeleton;
    uint32_t m_After = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_After, "m_After");
    }
};

// Holds 24 elements at most, and is fed a stored array of 30 to exercise the surplus.
struct FixedHolder
{
    StaticVector<int32_t, 24> m_Bones{};
    uint32_t m_After = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bones, "m_Bones");
        transfer.Transfer(m_After, "m_After");
    }
};
} // namespace

TEST(TavrineBlob, StoredFormsReadBack)
{
    ChainedAllocator allocator(4096);
    // Reads in this test take memory for their targets from this allocator, so it must outlive the
    // skeletons read.
    TransferAllocatorScope scope(&allocator);

    // A skeleton round trip, and a null pointer that reads as a default target.
    TavrineAllocator heap;
    Skeleton* original = MakeSkeleton(heap);
    Skeleton read;
    ASSERT_TRUE(ReadField(WriteFieldBytes(*original), read));
    ExpectSameSkeleton(*original, read);
    EXPECT_TRUE(ValidateSkeleton(read));
    Skeleton::Destroy(original, heap);

    PointerHolder empty;
    empty.m_After = 5;
    std::vector<uint8_t> bytes;
    {
        // Writing a null pointer has to work with no transfer allocator set. The inner scope ends
        // before the read, which needs one for the default target.
        TransferAllocatorScope none(nullptr);
        bytes = WriteFieldBytes(empty);
    }
    PointerHolder back;
    ASSERT_TRUE(ReadField(bytes, back));
    // Null doesn't survive the round trip: it returns as a real skeleton with zero nodes.
    ASSERT_FALSE(back.m_Skeleton.IsNull());
    EXPECT_EQ(back.m_Skeleton->m_Count, 0u);
    EXPECT_EQ(back.m_After, 5u);

    // Packed with python3 struct: '<i' 30, 30 × '<i' 0..29, '<I' 0xABCD.
    FixedHolder fixed;
    ASSERT_TRUE(ReadField(Hex("1e000000000000000100000002000000030000000400000005000000060000000700000008000000"
                              "090000000a0000000b0000000c0000000d0000000e0000000f000000100000001100000012000000"
                              "130000001400000015000000160000001700000018000000190000001a0000001b0000001c000000"
                              "1d000000cdab0000"),
                          fixed));
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(fixed.m_Bones[i], i);
    // Elements 24 to 29 are 24 bytes to skip. Had reading stopped at the capacity, m_After would
    // hold 24 instead.
    EXPECT_EQ(fixed.m_After, 0xABCDu) << "the surplus elements were read past";

    // Packed with python3 struct: '<I' 0x10000000 nodes, then one node '<ii' -1, -1.
    allocator.Reset();
    Skeleton huge;
    // The count claims 268435456 nodes while 8 bytes follow it, so the read must fail and leave
    // the skeleton empty.
    EXPECT_FALSE(ReadField(Hex("00000010ffffffffffffffff"), huge));
    EXPECT_EQ(huge.m_Count, 0u);
    EXPECT_TRUE(huge.m_Node.IsNull());
    EXPECT_EQ(allocator.BlockCount(), 0) << "a refused count allocates nothing";
}

TEST(TavrineBlob, ArraysRedirectedIntoAResourceImageStayEmpty)
{
    struct Record
    {
        StaticVector<int32_t, 24> m_Bones{};
        OffsetArray<uint32_t> m_IDs;
        uint32_t m_After = 0;
    };
    ChainedAllocator allocator(4096);
    TransferAllocatorScope scope(&allocator);
    Record record;
    // Both arrays start with stale contents, so finding them empty afterwards proves the read
    // cleared them.
    record.m_Bones[3] = 9;
    uint32_t stale = 4;
    record.m_IDs.count = 1;
    // The array points at a local variable, not allocator memory, so it must be dropped without
    // being freed.
    record.m_IDs.data.Set(&stale);
    // Packed with python3 struct: two redirected arrays, '<II' count 2 and
    // offset 0 each, then '<I' 0xABCD.
    const std::vector<uint8_t> bytes = Hex("020000000000000002000000000000" "00cdab0000");
    DynamicArray<UInt8> data(kMemTempAlloc);
    data.assign(bytes.begin(), bytes.end());
    MemoryCacheReader reader(data);
    BinaryReadTransfer transfer(0);
    transfer.GetCursor().Begin(reader, 0, data.size());
    // Capture begins before the transfers so that their messages are caught.
    LogCapture log;
    transfer.GetCursor().SelectResourceImage(kResourceImage);
    transfer.Transfer(record.m_Bones, "m_Bones");
    // The image is selected again for the second array. m_After follows without a selection and
    // comes from the stream itself.
    transfer.GetCursor().SelectResourceImage(kResourceImage);
    transfer.Transfer(record.m_IDs, "m_IDs");
    transfer.Transfer(record.m_After, "m_After");
    transfer.GetCursor().EndReading();
    EXPECT_EQ(record.m_Bones[3], 0);
    EXPECT_EQ(record.m_IDs.count, 0u);
    EXPECT_TRUE(record.m_IDs.data.IsNull());
    // Each redirected array takes 8 bytes, a count and an offset, which puts m_After at byte 16 of
    // 20.
    EXPECT_EQ(record.m_After, 0xABCDu);
    bool reported = false;
    // One matching message is enough; the check doesn't ask for one per array.
    for (const std::string& message : log.Messages())
        reported |= message.find("left empty") != std::string::npos;
    EXPECT_TRUE(reported);
}
