// Web streams end to end: containers of both kinds decoded whole and in
// pieces, the errors of each stage, level progress, the block limit, the
// shared dictionary buffer, and every truncation and bit flip of a small
// container ending cleanly.
#include "runtime/core/tests/LogCapture.h"
#include "runtime/serialize/CompressedFileStream.h"
#include "runtime/serialize/DownloadBlockPool.h"
#include "runtime/serialize/LzmaBuffer.h"
#include "runtime/serialize/SerializeRegistrations.h"
#include "runtime/serialize/tests/WebStreamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

namespace
{
std::string Describe(bool compressed)
{
    return compressed ? "QortaWeb" : "QortaRaw";
}

bool LogHas(LogCapture& log, const std::string& text)
{
    for (const std::string& message : log.Messages())
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST(WebStreamTest, PieceSizesGiveTheSameDataAreaAndEntries)
{
    for (bool compressed : {true, false})
    {
        WebContainerWriter writer = TwoFileWriter(compressed);
        std::string container = writer.Build();
        std::string area = writer.BuildDataArea();
        struct Pieces
        {
            const char* name;
            std::vector<size_t> sizes;
        } cases[] = {
            {"whole", {}},
            {"13", FixedPieces(container.size(), 13)},
            {"131071", FixedPieces(container.size(), 131071)},
            {"131072", FixedPieces(container.size(), 131072)},
            {"131073", FixedPieces(container.size(), 131073)},
            {"random", RandomPieces(container.size(), 40000, 7)},
        };
        for (const Pieces& c : cases)
        {
            HeldWebStream stream = DecodeInPieces(container, c.sizes, WebContainerFilesCrc(writer));
            SCOPED_TRACE(Describe(compressed) + " " + c.name);
            EXPECT_FALSE(stream->HasError()) << stream->GetError();
            EXPECT_TRUE(stream->IsDone());
            EXPECT_TRUE(DataAreaOf(*stream) == area);
            EXPECT_EQ(EntriesOf(*stream), ExpectedEntries(writer));
            EXPECT_EQ(stream->GetProgress(), 1.0f);
            EXPECT_FALSE(stream->IsListed());
        }
    }
}

TEST(WebStreamTest, OneBytePiecesOfASmallContainer)
{
    for (bool compressed : {true, false})
    {
        WebContainerWriter writer = TwoFileWriter(compressed, 3000, 2000);
        writer.dictionarySize = 1 << 16;
        std::string container = writer.Build();
        HeldWebStream stream = DecodeInPieces(container, FixedPieces(container.size(), 1));
        EXPECT_FALSE(stream->HasError()) << stream->GetError();
        EXPECT_TRUE(DataAreaOf(*stream) == writer.BuildDataArea()) << Describe(compressed);
    }
}

TEST(WebStreamTest, EndMarkerOrNotAndFormatsAllDecode)
{
    for (bool endMarker : {false, true})
    {
        for (uint32_t format : {1u, 2u, 3u})
        {
            WebContainerWriter writer = TwoFileWriter(true, 20000, 5000);
            writer.endMarker = endMarker;
            writer.formatVersion = format;
            writer.headerPadding = 3;
            HeldWebStream stream = DecodeWhole(writer.Build());
            EXPECT_FALSE(stream->HasError()) << stream->GetError() << " marker " << endMarker << " format " << format;
            EXPECT_EQ(EntriesOf(*stream), ExpectedEntries(writer));
        }
    }
}

TEST(WebStreamTest, PayloadPackedByXzDecodesToTheSameBytes)
{
    WebContainerWriter writer = TwoFileWriter(true, 60000, 30000);
    std::string area = writer.BuildDataArea();
    std::string input = testing::TempDir() + "webstream-area.bin";
    {
        std::ofstream out(input, std::ios::binary);
        out.write(area.data(), std::streamsize(area.size()));
    }
    std::string command = "xz --format=lzma -c '" + input + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string packed;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        packed.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_GT(packed.size(), 13u);
    // xz leaves the size unknown; the container's framing states it.
    for (int i = 0; i < 8; ++i)
        packed[5 + i] = char(i < 4 ? (area.size() >> (8 * i)) & 0xFF : 0);
    std::string container = writer.BuildHeader(uint32_t(packed.size())) + packed;
    // The one default level of Build: the writer's header needs it here too.
    WebContainerWriter leveled = writer;
    leveled.levels = {{uint32_t(packed.size()), uint32_t(area.size())}};
    container = leveled.BuildHeader(uint32_t(packed.size())) + packed;
    HeldWebStream stream = DecodeInPieces(container, RandomPieces(container.size(), 9000, 3));
    EXPECT_FALSE(stream->HasError()) << stream->GetError();
    EXPECT_TRUE(DataAreaOf(*stream) == area);
}

TEST(WebStreamTest, LzmaHeaderAndDataErrors)
{
    WebContainerWriter writer = TwoFileWriter(true, 20000, 5000);
    std::string area = writer.BuildDataArea();
    std::string payload = writer.BuildLzmaPayload(area);
    WebContainerWriter leveled = writer;
    leveled.levels = {{1, 1}};
    auto container = [&](const std::string& body) { return leveled.BuildHeader(uint32_t(body.size())) + body; };

    std::string badProperties = payload;
    badProperties.replace(0, 5, "props");
    // A stated 4 GB data area needing a 4 GB dictionary.
    std::string huge = payload;
    huge.replace(1, 8, "\xff\xff\xff\xff\xf0\xff\xff\xff");
    std::string corrupt = payload;
    for (size_t i = 40; i < corrupt.size(); i += 97)
        corrupt[i] = char(corrupt[i] ^ 0x5A);
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"12-byte payload", container(payload.substr(0, 12)),
         "Invalid Qorta Web File (LZMA header to short, got 12, needed 13)."},
        {"bad properties", container(badProperties),
         "Invalid Qorta Web File (Couldn't Decode LZMA Header, Error 8, props: 70726f7073)"},
        {"corrupt data", container(corrupt), "Invalid Qorta Web File (Decompression Failure)."},
        {"4 GB dictionary and data area", container(huge),
         "Invalid Qorta Web File (Couldn't Decode LZMA Header, Error 6, props: 5dffffffff)"},
        {"short payload", container(payload.substr(0, payload.size() / 2)), "Bad file length."},
    };
    for (const Case& c : cases)
    {
        HeldWebStream stream = DecodeWhole(c.bytes);
        EXPECT_TRUE(stream->HasError()) << c.name;
        EXPECT_TRUE(stream->IsDone()) << c.name;
        EXPECT_EQ(stream->GetError(), c.error) << c.name;
    }
}

