// The default resources' "New-Capsule.fbx", the mesh GameObject.CreatePrimitive
// gives a capsule: radius 0.5 about the y axis, 2 high, so its two caps are
// half spheres about (0, +-0.5, 0) joined by a cylinder from y -0.5 to 0.5.
// Rows run from the top pole to the bottom one: kCapRings bands down each cap
// and one band down the cylinder, the equator row doubled at each cap's rim;
// kSegments columns around y, a seam column doubled for the texture
// coordinates (u around from +x, v from 1 at the top to 0 at the bottom by
// height). Each normal points out from the nearest point of the axis segment.
// Wound like the sphere (clockwise seen from outside); the poles' sliver
// triangles are left out. Made by code for the data builder and read by the tests.
#pragma once

#include "tools/writers/PrimitiveMesh.h"

struct PrimitiveCapsuleGeometry : PrimitiveGeometry
{
    static constexpr float kRadius = 0.5f;
    static constexpr float kHeight = 2.0f;
    static constexpr int kCapRings = 16;
    static constexpr int kSegments = 48;
    static constexpr int kRows = 2 * (kCapRings + 1);
};

PrimitiveCapsuleGeometry MakePrimitiveCapsuleGeometry();

// A new registered mesh named "New-Capsule" holding the geometry.
Mesh* NewPrimitiveCapsuleMesh();
