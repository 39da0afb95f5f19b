/*
 * Tests File, the whole-file helpers and the base directory on real paths: files in a temporary
 * folder, a pipe reached through /proc/self/fd, and /dev/full. A File is opened with a permission
 * kind and flags, then read or written either at an offset or sequentially. Both ways share one
 * tracked position, which the read and write tests check step by step. Where log output is
 * captured, Finish is called before the expectations that follow, because gtest's own failure
 * messages would otherwise be swallowed by the capture.
 */
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/files/File.h"
#include "runtime/core/files/WholeFile.h"
#include "testing/FileTestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>

class FileTest : public testing::Test
{
protected:
    TemporaryFolder m_Folder;
};

TEST_F(FileTest, OpenFailureIsLoggedUnlessQuiet)
{
    struct Case { int flags; bool logged; };
    // Only the silent flag decides about logging. Retrying alone still logs once it has given up,
    // and the two flags can be combined.
    const Case cases[] = { { 0, true }, { kSilentReturnOnOpenFail, false }, { kRetryOnOpenFail, true },
                           { kSilentReturnOnOpenFail | kRetryOnOpenFail, false } };
    // The folder "never" is missing as well, so no number of retries can make this open succeed.
    std::string missing = m_Folder / "never/there";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        File file;
        ConsoleCapture console;
        bool opened = file.Open(missing, kReadPermission, c.flags);
        std::string printed = console.Finish();
        EXPECT_FALSE(opened);
        EXPECT_EQ(printed.find("Failed to open file at path: " + missing) != std::string::npos, c.logged) << printed;
        EXPECT_FALSE(file.IsOpen());
        // Closing a file that never opened counts as success.
        EXPECT_TRUE(file.Close());
    }
}

TEST_F(FileTest, RetryingOpenWaitsForAFileThatAppears)
{
    std::string late = m_Folder / "late";
    File once;
    // Shows that the file is absent at first, so the later success must come from retrying.
    EXPECT_FALSE(once.Open(late, kReadPermission, kSilentReturnOnOpenFail));

    // The retries span 0.8 s; the file shows up well inside that window.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        m_Folder.WriteFile("late", "x");
    });
    File retrying;
    // An EXPECT and not an ASSERT: leaving the test here would destroy a thread that has not been
    // joined, which terminates the program.
    EXPECT_TRUE(retrying.Open(late, kReadPermission, kRetryOnOpenFail));
    writer.join();
    EXPECT_EQ(retrying.GetPosition(), 0);
    EXPECT_TRUE(retrying.Close());
    // Close also forgets the path, so the object holds nothing of the earlier file.
    EXPECT_TRUE(retrying.GetPath().empty());
}

TEST_F(FileTest, UnknownOpenKindFails)
{
    m_Folder.WriteFile("f", "abc");
    File file;
    // The file exists, so it is the kind alone, above or below the known ones, that makes the open
    // fail.
    EXPECT_FALSE(file.Open(m_Folder / "f", 4, kSilentReturnOnOpenFail));
    EXPECT_FALSE(file.Open(m_Folder / "f", -1, kSilentReturnOnOpenFail));
}

TEST_F(FileTest, ReadsTrackThePosition)
{
    m_Folder.WriteFile("data", std::string(120, 'a'));
    File file;
    ASSERT_TRUE(file.Open(m_Folder / "data", kReadPermission, 0));
    char buffer[200];

    struct Step { int offset; int length; int read; int position; };   // offset -1: sequential
    // The steps build on each other, so their order matters. Reading at 90 in a file of 120 bytes
    // returns 30 and leaves the position at 120; reading 20 at 10 moves it back to 30; the
    // sequential 5 give 35, where the last step reads without having to move.
    const Step steps[] = {
        { 90, 100, 30, 120 },   // a read past the end returns what is there
        { -1, 10, 0, 120 },     // end of file is not an error
        { 10, 20, 20, 30 },
        { -1, 5, 5, 35 },
        { 35, 5, 5, 40 },
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << "offset " << s.offset << " length " << s.length);
        int read = s.offset < 0 ? file.ReadNext(buffer, s.length) : file.Read(s.offset, buffer, s.length);
        EXPECT_EQ(read, s.read);
        EXPECT_EQ(file.GetPosition(), s.position);
    }
    EXPECT_TRUE(file.Close());
}

