// The ribbon builder shared by the line and trail renderers.
#include "runtime/text/CameraFacingStrip.h"

#include "runtime/core/math/ColorRGBAf.h"
#include "runtime/mesh/Mesh.h"

#include <cmath>

namespace
{
// Blends each byte lane as a 0 to 1 float and puts it back at the same shift, so the channel order
// does not matter.
uint32_t BlendStartEnd(uint32_t start, uint32_t end, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float a = float((start >> shift) & 0xFF) / 255.0f;
        const float b = float((end >> shift) & 0xFF) / 255.0f;
        out |= uint32_t(PackColorChannel(a * (1.0f - t) + b * t)) << shift;
    }
    return out;
}
} // namespace

uint32_t InterpolateColorTable(const uint32_t* table, float t)
{
    // Scaling by 2^18 - 1 leaves the key index in the top two bits and a fraction below them. At t
    // = 1 the index is 3 and the fraction 255, so table[4] is the last key read; a larger t would
    // read past the table.
    const uint32_t u = (uint32_t)(t * 262143.0f);
    const uint32_t index = u >> 16;
    const int fraction = int((u >> 8) & 0xFF);
    const uint32_t a = table[index];
    const uint32_t b = table[index + 1];
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int ca = int((a >> shift) & 0xFF);
        const int cb = int((b >> shift) & 0xFF);
        // Floor division: the difference may be negative.
        const int d = (cb - ca) * fraction;
        // A fall from 255 to 0 at fraction 255 gives a step of -255 and lands on 0, while the same
        // rise stops at 254. The sum stays between the two keys, so no lane spills into the next.
        const int step = d >= 0 ? d / 256 : -((-d + 255) / 256);
        out |= uint32_t(ca + step) << shift;
    }
    return out;
}

void BuildCameraFacingStrip(LineParameters& parameters, const Vector3f* points, int n)
{
    const Matrix4x4f& m = parameters.worldToCamera;
    float* bounds = parameters.outBounds;
    StripVertex* out = parameters.outVertices;
    Vector3f d(0, 0, 0);
    Vector3f next = m.MultiplyPoint3(points[0]);
    for (int i = 0; i < n; ++i)
    {
        // Counts points, not distance, so width, colour and u advance equally per point however
        // long the segments are. A single point would divide by zero.
        const float t = float(i) / float(n - 1);
        const Vector3f c = next;
        // The last point has no following segment and keeps the previous d.
        if (i < n - 1)
        {
            next = m.MultiplyPoint3(points[i + 1]);
            d = Vector3f(c.x - next.x, c.y - next.y, c.z - next.z);
        }
        // The x and y of c cross d: with the camera at the origin, this is the sideways direction
        // on screen.
        const float sx = c.y * d.z - c.z * d.y;
        const float sy = c.z * d.x - c.x * d.z;
        const float lengthSquared = sx * sx + sy * sy;
        // A repeated point or a segment pointing straight at the camera has no sideways direction;
        // zero puts both vertices on the point instead of dividing by zero.
        const float k = lengthSquared != 0.0f ? 1.0f / std::sqrt(lengthSquared) : 0.0f;
        const float h = ((1.0f - t) * parameters.startWidth + t * parameters.endWidth) * 0.5f;
        const float ox = h * k * sx;
        const float oy = h * k * sy;
        const uint32_t color = parameters.colorTable != nullptr
                                   ? InterpolateColorTable(parameters.colorTable, t)
                                   : BlendStartEnd(parameters.startColor, parameters.endColor, t);
        out[2 * i] = StripVertex{ Vector3f(c.x - ox, c.y - oy, c.z), color, t, 1.0f };
        out[2 * i + 1] = StripVertex{ Vector3f(c.x + ox, c.y + oy, c.z), color, t, 0.0f };
        if (bounds != nullptr)
        {
            // Bounds take the untransformed points, unlike the camera-space vertices, and extend
            // whatever values the caller put there.
            const float p[3] = { points[i].x, points[i].y, points[i].z };
            for (int axis = 0; axis < 3; ++axis)
            {
                bounds[axis] = std::fmin(bounds[axis], p[axis]);
                bounds[axis + 3] = std::fmax(bounds[axis + 3], p[axis]);
            }
        }
    }
}
