// Decoding with liblzma's raw LZMA1 decoder told the decoded size, so that
// streams with or without an end marker stop at the data area's end.
#include "runtime/serialize/CompressedFileStream.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/serialize/LzmaBuffer.h"

#include <lzma.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Decodes one raw LZMA1 stream piece by piece and hands the plain bytes to a subclass through
// ConsumeDecompressed. The first Feed must bring the whole 13-byte header, from which the decoder,
// its output buffer and the decoded size are set up; what follows goes to Decompress. An error in
// m_Error turns later Feed calls into no-ops. The allocator sits beside the stream because the
// stream points at it, so this struct must stay at one address until lzma_end has run.
struct LzmaDecoderState
{
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_allocator allocator{};
};

namespace
{
void* AllocateForLzma(void*, size_t count, size_t size)
{
    return LzmaBufferAlloc(count * size);
}

void FreeForLzma(void*, void* pointer)
{
    LzmaBufferFree(pointer);
}

// Built byte by byte, so neither alignment nor the host's byte order matters: 00 00 10 00 gives
// 0x00100000, which is 1048576.
uint32_t ReadLittleEndianWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}
} // namespace

CompressedFileStream::~CompressedFileStream()
{
    ReleaseDecoder();
}

// Can run more than once, since each pointer is nulled after it is freed; Finish, Abort and the
// destructor rely on that. With m_Decoder null, Decompress ignores further input.
void CompressedFileStream::ReleaseDecoder()
{
    if (m_Decoder != nullptr)
    {
        // lzma_end frees through the allocator stored in m_Decoder, so it has to come before the
        // delete.
        lzma_end(&m_Decoder->stream);
        QORTA_DELETE(m_Decoder, kMemFile);
        m_Decoder = nullptr;
    }
    if (m_OutputBuffer != nullptr)
    {
        QORTA_FREE(kMemFile, m_OutputBuffer);
        m_OutputBuffer = nullptr;
    }
}

void CompressedFileStream::Finish()
{
    ReleaseDecoder();
}

void CompressedFileStream::Abort()
{
    ReleaseDecoder();
}

void CompressedFileStream::Feed(const uint8_t* data, size_t length)
{
    if (!m_Error.empty())
        return;
    if (!m_LzmaHeaderRead)
    {
        if (!ReadLzmaHeader(data, length))
            return;
        data += kLzmaHeaderSize;
        length -= kLzmaHeaderSize;
    }
    Decompress(data, length);
}

namespace
{
std::string ShortLzmaHeaderError(size_t got)
{
    char text[128];
    snprintf(text, sizeof(text), "Invalid Qorta Web File (LZMA header to short, got %d, needed %d).", int(got),
             int(kLzmaHeaderSize));
    return text;
}
} // namespace

bool CompressedFileStream::EndedBeforeLzmaHeader()
{
    if (m_LzmaHeaderRead || !m_Error.empty())
        return false;
    m_Error = ShortLzmaHeaderError(0);
    return true;
}

