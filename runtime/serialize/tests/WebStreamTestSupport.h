// Test support for web streams: a held stream fed a whole container or
// pieces, and the data area read back from its blocks.
#pragma once

#include "runtime/serialize/FileStream.h"
#include "runtime/serialize/WebStream.h"
#include "testing/TestWWWBackend.h"
#include "testing/WebContainerWriter.h"

#include <memory>
#include <string>
#include <vector>

struct WebStreamReleaser
{
    void operator()(WebStream* stream) const { stream->Release(); }
};
typedef std::unique_ptr<WebStream, WebStreamReleaser> HeldWebStream;

inline HeldWebStream NewHeldWebStream(uint32_t expectedCrc = 0)
{
    WebStream* stream = new WebStream(nullptr, 0, expectedCrc);
    stream->AddReference();
    return HeldWebStream(stream);
}

inline const uint8_t* BytesOf(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

// The whole container in pieces of the given sizes (the rest last), then done.
inline HeldWebStream DecodeInPieces(const std::string& container, const std::vector<size_t>& pieces,
                                    uint32_t expectedCrc = 0)
{
    HeldWebStream stream = NewHeldWebStream(expectedCrc);
    size_t offset = 0;
    for (size_t piece : pieces)
    {
        stream->AddData(BytesOf(container) + offset, piece, 0);
        offset += piece;
    }
    stream->AddData(BytesOf(container) + offset, container.size() - offset, 1);
    stream->WaitAndUpdate();
    return stream;
}

inline HeldWebStream DecodeWhole(const std::string& container, uint32_t expectedCrc = 0)
{
    return DecodeInPieces(container, {}, expectedCrc);
}

inline std::string DataAreaOf(const WebStream& stream)
{
    std::string area;
    FileStream* fileStream = stream.GetFileStream();
    if (fileStream == nullptr || !fileStream->Blocks().IsAllocated())
        return area;
    fileStream->Blocks().ForEachRun(0, fileStream->ProcessedSize(), [&](const uint8_t* bytes, uint32_t length) {
        area.append(reinterpret_cast<const char*>(bytes), length);
    });
    return area;
}

struct EntrySummary
{
    std::string name;
    uint32_t start;
    uint32_t end;
    bool operator==(const EntrySummary& other) const
    {
        return name == other.name && start == other.start && end == other.end;
    }
};

inline std::vector<EntrySummary> EntriesOf(const WebStream& stream)
{
    std::vector<EntrySummary> entries;
    FileStream* fileStream = stream.GetFileStream();
    if (fileStream == nullptr)
        return entries;
    Mutex::AutoLock lock(fileStream->EntriesMutex());
    for (const FileStreamEntry& entry : fileStream->Entries())
        entries.push_back(EntrySummary{entry.name, entry.start, entry.end});
    return entries;
}

inline std::vector<EntrySummary> ExpectedEntries(const WebContainerWriter& writer)
{
    std::vector<EntrySummary> entries;
    for (const WebContainerWriter::Placement& placement : writer.Placements())
        entries.push_back(EntrySummary{placement.name, placement.start, placement.end});
    return entries;
}

// Two files, one after a gap, of sizes that span several 100 KB blocks.
inline WebContainerWriter TwoFileWriter(bool compressed, size_t firstSize = 150000, size_t secondSize = 90000)
{
    WebContainerWriter writer;
    writer.compressed = compressed;
    writer.AddFile("CAB-first", WebContainerTestBytes(firstSize, 1));
    writer.AddFile("CAB-second", WebContainerTestBytes(secondSize, 2), 37);
    writer.directoryGap = 11;
    return writer;
}
