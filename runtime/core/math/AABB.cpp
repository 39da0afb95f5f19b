// Box overlap and the enclosing box of a transformed box.
#include "runtime/core/math/AABB.h"

#include "runtime/core/math/Matrix4x4f.h"

#include <cmath>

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
