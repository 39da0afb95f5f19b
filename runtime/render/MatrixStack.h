// The script API's matrix stacks (GL.PushMatrix / GL.PopMatrix): sixteen
// entries deep, one each for the world, view and projection matrices.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"

class MatrixStack
{
public:
    static constexpr int kMaxDepth = 16;

    MatrixStack() { Reset(); }
    // Depth 1 with the identity on top.
    void Reset();
    // "Matrix stack full depth reached" at depth 16, and nothing changes.
    void Push(const Matrix4x4f& matrix);
    // "Matrix stack empty" at depth 1, and nothing changes.
    void Pop();
    const Matrix4x4f& Top() const { return m_Matrices[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kMaxDepth];
    int m_Depth = 1;
};

// Pushes the device's view, world and projection matrices onto their stacks.
void PushDeviceMatrices();
// Pops the three stacks and gives the device the matrices now on top.
void PopDeviceMatrices();
// The three stacks back to their start (engine start-up).
void ResetDeviceMatrixStacks();
