// Two-level segregated-fit pool allocator. Free blocks sit in 24 x 32 size
// classes whose non-empty lists are marked in two bitmap levels, so finding a
// fitting block is two bit scans. Links are 32-bit offsets from the pool start:
// the control data then fits in 3188 bytes, which fixes the pool bounds.
#include "platform/tlsf/Tlsf.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// The constants below depend on one another. Alignment 4 and 32 second-level classes give a shift
// of 5 + 2 = 7, hence 30 - 7 + 1 = 24 first-level classes and a small-block limit of 128 bytes.
// The 2 in the shift is the base-2 logarithm of kAlignSize, so the two must change together.
const int kAlignSize = 4;
const int kSlIndexCountLog2 = 5;
const int kSlIndexCount = 1 << kSlIndexCountLog2;
const int kFlIndexShift = kSlIndexCountLog2 + 2;
const int kFlIndexMax = 30;
const int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
const size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

// The flags live in the two low bits of the size word. Sizes are multiples of 4, so these bits are
// otherwise zero.
const uint32_t kFreeBit = 1;
const uint32_t kPrevFreeBit = 2;

// A block's prevPhys word belongs to the previous block's payload unless that
// block is free; a used block therefore costs only its size word.
struct Block
{
    uint32_t prevPhys;
    uint32_t size;
    // The two links overlay the first 8 bytes of the payload, so they hold offsets only while the
    // block is free.
    uint32_t nextFree;
    uint32_t prevFree;
};

const size_t kHeaderOverhead = sizeof(uint32_t);
const size_t kUserOffset = 2 * sizeof(uint32_t);
// 16 - 4 = 12 bytes: a free block's payload must have room for both links and, in its last word,
// for the next block's prevPhys.
const size_t kBlockSizeMin = sizeof(Block) - sizeof(uint32_t);
const size_t kBlockSizeMax = size_t(1) << kFlIndexMax;

// The free-list sentinel is the first member, so offset 0 means "no block".
struct Control
{
    // List operations write links through offset 0 into this block, which spares them a test for
    // the ends of a list.
    Block nullBlock;
    uint32_t flBitmap;
    // Bit sl of word fl is set exactly while heads[fl][sl] is non-zero, and bit fl of flBitmap
    // while this word is non-zero. The search trusts the bits without looking at the lists.
    uint32_t slBitmap[kFlIndexCount];
    uint32_t heads[kFlIndexCount][kSlIndexCount];
};
// 16 for the null block, 4 + 24 * 4 = 100 for the bitmaps and 24 * 32 * 4 = 3072 for the heads.
static_assert(sizeof(Control) == 3188, "control layout fixes the pool bounds");

// One size word for the first block and one for the sentinel at the end.
const size_t kPoolOverhead = 2 * kHeaderOverhead;

// The builtins are undefined for zero, hence the explicit -1.
inline int Fls(size_t x) { return x ? 63 - __builtin_clzll(x) : -1; }
inline int Ffs(uint32_t x) { return x ? __builtin_ctz(x) : -1; }

inline char* Base(Control* c) { return reinterpret_cast<char*>(c); }
inline Block* At(Control* c, uint32_t offset) { return reinterpret_cast<Block*>(Base(c) + offset); }
inline uint32_t OffsetOf(Control* c, Block* b) { return uint32_t(reinterpret_cast<char*>(b) - Base(c)); }

inline size_t SizeOf(const Block* b) { return b->size & ~(kFreeBit | kPrevFreeBit); }
// Replaces the size and keeps both flags. Assigning the size member directly clears them, which
// new blocks rely on.
inline void SetSize(Block* b, size_t size) { b->size = uint32_t(size) | (b->size & (kFreeBit | kPrevFreeBit)); }
inline bool IsLast(const Block* b) { return SizeOf(b) == 0; }
inline bool IsFree(const Block* b) { return (b->size & kFreeBit) != 0; }
inline void SetFree(Block* b) { b->size |= kFreeBit; }
inline void SetUsed(Block* b) { b->size &= ~kFreeBit; }
inline bool IsPrevFree(const Block* b) { return (b->size & kPrevFreeBit) != 0; }
inline void SetPrevFree(Block* b) { b->size |= kPrevFreeBit; }
inline void SetPrevUsed(Block* b) { b->size &= ~kPrevFreeBit; }

