// Downloads written through to the bundle cache: the files land in the entry
// folder of the URL with their "__info", the cache counts what was written,
// and a stream whose cache fails at once goes on in memory.
#include "platform/ios/DeviceContainer.h"
#include "runtime/core/files/DirectoryUtility.h"
#include "runtime/core/log/Log.h"
#include "runtime/core/utility/PathUtility.h"
#include "runtime/serialize/BundleCache.h"
#include "runtime/serialize/FileStreamDiskCache.h"
#include "runtime/serialize/SharedBundleCache.h"
#include "runtime/serialize/tests/WebStreamTestSupport.h"
#include "testing/FileTestSupport.h"

#include <cstdarg>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace
{
std::mutex gConsoleMutex;
std::string gConsole;

int RecordConsole(int, const char* format, va_list arguments)
{
    char text[1024];
    vsnprintf(text, sizeof(text), format, arguments);
    std::lock_guard<std::mutex> lock(gConsoleMutex);
    gConsole += text;
    return 0; // taken: nothing printed
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string BigEndian(uint32_t value)
{
    return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A stored container whose directory is written by hand: entries may
// overlap or be listed out of data order.
std::string RawContainer(const std::vector<EntrySummary>& entries, uint32_t dataAreaSize)
{
    std::string area = BigEndian(uint32_t(entries.size()));
    for (const EntrySummary& entry : entries)
        area += entry.name + '\0' + BigEndian(entry.start) + BigEndian(entry.end - entry.start);
    area.resize(dataAreaSize, 'x');
    WebContainerWriter writer;
    writer.compressed = false;
    writer.levels.push_back(WebContainerWriter::Level{dataAreaSize, dataAreaSize});
    return writer.BuildHeader(dataAreaSize) + area;
}

class DiskCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DeviceContainer::SetRoot(m_Root.Path());
        DestroySharedBundleCache();
        Cache().WaitForScan();
        gConsole.clear();
        SetConsolePrintHook(RecordConsole);
    }
    void TearDown() override
    {
        SetConsolePrintHook(nullptr);
        DestroySharedBundleCache();
        DeviceContainer::SetRoot("");
    }

    static BundleCache& Cache() { return SharedBundleCacheInstance().Current(); }
    static std::string EntryFolder(const std::string& url, int version = 1)
    {
        return SharedBundleCacheInstance().EntryFolder(url, version).c_str();
    }
    static std::vector<std::string> TempFolders()
    {
        EnginePathSet entries;
        ListDirectoryEntries(BundleCache::PathInRoot(kBundleCacheTempName, false), entries);
        return std::vector<std::string>(entries.begin(), entries.end());
    }
    // The whole container through a web stream that caches under the URL.
    static HeldWebStream Download(const std::string& container, const std::string& url, int version = 1,
                                  size_t cut = std::string::npos)
    {
        WebStream* stream = new WebStream(url.c_str(), version, 0);
        stream->AddReference();
        stream->AddData(BytesOf(container), std::min(cut, container.size()), 1);
        stream->WaitAndUpdate();
        return HeldWebStream(stream);
    }

    TemporaryFolder m_Root;
};

TEST_F(DiskCacheTest, FilesBackToBackAcrossAChunkLandInTheEntryFolder)
{
    const std::string url = "http://user:secret@example.com/bundles/level1.pack?v=2";
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        // The first file ends inside the first 262144-byte chunk, the second
        // starts there and goes on into the next.
        WebContainerWriter writer;
        writer.compressed = compressed;
        writer.AddFile("CAB-first", WebContainerTestBytes(200000, 1));
        writer.AddFile("CAB-second", WebContainerTestBytes(100000, 2));
        writer.AddFile("CAB-empty", "");
        gConsole.clear();

        HeldWebStream stream = Download(writer.Build(), url);
        ASSERT_FALSE(stream->HasError()) << stream->GetError();
        EXPECT_TRUE(stream->IsDone());
        EXPECT_TRUE(stream->IsDiskCached());
        EXPECT_EQ(stream->GetFileStream()->GetKind(),
                  compressed ? FileStream::kCompressedDiskCache : FileStream::kUncompressedDiskCache);
        EXPECT_EQ(EntriesOf(*stream), ExpectedEntries(writer));

        const std::string folder = EntryFolder(url);
        for (const WebContainerWriter::File& file : writer.files)
            EXPECT_TRUE(ReadWhole(JoinPath(folder, file.name).c_str()) == file.bytes) << file.name;
        EXPECT_FALSE(IsExistingFile(JoinPath(folder, kBundleCacheLockName)));
        std::vector<std::string> names;
        ASSERT_TRUE(BundleCache::ReadInfoFile(folder, nullptr, &names));
        EXPECT_EQ(names, (std::vector<std::string>{"CAB-first", "CAB-second", "CAB-empty"}));
        // The files and the record count, the lock file does not; the
        // second pass replaces the first pass's entry.
        const int64_t infoSize = int64_t(ReadWhole(JoinPath(folder, kBundleCacheInfoName).c_str()).size());
        EXPECT_EQ(Cache().BytesUsed(), 300000 + infoSize);
        EXPECT_EQ(Cache().EntriesSnapshot().size(), 1u);
        EXPECT_TRUE(TempFolders().empty());
        EXPECT_EQ(gConsole, "http://example.com/bundles/level1.pack cached to " + folder + "\n");
    }
}

