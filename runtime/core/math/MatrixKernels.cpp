// Provisional: plain scalar forms of the matrix kernels with the exact arithmetic
// of the vectorised ones, which replace this file.
#include "runtime/core/math/MatrixKernels.h"

#include "runtime/core/math/Matrix4x4f.h"

#include <cstring>

void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    std::memmove(destination->m_Data, source->m_Data, sizeof(source->m_Data));
}

void TransposeMatrix4x4Neon(const Matrix4x4f* source, Matrix4x4f* destination)
{
    Matrix4x4f result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.Get(r, c) = source->Get(c, r);
    *destination = result;
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    Matrix4x4f result;
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r)
            result.Get(r, j) = ((a->Get(r, 0) * b->Get(0, j) + a->Get(r, 1) * b->Get(1, j)) + a->Get(r, 2) * b->Get(2, j))
                               + a->Get(r, 3) * b->Get(3, j);
    *out = result;
}
