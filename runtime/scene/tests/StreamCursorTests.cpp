// Read and write cursors: block crossings, the range check with its message
// and zero fill, alignment, skipping and resource-image addresses.
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/transfer/FileCacherRead.h"
#include "runtime/transfer/StreamReadCursor.h"
#include "runtime/transfer/StreamWriteCursor.h"

#include <gtest/gtest.h>

namespace
{
// The byte at index i is i + 1, so a read from a wrong position gives a wrong value. For the sizes
// used here no byte is 0, which keeps real data apart from zero fill.
std::string CountingBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char)(i + 1);
    return bytes;
}

// Builds the exact report expected from a cursor. The first number is where the access would have
// ended or gone, the second the limit it crossed: 4 bytes read at 28 in a range ending at 30 give
// "32 > 30".
std::string OutOfBounds(const char* path, size_t end, const char* relation, size_t bound)
{
    return std::string("The file '") + path + "' is corrupted! Remove it and launch qorta again!\n[Position out of bounds! " +
           std::to_string(end) + " " + relation + " " + std::to_string(bound) + "]";
}
}

TEST(StreamReadCursor, ReadsTheSameBytesWhereverBlocksEnd)
{
    struct Case
    {
        size_t position;
        size_t n;
    };
    // Blocks of 16 bytes: inside one, ending at a block end, crossing one end,
    // spanning several, and whole blocks read straight from the reader.
    const Case cases[] = { { 4, 4 }, { 12, 4 }, { 14, 4 }, { 10, 40 }, { 16, 32 }, { 0, 64 }, { 63, 1 }, { 64, 0 } };
    std::string bytes = CountingBytes(64);
    TestMemoryBlocks blocks(bytes, 16);
    TemporaryFolder folder;
    folder.WriteFile("data", bytes);
    // Serves the same bytes in blocks of the same size as the memory reader, so every case meets
    // the same block ends through both readers.
    FileCacherRead file(folder / "data", 16, 2);
    CacheReaderBase* readers[] = { &blocks.Reader(), &file };
    for (CacheReaderBase* reader : readers)
    {
        for (const Case& test : cases)
        {
            SCOPED_TRACE(testing::Message() << reader->PathName() << " " << test.position << "+" << test.n);
            StreamReadCursor cursor;
            cursor.Begin(*reader, 0, bytes.size());
            cursor.SeekTo(test.position);
            // Filled with 'x' so that bytes the read fails to write show up in the comparison.
            std::string target(test.n, 'x');
            cursor.ReadBytes(target.data(), test.n);
            EXPECT_EQ(target, bytes.substr(test.position, test.n));
            EXPECT_EQ(cursor.EndReading(), test.position + test.n);
            EXPECT_FALSE(cursor.IsPastEnd());
        }
    }
    EXPECT_LE(file.CachedBlockCount(), 2u) << "every acquired block was released";
}

TEST(StreamReadCursor, SmallValuesCrossBlockEndsThroughTheSlowPath)
{
    std::string bytes = CountingBytes(48);
    // Tries every start from 0 to 44. In blocks of 8, starts at offsets 0 to 3 lie inside a block,
    // offset 4 ends exactly at its end, and 5 to 7 cross into the next.
    for (size_t position = 0; position + 4 <= bytes.size(); ++position)
    {
        SCOPED_TRACE(position);
        TestMemoryBlocks blocks(bytes, 8);
        StreamReadCursor cursor;
        cursor.Begin(blocks.Reader(), 0, bytes.size());
        cursor.SkipBytes(position);
        uint32_t value = 0;
        cursor.Read(value);
        // Copied bytewise because the position may not be aligned for a 32-bit load.
        uint32_t expected;
        memcpy(&expected, bytes.data() + position, 4);
        EXPECT_EQ(value, expected);
        EXPECT_EQ(cursor.Position(), position + 4);
    }
}

