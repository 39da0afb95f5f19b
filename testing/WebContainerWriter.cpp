// The container layout written from scratch: big-endian header words and
// directory, and an LZMA1 stream in the 13-byte framing of .lzma files.
#include "testing/WebContainerWriter.h"

#include <lzma.h>
#include <zlib.h>

#include <random>
#include <stdexcept>

namespace
{
// Serialises a list of files into a web container. Build lays out the data area, compresses it if
// asked, and writes the header last, since that records the payload's size and the level ends.
// Placements and DirectorySize compute offsets without writing bytes, so the directory can state
// where files after it will lie. Offsets and sizes are 32 bits wide, which bounds the data area to
// less than 4 GiB. The build methods are const and keep nothing between calls.
void PutWord(std::string& out, uint32_t value)
{
    out += char(value >> 24);
    out += char(value >> 16);
    out += char(value >> 8);
    out += char(value);
}

void PutLittleWord(std::string& out, uint32_t value)
{
    out += char(value);
    out += char(value >> 8);
    out += char(value >> 16);
    out += char(value >> 24);
}

void PutString(std::string& out, const std::string& text)
{
    out += text;
    out += '\0';
}
} // namespace

// Must match what BuildDataArea writes: a count word, then per file the name, its terminator and
// two words. One file named a.txt takes 4 + 5 + 1 + 8 = 18 bytes.
uint32_t WebContainerWriter::DirectorySize() const
{
    uint32_t size = 4;
    for (const File& file : files)
        size += uint32_t(file.name.size()) + 1 + 8;
    return size;
}

// Offsets count from the start of the data area, and end is exclusive. If that a.txt holds 10
// bytes and directoryGap is 2, it lies from 20 to 30.
std::vector<WebContainerWriter::Placement> WebContainerWriter::Placements() const
{
    std::vector<Placement> placements;
    uint32_t offset = DirectorySize() + directoryGap;
    for (const File& file : files)
    {
        offset += file.gapBefore;
        placements.push_back(Placement{file.name, offset, offset + uint32_t(file.bytes.size())});
        offset += uint32_t(file.bytes.size());
    }
    return placements;
}

std::string WebContainerWriter::BuildDataArea() const
{
    std::string area;
    PutWord(area, uint32_t(files.size()));
    std::vector<Placement> placements = Placements();
    for (const Placement& placement : placements)
    {
        PutString(area, placement.name);
        PutWord(area, placement.start);
        // The directory stores a length here, not the end offset.
        PutWord(area, placement.end - placement.start);
    }
    for (size_t i = 0; i < files.size(); ++i)
    {
        // Fills the gap before the file with zeros. It never cuts bytes off, since each start is
        // at or past the end of the previous file.
        area.resize(placements[i].start, '\0');
        area += files[i].bytes;
    }
    return area;
}

std::string WebContainerWriter::BuildLzmaPayload(const std::string& dataArea) const
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = dictionarySize;
    // The filter holds a pointer to options, so the size fields set further down reach the second
    // encoder.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        throw std::runtime_error("lzma_raw_encoder failed");
    // liblzma's LZMA1 encoder always ends with a marker unless told the size
    // through the extended filter: that one is used for the marker-less form.
    if (!endMarker)
    {
        lzma_end(&stream);
        stream = LZMA_STREAM_INIT;
        filters[0].id = LZMA_FILTER_LZMA1EXT;
        // Without flags no end marker is allowed, so the encoder needs the exact size to know
        // where to finish.
        options.ext_flags = 0;
        options.ext_size_low = uint32_t(dataArea.size());
        options.ext_size_high = uint32_t(uint64_t(dataArea.size()) >> 32);
        if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
            throw std::runtime_error("lzma_raw_encoder (known size) failed");
    }

    std::string payload;
    uint8_t properties[5];
    lzma_properties_encode(&filters[0], properties);
    payload.append(reinterpret_cast<const char*>(properties), 5);
    // The two words form one 64-bit little-endian size, written even when the stream has an end
    // marker; with the 5 property bytes they make 13.
    PutLittleWord(payload, uint32_t(dataArea.size()));
    PutLittleWord(payload, 0);

    // The single lzma_code call must fit all its output here, hence the slack for data that does
    // not compress; running out of room ends in the exception below.
    std::string compressed(dataArea.size() + dataArea.size() / 2 + 65536, '\0');
    stream.next_in = reinterpret_cast<const uint8_t*>(dataArea.data());
    stream.avail_in = dataArea.size();
    stream.next_out = reinterpret_cast<uint8_t*>(compressed.data());
    stream.avail_out = compressed.size();
    lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    if (result != LZMA_STREAM_END)
        throw std::runtime_error("lzma_code failed");
    compressed.resize(compressed.size() - stream.avail_out);
    lzma_end(&stream);
    return payload + compressed;
}

std::string WebContainerWriter::BuildHeader(uint32_t payloadSize) const
{
    std::string header;
    PutString(header, compressed ? "QortaWeb" : "QortaRaw");
    PutWord(header, formatVersion);
    PutString(header, playerVersion);
    PutString(header, engineVersion);
    PutWord(header, unusedWord);
    // The header size depends on all that follows, so a zero word holds its place until the length
    // is known.
    size_t headerSizeAt = header.size();
    PutWord(header, 0);
    PutWord(header, levelsBeforeStreaming);
    std::vector<Level> table = levels;
    PutWord(header, uint32_t(table.size()));
    size_t tableAt = header.size();
    for (const Level& level : table)
    {
        PutWord(header, level.compressedEnd);
        PutWord(header, level.uncompressedEnd);
    }
    size_t fileSizeAt = header.size();
    if (formatVersion >= 2)
        PutWord(header, 0);
    if (formatVersion >= 3)
        PutWord(header, DirectorySize());
    // Padding counts towards the header size, so the payload starts exactly at that offset.
    header.append(headerPadding, '\0');
    uint32_t headerSize = uint32_t(header.size());
    header.replace(headerSizeAt, 4, std::string(4, '\0'));
    std::string word;
    PutWord(word, headerSize);
    header.replace(headerSizeAt, 4, word);
    if (formatVersion >= 2)
    {
        word.clear();
        // A 64-byte header before a 1000-byte payload records 1064.
        PutWord(word, headerSize + payloadSize);
        header.replace(fileSizeAt, 4, word);
    }
    (void)tableAt;
    return header;
}

std::string WebContainerWriter::Build() const
{
    std::string area = BuildDataArea();
    std::string payload = compressed ? BuildLzmaPayload(area) : area;
    // The default level goes into a copy, leaving this writer's own list empty for another Build.
    // Levels chosen by the caller are written unchanged, even if they disagree with the payload.
    WebContainerWriter copy = *this;
    if (copy.levels.empty())
        copy.levels.push_back(Level{uint32_t(payload.size()), uint32_t(area.size())});
    return copy.BuildHeader(uint32_t(payload.size())) + payload;
}

std::string WebContainerTestBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    // Blocks of 4096 bytes alternate: 0 to 4095 are random, 4096 to 8191 cycle through 23 letters.
    // Byte 4096 is 'c', as 4096 % 23 is 2.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (i / 4096) % 2 == 0 ? char(random()) : char('a' + (i % 23));
    return bytes;
}

uint32_t WebContainerFilesCrc(const WebContainerWriter& writer)
{
    // The checksum runs on from file to file, as if their bytes were joined; names, gaps and the
    // directory do not enter it.
    uLong crc = crc32(0, nullptr, 0);
    for (const WebContainerWriter::File& file : writer.files)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(file.bytes.data()), uInt(file.bytes.size()));
    return uint32_t(crc);
}
