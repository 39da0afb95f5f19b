// The plain records of the animation runtime refer to each other through
// self-relative offset pointers, so a whole graph laid out in one block (see
// CopyBlob) survives a memory copy anywhere. This holds the four-float and
// xform values, the offset pointer, the counted blob array, the fixed inline
// array, their stored forms under every pass, and the compaction of a graph.
#pragma once

#include "runtime/animation/tavrine/Memory.h"
#include "runtime/core/memory/DynamicArray.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/OffsetBlobTransfer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace math
{
struct alignas(16) float4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    static const char* GetTypeString() { return "float4"; }
    static constexpr size_t kMinStoredSize = 16;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// Translation, rotation quaternion and scale; identity by default.
struct xform
{
    float4 t{ 0, 0, 0, 0 };
    float4 q{ 0, 0, 0, 1 };
    float4 s{ 1, 1, 1, 1 };

    static const char* GetTypeString() { return "xform"; }
    static constexpr size_t kMinStoredSize = 48;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(t, "t");
        transfer.Transfer(q, "q");
        transfer.Transfer(s, "s");
    }
};
} // namespace math

namespace tavrine
{
namespace memory
{
// The allocator that the stored forms take new records and arrays from, for
// the life of the scope (per thread: loads may run on a loading thread).
// Without one a read skips what it cannot place.
class TransferAllocatorScope
{
public:
    explicit TransferAllocatorScope(Allocator* allocator);
    ~TransferAllocatorScope();
    TransferAllocatorScope(const TransferAllocatorScope&) = delete;
    TransferAllocatorScope& operator=(const TransferAllocatorScope&) = delete;

    static Allocator* Current();

private:
    Allocator* m_Previous;
};
} // namespace memory

// Records that hold a float4 align to 16, all others to 4.
template<class T>
constexpr size_t RecordAlignment()
{
    return std::max<size_t>(alignof(T), 4);
}

// Creates a value-initialised record (or count of them) through an allocator;
// null when the allocator gives nothing.
template<class T>
T* CreateRecords(memory::Allocator& allocator, size_t count)
{
    if (count == 0 || count > SIZE_MAX / sizeof(T))
        return nullptr;
    void* memory = allocator.Allocate(count * sizeof(T), RecordAlignment<T>());
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, count * sizeof(T));
    T* records = static_cast<T*>(memory);
    for (size_t i = 0; i < count; ++i)
        new (records + i) T();
    return records;
}
} // namespace tavrine

// A reference to a record elsewhere in a graph: the signed byte offset d from
// the field itself to the target (0 for null), then a pointer-sized word. The
// target is followed through d; only a target 32 bits cannot reach (separate
// heap blocks on this host) is kept in the word with d = 0. A compacted block
// holds offsets and zero words, so it needs no fix-up after a copy.
template<class T>
struct OffsetPtr
{
    int32_t offset = 0;
    T* pointer = nullptr;

    T* Get() const
    {
        if (offset != 0)
            return reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + offset);
        return pointer;
    }
    bool IsNull() const { return offset == 0 && pointer == nullptr; }
    void Set(T* target)
    {
        const intptr_t distance = target != nullptr ? reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this) : 0;
        if (distance != 0 && distance >= INT32_MIN && distance <= INT32_MAX)
        {
            offset = (int32_t)distance;
            pointer = nullptr;
        }
        else
        {
            offset = 0;
            pointer = target;
        }
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t i) const { return Get()[i]; }
};

// A counted array inside a record.
template<class T>
struct OffsetArray
{
    uint32_t count = 0;
    OffsetPtr<T> data;

    T* begin() const { return data.Get(); }
    T* end() const { return data.Get() + (data.IsNull() ? 0 : count); }
    uint32_t size() const { return data.IsNull() ? 0 : count; }
    T& operator[](size_t i) const { return data.Get()[i]; }
};

namespace tavrine
{
// Gives a blob array count value-initialised elements (none for 0); false,
// with the array left empty, when the allocator gives nothing.
template<class T>
bool CreateBlobArray(OffsetArray<T>& array, uint32_t count, memory::Allocator& allocator)
{
    array.count = 0;
    array.data.Set(nullptr);
    if (count == 0)
        return true;
    T* elements = CreateRecords<T>(allocator, count);
    if (elements == nullptr)
        return false;
    array.count = count;
    array.data.Set(elements);
    return true;
}
} // namespace tavrine