TEST(WebStreamTest, HeaderErrors)
{
    WebContainerWriter bigHeader = TwoFileWriter(true, 2000, 1000);
    bigHeader.headerPadding = 140000;
    WebContainerWriter rawFormat1 = TwoFileWriter(false, 2000, 1000);
    rawFormat1.formatVersion = 1;
    struct Case
    {
        const char* name;
        std::string bytes;
        bool complete;
    } cases[] = {
        {"header over one block, download running", bigHeader.Build(), false},
        {"raw container whose file size is below its header", rawFormat1.Build(), true},
    };
    for (const Case& c : cases)
    {
        HeldWebStream stream = NewHeldWebStream();
        stream->AddData(BytesOf(c.bytes), c.bytes.size(), c.complete ? 1 : 0);
        // The first full block is parsed while the download runs; a container
        // wrongly taken whole ends its processing instead.
        while (!stream->HasError() && !stream->IsProcessingFinished())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(stream->GetError(), "Invalid Qorta Web File (Can't parse header).") << c.name;
        EXPECT_EQ(stream->GetFileStream(), nullptr) << c.name;
    }
}

TEST(WebStreamTest, AWholeContainerWithABigHeaderParsesFromItsOnlyBlock)
{
    WebContainerWriter writer = TwoFileWriter(true, 2000, 1000);
    writer.headerPadding = 100000;
    std::string container = writer.Build();
    ASSERT_LT(container.size(), 131072u);
    HeldWebStream stream = DecodeWhole(container);
    EXPECT_FALSE(stream->HasError()) << stream->GetError();
}

TEST(WebStreamTest, RawContainerWithTrailingBytesEndsWithBadLength)
{
    LogCapture log;
    WebContainerWriter writer = TwoFileWriter(false, 2000, 1000);
    std::string container = writer.Build() + "extra";
    HeldWebStream stream = DecodeWhole(container);
    EXPECT_EQ(stream->GetError(), "Bad file length.");
    uint32_t total = uint32_t(writer.BuildDataArea().size());
    EXPECT_TRUE(LogHas(log, "Processing more than expected, " + std::to_string(total + 5) + " < " +
                                std::to_string(total)));
}

