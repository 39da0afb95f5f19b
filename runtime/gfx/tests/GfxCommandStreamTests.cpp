// The command stream's framing on a small ring that forces wraps: pieces that
// would straddle the end start at 0 on both sides, data blocks go inline up to
// half the ring and in chunks beyond, names are unaligned, read-backs ask for
// more while a block comes back full, and a block larger than the ring passes.
#include "runtime/core/threads/Thread.h"
#include "runtime/gfx/GfxCaps.h"
#include "runtime/gfx/tests/ThreadedDeviceTestSupport.h"
#include "runtime/gfx/threaded/GfxCommandPayloads.h"
#include "runtime/gfx/threaded/GfxCommands.h"
#include "runtime/gfx/threaded/GfxDeviceWorker.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace GfxStream;

namespace
{
const int kSmallRing = 4096;

TEST(GfxCommandStream, AMatrixThatWouldStraddleTheEndStartsAtZeroOnBothSides)
{
    StreamClient stream(kSmallRing);
    StreamQueue& ring = stream.ring;
    // Fill up to 16 bytes before the end, then let the reader catch up.
    WriteBytes(ring, std::vector<uint8_t>(kSmallRing - 16 - 4).data(), kSmallRing - 16 - 4);
    ring.PublishWritePosition();
    // Consuming the filler and publishing the read position gives the start of the ring back to
    // the writer. Both sides run on this one thread, so a writer that had to wait for space would
    // have nobody to free it.
    ReadBytes(ring, kSmallRing - 16 - 4);
    ring.PublishReadPosition();

    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = (float)i;
    // The filler ends at 4076. The command id takes 4076 to 4080, which leaves 16 bytes, too few
    // for the 64 of the matrix, so the matrix goes to offset 0 and the writer's lap becomes 1.
    stream.client->AssignWorldMatrix(matrix);
    EXPECT_EQ(kGfxCmd_AssignWorldMatrix, stream.Command());
    EXPECT_EQ(1, ring.GetWriterLap());
    const float* read = reinterpret_cast<const float*>(ReadBytes(ring, 64));
    // The reader has to skip the same 16 bytes by its own reckoning; nothing in the stream tells
    // it to. Its lap is still behind until this read.
    EXPECT_EQ(ring.BufferPointer(), reinterpret_cast<const uint8_t*>(read));
    EXPECT_EQ(1, ring.GetReaderLap());
    EXPECT_EQ(0, memcmp(matrix, read, 64));
}

TEST(GfxCommandStream, DataBlocksGoInlineUpToHalfTheRingAndInChunksBeyond)
{
    struct Case
    {
        int size;
        bool chunked;
    };
    // Half of 4096 is 2048, the largest inline size; 2049 is the first to be chunked. An empty
    // block counts as inline and adds no bytes after the payload.
    for (const Case& c : {Case{kSmallRing / 2, false}, Case{kSmallRing / 2 + 1, true}, Case{0, false}})
    {
        SCOPED_TRACE(c.size);
        StreamClient stream(kSmallRing);
        std::vector<uint8_t> pixels((size_t)c.size);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (uint8_t)(i * 7);
        stream.client->TransferTexture2D(11, 2, pixels.data(), c.size, 8, 8, 4, 1, 0, 0, 0, 0);
        EXPECT_EQ(kGfxCmd_TransferTexture2D, stream.Command());
        GfxTransfer2DPayload payload = stream.Read<GfxTransfer2DPayload>();
        EXPECT_EQ(c.size, payload.dataSize);
        // The stream does not mark which form was used. The reader derives it from the size and
        // the ring, so this answer must agree with what the writer did.
        EXPECT_EQ(c.chunked, DataBlockIsChunked(stream.ring, payload.dataSize, false));
        std::vector<uint8_t> received((size_t)c.size);
        if (c.chunked)
        {
            EXPECT_EQ(c.size, stream.Read<int32_t>()); // the chunked block's size word
            // Bytes are padded to a multiple of four: 2049 occupy 2052. The whole padded length is
            // consumed, but only the real size is copied out.
            const uint8_t* chunk = ReadBytes(stream.ring, AlignUp4(c.size));
            memcpy(received.data(), chunk, (size_t)c.size);
            // This word follows the padded chunk, so it reads as 1234 only if the reader consumed
            // exactly the padded length.
            EXPECT_EQ(1234, stream.Read<int32_t>());
        }
        else if (c.size > 0)
        {
            memcpy(received.data(), ReadBytes(stream.ring, AlignUp4(c.size)), (size_t)c.size);
        }
        EXPECT_EQ(pixels, received);
    }
}

TEST(GfxCommandStream, ACaptureKeepsLargeBlocksInline)
{
    StreamClient stream(kSmallRing);
    ASSERT_TRUE(stream.client->StartDisplayListCapture());
    std::vector<uint8_t> pixels(kSmallRing, 5);
    // Fetched after the capture has started, so this is the capture's queue and not the ring. The
    // 4096 bytes sent next are over the ring's inline limit of 2048 and would be chunked there.
    StreamQueue& capture = stream.client->GetCurrentQueue();
    stream.client->TransferTexture2D(11, 2, pixels.data(), (int)pixels.size(), 32, 32, 4, 1, 0, 0, 0, 0);
    // id, 44-byte payload, then the bytes themselves: no size word, no markers.
    EXPECT_EQ(4 + 44 + kSmallRing, capture.CapacityOrSize());
    EXPECT_EQ(0, memcmp(capture.BufferPointer() + 48, pixels.data(), pixels.size()));
}

TEST(GfxCommandStream, TextureNamesAreUnalignedAndTheNextCommandRealigns)
{
    struct Case
    {
        const char* name;
        int32_t length;
    };
    // The lengths count the terminating zero. 1, 3 and 5 are all off a four-byte boundary, so each
    // case leaves the stream misaligned for the command that follows.
    for (const Case& c : {Case{"", 1}, Case{"ab", 3}, Case{"abcd", 5}})
    {
        SCOPED_TRACE(c.name);
        StreamClient stream;
        stream.client->AssignTextureName(12, c.name);
        stream.client->TurnOffScissor();
        EXPECT_EQ(kGfxCmd_AssignTextureName, stream.Command());
        EXPECT_EQ(12, stream.Read<int32_t>());
        EXPECT_EQ(c.length, stream.Read<int32_t>());
        // Alignment 1 keeps the reader from rounding up before or after the name. For "ab" the id,
        // texture and length take 12 bytes and the name ends at 15, so the next command id is
        // found at 16.
        EXPECT_STREQ(c.name, reinterpret_cast<const char*>(ReadBytes(stream.ring, c.length, 1)));
        EXPECT_EQ(kGfxCmd_TurnOffScissor, stream.Command());
    }
}

// The reader of the creator's ring answers read-backs block by block.
TEST(GfxCommandStream, AReadBackThatFillsItsBlockAsksOnceMore)
{
    struct Case
    {
        int maximum;
        int blocks;
    };
    const int whole = (int)sizeof(GfxCaps);
    // A block that comes back full cannot show that it was the last, so an exact fit costs one
    // more request. With blocks of 64, 130 bytes would take 3 (64, 64, 2), while 128 would take 2
    // full ones and an empty third.
    for (const Case& c : {Case{whole, 2}, Case{whole + 4, 1}, Case{64, (whole + 63) / 64 + (whole % 64 == 0)}})
    {
        SCOPED_TRACE(c.maximum);
        StreamClient stream;
        LoggingGfxDevice device;
        GfxDeviceWorker reader(4, &stream.ring);
        reader.AdoptDevice(&device);
        int served = 0;
        // The worker runs on this thread for a fixed number of commands, so it ends without a quit
        // command. The read-back below waits for its answers, so the thread has to be running
        // first.
        std::thread thread([&] {
            for (int i = 0; i < c.blocks; ++i, ++served)
                reader.RunCommand(stream.ring);
        });
        Write<int32_t>(stream.ring, kGfxCmd_ReadDeviceCaps);
        stream.client->ReadBack(c.maximum);
        thread.join();
        // The device is a local of this loop, so the worker gives it up before either of them is
        // destroyed.
        reader.AdoptDevice(nullptr);
        EXPECT_EQ(c.blocks, served);
        EXPECT_EQ((size_t)whole, stream.client->GetReadBackBuffer().size());
        EXPECT_EQ(0, memcmp(&GetGfxCaps(), stream.client->GetReadBackBuffer().data(), (size_t)whole));
    }
}

TEST(GfxCommandStream, ReplyCapacityBoundsWhatTheWorkerWrites)
{
    struct Case
    {
        int32_t capacity;
        int32_t written;
    };
    for (const Case& c : {Case{64, 64}, Case{0, 0}})
    {
        SCOPED_TRACE(c.capacity);
        StreamClient stream;
        GfxDeviceWorker reader(4, &stream.ring);
        Write<int32_t>(stream.ring, c.capacity);
        // The reply block is a four-byte length followed by room for the capacity, rounded up to
        // four. The pointer is kept because the worker answers in place, inside the ring.
        uint8_t* block = ReserveBytes(stream.ring, AlignUp4(4 + c.capacity));
        // A byte the reply fails to fill stays 0xEE and is caught by the comparison with 0x42.
        // With capacity 0 the length word itself must still be overwritten, with 0.
        memset(block, 0xEE, (size_t)AlignUp4(4 + c.capacity));
        stream.ring.PublishWritePosition();
        // The source is longer than either capacity, so the number written is set by the capacity
        // and not by the data.
        std::vector<uint8_t> source(128, 0x42);
        EXPECT_EQ(c.written, reader.WriteReply(stream.ring, source.data(), (int)source.size()));
        int32_t length;
        memcpy(&length, block, 4);
        EXPECT_EQ(c.written, length);
        for (int i = 0; i < c.capacity; ++i)
            ASSERT_EQ(0x42, block[4 + i]);
    }
}

// Writer and reader on two threads: each chunk frees its space at once.
TEST(GfxCommandStream, ABlockLargerThanTheRingStreamsThrough)
{
    StreamQueue ring;
    ring.Create(StreamQueue::kModeThreaded, kSmallRing, kMemGfxThread);
    // 20483 bytes: five times the ring, and three over, so the last chunk does not end on a
    // four-byte boundary.
    std::vector<uint8_t> block(kSmallRing * 5 + 3);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (uint8_t)(i * 13 + 1);
    std::vector<uint8_t> received(block.size());
    // The reader must be running before the write starts. The writer cannot finish until space is
    // freed, so on a single thread it would wait forever.
    std::thread reader([&] { ASSERT_TRUE(ReadChunkedBlock(ring, received.data(), (int)received.size())); });
    WriteChunkedBlock(ring, block.data(), (int)block.size());
    reader.join();
    EXPECT_EQ(block, received);
}
} // namespace
