// The parse tree's blocks and its records' allocation.
#include "runtime/shaders/tintwork/ParseTreeArena.h"

#include "runtime/core/memory/MemoryManager.h"

#include <algorithm>
#include <cstdint>

namespace Tintwork
{
namespace
{
const size_t kAlignment = 16;
// Small shaders are the common case: the first block is small, and each
// further one doubles up to the largest, so that a large text takes a few
// dozen blocks rather than one per record.
const size_t kFirstBlockBytes = 4 * 1024;
const size_t kLargestBlockBytes = 64 * 1024;
// The block header, rounded up so that records after it stay aligned.
const size_t kBlockHeaderBytes = 32;

size_t AlignUp(size_t bytes)
{
    return (bytes + kAlignment - 1) & ~(kAlignment - 1);
}

// A record's header: the arena it was cut from, or null for a heap block.
struct RecordHeader
{
    ParseTreeArena* arena;
    size_t pad;
};
static_assert(sizeof(RecordHeader) == kAlignment, "records after their header stay aligned");
} // namespace

thread_local ParseTreeArena* ParseTreeArena::s_Current = nullptr;

ParseTreeArena::~ParseTreeArena()
{
    for (Block* block = m_Blocks; block != nullptr;)
    {
        Block* next = block->next;
        LabelFree(block, kMemShader);
        block = next;
    }
}

void* ParseTreeArena::Allocate(size_t bytes)
{
    bytes = AlignUp(bytes);
    if (size_t(m_End - m_Cursor) >= bytes)
    {
        void* record = m_Cursor;
        m_Cursor += bytes;
        return record;
    }
    return AllocateInNewBlock(bytes);
}

void* ParseTreeArena::AllocateInNewBlock(size_t bytes)
{
    m_NextBlockBytes = m_NextBlockBytes == 0 ? kFirstBlockBytes : std::min(m_NextBlockBytes * 2, kLargestBlockBytes);
    const size_t room = std::max(m_NextBlockBytes, kBlockHeaderBytes + bytes);
    Block* block = static_cast<Block*>(LabelAllocOrAbort(room, kMemShader, int(kAlignment), __FILE__, __LINE__));
    block->next = m_Blocks;
    block->bytes = room;
    m_Blocks = block;
    char* start = reinterpret_cast<char*>(block) + kBlockHeaderBytes;
    char* end = reinterpret_cast<char*>(block) + room;
    // A request larger than the rest of the current block takes a block of
    // its own and leaves the current one open for the records after it.
    if (room - kBlockHeaderBytes - bytes < size_t(m_End - m_Cursor))
        return start;
    m_Cursor = start + bytes;
    m_End = end;
    return start;
}

void* ParseTreeRecord::operator new(size_t bytes)
{
    ParseTreeArena* arena = ParseTreeArena::Current();
    void* block = arena != nullptr
                      ? arena->Allocate(sizeof(RecordHeader) + bytes)
                      : LabelAllocOrAbort(sizeof(RecordHeader) + bytes, kMemShader, int(kAlignment), __FILE__, __LINE__);
    RecordHeader* header = static_cast<RecordHeader*>(block);
    header->arena = arena;
    header->pad = 0;
    return header + 1;
}

void ParseTreeRecord::operator delete(void* record, size_t)
{
    if (record == nullptr)
        return;
    RecordHeader* header = static_cast<RecordHeader*>(record) - 1;
    if (header->arena == nullptr)
        LabelFree(header, kMemShader);
}
} // namespace Tintwork
