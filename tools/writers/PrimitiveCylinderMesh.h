// The default resources' "New-Cylinder.fbx", the mesh GameObject.CreatePrimitive
// gives a cylinder: radius 0.5 about the y axis from y -1 to 1 (height 2, as
// its capsule collider). The side is one band between the top and the bottom
// rim, kSegments columns around y from +x towards -z (as the sphere turns), a
// seam column doubled, u around and v by height (1 at the top, 0 at the
// bottom), its normals pointing straight out from the axis; each cap is a fan
// from its centre over a rim of its own with normal +y or -y and texture
// coordinates laid flat (x + 0.5, z + 0.5). Wound clockwise seen from outside.
// Made by code for the data builder and read by the tests.
#pragma once

#include "tools/writers/PrimitiveMesh.h"

struct PrimitiveCylinderGeometry : PrimitiveGeometry
{
    static constexpr float kRadius = 0.5f;
    static constexpr float kHeight = 2.0f;
    static constexpr int kSegments = 48;
};

PrimitiveCylinderGeometry MakePrimitiveCylinderGeometry();

// A new registered mesh named "New-Cylinder" holding the geometry.
Mesh* NewPrimitiveCylinderMesh();
