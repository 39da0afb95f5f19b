// The blob pass: the root's layout, offsets and lengths of pointed-to data, a
// nested graph used in place, offset widths of other targets and byte swapping.
#include "runtime/transfer/OffsetBlobTransfer.h"
#include "runtime/transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// An offset pointer as the animation runtime keeps one on this platform: a
// 4-byte offset from the field itself, then 4 zero bytes.
template<class T>
struct TestOffsetPtr
{
    // The offset counts from the address of this object, so the pointer stays right only if it
    // moves together with its target; copied alone to another place it leads elsewhere. Zero
    // stands for null, which rules out a pointer to itself.
    int32_t m_Offset = 0;
    int32_t m_Zero = 0;
    T* Get() { return m_Offset != 0 ? reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(this) + m_Offset) : nullptr; }
    void Set(T* target)
    {
        // The distance is narrowed to 32 bits, so the pointer and its target have to lie within 2
        // GB of each other.
        m_Offset = target != nullptr ? int32_t(reinterpret_cast<uint8_t*>(target) - reinterpret_cast<uint8_t*>(this)) : 0;
    }
};

// Twelve bytes: a value and a pointer to two floats kept 16-byte aligned.
struct FloatsRoot
{
    int32_t m_Value = 0;
    TestOffsetPtr<float> m_Floats;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
        // The count drops to 0 together with the null pointer, so the pass is not told of two
        // floats that are not there.
        transfer.TransferOffsetPointer(m_Floats.Get(), m_Floats.Get() != nullptr ? 2 : 0, 16);
    }
};
// The expected bytes in the tests are counted by hand from this size: the value at 0, the offset
// at 4 and its zero half at 8, with no padding.
static_assert(sizeof(FloatsRoot) == 12);

// Two padding bytes follow m_A, so m_B lies at 4 and a leaf takes 8 bytes. The nested graph test
// looks into that gap.
struct Leaf
{
    int16_t m_A;
    int32_t m_B;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_A, "m_A");
        transfer.Transfer(m_B, "m_B");
    }
};

struct Node
{
    uint32_t m_Count;
    TestOffsetPtr<Leaf> m_Leaves;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        // The node's own count sets how many leaves are read, so it has to match the array before
        // a transfer; a larger count would read beyond the leaves.
        transfer.TransferOffsetPointer(m_Leaves.Get(), m_Count);
    }
};

// m_Flag is at 4 with three padding bytes after it, m_NodeCount at 8, m_Nodes at 12 and m_Empty at
// 20, which makes 28 bytes in all. The positions checked in the nested graph test rest on this.
struct Graph
{
    float m_Scale;
    uint8_t m_Flag;
    uint32_t m_NodeCount;
    TestOffsetPtr<Node> m_Nodes;
    TestOffsetPtr<int32_t> m_Empty;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Transfer(m_NodeCount, "m_NodeCount");
        transfer.TransferOffsetPointer(m_Nodes.Get(), m_NodeCount);
        transfer.TransferOffsetPointer(m_Empty.Get(), 0);
    }
};

// A source graph in one piece, its pointers relative like the runtime's.
struct SourceGraph
{
    Graph graph{ 2.5f, 7, 2, {}, {} };
    Node nodes[2] = {};
    Leaf leavesA[1] = { { -1, 100 } };
    Leaf leavesB[3] = { { 2, 200 }, { 3, 300 }, { 4, 400 } };
    SourceGraph()
    {
        // The targets are members of this same object and are already in place when the body runs.
        // The nodes get one and three leaves with different values, so a mix-up of arrays or
        // counts shows. m_Empty is left null.
        graph.m_Nodes.Set(nodes);
        nodes[0].m_Count = 1;
        nodes[0].m_Leaves.Set(leavesA);
        nodes[1].m_Count = 3;
        nodes[1].m_Leaves.Set(leavesB);
    }
    SourceGraph(const SourceGraph&) = delete;
};

