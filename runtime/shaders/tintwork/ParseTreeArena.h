// Memory of one parse tree: its records are cut from a few large blocks
// while the text is parsed, and the blocks go back whole when the tree goes.
// A tree is read, never edited, after its parse and is deleted in one piece,
// so nothing in it outlives the blocks.
#pragma once

#include <cstddef>

namespace Tintwork
{
class ParseTreeArena
{
public:
    ParseTreeArena() = default;
    ParseTreeArena(const ParseTreeArena&) = delete;
    ParseTreeArena& operator=(const ParseTreeArena&) = delete;
    ~ParseTreeArena();

    // 16-byte aligned; aborts with the out-of-memory report when the heap
    // has no block left, as operator new does.
    void* Allocate(size_t bytes);

    // The arena that records made now are cut from: the tree being parsed,
    // or null outside a parse (records then come from the heap one by one).
    // One parse at a time, like the rest of the parse state.
    static ParseTreeArena* Current() { return s_Current; }
    static void SetCurrent(ParseTreeArena* arena) { s_Current = arena; }

private:
    struct Block
    {
        Block* next;
        size_t bytes;
    };
    void* AllocateInNewBlock(size_t bytes);

    Block* m_Blocks = nullptr;
    char* m_Cursor = nullptr;
    char* m_End = nullptr;
    size_t m_NextBlockBytes = 0;

    // Per thread: a record made on another thread while a parse runs comes
    // from the heap, never from that parse's tree.
    static thread_local ParseTreeArena* s_Current;
};

// Base of the tree's heap records (passes, subshaders, subprograms): made
// with new, they take their memory from the current parse's arena, and
// delete gives it back only when they came from the heap. Their destructors
// run either way, so what their members hold is freed as before.
struct ParseTreeRecord
{
    static void* operator new(size_t bytes);
    static void operator delete(void* record, size_t bytes);
};
} // namespace Tintwork