TEST(StreamReadCursor, ReadsOutsideTheRangeAreReportedAndYieldZeros)
{
    struct Case
    {
        const char* name;
        size_t readerSize;
        size_t start;
        size_t length;
        size_t position; // where the read starts
        size_t n;
        // Empty when the read is expected to succeed.
        std::vector<std::string> messages;
    };
    // The reported bound is the nearer of the range end, start plus length, and the reader's end
    // at 64. Start 8 with length 16 gives 24, while start 48 with length 32 would give 80, so
    // there 64 is reported.
    const Case cases[] = {
        { "past the range end in the first block", 64, 20, 10, 28, 4, { OutOfBounds("none", 32, ">", 30) } },
        // Every block ends at the range end, not only the first one.
        { "past the range end in a later block", 64, 8, 16, 22, 4, { OutOfBounds("none", 26, ">", 24) } },
        { "past the reader's end", 64, 48, 32, 60, 8, { OutOfBounds("none", 68, ">", 64) } },
        // One overrun is one report, against the nearer end.
        { "past both, range ending at the reader's end", 64, 40, 24, 62, 8, { OutOfBounds("none", 70, ">", 64) } },
        { "past both, range ending first", 64, 40, 20, 58, 8, { OutOfBounds("none", 66, ">", 60) } },
        { "past both, open range", 64, 0, SIZE_MAX, 60, 8, { OutOfBounds("none", 68, ">", 64) } },
        { "inside the range", 64, 8, 16, 20, 4, {} },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::string bytes = CountingBytes(test.readerSize);
        TestMemoryBlocks blocks(bytes, 16);
        StreamReadCursor cursor;
        cursor.Begin(blocks.Reader(), test.start, test.length);
        // Position is counted from the start of the data, but skipping is relative to the range
        // start where the cursor begins.
        cursor.SkipBytes(test.position - test.start);
        ConsoleCapture console;
        std::string target(test.n, 'x');
        cursor.ReadBytes(target.data(), test.n);
        // Starts at a nonzero value so that the zero written by a read after the fault can be
        // seen.
        uint32_t next = 7;
        if (!test.messages.empty())
            cursor.Read(next);
        std::string log = console.Finish();

        size_t found = 0;
        for (const std::string& message : test.messages)
        {
            // Each search goes on from the end of the previous match, so several messages would
            // have to appear in the listed order.
            found = log.find(message, found);
            EXPECT_NE(found, std::string::npos) << log;
            found += message.size();
        }
        if (test.messages.empty())
        {
            EXPECT_EQ(log, "");
            EXPECT_EQ(target, bytes.substr(test.position, test.n));
            continue;
        }
        size_t reports = 0;
        // Each report contains the word "corrupted" once, so counting the word counts the reports.
        // The second read after the fault must not add another.
        for (size_t at = log.find("corrupted"); at != std::string::npos; at = log.find("corrupted", at + 1))
            ++reports;
        EXPECT_EQ(reports, test.messages.size()) << "one report per fault:\n" << log;
        EXPECT_TRUE(cursor.IsPastEnd());
        EXPECT_EQ(target, std::string(test.n, '\0'));
        EXPECT_EQ(next, 0u) << "reads after the fault yield zeros";
        EXPECT_EQ(cursor.Position(), test.position) << "the cursor stays where it was";
    }
}

// Counts that do not fit a signed distance must not move the cursor backwards
// past its range check: each is one overrun report at the saturated end.
TEST(StreamReadCursor, HugeSkipsAreOverruns)
{
    const size_t position = 20;
    // The first count turns negative as a signed distance. The others overflow when added to
    // position 20: they would wrap to 0, 16 and 19, all of them inside the range and behind the
    // cursor.
    const size_t counts[] = { (size_t)PTRDIFF_MAX + 1, SIZE_MAX - position + 1, SIZE_MAX - 3, SIZE_MAX };
    for (size_t n : counts)
    {
        SCOPED_TRACE(n);
        std::string bytes = CountingBytes(64);
        TestMemoryBlocks blocks(bytes, 16);
        StreamReadCursor cursor;
        cursor.Begin(blocks.Reader(), 0, bytes.size());
        cursor.SkipBytes(position);
        ConsoleCapture console;
        cursor.SkipBytes(n);
        uint32_t next = 7;
        cursor.Read(next);
        std::string log = console.Finish();
        // Mirrors the saturation: only the first count can be added to 20 without overflow, and
        // the other three are reported as ending at SIZE_MAX.
        size_t end = n > SIZE_MAX - position ? SIZE_MAX : position + n;
        EXPECT_NE(log.find(OutOfBounds("none", end, ">", 64)), std::string::npos) << log;
        EXPECT_EQ(log.find("corrupted", log.find("corrupted") + 1), std::string::npos) << "one report:\n" << log;
        EXPECT_TRUE(cursor.IsPastEnd());
        EXPECT_EQ(cursor.Position(), position) << "the cursor stays where it was";
        EXPECT_EQ(next, 0u);
        // Nothing is left to read after the fault, although the position is still 20 of 64.
        EXPECT_EQ(cursor.RemainingBytes(), 0u);
    }
}

TEST(StreamReadCursor, SeekingBeforeTheRangeStartIsReported)
{
    TestMemoryBlocks blocks(CountingBytes(128), 16);
    StreamReadCursor cursor;
    // The range is 100 to 120. With blocks of 16, position 96 is the first byte of the block that
    // also holds 100, so the target is readable memory and only the range check can refuse it.
    cursor.Begin(blocks.Reader(), 100, 20);
    ConsoleCapture console;
    cursor.SeekTo(96);
    std::string log = console.Finish();
    EXPECT_NE(log.find(OutOfBounds("none", 96, "<", 100)), std::string::npos) << log;
    EXPECT_EQ(cursor.Position(), 100u);
}

