// Polygon tessellation for the engine: contours of 2D points in, triangles
// out (vertex and element arrays), by the non-zero winding rule. Works on the
// CPU alone; no graphics context is involved.
#pragma once

struct Tessellator;

Tessellator* NewTessellator();
void DeleteTessellator(Tessellator* tess);

// Adds a closed contour of count points, two floats each, stride bytes apart.
// Contours added before a Tessellate call form one polygon.
void TessAddContour(Tessellator* tess, const void* points, int stride, int count);

// Tessellates the contours added so far into triangles (non-zero winding,
// normal (0, 0, 1)) and clears them. False on a tessellation error; the
// output arrays are then empty.
bool TessTessellate(Tessellator* tess);

// Tessellates the contours added so far into convex polygons of at most
// maxVertices (3 to 8) vertices, by the given winding rule: the triangles are
// merged greedily across shared edges while the union stays convex. Each
// element then takes maxVertices index places, the unused ones holding -1;
// every polygon is counter-clockwise. Clears the contours; false on an error.
enum TessWindingRule
{
    kTessWindingNonZero = 0,
    kTessWindingOdd = 1,
};
bool TessTessellatePolygons(Tessellator* tess, TessWindingRule rule, int maxVertices);

// Output of the last Tessellate: vertices as x, y pairs (the input points and
// any made where edges cross), and three vertex indices per triangle (or
// maxVertices per polygon after TessTessellatePolygons).
const float* TessGetVertices(const Tessellator* tess);
int TessGetVertexCount(const Tessellator* tess);
const int* TessGetElements(const Tessellator* tess);
int TessGetElementCount(const Tessellator* tess);
