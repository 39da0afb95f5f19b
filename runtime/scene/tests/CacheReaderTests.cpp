// Block readers: block lengths, the file cache's eviction with blocks in use,
// copies through blocks, and resource images.
#include "runtime/core/files/WholeFile.h"
#include "runtime/scene/tests/SerializeTestSupport.h"
#include "runtime/transfer/FileCacherRead.h"
#include "runtime/transfer/ResourceImage.h"

#include <gtest/gtest.h>

namespace
{
// The bytes run 3, 10, 17 and so on, modulo 256. As 7 is odd, any 256 neighbouring bytes differ,
// so a copy shifted by less than that cannot match.
std::string PatternBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (char)(i * 7 + 3);
    return bytes;
}

// The pointers are subtracted after the release but not read through, so the block need not stay
// cached.
size_t BlockLength(CacheReaderBase& reader, size_t index)
{
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    reader.AcquireBlock(index, &begin, &end);
    reader.ReleaseBlock(index);
    return (size_t)(end - begin);
}
}

TEST(FileCacherRead, BlocksAreFullExceptTheLast)
{
    TemporaryFolder folder;
    std::string bytes = PatternBytes(10000);
    folder.WriteFile("data", bytes);
    FileCacherRead reader(folder / "data", 7168, 2);
    EXPECT_EQ(reader.Length(), 10000u);
    EXPECT_EQ(BlockLength(reader, 0), 7168u);
    // The last block holds the rest: 10000 - 7168 = 2832 bytes.
    EXPECT_EQ(BlockLength(reader, 1), 2832u);
    // Block 2 would start at 14336, past the end, and comes back as an empty range.
    EXPECT_EQ(BlockLength(reader, 2), 0u);

    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    reader.AcquireBlock(1, &begin, &end);
    EXPECT_EQ(std::string((const char*)begin, 2832), bytes.substr(7168));
    reader.ReleaseBlock(1);
}

TEST(FileCacherRead, EvictsTheLeastRecentlyAcquiredIdleBlock)
{
    // Steps: "a<i>" acquires block i, "r<i>" releases it; the cache limit is 2.
    struct Case
    {
        const char* name;
        const char* steps;
        std::vector<size_t> cached;
    };
    // In the fourth case three held blocks exceed the limit, and releasing 0 makes it the one idle
    // block, so it goes. In the fifth, acquiring 0 again leaves 1 as the oldest when 2 arrives. In
    // the sixth, 0 is still held once after r0, so 1 goes instead.
    const Case cases[] = {
        { "idle blocks in turn", "a0 r0 a1 r1 a2 r2", { 1, 2 } },
        { "a block in use stays", "a0 a1 r1 a2 r2", { 0, 2 } },
        { "all in use grows past the limit", "a0 a1 a2", { 0, 1, 2 } },
        { "releasing then evicts it", "a0 a1 a2 r0", { 1, 2 } },
        { "reacquiring refreshes the stamp", "a0 r0 a1 r1 a0 r0 a2 r2", { 0, 2 } },
        { "two acquires need two releases", "a0 a0 r0 a1 r1 a2 r2", { 0, 2 } },
    };
    TemporaryFolder folder;
    // 64 bytes in blocks of 16 make four blocks, the range that the check for cached blocks walks.
    folder.WriteFile("data", PatternBytes(64));
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        FileCacherRead reader(folder / "data", 16, 2);
        // A step is a letter, one digit and a space. The last one has no space, so it advances by
        // 2 to land on the terminator, not beyond it.
        for (const char* step = test.steps; *step != '\0'; step += step[2] == '\0' ? 2 : 3)
        {
            size_t index = (size_t)(step[1] - '0');
            const uint8_t* begin = nullptr;
            const uint8_t* end = nullptr;
            if (step[0] == 'a')
                reader.AcquireBlock(index, &begin, &end);
            else
                reader.ReleaseBlock(index);
        }
        std::vector<size_t> cached;
        for (size_t i = 0; i < 4; ++i)
            if (reader.IsBlockCached(i))
                cached.push_back(i);
        EXPECT_EQ(cached, test.cached);
    }
}

TEST(FileCacherRead, MissingFileIsReportedAndReadsYieldNothing)
{
    TemporaryFolder folder;
    // Capturing starts before the reader is built, so that a message printed during construction
    // is caught too.
    ConsoleCapture console;
    FileCacherRead reader(folder / "missing", 16, 2);
    EXPECT_EQ(reader.Length(), 0u);
    std::string log = console.Finish();
    EXPECT_NE(log.find("Could not open file " + (folder / "missing") + " for read"), std::string::npos) << log;
}

