// Processor-side vertex kernels used by mesh editing.
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <cstdint>

// Face normals (not normalised, so larger faces weigh more) summed per vertex,
// then normalised; a vertex of no triangle keeps a zero normal. Triangles
// naming vertices at or past vertexCount are skipped.
void RecalculateNormalsKernel(const uint8_t* positions, int positionStride, const uint32_t* triangles,
                              uint32_t vertexCount, int triangleCount, uint8_t* normals, int normalStride);