TEST_F(DiskCacheTest, ANewDownloadReplacesTheEntryAndAFailedOneDropsIt)
{
    const std::string url = "http://example.com/a/shared.pack";
    WebContainerWriter first;
    first.AddFile("CAB-old", "old bytes");
    ASSERT_FALSE(Download(first.Build(), url)->HasError());
    ASSERT_TRUE(IsExistingFile(JoinPath(EntryFolder(url), "CAB-old")));

    WebContainerWriter second;
    second.compressed = false;
    second.AddFile("CAB-new", WebContainerTestBytes(5000, 3));
    ASSERT_FALSE(Download(second.Build(), url)->HasError());
    EXPECT_FALSE(IsExistingFile(JoinPath(EntryFolder(url), "CAB-old")));
    EXPECT_TRUE(ReadWhole(JoinPath(EntryFolder(url), "CAB-new").c_str()) == second.files[0].bytes);

    // A download cut short fails: neither its download folder nor the
    // older entry of that name is left.
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "stored");
        WebContainerWriter third = TwoFileWriter(compressed, 150000, 150000);
        ASSERT_FALSE(Download(second.Build(), url)->HasError());
        const std::string container = third.Build();
        HeldWebStream stream = Download(container, url, 1, container.size() - 1000);
        EXPECT_TRUE(stream->HasError());
        EXPECT_EQ(stream->GetError(), "Bad file length.");
        stream.reset();
        EXPECT_FALSE(IsExistingDirectory(EntryFolder(url)));
        EXPECT_TRUE(TempFolders().empty());
    }
}

