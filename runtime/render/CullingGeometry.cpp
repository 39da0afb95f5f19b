// Geometry helpers of culling: boxes, planes, rays, frustum corners, clipping.
#include "runtime/render/CullingGeometry.h"

#include "runtime/core/math/Matrix3x3f.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Works only on its arguments and keeps no state between calls; results come back as return
// values, out references or caller arrays. Boxes come in two forms, center with half extents and
// min with max corners, and the two corner functions use different orders. Plane normals point to
// the kept side, so box tests reject on a negative signed distance and the clipper keeps points at
// zero or above. Shadow fitting builds on the rest: the box clipper sends its faces through the
// polygon clipper, which uses the segment test, then extends the points with the slab test.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

float Axis(const Vector3f& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Hands back the homogeneous w from row 3 apart from the point, so that the caller can check it
// before dividing.
Vector3f MatrixPointW(const Matrix4x4f& m, const Vector3f& p, float& w)
{
    w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    return m.MultiplyPoint3(p);
}

// The half size along an output axis is the sum of the absolute row entries times the extents, as
// some corner has the signs that make every term positive. Extents (1, 1, 1) turned 45 degrees
// about z give about (1.41, 1.41, 1).
void RotatedExtents(const Matrix3x3f& r, const Vector3f& e, Vector3f& out)
{
    out.x = std::fabs(r.Get(0, 0)) * e.x + std::fabs(r.Get(0, 1)) * e.y + std::fabs(r.Get(0, 2)) * e.z;
    out.y = std::fabs(r.Get(1, 0)) * e.x + std::fabs(r.Get(1, 1)) * e.y + std::fabs(r.Get(1, 2)) * e.z;
    out.z = std::fabs(r.Get(2, 0)) * e.x + std::fabs(r.Get(2, 1)) * e.y + std::fabs(r.Get(2, 2)) * e.z;
}
} // namespace

void AABBClosestPoint(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSquaredDistance)
{
    Vector3f offset = p - box.m_Center;
    float sum = 0.0f;
    // The pointers let the loop clamp the offset in place, one axis at a time. For a box at the
    // origin with extents 1 and p = (3, 0, -2), the sum is 4 + 1 = 5 and the offset becomes (1, 0,
    // -1).
    float* components[3] = {&offset.x, &offset.y, &offset.z};
    for (int i = 0; i < 3; ++i)
    {
        const float extent = Axis(box.m_Extent, i);
        float& c = *components[i];
        if (c < -extent)
        {
            sum += (c + extent) * (c + extent);
            c = -extent;
        }
        else if (c > extent)
        {
            sum += (c - extent) * (c - extent);
            c = extent;
        }
    }
    // Returning p itself avoids the rounding of subtracting the center and adding it back.
    if (sum == 0.0f)
    {
        outPoint = p;
        outSquaredDistance = 0.0f;
        return;
    }
    outPoint = box.m_Center + offset;
    outSquaredDistance = sum;
}

// Goes through min and max corners, since growing one side moves the center as well. On one axis,
// center 0 and extent 1 with a point at 3 span -1 to 3, which gives center 1 and extent 2.
void AABBGrowToInclude(AABB& box, const Vector3f& point)
{
    const Vector3f minimum = Min(box.m_Center - box.m_Extent, point);
    const Vector3f maximum = Max(box.m_Center + box.m_Extent, point);
    box.m_Center = (minimum + maximum) * 0.5f;
    box.m_Extent = (maximum - minimum) * 0.5f;
}

void AABBComputeCorners(const AABB& box, Vector3f corners[8])
{
    // Bits 0, 1 and 2 of the index choose the positive side of x, y and z, so corner 5 is (+x, -y,
    // +z). This is not the order that ClipBoxFacesAndExtrude expects.
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(box.m_Center.x + ((i & 1) ? box.m_Extent.x : -box.m_Extent.x),
                              box.m_Center.y + ((i & 2) ? box.m_Extent.y : -box.m_Extent.y),
                              box.m_Center.z + ((i & 4) ? box.m_Extent.z : -box.m_Extent.z));
}

