// The streamed web container reader: the input is a container handed to a
// web stream in pieces whose size the first byte picks (all at once for 0),
// decoded on the stream's worker until done; then the stream must be done or
// failed, and the level progress and the directory of what was decoded are
// read, as the main thread does.
#include "fuzz/FuzzProcess.h"

#include "runtime/serialize/FileStream.h"
#include "runtime/serialize/WebStream.h"
#include "testing/WebContainerWriter.h"

namespace
{
WebContainerWriter SmallWriter(bool compressed, uint32_t format, uint32_t levelsBefore)
{
    WebContainerWriter writer;
    writer.compressed = compressed;
    writer.formatVersion = format;
    writer.levelsBeforeStreaming = levelsBefore;
    writer.dictionarySize = 1 << 16;
    writer.AddFile("CAB-a", WebContainerTestBytes(3000, 1));
    writer.AddFile("CAB-b", WebContainerTestBytes(700, 2), 5);
    return writer;
}
} // namespace

void WriteFuzzSeeds()
{
    for (bool compressed : {true, false})
    {
        for (uint32_t format : {1u, 2u, 3u})
        {
            WebContainerWriter writer = SmallWriter(compressed, format, 1);
            std::string name = std::string(compressed ? "web" : "raw") + "-v" + std::to_string(format);
            // The first byte picks the piece size; the container follows.
            FuzzSeeds::Add(name + "-whole", std::string(1, '\0') + writer.Build());
            FuzzSeeds::Add(name + "-pieces", std::string(1, '\x07') + writer.Build());
        }
        WebContainerWriter levels = SmallWriter(compressed, 3, 0);
        uint32_t area = uint32_t(levels.BuildDataArea().size());
        levels.levels = {{100, 1000}, {400, area}};
        levels.endMarker = true;
        FuzzSeeds::Add(std::string(compressed ? "web" : "raw") + "-levels", std::string(1, '\x20') + levels.Build());
        // A level table that ends one byte past the data area: such a stream
        // once decoded cleanly and was never done.
        WebContainerWriter pastTheEnd = SmallWriter(compressed, 3, 1);
        pastTheEnd.levels = {{100, uint32_t(pastTheEnd.BuildDataArea().size()) + 1}};
        FuzzSeeds::Add(std::string(compressed ? "web" : "raw") + "-level-past-the-data",
                       std::string(1, '\0') + pastTheEnd.Build());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    size_t piece = input.Take<uint8_t>() * 61;
    std::string container = input.TakeRest();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(container.data());

    WebStream* stream = new WebStream(nullptr, 0, 0);
    stream->AddReference();
    size_t offset = 0;
    while (piece != 0 && offset + piece < container.size())
    {
        stream->AddData(bytes + offset, piece, 0);
        offset += piece;
        stream->Update();
    }
    stream->AddData(bytes + offset, container.size() - offset, 1);
    stream->WaitAndUpdate();
    // The whole container has arrived and been processed: a download waiting
    // on the stream must now see it done, or failed.
    if (!stream->IsDone())
        __builtin_trap();
    stream->GetProgress();
    if (FileStream* fileStream = stream->GetFileStream())
    {
        Mutex::AutoLock lock(fileStream->EntriesMutex());
        for (const FileStreamEntry& entry : fileStream->Entries())
        {
            if (entry.start > entry.end || entry.end > fileStream->ProcessedSize())
                __builtin_trap();
        }
    }
    stream->Release();
    return 0;
}