// A fixed-capacity array held inside its record: stored with its capacity as
// the count.
template<class T, int N>
struct StaticVector
{
    T data[N];
    static constexpr int kCapacity = N;
    T& operator[](size_t i) { return data[i]; }
    const T& operator[](size_t i) const { return data[i]; }
};

namespace tavrine
{
namespace detail
{
// A blob or fixed array read while the field before it redirected the read
// into a resource image: the runtime's records never take their elements from
// one, so the array is left empty rather than holding what it held before.
void SkipRedirectedArray(BinaryReadTransfer& transfer, size_t elementSize, const char* kind);
} // namespace detail

// Compacts the graph below root into one block from the destination
// allocator (alignment 16): the root at offset 0, every target after its
// pointer field, depth-first in field order; length is its size in bytes.
// Null (length 0) when the allocator gives nothing.
template<class T>
T* CopyBlob(T& root, memory::Allocator& destination, size_t& length)
{
    length = 0;
    DynamicArray<uint8_t> buffer(kMemDynamicArray);
    {
        OffsetBlobTransfer transfer(buffer, 0, OffsetBlobTransfer::kThisPlatform);
        transfer.BeginData(sizeof(T), &root, alignof(T));
        root.Transfer(transfer);
        transfer.EndData();
    }
    void* block = destination.Allocate(buffer.size(), 16);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, buffer.data(), buffer.size());
    length = buffer.size();
    return static_cast<T*>(block);
}
} // namespace tavrine

// ---- stored forms -----------------------------------------------------------

namespace tavrine
{
// A blob array whose count field lies apart from its pointer (two arrays of
// one record may share a count): transferred as the pointer field, with the
// count read into or written from the given place.
template<class T>
struct BlobArrayField
{
    uint32_t* count;
    OffsetPtr<T>* data;
};
static_assert(sizeof(BlobArrayField<int>) == sizeof(OffsetPtr<int>) && alignof(BlobArrayField<int>) == alignof(OffsetPtr<int>),
              "the blob pass places the field by its size and alignment");

// The blob array's count field then its pointer field; an array that shares
// the count of the one before has no count field of its own.
template<class T, class TransferFunction>
void TransferBlobArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data, const char* name,
                       bool ownsCount = true)
{
    if constexpr (std::is_same_v<TransferFunction, OffsetBlobTransfer>)
    {
        if (ownsCount)
            transfer.Transfer(count, "size");
    }
    BlobArrayField<T> field{ &count, &data };
    transfer.Transfer(field, name);
}
} // namespace tavrine

template<class T>
struct SerializeTraits<tavrine::BlobArrayField<T>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = 4;

    template<class TransferFunction>
    static void Transfer(tavrine::BlobArrayField<T>& field, TransferFunction& transfer)
    {
        OffsetPtr<T>& data = *field.data;
        uint32_t& count = *field.count;
        if constexpr (std::is_same_v<TransferFunction, OffsetBlobTransfer>)
            transfer.TransferOffsetPointer(data.Get(), data.IsNull() ? 0 : count, tavrine::RecordAlignment<T>());
        else if constexpr (TransferFunction::kIsReading)
            Read(count, data, transfer);
        else if constexpr (TransferFunction::kIsWriting)
        {
            int32_t stored = data.IsNull() ? 0 : (int32_t)count;
            transfer.GetCursor().Write(stored);
            for (int32_t i = 0; i < stored; ++i)
                transfer.Transfer(data[i], "data");
        }
        else if constexpr (TransferFunction::kIsDescribingLayout)
        {
            transfer.BeginArrayField("Array", "Array", &field, 0);
            T element{};
            transfer.Transfer(element, "data");
            transfer.EndArrayField();
        }
    }

    // Every read allocates anew: the old elements stay in the allocator until
    // it is released as a whole. A count the bytes left cannot hold fails the
    // read before anything is allocated.
    static void Read(uint32_t& arrayCount, OffsetPtr<T>& data, BinaryReadTransfer& transfer)
    {
        arrayCount = 0;
        data.Set(nullptr);
        if (transfer.GetCursor().HasActiveResourceImage())
        {
            tavrine::detail::SkipRedirectedArray(transfer, sizeof(T), "blob array");
            return;
        }
        int32_t count = 0;
        transfer.GetCursor().Read(count);
        if (!transfer.CheckArrayCount(count, SerializeTraits<T>::kMinStoredSize) || count == 0)
            return;
        tavrine::memory::Allocator* allocator = tavrine::memory::TransferAllocatorScope::Current();
        T* elements = allocator != nullptr ? tavrine::CreateRecords<T>(*allocator, (size_t)count) : nullptr;
        if (elements == nullptr)
        {
            // Nowhere to put them: the elements are passed over and the
            // array stays empty.
            T scratch{};
            for (int32_t i = 0; i < count; ++i)
                transfer.Transfer(scratch, "data");
            return;
        }
        arrayCount = (uint32_t)count;
        data.Set(elements);
        if constexpr (SerializeTraits<T>::kIsBasicType && sizeof(T) == 4)
            transfer.ReadRaw(elements, (size_t)count * 4);
        else
            for (int32_t i = 0; i < count; ++i)
                transfer.Transfer(elements[i], "data");
    }
};

