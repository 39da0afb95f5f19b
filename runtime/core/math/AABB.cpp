// Box overlap, containment, distance and ray tests, and the enclosing box of a transformed box.
#include "runtime/core/math/AABB.h"

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Ray.h"

#include <cmath>
#include <limits>

bool AABB::OverlapsStrict(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool AABB::Overlaps(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

void TransformAABBByCorners(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f lo = box.m_Center - box.m_Extent;
    const Vector3f hi = box.m_Center + box.m_Extent;
    MinMaxAABB bounds;
    // Corners with x varying fastest, then y, then z.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        bounds.Encapsulate(m.MultiplyPoint3(p));
    }
    out = AABB((bounds.m_Max + bounds.m_Min) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
}

bool AABB::Contains(const AABB& box, const Vector3f& p)
{
    for (int i = 0; i < 3; ++i)
    {
        // Written so that a NaN coordinate lies outside.
        if (!(p[i] >= box.m_Center[i] - box.m_Extent[i] && p[i] <= box.m_Center[i] + box.m_Extent[i]))
            return false;
    }
    return true;
}

float AABB::SquaredDistanceTo(const Vector3f& p, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float d = p[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        if (d < -e)
        {
            const float excess = d + e;
            sum += excess * excess;
        }
        else if (d > e)
        {
            const float excess = d - e;
            sum += excess * excess;
        }
    }
    return sum;
}

bool AABB::IntersectRay(const Ray& ray, const AABB& box, float& outDistance)
{
    float tNear, tFar;
    if (!IntersectRayAABBRange(ray, box, tNear, tFar))
        return false;
    outDistance = tNear;
    return true;
}

bool IntersectRayAABBRange(const Ray& ray, const AABB& box, float& outNear, float& outFar)
{
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        const float offset = box.m_Center[i] - ray.m_Origin[i];
        const float e = box.m_Extent[i];
        if (ray.m_Direction[i] == 0.0f)
        {
            // A ray parallel to this axis's planes: 1/0 gives infinite slab
            // parameters, and an origin exactly on a plane would multiply an
            // infinity by 0. The axis passes exactly when the origin lies between
            // the planes or on one of them, and then does not narrow the range.
            // A negative extent swaps the planes, as it does for a crossing ray.
            const float halfWidth = std::fabs(e);
            if (!(offset - halfWidth <= 0.0f && offset + halfWidth >= 0.0f))
                return false;
            continue;
        }
        const float inverse = 1.0f / ray.m_Direction[i];
        const float t1 = inverse * (offset - e);
        const float t2 = inverse * (offset + e);
        const float lo = t1 < t2 ? t1 : t2;
        const float hi = t1 < t2 ? t2 : t1;
        if (!(lo <= hi))
            return false; // a NaN in the ray or the box
        if (lo > tNear)
            tNear = lo;
        if (hi < tFar)
            tFar = hi;
        if (tNear > tFar || tFar < 0.0f)
            return false;
    }
    outNear = tNear;
    outFar = tFar;
    return true;
}
