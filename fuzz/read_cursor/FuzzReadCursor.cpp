// The read cursor over the block readers: a file through the block cache, memory
// blocks that already lie in memory, and a byte array. The input picks the
// reader, its block size and cache limit, the data, and then a program of
// cursor operations. Every read that completes without the past-end mark must
// yield exactly the data's bytes at its position and move the cursor by its
// size, and must lie inside the cursor's range and the data: anything else is
// a fault, reported by aborting.
//
// Input: reader kind, block size (in 4-byte steps), cache limit, data length
// (16 bits), the data, then operations of an opcode byte and its arguments.
#include "fuzz/FuzzProcess.h"

#include "runtime/core/memory/DynamicArray.h"
#include "runtime/transfer/FileCacherRead.h"
#include "runtime/transfer/MemoryCacheReader.h"
#include "runtime/transfer/MemoryCacherReadBlocks.h"
#include "runtime/transfer/StreamReadCursor.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
const size_t kMaxRead = 4096;

enum ReaderKind
{
    kFileReader,
    kMemoryBlocksReader,
    kByteArrayReader,
    kReaderKindCount,
};

enum Operation
{
    kBegin,
    kRead1,
    kRead2,
    kRead4,
    kRead8,
    kReadBytes,
    kReadSlow,
    kSkipBytes,
    kAlignTo4,
    kSeekTo,
    kEndReading,
    kCheckRange,
    kReadThroughBlocks,
    kReadAt,
    kOperationCount,
};

[[noreturn]] void Fault(const char* what, size_t position, size_t n)
{
    fprintf(stderr, "read cursor fault: %s (position %zu, %zu bytes)\n", what, position, n);
    abort();
}

// Memory blocks of exactly their valid length, each its own allocation, so
// that a read past a block's end is caught by the sanitizer.
class SeparateBlocks
{
public:
    SeparateBlocks(const std::string& data, size_t blockSize)
    {
        for (size_t start = 0; start < data.size(); start += blockSize)
        {
            size_t n = std::min(blockSize, data.size() - start);
            uint8_t* block = static_cast<uint8_t*>(malloc(n));
            memcpy(block, data.data() + start, n);
            m_Blocks.push_back(block);
        }
    }
    ~SeparateBlocks()
    {
        for (uint8_t* block : m_Blocks)
            free(block);
    }
    uint8_t* const* Addresses() const { return m_Blocks.empty() ? nullptr : m_Blocks.data(); }

private:
    std::vector<uint8_t*> m_Blocks;
};

class CursorProgram
{
public:
    CursorProgram(const std::string& data, CacheReaderBase& reader) : m_Data(data), m_Reader(reader) {}
    CursorProgram(const CursorProgram&) = delete;
    CursorProgram& operator=(const CursorProgram&) = delete;