bool CompressedFileStream::ReadLzmaHeader(const uint8_t* data, size_t length)
{
    char text[256];
    if (length < kLzmaHeaderSize)
    {
        m_Error = ShortLzmaHeaderError(length);
        return false;
    }

    LzmaDecoderState* decoder = QORTA_NEW(LzmaDecoderState, kMemFile)();
    decoder->allocator.alloc = AllocateForLzma;
    decoder->allocator.free = FreeForLzma;
    decoder->stream.allocator = &decoder->allocator;

    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    // Reads the five property bytes and allocates the options through the allocator, so each path
    // after a success must free them with FreeForLzma.
    lzma_ret result = lzma_properties_decode(&filters[0], &decoder->allocator, data, 5);
    if (result != LZMA_OK)
    {
        snprintf(text, sizeof(text),
                 "Invalid Qorta Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                 int(result), data[0], data[1], data[2], data[3], data[4]);
        m_Error = text;
        QORTA_DELETE(decoder, kMemFile);
        return false;
    }

    uint32_t totalSize = ReadLittleEndianWord(data + 5);
    // Edits through this pointer reach the decoder, as the filter holds the same options. A stated
    // 4 GB dictionary over 20 MB of data is cut to 20 MB; over 300 MB of data it is cut to 300 MB,
    // still above the 256 MB limit, and refused.
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    // No match reaches further back than the data area is long, so a larger
    // dictionary than that is never used: a stated 4 GB one would only be
    // allocated. The common 8 MB one is kept for the shared buffer.
    if (options->dict_size > kLzmaSharedDictionarySize && options->dict_size > totalSize)
        options->dict_size = std::max<uint32_t>(totalSize, 4096);
    // What remains above the limit is a data area of gigabytes: refused as the
    // decoder refuses what it cannot allocate, before anything is allocated.
    if (options->dict_size > kLzmaMaxDictionarySize)
    {
        snprintf(text, sizeof(text),
                 "Invalid Qorta Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                 int(LZMA_MEMLIMIT_ERROR), data[0], data[1], data[2], data[3], data[4]);
        m_Error = text;
        FreeForLzma(nullptr, options);
        QORTA_DELETE(decoder, kMemFile);
        return false;
    }
    // The extended filter id makes liblzma honour the ext_ fields: the decoded size ends the
    // stream, and an end marker is allowed but not required.
    filters[0].id = LZMA_FILTER_LZMA1EXT;
    options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options->ext_size_low = totalSize;
    options->ext_size_high = 0;
    result = lzma_raw_decoder(&decoder->stream, filters);
    // The decoder has copied what it needs, so the options are freed before the result is looked
    // at, which covers success and failure alike.
    FreeForLzma(nullptr, options);
    if (result != LZMA_OK)
    {
        snprintf(text, sizeof(text),
                 "Invalid Qorta Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                 int(result), data[0], data[1], data[2], data[3], data[4]);
        m_Error = text;
        lzma_end(&decoder->stream);
        QORTA_DELETE(decoder, kMemFile);
        return false;
    }

    m_OutputBuffer = static_cast<uint8_t*>(LabelAllocAligned(kLzmaOutputBufferSize, 16, kMemFile,
                                                            kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (m_OutputBuffer == nullptr)
    {
        // Without it nothing can be decoded: the header is not taken as read.
        m_Error = kFileStreamBlockAllocationError;
        lzma_end(&decoder->stream);
        QORTA_DELETE(decoder, kMemFile);
        return false;
    }
    m_Decoder = decoder;
    m_TotalSize.store(totalSize, std::memory_order_release);
    m_LzmaHeaderRead = true;
    return true;
}

void CompressedFileStream::Decompress(const uint8_t* data, size_t length)
{
    if (m_Decoder == nullptr || m_DecoderEnded)
        return;
    lzma_stream& stream = m_Decoder->stream;
    stream.next_in = data;
    stream.avail_in = length;
    for (;;)
    {
        uint32_t produced = m_ProducedSize.load(std::memory_order_relaxed);
        uint32_t missing = m_TotalSize.load(std::memory_order_relaxed) - produced;
        if (missing == 0)
            break;
        // Offers no more room than the data still missing: with ample input, 600000 decoded bytes
        // come out as 262144, 262144 and 75712.
        size_t capacity = missing < kLzmaOutputBufferSize ? missing : kLzmaOutputBufferSize;
        stream.next_out = m_OutputBuffer;
        stream.avail_out = capacity;
        lzma_ret result = lzma_code(&stream, LZMA_RUN);
        size_t output = capacity - stream.avail_out;
        if (result != LZMA_OK && result != LZMA_STREAM_END)
        {
            m_Error = "Invalid Qorta Web File (Decompression Failure).";
            return;
        }
        if (output > 0)
        {
            if (!ConsumeDecompressed(m_OutputBuffer, output))
                return;
            // Advanced after the bytes are taken, because the memory subclass uses the old count
            // as their offset and readers on other threads must not see bytes that are not stored
            // yet.
            m_ProducedSize.store(produced + uint32_t(output), std::memory_order_release);
        }
        if (result == LZMA_STREAM_END)
        {
            m_DecoderEnded = true;
            break;
        }
        // No output with room left means the input is used up. Another call without progress would
        // return LZMA_BUF_ERROR, which the check above treats as a decompression failure.
        if (output == 0)
            break;
    }
}

bool CompressedFileStreamMemory::ConsumeDecompressed(const uint8_t* bytes, size_t length)
{
    return length == 0 || WriteBlocks(ProcessedSize(), bytes, length);
}

void CompressedFileStreamMemory::Finish()
{
    // Returning here leaks nothing, as no decoder exists before the header is read.
    if (EndedBeforeLzmaHeader())
        return;
    ReadDirectoryFromBlocks(false);
    VerifyCrc();
    ReleaseDecoder();
}
