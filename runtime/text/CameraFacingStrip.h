// BuildCameraFacingStrip: a polyline becomes a ribbon facing the camera, two
// vertices a point in camera space, for the line and trail renderers to draw
// as a triangle strip with the camera-to-world matrix as world matrix.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector3f.h"

#include <cstdint>

// One strip vertex: channels position, colour and first texture coordinate
// (mask 13), 24 bytes.
struct StripVertex
{
    Vector3f position;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(StripVertex) == 24);

const uint32_t kStripChannelMask = 13;

struct LineParameters
{
    StripVertex* outVertices = nullptr;
    // min x, y, z then max x, y, z; grown by the input points only.
    float* outBounds = nullptr;
    // Five packed colours, or none (then start and end colour are blended).
    const uint32_t* colorTable = nullptr;
    uint32_t startColor = 0;
    uint32_t endColor = 0;
    Matrix4x4f worldToCamera;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
};

// n >= 2 points; writes 2n vertices.
void BuildCameraFacingStrip(LineParameters& parameters, const Vector3f* points, int n);

// The colour at t in [0, 1] of a five-key table (integer interpolation).
uint32_t InterpolateColorTable(const uint32_t* table, float t);