bool AABBOverlapsStrict(const AABB& a, const AABB& b) { return AABB::OverlapsStrict(a, b); }

bool IntersectSphereAABB(const AABB& box, const Vector3f& center, float radius)
{
    // The comparison is strict: a sphere that just touches the box does not count, and a zero
    // radius never passes.
    return AABB::SquaredDistanceTo(center, box) < radius * radius;
}

// Empty means the inverted infinite box, and either corner at its infinity is enough. A box with
// finite but swapped corners is not reported as empty.
bool MinMaxAABBIsEmpty(const MinMaxAABB& box)
{
    return box.m_Min == Vector3f(kInfinity, kInfinity, kInfinity) ||
           box.m_Max == Vector3f(-kInfinity, -kInfinity, -kInfinity);
}

MinMaxAABB MinMaxAABBMerge(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result;
    if (!MinMaxAABBIsEmpty(a))
        result = a;
    // Both corners of b go into both the minimum and the maximum, so an empty b has to be skipped:
    // its infinities would otherwise stretch the result without limit.
    if (!MinMaxAABBIsEmpty(b))
    {
        result.m_Min = Min(Min(result.m_Min, b.m_Max), b.m_Min);
        result.m_Max = Max(Max(result.m_Max, b.m_Max), b.m_Min);
    }
    return result;
}

// Corner i + 4 is corner i moved to the maximum z. The face table in ClipBoxFacesAndExtrude and
// the clip corners of FrustumCornersFromInverseMatrix follow the same order, so they must change
// together.
void MinMaxAABBComputeCorners(const MinMaxAABB& box, Vector3f corners[8])
{
    const Vector3f& a = box.m_Min;
    const Vector3f& b = box.m_Max;
    corners[0] = Vector3f(a.x, a.y, a.z);
    corners[1] = Vector3f(b.x, a.y, a.z);
    corners[2] = Vector3f(b.x, b.y, a.z);
    corners[3] = Vector3f(a.x, b.y, a.z);
    corners[4] = Vector3f(a.x, a.y, b.z);
    corners[5] = Vector3f(b.x, a.y, b.z);
    corners[6] = Vector3f(b.x, b.y, b.z);
    corners[7] = Vector3f(a.x, b.y, b.z);
}

// The translation reaches only the center. Absolute values keep the extents positive under
// mirroring: a scale of -2 on x turns an extent of 3 into 6. Under rotation the result encloses
// the turned box and is usually larger than it.
void TransformAABBByAbsMatrix(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f& e = box.m_Extent;
    const Vector3f center = m.MultiplyPoint3(box.m_Center);
    Vector3f extent;
    extent.x = std::fabs(m.Get(0, 0) * e.x) + std::fabs(m.Get(0, 1) * e.y) + std::fabs(m.Get(0, 2) * e.z);
    extent.y = std::fabs(m.Get(1, 0) * e.x) + std::fabs(m.Get(1, 1) * e.y) + std::fabs(m.Get(1, 2) * e.z);
    extent.z = std::fabs(m.Get(2, 0) * e.x) + std::fabs(m.Get(2, 1) * e.y) + std::fabs(m.Get(2, 2) * e.z);
    out = AABB(center, extent);
}

void AABBToWorldSpace(const AABB& local, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    const Matrix3x3f r = rotation.ToMatrix3x3f();
    Vector3f extent;
    RotatedExtents(r, local.m_Extent, extent);
    out = AABB(r.MultiplyVector3(local.m_Center) + position, extent);
}

