// The whole-matrix kernels that draw setup, the transform cache and cameras call
// for every matrix: copy, transpose and product.
#pragma once

struct Matrix4x4f;

void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination);
// destination may be source.
void TransposeMatrix4x4Neon(const Matrix4x4f* source, Matrix4x4f* destination);
// out = a * b; column j of out = ((a.c0 b(0,j) + a.c1 b(1,j)) + a.c2 b(2,j)) + a.c3 b(3,j),
// each product rounded before it is added. out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
