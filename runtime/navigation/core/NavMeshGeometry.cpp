// The geometry primitives, with the exact region order and tolerances that the
// queries' results depend on.
#include "runtime/navigation/core/NavMeshGeometry.h"

// Answers point, segment and overlap questions on triangles and polygons given as packed xyz
// triples, keeping no state between calls. Polygon loops pair vertex i with its predecessor j, so
// an edge is known by the index of its first vertex, and that index is what callers get back.
// Segment clipping and the convex point test need one winding: with x to the right and z up,
// vertices run clockwise. The overlap test tries the edge normals of both polygons and relies on
// projectPoly for the extents.
void closestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    dtVsub(ab, b, a);
    dtVsub(ac, c, a);
    dtVsub(ap, p, a);
    const float d1 = dtVdot(ab, ap), d2 = dtVdot(ac, ap);
    // The point lies behind a along both edges, so corner a is nearest. The later regions rely on
    // the earlier ones having been ruled out.
    if (d1 <= 0.0f && d2 <= 0.0f)
        return dtVcopy(closest, a);
    float bp[3];
    dtVsub(bp, p, b);
    const float d3 = dtVdot(ab, bp), d4 = dtVdot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return dtVcopy(closest, b);
    const float vc = d1 * d4 - d3 * d2;
    // Beyond edge ab but between its ends. With d1 = 3 and d3 = -1 the point lies 3 / 4 of the way
    // from a to b.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return dtVmad(closest, a, ab, d1 / (d1 - d3));
    float cp[3];
    dtVsub(cp, p, c);
    const float d5 = dtVdot(ab, cp), d6 = dtVdot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return dtVcopy(closest, c);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return dtVmad(closest, a, ac, d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        float bc[3];
        dtVsub(bc, c, b);
        return dtVmad(closest, b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // The projection falls inside the face, so vb and vc, scaled by the total, are the weights of
    // b and c.
    const float s = 1.0f / (va + vb + vc);
    float onAb[3];
    dtVmad(onAb, a, ab, vb * s);
    dtVmad(closest, onAb, ac, vc * s);
}

// Solves p = a + u * (c - a) + v * (b - a) in xz and uses the same weights for the height. h is
// written only on success.
bool closestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    const float ca[2] = {c[0] - a[0], c[2] - a[2]};
    const float ba[2] = {b[0] - a[0], b[2] - a[2]};
    const float pa[2] = {p[0] - a[0], p[2] - a[2]};
    const float kcc = ca[0] * ca[0] + ca[1] * ca[1];
    const float kcb = ca[0] * ba[0] + ca[1] * ba[1];
    const float kpc = ca[0] * pa[0] + ca[1] * pa[1];
    const float kbb = ba[0] * ba[0] + ba[1] * ba[1];
    const float kbp = ba[0] * pa[0] + ba[1] * pa[1];
    // An exactly zero xz area makes this infinite; u and v then become infinite or NaN and the
    // range test below fails.
    const float inv = 1.0f / (kcc * kbb - kcb * kcb);
    const float u = (kbb * kpc - kcb * kbp) * inv;
    const float v = (kcc * kbp - kcb * kpc) * inv;
    // The slack lets a point on an edge shared by two triangles pass despite rounding, instead of
    // missing both.
    const float eps = 1e-4f;
    if (u >= -eps && v >= -eps && (u + v) <= 1.0f + eps)
    {
        // With a = (0,0,0), b = (0,2,4), c = (4,4,0) and p at x = 1, z = 1, both weights are 0.25
        // and h = 0.25 * 4 + 0.25 * 2 = 1.5.
        h = a[1] + u * (c[1] - a[1]) + v * (b[1] - a[1]);
        return true;
    }
    return false;
}

float distancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0], pqz = q[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    float dx, dz;
    // A segment without xz length is treated as the point p, which avoids dividing by zero.
    if (d == 0.0f)
    {
        t = 0.0f;
        dx = pt[0] - p[0];
        dz = pt[2] - p[2];
        return dx * dx + dz * dz;
    }
    // For p = (0,0), q = (10,0) and pt = (13,4) in xz, t is 1.3 clamped to 1, and the squared
    // distance is 9 + 16 = 25.
    t = dtClamp((pqx * (pt[0] - p[0]) + pqz * (pt[2] - p[2])) / d, 0.0f, 1.0f);
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

// Narrows the range 0..1 of the segment edge by edge. A segMin of -1 means that it starts inside,
// a segMax of -1 that it ends inside. After a false return the outputs hold only partial results.
bool intersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin, float& tmax,
                            int& segMin, int& segMax)
{
    tmin = 0.0f;
    tmax = 1.0f;
    segMin = segMax = -1;
    float dir[3];
    dtVsub(dir, p1, p0);
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* pi = &verts[i * 3];
        const float* pj = &verts[j * 3];
        const float ex = pi[0] - pj[0], ez = pi[2] - pj[2];
        const float num = ez * (p0[0] - pj[0]) - ex * (p0[2] - pj[2]);
        const float den = dir[2] * ex - dir[0] * ez;
        if (std::fabs(den) < 1e-8f)
        {
            // Parallel to this edge and on its outer side, so no part of the segment can be
            // inside.
            if (num < 0.0f)
                return false;
            continue;
        }
        const float t = num / den;
        // A negative den means that the segment crosses this edge inwards. Going from x = -1 to x
        // = 3 through a square spanning 0..2, it enters at t = 0.25 and leaves at 0.75.
        if (den < 0.0f)
        {
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
            }
            if (tmin > tmax)
                return false;
        }
        else
        {
            if (t < tmax)
            {
                tmax = t;
                segMax = j;
            }
            if (tmax < tmin)
                return false;
        }
    }
    return true;
}

bool pointInConvexPolygon(const float* pt, const float* verts, int nverts)
{
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // The comparison is strict, so a point exactly on an edge counts as inside.
        if ((pt[0] - vj[0]) * (vi[2] - vj[2]) < (pt[2] - vj[2]) * (vi[0] - vj[0]))
            return false;
    }
    return true;
}

// Counts edge crossings, so unlike pointInConvexPolygon it does not depend on the winding. ed and
// et need nverts entries each; entry j belongs to the edge that starts at vertex j.
bool distancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et)
{
    bool inside = false;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // The first condition holds only when the ends differ in z, so the division that follows
        // never has a zero divisor.
        if ((pt[2] < vj[2]) != (pt[2] < vi[2]) && pt[0] < vi[0] + (pt[2] - vi[2]) * (vj[0] - vi[0]) / (vj[2] - vi[2]))
            inside = !inside;
        ed[j] = distancePtSegSqr2D(pt, vj, vi, et[j]);
    }
    return inside;
}

// Needs at least one vertex. The axis is not normalised, so the extents are scaled by its length.
void projectPoly(const float* axis, const float* poly, int npoly, float& rmin, float& rmax)
{
    rmin = rmax = axis[0] * poly[0] + axis[2] * poly[2];
    for (int i = 1; i < npoly; ++i)
    {
        const float d = axis[0] * poly[i * 3] + axis[2] * poly[i * 3 + 2];
        rmin = d < rmin ? d : rmin;
        rmax = d > rmax ? d : rmax;
    }
}

namespace
{
bool SeparatedByEdgesOf(const float* edges, int nedges, const float* polya, int npolya, const float* polyb, int npolyb)
{
    const float eps = 1e-4f;
    for (int i = 0, j = nedges - 1; i < nedges; j = i++)
    {
        const float* va = &edges[j * 3];
        const float* vb = &edges[i * 3];
        const float axis[3] = {vb[2] - va[2], 0.0f, -(vb[0] - va[0])};
        float amin, amax, bmin, bmax;
        projectPoly(axis, polya, npolya, amin, amax);
        projectPoly(axis, polyb, npolyb, bmin, bmax);
        // Shapes that merely touch count as separated: for unit squares at 0..1 and 1..2 along x,
        // bmin = 1 exceeds 1 - 1e-4.
        if (bmax < amin + eps || bmin > amax - eps)
            return true;
    }
    return false;
}
} // namespace

bool overlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb)
{
    if (SeparatedByEdgesOf(polya, npolya, polya, npolya, polyb, npolyb))
        return false;
    // The first polygon's normals alone can miss a gap that only a normal of the second one shows.
    return !SeparatedByEdgesOf(polyb, npolyb, polya, npolya, polyb, npolyb);
}

unsigned char outcodeToNeighbourDirection(const float* pos, const float* bmin, const float* bmax)
{
    // One bit per crossed side. Past the maximum x and below the minimum z gives 1 | 8 = 9, hence
    // direction 7; directions run from +x (0) through +z (2) and -x (4) to -z (6).
    const int code = (pos[0] >= bmax[0] ? 1 : 0) | (pos[2] >= bmax[2] ? 2 : 0) | (pos[0] < bmin[0] ? 4 : 0) |
                     (pos[2] < bmin[2] ? 8 : 0);
    switch (code)
    {
    case 1: return 0;
    case 3: return 1;
    case 2: return 2;
    case 6: return 3;
    case 4: return 4;
    case 12: return 5;
    case 8: return 6;
    case 9: return 7;
    default: return 255;
    }
}
