// The demo's cube: 24 vertices (four per face, so that each face has its own
// normal and colour), positions, normals, uv and per-face colours, two
// triangles a face wound clockwise seen from outside in the left-handed world
// (the front-face winding cameras cull by). Written by the data builder and
// drawn by the mesh tests.
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <cstdint>

class Mesh;

struct DemoCubeFace
{
    Vector3f normal;
    uint8_t color[4];
};

// +X red, -X green, +Y blue, -Y yellow, +Z magenta, -Z cyan; the cube spans -0.5 to 0.5.
extern const DemoCubeFace kDemoCubeFaces[6];

// A new registered mesh named "Cube" holding the cube.
Mesh* NewDemoCubeMesh();
