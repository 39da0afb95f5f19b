// The light-volume meshes the deferred lighting draws point and spot lights
// with, made by code for the default resources: a coarse and a fine sphere
// (an icosahedron and a twice-subdivided one) that enclose the unit sphere,
// and a pyramid whose apex sits at the origin and whose base is the square
// (±1, ±1) at z = 1, enclosing a cone of that opening. Triangles are wound
// like the demo cube's (clockwise seen from outside), so that back-face
// culling keeps the faces turned to the camera.
#pragma once

class Mesh;

// Every face plane lies at least this far (1) from the centre.
Mesh* NewIcosahedronMesh();
Mesh* NewIcosphereMesh();
Mesh* NewPyramidMesh();
