// The container header and directory parsers, the checksums and the URL
// helper: tables of byte strings with the result beside them.
#include "runtime/serialize/FileStream.h"
#include "runtime/serialize/StreamHashes.h"
#include "runtime/serialize/UrlUserInfo.h"
#include "runtime/serialize/WebStreamHeader.h"
#include "testing/WebContainerWriter.h"

#include <gtest/gtest.h>

namespace
{
std::string Word(uint32_t value)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char(value >> shift);
    return out;
}

std::string Header(const WebContainerWriter& writer, uint32_t payloadSize = 100)
{
    return writer.BuildHeader(payloadSize);
}

int Parse(const std::string& bytes, WebStreamHeader* out = nullptr)
{
    WebStreamHeader header;
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(bytes.data());
    int result = ParseWebStreamHeader(header, begin, begin + bytes.size());
    if (out != nullptr)
        *out = header;
    return result;
}

WebContainerWriter LevelWriter(uint32_t format, uint32_t before, uint32_t count)
{
    WebContainerWriter writer;
    writer.formatVersion = format;
    writer.levelsBeforeStreaming = before;
    for (uint32_t i = 0; i < count; ++i)
        writer.levels.push_back({100 * (i + 1), 1000 * (i + 1)});
    return writer;
}

// A file stream whose directory is read from given bytes.
class DirectoryStream : public UncompressedFileStream
{
public:
    explicit DirectoryStream(uint32_t total) : UncompressedFileStream(total) {}
    void AddFile(const std::string& name, uint32_t start, uint32_t end) override
    {
        added.push_back(name + "@" + std::to_string(start) + "-" + std::to_string(end));
    }
    std::vector<std::string> added;
};
} // namespace

TEST(WebStreamHeaderTest, ResultsForEachKindOfHeader)
{
    WebContainerWriter raw1 = LevelWriter(1, 1, 2);
    raw1.compressed = false;
    std::string full = Header(LevelWriter(3, 1, 1));
    struct Case
    {
        const char* name;
        std::string bytes;
        int expected;
    } cases[] = {
        {"signature without its NUL", "QortaWeb", 1},
        {"other signature", std::string("QortaZip\0", 9) + full.substr(9), 2},
        {"signature prefix", std::string("Qorta\0", 6), 2},
        {"format 1 raw", Header(raw1), 0},
        {"format 2", Header(LevelWriter(2, 1, 1)), 0},
        {"format 3", full, 0},
        {"levels before = count", Header(LevelWriter(3, 3, 3)), 0},
        {"levels before = count + 1", Header(LevelWriter(3, 4, 3)), 2},
        {"no levels (it could never finish)", Header(LevelWriter(3, 0, 0)), 2},
        {"header size beyond the bytes", full.substr(0, full.size() - 1), 1},
        {"just the signature and format", full.substr(0, 13), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.bytes), c.expected) << c.name;
}

TEST(WebStreamHeaderTest, FieldsAndSizesByFormat)
{
    for (uint32_t format : {1u, 2u, 3u})
    {
        WebContainerWriter writer = LevelWriter(format, 1, 2);
        writer.compressed = format != 2;
        writer.headerPadding = 5;
        writer.unusedWord = 77;
        WebStreamHeader header;
        ASSERT_EQ(Parse(Header(writer, 1000) + "payload", &header), 0) << format;
        EXPECT_EQ(header.formatVersion, format);
        EXPECT_EQ(header.compressed, format != 2);
        EXPECT_EQ(header.engineVersion, "4.6.3f1");
        EXPECT_EQ(header.unusedWord, 77u);
        EXPECT_EQ(header.headerSize, Header(writer, 1000).size());
        EXPECT_EQ(header.completeFileSize, format >= 2 ? header.headerSize + 1000 : 0u) << format;
        ASSERT_EQ(header.levels.size(), 2u);
        EXPECT_EQ(header.levels[1].compressedEnd, 200u);
        EXPECT_EQ(header.levels[1].uncompressedEnd, 2000u);
        EXPECT_TRUE(header.complete);
    }
}

TEST(WebStreamHeaderTest, AHugeLevelCountAsksForMoreBytesWithoutReservingForIt)
{
    std::string bytes = std::string("QortaRaw\0", 9) + Word(1) + std::string("a\0b\0", 4) + Word(0) + Word(33) +
                        Word(0) + Word(0xFFFFFFF0u) + std::string(8, '\0');
    EXPECT_EQ(Parse(bytes), 1);
}

TEST(WebStreamHeaderTest, SignaturePrefixesDecideEarly)
{
    struct Case
    {
        std::string bytes;
        bool couldBegin;
    } cases[] = {
        {"", true}, {"Q", true}, {"QortaW", true}, {"QortaRa", true}, {std::string("QortaWeb\0xyz", 12), true},
        {"QortaWebX", false}, {"<html>", false}, {"qorta", false}, {"QortaRaw ", false},
    };
    for (const Case& c : cases)
    {
        const uint8_t* begin = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(CouldBeginWebStreamSignature(begin, begin + c.bytes.size()), c.couldBegin) << c.bytes;
    }
    // A download before its first bytes has no buffer at all.
    EXPECT_TRUE(CouldBeginWebStreamSignature(nullptr, nullptr));
}

