// The header of a streamed web container ("QortaWeb" with an LZMA payload,
// "QortaRaw" with a stored one): big-endian words and NUL-ended strings, with
// a level table that tells how far each level's download has come.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
