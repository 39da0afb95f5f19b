// The engine's growable array: {data, memory label, size, capacity}. The
// capacity's top bit marks storage the array does not own (it points into other
// memory, such as a resource image): such storage is never freed or grown in
// place, and growing first copies it into a block of the array's own.
// When storage cannot be had (the allocator has reported it), reserve, resize
// and assign leave the array as it was; appending has nowhere to go and ends
// the process rather than write past the storage.
#pragma once

#include "runtime/core/memory/MemoryManager.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template<class T>
class DynamicArray
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    explicit DynamicArray(MemoryLabel label = kMemDynamicArray) : m_Label(label) {}
    DynamicArray(const DynamicArray& other) : m_Label(other.m_Label) { assign(other.begin(), other.end()); }
    DynamicArray(DynamicArray&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = other.m_Capacity = 0;
    }
    ~DynamicArray()
    {
        clear();
        ReleaseStorage();
    }
    DynamicArray& operator=(const DynamicArray& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    DynamicArray& operator=(DynamicArray&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            ReleaseStorage();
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
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity & ~kNotOwnedBit; }
    bool owns_data() const { return (m_Capacity & kNotOwnedBit) == 0; }
    MemoryLabel label() const { return m_Label; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& front() { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    // False when the storage could not be had; the array is unchanged then.
    bool reserve(size_t count)
    {
        if (count > capacity() || (!owns_data() && count > m_Size))
            return Reallocate(count);
        return true;
    }

    template<class... Arguments>
    T& emplace_back(Arguments&&... arguments)
    {
        T* slot;
        if (m_Size == capacity() || !owns_data())
        {
            // The arguments may refer into the old storage, which growing frees.
            T value(std::forward<Arguments>(arguments)...);
            if (!Grow(m_Size + 1))
                std::abort();
            slot = new (m_Data + m_Size) T(std::move(value));
        }
        else
            slot = new (m_Data + m_Size) T(std::forward<Arguments>(arguments)...);
        ++m_Size;
        return *slot;
    }
    void push_back(const T& value) { emplace_back(value); }
    void push_back(T&& value) { emplace_back(std::move(value)); }
    void pop_back()
    {
        --m_Size;
        m_Data[m_Size].~T();
    }

    void resize(size_t count)
    {
        if (count > m_Size)
        {
            if (!reserve(count))
                return;
            for (size_t i = m_Size; i < count; ++i)
                new (m_Data + i) T();
        }
        else
            std::destroy(m_Data + count, m_Data + m_Size);
        m_Size = count;
    }
    void resize(size_t count, const T& value)
    {
        if (count > m_Size)
        {
            if (!reserve(count))
                return;
            std::uninitialized_fill(m_Data + m_Size, m_Data + count, value);
        }
        else
            std::destroy(m_Data + count, m_Data + m_Size);
        m_Size = count;
    }

    template<class Iterator>
    void assign(Iterator first, Iterator last)
    {
        clear();
        size_t count = size_t(std::distance(first, last));
        if (!reserve(count))
            return;
        std::uninitialized_copy(first, last, m_Data);
        m_Size = count;
    }

    // Inserts before position; null (array unchanged) when storage cannot be had.
    iterator insert(iterator position, const T& value)
    {
        size_t index = size_t(position - m_Data);
        T copy(value); // the value may live in the array, which growing frees
        if ((m_Size == capacity() || !owns_data()) && !Grow(m_Size + 1))
            return nullptr;
        if (index == m_Size)
            new (m_Data + m_Size) T(std::move(copy));
        else
        {
            new (m_Data + m_Size) T(std::move(m_Data[m_Size - 1]));
            std::move_backward(m_Data + index, m_Data + m_Size - 1, m_Data + m_Size);
            m_Data[index] = std::move(copy);
        }
        ++m_Size;
        return m_Data + index;
    }

    iterator erase(iterator position) { return erase(position, position + 1); }
    iterator erase(iterator first, iterator last)
    {
        iterator newEnd = std::move(last, end(), first);
        std::destroy(newEnd, end());
        m_Size = size_t(newEnd - m_Data);
        return first;
    }

    // Empties the array and, when it owns its storage, keeps the storage.
    void clear()
    {
        if (owns_data())
            std::destroy(m_Data, m_Data + m_Size);
        m_Size = 0;
    }
    // Empties the array and gives its storage back.
    void clear_dealloc()
    {
        clear();
        ReleaseStorage();
    }

    // Points the array at memory it does not own (`count` elements).
    void assign_external(T* data, size_t count)
    {
        clear();
        ReleaseStorage();
        m_Data = data;
        m_Size = count;
        m_Capacity = count | kNotOwnedBit;
    }

private:
    static const size_t kNotOwnedBit = size_t(1) << (sizeof(size_t) * 8 - 1);

    bool Grow(size_t needed)
    {
        size_t grown = capacity() ? capacity() * 2 : 1;
        return Reallocate(grown < needed ? needed : grown);
    }

    bool Reallocate(size_t count)
    {
        // A count whose byte size does not fit a size_t (or the capacity word
        // below its ownership bit) can never be had.
        if (count > (SIZE_MAX >> 1) / sizeof(T))
            return false;
        int alignment = alignof(T) > 16 ? int(alignof(T)) : 16;
        T* data = static_cast<T*>(LabelAlloc(count * sizeof(T), m_Label, alignment, __FILE__, __LINE__));
        if (!data)
            return false;
        if (owns_data())
        {
            std::uninitialized_move(m_Data, m_Data + m_Size, data);
            std::destroy(m_Data, m_Data + m_Size);
        }
        else
            std::uninitialized_copy(m_Data, m_Data + m_Size, data);
        ReleaseStorage();
        m_Data = data;
        m_Capacity = count;
        return true;
    }

    void ReleaseStorage()
    {
        if (owns_data() && m_Data)
            LabelFree(m_Data, m_Label);
        m_Data = nullptr;
        m_Capacity = 0;
    }

    T* m_Data = nullptr;
    MemoryLabel m_Label;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};
