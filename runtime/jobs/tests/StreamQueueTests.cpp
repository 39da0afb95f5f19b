/*
 * Checks StreamQueue in its threaded, growable and read-only modes. In the threaded tests a side
 * asks for a pointer, fills or reads the bytes behind it, then publishes its position: the
 * writer's publish hands data over, the reader's publish gives the space back. The plain tests
 * drive both sides from one thread, so they may only make accesses that can finish at once; the
 * concurrency tests put one side on a second thread and join it before comparing results. Growable
 * and read-only queues are used without any publish call from the tests.
 */
#include "runtime/jobs/StreamQueue.h"

#include "runtime/core/memory/AllocatorRouter.h"
#include "runtime/core/memory/LowLevelAllocator.h"
#include "runtime/core/memory/QortaDefaultAllocator.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Sees only what the action prints to standard output. Captures cannot be nested, so the action
// must not start one of its own.
std::string CapturedLog(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// Offset of an access pointer in the queue's buffer.
int OffsetOf(const StreamQueue& queue, const void* pointer)
{
    return (int)(static_cast<const uint8_t*>(pointer) - queue.BufferPointer());
}

// The flag tells only that the other thread has begun, not that it has reached the queue call
// after it; the tests therefore add GiveOtherThreadTime before they check that the thread is
// blocked.
void WaitUntil(const std::atomic<bool>& flag)
{
    while (!flag.load())
        std::this_thread::yield();
}

// Long enough for a thread that could wrongly go on to do so; the checks after
// it hold whatever the timing.
void GiveOtherThreadTime()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
}