    void Run(FuzzInput& input)
    {
        while (!input.Empty())
            Step(input);
        m_Cursor.EndReading();
    }

private:
    void Step(FuzzInput& input)
    {
        switch (input.Take<uint8_t>() % kOperationCount)
        {
        case kBegin:
        {
            size_t start = input.Take<uint16_t>();
            size_t length = input.Take<uint16_t>();
            m_Cursor.Begin(m_Reader, start, length);
            break;
        }
        case kRead1: CheckedRead<uint8_t>(); break;
        case kRead2: CheckedRead<uint16_t>(); break;
        case kRead4: CheckedRead<uint32_t>(); break;
        case kRead8: CheckedRead<uint64_t>(); break;
        case kReadBytes:
        {
            size_t n = input.Take<uint16_t>() % (kMaxRead + 1);
            CheckedBytes(n, [this](uint8_t* buffer, size_t count) { m_Cursor.ReadBytes(buffer, count); });
            break;
        }
        case kReadSlow:
        {
            // The slow path serves at most one block at a time.
            size_t n = input.Take<uint16_t>() % (m_Reader.BlockSize() + 1);
            CheckedBytes(n, [this](uint8_t* buffer, size_t count) { m_Cursor.ReadSlow(buffer, count); });
            break;
        }
        case kSkipBytes:
        {
            size_t n = (size_t)input.Take<uint64_t>();
            size_t position = m_Cursor.Position();
            bool wasPastEnd = m_Cursor.IsPastEnd();
            m_Cursor.SkipBytes(n);
            if (!wasPastEnd && !m_Cursor.IsPastEnd() && m_Cursor.Position() != position + n)
                Fault("a skip moved by another distance", position, n);
            break;
        }
        case kAlignTo4:
        {
            size_t position = m_Cursor.Position();
            bool wasPastEnd = m_Cursor.IsPastEnd();
            m_Cursor.AlignTo4();
            if (!wasPastEnd && m_Cursor.Position() != ((position + 3) & ~(size_t)3))
                Fault("aligning did not reach the next multiple of 4", position, 0);
            break;
        }
        case kSeekTo:
        {
            size_t position = input.Take<uint16_t>();
            bool wasPastEnd = m_Cursor.IsPastEnd();
            m_Cursor.SeekTo(position);
            if (!wasPastEnd && !m_Cursor.IsPastEnd() && m_Cursor.Position() != position)
                Fault("a seek ended elsewhere", position, 0);
            break;
        }
        case kEndReading:
        {
            size_t position = m_Cursor.Position();
            if (m_Cursor.EndReading() != position)
                Fault("ending moved the cursor", position, 0);
            break;
        }
        case kCheckRange:
        {
            size_t position = input.Take<uint16_t>();
            size_t n = input.Take<uint16_t>();
            m_Cursor.CheckRange(position, n);
            break;
        }
        case kReadThroughBlocks:
        case kReadAt:
        {
            size_t position = input.Take<uint16_t>();
            size_t n = input.Take<uint16_t>() % (kMaxRead + 1);
            std::vector<uint8_t> buffer(n, 0xA5);
            bool complete;
            if (input.Take<uint8_t>() % 2 == 0)
                complete = CacheReaderBase::ReadThroughBlocks(m_Reader, buffer.data(), position, n);
            else if (position <= m_Data.size() && n <= m_Data.size() - position)
                complete = m_Reader.ReadAt(buffer.data(), position, n);
            else
                break; // a direct read past the end is the callers' fault, reported as fatal
            bool inside = n == 0 || (position <= m_Data.size() && n <= m_Data.size() - position);
            if (complete != inside)
                Fault("a direct read's success does not say whether it was inside the data", position, n);
            for (size_t i = 0; i < n; ++i)
            {
                uint8_t expected = position + i < m_Data.size() ? (uint8_t)m_Data[position + i] : 0;
                if (buffer[i] != expected)
                    Fault("a direct read yielded other bytes", position + i, n);
            }
            break;
        }
        }
    }

    template<class T>
    void CheckedRead()
    {
        CheckedBytes(sizeof(T), [this](uint8_t* buffer, size_t) {
            T value;
            m_Cursor.Read(value);
            memcpy(buffer, &value, sizeof(T));
        });
    }

    template<class ReadFunction>
    void CheckedBytes(size_t n, ReadFunction read)
    {
        size_t position = m_Cursor.Position();
        bool wasPastEnd = m_Cursor.IsPastEnd();
        std::vector<uint8_t> buffer(n, 0xA5);
        read(buffer.data(), n);
        if (m_Cursor.IsPastEnd())
        {
            // A refused read, or any read once the mark is set, yields zeros.
            for (size_t i = 0; i < n; ++i)
                if (buffer[i] != 0)
                    Fault(wasPastEnd ? "a read after the past-end mark yielded data" : "a refused read yielded data",
                          position, n);
            return;
        }
        if (n == 0)
            return;
        size_t end = position + n;
        if (position < m_Cursor.RangeStart() || end > m_Cursor.RangeEnd() || end > m_Data.size())
            Fault("a read outside the range went unreported", position, n);
        if (memcmp(buffer.data(), m_Data.data() + position, n) != 0)
            Fault("a read yielded other bytes than the data holds", position, n);
        if (m_Cursor.Position() != end)
            Fault("a read moved the cursor by another distance", position, n);
    }