inline Block* FromPointer(void* p) { return reinterpret_cast<Block*>(static_cast<char*>(p) - kUserOffset); }
inline void* ToPointer(Block* b) { return reinterpret_cast<char*>(b) + kUserOffset; }
inline Block* OffsetToBlock(void* p, ptrdiff_t offset) { return reinterpret_cast<Block*>(static_cast<char*>(p) + offset); }
// The next header starts 4 bytes before this payload ends, because its prevPhys is this payload's
// last word. A block at offset 3184 with size 12 has its payload at 3192 and the next header at
// 3200.
inline Block* NextPhys(Block* b) { return OffsetToBlock(ToPointer(b), ptrdiff_t(SizeOf(b)) - ptrdiff_t(kHeaderOverhead)); }
inline Block* FirstBlock(Control* c) { return OffsetToBlock(Base(c) + sizeof(Control), -ptrdiff_t(kHeaderOverhead)); }

// Writes into the last payload word of b, so b must be free or that word must hold no user data.
inline Block* LinkNext(Control* c, Block* b)
{
    Block* next = NextPhys(b);
    next->prevPhys = OffsetOf(c, b);
    return next;
}
// Both sides of the boundary are updated together: the block's own free bit, and the next block's
// prev-free bit along with its back link. Merging from either side depends on this.
inline void MarkAsFree(Control* c, Block* b)
{
    SetPrevFree(LinkNext(c, b));
    SetFree(b);
}
inline void MarkAsUsed(Block* b)
{
    SetPrevUsed(NextPhys(b));
    SetUsed(b);
}

inline size_t AlignUp(size_t x, size_t a) { return (x + a - 1) & ~(a - 1); }
inline size_t AlignDown(size_t x, size_t a) { return x - (x & (a - 1)); }

// Returns 0 for requests that cannot be served, which LocateFree turns into null. Others are
// rounded to the alignment and to the minimum: 1 becomes 12, 13 becomes 16.
size_t AdjustRequestSize(size_t size)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    size_t aligned = AlignUp(size, kAlignSize);
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

// Sizes at the very top of the range would map one first-level class past the
// table; they share the last class, and LocateFree checks the fit.
void MappingInsert(size_t size, int& fl, int& sl)
{
    if (size < kSmallBlockSize)
    {
        fl = 0;
        // Below 128 bytes a class covers 128 / 32 = 4 bytes, so it holds a single aligned size: 12
        // goes to class 3.
        sl = int(size) / (int(kSmallBlockSize) / kSlIndexCount);
        return;
    }
    fl = Fls(size);
    // The shift keeps the top bit and the five bits below it; the xor drops the top bit. For 400,
    // fl is 8 and 400 >> 3 = 50, so sl is 50 - 32 = 18; fl then becomes 2. That class covers 400
    // to 407.
    sl = int(size >> (fl - kSlIndexCountLog2)) ^ kSlIndexCount;
    fl -= kFlIndexShift - 1;
    if (fl >= kFlIndexCount)
    {
        fl = kFlIndexCount - 1;
        sl = kSlIndexCount - 1;
    }
}

// Rounds the request up to the next class so that any block found there fits.
void MappingSearch(size_t size, int& fl, int& sl)
{
    // For 404 the plain class would be (2, 18), which may hold a block of only 400 bytes. Adding 7
    // gives 411, which maps to (2, 19), where blocks start at 408. Small classes hold one size
    // each and need no rounding.
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (Fls(size) - kSlIndexCountLog2)) - 1;
    MappingInsert(size, fl, sl);
}

