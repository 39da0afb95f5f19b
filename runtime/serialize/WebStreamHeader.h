// The header of a streamed web container ("QortaWeb" with an LZMA payload,
// "QortaRaw" with a stored one): big-endian words and NUL-ended strings, with
// a level table that tells how far each level's download has come.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads big-endian words and NUL-ended strings of a container's header or a
// bundle file's directory; every read checks its bytes lie before end.
struct BigEndianCursor
{
    const uint8_t* position;
    const uint8_t* end;

    bool ReadWord(uint32_t& value)
    {
        if (end - position < 4)
            return false;
        value = uint32_t(position[0]) << 24 | uint32_t(position[1]) << 16 | uint32_t(position[2]) << 8 | position[3];
        position += 4;
        return true;
    }
    bool Skip(uint64_t count)
    {
        if (uint64_t(end - position) < count)
            return false;
        position += count;
        return true;
    }
    bool ReadString(std::string& text)
    {
        const uint8_t* nul = std::find(position, end, uint8_t(0));
        if (nul == end)
            return false;
        text.assign(reinterpret_cast<const char*>(position), nul - position);
        position = nul + 1;
        return true;
    }
};

// A contained file's name becomes a stream name and a file name in the
// bundle cache: nothing that could address another folder.
bool IsAcceptableContainedName(std::string_view name);

// The directory that leads a container's data area, and a bundle file's: a
// word count, then per file a NUL-ended name, its offset and its size. Each
// file goes to take(name, offset, size) in order; reading stops at the first
// file take refuses. False when the directory is cut short or a file was
// refused.
template <typename Take>
bool ReadContainerDirectory(const uint8_t* begin, size_t length, Take take)
{
    BigEndianCursor cursor{begin, begin + length};
    uint32_t count = 0;
    if (!cursor.ReadWord(count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string name;
        uint32_t offset = 0;
        uint32_t size = 0;
        if (!cursor.ReadString(name) || !cursor.ReadWord(offset) || !cursor.ReadWord(size) ||
            !take(std::move(name), offset, size))
            return false;
    }
    return true;
}

extern const char* const kWebStreamCompressedSignature;   // "QortaWeb"
extern const char* const kWebStreamUncompressedSignature; // "QortaRaw"

struct WebStreamLevel
{
    uint32_t compressedEnd;   // payload bytes received once the level is downloaded
    uint32_t uncompressedEnd; // data-area bytes the level needs
};

struct WebStreamHeader
{
    uint32_t formatVersion = 0;
    std::string playerVersion;
    std::string engineVersion;
    uint32_t unusedWord = 0;
    uint32_t headerSize = 0;
    uint32_t completeFileSize = 0; // 0 below format 2
    uint32_t levelsBeforeStreaming = 0;
    std::vector<WebStreamLevel> levels;
    bool complete = false;
    bool compressed = false;
};

enum WebStreamHeaderResult
{
    kWebStreamHeaderParsed = 0,
    kWebStreamHeaderNeedsMoreBytes = 1,
    kWebStreamHeaderInvalid = 2,
};

// Never logs: the callers word 1 and 2 their own way.
int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end);

// False once the bytes received so far can no longer begin either signature
// (its NUL included), so a plain download need not be parsed again.
bool CouldBeginWebStreamSignature(const uint8_t* begin, const uint8_t* end);
