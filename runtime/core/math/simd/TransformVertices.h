// Batched vertex transforms into a shared packed buffer: the table of position,
// normal and tangent kernels with 0 to 5 words copied per vertex, and the sprite
// quad kernels. Every kernel processes at least one vertex (callers never pass an
// empty range) and writes exactly count times its packed size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

struct Matrix4x4f;

// source: the first vertex's position; sourceEnd: source + count * stride;
// copySource: the first of the words copied unchanged (not read when none are);
// tangentSource: the first vertex's tangent (group 2 only). All sources advance
// by stride.
typedef void (*TransformVerticesKernel)(const void* source, const void* sourceEnd, const void* copySource,
                                        const Matrix4x4f& matrix, void* destination, std::size_t stride,
                                        const void* tangentSource);

enum
{
    kTransformVerticesMaxCopyWords = 5,
    kTransformVerticesGroupCount = 3,
    kTransformVerticesKernelCount = kTransformVerticesGroupCount * (kTransformVerticesMaxCopyWords + 1)
};

typedef std::array<TransformVerticesKernel, kTransformVerticesKernelCount> TransformVerticesKernelTable;

// Entry 6 * group + copied words. Group 0 writes position', then the words;
// group 1 position', normal', the words; group 2 position', normal', the words,
// tangent' (its w copied).
extern const TransformVerticesKernelTable TransformVerticesKernels;

template<template<int, int> class Entry, int... kEntries>
constexpr TransformVerticesKernelTable BuildTransformVerticesTable(std::integer_sequence<int, kEntries...>)
{
    return {{Entry<kEntries / (kTransformVerticesMaxCopyWords + 1), kEntries % (kTransformVerticesMaxCopyWords + 1)>::kKernel...}};
}

// Entry<group, copied words>::kKernel for every entry, in table order.
template<template<int, int> class Entry>
constexpr TransformVerticesKernelTable BuildTransformVerticesTable()
{
    return BuildTransformVerticesTable<Entry>(std::make_integer_sequence<int, kTransformVerticesKernelCount>());
}

// Packed destination size of one vertex of a table entry.
inline std::size_t TransformVerticesPackedSize(int group, int copyWords)
{
    return 12 + (group >= 1 ? 12 : 0) + 4 * (std::size_t)copyWords + (group == 2 ? 16 : 0);
}

// Sprite sources are position (12 bytes) and texture coordinate (8 bytes), 20
// bytes a vertex. Destinations: position', colour, uv (24 bytes); with N the
// constant normal -c2 after the position (36 bytes); with NT also the constant
// tangent (c0.xyz, -1) at the end (52 bytes).
typedef void (*TransformSpriteVerticesKernel)(const void* source, const void* sourceEnd, const Matrix4x4f& matrix,
                                              void* destination, std::uint32_t color);
enum
{
    kSpriteSourceStride = 20
};
void TransformSpriteVertices(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, std::uint32_t color);
void TransformSpriteVerticesN(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, std::uint32_t color);
void TransformSpriteVerticesNT(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, std::uint32_t color);