std::string Bytes(const DynamicArray<uint8_t>& output)
{
    return std::string(reinterpret_cast<const char*>(output.data()), output.size());
}

// Reversal applies to one value at a time, because swapping goes field by field: on a
// little-endian machine 0x11223344 is stored as 44 33 22 11, and swapped as 11 22 33 44. Expected
// output with several fields is therefore joined from separate calls.
template<class T>
std::string StoredBytes(T value, bool swapped)
{
    std::string bytes(reinterpret_cast<const char*>(&value), sizeof(value));
    return swapped ? std::string(bytes.rbegin(), bytes.rend()) : bytes;
}

// The result is a copy of the output bytes, so it outlives the local array and can be compared
// with an expected string. The root is not const because the Transfer methods are not.
template<class T>
std::string LayOut(T& root, uint32_t flags = 0, int target = OffsetBlobTransfer::kThisPlatform)
{
    DynamicArray<uint8_t> output;
    OffsetBlobTransfer transfer(output, flags, target);
    TransferOffsetBlobRoot(transfer, root);
    return Bytes(output);
}

// Each call to Allocate refills the same vector, so it ends the life of the block returned before,
// and no block outlives the allocator.
struct TestBlockAllocator
{
    void* Allocate(size_t size, int alignment)
    {
        m_Alignment = alignment;
        m_Storage.assign(size + 16, 0);
        // An address ending in 8 is moved up by 8, and an aligned one by 0 thanks to the outer %
        // 16. At most 15 bytes are skipped, so the 16 extra ones suffice. The result is 16-byte
        // aligned whatever was asked for; the request is only recorded.
        return m_Storage.data() + (16 - reinterpret_cast<uintptr_t>(m_Storage.data()) % 16) % 16;
    }
    std::vector<uint8_t> m_Storage;
    int m_Alignment = 0;
};

