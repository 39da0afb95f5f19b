// Writes streamed web containers for tests, benchmarks and fuzz seeds: either
// signature, formats 1 to 3, level tables, header padding, directories with
// gaps and chosen names, and an LZMA payload from liblzma's raw encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WebContainerWriter
{
public:
    struct File
    {
        std::string name;
        std::string bytes;
        uint32_t gapBefore = 0; // unused bytes left before the file
    };
    struct Level
    {
        uint32_t compressedEnd;
        uint32_t uncompressedEnd;
    };

    bool compressed = true;
    uint32_t formatVersion = 3;
    std::string playerVersion = "2.x";
    std::string engineVersion = "4.6.3f1";
    uint32_t unusedWord = 0;
    uint32_t headerPadding = 0;
    uint32_t levelsBeforeStreaming = 1;
    // Empty: one level that ends with the data area.
    std::vector<Level> levels;
    std::vector<File> files;
    // LZMA: dictionary size, and whether the stream ends with a marker.
    uint32_t dictionarySize = 8388608;
    bool endMarker = false;
    // Gap between the directory and the first file.
    uint32_t directoryGap = 0;

    void AddFile(const std::string& name, const std::string& bytes, uint32_t gapBefore = 0)
    {
        files.push_back(File{name, bytes, gapBefore});
    }

    // The data area: directory, then the files at their offsets.
    std::string BuildDataArea() const;
    // The 13-byte LZMA header and the raw stream of the data area.
    std::string BuildLzmaPayload(const std::string& dataArea) const;
    std::string BuildHeader(uint32_t payloadSize) const;
    std::string Build() const;

    // Where each file's bytes lie in the data area (after BuildDataArea).
    struct Placement
    {
        std::string name;
        uint32_t start;
        uint32_t end;
    };
    std::vector<Placement> Placements() const;
    uint32_t DirectorySize() const;
};

// Deterministic bytes: half random, half repeated, so LZMA has work of both kinds.
std::string WebContainerTestBytes(size_t size, uint32_t seed);
// The CRC-32 of a container's files in directory order, as the stream checks it.
uint32_t WebContainerFilesCrc(const WebContainerWriter& writer);