template<class T>
struct SerializeTraits<OffsetArray<T>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = 4;

    template<class TransferFunction>
    static void Transfer(OffsetArray<T>& array, TransferFunction& transfer)
    {
        tavrine::BlobArrayField<T> field{ &array.count, &array.data };
        if constexpr (std::is_same_v<TransferFunction, OffsetBlobTransfer>)
        {
            transfer.Transfer(array.count, "size");
            transfer.Transfer(field, "data");
        }
        else
            SerializeTraits<tavrine::BlobArrayField<T>>::Transfer(field, transfer);
    }
};

template<class T, int N>
struct SerializeTraits<StaticVector<T, N>>
{
    static const char* GetTypeString() { return "staticvector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = 4;

    // A stored count above the capacity keeps the first N elements and reads
    // past the rest, so the next field reads right; elements past a smaller
    // stored count keep their values.
    template<class TransferFunction>
    static void Transfer(StaticVector<T, N>& vector, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, OffsetBlobTransfer>)
        {
            for (int i = 0; i < N; ++i)
                transfer.Transfer(vector.data[i], "data");
        }
        else if constexpr (TransferFunction::kIsReading)
        {
            if (transfer.GetCursor().HasActiveResourceImage())
            {
                tavrine::detail::SkipRedirectedArray(transfer, sizeof(T), "fixed array");
                for (int i = 0; i < N; ++i)
                    vector.data[i] = T{};
                return;
            }
            int32_t count = 0;
            transfer.GetCursor().Read(count);
            if (!transfer.CheckArrayCount(count, SerializeTraits<T>::kMinStoredSize))
                return;
            for (int32_t i = 0; i < count; ++i)
            {
                if (i < N)
                    transfer.Transfer(vector.data[i], "data");
                else
                {
                    T surplus{};
                    transfer.Transfer(surplus, "data");
                }
            }
        }
        else if constexpr (TransferFunction::kIsWriting)
        {
            int32_t count = N;
            transfer.GetCursor().Write(count);
            for (int i = 0; i < N; ++i)
                transfer.Transfer(vector.data[i], "data");
        }
        else if constexpr (TransferFunction::kIsDescribingLayout)
        {
            transfer.BeginArrayField("Array", "Array", &vector, 0);
            transfer.Transfer(vector.data[0], "data");
            transfer.EndArrayField();
        }
    }
};

template<class T>
struct SerializeTraits<OffsetPtr<T>>
{
    static const char* GetTypeString() { return "OffsetPtr"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = 1;

    // Reading and writing first give a null pointer a default record, so a
    // stored pointer is never null.
    template<class TransferFunction>
    static void Transfer(OffsetPtr<T>& pointer, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, OffsetBlobTransfer>)
            transfer.TransferOffsetPointer(pointer.Get(), pointer.IsNull() ? 0 : 1, tavrine::RecordAlignment<T>());
        else if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
        {
            if (pointer.IsNull())
            {
                tavrine::memory::Allocator* allocator = tavrine::memory::TransferAllocatorScope::Current();
                if (allocator != nullptr)
                    pointer.Set(tavrine::CreateRecords<T>(*allocator, 1));
            }
            if (pointer.IsNull())
            {
                T scratch{};
                transfer.Transfer(scratch, "data");
                return;
            }
            transfer.Transfer(*pointer.Get(), "data");
        }
        else if constexpr (TransferFunction::kIsDescribingLayout)
        {
            T scratch{};
            transfer.Transfer(scratch, "data");
        }
    }
};
