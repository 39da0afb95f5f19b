// Plain scalar forms of every vector kernel, one float operation at a time in
// the kernels' grouping: the reference the vector forms must match bit for bit,
// and the baseline their speed is measured against. Same arguments and
// contracts as the vector kernels of the same names.
#pragma once

#include "runtime/core/math/simd/SkinVertices.h"
#include "runtime/core/math/simd/TransformVertices.h"

namespace ReferenceKernels
{
void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
void MultiplyMatrixArrays4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
void BuildSkinMatrices(const Matrix4x4f* root, const Matrix4x4f* boneWorld, const Matrix4x4f* bindPoses, Matrix4x4f* out, int count);

extern const TransformVerticesKernel TransformVerticesKernels[kTransformVerticesKernelCount];

void TransformSpriteVertices(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, std::uint32_t color);
void TransformSpriteVerticesN(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, std::uint32_t color);
void TransformSpriteVerticesNT(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* destination, std::uint32_t color);

void Skin1BoneP(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin1BonePN(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin1BonePNT(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin2BonesP(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin2BonesPN(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin2BonesPNT(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin4BonesP(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin4BonesPN(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
void Skin4BonesPNT(const Matrix4x4f* bones, const void* sourceBegin, const void* sourceEnd, const void* influences, void* destination);
}
