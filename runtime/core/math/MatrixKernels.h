// The whole-matrix kernels that draw setup, the transform cache, cameras and
// skinning call for every matrix: copy, transpose, products and skinning matrices.
// Products are grouped ((a.c0 b(0,j) + a.c1 b(1,j)) + a.c2 b(2,j)) + a.c3 b(3,j)
// for column j, each product rounded before it is added.
#pragma once

struct Matrix4x4f;

// destination may be source.
void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
// destination may be source.
void TransposeMatrix4x4Neon(const Matrix4x4f* source, Matrix4x4f* destination);
// out = a * b. out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out[i] = a[i] * b[i] for i < count; out[i] may be a[i] or b[i]. A count of zero
// or less does nothing.
void MultiplyMatrixArrays4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = root * (boneWorld[i] * bindPoses[i]) for i < count. out may be boneWorld:
// the skinned-mesh renderer and the animator replace each bone's world matrix by its
// skinning matrix in place. A count of zero or less does nothing.
void BuildSkinMatricesNeon(const Matrix4x4f* root, const Matrix4x4f* boneWorld, const Matrix4x4f* bindPoses, Matrix4x4f* out, int count);
