// The stored forms of the math value types: each is a node of its stored type
// name ("Vector3f", "ColorRGBA" ...) holding its components as plain fields.
// Include it wherever a transfer body visits one of these types.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Rectf.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/math/Vector4f.h"
#include "runtime/transfer/SerializeTraits.h"
#include "runtime/transfer/TransferFlags.h"
#include "runtime/transfer/TypeTree.h"

#include <cstdint>

// Vector-like nodes carry this meta flag on their own node (and, opened
// before them, on their components).
const uint32_t kVectorNodeMeta = 0x200000;

template<class T, size_t StoredSize>
struct ValueTypeSerializeTraits
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMayHoldReferences = false;
    static constexpr size_t kMinStoredSize = StoredSize;
};

// Adds meta flags to the node that the caller opened for the value; only the
// layout pass has nodes.
template<class TransferFunction>
inline void AddValueNodeMeta(TransferFunction& transfer, uint32_t metaFlags)
{
    if constexpr (TransferFunction::kIsDescribingLayout)
        transfer.GetActiveNode()->m_MetaFlag |= metaFlags;
}

template<class TransferFunction>
inline void TransferFloats(TransferFunction& transfer, float* values, const char* const* names, int count,
                           uint32_t metaFlags = 0)
{
    for (int i = 0; i < count; ++i)
        transfer.Transfer(values[i], names[i], metaFlags);
}

#define QORTA_VECTOR_SERIALIZE_TRAITS(Type, Name, ...)                                       \
    template<>                                                                               \
    struct SerializeTraits<Type> : ValueTypeSerializeTraits<Type, sizeof(Type)>              \
    {                                                                                        \
        static const char* GetTypeString() { return Name; }                                  \
        template<class TransferFunction>                                                     \
        static void Transfer(Type& data, TransferFunction& transfer)                         \
        {                                                                                    \
            static const char* const kNames[] = { __VA_ARGS__ };                             \
            AddValueNodeMeta(transfer, kVectorNodeMeta);                                     \
            TransferFloats(transfer, &data.x, kNames, (int)(sizeof(kNames) / sizeof(kNames[0]))); \
        }                                                                                    \
    };

static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16 && sizeof(Quaternionf) == 16,
              "vectors are their packed floats");
QORTA_VECTOR_SERIALIZE_TRAITS(Vector3f, "Vector3f", "x", "y", "z")
QORTA_VECTOR_SERIALIZE_TRAITS(Vector4f, "Vector4f", "x", "y", "z", "w")
QORTA_VECTOR_SERIALIZE_TRAITS(Quaternionf, "Quaternionf", "x", "y", "z", "w")
#undef QORTA_VECTOR_SERIALIZE_TRAITS

// Named member by member: read through a pointer to x, the second float lies
// outside the member that the compiler sees written, and it says so.
template<>
struct SerializeTraits<Vector2f> : ValueTypeSerializeTraits<Vector2f, sizeof(Vector2f)>
{
    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        AddValueNodeMeta(transfer, kVectorNodeMeta);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

// A float colour: four float channels, each with meta flag 0x1.
template<>
struct SerializeTraits<ColorRGBAf> : ValueTypeSerializeTraits<ColorRGBAf, 16>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        static const char* const kNames[] = { "r", "g", "b", "a" };
        AddValueNodeMeta(transfer, kVectorNodeMeta);
        TransferFloats(transfer, &data.r, kNames, 4, kMetaFlag1);
    }
};

// A packed colour: one 32-bit "rgba" with r in the lowest byte, whatever the
// host's byte order.
template<>
struct SerializeTraits<ColorRGBA32> : ValueTypeSerializeTraits<ColorRGBA32, 4>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = (uint32_t)data.r | ((uint32_t)data.g << 8) | ((uint32_t)data.b << 16) | ((uint32_t)data.a << 24);
        transfer.Transfer(rgba, "rgba", kMetaFlag1);
        if constexpr (TransferFunction::kIsReading)
            data = ColorRGBA32((uint8_t)rgba, (uint8_t)(rgba >> 8), (uint8_t)(rgba >> 16), (uint8_t)(rgba >> 24));
    }
};

template<>
struct SerializeTraits<Rectf> : ValueTypeSerializeTraits<Rectf, 16>
{
    static const char* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

// Held column by column, stored row by row: "eRC" is row R, column C.
template<>
struct SerializeTraits<Matrix4x4f> : ValueTypeSerializeTraits<Matrix4x4f, 64>
{
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template<class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = { "e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                                "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33" };
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
    }
};

template<>
struct SerializeTraits<AABB> : ValueTypeSerializeTraits<AABB, 24>
{
    static const char* GetTypeString() { return "AABB"; }
    template<class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};
