// The layout pass: builds the type tree of what a body stores, one node per
// visited field, with byte sizes, flags, versions and each field's offset in
// the described object.
#pragma once

#include "runtime/transfer/SerializeTraits.h"
#include "runtime/transfer/TransferFlags.h"
#include "runtime/transfer/TypeTree.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

class Object;

class LayoutTransfer : public TransferPassKind<false, false, false, true>
{
public:
    // The root is filled in place; fields inside [object, object + size)
    // get their byte offsets.
    LayoutTransfer(TypeTree& root, uint32_t flags, const void* objectAddress, size_t objectSize);

    uint32_t GetFlags() const { return m_Flags; }
    TypeTree* GetActiveNode() const { return m_ActiveNode; }

    void BeginField(const char* name, const char* typeName, const void* fieldAddress, uint32_t metaFlags);
    void EndField();
    void BeginArrayField(const char* name, const char* typeName, const void* fieldAddress, uint32_t metaFlags);
    void EndArrayField();
    void SetFieldVersion(int version);
    void SetVersion(int version) { SetFieldVersion(version); }
    // Fixed-size fields state their size before they close.
    void SetActiveByteSize(int32_t size);
    void AlignTo4();
    void DescribeRawBytes(const char* name, uint32_t metaFlags);
    void ClearRawBytesMark() { m_RawBytesMark = false; }
    bool HasRawBytesMark() const { return m_RawBytesMark; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        BeginField(name, SerializeTraits<T>::GetTypeString(), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndField();
    }

    template<class T>
    void TransferBasicData(T&) { SetActiveByteSize((int32_t)sizeof(T)); }

    template<class Container>
    void TransferSTLStyleArray(Container& data)
    {
        // The characters of every string are marked 0x1 on the string's own
        // "Array" node, whatever flags the body gives the field.
        BeginArrayField("Array", "Array", &data, IsCharString<Container>::value ? kMetaFlag1 : kNoMetaFlags);
        typename ContainerSerializeTraits<Container>::Element element{};
        Transfer(element, "data");
        EndArrayField();
    }

    // A stored reference: the file index and the local identifier.
    void TransferReferenceID(int32_t& instanceID);

private:
    template<class T>
    struct IsCharString : std::false_type {};
    template<class Traits, class Allocator>
    struct IsCharString<std::basic_string<char, Traits, Allocator>> : std::true_type {};

    void DescribeFixedField(const char* name, const char* typeName, int32_t size, uint32_t metaFlags);

    uint32_t m_Flags;
    TypeTree& m_Root;
    TypeTree* m_ActiveNode;
    uintptr_t m_ObjectAddress;
    size_t m_ObjectSize;
    int32_t m_NodeCounter;
    size_t m_BytePosition;
    bool m_RawBytesMark;
};

// Describes an object's stored layout into root through its type-tree entry.
void BuildObjectLayout(Object& object, TypeTree& root, uint32_t flags);
