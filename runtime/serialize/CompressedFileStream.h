// The LZMA payload of a "QortaWeb" container: a 13-byte header (properties,
// dictionary size, decoded size) and one raw LZMA1 stream, decoded in order
// as it arrives, in pieces of any size.
#pragma once

#include "runtime/serialize/FileStream.h"

struct LzmaDecoderState;

constexpr uint32_t kLzmaHeaderSize = 13;
constexpr uint32_t kLzmaOutputBufferSize = 262144;
// The largest dictionary a payload may need (the engine writes 8 MB ones).
constexpr uint32_t kLzmaMaxDictionarySize = 256u << 20;

class CompressedFileStream : public FileStream
{
public:
    CompressedFileStream() = default;
    ~CompressedFileStream() override;

    void Finish() override;
    void Abort() override;
    void Feed(const uint8_t* data, size_t length) override;
    uint32_t TotalSize() const override { return m_TotalSize.load(std::memory_order_acquire); }
    uint32_t ProcessedSize() const override { return m_ProducedSize.load(std::memory_order_acquire); }

protected:
    // Takes the next decoded bytes from the output buffer; false fails the stream.
    virtual bool ConsumeDecompressed(const uint8_t* bytes, size_t length) = 0;
    void ReleaseDecoder();
    bool IsLzmaHeaderRead() const { return m_LzmaHeaderRead; }
    // At the end of the payload: true, with the error set, when it ended
    // before its LZMA header (there is no data area at all) and nothing
    // else failed first.
    bool EndedBeforeLzmaHeader();

private:
    // False leaves nothing consumed: the header is too short or rejected.
    bool ReadLzmaHeader(const uint8_t* data, size_t length);
    void Decompress(const uint8_t* data, size_t length);

    LzmaDecoderState* m_Decoder = nullptr;
    std::atomic<uint32_t> m_TotalSize{0};
    std::atomic<uint32_t> m_ProducedSize{0};
    uint8_t* m_OutputBuffer = nullptr;
    bool m_LzmaHeaderRead = false;
    bool m_DecoderEnded = false;
};

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    void AddFile(const std::string& name, uint32_t start, uint32_t end) override { AddFileIfComplete(name, start, end); }
    void Finish() override;
    int GetKind() const override { return kCompressedMemory; }

protected:
    bool ConsumeDecompressed(const uint8_t* bytes, size_t length) override;
};
