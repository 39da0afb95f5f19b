// Setting a world matrix with its transform flags on the current device.
#pragma once

struct Matrix4x4f;

void AssignDeviceWorldMatrix(const Matrix4x4f& matrix, int transformFlags);
