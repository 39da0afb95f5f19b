// The memory writers and the byte-array reader: growth of the array block by
// block, storage the array does not own, the block writer's block count, and
// reads that stay inside the array.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/transfer/MemoryCacheReader.h"
#include "runtime/transfer/MemoryCacheWriter.h"
#include "runtime/transfer/MemoryCacherReadBlocks.h"
#include "runtime/transfer/StreamWriteCursor.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::string TextOf(const DynamicArray<UInt8>& data)
{
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// The pattern repeats every 23 bytes, which does not divide 256, so neighbouring blocks start on
// different letters: byte 0 is 'a' and byte 256 is 'd' (256 % 23 = 3). A block stored in the wrong
// place therefore shows up in a comparison.
std::string Pattern(size_t n)
{
    std::string bytes;
    for (size_t i = 0; i < n; ++i)
        bytes += (char)('a' + i % 23);
    return bytes;
}
} // namespace

TEST(MemoryCacheWriter, AcquiringABlockGrowsTheArrayByDoubling)
{
    struct Case
    {
        size_t initialSize;
        size_t block;
        size_t size;
        size_t capacity;
    };
    // A row that grows expects the larger of twice the capacity and the end of the wanted block,
    // (block + 1) * 256. For {256, 4} that is 1280 against 512; for {256, 1} both give 512.
    const Case cases[] = {
        {0, 0, 256, 256},       // first block
        {256, 1, 512, 512},     // twice the capacity is just enough
        {512, 3, 1024, 1024},   // a skipped block still counts
        {300, 0, 300, 300},     // a block inside the array changes nothing
        {256, 4, 1280, 1280},   // doubling falls short: the size decides
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << test.initialSize << " block " << test.block);
        DynamicArray<UInt8> data;
        data.resize(test.initialSize);
        MemoryCacheWriter writer(data);
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        writer.AcquireBlock(test.block, &begin, &end);
        EXPECT_EQ(data.size(), test.size);
        EXPECT_EQ(data.capacity(), test.capacity);
        // The address is compared with data.data() as it is after the call, because growing can
        // move the array's storage.
        EXPECT_EQ(begin, data.data() + 256 * test.block);
        EXPECT_EQ(end - begin, 256);
        EXPECT_EQ(writer.HeldBlocks(), 1);
        writer.ReleaseBlock(test.block);
        EXPECT_EQ(writer.HeldBlocks(), 0);
    }
}

TEST(MemoryCacheWriter, WritesAcrossBlocksAndTrimsToTheLength)
{
    // The lengths cover no data, part of a block, exactly one block, one byte into a second block
    // and several blocks. At 1000, four blocks make 1024 bytes, so 24 have to go.
    for (size_t length : {size_t(0), size_t(3), size_t(256), size_t(257), size_t(1000)})
    {
        SCOPED_TRACE(length);
        DynamicArray<UInt8> data;
        MemoryCacheWriter writer(data);
        StreamWriteCursor cursor;
        cursor.Begin(writer);
        std::string bytes = Pattern(length);
        cursor.WriteBytes(bytes.data(), bytes.size());
        EXPECT_TRUE(cursor.Finish());
        EXPECT_EQ(writer.HeldBlocks(), 0);
        EXPECT_EQ(TextOf(data), bytes);
        // Capacity has to equal the length too, so the spare memory is given back and not just
        // hidden behind a smaller size.
        EXPECT_EQ(data.capacity(), length);
        EXPECT_EQ(writer.Length(), length);
    }
}

TEST(MemoryCacheWriter, StorageTheArrayDoesNotOwnIsCopiedNotWrittenInto)
{
    // Eight bytes are far less than a 256-byte block, so a writer that handed out this memory as a
    // block would let the cursor run past it.
    uint8_t outside[8] = {'o', 'u', 't', 's', 'i', 'd', 'e', '!'};
    DynamicArray<UInt8> data;
    data.assign_external(outside, 8);
    MemoryCacheWriter writer(data);
    StreamWriteCursor cursor;
    cursor.Begin(writer);
    cursor.WriteBytes("new", 3);
    EXPECT_TRUE(cursor.Finish());
    EXPECT_TRUE(data.owns_data());
    // The new text is shorter than the eight bytes it replaces, so a leftover tail would make this
    // fail.
    EXPECT_EQ(TextOf(data), "new");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(outside), 8), "outside!");
}

TEST(MemoryCacheWriter, SetLengthOnStorageItDoesNotOwnCopiesWithoutTrimmingTheOriginal)
{
    uint8_t outside[4] = {1, 2, 3, 4};
    DynamicArray<UInt8> data;
    data.assign_external(outside, 4);
    MemoryCacheWriter writer(data);
    // The new length lies past the four external bytes. Index 3 is the last of them and shows that
    // the copy reached the end; the two added bytes have no expected value here.
    EXPECT_TRUE(writer.SetLength(6));
    EXPECT_TRUE(data.owns_data());
    ASSERT_EQ(data.size(), 6u);
    EXPECT_EQ(data[3], 4);
    EXPECT_EQ(data.capacity(), 6u);
}

