// The block arena: a circular list of blocks behind a sentinel, bump
// allocation in the last one.
#include "runtime/core/memory/BlockArena.h"

#include "runtime/core/memory/MemoryManager.h"

#include <algorithm>
#include <cstdint>

namespace
{
// Block records come from the pool label, whatever label the arena's memory
// uses, so that a temporary-label arena never holds its bookkeeping on the
// thread's temporary stack.
const MemoryLabel kBlockArenaRecordLabel = kMemPoolAlloc;
const int kBlockArenaAlignment = 16;
}

BlockArena::BlockArena(size_t blockSize, MemoryLabel label)
    : m_BlockSize(blockSize)
    , m_Label(label)
{
    m_Head.previous = &m_Head;
    m_Head.next = &m_Head;
    m_Head.start = m_Head.current = nullptr;
    m_Head.size = 0;
    m_Head.label = label;
}

BlockArena::~BlockArena()
{
    Destroy();
}

void BlockArena::AddBlock(size_t minimumSize)
{
    size_t size = std::max(m_BlockSize, minimumSize);
    void* recordMemory = LabelAllocOrAbort(sizeof(Block), kBlockArenaRecordLabel, kBlockArenaAlignment, __FILE__, __LINE__);
    Block* block = new (recordMemory) Block;
    block->start = static_cast<char*>(LabelAllocOrAbort(size, m_Label, kBlockArenaAlignment, __FILE__, __LINE__));
    block->current = block->start;
    block->size = size;
    block->label = m_Label;
    block->previous = m_Head.previous;
    block->next = &m_Head;
    m_Head.previous->next = block;
    m_Head.previous = block;
}

void* BlockArena::Allocate(size_t size, size_t alignment)
{
    // Block memory is 16-aligned, so a new block of exactly the request fits
    // any alignment up to 16; a larger one gets the slack its gap may need.
    size_t fresh = size + (alignment > size_t(kBlockArenaAlignment) ? alignment - kBlockArenaAlignment : 0);
    if (m_Head.next == &m_Head)
        AddBlock(fresh);
    Block* last = m_Head.previous;
    auto gapIn = [alignment](const Block* block) {
        uintptr_t position = reinterpret_cast<uintptr_t>(block->current);
        uintptr_t aligned = (position + alignment - 1) & ~uintptr_t(alignment - 1);
        return size_t(aligned - position);
    };
    size_t gap = gapIn(last);
    size_t left = size_t(last->start + last->size - last->current);
    if (gap + size > left)
    {
        AddBlock(fresh);
        last = m_Head.previous;
        gap = gapIn(last);
    }
    char* result = last->current + gap;
    last->current += gap + size;
    return result;
}

void BlockArena::Reset(bool freeAll)
{
    Block* first = m_Head.next;
    if (first == &m_Head)
        return;
    Block* from = freeAll ? first : first->next;
    for (Block* block = from; block != &m_Head; block = block->next)
        LabelFree(block->start, block->label);
    if (from != &m_Head)
        FreeNodes(from);
    if (!freeAll)
        first->current = first->start;
}

void BlockArena::FreeNodes(Block* first)
{
    Block* before = first->previous;
    Block* block = first;
    while (block != &m_Head)
    {
        Block* next = block->next;
        LabelFree(block, kBlockArenaRecordLabel);
        block = next;
    }
    before->next = &m_Head;
    m_Head.previous = before;
}

int BlockArena::BlockCount() const
{
    int count = 0;
    for (const Block* block = m_Head.next; block != &m_Head; block = block->next)
        ++count;
    return count;
}