Block* SearchSuitableBlock(Control* c, int& fl, int& sl)
{
    // Masks off the classes below sl. If nothing is left at this level, the smallest non-empty
    // list of any higher level will do, since its blocks are larger.
    uint32_t slMap = c->slBitmap[fl] & (~0u << sl);
    if (!slMap)
    {
        uint32_t flMap = c->flBitmap & (~0u << (fl + 1));
        if (!flMap)
            return nullptr;
        fl = Ffs(flMap);
        slMap = c->slBitmap[fl];
    }
    // fl and sl are handed back as the class really found, which the caller needs to unlink the
    // block from the right list.
    sl = Ffs(slMap);
    return At(c, c->heads[fl][sl]);
}

void RemoveFreeBlock(Control* c, Block* b, int fl, int sl)
{
    // A missing neighbour has offset 0, and the write then lands in the null block.
    At(c, b->nextFree)->prevFree = b->prevFree;
    At(c, b->prevFree)->nextFree = b->nextFree;
    if (c->heads[fl][sl] == OffsetOf(c, b))
    {
        c->heads[fl][sl] = b->nextFree;
        if (b->nextFree == 0)
        {
            // An emptied list must lose its bit, and an emptied level its bit in flBitmap;
            // otherwise a search would return the null block as memory.
            c->slBitmap[fl] &= ~(1u << sl);
            if (!c->slBitmap[fl])
                c->flBitmap &= ~(1u << fl);
        }
    }
}

void InsertFreeBlock(Control* c, Block* b, int fl, int sl)
{
    uint32_t current = c->heads[fl][sl];
    // New blocks go to the front of their list, so the block freed last is reused first.
    b->nextFree = current;
    b->prevFree = 0;
    At(c, current)->prevFree = OffsetOf(c, b);
    c->heads[fl][sl] = OffsetOf(c, b);
    c->flBitmap |= 1u << fl;
    c->slBitmap[fl] |= 1u << sl;
}

void BlockRemove(Control* c, Block* b)
{
    int fl, sl;
    // The class is derived from the current size, so a block must be removed before its size
    // changes and inserted after the size is final.
    MappingInsert(SizeOf(b), fl, sl);
    RemoveFreeBlock(c, b, fl, sl);
}

void BlockInsert(Control* c, Block* b)
{
    int fl, sl;
    MappingInsert(SizeOf(b), fl, sl);
    InsertFreeBlock(c, b, fl, sl);
}

// The rest must hold a header word and the minimum payload: 4 + 12 = 16 bytes, the size of Block.
inline bool CanSplit(Block* b, size_t size) { return SizeOf(b) >= sizeof(Block) + size; }

Block* Split(Control* c, Block* b, size_t size)
{
    Block* remaining = OffsetToBlock(ToPointer(b), ptrdiff_t(size) - ptrdiff_t(kHeaderOverhead));
    // Plain assignment starts the remainder with both flags clear. The size must be read before b
    // is shortened: cutting 40 from a block of 100 leaves 100 - 44 = 56.
    remaining->size = uint32_t(SizeOf(b) - (size + kHeaderOverhead));
    SetSize(b, size);
    MarkAsFree(c, remaining);
    return remaining;
}

Block* Absorb(Control* c, Block* prev, Block* b)
{
    // The absorbed header word becomes payload: 40 + 56 + 4 = 100. Both terms are multiples of 4,
    // so prev keeps its flags.
    prev->size += uint32_t(SizeOf(b) + kHeaderOverhead);
    LinkNext(c, prev);
    return prev;
}

Block* MergePrev(Control* c, Block* b)
{
    // prevPhys may be read only under this bit; otherwise it is the previous block's user data.
    if (IsPrevFree(b))
    {
        Block* prev = At(c, b->prevPhys);
        BlockRemove(c, prev);
        b = Absorb(c, prev, b);
    }
    return b;
}

