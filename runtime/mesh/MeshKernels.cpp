// Normal recalculation.
#include "runtime/mesh/MeshKernels.h"

#include <cmath>
#include <cstring>

// Clears the normals, adds the cross product of two edges of each triangle to its three corners
// and then scales the nonzero sums to unit length, stepping through both vertex arrays by strides
// in bytes.
void RecalculateNormalsKernel(const uint8_t* positions, int positionStride, const uint32_t* triangles,
                              uint32_t vertexCount, int triangleCount, uint8_t* normals, int normalStride)
{
    auto position = [&](uint32_t v) {
        Vector3f p;
        memcpy(&p, positions + (size_t)v * positionStride, sizeof(p));
        return p;
    };
    auto normal = [&](uint32_t v) { return reinterpret_cast<Vector3f*>(normals + (size_t)v * normalStride); };
    // The sums below build up in the output array itself, so it has to start at zero.
    for (uint32_t v = 0; v < vertexCount; ++v)
        *normal(v) = Vector3f(0, 0, 0);
    for (int t = 0; t < triangleCount; ++t)
    {
        const uint32_t a = triangles[3 * t], b = triangles[3 * t + 1], c = triangles[3 * t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const Vector3f pa = position(a);
        const Vector3f n = Cross(position(b) - pa, position(c) - pa);
        *normal(a) = *normal(a) + n;
        *normal(b) = *normal(b) + n;
        *normal(c) = *normal(c) + n;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        Vector3f& n = *normal(v);
        float sum = n.x * n.x + n.y * n.y + n.z * n.z;
        // A zero sum, from an unused vertex or from faces that cancel out, would turn into NaN
        // here.
        if (sum != 0.0f)
            n = n * (1.0f / std::sqrt(sum));
    }
}