TEST(StreamQueue, AccessEndingPastTheBufferMovesToTheStartOnBothSides)
{
    StreamQueue queue;
    queue.Create(StreamQueue::kModeThreaded, 256);
    // This first round moves both sides to 196. The reader has to publish too: the next write
    // wraps onto these bytes, and with both sides on one thread a writer waiting for the reader
    // would never return.
    ASSERT_EQ(OffsetOf(queue, queue.GetWriteDataPointer(196, 4)), 0);
    queue.PublishWritePosition();
    ASSERT_EQ(OffsetOf(queue, queue.GetReadDataPointer(196, 4)), 0);
    queue.PublishReadPosition();

    // 196 + 100 ends 40 bytes past the 256-byte buffer.
    void* written = queue.GetWriteDataPointer(100, 4);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(OffsetOf(queue, written), 0);
    // Each side counts its own wrap, the reader only when it asks for the access that no longer
    // fits.
    EXPECT_EQ(queue.GetWriterLap(), 1);
    memset(written, 0x5A, 100);
    queue.PublishWritePosition();

    const void* read = queue.GetReadDataPointer(100, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(OffsetOf(queue, read), 0);
    EXPECT_EQ(queue.GetReaderLap(), 1);
    // The last of the 100 bytes: the whole access lies in one piece from offset 0, with nothing
    // left at the old end.
    EXPECT_EQ(static_cast<const uint8_t*>(read)[99], 0x5A);
}

TEST(StreamQueue, ChunkedWriteLaysOutLengthPiecesAndMarkers)
{
    StreamQueue queue;
    queue.Create(StreamQueue::kModeGrowable, 64);
    const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Ten bytes at alignment 4 in pieces of at most 8: 4 for the length, 8 for the first piece, 4
    // for its marker, 2 padded to 4 for the rest, 4 for the last marker, 24 in all.
    ASSERT_TRUE(queue.WriteChunked(data, 10, 4, 8));
    EXPECT_EQ(queue.CapacityOrSize(), 24);

    const uint8_t* bytes = queue.BufferPointer();
    // Copies the word out instead of casting the byte pointer, which avoids any alignment or
    // aliasing trouble.
    auto wordAt = [&](int offset) {
        int32_t value;
        memcpy(&value, bytes + offset, 4);
        return value;
    };
    EXPECT_EQ(wordAt(0), 10) << "length";
    EXPECT_EQ(memcmp(bytes + 4, data, 8), 0) << "first piece";
    EXPECT_EQ(wordAt(12), 1234) << "marker after the first piece";
    EXPECT_EQ(memcmp(bytes + 16, data + 8, 2), 0) << "second piece, padded to 4";
    EXPECT_EQ(wordAt(20), 1234) << "marker after the second piece";

    uint8_t back[10] = {};
    // Uses the writer's alignment and piece size, since the places of the markers follow from
    // them.
    ASSERT_TRUE(queue.ReadChunked(back, 10, 4, 8));
    EXPECT_EQ(memcmp(back, data, 10), 0);
}

TEST(StreamQueue, GrowableQueueGrowsAndKeepsItsContents)
{
    struct Case
    {
        const char* name;
        int createSize;
        int firstWrite;  // bytes written at alignment 1 before the growing access
        int access;
        int alignment;
        int minimumSize;
    };
    // The third case is the subtle one. After 97 bytes the next 16-aligned offset is 112, so the
    // access ends at 10112, while old size plus access gives only 10100. Growth has to count the
    // padding before the access.
    const Case cases[] = {
        {"small access grows by the grow size", 100, 100, 16, 4, 100 + 8192},
        {"large access grows by its own size", 100, 100, 20000, 4, 100 + 20000},
        {"aligned start past the old end still fits", 100, 97, 10000, 16, 112 + 10000},
        {"from an empty queue", 0, 0, 8, 8, 8192},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamQueue queue;
        queue.Create(StreamQueue::kModeGrowable, c.createSize);
        // Each byte fetches its pointer anew. The loop fills the buffer to the point from which
        // the next access must grow it; in the last case it runs zero times.
        for (int i = 0; i < c.firstWrite; ++i)
            *static_cast<uint8_t*>(queue.GetWriteDataPointer(1, 1)) = (uint8_t)i;

        uint8_t* grown = static_cast<uint8_t*>(queue.GetWriteDataPointer(c.access, c.alignment));
        ASSERT_NE(grown, nullptr);
        EXPECT_GE(queue.GetBufferSize(), c.minimumSize);
        EXPECT_LE(OffsetOf(queue, grown) + c.access, queue.GetBufferSize());
        // Fills the entire new access, so one that overlapped the earlier bytes would show up in
        // the loop below.
        memset(grown, 0xEE, c.access);
        // Reads through BufferPointer again, because growing may have moved the buffer.
        for (int i = 0; i < c.firstWrite; ++i)
            ASSERT_EQ(queue.BufferPointer()[i], (uint8_t)i) << "byte " << i;
    }
}

namespace
{
// A heap whose system memory runs out on demand.
std::atomic<bool> gSystemMemoryExhausted{false};
// These static functions hide the base's by name, so they take effect only where the allocator
// type is named, as in the template argument of the heap below.
struct ExhaustibleLowLevelAllocator : LowLevelAllocator
{
    static void* Malloc(size_t size) { return gSystemMemoryExhausted ? nullptr : LowLevelAllocator::Malloc(size); }
    static void* Realloc(void* block, size_t size)
    {
        // While memory is out the base is not called, so the old block stays valid and unchanged,
        // as with a failing realloc.
        return gSystemMemoryExhausted ? nullptr : LowLevelAllocator::Realloc(block, size);
    }
};
const MemoryLabel kExhaustibleLabel = 202;
} // namespace

// A recording whose buffer cannot grow keeps what it holds: the access that
// needed the room is refused, and later ones go on once memory is back.
TEST(StreamQueue, GrowableQueueThatCannotGrowKeepsItsBuffer)
{
    QortaDefaultAllocator<ExhaustibleLowLevelAllocator> heap("ALLOC_EXHAUSTIBLE");
    ASSERT_TRUE(AllocatorRouterInstance()->RegisterCustomLabel(kExhaustibleLabel, &heap));
    {
        // The inner scope ends the queue before the label is cleared and before the heap, declared
        // outside it, is destroyed.
        StreamQueue queue;
        queue.Create(StreamQueue::kModeGrowable, 64, kExhaustibleLabel);
        for (int i = 0; i < 64; ++i)
            *static_cast<uint8_t*>(queue.GetWriteDataPointer(1, 1)) = (uint8_t)i;
        uint8_t* const buffer = queue.BufferPointer();

        // Memory is out for this one access only: the 64 bytes are full, so it cannot be served
        // without growing.
        gSystemMemoryExhausted = true;
        testing::internal::CaptureStdout();
        void* refused = queue.GetWriteDataPointer(100, 4);
        const std::string log = testing::internal::GetCapturedStdout();
        gSystemMemoryExhausted = false;
        EXPECT_EQ(refused, nullptr);
        // The access of 100 is below the grow size, so the size asked for is 64 + 8192 = 8256.
        EXPECT_NE(log.find("StreamQueue: could not grow the 64-byte buffer to 8256 bytes"), std::string::npos) << log;
        EXPECT_EQ(queue.BufferPointer(), buffer);
        EXPECT_EQ(queue.GetBufferSize(), 64);
        EXPECT_EQ(queue.CapacityOrSize(), 64) << "the refused access wrote nothing";
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(buffer[i], (uint8_t)i) << "byte " << i;

        // Must land at offset 64 and end at 68. A refused access that had still moved the write
        // position would give a larger size here.
        uint32_t* value = static_cast<uint32_t*>(queue.GetWriteDataPointer(4, 4));
        ASSERT_NE(value, nullptr);
        *value = 0xC0FFEEu;
        EXPECT_EQ(queue.CapacityOrSize(), 68);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(queue.BufferPointer()[i], (uint8_t)i) << "byte " << i;
    }
    AllocatorRouterInstance()->RegisterCustomLabel(kExhaustibleLabel, nullptr);
}

TEST(StreamQueue, AccessesThatCanNeverBeSatisfiedAreRefused)
{
    struct Case
    {
        const char* name;
        int mode;
        bool write;
        int size;
        const char* message;
    };
    // The threaded sizes cannot fit even in an empty buffer, so waiting for the other side would
    // never end. The last case reads from a 256-byte buffer that holds nothing: the limit is what
    // was written, not what was allocated.
    const Case cases[] = {
        {"threaded write larger than the buffer", StreamQueue::kModeThreaded, true, 257,
         "does not fit in the 256-byte buffer"},
        {"threaded read larger than the buffer", StreamQueue::kModeThreaded, false, 300,
         "does not fit in the 256-byte buffer"},
        {"read past a read-only recording", StreamQueue::kModeReadOnly, false, 257, "read past the end of the data"},
        {"write into a read-only recording", StreamQueue::kModeReadOnly, true, 4, "cannot write to a read-only queue"},
        {"read past what a growable queue holds", StreamQueue::kModeGrowable, false, 4,
         "read past the end of the data"},
    };
    uint8_t recording[256] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamQueue queue;
        // The read-only queue works on the caller's array, which therefore outlives it.
        if (c.mode == StreamQueue::kModeReadOnly)
            queue.ResetOverBuffer(recording, sizeof(recording));
        else
            queue.Create(c.mode, 256);
        // Starts as a non-null value, so the null checked below can only have come from the queue.
        const void* pointer = reinterpret_cast<void*>(1);
        std::string log = CapturedLog([&] {
            pointer = c.write ? queue.GetWriteDataPointer(c.size, 4) : queue.GetReadDataPointer(c.size, 4);
        });
        EXPECT_EQ(pointer, nullptr);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
}

TEST(StreamQueue, ReadOnlyQueueReadsTheWholeRecordingWithoutWaiting)
{
    StreamQueue recorder;
    recorder.Create(StreamQueue::kModeGrowable, 16);
    // 1000 values of 4 bytes need 4000 bytes, so the 16-byte recorder has to grow on the way.
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_TRUE(recorder.WriteValue(i));

    StreamQueue player;
    // The player reads the recorder's own memory: the recorder must stay alive and must not be
    // written to, as growing could move the buffer. In growable mode CapacityOrSize gives the
    // bytes written, which is where the recording ends.
    player.ResetOverBuffer(recorder.BufferPointer(), recorder.CapacityOrSize());
    for (int32_t i = 0; i < 1000; ++i)
    {
        int32_t value = -1;
        ASSERT_TRUE(player.ReadValue(value));
        ASSERT_EQ(value, i);
    }
}

TEST(StreamQueueConcurrency, ReaderWaitsForTheFirstPublish)
{
    StreamQueue queue;
    queue.Create(StreamQueue::kModeThreaded, 1024);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    // A plain variable is enough: the reader thread sets it and the test looks at it only after
    // the join.
    int64_t received = 0;
    std::thread reader([&] {
        started = true;
        queue.ReadValue(received);
        queue.PublishReadPosition();
        done = true;
    });
    WaitUntil(started);
    GiveOtherThreadTime();
    EXPECT_FALSE(done.load()) << "nothing was published yet";

    // Writing alone must not wake the reader; only the publish makes the value visible to it.
    queue.WriteValue<int64_t>(0x1122334455667788);
    EXPECT_FALSE(done.load()) << "written but not published";
    queue.PublishWritePosition();
    reader.join();
    EXPECT_EQ(received, 0x1122334455667788);
}

TEST(StreamQueueConcurrency, WriterWaitsWhileTheBufferIsFull)
{
    StreamQueue queue;
    queue.Create(StreamQueue::kModeThreaded, 64);
    // Takes 48 of 64 bytes, leaving 16. The writer's next 48 would end at 96, so they have to
    // start over at 0, on top of these.
    memset(queue.GetWriteDataPointer(48, 4), 1, 48);
    queue.PublishWritePosition();

    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        started = true;
        // Wraps to offset 0, which the reader has not read yet.
        memset(queue.GetWriteDataPointer(48, 4), 2, 48);
        queue.PublishWritePosition();
        done = true;
    });
    WaitUntil(started);
    GiveOtherThreadTime();
    EXPECT_FALSE(done.load()) << "the reader holds the space";

    // Getting the pointer does not free the space, so the old bytes can still be checked here.
    // Only the publish below lets the writer overwrite them.
    const uint8_t* first = static_cast<const uint8_t*>(queue.GetReadDataPointer(48, 4));
    EXPECT_EQ(first[47], 1);
    queue.PublishReadPosition();
    writer.join();
    const uint8_t* second = static_cast<const uint8_t*>(queue.GetReadDataPointer(48, 4));
    EXPECT_EQ(second[0], 2);
    EXPECT_EQ(second[47], 2);
}

