// Object names are copied far more often than they change, so they are held in a
// one-word handle: common names point into a process-wide table of constant
// strings, any other name is one heap copy shared by reference count.
#pragma once

#include "runtime/core/memory/MemoryLabel.h"
#include "runtime/core/memory/StlAllocator.h"

#include <cstdint>
#include <vector>

// The handle word: bit 0 clear is the address of a constant table string (or 0
// once released); bit 0 set marks the address of a heap copy's characters. A heap
// copy is one 16-byte aligned block: a 32-bit header (reference count in bits
// 0-15, memory label in bits 16-31), then the characters and a terminating zero.
class SharedNameString
{
public:
    // A count that reaches this value is stuck there and the copy is never freed:
    // more holders than the 16 bits can count must not wrap the count to 0 and
    // free a name that is still in use.
    static constexpr uint32_t kSaturatedReferenceCount = 0xFFFF;

    SharedNameString() : m_Value(0) {}
    SharedNameString(const SharedNameString& other) : m_Value(0) { AssignShared(other); }
    SharedNameString& operator=(const SharedNameString& other) { AssignShared(other); return *this; }
    ~SharedNameString() { Release(); }

    // Names found in the constant table cost nothing; any other text becomes a
    // heap copy under the label. A null text is taken as the empty name.
    void Assign(const char* text, MemoryLabel label);
    void AssignShared(const SharedNameString& other);
    void CopyFrom(const SharedNameString& other) { AssignShared(other); }
    void Release();
    void SetEmpty();

    // The characters; a released handle reads as the empty name.
    const char* c_str() const;
    bool IsHeapCopy() const { return (m_Value & 1) != 0; }
    // Holders of the heap copy (saturated at kSaturatedReferenceCount); 0 for
    // table strings and released handles.
    uint32_t GetReferenceCount() const;
    // The label the heap copy was allocated under; kMemNoLabel when there is none.
    MemoryLabel GetMemoryLabel() const;

private:
    uintptr_t m_Value;
};

// The constant strings every handle can point at without allocating, in search
// order; the first is always the empty string. One for the process, built at
// start-up and freed at shut-down; the strings themselves are static and
// outlive it, so a handle that still points at one reads the same text.
class SharedNameStringTable
{
public:
    static void Create();
    static void Destroy();
    // Null before start-up and after shut-down.
    static SharedNameStringTable* Get();

    // The table's own copy of the text, or null when the text is not in the table.
    const char* Find(const char* text) const;
    const char* GetEmptyString() const { return m_Strings[0]; }

private:
    SharedNameStringTable();
    ~SharedNameStringTable();

    std::vector<const char*, StlAllocator<const char*, kMemDynamicArray>> m_Strings;
};