TEST(FileStreamDirectoryTest, EntriesAndRefusals)
{
    auto entry = [](const std::string& name, uint32_t offset, uint32_t size) {
        return name + std::string(1, '\0') + Word(offset) + Word(size);
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        bool ok;
        std::vector<std::string> added;
    } cases[] = {
        {"no files", Word(0), true, {}},
        {"count cut short", std::string("\0\0", 2), false, {}},
        {"two files", Word(2) + entry("a", 40, 10) + entry("b", 60, 940), true, {"a@40-50", "b@60-1000"}},
        {"name without NUL", Word(1) + "abc", false, {}},
        {"size cut short", Word(1) + std::string("a\0", 2) + Word(40) + "\0\0", false, {}},
        {"offset + size wraps", Word(1) + entry("a", 0xFFFFFFF0u, 0x20), false, {}},
        {"ends past the data area", Word(1) + entry("a", 900, 101), false, {}},
        {"empty name", Word(1) + entry("", 40, 1), false, {}},
        {"dot", Word(1) + entry(".", 40, 1), false, {}},
        {"dot dot", Word(1) + entry("..", 40, 1), false, {}},
        {"slash", Word(1) + entry("a/b", 40, 1), false, {}},
        {"backslash", Word(1) + entry("..\\b", 40, 1), false, {}},
        {"dots inside a name", Word(1) + entry("a..b", 40, 1), true, {"a..b@40-41"}},
    };
    for (const Case& c : cases)
    {
        DirectoryStream stream(1000);
        bool ok = stream.ReadDirectory(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(stream.GetError(), c.ok ? "" : "Invalid Qorta Web File (Can't read Directory).") << c.name;
        if (c.ok)
        {
            EXPECT_EQ(stream.added, c.added) << c.name;
        }
    }
}

TEST(StreamHashesTest, Crc32AndSha1)
{
    const std::string check = "123456789";
    EXPECT_EQ(~Crc32Update(0xFFFFFFFFu, check.data(), check.size()), 0xCBF43926u);
    uint32_t split = Crc32Update(0xFFFFFFFFu, check.data(), 4);
    split = Crc32Update(split, check.data() + 4, 0);
    split = Crc32Update(split, check.data() + 4, 5);
    EXPECT_EQ(~split, 0xCBF43926u);
    EXPECT_EQ(~Crc32Update(0xFFFFFFFFu, "", 0), 0u);
    EXPECT_EQ(Sha1Hex("abc", 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex("", 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(UrlUserInfoTest, StripsUserAndPasswordOnly)
{
    struct Case
    {
        const char* url;
        const char* expected;
    } cases[] = {
        {"http://user:secret@example.com/a.bundle", "http://example.com/a.bundle"},
        {"https://user@example.com", "https://example.com"},
        {"http://us:p@ss@host:8080/x?y=@z", "http://host:8080/x?y=@z"},
        {"http://example.com/path@not-user", "http://example.com/path@not-user"},
        {"http://example.com?q=a@b", "http://example.com?q=a@b"},
        {"file:///tmp/a@b", "file:///tmp/a@b"},
        {"http://@host/a", "http://host/a"},
        {"http://u:p@[::1]:8080/a@b", "http://[::1]:8080/a@b"},
        {"http://host/a?next=http://u:p@other/", "http://host/a?next=http://u:p@other/"},
        // Without "scheme://" the network back end still reads the text up
        // to the first "/" as the host, password included.
        {"user:secret@host/a//b", "host/a//b"},
        {"user:secret@host/a?next=http://other/", "host/a?next=http://other/"},
        {"//user:secret@host/a", "//host/a"},
        {"host/a@b", "host/a@b"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripUrlUserInfo(c.url), c.expected) << c.url;
}

TEST(UrlUserInfoTest, LogLinesNameSchemeHostAndPathOnly)
{
    struct Case
    {
        const char* url;
        const char* expected;
    } cases[] = {
        {"http://host/bundles/hero.pack?token=1", "http://host/bundles/hero.pack"},
        {"https://user:secret@cdn.example.com:8443/a/b.pack?sig=x&exp=1#part", "https://cdn.example.com:8443/a/b.pack"},
        {"http://host/a.pack#token", "http://host/a.pack"},
        {"http://host?token=1", "http://host"},
        {"http://host/a?next=http://u:p@other/b?c", "http://host/a"},
        {"http://host/a;v=2/b.pack", "http://host/a;v=2/b.pack"},
        {"file:///tmp/bundle.pack", "file:///tmp/bundle.pack"},
        // Without "scheme://" the text begins with the host.
        {"user:secret@host/a?k=v", "host/a"},
        {"?token=1", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlForLog(c.url), c.expected) << c.url;
}