// Undoes the translation first, then the rotation; the conjugate is the inverse only for a unit
// quaternion. This does not restore a box sent through AABBToWorldSpace, because each step
// encloses again: extents of 1 turned 45 degrees about z grow to 1.41 in x and y, and to 2 on the
// way back.
void AABBToLocalSpace(const AABB& world, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    const Quaternionf conjugate(-rotation.x, -rotation.y, -rotation.z, rotation.w);
    const Matrix3x3f r = conjugate.ToMatrix3x3f();
    Vector3f extent;
    RotatedExtents(r, world.m_Extent, extent);
    out = AABB(r.MultiplyVector3(world.m_Center - position), extent);
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int i = 0; i < count; ++i)
    {
        const Plane& p = planes[i];
        // Signed distance of the box corner farthest along the normal; if even that one is behind,
        // the whole box is. With normal (1, 0, 0), distance 0, center x -3 and extent 2, it is -1
        // and the box is rejected. A box outside the volume can still pass when no single plane
        // has it wholly behind, and a count of zero accepts every box.
        const float s = p.normal.x * c.x + p.normal.y * c.y + p.normal.z * c.z + p.distance +
                        std::fabs(p.normal.x) * e.x + std::fabs(p.normal.y) * e.y + std::fabs(p.normal.z) * e.z;
        if (s < 0.0f)
            return false;
    }
    return true;
}

bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask)
{
    uint32_t bit = 1;
    // Stops after the highest set bit. The test for zero ends the loop when bit 31 is in the mask,
    // since the next shift clears the bit and it would stay below the mask forever.
    for (int i = 0; bit != 0 && bit <= mask; ++i, bit <<= 1)
        if ((mask & bit) != 0 && !IntersectAABBPlanes(box, planes + i, 1))
            return false;
    return true;
}

bool TestPlanesAABB(const Plane* planes, int count, const AABB& box)
{
    uint32_t mask = 0;
    if (count == 6)
        mask = 63;
    else
        for (int i = 0; i < count && i < 32; ++i)
            mask |= 1u << i;
    return IntersectAABBPlaneMask(box, planes, mask);
}

float NearestPlaneDepthBehind(const Vector3f& point, const Plane* planes, int count)
{
    float nearest = -kInfinity;
    bool behindAny = false;
    for (int i = 0; i < count; ++i)
    {
        const float d = PlaneDistance(planes[i], point);
        // Keeps the negative distance closest to zero, so the result is the smallest depth behind
        // a plane, made positive. Distances of -3, -0.5 and 2 give 0.5; a point behind none gives
        // 0.
        if (d < 0.0f && d > nearest)
        {
            nearest = d;
            behindAny = true;
        }
    }
    return behindAny ? -nearest : 0.0f;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT)
{
    const float denominator = Dot(plane.normal, ray.m_Direction);
    // A nearly parallel ray counts as a miss and leaves outT unset. A hit behind the origin also
    // returns false, but by then outT has been written.
    if (std::fabs(denominator) < 1e-6f)
        return false;
    outT = (-Dot(plane.normal, ray.m_Origin) - plane.distance) / denominator;
    return outT > 0.0f;
}

// Unlike the ray test, this accepts both ends of the range, so a segment that starts or ends on
// the plane gives a point. outPoint is written only on success.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f ab = b - a;
    const float denominator = Dot(plane.normal, ab);
    if (std::fabs(denominator) < 1e-6f)
        return false;
    const float t = (-Dot(plane.normal, a) - plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = a + ab * t;
    return true;
}

