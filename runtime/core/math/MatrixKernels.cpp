// The matrix kernels on four-lane vectors: every input matrix is read into
// registers before the output is written, which is what lets outputs alias inputs.
#include "runtime/core/math/MatrixKernels.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/simd/Float4.h"

using namespace Simd;

// Loads matrices as column registers, works on the registers and stores each result in one go. The
// array product calls the single product per element, and skinning chains two products per bone.
// Both loops store element i before loading element i + 1, so an output that overlaps a later
// input changes that input before it is read.
void CopyMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    StoreColumns(destination->m_Data, LoadColumns(source->m_Data));
}

void TransposeMatrix4x4Neon(const Matrix4x4f* source, Matrix4x4f* destination)
{
    Columns m = LoadColumns(source->m_Data);
    _MM_TRANSPOSE4_PS(m.c[0], m.c[1], m.c[2], m.c[3]);
    StoreColumns(destination->m_Data, m);
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    StoreColumns(out->m_Data, Multiply(LoadColumns(a->m_Data), LoadColumns(b->m_Data)));
}

void MultiplyMatrixArrays4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
        MultiplyMatrices4x4(a + i, b + i, out + i);
}

void BuildSkinMatricesNeon(const Matrix4x4f* root, const Matrix4x4f* boneWorld, const Matrix4x4f* bindPoses, Matrix4x4f* out, int count)
{
    // Loaded once before the first store, so root keeps its value for the whole loop.
    const Columns rootColumns = LoadColumns(root->m_Data);
    for (int i = 0; i < count; ++i)
    {
        const Columns bone = Multiply(LoadColumns(boneWorld[i].m_Data), LoadColumns(bindPoses[i].m_Data));
        StoreColumns(out[i].m_Data, Multiply(rootColumns, bone));
    }
}