TEST_F(FileTest, PositionedReadAtTheCurrentPositionDoesNotSeek)
{
    // A pipe cannot seek: reads at the current position work, others fail.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "hello world", 11), 11);
    // With the write end closed, a read that asks for more than the 11 bytes meets end of file
    // instead of blocking.
    close(ends[1]);

    File file;
    // File takes a path and not a descriptor, so the pipe is opened by way of its entry in /proc.
    // That gives File a descriptor of its own, and the test still closes ends[0] itself.
    ASSERT_TRUE(file.Open("/proc/self/fd/" + std::to_string(ends[0]), kReadPermission, 0));
    char buffer[16] = {};
    EXPECT_EQ(file.Read(0, buffer, 5), 5);
    // The first read left the position at 5, equal to this offset, so no seek is needed.
    EXPECT_EQ(file.Read(5, buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), " world");
    // The position is now 11, so offset 2 needs a seek, which a pipe refuses.
    EXPECT_EQ(file.Read(2, buffer, 1), 0);
    EXPECT_EQ(file.GetPosition(), -1) << "a failed seek leaves the position unknown";
    // Offset -1 equals the stored "unknown" value. A bare comparison of offset and position would
    // skip the seek and read on.
    EXPECT_EQ(file.Read(-1, buffer, 1), 0) << "the unknown position is never taken as an offset";
    file.Close();
    close(ends[0]);
}

TEST_F(FileTest, WritesTrackThePositionAndAppendStartsAtTheEnd)
{
    m_Folder.WriteFile("data", "0123456789");
    File file;
    ASSERT_TRUE(file.Open(m_Folder / "data", kReadWritePermission, 0));
    // Opening for reading and writing keeps the old bytes. "xy" at 4 gives "0123xy6789" and
    // position 6, and "z" then replaces the 6 and moves on to 7.
    EXPECT_TRUE(file.WriteAt(4, "xy", 2));
    EXPECT_EQ(file.GetPosition(), 6);
    EXPECT_TRUE(file.Write("z", 1));
    EXPECT_EQ(file.GetPosition(), 7);
    EXPECT_TRUE(file.Close());

    ASSERT_TRUE(file.Open(m_Folder / "data", kAppendPermission, 0));
    // The position starts at the file's size and not at 0, so it is already right before the first
    // append.
    EXPECT_EQ(file.GetPosition(), 10);
    EXPECT_TRUE(file.Write("!", 1));
    EXPECT_TRUE(file.Close());

    EngineString contents;
    ASSERT_TRUE(ReadWholeFileToString(m_Folder / "data", contents));
    EXPECT_EQ(std::string(contents), "0123xyz789!");
}

TEST_F(FileTest, ReadingAWriteOnlyFileFailsAndKeepsThePosition)
{
    File file;
    // The file does not exist yet; opening it for writing creates it.
    ASSERT_TRUE(file.Open(m_Folder / "w", kWritePermission, 0));
    ASSERT_TRUE(file.Write("abc", 3));
    char buffer[4];
    // A failed read returns 0, as end of file does, and leaves the position at 3 where the write
    // had put it.
    EXPECT_EQ(file.ReadNext(buffer, 3), 0);
    EXPECT_EQ(file.GetPosition(), 3);
    EXPECT_TRUE(file.Close());
}