TEST(WebStreamTest, FinalPartialBlockAndShortContainers)
{
    for (bool compressed : {true, false})
    {
        WebContainerWriter writer = TwoFileWriter(compressed, 500, 300);
        std::string container = writer.Build();
        ASSERT_LT(container.size(), 131072u);
        HeldWebStream whole = DecodeWhole(container);
        EXPECT_FALSE(whole->HasError()) << whole->GetError();
        EXPECT_EQ(EntriesOf(*whole), ExpectedEntries(writer));

        HeldWebStream shortOne = DecodeWhole(container.substr(0, container.size() - 10));
        EXPECT_EQ(shortOne->GetError(), "Bad file length.") << Describe(compressed);
    }
}

TEST(WebStreamTest, CrcMismatchAndNoCheck)
{
    WebContainerWriter writer = TwoFileWriter(true, 5000, 3000);
    std::string container = writer.Build();
    uint32_t crc = WebContainerFilesCrc(writer);
    HeldWebStream wrong = DecodeWhole(container, crc ^ 1);
    char expected[200];
    snprintf(expected, sizeof(expected),
             "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle", crc ^ 1, crc);
    EXPECT_EQ(wrong->GetError(), expected);
    HeldWebStream none = DecodeWhole(container, 0);
    EXPECT_FALSE(none->HasError());
    EXPECT_TRUE(none->IsDone());
}