TEST(StreamReadCursor, AlignsToTheNextMultipleOfFour)
{
    struct Case
    {
        size_t position;
        size_t aligned;
    };
    // Multiples of four stay put, and others move up, as 5 does to 8. From 13 and 15 the cursor
    // lands on 16, a block end, so the read that follows has to fetch the next block.
    const Case cases[] = { { 5, 8 }, { 8, 8 }, { 0, 0 }, { 13, 16 }, { 15, 16 }, { 17, 20 } };
    TestMemoryBlocks blocks(CountingBytes(64), 16);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.position);
        StreamReadCursor cursor;
        cursor.Begin(blocks.Reader(), 0, 64);
        cursor.SeekTo(test.position);
        cursor.AlignTo4();
        EXPECT_EQ(cursor.Position(), test.aligned);
        uint8_t value = 0;
        cursor.Read(value);
        // The byte at position p holds p + 1, which proves that the data pointer moved along with
        // the reported position.
        EXPECT_EQ(value, (uint8_t)(test.aligned + 1));
    }
}

TEST(StreamReadCursor, ResourceImageAddressesAreChecked)
{
    TemporaryFolder folder;
    folder.WriteFile("level0.res", "0123456789");
    ResourceImage image(folder / "level0.res", false);
    TestMemoryBlocks blocks(CountingBytes(16), 16);

    struct Case
    {
        const char* name;
        ResourceImageKind kind;
        size_t offset;
        size_t size;
        const char* bytes; // null when no address is given
        std::string message;
    };
    // The image holds 10 bytes. Offset 6 with size 4 ends exactly at 10 and is accepted; offset 8
    // with size 3 would end at 11 and is refused.
    const Case cases[] = {
        { "inside", kResourceImage, 2, 3, "234", "" },
        { "to the end", kResourceImage, 6, 4, "6789", "" },
        { "past the end", kResourceImage, 8, 3, nullptr, OutOfBounds((folder / "level0.res").c_str(), 11, ">", 10) },
        { "missing image", kGPUResourceImage, 0, 1, nullptr, "Resource image for 'none' couldn't be loaded!" },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        StreamReadCursor cursor;
        cursor.Begin(blocks.Reader(), 0, 16);
        // Only the slot used by kResourceImage is filled, so selecting kGPUResourceImage finds no
        // image.
        cursor.SetResourceImages(nullptr, &image, nullptr);
        cursor.SelectResourceImage(test.kind);
        ConsoleCapture console;
        const uint8_t* address = cursor.ResourceImageAddress(test.offset, test.size);
        std::string log = console.Finish();
        if (test.bytes != nullptr)
        {
            ASSERT_NE(address, nullptr);
            // The length is passed because the address points into image data that has no
            // terminating zero after the requested bytes.
            EXPECT_EQ(std::string((const char*)address, test.size), test.bytes);
            EXPECT_EQ(log, "");
        }
        else
        {
            EXPECT_EQ(address, nullptr);
            EXPECT_NE(log.find(test.message), std::string::npos) << log;
        }
    }
}

TEST(StreamWriteCursor, WritesLandInTheSameBytesWhereverBlocksEnd)
{
    // 3 + 4 + 1 + 4 bytes: the second word ends exactly at the first block's
    // end and goes through the slow path; alignment pads with zeros.
    TestBlockWriter writer(8);
    StreamWriteCursor cursor;
    cursor.Begin(writer);
    cursor.WriteBytes("abc", 3);
    uint32_t word = 0x04030201;
    // Takes bytes 3 to 6, which leaves a single free byte in the first block.
    cursor.Write(word);
    EXPECT_EQ(cursor.Position(), 7u);
    // Fills byte 7, the last of the first block, so the next word starts in a new block.
    cursor.WriteByte('z');
    EXPECT_EQ(cursor.Position(), 8u);
    cursor.Write(word);
    cursor.WriteByte('q');
    // The cursor stands at 13 after 'q', so three zeros bring it to 16.
    cursor.AlignTo4();
    // Runs from 16 to 36, which is two whole blocks and half of a third in a single call.
    cursor.WriteBytes("0123456789ABCDEFGHIJ", 20);
    EXPECT_TRUE(cursor.Finish());
    EXPECT_EQ(writer.HeldBlocks(), 0);
    // The literal contains zero bytes, so its length of 16 is given; without it the string would
    // end at the first padding byte.
    EXPECT_EQ(writer.Bytes(), std::string("abc\x01\x02\x03\x04z\x01\x02\x03\x04q\0\0\0", 16) + "0123456789ABCDEFGHIJ");
}

TEST(StreamWriteCursor, FourByteWriteEndingAtTheBlockEnd)
{
    TestBlockWriter writer(8);
    StreamWriteCursor cursor;
    cursor.Begin(writer);
    uint32_t first = 0x11111111, second = 0x22222222;
    cursor.Write(first);
    // Takes bytes 4 to 7 and so ends exactly where the block does. Nothing is written after it, so
    // Finish has to handle a cursor that stands at a block end.
    cursor.Write(second);
    EXPECT_TRUE(cursor.Finish());
    EXPECT_EQ(writer.Bytes(), Words({ 0x11111111, 0x22222222 }));
}
