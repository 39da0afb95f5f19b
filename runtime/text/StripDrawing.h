// Draws a camera-facing strip through the device's dynamic vertex buffer.
#pragma once

#include "runtime/text/CameraFacingStrip.h"

class MaterialPropertyBlock;

// Nothing is drawn when the buffer gives no chunk, for fewer than two points,
// or for more than fit one chunk (2n vertices counted in 32-bit bytes).
bool DrawCameraFacingStrip(LineParameters& parameters, const Vector3f* points, int n, const Matrix4x4f& cameraToWorld,
                           const MaterialPropertyBlock* block, uint32_t channels);