    const std::string& m_Data;
    CacheReaderBase& m_Reader;
    StreamReadCursor m_Cursor;
};

std::string Header(ReaderKind kind, size_t blockSize, size_t cacheLimit, const std::string& data)
{
    std::string bytes;
    bytes += (char)kind;
    bytes += (char)(blockSize / 4 - 1);
    bytes += (char)(cacheLimit - 1);
    uint16_t length = (uint16_t)data.size();
    bytes.append(reinterpret_cast<const char*>(&length), 2);
    return bytes + data;
}

std::string Op(Operation operation, std::initializer_list<uint16_t> arguments = {})
{
    std::string bytes(1, (char)operation);
    for (uint16_t argument : arguments)
        bytes.append(reinterpret_cast<const char*>(&argument), 2);
    return bytes;
}
} // namespace

void WriteFuzzSeeds()
{
    std::string data;
    for (int i = 0; i < 1000; ++i)
        data += (char)(i * 7 + 3);
    // Reads inside one block, across block ends, past the range end inside
    // the first block, a range that starts late and a seek before it, and a
    // large read that bypasses the block cache.
    std::string program = Op(kBegin, {10, 900}) + Op(kRead4) + Op(kRead1) + Op(kAlignTo4) + Op(kRead8) +
                          Op(kReadBytes, {300}) + Op(kReadSlow, {20}) + Op(kSkipBytes, {40, 0, 0, 0}) + Op(kRead2) +
                          Op(kSeekTo, {905}) + Op(kRead8) + Op(kRead4) + Op(kBegin, {100, 50}) + Op(kSeekTo, {96}) +
                          Op(kRead4) + Op(kBegin, {0, 1000}) + Op(kReadBytes, {1000}) + Op(kEndReading) +
                          Op(kReadThroughBlocks, {90, 120}) + '\0' + Op(kReadAt, {200, 500}) + '\1' + Op(kCheckRange, {3, 4});
    const struct { const char* name; ReaderKind kind; size_t blockSize; size_t cacheLimit; } kSeeds[] = {
        {"file-64", kFileReader, 64, 2},
        {"file-256-limit1", kFileReader, 256, 1},
        {"memory-blocks-100", kMemoryBlocksReader, 100, 1},
        {"memory-blocks-16", kMemoryBlocksReader, 16, 1},
        {"byte-array", kByteArrayReader, 256, 1},
    };
    for (const auto& seed : kSeeds)
        FuzzSeeds::Add(seed.name, Header(seed.kind, seed.blockSize, seed.cacheLimit, data) + program);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzInput input(bytes, size);
    ReaderKind kind = (ReaderKind)(input.Take<uint8_t>() % kReaderKindCount);
    size_t blockSize = 4 * (1 + input.Take<uint8_t>() % 64);
    size_t cacheLimit = 1 + input.Take<uint8_t>() % 4;
    std::string data = input.TakeBytes(input.Take<uint16_t>());

    switch (kind)
    {
    case kFileReader:
    {
        FileCacherRead reader(WriteScratchFile("data", data.data(), data.size()), blockSize, cacheLimit);
        CursorProgram(data, reader).Run(input);
        break;
    }
    case kMemoryBlocksReader:
    {
        SeparateBlocks blocks(data, blockSize);
        MemoryCacherReadBlocks reader(blocks.Addresses(), data.size(), blockSize);
        CursorProgram(data, reader).Run(input);
        break;
    }
    default:
    {
        DynamicArray<UInt8> array(kMemTempAlloc);
        array.assign(reinterpret_cast<const UInt8*>(data.data()), reinterpret_cast<const UInt8*>(data.data()) + data.size());
        MemoryCacheReader reader(array);
        CursorProgram(data, reader).Run(input);
        break;
    }
    }
    return 0;
}