TEST(OffsetBlobTransfer, RootLayoutWithPointedToData)
{
    alignas(16) float floats[2] = { 1.5f, -2.0f };
    struct Case
    {
        const char* name;
        bool hasData;
        uint32_t flags;
        // With data, the root ends at 12 and the array moves up to 16. The pointer sits at 4, so
        // the stored offset is 16 - 4 = 12. The eight zero bytes are the pointer's second half and
        // the gap from 12 to 16.
        std::string expected;
    } cases[] = {
        { "null pointer", false, 0,
          StoredBytes<int32_t>(0x11223344, false) + std::string(8, '\0') },
        // The pointer at 4 points to 16, where the 16-aligned array lands.
        { "array aligned past the root", true, 0,
          StoredBytes<int32_t>(0x11223344, false) + StoredBytes<int32_t>(12, false) + std::string(8, '\0') +
              StoredBytes(1.5f, false) + StoredBytes(-2.0f, false) },
        { "other byte order", true, kTransferOtherByteOrder,
          StoredBytes<int32_t>(0x11223344, true) + StoredBytes<int32_t>(12, true) + std::string(8, '\0') +
              StoredBytes(1.5f, true) + StoredBytes(-2.0f, true) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FloatsRoot root;
        root.m_Value = 0x11223344;
        // Set has to run on the very root that is laid out, because the offset depends on where
        // that root lies.
        root.m_Floats.Set(c.hasData ? floats : nullptr);
        const std::string output = LayOut(root, c.flags);
        EXPECT_EQ(output, c.expected);
    }
}

TEST(OffsetBlobTransfer, PointerRecordsAndPendingData)
{
    struct Case
    {
        const char* name;
        bool nonNull;
        // In the non-null row the pointer is at 4, the output is 12 bytes long at that moment, and
        // the data is due at 16, the next aligned position. Its eight bytes then end at 24.
        OffsetPointerRecord record;
        size_t outputSize;
    } cases[] = {
        { "null", false, kNullOffsetPointerRecord, 12 },
        { "non-null", true, { 4, 16, 12 }, 24 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicArray<uint8_t> output;
        OffsetBlobTransfer transfer(output, 0, OffsetBlobTransfer::kThisPlatform);
        // Before the first BeginData the root itself counts as pending.
        EXPECT_TRUE(transfer.HasPendingData());
        transfer.BeginData(sizeof(FloatsRoot), nullptr, 16);
        EXPECT_FALSE(transfer.HasPendingData());
        int32_t value = 5;
        transfer.Transfer(value, "m_Value");
        OffsetPointerRecord record{};
        transfer.WriteOffsetPointer(c.nonNull, &record, 16);
        // A non-null pointer announces data that a following BeginData has to take up; a null
        // pointer announces nothing.
        EXPECT_EQ(transfer.HasPendingData(), c.nonNull);
        EXPECT_EQ(record.pointerPosition, c.record.pointerPosition);
        EXPECT_EQ(record.dataPosition, c.record.dataPosition);
        EXPECT_EQ(record.outputSize, c.record.outputSize);
        if (transfer.HasPendingData())
        {
            transfer.BeginData(8, nullptr, 16);
            // This closes the pointed-to data while the root is still open around it; the call
            // after the branch closes the root.
            transfer.EndData();
        }
        transfer.EndData();
        EXPECT_EQ(output.size(), c.outputSize);
    }
}

TEST(OffsetBlobTransfer, NestedGraphIsUsableInPlace)
{
    SourceGraph source;
    TestBlockAllocator allocator;
    size_t length = 0;
    void* block = BuildOffsetBlob(source.graph, allocator, length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(allocator.m_Alignment, 16);
    // Root 0..28, nodes 28..52, first node's leaves 52..60, second's 60..84.
    ASSERT_EQ(length, 84u);

    Graph& graph = *static_cast<Graph*>(block);
    EXPECT_EQ(graph.m_Scale, 2.5f);
    EXPECT_EQ(graph.m_Flag, 7);
    // m_Nodes lies at 12 and the nodes start at 28, hence 16.
    EXPECT_EQ(graph.m_Nodes.m_Offset, 16);
    EXPECT_EQ(graph.m_Nodes.m_Zero, 0);
    EXPECT_EQ(graph.m_Empty.Get(), nullptr);
    ASSERT_EQ(graph.m_NodeCount, 2u);
    Node* nodes = graph.m_Nodes.Get();
    for (uint32_t n = 0; n < 2; ++n)
    {
        SCOPED_TRACE(testing::Message() << "node " << n);
        // ASSERT is used because this count bounds the leaf loop; a wrong one could lead it beyond
        // the block.
        ASSERT_EQ(nodes[n].m_Count, source.nodes[n].m_Count);
        // The leaves are found through the block's own offsets: the first node's pointer at 32
        // leads 20 bytes on to 52, the second's at 44 leads 16 bytes on to 60.
        Leaf* leaves = nodes[n].m_Leaves.Get();
        Leaf* expected = source.nodes[n].m_Leaves.Get();
        for (uint32_t i = 0; i < nodes[n].m_Count; ++i)
        {
            EXPECT_EQ(leaves[i].m_A, expected[i].m_A) << "leaf " << i;
            EXPECT_EQ(leaves[i].m_B, expected[i].m_B) << "leaf " << i;
        }
    }
    // Padding inside a structure is never written.
    EXPECT_EQ(static_cast<uint8_t*>(block)[5], 0);
    // Byte 54 is in the first leaf's gap: the leaf starts at 52 and its m_B at 56.
    EXPECT_EQ(static_cast<uint8_t*>(block)[54], 0);
    // Laying the graph out into an array has to give the same length as building it through the
    // allocator.
    EXPECT_EQ(LayOut(source.graph).size(), length);
}

TEST(OffsetBlobTransfer, OffsetWidthAndByteOrderOfTargets)
{
    struct Case
    {
        const char* name;
        int target;
        uint32_t flags;
        // The 4-byte target also expects eight bytes here: its offset fills the first four, and
        // the others are the rest of the open 8-byte structure, left at zero.
        std::string stored;    // the offset 0x10 written at position 0
        size_t pointerSize;    // what the pointer field takes in its structure
    } cases[] = {
        { "this platform", OffsetBlobTransfer::kThisPlatform, 0, StoredBytes<int32_t>(0x10, false) + std::string(4, '\0'), 8 },
        { "this platform swapped", OffsetBlobTransfer::kThisPlatform, kTransferOtherByteOrder,
          StoredBytes<int32_t>(0x10, true) + std::string(4, '\0'), 8 },
        { "4-byte target", 9, 0, StoredBytes<int32_t>(0x10, false) + std::string(4, '\0'), 4 },
        { "8-byte target", 19, 0, StoredBytes<int64_t>(0x10, false), 8 },
        { "8-byte target swapped", 25, kTransferOtherByteOrder, StoredBytes<int64_t>(0x10, true), 8 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DynamicArray<uint8_t> output;
        OffsetBlobTransfer transfer(output, c.flags, c.target);
        // Byte order plays no part in this: the swapped row for this platform still counts as the
        // default target.
        EXPECT_EQ(transfer.IsDefaultTarget(), c.target == OffsetBlobTransfer::kThisPlatform);
        transfer.BeginData(8, nullptr, 16);
        // Eight bytes already out: 16-aligned data would start at 16.
        transfer.WriteOffsetPointer(true, nullptr, 16);
        // These four bytes go to 16, which gives the total of 20 and leaves a gap from 8 to 16.
        transfer.BeginData(4, nullptr, 16);
        uint32_t marker = 0xAABBCCDD;
        transfer.Transfer(marker, "marker");
        transfer.EndData();
        transfer.EndData();
        ASSERT_EQ(output.size(), 20u);
        EXPECT_EQ(Bytes(output).substr(0, 8), c.stored);
        EXPECT_EQ(Bytes(output).substr(16, 4), StoredBytes(marker, c.flags != 0));

        // A second pointer right after the first shows the field's width.
        DynamicArray<uint8_t> widths;
        OffsetBlobTransfer widthTransfer(widths, c.flags, c.target);
        widthTransfer.BeginData(16, nullptr, 16);
        // A null pointer still takes up its field, so the position of the next pointer equals the
        // field's width: 4 for the 4-byte target and 8 for the others.
        widthTransfer.WriteOffsetPointer(false, nullptr, 4);
        OffsetPointerRecord record{};
        widthTransfer.WriteOffsetPointer(true, &record, 4);
        EXPECT_EQ(record.pointerPosition, c.pointerSize);
    }
}

// A body that writes more than its structure holds must not overwrite the data
// laid out after the structure, nor anything past the output.
TEST(OffsetBlobTransfer, FieldsOutsideTheOpenStructureAreNotStored)
{
    DynamicArray<uint8_t> output;
    OffsetBlobTransfer transfer(output, 0, OffsetBlobTransfer::kThisPlatform);
    int32_t first = 1, second = 2, stray = 3;
    // No structure is open yet, so the value has no place to go and must leave no bytes behind.
    transfer.Transfer(stray, "before any structure");
    transfer.BeginData(4, nullptr, 4);
    transfer.Transfer(first, "fits");
    // The second structure is begun while the first is open and gets bytes 4 to 8, directly behind
    // it.
    transfer.BeginData(4, nullptr, 4);
    transfer.Transfer(second, "fits in the second structure");
    transfer.EndData();
    // Closing the second structure returns to the first, which is already full at 4. A store here
    // would turn the second structure's 2 into 3.
    transfer.Transfer(stray, "past the first structure's end");
    transfer.WriteOffsetPointer(true, nullptr, 4);
    transfer.WriteRelativeOffset(6, 7, 0);
    transfer.EndData();
    // Two structures were begun, so this third EndData has none left to close and must not disturb
    // the output.
    transfer.EndData();
    EXPECT_EQ(Bytes(output), StoredBytes(first, false) + StoredBytes(second, false));
}
} // namespace
