// How each kind of field is transferred, whatever the pass: basic types as
// their bytes, strings and containers as a count and their elements, pairs
// as first then second, and structures through their own Transfer body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// What a pass does, for bodies that branch on it with if constexpr
// (TransferFunction::kIsReading ...).
template<bool Reading, bool Writing, bool Remapping, bool DescribingLayout>
struct TransferPassKind
{
    static constexpr bool kIsReading = Reading;
    static constexpr bool kIsWriting = Writing;
    static constexpr bool kIsRemapping = Remapping;
    static constexpr bool kIsDescribingLayout = DescribingLayout;
};

// A structure: it names its stored type and has a body,
//   static const char* GetTypeString();
//   template<class TransferFunction> void Transfer(TransferFunction& transfer);
// Its elements are assumed to store at least one byte, which bounds the
// element count a reader accepts; a structure can state another bound with a
// static constexpr size_t kMinStoredSize.
template<class T>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = true;
    static constexpr size_t kMinStoredSize = []() {
        if constexpr (requires { T::kMinStoredSize; })
            return (size_t)T::kMinStoredSize;
        else
            return (size_t)1;
    }();
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// Stored as their in-memory bytes, little-endian, with no padding.
template<class T>
struct BasicSerializeTraits
{
    static constexpr bool kIsBasicType = true;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = sizeof(T);
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { transfer.TransferBasicData(data); }
};

#define QORTA_BASIC_SERIALIZE_TRAITS(Type, Name)                        \
    template<>                                                          \
    struct SerializeTraits<Type> : BasicSerializeTraits<Type>           \
    {                                                                   \
        static const char* GetTypeString() { return Name; }             \
    };

QORTA_BASIC_SERIALIZE_TRAITS(bool, "bool")
QORTA_BASIC_SERIALIZE_TRAITS(char, "char")
QORTA_BASIC_SERIALIZE_TRAITS(int8_t, "SInt8")
QORTA_BASIC_SERIALIZE_TRAITS(uint8_t, "UInt8")
QORTA_BASIC_SERIALIZE_TRAITS(int16_t, "SInt16")
QORTA_BASIC_SERIALIZE_TRAITS(uint16_t, "UInt16")
QORTA_BASIC_SERIALIZE_TRAITS(int32_t, "int")
QORTA_BASIC_SERIALIZE_TRAITS(uint32_t, "unsigned int")
QORTA_BASIC_SERIALIZE_TRAITS(float, "float")
QORTA_BASIC_SERIALIZE_TRAITS(double, "double")
QORTA_BASIC_SERIALIZE_TRAITS(int64_t, "SInt64")
QORTA_BASIC_SERIALIZE_TRAITS(uint64_t, "UInt64")
#undef QORTA_BASIC_SERIALIZE_TRAITS

// Containers are a count and elements; these say how to walk and refill one.
template<class Container>
struct ContainerSerializeTraits
{
    typedef typename Container::value_type Element;
    static constexpr bool kIsAssociative = false;
    // Whole runs of basic elements move as one block of bytes; bool is left
    // out because a stored byte other than 0 or 1 is no valid bool.
    static constexpr bool kMovesAsBytes = SerializeTraits<Element>::kIsBasicType && !std::is_same_v<Element, bool>;
};

template<class Key, class Compare, class Allocator>
struct ContainerSerializeTraits<std::set<Key, Compare, Allocator>>
{
    typedef Key Element;
    static constexpr bool kIsAssociative = true;
    static constexpr bool kMovesAsBytes = false;
};

template<class Key, class Value, class Compare, class Allocator>
struct ContainerSerializeTraits<std::map<Key, Value, Compare, Allocator>>
{
    // Read into a pair with a mutable key, then inserted.
    typedef std::pair<Key, Value> Element;
    static constexpr bool kIsAssociative = true;
    static constexpr bool kMovesAsBytes = false;
};

// Stored as a map; equal keys keep their order, since readers insert each
// pair after the ones already there.
template<class Key, class Value, class Compare, class Allocator>
struct ContainerSerializeTraits<std::multimap<Key, Value, Compare, Allocator>>
{
    typedef std::pair<Key, Value> Element;
    static constexpr bool kIsAssociative = true;
    static constexpr bool kMovesAsBytes = false;
};

template<class Container, const char* (*TypeName)()>
struct ArraySerializeTraits
{
    typedef typename ContainerSerializeTraits<Container>::Element Element;
    static const char* GetTypeString() { return TypeName(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = SerializeTraits<Element>::kMayHoldReferences;
    static constexpr size_t kMinStoredSize = 4;
    template<class TransferFunction>
    static void Transfer(Container& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

inline const char* VectorTypeString() { return "vector"; }
inline const char* SetTypeString() { return "set"; }
inline const char* MapTypeString() { return "map"; }

template<class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator>> : ArraySerializeTraits<std::vector<T, Allocator>, VectorTypeString> {};
template<class Key, class Compare, class Allocator>
struct SerializeTraits<std::set<Key, Compare, Allocator>>
    : ArraySerializeTraits<std::set<Key, Compare, Allocator>, SetTypeString> {};
template<class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator>>
    : ArraySerializeTraits<std::map<Key, Value, Compare, Allocator>, MapTypeString> {};
template<class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator>>
    : ArraySerializeTraits<std::multimap<Key, Value, Compare, Allocator>, MapTypeString> {};

// Text: the count, the bytes without a terminator, then alignment to 4 inside
// the string's own field.
template<class Traits, class Allocator>
struct SerializeTraits<std::basic_string<char, Traits, Allocator>>
{
    typedef std::basic_string<char, Traits, Allocator> String;
    static const char* GetTypeString() { return "string"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = 4;
    template<class TransferFunction>
    static void Transfer(String& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
        transfer.AlignTo4();
    }
};

// A pair is its first field immediately followed by its second.
template<class First, class Second>
struct SerializeTraits<std::pair<First, Second>>
{
    typedef std::remove_const_t<First> Key;
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences =
        SerializeTraits<Key>::kMayHoldReferences || SerializeTraits<Second>::kMayHoldReferences;
    static constexpr size_t kMinStoredSize = SerializeTraits<Key>::kMinStoredSize + SerializeTraits<Second>::kMinStoredSize;
    template<class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        // Keys of a map are const in place; only the write and layout passes see them there.
        transfer.Transfer(const_cast<Key&>(data.first), "first");
        transfer.Transfer(data.second, "second");
    }
};
