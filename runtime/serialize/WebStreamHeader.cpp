// Parsing the container header; every read checks its bytes lie before end.
#include "runtime/serialize/WebStreamHeader.h"

#include <algorithm>
#include <cstring>

const char* const kWebStreamCompressedSignature = "QortaWeb";
const char* const kWebStreamUncompressedSignature = "QortaRaw";

bool IsAcceptableContainedName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

int ParseWebStreamHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    BigEndianCursor cursor{begin, end};
    std::string signature;
    if (!cursor.ReadString(signature))
        return kWebStreamHeaderNeedsMoreBytes;
    if (signature != kWebStreamCompressedSignature && signature != kWebStreamUncompressedSignature)
        return kWebStreamHeaderInvalid;
    header.compressed = signature == kWebStreamCompressedSignature;

    if (!cursor.ReadWord(header.formatVersion) || !cursor.ReadString(header.playerVersion) ||
        !cursor.ReadString(header.engineVersion) || !cursor.ReadWord(header.unusedWord) ||
        !cursor.ReadWord(header.headerSize))
        return kWebStreamHeaderNeedsMoreBytes;
    // The whole header must be present before the rest is believed.
    if (header.headerSize > size_t(end - begin))
        return kWebStreamHeaderNeedsMoreBytes;

    uint32_t levelCount = 0;
    if (!cursor.ReadWord(header.levelsBeforeStreaming) || !cursor.ReadWord(levelCount))
        return kWebStreamHeaderNeedsMoreBytes;
    // The level table is what marks the data area's end: a container without
    // levels could never finish, so it is refused instead of waited on forever.
    if (levelCount == 0 || header.levelsBeforeStreaming > levelCount)
        return kWebStreamHeaderInvalid;
    // Each entry is 8 bytes of the header, which is all present: a count that
    // cannot fit asks for more bytes without reserving for it first.
    if (uint64_t(levelCount) * 8 > uint64_t(end - begin))
        return kWebStreamHeaderNeedsMoreBytes;
    header.levels.resize(levelCount);
    for (WebStreamLevel& level : header.levels)
    {
        if (!cursor.ReadWord(level.compressedEnd) || !cursor.ReadWord(level.uncompressedEnd))
            return kWebStreamHeaderNeedsMoreBytes;
    }

    header.completeFileSize = 0;
    if (header.formatVersion >= 2)
    {
        if (!cursor.ReadWord(header.completeFileSize))
            return kWebStreamHeaderNeedsMoreBytes;
        uint32_t directorySize = 0;
        if (header.formatVersion >= 3 && !cursor.ReadWord(directorySize))
            return kWebStreamHeaderNeedsMoreBytes;
    }
    header.complete = true;
    return kWebStreamHeaderParsed;
}

bool CouldBeginWebStreamSignature(const uint8_t* begin, const uint8_t* end)
{
    size_t length = std::min<size_t>(end - begin, strlen(kWebStreamCompressedSignature) + 1);
    // No bytes yet (a download's buffer may then be null) could begin either.
    if (length == 0)
        return true;
    return memcmp(begin, kWebStreamCompressedSignature, length) == 0 ||
           memcmp(begin, kWebStreamUncompressedSignature, length) == 0;
}
