// The default resources' "New-Sphere.fbx", the mesh GameObject.CreatePrimitive
// gives a sphere: radius 0.5 about the origin, kRings bands from the top pole
// to the bottom one and kSegments around y, a seam column doubled for the
// texture coordinates (u around from +x, v from 1 at the top to 0), each
// normal the unit vector from the centre. Triangles are wound like the demo
// cube's (clockwise seen from outside); the poles' sliver triangles are left
// out. Made by code for the data builder and read by the tests.
#pragma once

#include "tools/writers/PrimitiveMesh.h"

struct PrimitiveSphereGeometry : PrimitiveGeometry
{
    static constexpr float kRadius = 0.5f;
    static constexpr int kRings = 32;
    static constexpr int kSegments = 48;
};

PrimitiveSphereGeometry MakePrimitiveSphereGeometry();

// A new registered mesh named "New-Sphere" holding the geometry.
Mesh* NewPrimitiveSphereMesh();
