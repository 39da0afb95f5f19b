// The growable key array of a curve: {data, memory label, count, capacity},
// allocated under its label. Keys are plain floats, so they move by memcpy.
#pragma once

#include "runtime/core/memory/MemoryManager.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

// Holds the keys in one contiguous block, so a call that grows it can leave earlier pointers and
// references into it dangling. Insertion, resizing and copying all get their space through
// reserve, the one place that allocates. The block goes back under the label the array holds, so a
// move takes block and label together, while copy assignment keeps the destination's own label.
template<class Key>
class CurveKeyArray
{
    static_assert(std::is_trivially_copyable_v<Key>, "keys are moved bytewise");

public:
    explicit CurveKeyArray(MemoryLabel label) : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0) {}
    CurveKeyArray(const CurveKeyArray& other) : m_Data(nullptr), m_Label(other.m_Label), m_Size(0), m_Capacity(0) { Assign(other); }
    CurveKeyArray(CurveKeyArray&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        // The source keeps its label and becomes an empty array, so its destructor frees nothing.
        other.m_Data = nullptr;
        other.m_Size = other.m_Capacity = 0;
    }
    ~CurveKeyArray() { Free(); }

    CurveKeyArray& operator=(const CurveKeyArray& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    CurveKeyArray& operator=(CurveKeyArray&& other) noexcept
    {
        if (this != &other)
        {
            // Must run before m_Label is overwritten: the old block is released under the old
            // label.
            Free();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = other.m_Capacity = 0;
        }
        return *this;
    }

    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Size == 0; }
    MemoryLabel label() const { return m_Label; }
    Key* data() { return m_Data; }
    const Key* data() const { return m_Data; }
    Key* begin() { return m_Data; }
    Key* end() { return m_Data + m_Size; }
    const Key* begin() const { return m_Data; }
    const Key* end() const { return m_Data + m_Size; }
    Key& operator[](size_t i) { return m_Data[i]; }
    const Key& operator[](size_t i) const { return m_Data[i]; }

    // Makes room for `count` keys; false (array unchanged) when memory runs out.
    bool reserve(size_t count)
    {
        if (count <= m_Capacity)
            return true;
        // Keeps the byte count below from wrapping around to a small allocation.
        if (count > (size_t)-1 / sizeof(Key))
            return false;
        // Held in a local so that m_Data still points at the old block when this returns null.
        Key* data = static_cast<Key*>(m_Data == nullptr ? QORTA_MALLOC(m_Label, count * sizeof(Key))
                                                        : QORTA_REALLOC(m_Label, m_Data, count * sizeof(Key)));
        if (data == nullptr)
            return false;
        m_Data = data;
        m_Capacity = count;
        return true;
    }

    // Inserts at `position` (<= size), growing by doubling or to the needed count.
    bool insert(size_t position, const Key& key)
    {
        if (m_Size == m_Capacity)
        {
            // Doubling nothing gives 0, so the first insert asks for 1 key; single inserts then
            // grow the capacity 1, 2, 4, 8.
            size_t grown = m_Capacity * 2;
            if (!reserve(grown > m_Size + 1 ? grown : m_Size + 1))
                return false;
        }
        memmove(m_Data + position + 1, m_Data + position, (m_Size - position) * sizeof(Key));
        m_Data[position] = key;
        ++m_Size;
        return true;
    }

    void push_back(const Key& key) { insert(m_Size, key); }

    // Removes [first, last) by moving the tail down; the range must lie in the array.
    void erase(size_t first, size_t last)
    {
        // With 5 keys, erasing [1, 3) moves keys 3 and 4 to 1 and 2 and leaves 3; the capacity
        // stays.
        memmove(m_Data + first, m_Data + last, (m_Size - last) * sizeof(Key));
        m_Size -= last - first;
    }

    bool resize(size_t count)
    {
        if (!reserve(count))
            return false;
        // Only added keys are initialised; when shrinking, the loop does not run and the block is
        // kept.
        for (size_t i = m_Size; i < count; ++i)
            m_Data[i] = Key();
        m_Size = count;
        return true;
    }

    void clear() { m_Size = 0; }

private:
    void Assign(const CurveKeyArray& other)
    {
        // The old keys are dropped first, so a failed reserve leaves this array empty.
        m_Size = 0;
        if (!reserve(other.m_Size))
            return;
        if (other.m_Size != 0)
            memcpy(m_Data, other.m_Data, other.m_Size * sizeof(Key));
        m_Size = other.m_Size;
    }

    // Leaves size and capacity as they were; move assignment overwrites both right after.
    void Free()
    {
        if (m_Data != nullptr)
            QORTA_FREE(m_Label, m_Data);
        m_Data = nullptr;
    }

    Key* m_Data;
    MemoryLabel m_Label;
    size_t m_Size;
    size_t m_Capacity;
};