TEST(WebStreamTest, FilesAppearOnlyOnceCompleteWhileStreaming)
{
    WebContainerWriter writer;
    writer.compressed = false;
    writer.AddFile("small", WebContainerTestBytes(1000, 5));
    writer.AddFile("large", WebContainerTestBytes(400000, 6));
    std::string area = writer.BuildDataArea();
    writer.levels = {{2000, 1200}, {uint32_t(area.size()), uint32_t(area.size())}};
    writer.levelsBeforeStreaming = 1;
    std::string container = writer.Build();

    HeldWebStream stream = NewHeldWebStream();
    // Two full blocks: the first file and part of the second.
    stream->AddData(BytesOf(container), 2 * 131072, 0);
    while (stream->LevelsComplete() == 0 && !stream->HasError())
    {
        stream->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(stream->HasError()) << stream->GetError();
    EXPECT_EQ(stream->LevelsComplete(), 1);
    EXPECT_TRUE(stream->IsReady());
    ASSERT_EQ(EntriesOf(*stream).size(), 1u);
    EXPECT_EQ(EntriesOf(*stream)[0].name, "small");
    EXPECT_EQ(stream->GetProgressForLevel(0), 1.0f);
    EXPECT_TRUE(stream->IsListed());

    stream->AddData(BytesOf(container) + 2 * 131072, container.size() - 2 * 131072, 1);
    stream->WaitAndUpdate();
    EXPECT_EQ(EntriesOf(*stream), ExpectedEntries(writer));
    EXPECT_EQ(stream->LevelsComplete(), 2);
    EXPECT_FALSE(stream->IsListed());
}

TEST(WebStreamTest, LevelProgress)
{
    WebContainerWriter writer = TwoFileWriter(false, 2000, 1000);
    uint32_t areaSize = uint32_t(writer.BuildDataArea().size());
    writer.levels = {{1000, areaSize + 1}, {10, areaSize + 2}};
    writer.levelsBeforeStreaming = 1;
    HeldWebStream stream = NewHeldWebStream();
    std::string container = writer.Build();
    stream->AddData(BytesOf(container), 600, 0);
    EXPECT_EQ(stream->GetProgress(), 0.0f); // header not parsed yet
    stream->AddData(BytesOf(container) + 600, container.size() - 600, 1);
    stream->WaitAndUpdate();
    // Both levels need more than the data area: neither completes.
    EXPECT_EQ(stream->LevelsComplete(), 0);
    LogCapture log;
    struct Case
    {
        int level;
        float expected;
    } cases[] = {
        {0, std::min(1.0f, float(stream->PayloadBytesReceived()) / 1000.0f)},
        {1, 1.0f}, // received beyond the compressed end
        {-1, 0.0f},
        {2, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stream->GetProgressForLevel(c.level), c.expected) << c.level;
    EXPECT_EQ(log.Messages().size(), 2u);
    EXPECT_TRUE(LogHas(log, "GetProgressForLevel level index is out of range"));
}

TEST(WebStreamTest, ALevelTableThatEndsPastTheDataAreaFailsTheStream)
{
    for (bool compressed : {true, false})
    {
        WebContainerWriter writer = TwoFileWriter(compressed, 2000, 1000);
        const uint32_t area = uint32_t(writer.BuildDataArea().size());
        struct Case
        {
            const char* name;
            std::vector<WebContainerWriter::Level> levels;
            uint32_t levelsBefore;
            bool fails;
        } cases[] = {
            {"one level ending with the data area", {{10, area}}, 1, false},
            {"one level one byte past it", {{10, area + 1}}, 1, true},
            {"the last level past it", {{10, 100}, {20, area + 5000}}, 1, true},
            {"none required, the only level past it", {{10, area + 1}}, 0, true},
            {"an early level past it, the last inside", {{10, 0xFFFFFFF0u}, {20, area}}, 2, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(Describe(compressed) + " " + c.name);
            writer.levels = c.levels;
            writer.levelsBeforeStreaming = c.levelsBefore;
            const std::string container = writer.Build();
            for (const std::vector<size_t>& pieces : {std::vector<size_t>{}, FixedPieces(container.size(), 61)})
            {
                HeldWebStream stream = DecodeInPieces(container, pieces);
                EXPECT_TRUE(stream->IsDone());
                EXPECT_EQ(stream->GetError(), c.fails ? "Invalid Qorta Web File (Can't parse header)." : "");
            }
        }
    }
}

TEST(WebStreamTest, NoLevelRequiredMeansFullProgressOnceTheHeaderIsParsed)
{
    WebContainerWriter writer = TwoFileWriter(true, 2000, 1000);
    writer.levelsBeforeStreaming = 0;
    LogCapture log;
    HeldWebStream stream = DecodeWhole(writer.Build());
    EXPECT_EQ(stream->GetProgress(), 1.0f);
    EXPECT_TRUE(log.Messages().empty());
}

TEST(WebStreamTest, AtMostNineBlocksInFlight)
{
    WebContainerWriter writer;
    writer.compressed = false;
    writer.AddFile("big", WebContainerTestBytes(5 << 20, 9));
    std::string container = writer.Build();
    HeldWebStream stream = NewHeldWebStream();
    stream->AddData(BytesOf(container), container.size(), 1);
    stream->WaitAndUpdate();
    EXPECT_FALSE(stream->HasError()) << stream->GetError();
    // Forty blocks are fed at once: the feed runs ahead of the worker, but
    // never past the limit.
    EXPECT_LE(stream->MostBlocksInFlight(), kMaxDownloadBlocksInFlight);
    EXPECT_GE(stream->MostBlocksInFlight(), 2);
    EXPECT_EQ(stream->BlocksInFlight(), 0);
    EXPECT_LE(DownloadBlockPool::PooledCount(), kMaxPooledDownloadBlocks);
}

TEST(WebStreamTest, TwoStreamsWithEightMegabyteDictionariesShareOneBuffer)
{
    WebContainerWriter writer = TwoFileWriter(true, 1000000, 500000);
    std::string container = writer.Build();
    ASSERT_GT(container.size(), 3u * 131072);
    HeldWebStream first = NewHeldWebStream();
    HeldWebStream second = NewHeldWebStream();
    // Header and LZMA header of both, but not the end: both decoders live.
    first->AddData(BytesOf(container), 2 * 131072, 0);
    while (first->PayloadBytesReceived() == 0 && !first->HasError())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(first->HasError()) << first->GetError();
    EXPECT_TRUE(LzmaSharedBufferInUse());
    second->AddData(BytesOf(container), container.size(), 1);
    second->WaitAndUpdate();
    EXPECT_FALSE(second->HasError()) << second->GetError();
    EXPECT_TRUE(LzmaSharedBufferInUse()); // still the first stream's
    first->AddData(BytesOf(container) + 2 * 131072, container.size() - 2 * 131072, 1);
    first->WaitAndUpdate();
    EXPECT_FALSE(first->HasError()) << first->GetError();
    EXPECT_FALSE(LzmaSharedBufferInUse());
    EXPECT_TRUE(DataAreaOf(*first) == DataAreaOf(*second));
}

TEST(WebStreamTest, ABlockThatCannotBeAllocatedFailsTheStream)
{
    static int allowed;
    for (bool compressed : {true, false})
    {
        allowed = 1;
        SetFileStreamBlockAllocator([](size_t size) -> void* {
            return allowed-- > 0 ? LabelAllocAligned(size, 16, kMemFile, 0, __FILE__, __LINE__) : nullptr;
        });
        LogCapture log;
        HeldWebStream stream = DecodeWhole(TwoFileWriter(compressed).Build());
        SetFileStreamBlockAllocator(nullptr);
        EXPECT_EQ(stream->GetError(), kFileStreamBlockAllocationError) << Describe(compressed);
        EXPECT_EQ(stream->GetFileStream()->ProcessedSize(), 0u);
        bool printed = false;
        for (const CapturedConsoleLine& line : log.Lines())
            printed |= line.text == "Could not allocate small decompress buffer block (size 102400)\n";
        EXPECT_TRUE(printed);
    }
}

TEST(WebStreamTest, EveryTruncationAndBitFlipEndsCleanly)
{
    LogCapture quiet;
    for (bool compressed : {true, false})
    {
        WebContainerWriter writer;
        writer.compressed = compressed;
        writer.dictionarySize = 1 << 12;
        writer.AddFile("a", "first file");
        writer.AddFile("b", "the second", 3);
        std::string container = writer.Build();
        for (size_t length = 0; length < container.size(); ++length)
        {
            HeldWebStream stream = DecodeWhole(container.substr(0, length));
            EXPECT_TRUE(stream->HasError() || length == 0) << length;
            EXPECT_TRUE(stream->IsDone()) << Describe(compressed) << " cut at " << length;
        }
        for (size_t bit = 0; bit < container.size() * 8; ++bit)
        {
            std::string flipped = container;
            flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
            HeldWebStream stream = DecodeWhole(flipped);
            stream->GetProgress();
            // Whatever the damage, a waiting download learns the end: done,
            // or failed (which counts as done).
            EXPECT_TRUE(stream->IsDone()) << Describe(compressed) << " bit " << bit << ": " << stream->GetError();
        }
    }
}

TEST(WebStreamTest, AProducerAtTheBlockLimitGivesUpWhenTheStreamFails)
{
    WebContainerWriter writer;
    writer.compressed = false;
    writer.formatVersion = 1; // a stored container needs its file size: refused
    writer.AddFile("big", WebContainerTestBytes(4 << 20, 4));
    std::string container = writer.Build();
    HeldWebStream stream = NewHeldWebStream();
    stream->AddData(BytesOf(container), container.size(), 0); // returns only if it gave up
    EXPECT_EQ(stream->GetError(), "Invalid Qorta Web File (Can't parse header).");
}

TEST(WebStreamTest, AStatedDictionaryLargerThanTheDataAreaStillDecodes)
{
    WebContainerWriter writer = TwoFileWriter(true, 20000, 5000);
    writer.dictionarySize = 1 << 16;
    std::string container = writer.Build();
    WebStreamHeader header;
    ASSERT_EQ(ParseWebStreamHeader(header, BytesOf(container), BytesOf(container) + container.size()), 0);
    for (int i = 1; i <= 4; ++i)
        container[header.headerSize + i] = char(0xFF);
    HeldWebStream stream = DecodeWhole(container);
    EXPECT_FALSE(stream->HasError()) << stream->GetError();
    EXPECT_TRUE(DataAreaOf(*stream) == writer.BuildDataArea());
}

TEST(WebStreamTest, ThePlayerLoopSlotUpdatesTheListedStreams)
{
    ASSERT_EQ(Registered<WebStreamSlots>().UpdateAllWebStreams, &UpdateAllWebStreams);
    WebContainerWriter writer = TwoFileWriter(false, 2000, 1000);
    std::string container = writer.Build();
    HeldWebStream stream = NewHeldWebStream();
    stream->AddData(BytesOf(container), container.size(), 1);
    while (!stream->IsProcessingFinished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(stream->IsReady());
    Registered<WebStreamSlots>().UpdateAllWebStreams();
    EXPECT_TRUE(stream->IsReady());
    EXPECT_FALSE(stream->IsListed());
}