Block* MergeNext(Control* c, Block* b)
{
    Block* next = NextPhys(b);
    // The sentinel is never marked free, so merging stops at the end of the pool.
    if (IsFree(next))
    {
        BlockRemove(c, next);
        b = Absorb(c, b, next);
    }
    return b;
}

void TrimFree(Control* c, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        // b is still marked free here, so the remainder records a free predecessor; PrepareUsed
        // clears that bit afterwards. No merge is needed, because two free blocks never lie side
        // by side.
        Block* remaining = Split(c, b, size);
        LinkNext(c, b);
        SetPrevFree(remaining);
        BlockInsert(c, remaining);
    }
}

void TrimUsed(Control* c, Block* b, size_t size)
{
    if (CanSplit(b, size))
    {
        Block* remaining = Split(c, b, size);
        // b stays in use, so the remainder gets no free predecessor. Unlike in TrimFree, the block
        // behind it may be free and has to be merged to keep free blocks apart.
        SetPrevUsed(remaining);
        remaining = MergeNext(c, remaining);
        BlockInsert(c, remaining);
    }
}

Block* LocateFree(Control* c, size_t size)
{
    if (!size)
        return nullptr;
    int fl, sl;
    MappingSearch(size, fl, sl);
    Block* b = SearchSuitableBlock(c, fl, sl);
    // Needed for the shared last class, where a block can be smaller than the rounded request
    // suggests.
    if (!b || SizeOf(b) < size)
        return nullptr;
    RemoveFreeBlock(c, b, fl, sl);
    return b;
}

void* PrepareUsed(Control* c, Block* b, size_t size)
{
    if (!b)
        return nullptr;
    // Trimming comes first: MarkAsUsed then finds the remainder as the next block and clears its
    // prev-free bit.
    TrimFree(c, b, size);
    MarkAsUsed(b);
    return ToPointer(b);
}
} // namespace

// 3188 + 8 + 12 = 3208 bytes.
size_t TlsfMinPoolBytes() { return sizeof(Control) + kPoolOverhead + kBlockSizeMin; }
size_t TlsfMaxPoolBytes() { return sizeof(Control) + kPoolOverhead + kBlockSizeMax; }

TlsfHandle tlsf_create(void* memory, size_t bytes)
{
    if (bytes < TlsfMinPoolBytes() || bytes > TlsfMaxPoolBytes())
    {
        printf("tlsf_create: Pool size must be between %u and %u bytes.\n", unsigned(TlsfMinPoolBytes()), unsigned(TlsfMaxPoolBytes()));
        fflush(stdout);
        return nullptr;
    }
    Control* c = static_cast<Control*>(memory);
    // Zero is the empty state of the heads, bitmaps and null block alike.
    memset(c, 0, sizeof(Control));

    // The first block's prevPhys word overlaps the control's last word; it is
    // never read because nothing precedes the first block.
    size_t poolBytes = AlignDown(bytes - sizeof(Control) - kPoolOverhead, kAlignSize);
    Block* b = FirstBlock(c);
    // The assignment leaves the prev-free bit clear, so MergePrev never looks in front of the
    // first block.
    b->size = uint32_t(poolBytes);
    SetFree(b);
    BlockInsert(c, b);

    Block* sentinel = LinkNext(c, b);
    // Size 0 marks the end for IsLast. It must be stored before the flag is set, as the assignment
    // would erase it. In a pool of the minimum size this word fills the last 4 bytes.
    sentinel->size = 0;
    SetPrevFree(sentinel);
    return c;
}

void tlsf_destroy(TlsfHandle) {}

void* tlsf_malloc(TlsfHandle pool, size_t size)
{
    Control* c = static_cast<Control*>(pool);
    size_t adjusted = AdjustRequestSize(size);
    // A refused size arrives as 0 and passes through LocateFree and PrepareUsed as null.
    return PrepareUsed(c, LocateFree(c, adjusted), adjusted);
}