TEST(FileCacherRead, DirectReadPastTheEndIsReportedAndZeroed)
{
    TemporaryFolder folder;
    folder.WriteFile("data", "abcdef");
    FileCacherRead reader(folder / "data", 16, 2);
    char buffer[8];
    // The filler shows that the zeros expected later were written by the read.
    memset(buffer, 'x', sizeof(buffer));
    ConsoleCapture console;
    // Six bytes from position 2 leave four, so a request for eight fails with "cdef" and four
    // zeros in the buffer.
    EXPECT_FALSE(reader.ReadAt(buffer, 2, 8));
    std::string log = console.Finish();
    EXPECT_NE(log.find("m_FileSize - position < size"), std::string::npos) << log;
    // The explicit length is needed because the literal contains zero bytes, which would otherwise
    // end the string early.
    EXPECT_EQ(std::string(buffer, 8), std::string("cdef\0\0\0\0", 8));
}

TEST(CacheReaderBase, ReadThroughBlocksCopiesFromEveryBlockItTouches)
{
    struct Case
    {
        size_t position;
        size_t n;
    };
    // With 250 bytes in blocks of 100, the cases touch all three blocks, exactly one full block,
    // the two sides of a boundary, the short last block up to its end, and no bytes at all.
    const Case cases[] = { { 90, 120 }, { 0, 100 }, { 99, 2 }, { 200, 50 }, { 5, 0 } };
    std::string bytes = PatternBytes(250);
    TestMemoryBlocks blocks(bytes, 100);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.position << "+" << test.n);
        std::string target(test.n, 'x');
        EXPECT_TRUE(CacheReaderBase::ReadThroughBlocks(blocks.Reader(), target.data(), test.position, test.n));
        EXPECT_EQ(target, bytes.substr(test.position, test.n));
    }
    // Past the end the copy fails and leaves zeros, not stale bytes.
    std::string target(20, 'x');
    EXPECT_FALSE(CacheReaderBase::ReadThroughBlocks(blocks.Reader(), target.data(), 240, 20));
    EXPECT_EQ(target, bytes.substr(240) + std::string(10, '\0'));
}

TEST(ResourceImage, LoadsWholeFilesOrKeepsThePathOnly)
{
    TemporaryFolder folder;
    folder.WriteFile("level0.resS", "streamed");
    folder.WriteFile("level0.res", "");
    folder.WriteFile("level0.resG", "gpu bytes");
    ConsoleCapture console;
    ResourceImage streamed(folder / "level0.resS", true);
    ResourceImage empty(folder / "level0.res", false);
    ResourceImage gpu(folder / "level0.resG", false);
    // Neither the path-only image nor the empty file counts as an error, so nothing may be
    // printed.
    EXPECT_EQ(console.Finish(), "");
    EXPECT_EQ(streamed.Data(), nullptr);
    EXPECT_EQ(std::string(streamed.Path().c_str()), folder / "level0.resS");
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(empty.Size(), 0u);
    ASSERT_EQ(gpu.Size(), 9u);
    EXPECT_EQ(std::string((const char*)gpu.Data(), gpu.Size()), "gpu bytes");
    EXPECT_STREQ(ResourceImageExtension(kStreamedResourceImage), "resS");
}

TEST(ResourceImage, ShortReadKeepsOnlyWhatWasRead)
{
    // Kernel attribute files claim a page but hold a few bytes: the read
    // comes up short exactly as a truncated companion file would.
    const char* path = "/sys/kernel/mm/transparent_hugepage/enabled";
    if (FileSizeOfPath(path) <= 0)
        GTEST_SKIP() << "no attribute file to read short";
    ConsoleCapture console;
    ResourceImage image(path, false);
    std::string log = console.Finish();
    EXPECT_NE(log.find("Resource image couldn't be loaded completely"), std::string::npos) << log;
    // Size() reports the bytes that were read, not the length the file claims.
    EXPECT_LT(image.Size(), (size_t)FileSizeOfPath(path));
    // Looks past Size() up to the claimed length, so the image must keep its full buffer after a
    // short read, with the unread tail zeroed.
    for (size_t i = image.Size(); i < (size_t)FileSizeOfPath(path); ++i)
        ASSERT_EQ(image.Data()[i], 0) << i;
}
