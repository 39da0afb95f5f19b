// The two debug shapes, drawn through immediate mode: a box, and a
// dodecahedron standing in for a sphere.
#include "runtime/core/log/Log.h"
#include "runtime/gfx/GfxDevice.h"

namespace
{
enum ImmediateShape
{
    kShapeBox = 0,
    kShapeSphere = 1,
};

// The dodecahedron's faces touch the sphere of radius 1 at this circumradius.
const float kDodecahedronRadius = 1.258408f;

const float kDodecahedronVertices[20][3] = {
    {0.607f, 0.0f, 0.795f},     {0.188f, 0.577f, 0.795f},   {-0.491f, 0.357f, 0.795f},  {-0.491f, -0.357f, 0.795f},
    {0.188f, -0.577f, 0.795f},  {0.982f, 0.0f, 0.188f},     {0.795f, 0.577f, -0.188f},  {0.304f, 0.934f, 0.188f},
    {-0.304f, 0.934f, -0.188f}, {-0.795f, 0.577f, 0.188f},  {-0.982f, 0.0f, -0.188f},   {-0.795f, -0.577f, 0.188f},
    {-0.304f, -0.934f, -0.188f}, {0.304f, -0.934f, 0.188f}, {0.795f, -0.577f, -0.188f}, {0.491f, 0.357f, -0.795f},
    {-0.188f, 0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f},   {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
};

const int kDodecahedronFaces[12][5] = {
    {0, 1, 2, 3, 4},      {0, 5, 6, 7, 1},      {1, 7, 8, 9, 2},      {2, 9, 10, 11, 3},
    {3, 11, 12, 13, 4},   {4, 13, 14, 5, 0},    {15, 16, 8, 7, 6},    {16, 17, 10, 9, 8},
    {17, 18, 12, 11, 10}, {18, 19, 14, 13, 12}, {19, 15, 6, 5, 14},   {15, 19, 18, 17, 16},
};

// Corner signs of each box face, in the face order -z, +z, -x, +x, -y, +y.
const signed char kBoxFaces[6][4][3] = {
    {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
    {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
    {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},
};
} // namespace

void GfxDevice::DrawImmediateShape(float x, float y, float z, float size, int shape)
{
    if (shape == kShapeBox)
    {
        ImmModeBegin(kPrimitiveQuads);
        ImmModeNormal(0.0f, 0.0f, 0.0f);
        for (const auto& face : kBoxFaces)
            for (const auto& corner : face)
                ImmModeVertex(x + corner[0] * size, y + corner[1] * size, z + corner[2] * size);
        ImmModeEnd();
    }
    else if (shape == kShapeSphere)
    {
        const float radius = size * kDodecahedronRadius;
        ImmModeBegin(kPrimitiveTriangles);
        ImmModeNormal(0.0f, 0.0f, 0.0f);
        auto vertex = [&](int i) {
            const float* v = kDodecahedronVertices[i];
            ImmModeVertex(x + v[0] * radius, y + v[1] * radius, z + v[2] * radius);
        };
        // Each pentagon as a fan of three triangles from its first corner.
        for (const auto& face : kDodecahedronFaces)
            for (int t = 1; t <= 3; ++t)
            {
                vertex(face[0]);
                vertex(face[t]);
                vertex(face[t + 1]);
            }
        ImmModeEnd();
    }
    else
    {
        LogString(kLogModeFatal, "Unknown ImmediateShape");
    }
}
