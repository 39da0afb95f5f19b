// Which 16-byte granules of the 48-bit user address space hold the start of
// one of an allocator's live blocks, so that the allocator can answer for any
// pointer without touching the pointer. Each granule has a byte rather than a
// bit: a block has one writer at a time, so marking and clearing are plain
// stores with no locked instruction, and the byte carries a small tag for its
// owner (the capacity class of the block's system memory).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class OwnershipMap
{
public:
    OwnershipMap() = default;
    ~OwnershipMap();
    OwnershipMap(const OwnershipMap&) = delete;
    OwnershipMap& operator=(const OwnershipMap&) = delete;

    // The two leaves a thread used last, kept by the caller (one per thread
    // and map), so that runs of nearby blocks skip the walk down the tree; two,
    // so that blocks on both sides of a leaf boundary do not evict each other.
    struct Hint
    {
        uintptr_t keys[2] = {~uintptr_t(0), ~uintptr_t(0)};
        void* leaves[2] = {nullptr, nullptr};
    };

    // Marks the address with a tag (not 0). False when the address lies outside
    // the table or a node could not be made; newNodeBytes grows by the bytes of
    // the nodes made for it.
    bool Set(const void* address, uint8_t tag, size_t& newNodeBytes, Hint* hint = nullptr)
    {
        std::atomic<uint8_t>* cell = Cell(reinterpret_cast<uintptr_t>(address), hint);
        if (!cell)
            cell = MakeCell(reinterpret_cast<uintptr_t>(address), newNodeBytes);
        if (!cell)
            return false;
        cell->store(tag, std::memory_order_relaxed);
        return true;
    }
    // Clears the address's mark and returns its tag, 0 when it was not marked.
    uint8_t TestAndClear(const void* address, Hint* hint = nullptr)
    {
        std::atomic<uint8_t>* cell = Cell(reinterpret_cast<uintptr_t>(address), hint);
        if (!cell)
            return 0;
        uint8_t tag = cell->load(std::memory_order_relaxed);
        if (tag)
            cell->store(0, std::memory_order_relaxed);
        return tag;
    }
    // The address's cell, or null when no address of its leaf was ever marked.
    std::atomic<uint8_t>* CellOf(const void* address, Hint* hint = nullptr) const { return Cell(reinterpret_cast<uintptr_t>(address), hint); }
    // The address's cell when the hint holds its leaf, else null; the fast paths
    // of the heaps try this first and leave the walk to their slow paths.
    static std::atomic<uint8_t>* HintedCell(const void* pointer, const Hint& hint)
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        uintptr_t key = address >> kLevel3Shift;
        void* leaf;
        if (hint.keys[0] == key)
            leaf = hint.leaves[0];
        else if (hint.keys[1] == key)
            leaf = hint.leaves[1];
        else
            return nullptr;
        return &static_cast<Leaf*>(leaf)->cells[Index(address, kGranuleShift, kLeafBits)];
    }
    bool Test(const void* address) const { return Tag(address) != 0; }
    // The address's tag, 0 when it is not marked.
    uint8_t Tag(const void* address, Hint* hint = nullptr) const
    {
        std::atomic<uint8_t>* cell = Cell(reinterpret_cast<uintptr_t>(address), hint);
        return cell ? cell->load(std::memory_order_relaxed) : 0;
    }
    // Clears the mark of an address known to be marked.
    void Clear(const void* address, Hint* hint = nullptr)
    {
        if (std::atomic<uint8_t>* cell = Cell(reinterpret_cast<uintptr_t>(address), hint))
            cell->store(0, std::memory_order_relaxed);
    }

    static const int kAddressBits = 48;

private:
    // Address bits 38-47 index the root, 28-37 the second level, 18-27 the
    // third, and a leaf holds one byte per granule of bits 4-17: 16 KB for
    // 256 KB of addresses, so that a thread's two hinted leaves usually cover
    // the blocks it works with.
    static const int kGranuleShift = 4;
    static const int kLeafBits = 14;
    static const int kLevel3Bits = 10;
    static const int kLevel2Bits = 10;
    static const int kRootBits = kAddressBits - kGranuleShift - kLeafBits - kLevel3Bits - kLevel2Bits;
    static const int kLevel3Shift = kGranuleShift + kLeafBits;
    static const int kLevel2Shift = kLevel3Shift + kLevel3Bits;
    static const int kRootShift = kLevel2Shift + kLevel2Bits;

    static size_t Index(uintptr_t address, int shift, int bits) { return (address >> shift) & ((uintptr_t(1) << bits) - 1); }

    struct Leaf
    {
        std::atomic<uint8_t> cells[size_t(1) << kLeafBits];
    };
    struct Level3
    {
        std::atomic<Leaf*> children[size_t(1) << kLevel3Bits];
        ~Level3();
    };
    struct Level2
    {
        std::atomic<Level3*> children[size_t(1) << kLevel2Bits];
        ~Level2();
    };
    struct Root
    {
        std::atomic<Level2*> children[size_t(1) << kRootBits];
        ~Root();
    };

    // The address's cell, or null when a node on its path is missing. A leaf
    // key of an address beyond the table never equals a stored one.
    std::atomic<uint8_t>* Cell(uintptr_t address, Hint* hint) const
    {
        if (hint)
        {
            if (std::atomic<uint8_t>* cell = HintedCell(reinterpret_cast<const void*>(address), *hint))
                return cell;
        }
        std::atomic<uint8_t>* cell = Cell(address);
        if (cell && hint)
        {
            hint->keys[1] = hint->keys[0];
            hint->leaves[1] = hint->leaves[0];
            hint->keys[0] = address >> kLevel3Shift;
            hint->leaves[0] = reinterpret_cast<std::atomic<uint8_t>*>(cell) - Index(address, kGranuleShift, kLeafBits);
        }
        return cell;
    }
    std::atomic<uint8_t>* Cell(uintptr_t address) const
    {
        if (address >> kAddressBits)
            return nullptr;
        Root* root = m_Root.load(std::memory_order_acquire);
        if (!root)
            return nullptr;
        Level2* level2 = root->children[Index(address, kRootShift, kRootBits)].load(std::memory_order_acquire);
        if (!level2)
            return nullptr;
        Level3* level3 = level2->children[Index(address, kLevel2Shift, kLevel2Bits)].load(std::memory_order_acquire);
        if (!level3)
            return nullptr;
        Leaf* leaf = level3->children[Index(address, kLevel3Shift, kLevel3Bits)].load(std::memory_order_acquire);
        if (!leaf)
            return nullptr;
        return &leaf->cells[Index(address, kGranuleShift, kLeafBits)];
    }
    std::atomic<uint8_t>* MakeCell(uintptr_t address, size_t& newNodeBytes);

    std::atomic<Root*> m_Root{nullptr};
};