TEST_F(FileTest, UnopenedFileLogsAndFails)
{
    File file;
    char buffer[4];
    ConsoleCapture console;
    int readNext = file.ReadNext(buffer, 4);
    int read = file.Read(0, buffer, 4);
    bool written = file.Write("a", 1);
    bool writtenAt = file.WriteAt(0, "a", 1);
    std::string printed = console.Finish();
    EXPECT_EQ(readNext, 0);
    EXPECT_EQ(read, 0);
    EXPECT_FALSE(written);
    EXPECT_FALSE(writtenAt);
    EXPECT_NE(printed.find("Reading failed because the file was not opened"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Writing failed because the file was not opened"), std::string::npos) << printed;
}

TEST_F(FileTest, WriteThatFailsOnAFullDiskReportsFailure)
{
    // /dev/full takes buffered writes and fails when they are flushed: small
    // writes fail only at the close, large ones already at the write.
    struct Case { size_t length; };
    // 16 bytes stay in the stream's buffer until the close; 1 << 20 is 1048576 bytes, more than
    // the buffer takes. Both routes must end in a false result and the message about closing.
    const Case cases[] = { { 16 }, { 1 << 20 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        std::string data(c.length, 'd');
        ConsoleCapture console;
        bool written = WriteBufferToFile("/dev/full", data.data(), data.size());
        std::string printed = console.Finish();
        EXPECT_FALSE(written);
        EXPECT_NE(printed.find("Closing file /dev/full"), std::string::npos) << printed;
    }

    // A flush of every stream made elsewhere meets the full disk first; the
    // close must still report it.
    File file;
    ASSERT_TRUE(file.Open("/dev/full", kWritePermission, 0));
    EXPECT_TRUE(file.Write("abc", 3)) << "buffered";
    // The failed flush happens outside File, and the stream may have nothing left to write at the
    // close. The earlier error has to be remembered for Close to return false.
    fflush(nullptr);
    ConsoleCapture console;
    bool closed = file.Close();
    console.Finish();
    EXPECT_FALSE(closed);
    // Even a close that fails leaves the object closed.
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, WholeFileHelpers)
{
    // The length is given because the text has a zero byte in the middle; without it the string
    // would stop after "whole".
    const std::string text("whole\0file", 10);
    ASSERT_TRUE(WriteBufferToFile(m_Folder / "w", text.data(), text.size()));
    EXPECT_EQ(FileSizeOfPath(m_Folder / "w"), 10);

    // The old contents must be replaced, not appended to.
    EngineString contents("stale");
    ASSERT_TRUE(ReadWholeFileToString(m_Folder / "w", contents));
    EXPECT_EQ(std::string(contents), text);

    char buffer[10];
    // Asking for less than the whole file is allowed; only asking for more than it holds fails.
    EXPECT_TRUE(ReadFileToBuffer(m_Folder / "w", buffer, 5));
    EXPECT_EQ(std::string(buffer, 5), "whole");
    EXPECT_FALSE(ReadFileToBuffer(m_Folder / "w", buffer, 11)) << "the file is shorter";

    struct Case { std::string path; const char* what; };
    // Linux lets a directory be opened for reading and refuses only the read itself, so this case
    // reaches further than the missing file does.
    const Case failing[] = { { m_Folder / "missing", "missing file" }, { m_Folder.Path(), "a directory" } };
    for (const Case& c : failing)
    {
        SCOPED_TRACE(c.what);
        EngineString out;
        EXPECT_FALSE(ReadWholeFileToString(c.path, out));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(ReadFileToBuffer(c.path, buffer, 1));
        // Failure is reported as size 0, so the result alone cannot tell a missing file from an
        // empty one.
        EXPECT_EQ(FileSizeOfPath(c.path), 0);
    }
    ConsoleCapture console;
    // Parent folders are not created for the caller.
    bool written = WriteBufferToFile(m_Folder / "no/folder/f", "x", 1);
    console.Finish();
    EXPECT_FALSE(written);
}

TEST(BaseDirectory, RelativePathsAreTakenAgainstIt)
{
    struct Case { const char* base; const char* path; const char* absolute; };
    // A slash is added only if the base lacks one, an empty path gives the base itself, an
    // absolute path ignores the base, and an empty base leaves the path as it is.
    const Case cases[] = {
        { "/base/Data", "mainData", "/base/Data/mainData" },
        { "/base/Data/", "mainData", "/base/Data/mainData" },
        { "/base/Data", "", "/base/Data" },
        { "/base/Data", "/abs/file", "/abs/file" },
        { "", "relative", "relative" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.base) + " + " + c.path);
        SetBaseDirectory(c.base);
        // The base is handed back exactly as set, with any trailing slash.
        EXPECT_EQ(std::string(BaseDirectory()), c.base);
        EXPECT_EQ(std::string(MakeAbsolutePath(c.path)), c.absolute);
    }
    ClearBaseDirectory();
    EXPECT_TRUE(BaseDirectory().empty());
}

TEST_F(FileTest, RelativeOpenUsesTheBaseDirectory)
{
    m_Folder.WriteFile("mainData", "m");
    SetBaseDirectory(m_Folder.Path());
    File file;
    EXPECT_TRUE(file.Open("mainData", kReadPermission, 0));
    // GetPath returns the path as the caller passed it, not the absolute one used to open the
    // file.
    EXPECT_EQ(std::string(file.GetPath()), "mainData");
    file.Close();
    ClearBaseDirectory();
}