// Möller-Trumbore test: u and v are the barycentric weights of b and c, and each is checked before
// the next is computed. The determinant is compared by absolute value, so both sides of the
// triangle can be hit. outT is in multiples of the ray direction's length and is set only on a
// hit.
bool IntersectRayTriangleDistance(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT)
{
    const Vector3f edge1 = b - a;
    const Vector3f edge2 = c - a;
    const Vector3f p = Cross(ray.m_Direction, edge2);
    const float determinant = Dot(edge1, p);
    if (std::fabs(determinant) < 1e-6f)
        return false;
    const float inverse = 1.0f / determinant;
    const Vector3f s = ray.m_Origin - a;
    const float u = Dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f q = Cross(s, edge1);
    const float v = Dot(ray.m_Direction, q) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = Dot(edge2, q) * inverse;
    if (t < 0.0f)
        return false;
    outT = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangleDistance(ray, a, b, c, t);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

void FrustumCornersFromInverseMatrix(const Matrix4x4f& m, Vector3f corners[8])
{
    // Clip space corners with depth from -1 at the near face to 1 at the far face, so the matrix
    // must be the inverse of a projection with that depth range.
    static const float kClip[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int i = 0; i < 8; ++i)
    {
        float w;
        const Vector3f p = MatrixPointW(m, Vector3f(kClip[i][0], kClip[i][1], kClip[i][2]), w);
        // A corner whose w is almost zero has no usable finite position and becomes the origin
        // instead of an infinite value.
        corners[i] = std::fabs(w) <= 1e-7f ? Vector3f(0.0f, 0.0f, 0.0f) : p / w;
    }
}

void SliceFrustumCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8])
{
    for (int i = 0; i < 4; ++i)
    {
        // Near and far are copied before writing, so out may be the same array as corners. The
        // fractions run linearly along each edge: with near at depth 1 and far at 11, fractions
        // 0.2 and 0.5 give depths 3 and 6.
        const Vector3f n = corners[i];
        const Vector3f f = corners[i + 4];
        out[i] = n + (f - n) * nearFraction;
        out[i + 4] = n + (f - n) * farFraction;
    }
}

// Walks the edges and emits the crossing before the end point, which preserves the winding.
// Clipping (-1, 0, 0), (1, -1, 0), (1, 1, 0) to x >= 0 gives (0, -0.5, 0), the two points at x =
// 1, then (0, 0.5, 0). out must not overlap polygon, which is still being read. cutCount is added
// to, never reset, so the caller sets it first. Points beyond either capacity are dropped.
uint8_t ClipPolygonByPlane(const Vector3f* polygon, int count, const Plane& plane, Vector3f* out, int outCapacity,
                           Vector3f* cut, uint8_t& cutCount, int cutCapacity)
{
    if (count < 3)
        return 0;
    int written = 0;
    for (int j = 0; j < count; ++j)
    {
        const Vector3f& a = polygon[j];
        const Vector3f& b = polygon[(j + 1) % count];
        const bool aFront = PlaneDistance(plane, a) >= 0.0f;
        const bool bFront = PlaneDistance(plane, b) >= 0.0f;
        Vector3f crossing;
        if (aFront != bFront && IntersectSegmentPlane(a, b, plane, crossing))
        {
            if (written < outCapacity)
                out[written++] = crossing;
            if (cutCount < cutCapacity && cutCount < 255)
                cut[cutCount++] = crossing;
        }
        if (bFront && written < outCapacity)
            out[written++] = b;
    }
    return uint8_t(std::min(written, 255));
}

namespace
{
float Determinant3(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
}

// det of the 4x4 rows (a_i, b_i, c_i, 1).
float DeterminantWithOnes(const Vector3f r[4])
{
    float det = 0.0f;
    for (int skip = 0; skip < 4; ++skip)
    {
        Vector3f rows[3];
        int n = 0;
        for (int i = 0; i < 4; ++i)
            if (i != skip)
                rows[n++] = r[i];
        // Expansion along the column of ones (column 3): sign (-1)^(skip + 3).
        const float sign = ((skip + 3) & 1) != 0 ? -1.0f : 1.0f;
        det += sign * Determinant3(rows[0], rows[1], rows[2]);
    }
    return det;
}

bool InsideSphere(const Vector3f& p, const Vector3f& center, float radiusSquared)
{
    return SqrMagnitude(p - center) <= radiusSquared;
}

// Slab test of the ray origin + t * direction against the box: the entry and
// exit parameters; false when the ray misses.
bool RaySlabs(const Vector3f& origin, const Vector3f& direction, const MinMaxAABB& box, float& entry, float& exit)
{
    constexpr float kInfinite = 1e30f;
    entry = -kInfinite;
    exit = kInfinite;
    for (int a = 0; a < 3; ++a)
    {
        // The ray runs along this slab and never crosses its sides, so it misses if the origin
        // lies outside and otherwise the axis sets no limit. This also avoids dividing by almost
        // zero.
        if (std::fabs(direction[a]) <= 1e-10f)
        {
            if (origin[a] < box.m_Min[a] || origin[a] > box.m_Max[a])
                return false;
            continue;
        }
        float t0 = (box.m_Min[a] - origin[a]) / direction[a];
        float t1 = (box.m_Max[a] - origin[a]) / direction[a];
        // A negative direction reaches the maximum side first. Entry may be negative, so a box
        // behind the origin still counts as a hit: origin 1 and direction 2 in a slab from 0 to 4
        // give -0.5 and 1.5.
        if (t0 > t1)
            std::swap(t0, t1);
        entry = std::max(entry, t0);
        exit = std::min(exit, t1);
        if (entry > exit)
            return false;
    }
    return true;
}
} // namespace