void tlsf_free(TlsfHandle pool, void* p)
{
    if (!p)
        return;
    Control* c = static_cast<Control*>(pool);
    Block* b = FromPointer(p);
    // Marking precedes merging, so that the neighbours' flags are right when the blocks are
    // joined. One merge on each side is enough because free blocks are never adjacent, and the
    // insertion comes last, when the size is final.
    MarkAsFree(c, b);
    b = MergePrev(c, b);
    b = MergeNext(c, b);
    BlockInsert(c, b);
}

void* tlsf_realloc(TlsfHandle pool, void* p, size_t size)
{
    Control* c = static_cast<Control*>(pool);
    if (!p)
        return tlsf_malloc(pool, size);
    size_t adjusted = AdjustRequestSize(size);
    // Size 0 does not free the block: it returns null like an oversized request, and p stays
    // valid.
    if (!adjusted)
        return nullptr;

    Block* b = FromPointer(p);
    Block* next = NextPhys(b);
    size_t current = SizeOf(b);
    // Joining the next block also gains its header word. The sum counts only if that block is
    // free.
    size_t combined = current + SizeOf(next) + kHeaderOverhead;
    if (adjusted > current && (!IsFree(next) || adjusted > combined))
    {
        void* moved = tlsf_malloc(pool, size);
        if (moved)
        {
            // The copy must come before the free, which writes list links into the old payload.
            memcpy(moved, p, current < size ? current : size);
            tlsf_free(pool, p);
        }
        return moved;
    }
    if (adjusted > current)
    {
        // The block grows forwards, so p stays valid. The block behind the absorbed one still has
        // its prev-free bit set, which MarkAsUsed clears.
        MergeNext(c, b);
        MarkAsUsed(b);
    }
    // Returns the surplus of a shrink or of a neighbour larger than needed.
    TrimUsed(c, b, adjusted);
    return p;
}

size_t tlsf_block_size(void* p)
{
    // This is the rounded size: a request for 1 byte reports at least 12.
    return p ? SizeOf(FromPointer(p)) : 0;
}

int tlsf_check(TlsfHandle pool)
{
    Control* c = static_cast<Control*>(pool);
    int errors = 0;
    for (int fl = 0; fl < kFlIndexCount; ++fl)
    {
        bool flBit = (c->flBitmap & (1u << fl)) != 0;
        if (flBit != (c->slBitmap[fl] != 0))
            ++errors;
        for (int sl = 0; sl < kSlIndexCount; ++sl)
        {
            bool slBit = (c->slBitmap[fl] & (1u << sl)) != 0;
            uint32_t head = c->heads[fl][sl];
            if (slBit != (head != 0))
                ++errors;
            for (uint32_t offset = head; offset != 0; offset = At(c, offset)->nextFree)
            {
                Block* b = At(c, offset);
                int bfl, bsl;
                MappingInsert(SizeOf(b), bfl, bsl);
                // A listed block must be free, lie between used neighbours, be announced as free
                // to the next block and sit in the class that its size maps to.
                if (!IsFree(b) || IsPrevFree(b) || IsFree(NextPhys(b)) || !IsPrevFree(NextPhys(b)) || bfl != fl || bsl != sl)
                    ++errors;
            }
        }
    }
    Block* prev = nullptr;
    for (Block* b = FirstBlock(c); !IsLast(b); b = NextPhys(b))
    {
        // The first block has no predecessor, so its flag is not compared. The back link is
        // checked only behind a free block, since elsewhere the word is user data.
        if (prev && IsPrevFree(b) != IsFree(prev))
            ++errors;
        if (prev && IsFree(prev) && b->prevPhys != OffsetOf(c, prev))
            ++errors;
        prev = b;
    }
    return errors;
}

void tlsf_walk(TlsfHandle pool, TlsfWalker walker, void* userData)
{
    Control* c = static_cast<Control*>(pool);
    // The next block is located after the callback returns, so a callback that allocates or frees
    // would change the walk under way.
    for (Block* b = FirstBlock(c); !IsLast(b); b = NextPhys(b))
        walker(ToPointer(b), SizeOf(b), !IsFree(b), userData);
}