// The writer wraps an access that reaches past where the reader last published
// (300 then 800 bytes of 1024): the reader's wrap must free the writer.
TEST(StreamQueueConcurrency, AccessLargerThanHalfTheBufferAfterAShortOne)
{
    StreamQueue queue;
    queue.Create(StreamQueue::kModeThreaded, 1024);
    std::thread writer([&] {
        memset(queue.GetWriteDataPointer(300, 4), 3, 300);
        queue.PublishWritePosition();
        // 300 + 800 = 1100 passes 1024, so the access takes offsets 0 to 799, across the reader's
        // position at 300. Having read the first 300 bytes is not enough: the writer gets through
        // once the reader asks for its own 800 and wraps too.
        memset(queue.GetWriteDataPointer(800, 4), 8, 800);
        queue.PublishWritePosition();
    });
    const uint8_t* first = static_cast<const uint8_t*>(queue.GetReadDataPointer(300, 4));
    EXPECT_EQ(first[299], 3);
    queue.PublishReadPosition();
    const uint8_t* second = static_cast<const uint8_t*>(queue.GetReadDataPointer(800, 4));
    EXPECT_EQ(second[799], 8);
    queue.PublishReadPosition();
    writer.join();
}

TEST(StreamQueueConcurrency, RandomSizedCommandsArriveIntact)
{
    const int kCommands = 20000;
    const int kAlignments[] = {1, 4, 8, 16};
    StreamQueue queue;
    queue.Create(StreamQueue::kModeThreaded, 1024);

    // Written by the writer thread alone and read only after the join, so it needs no lock.
    uint64_t writtenSum = 0;
    std::thread writer([&] {
        // The fixed seed repeats the same commands on every run.
        std::mt19937 random(12345);
        for (int i = 0; i < kCommands; ++i)
        {
            // Sizes run from 0 to 699, so empty payloads occur too. Braced initialisers are
            // evaluated left to right, which keeps the order of the two draws fixed.
            int32_t header[2] = {(int32_t)(random() % 700), kAlignments[random() % 4]};
            queue.WriteValue(header[0]);
            queue.WriteValue(header[1]);
            uint8_t* payload = static_cast<uint8_t*>(queue.GetWriteDataPointer(header[0], header[1]));
            for (int b = 0; b < header[0]; ++b)
            {
                payload[b] = (uint8_t)random();
                // Multiplying by 31 before adding makes the sum depend on the order of the bytes,
                // not just on their values; it wraps modulo 2^64 the same way on both sides.
                writtenSum = writtenSum * 31 + payload[b];
            }
            // One publish covers the two header values and the payload, so a command becomes
            // visible as a whole.
            queue.PublishWritePosition();
        }
    });

    uint64_t readSum = 0;
    int misaligned = 0;
    for (int i = 0; i < kCommands; ++i)
    {
        int32_t size = 0, alignment = 1;
        queue.ReadValue(size);
        queue.ReadValue(alignment);
        // The reader has to repeat the writer's accesses with the same sizes and alignments in the
        // same order, or its offsets drift from the writer's. The header carries what it needs for
        // that.
        const uint8_t* payload = static_cast<const uint8_t*>(queue.GetReadDataPointer(size, alignment));
        // Alignment is measured from the start of the buffer, not from the address itself.
        if (OffsetOf(queue, payload) % alignment != 0)
            ++misaligned;
        for (int b = 0; b < size; ++b)
            readSum = readSum * 31 + payload[b];
        queue.PublishReadPosition();
    }
    writer.join();
    EXPECT_EQ(readSum, writtenSum);
    EXPECT_EQ(misaligned, 0);
}

TEST(StreamQueueConcurrency, ChunkedBlocksLargerThanTheBufferStream)
{
    const int kBlock = 10000;
    StreamQueue queue;
    queue.Create(StreamQueue::kModeThreaded, 1024);
    std::vector<uint8_t> sent(kBlock);
    for (int i = 0; i < kBlock; ++i)
        sent[i] = (uint8_t)(i * 7 + 3);

    std::thread writer([&] {
        // Each block goes out as 33 pieces of 300 bytes and one of 100, nearly ten times what the
        // buffer holds. Neither side publishes here, so the chunked calls have to do it themselves
        // while the block is under way.
        for (int repeat = 0; repeat < 20; ++repeat)
            queue.WriteChunked(sent.data(), kBlock, 16, 300);
    });
    std::vector<uint8_t> received(kBlock);
    for (int repeat = 0; repeat < 20; ++repeat)
    {
        SCOPED_TRACE("block " + std::to_string(repeat));
        // Cleared each time, so bytes left over from the previous identical block cannot pass for
        // new ones.
        std::fill(received.begin(), received.end(), 0);
        ASSERT_TRUE(queue.ReadChunked(received.data(), kBlock, 16, 300));
        ASSERT_EQ(received, sent);
    }
    writer.join();
}