void CircumscribedSphereOfFourPoints(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3,
                                     Vector3f& outCenter, float& outRadius)
{
    const Vector3f p[4] = {p0, p1, p2, p3};
    float sq[4];
    for (int i = 0; i < 4; ++i)
        sq[i] = SqrMagnitude(p[i]);
    // Coplanar points make this zero, and the divisions by it below are then not finite.
    const float a = DeterminantWithOnes(p);
    Vector3f rx[4], ry[4], rz[4];
    for (int i = 0; i < 4; ++i)
    {
        // Replacing one coordinate column with the squared lengths gives the numerator for that
        // axis of the center, as in Cramer's rule.
        rx[i] = Vector3f(sq[i], p[i].y, p[i].z);
        ry[i] = Vector3f(p[i].x, sq[i], p[i].z);
        rz[i] = Vector3f(p[i].x, p[i].y, sq[i]);
    }
    const float dx = DeterminantWithOnes(rx);
    const float dy = DeterminantWithOnes(ry);
    const float dz = DeterminantWithOnes(rz);
    // c: det of the rows (|p|², x, y, z), expanded along its first column.
    float c = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        Vector3f rows[3];
        int n = 0;
        for (int j = 0; j < 4; ++j)
            if (j != i)
                rows[n++] = p[j];
        c += ((i & 1) != 0 ? -1.0f : 1.0f) * sq[i] * Determinant3(rows[0], rows[1], rows[2]);
    }
    outCenter = Vector3f(dx, dy, dz) / (2.0f * a);
    // The sphere satisfies a|x|² - (dx, dy, dz)·x + c = 0; completing the square gives the squared
    // radius as |center|² - c / a.
    outRadius = std::sqrt(SqrMagnitude(outCenter) - c / a);
}

void BoundingSphereOfFourCorners(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    const Vector3f& c0 = corners[0];
    const Vector3f& c3 = corners[3];
    const Vector3f& c5 = corners[5];
    const Vector3f& c7 = corners[7];
    // Corners 5 and 7 are opposite corners of the far face. In a slice that is short for its
    // width, the sphere around them already holds the near corners and no larger one is needed.
    Vector3f center = (c5 + c7) * 0.5f;
    float radiusSquared = SqrMagnitude(c7 - center);
    if (InsideSphere(c0, center, radiusSquared) && InsideSphere(c3, center, radiusSquared))
    {
        outCenter = center;
        outRadius = std::sqrt(radiusSquared);
        return;
    }
    center = (c0 + c3) * 0.5f;
    radiusSquared = SqrMagnitude(c3 - center);
    if (InsideSphere(c5, center, radiusSquared) && InsideSphere(c7, center, radiusSquared))
    {
        outCenter = center;
        outRadius = std::sqrt(radiusSquared);
        return;
    }
    CircumscribedSphereOfFourPoints(c0, c3, c5, c7, outCenter, outRadius);
}

int ClipBoxFacesAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& bounds,
                           Vector3f* out)
{
    // A plane adds at most one corner to a convex polygon, so a quad cut by six planes has at most
    // 10 and fits.
    constexpr int kFaceCapacity = 16;
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    const Plane planes[6] = {
        {Vector3f(0, 1, 0), -bounds.m_Min.y}, {Vector3f(0, -1, 0), bounds.m_Max.y},
        {Vector3f(1, 0, 0), -bounds.m_Min.x}, {Vector3f(-1, 0, 0), bounds.m_Max.x},
        {Vector3f(0, 0, 1), -bounds.m_Min.z}, {Vector3f(0, 0, -1), bounds.m_Max.z},
    };
    Vector3f points[kClipBoxMaxPoints];
    int pointCount = 0;
    for (const auto& face : kFaces)
    {
        // Two buffers swap roles after each plane, because the clipper cannot write over its
        // input; current marks the latest result.
        Vector3f buffers[2][kFaceCapacity];
        int count = 4;
        for (int i = 0; i < 4; ++i)
            buffers[0][i] = corners[face[i]];
        int current = 0;
        for (const Plane& plane : planes)
        {
            Vector3f cut[kFaceCapacity];
            uint8_t cutCount = 0;
            count = ClipPolygonByPlane(buffers[current], count, plane, buffers[current ^ 1], kFaceCapacity, cut,
                                       cutCount, kFaceCapacity);
            current ^= 1;
            if (count == 0)
                break;
        }
        // Neighboring faces repeat their shared corners and nothing removes the duplicates: a box
        // wholly inside the bounds gives 6 * 4 = 24 points here.
        for (int i = 0; i < count && pointCount < kClipBoxMaxPoints; ++i)
            points[pointCount++] = buffers[current][i];
    }
    // Corners of the bounds inside the box are corners of the cut too; bounds
    // wholly inside the box meet no face of it and give only these.
    {
        Vector3f centroid(0, 0, 0);
        for (int i = 0; i < 8; ++i)
            centroid += corners[i] * 0.125f;
        Plane boxPlanes[6];
        for (int f = 0; f < 6; ++f)
        {
            const Vector3f& a = corners[kFaces[f][0]];
            Vector3f n = Cross(corners[kFaces[f][1]] - a, corners[kFaces[f][3]] - a);
            const float length = Magnitude(n);
            n = length > 0.0f ? n / length : n;
            boxPlanes[f] = Plane{n, -Dot(n, a)};
            // The winding of the corners may make a normal point outward, for example in a
            // mirrored box. The centroid lies inside, so a plane that has it behind is flipped.
            if (PlaneDistance(boxPlanes[f], centroid) < 0.0f)
                boxPlanes[f] = Plane{n * -1.0f, Dot(n, a)};
        }
        Vector3f boundsCorners[8];
        MinMaxAABBComputeCorners(bounds, boundsCorners);
        for (const Vector3f& corner : boundsCorners)
        {
            bool inside = true;
            // The small tolerance keeps bounds corners that lie on a box face despite rounding.
            for (const Plane& plane : boxPlanes)
                inside = inside && PlaneDistance(plane, corner) >= -1e-5f;
            if (inside && pointCount < kClipBoxMaxPoints)
                points[pointCount++] = corner;
        }
    }
    int written = 0;
    for (int i = 0; i < pointCount; ++i)
    {
        const Vector3f& p = points[i];
        out[written++] = p;
        const Vector3f back = direction * -1.0f;
        float entry = 0.0f, exit = 0.0f;
        // The points lie in the bounds up to rounding, so exit is where the backward ray leaves
        // them. If rounding makes the ray miss, only the point itself is written, so callers
        // should use the returned count and not assume pairs.
        if (RaySlabs(p, back, bounds, entry, exit))
        {
            if (exit >= 0.0f)
                out[written++] = p + back * exit;
            else if (entry >= 0.0f)
                out[written++] = p + back * entry;
        }
    }
    return written;
}
