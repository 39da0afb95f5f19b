// Hands out aligned pieces of memory from a list of large blocks and takes
// them back only all together: scratch memory for a batch of work (decoded
// call arguments, per-frame renderers) that dies at one moment.
#pragma once

#include "runtime/core/memory/MemoryLabel.h"

#include <cstddef>

class BlockArena
{
public:
    BlockArena(size_t blockSize, MemoryLabel label);
    ~BlockArena();
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;

    // The alignment is a power of two. Only the last block is allocated from;
    // space left at the end of earlier blocks waits for Reset.
    void* Allocate(size_t size, size_t alignment);

    // Appends a block of max(block size, minimum size) bytes.
    void AddBlock(size_t minimumSize);

    // With freeAll, frees every block; otherwise keeps the first block (rewound
    // to its start) so that the next batch reuses it without a system call.
    void Reset(bool freeAll);
    void Destroy() { Reset(true); }

    int BlockCount() const;
    size_t BlockSize() const { return m_BlockSize; }

private:
    struct Block
    {
        Block* previous;
        Block* next;
        char* start;
        char* current;
        size_t size;
        MemoryLabel label;
    };

    // Unlinks and frees the records from first to the end of the list; the
    // caller has freed their memory.
    void FreeNodes(Block* first);

    Block m_Head; // the list's sentinel: an empty list points to itself
    size_t m_BlockSize;
    MemoryLabel m_Label;
};
