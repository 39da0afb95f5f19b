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

extern const TransformVerticesKernelTable TransformVerticesKernels;

// TransformSpriteVertices, TransformSpriteVerticesN and TransformSpriteVerticesNT.
extern const TransformSpriteVerticesKernel TransformSpriteVerticesKernels[3];

// The reference form of the skinning kernel SelectSkinVerticesKernel picks.
SkinVerticesKernel SelectSkinVerticesKernel(int bonesPerVertex, bool skinNormals, bool skinTangents);
}
