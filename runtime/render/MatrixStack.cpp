// The matrix stacks and the script API's push and pop of the device matrices.
#include "runtime/render/MatrixStack.h"

#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxDevice.h"

namespace
{
// Saves and restores the device's view, world and projection matrices through three stacks shared
// by the whole program. PushDeviceMatrices and PopDeviceMatrices treat the three alike, which
// keeps their depths equal.
struct DeviceMatrixStacks
{
    MatrixStack world;
    MatrixStack view;
    MatrixStack projection;
};

DeviceMatrixStacks& Stacks()
{
    static DeviceMatrixStacks stacks;
    return stacks;
}

Matrix4x4f ReadDeviceMatrix(void (GfxDevice::*read)(float*) const)
{
    Matrix4x4f matrix;
    (CurrentGfxDevice().*read)(matrix.GetPtr());
    return matrix;
}
} // namespace

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0].SetIdentity();
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    // The depth starts at 1, so fifteen pushes fit.
    if (m_Depth >= kMaxDepth)
    {
        LogString(kLogModeError, "Matrix stack full depth reached");
        return;
    }
    // The slot is filled before the depth rises, so that the matching pop finds this matrix on
    // top: from depth 1, slot 0 is written, and Pop back to depth 1 makes Top read slot 0.
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        LogString(kLogModeError, "Matrix stack empty");
        return;
    }
    --m_Depth;
}

void PushDeviceMatrices()
{
    if (!HasCurrentGfxDevice())
        return;
    DeviceMatrixStacks& stacks = Stacks();
    stacks.view.Push(ReadDeviceMatrix(&GfxDevice::ReadViewMatrix));
    stacks.world.Push(ReadDeviceMatrix(&GfxDevice::ReadWorldMatrix));
    stacks.projection.Push(ReadDeviceMatrix(&GfxDevice::ReadProjectionMatrix));
}

void PopDeviceMatrices()
{
    if (!HasCurrentGfxDevice())
        return;
    DeviceMatrixStacks& stacks = Stacks();
    stacks.view.Pop();
    stacks.world.Pop();
    stacks.projection.Pop();
    GfxDevice& device = CurrentGfxDevice();
    // After a pop refused at depth 1 the device still receives slot 0.
    device.AssignViewMatrix(stacks.view.Top().GetPtr());
    device.AssignWorldMatrix(stacks.world.Top().GetPtr());
    device.AssignProjectionMatrix(stacks.projection.Top().GetPtr());
}

void ResetDeviceMatrixStacks()
{
    DeviceMatrixStacks& stacks = Stacks();
    stacks.world.Reset();
    stacks.view.Reset();
    stacks.projection.Reset();
}
