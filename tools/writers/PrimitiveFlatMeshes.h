// The default resources' primitives made of flat faces, which
// GameObject.CreatePrimitive gives: "Cube.fbx", the unit cube about the
// origin (four vertices a face, each with the face's normal); "New-Plane.fbx",
// 10 x 10 in the xz plane at y 0 facing +y, a grid of kPlaneCells x
// kPlaneCells squares; "Quad.fbx", 1 x 1 in the xy plane at z 0 facing -z
// (towards a camera that looks along +z). Every face shows the whole texture
// upright seen from its front: u runs to the viewer's right (the front
// normal x up, or +x on the cube's top, bottom, the plane and the quad) and v
// up (+y, or +z on the cube's top and the plane, -z on its bottom). Wound
// clockwise seen from the front. Made by code for the data builder and read by
// the tests.
#pragma once

#include "tools/writers/PrimitiveMesh.h"

struct PrimitiveFlatGeometry
{
    static constexpr float kCubeSize = 1.0f;
    static constexpr float kPlaneSize = 10.0f;
    static constexpr int kPlaneCells = 10;
    static constexpr float kQuadSize = 1.0f;
};

PrimitiveGeometry MakePrimitiveCubeGeometry();
PrimitiveGeometry MakePrimitivePlaneGeometry();
PrimitiveGeometry MakePrimitiveQuadGeometry();

// New registered meshes named "Cube", "New-Plane" and "Quad" holding them.
Mesh* NewPrimitiveCubeMesh();
Mesh* NewPrimitivePlaneMesh();
Mesh* NewPrimitiveQuadMesh();
