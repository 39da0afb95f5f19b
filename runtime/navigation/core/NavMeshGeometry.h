// Small pure functions on y-up float triples that the tiled mesh and the
// queries share; "2D" ones work in the xz plane. Their tolerances are part of
// every query built on them.
#pragma once

#include <cmath>

// Supplies the inline vector arithmetic and declares the larger triangle, segment and polygon
// tests built on it. Results go to the leading pointer or to trailing reference parameters, and
// storage belongs to the caller. The vector helpers work one component at a time, while the tests
// take polygons as a packed array with a vertex count.
inline void dtVcopy(float* dest, const float* a) { dest[0] = a[0], dest[1] = a[1], dest[2] = a[2]; }
inline void dtVsub(float* dest, const float* a, const float* b) { dest[0] = a[0] - b[0], dest[1] = a[1] - b[1], dest[2] = a[2] - b[2]; }
inline void dtVadd(float* dest, const float* a, const float* b) { dest[0] = a[0] + b[0], dest[1] = a[1] + b[1], dest[2] = a[2] + b[2]; }
// Each component is read before it is written, so dest may be the same array as a or b.
inline void dtVmad(float* dest, const float* a, const float* b, float s)
{
    dest[0] = a[0] + b[0] * s, dest[1] = a[1] + b[1] * s, dest[2] = a[2] + b[2] * s;
}
// t is not clamped, so values outside 0..1 extrapolate. At t = 0 the result is a; at t = 1
// rounding may leave it slightly off b.
inline void dtVlerp(float* dest, const float* a, const float* b, float t)
{
    dest[0] = a[0] + (b[0] - a[0]) * t, dest[1] = a[1] + (b[1] - a[1]) * t, dest[2] = a[2] + (b[2] - a[2]) * t;
}
inline float dtVdot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Enough for comparing distances, without the square root; limits compared with it must be squared
// too.
inline float dtVdistSqr(const float* a, const float* b)
{
    const float x = b[0] - a[0], y = b[1] - a[1], z = b[2] - a[2];
    return x * x + y * y + z * z;
}
inline float dtVdist(const float* a, const float* b) { return std::sqrt(dtVdistSqr(a, b)); }
inline float dtVdist2DSqr(const float* a, const float* b)
{
    const float x = b[0] - a[0], z = b[2] - a[2];
    return x * x + z * z;
}
// Grows a box corner in place, so mn must hold a real point or a large start value first. A NaN in
// v leaves mn unchanged.
inline void dtVmin(float* mn, const float* v) { mn[0] = v[0] < mn[0] ? v[0] : mn[0], mn[1] = v[1] < mn[1] ? v[1] : mn[1], mn[2] = v[2] < mn[2] ? v[2] : mn[2]; }
inline void dtVmax(float* mx, const float* v) { mx[0] = v[0] > mx[0] ? v[0] : mx[0], mx[1] = v[1] > mx[1] ? v[1] : mx[1], mx[2] = v[2] > mx[2] ? v[2] : mx[2]; }
// A NaN fails both comparisons and is returned as it is.
template<class T>
inline T dtClamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }

void closestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);
bool closestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h);
// Returns the squared distance; t tells where on the segment the nearest point lies, 0 at p and 1
// at q.
float distancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t);
bool intersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin, float& tmax,
                            int& segMin, int& segMax);
bool pointInConvexPolygon(const float* pt, const float* verts, int nverts);
bool distancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et);
void projectPoly(const float* axis, const float* poly, int npoly, float& rmin, float& rmax);
bool overlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb);
// 255 when pos lies inside the box in xz; a point on the maximum border is outside.
unsigned char outcodeToNeighbourDirection(const float* pos, const float* bmin, const float* bmax);
