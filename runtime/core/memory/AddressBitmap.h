// One bit per 16-byte granule of the 48-bit user address space, in a four-level
// radix tree, so that an allocator can say whether it handed out an address
// without touching the address itself. Lookups and updates take no lock: nodes
// are published with compare-and-swap and live until the table is destroyed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class AddressBitmap
{
public:
    AddressBitmap() = default;
    ~AddressBitmap();
    AddressBitmap(const AddressBitmap&) = delete;
    AddressBitmap& operator=(const AddressBitmap&) = delete;

    // False when the address lies outside the table or a node could not be
    // made. newNodeBytes receives the bytes of the nodes made for it.
    bool Set(const void* address, size_t& newNodeBytes);
    void Clear(const void* address);
    // Clears the address's bit and tells whether it was set.
    bool TestAndClear(const void* address);
    bool Test(const void* address) const;

    static const int kAddressBits = 48;

private:
    struct Leaf;
    struct Level3;
    struct Level2;
    struct Root;

    Leaf* FindLeaf(uintptr_t address) const;

    std::atomic<Root*> m_Root{nullptr};
};
