// Setting a world matrix with its transform flags on the current device.
#include "runtime/render/DeviceWorldMatrix.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/gfx/GfxDevice.h"

void AssignDeviceWorldMatrix(const Matrix4x4f& matrix, int transformFlags)
{
    CurrentGfxDevice().AssignWorldMatrixAndFlags(matrix.GetPtr(), (uint32_t)transformFlags);
}
