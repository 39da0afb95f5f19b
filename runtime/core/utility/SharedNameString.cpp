// Shared name handles: constant-table lookup, heap copies with an atomic,
// saturating reference count, and the process-wide constant-string table.
#include "runtime/core/utility/SharedNameString.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/utility/StartupShutdownHooks.h"

#include <atomic>
#include <cstring>
#include <iterator>

namespace
{
    // The table's strings are static: handles that point at them (names of
    // objects that outlive the shut-down hooks) stay readable after the table
    // is gone. Aligned so that bit 0 of each address is clear.
    alignas(4) const char kEmptyName[1] = "";
    alignas(4) const char kTextMeshName[] = "TextMesh";
    const char* const kConstantNames[] = { kEmptyName, kTextMeshName };

    const uint32_t kCountMask = 0xFFFF;
    const int kLabelShift = 16;
    const size_t kHeaderSize = sizeof(uint32_t);

    // Read by handles that have no table to point at (before start-up, after
    // shut-down): the table's own empty string, so every empty name is one address.
    const char* const kFallbackEmptyString = kEmptyName;

    SharedNameStringTable* s_Table = nullptr;

    std::atomic<uint32_t>& HeaderOf(uintptr_t value)
    {
        static_assert(sizeof(std::atomic<uint32_t>) == kHeaderSize && std::atomic<uint32_t>::is_always_lock_free,
            "the header is one lock-free 32-bit word");
        return *reinterpret_cast<std::atomic<uint32_t>*>((value & ~uintptr_t(1)) - kHeaderSize);
    }

    uintptr_t MakeHeapCopy(const char* text, MemoryLabel label)
    {
        // The header keeps 16 bits of label; a label that does not fit would free
        // the block under another label than it was allocated with.
        if (label < 0 || label > 0xFFFF)
            label = kMemString;
        size_t length = strlen(text);
        char* block = static_cast<char*>(QORTA_MALLOC(label, kHeaderSize + length + 1));
        if (block == nullptr)
            return 0; // reported by the allocator; the handle reads as the empty name
        new (block) std::atomic<uint32_t>(1u | (uint32_t(label) << kLabelShift));
        memcpy(block + kHeaderSize, text, length + 1);
        return reinterpret_cast<uintptr_t>(block + kHeaderSize) | 1;
    }

    void RetainHeapCopy(uintptr_t value)
    {
        std::atomic<uint32_t>& header = HeaderOf(value);
        uint32_t current = header.load(std::memory_order_relaxed);
        do
        {
            if ((current & kCountMask) == SharedNameString::kSaturatedReferenceCount)
                return;
        }
        while (!header.compare_exchange_weak(current, current + 1, std::memory_order_seq_cst, std::memory_order_relaxed));
    }

    void ReleaseHeapCopy(uintptr_t value)
    {
        std::atomic<uint32_t>& header = HeaderOf(value);
        uint32_t current = header.load(std::memory_order_relaxed);
        do
        {
            uint32_t count = current & kCountMask;
            // A saturated copy has lost track of its holders and so stays; a count
            // of 0 cannot be held by a live handle and is not taken below 0.
            if (count == SharedNameString::kSaturatedReferenceCount || count == 0)
                return;
        }
        while (!header.compare_exchange_weak(current, current - 1, std::memory_order_seq_cst, std::memory_order_relaxed));

        // Only the thread whose decrement reached 0 gets here for this block.
        if (((current - 1) & kCountMask) == 0)
            LabelFree(&header, MemoryLabel(current >> kLabelShift));
    }

    void InitializeSharedNameStringTable() { SharedNameStringTable::Create(); }
    void CleanupSharedNameStringTable() { SharedNameStringTable::Destroy(); }

    void* s_TableHook = AddStartupShutdownHook(&s_TableHook, InitializeSharedNameStringTable, CleanupSharedNameStringTable, 0);
}

void SharedNameString::Assign(const char* text, MemoryLabel label)
{
    if (text == nullptr)
        text = "";
    // The new value is made before the old one is released: the text may be this
    // handle's own heap copy.
    const char* constant = s_Table != nullptr ? s_Table->Find(text) : nullptr;
    uintptr_t value = constant != nullptr ? reinterpret_cast<uintptr_t>(constant) : MakeHeapCopy(text, label);
    Release();
    m_Value = value;
}

void SharedNameString::AssignShared(const SharedNameString& other)
{
    // Retaining first keeps a handle assigned to itself (or to another holder of
    // the same copy) from freeing the copy on the way.
    uintptr_t value = other.m_Value;
    if (value & 1)
        RetainHeapCopy(value);
    Release();
    m_Value = value;
}

void SharedNameString::Release()
{
    if (m_Value & 1)
        ReleaseHeapCopy(m_Value);
    m_Value = 0;
}

void SharedNameString::SetEmpty()
{
    Release();
    m_Value = reinterpret_cast<uintptr_t>(s_Table != nullptr ? s_Table->GetEmptyString() : kFallbackEmptyString);
}

const char* SharedNameString::c_str() const
{
    if (m_Value == 0)
        return kFallbackEmptyString;
    return reinterpret_cast<const char*>(m_Value & ~uintptr_t(1));
}

uint32_t SharedNameString::GetReferenceCount() const
{
    return IsHeapCopy() ? HeaderOf(m_Value).load(std::memory_order_relaxed) & kCountMask : 0;
}

MemoryLabel SharedNameString::GetMemoryLabel() const
{
    return IsHeapCopy() ? MemoryLabel(HeaderOf(m_Value).load(std::memory_order_relaxed) >> kLabelShift) : kMemNoLabel;
}

void SharedNameStringTable::Create()
{
    if (s_Table == nullptr)
        s_Table = QORTA_NEW(SharedNameStringTable, kMemDynamicArray)();
}

void SharedNameStringTable::Destroy()
{
    if (s_Table == nullptr)
        return;
    s_Table->~SharedNameStringTable();
    QORTA_FREE(kMemDynamicArray, s_Table);
    s_Table = nullptr;
}

SharedNameStringTable* SharedNameStringTable::Get()
{
    return s_Table;
}

SharedNameStringTable::SharedNameStringTable()
{
    m_Strings.assign(std::begin(kConstantNames), std::end(kConstantNames));
}

SharedNameStringTable::~SharedNameStringTable() {}

const char* SharedNameStringTable::Find(const char* text) const
{
    for (const char* name : m_Strings)
    {
        if (strcmp(name, text) == 0)
            return name;
    }
    return nullptr;
}