// What a crash can leave of an entry: files or a record cut short. None of it
// may pass for a cached bundle, which would then load without a CRC check.
TEST_F(DiskCacheTest, AnEntryLeftShortByACrashIsNotValid)
{
    const std::string url = "http://example.com/crash.pack";
    WebContainerWriter writer = TwoFileWriter(false, 3000, 2000);
    const std::string container = writer.Build();
    auto cut = [](const std::string& path, size_t bytes) {
        std::string text = ReadWhole(path);
        ASSERT_EQ(truncate(path.c_str(), off_t(text.size() - std::min(bytes, text.size()))), 0) << path;
    };
    auto replace = [](const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    };
    const std::string olderRecord = "-1\n1700000000\n2\nCAB-first\nCAB-second\n";
    struct Case
    {
        const char* name;
        std::function<void(const std::string& folder)> damage;
        bool valid;
    } cases[] = {
        {"whole", [](const std::string&) {}, true},
        {"a file one byte short", [&](const std::string& folder) { cut(folder + "/CAB-second", 1); }, false},
        {"a file left empty", [&](const std::string& folder) { cut(folder + "/CAB-first", 3000); }, false},
        {"a file one byte long",
         [&](const std::string& folder) { std::ofstream(folder + "/CAB-first", std::ios::app) << 'x'; }, false},
        {"the record without its last newline", [&](const std::string& folder) { cut(folder + "/__info", 1); }, false},
        {"the record cut inside its last line", [&](const std::string& folder) { cut(folder + "/__info", 3); }, false},
        {"the record cut between its sizes", [&](const std::string& folder) { cut(folder + "/__info", 5); }, false},
        {"the record left empty", [&](const std::string& folder) { replace(folder + "/__info", ""); }, false},
        // Records of older builds list no sizes: they still load.
        {"an older record", [&](const std::string& folder) { replace(folder + "/__info", olderRecord); }, true},
        {"an older record cut inside its last name",
         [&](const std::string& folder) { replace(folder + "/__info", olderRecord.substr(0, olderRecord.size() - 4)); },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(Download(container, url)->HasError());
        const std::string folder = EntryFolder(url);
        ASSERT_TRUE(SharedBundleCacheInstance().IsVersionCached(url, 1));
        c.damage(folder);
        EXPECT_EQ(SharedBundleCacheInstance().IsVersionCached(url, 1), c.valid);
        std::vector<std::string> names;
        EXPECT_EQ(SharedBundleCacheInstance().MarkEntryUsed(folder, names), c.valid);
        if (c.valid)
        {
            EXPECT_EQ(names, (std::vector<std::string>{"CAB-first", "CAB-second"}));
        }
    }
}

TEST_F(DiskCacheTest, AFullCacheFallsBackToMemory)
{
    const std::string url = "http://example.com/big.pack";
    Cache().SetMaximumSpace(1000);
    WebContainerWriter writer = TwoFileWriter(true, 5000, 3000);
    HeldWebStream stream = Download(writer.Build(), url);
    ASSERT_FALSE(stream->HasError()) << stream->GetError();
    EXPECT_FALSE(stream->IsDiskCached());
    EXPECT_EQ(stream->GetFileStream()->GetKind(), FileStream::kCompressedMemory);
    EXPECT_TRUE(DataAreaOf(*stream) == writer.BuildDataArea());
    EXPECT_FALSE(IsExistingDirectory(EntryFolder(url)));
    EXPECT_TRUE(TempFolders().empty());
    EXPECT_EQ(Cache().BytesUsed(), 0);
}

TEST_F(DiskCacheTest, DirectoriesThatWouldRewriteAFileAreRefused)
{
    const uint32_t area = 4000;
    const struct
    {
        const char* what;
        std::vector<EntrySummary> entries;
        const char* error;
    } cases[] = {
        {"in data order with a gap", {{"CAB-a", 100, 900}, {"CAB-b", 1000, 3000}}, ""},
        {"overlapping", {{"CAB-a", 100, 2000}, {"CAB-b", 1500, 3000}}, kCacheWriteError},
        {"out of data order", {{"CAB-b", 1000, 3000}, {"CAB-a", 100, 900}}, kCacheWriteError},
        {"the same name twice", {{"CAB-a", 100, 900}, {"CAB-a", 1000, 3000}}, kCacheWriteError},
        {"the record's name", {{"__info", 100, 900}}, kCacheWriteError},
        {"the lock's name", {{"__lock", 100, 900}}, kCacheWriteError},
        {"a path", {{"../x", 100, 900}}, "Invalid Qorta Web File (Can't read Directory)."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string container = RawContainer(c.entries, area);
        const std::string data = container.substr(container.size() - area);
        // Fed directly, in pieces: the error is the stream's and no file
        // of the download is written.
        {
            UncompressedFileStreamDiskCache fileStream("http://example.com/raw.pack", 1, area);
            for (size_t offset = 0; offset < data.size(); offset += 700)
                fileStream.Feed(BytesOf(data) + offset, std::min<size_t>(700, data.size() - offset));
            EXPECT_EQ(fileStream.GetError(), c.error);
            if (c.error[0] != '\0')
            {
                EnginePathSet written;
                ListDirectoryEntries(fileStream.Writer().TemporaryFolder(), written);
                EXPECT_EQ(written.size(), 1u); // "__lock" alone
                EXPECT_EQ(fileStream.Writer().BytesWritten(), 0u);
            }
        }
        EXPECT_TRUE(TempFolders().empty());
        // Through a web stream the refusal comes with the first bytes: the
        // download goes on in memory.
        if (c.error == std::string(kCacheWriteError))
        {
            HeldWebStream stream = Download(container, "http://example.com/raw.pack");
            EXPECT_FALSE(stream->HasError()) << stream->GetError();
            EXPECT_FALSE(stream->IsDiskCached());
            EXPECT_TRUE(DataAreaOf(*stream) == data);
        }
    }
}
// A download whose directory never reads gives its reserved room back when
// it fails, not when the stream object goes: other downloads need the room
// while a failed stream is still held.
TEST_F(DiskCacheTest, ADirectoryThatNeverReadsGivesTheReservedRoomBack)
{
    const uint32_t area = 4000;
    const struct
    {
        const char* what;
        std::vector<EntrySummary> entries;
        size_t fed;
    } cases[] = {
        // Finished before the rest of the directory came.
        {"cut inside the directory", {{"CAB-a", 100, 900}}, 6},
        // Every byte came and the directory still does not read.
        {"a directory that is refused", {{"../x", 100, 900}}, area},
    };
    const int64_t freeBefore = Cache().SpaceFree();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string container = RawContainer(c.entries, area);
        const std::string data = container.substr(container.size() - area);
        UncompressedFileStreamDiskCache fileStream("http://example.com/raw.pack", 1, area);
        fileStream.Feed(BytesOf(data), c.fed);
        fileStream.Finish();
        EXPECT_EQ(fileStream.GetError(), "Invalid Qorta Web File (Can't read Directory).");
        EXPECT_EQ(Cache().BytesReserved(), 0);
        EXPECT_EQ(Cache().SpaceFree(), freeBefore);
    }
}

TEST_F(DiskCacheTest, ADownloadInProgressKeepsItsFolderFromCleaning)
{
    WebContainerWriter writer = TwoFileWriter(false, 300000, 100000);
    const std::string container = writer.Build();
    WebStream* stream = new WebStream("http://example.com/slow.pack", 1, 0);
    stream->AddReference();
    HeldWebStream held(stream);
    // Two full blocks: the worker takes them and opens the download folder.
    stream->AddData(BytesOf(container), 2 * 131072, 0);
    while (stream->PayloadBytesReceived() == 0 && !stream->HasError())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(stream->HasError()) << stream->GetError();
    ASSERT_EQ(TempFolders().size(), 1u);
    const std::string folder = TempFolders()[0];
    EXPECT_TRUE(IsPathLockedRecursive(folder));
    // Setting the cache up again cleans "Temp" of abandoned downloads only.
    SharedBundleCacheInstance().SetupSharedCache();
    EXPECT_TRUE(IsExistingFile(JoinPath(folder, kBundleCacheLockName)));
    held.reset();
    EXPECT_TRUE(TempFolders().empty());
}
} // namespace