TEST(BlockMemoryCacheWriter, SetLengthKeepsOneBlockMoreThanTheWholeBlocks)
{
    struct Case
    {
        size_t length;
        size_t blocks;
    };
    // The expected count is length / 256 + 1: 255 gives 1, 256 gives 2 and 513 gives 3. An exact
    // multiple thus keeps an empty block after its data.
    const Case cases[] = {{0, 1}, {255, 1}, {256, 2}, {512, 3}, {513, 3}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.length);
        BlockMemoryCacheWriter writer(kMemTempAlloc);
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        // Block numbers start at 0, so asking for block 4 creates the four before it as well, and
        // every row then has blocks to drop.
        writer.AcquireBlock(4, &begin, &end); // five blocks before the length is set
        writer.ReleaseBlock(4);
        EXPECT_EQ(writer.BlockCount(), 5u);
        EXPECT_TRUE(writer.SetLength(test.length));
        EXPECT_EQ(writer.BlockCount(), test.blocks);
        EXPECT_EQ(writer.Length(), test.length);
    }
}

TEST(BlockMemoryCacheWriter, WrittenBlocksStayWhereTheyAreAndReadBack)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWriteCursor cursor;
    cursor.Begin(writer);
    std::string first = Pattern(300);
    cursor.WriteBytes(first.data(), first.size());
    // The address is taken while 300 bytes occupy two blocks. The final 5300 bytes need 21, so
    // many addresses are added in between. BlockAddresses() is called anew afterwards because the
    // address array itself may have moved.
    uint8_t* firstBlock = writer.BlockAddresses()[0];
    std::string more = Pattern(5000);
    cursor.WriteBytes(more.data(), more.size());
    EXPECT_TRUE(cursor.Finish());
    EXPECT_EQ(writer.BlockAddresses()[0], firstBlock) << "growing the address array never moves a block";

    // The reader works from the writer's block addresses, so the writer has to outlive it, and
    // Finish has to come first for the length to be final.
    MemoryCacherReadBlocks reader(writer.BlockAddresses(), writer.Length(), writer.BlockSize());
    std::string read(writer.Length(), '\0');
    EXPECT_TRUE(reader.ReadAt(read.data(), 0, read.size()));
    EXPECT_EQ(read, first + more);
}

TEST(MemoryWriters, NameTheStreamAndHaveNoSingleAddress)
{
    DynamicArray<UInt8> data;
    MemoryCacheWriter arrayWriter(data);
    BlockMemoryCacheWriter blockWriter(kMemTempAlloc);
    MemoryCacheReader reader(data);
    CacheWriterBase* writers[] = {&arrayWriter, &blockWriter};
    for (CacheWriterBase* writer : writers)
    {
        EXPECT_STREQ(writer->PathName(), "MemoryStream");
        EXPECT_EQ(writer->BlockSize(), 256u);
        // A fresh capture for each writer keeps the expected count at one; a capture shared by the
        // loop would hold two messages on the second pass.
        LogCapture log;
        EXPECT_EQ(writer->GetAddressOfMemory(), nullptr);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_NE(log.Messages()[0].find("GetAddressOfMemory called on CacheWriterBase which does not support it"),
                  std::string::npos);
    }
    EXPECT_STREQ(reader.PathName(), "MemoryStream");
    EXPECT_EQ(reader.BlockSize(), 256u);
}

TEST(MemoryCacheReader, BlocksAndReadsStayInsideTheArray)
{
    // The array views 300 bytes of a larger buffer: nothing past them may be read.
    std::vector<uint8_t> buffer(600, 0xEE);
    // The values wrap at 256, so byte 256 holds 0 and byte 299 holds 43.
    for (size_t i = 0; i < 300; ++i)
        buffer[i] = (uint8_t)i;
    DynamicArray<UInt8> data;
    data.assign_external(buffer.data(), 300);
    MemoryCacheReader reader(data);

    struct BlockCase
    {
        size_t index;
        ptrdiff_t valid; // -1: no block
    };
    // Block 1 runs from 256 to the array's end at 300, which leaves 44 bytes. Block 2 would begin
    // at 512, past the end, so it has no range.
    for (const BlockCase& test : {BlockCase{0, 256}, BlockCase{1, 44}, BlockCase{2, -1}, BlockCase{1000, -1}})
    {
        SCOPED_TRACE(test.index);
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        reader.AcquireBlock(test.index, &begin, &end);
        if (test.valid < 0)
            EXPECT_EQ(begin, nullptr);
        else
        {
            EXPECT_EQ(begin, buffer.data() + 256 * test.index);
            EXPECT_EQ(end - begin, test.valid);
        }
        // Release is called even when no block was handed out, and the count after the loop must
        // still be zero.
        reader.ReleaseBlock(test.index);
    }
    EXPECT_EQ(reader.HeldBlocks(), 0);

    struct ReadCase
    {
        size_t position;
        size_t n;
        bool complete;
    };
    // The read at 290 gets 10 bytes and then 10 zeros. SIZE_MAX - 2 plus 8 wraps round to 5, so a
    // bounds check that simply added the two would accept it.
    for (const ReadCase& test : {ReadCase{0, 300, true}, ReadCase{290, 20, false}, ReadCase{400, 8, false}, ReadCase{SIZE_MAX - 2, 8, false}})
    {
        SCOPED_TRACE(testing::Message() << test.position << "+" << test.n);
        // The 0x55 filler tells a byte set to zero from one the reader left alone.
        std::vector<uint8_t> out(test.n, 0x55);
        EXPECT_EQ(reader.ReadAt(out.data(), test.position, test.n), test.complete);
        for (size_t i = 0; i < test.n; ++i)
        {
            // From i = 3 the last case wraps to positions 0 to 4, which are below 300. The
            // comparison with the start position rejects them, so zeros are expected there as
            // well.
            size_t at = test.position + i;
            EXPECT_EQ(out[i], at < 300 && at >= test.position ? (uint8_t)at : 0) << "byte " << i;
        }
    }
}
