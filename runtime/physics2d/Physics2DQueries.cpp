// The query objects behind the 2D queries: a ray that keeps one hit per
// collider and never clips, box queries that test the shapes themselves,
// and casts that order candidates by time of impact before computing the
// costly contact of only the earliest one per collider.
#include "runtime/physics2d/Physics2DQueries.h"

#include "runtime/physics2d/Box2DAdapterQueries.h"
#include "runtime/physics2d/Collider2D.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/PolygonShapeValidation.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Physics2DQueries
{
namespace
{
// Shorter lines than this (squared) are not cast.
const float kMinLineLengthSquared = 1.4210855e-14f;
const float kMinCastSize = 0.0001f;
// Wider cast shapes lose so much precision that the library's time of
// impact asserts (a 1e20 box does): they cast at the circle collider's cap.
const float kMaxCastSize = 1e6f;
// Circles with a smaller radius are answered by the point query.
const float kMinOverlapRadius = 1e-5f;
const float kDegreesToRadians = 0.017453292f;
// Starting value in the search for the earliest impact. Impact times are fractions of the cast, so
// any reported one lies below it.
const float kNoImpact = 1000000.0f;

struct QueryFlags
{
    bool hitTriggers = true;
    bool startInColliders = true;
};

// Read once when a query object is built, so a changed setting applies from the next query on.
// Without settings both flags stay true.
QueryFlags CurrentFlags()
{
    QueryFlags flags;
    if (const Physics2DSettings* settings = Physics2DSettingsInstance())
    {
        flags.hitTriggers = settings->GetRaycastsHitTriggers();
        flags.startInColliders = settings->GetRaycastsStartInColliders();
    }
    return flags;
}

struct DepthRange
{
    float min;
    float max;
};

DepthRange NormalizeDepth(float minDepth, float maxDepth)
{
    if (minDepth == -INFINITY)
        minDepth = -FLT_MAX;
    if (maxDepth == INFINITY)
        maxDepth = FLT_MAX;
    // Accepts the bounds in either order. A ray that runs down from z = 10 to z = -90 passes (10,
    // -90) and gets the range -90 to 10. Equal bounds are swapped too, to no effect.
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
    return DepthRange{minDepth, maxDepth};
}

// The game object and its transform are dereferenced without a test, so the collider must be
// attached to an object that has one.
float ColliderDepth(const Collider2D* collider)
{
    return collider->GetGameObject().FindTransformComponent()->WorldPosition().z;
}

// The filters every query shares; the collider of the fixture when it passes.
Collider2D* FilteredCollider(b2Fixture* fixture, bool hitTriggers, int layerMask, const DepthRange& depth)
{
    if (!hitTriggers && Box2DAdapter::FixtureIsSensor(fixture))
        return nullptr;
    Collider2D* collider = static_cast<Collider2D*>(Box2DAdapter::FixtureUserData(fixture));
    if (collider == nullptr)
        return nullptr;
    Qorta::GameObject* gameObject = collider->GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    const uint32_t layer = gameObject->GetLayer();
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined. For
    // layer 5 the mask 0x20 gives (32 >> 5) & 1 = 1 and passes; a mask of -1 lets all 32 layers
    // through.
    if (layer >= 32 || (((uint32_t)layerMask >> layer) & 1u) == 0)
        return nullptr;
    const float z = ColliderDepth(collider);
    // Both ends are inclusive, so a range with equal bounds still finds colliders at exactly that
    // depth.
    if (z < depth.min || z > depth.max)
        return nullptr;
    return collider;
}

Vector2f Normalized(const Vector2f& v)
{
    const float length = Magnitude(v);
    // Written as a negation so that a NaN length is caught along with zero. A zero direction then
    // yields a ray or cast that ends where it starts.
    if (!(length > 0.0f))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(v.x / length, v.y / length);
}

int CopyHits(const RaycastHit2DList& found, RaycastHit2D* hits, int size)
{
    // Returns the number copied, not the number found: five hits and a buffer of three give 3. The
    // lists arrive sorted, so the first ones are kept.
    const int count = std::min((int)found.size(), size);
    std::copy(found.begin(), found.begin() + count, hits);
    return count;
}

// Overlap queries: the box to ask the world with and the exact test.
class OverlapQuery2D : public Box2DAdapter::BoxQueryReceiver
{
public:
    OverlapQuery2D(int layerMask, float minDepth, float maxDepth, Collider2DList& out)
        : m_LayerMask(layerMask), m_Depth(NormalizeDepth(minDepth, maxDepth)), m_Flags(CurrentFlags()), m_Out(out)
    {
    }

    int RunQuery(const Vector2f& lower, const Vector2f& upper)
    {
        m_Out.clear();
        // The world hands over fixtures whose bounds touch the box, and ReportFixture narrows them
        // down. The world must exist, which the public functions check beforehand.
        Box2DAdapter::QueryBox(GetPhysics2DWorld(), lower, upper, *this);
        // Sorted by ascending Z, so the single-result functions, which take element 0, return the
        // collider with the lowest Z. Colliders at equal depth come in no particular order.
        std::sort(m_Out.begin(), m_Out.end(),
                  [](const Collider2D* a, const Collider2D* b) { return ColliderDepth(a) < ColliderDepth(b); });
        return (int)m_Out.size();
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = FilteredCollider(fixture, m_Flags.hitTriggers, m_LayerMask, m_Depth);
        // A collider can own several fixtures. Once one has matched, the others are skipped before
        // the exact test, which keeps the list free of duplicates and saves the work.
        if (collider == nullptr || std::find(m_Out.begin(), m_Out.end(), collider) != m_Out.end())
            return true;
        if (Test(fixture))
            m_Out.push_back(collider);
        // True tells the world to go on, so a rejected fixture does not end the query.
        return true;
    }

protected:
    virtual bool Test(b2Fixture* fixture) = 0;

private:
    int m_LayerMask;
    DepthRange m_Depth;
    QueryFlags m_Flags;
    // A reference to the caller's list, which has to outlive the query object.
    Collider2DList& m_Out;
};

class OverlapPointQuery2D : public OverlapQuery2D
{
public:
    OverlapPointQuery2D(const Vector2f& point, int layerMask, float minDepth, float maxDepth, Collider2DList& out)
        : OverlapQuery2D(layerMask, minDepth, maxDepth, out), m_Point(point)
    {
    }
    // Asks with a box of zero size and leaves the decision to the exact point test. The base call
    // is qualified because this overload hides it.
    int RunQuery() { return OverlapQuery2D::RunQuery(m_Point, m_Point); }

protected:
    bool Test(b2Fixture* fixture) override { return Box2DAdapter::FixtureTestPoint(fixture, m_Point); }

private:
    Vector2f m_Point;
};

class OverlapShapeQuery2D : public OverlapQuery2D
{
public:
    OverlapShapeQuery2D(const Box2DAdapter::ShapeDesc& shape, int layerMask, float minDepth, float maxDepth,
                        Collider2DList& out)
        : OverlapQuery2D(layerMask, minDepth, maxDepth, out), m_Shape(shape)
    {
    }

protected:
    bool Test(b2Fixture* fixture) override { return Box2DAdapter::FixtureOverlapsShape(fixture, m_Shape); }

private:
    Box2DAdapter::ShapeDesc m_Shape;
};

// A line through the world, one hit per collider (the nearest), never clipped.
class Raycast2DQuery : public Box2DAdapter::RayCastReceiver
{
public:
    Raycast2DQuery(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                   RaycastHit2DList& out)
        : m_LayerMask(layerMask), m_MinDepth(minDepth), m_MaxDepth(maxDepth), m_Depth(NormalizeDepth(minDepth, maxDepth)),
          m_Flags(CurrentFlags()), m_Start(start), m_End(end), m_Out(out)
    {
    }

    // Adds to the output list without clearing it first; LinecastAll does that.
    int RunQuery()
    {
        const Vector2f line(m_End.x - m_Start.x, m_End.y - m_Start.y);
        const float lengthSquared = line.x * line.x + line.y * line.y;
        if (m_Flags.startInColliders)
        {
            // A Box2D ray does not report a circle or polygon that it starts inside, so those
            // colliders are found with a point query at the start.
            Collider2DList inside;
            OverlapPointQuery2D overlap(m_Start, m_LayerMask, m_MinDepth, m_MaxDepth, inside);
            if (overlap.RunQuery() > 0)
            {
                // There is no surface normal at a point inside a shape, so the hit gets the
                // direction back along the line: from (0, 0) to (10, 0) the normal is (-1, 0). A
                // line with no usable length gets a zero normal.
                const Vector2f normal = lengthSquared > kMinLineLengthSquared
                                            ? Normalized(Vector2f(m_Start.x - m_End.x, m_Start.y - m_End.y))
                                            : Vector2f(0.0f, 0.0f);
                for (Collider2D* collider : inside)
                {
                    RaycastHit2D hit;
                    hit.centroid = hit.point = m_Start;
                    hit.normal = normal;
                    hit.collider = collider;
                    m_Out.push_back(hit);
                }
            }
        }
        // Box2D asserts on a ray without length, so such a line is answered by the point query
        // alone.
        if (lengthSquared > kMinLineLengthSquared)
        {
            Box2DAdapter::RayCast(GetPhysics2DWorld(), m_Start, m_End, *this);
            // The world reports fixtures in tree order rather than by distance, so the hits are
            // sorted afterwards.
            std::sort(m_Out.begin(), m_Out.end(),
                      [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
        }
        return (int)m_Out.size();
    }

    float ReportFixture(b2Fixture* fixture, const Vector2f& point, const Vector2f& normal, float fraction) override
    {
        Collider2D* collider = FilteredCollider(fixture, m_Flags.hitTriggers, m_LayerMask, m_Depth);
        // In Box2D's ray callback -1 means ignore this fixture and carry on.
        if (collider == nullptr)
            return -1.0f;
        RaycastHit2D hit;
        hit.centroid = hit.point = point;
        hit.normal = normal;
        hit.distance = fraction > 0.0f ? Magnitude(point - m_Start) : 0.0f;
        hit.fraction = fraction;
        hit.collider = collider;
        for (RaycastHit2D& existing : m_Out)
        {
            if (existing.collider != collider)
                continue;
            // A collider with several fixtures keeps the hit with the smallest fraction, whichever
            // is reported first.
            if (existing.fraction > fraction)
                existing = hit;
            // Returning 1 leaves the ray at full length. Returning the fraction would clip it
            // there, and colliders further along would be lost.
            return 1.0f;
        }
        m_Out.push_back(hit);
        return 1.0f;
    }

private:
    int m_LayerMask;
    // The bounds are also kept as given, because the point query inside RunQuery normalizes them
    // itself.
    float m_MinDepth;
    float m_MaxDepth;
    DepthRange m_Depth;
    QueryFlags m_Flags;
    Vector2f m_Start;
    Vector2f m_End;
    RaycastHit2DList& m_Out;
};

// A circle or box moved along a line: candidates from the swept box, kept
// when the time of impact reaches the touching state, earliest first.
class Cast2DQuery : public Box2DAdapter::BoxQueryReceiver
{
public:
    Cast2DQuery(const Box2DAdapter::ShapeCast& cast, int layerMask, float minDepth, float maxDepth, RaycastHit2DList& out)
        : m_Cast(cast), m_LayerMask(layerMask), m_Depth(NormalizeDepth(minDepth, maxDepth)), m_Flags(CurrentFlags()),
          m_Out(out)
    {
    }

    int RunQuery()
    {
        m_Out.clear();
        m_Candidates.clear();
        Vector2f lower, upper;
        // The box encloses the shape over its whole path, so it also returns fixtures that the
        // shape passes by; the impact test below drops those.
        Box2DAdapter::ShapeCastSweptBox(m_Cast, lower, upper);
        Box2DAdapter::QueryBox(GetPhysics2DWorld(), lower, upper, *this);

        // The list is compacted in place. The write index cannot overtake the element being read,
        // so an entry is not overwritten before its turn.
        size_t kept = 0;
        for (Candidate& candidate : m_Candidates)
        {
            float best = kNoImpact;
            const int children = Box2DAdapter::FixtureChildCount(candidate.fixture);
            // A fixture such as an edge chain has one child per segment. The earliest child is
            // remembered, since the contact is later computed against that one alone.
            for (int child = 0; child < children; ++child)
            {
                float t;
                if (Box2DAdapter::ShapeCastTimeOfImpact(m_Cast, candidate.fixture, child, t) && t < best)
                {
                    best = t;
                    candidate.child = child;
                }
            }
            // The child index starts at -1 and still is if no child was reached, so the candidate
            // is dropped.
            if (candidate.child < 0)
                continue;
            candidate.time = best;
            m_Candidates[kept++] = candidate;
        }
        m_Candidates.resize(kept);
        // Earliest first, so the first candidate of a collider that reaches AddHit is its nearest,
        // and the contact is not worked out for its later fixtures.
        std::sort(m_Candidates.begin(), m_Candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.time < b.time; });
        for (const Candidate& candidate : m_Candidates)
            AddHit(candidate);
        return (int)m_Out.size();
    }

    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = FilteredCollider(fixture, m_Flags.hitTriggers, m_LayerMask, m_Depth);
        // Unlike the overlap query, this keeps every fixture of a collider, because which one is
        // hit first is not known until the impact times are.
        if (collider != nullptr)
            m_Candidates.push_back(Candidate{fixture, collider, -1, FLT_MAX});
        return true;
    }

private:
    struct Candidate
    {
        b2Fixture* fixture;
        Collider2D* collider;
        int child;
        float time;
    };

    void AddHit(const Candidate& candidate)
    {
        for (RaycastHit2D& existing : m_Out)
        {
            if (existing.collider != candidate.collider)
                continue;
            if (existing.fraction > candidate.time)
                ComputeHit(candidate, existing);
            return;
        }
        RaycastHit2D hit;
        // A failed contact stores nothing, so a later fixture of the same collider still gets its
        // chance.
        if (ComputeHit(candidate, hit))
            m_Out.push_back(hit);
    }

    bool ComputeHit(const Candidate& candidate, RaycastHit2D& hit) const
    {
        Vector2f point, normal;
        if (!Box2DAdapter::ShapeCastContact(m_Cast, candidate.fixture, candidate.child, candidate.time, point, normal))
            return false;
        const float t = candidate.time;
        hit.collider = candidate.collider;
        hit.point = point;
        hit.normal = normal;
        hit.fraction = t;
        // Measured from the origin to the contact point, not the way the shape travelled. A circle
        // of radius 1 cast from (0, 0) to (10, 0) against a wall at x = 5 stops near t = 0.4: its
        // centroid is about (4, 0), the point (5, 0) and the distance 5.
        hit.distance = t > 0.0f ? Magnitude(point - m_Cast.origin) : 0.0f;
        hit.centroid = Vector2f((1.0f - t) * m_Cast.origin.x + t * m_Cast.end.x,
                                (1.0f - t) * m_Cast.origin.y + t * m_Cast.end.y);
        return true;
    }

    Box2DAdapter::ShapeCast m_Cast;
    int m_LayerMask;
    DepthRange m_Depth;
    QueryFlags m_Flags;
    RaycastHit2DList& m_Out;
    std::vector<Candidate, StlAllocator<Candidate, kMemTempAlloc>> m_Candidates;
};

// The end of a ray; infinite distances become the substitute.
Vector2f RayEnd(const Vector2f& origin, const Vector2f& direction, float& distance, bool& infinite)
{
    // The distance is an in-out parameter: an infinite one is replaced for the caller too, and the
    // flag records that it was, so the fractions can be rescaled.
    infinite = distance == INFINITY;
    if (infinite)
        distance = kInfiniteQueryDistance;
    Vector2f end(origin.x + direction.x * distance, origin.y + direction.y * distance);
    const float length = Magnitude(end - origin);
    // A large finite distance can overflow as well: 3e38 added to an origin of 1e38 exceeds the
    // float range. The end is then rebuilt with the substitute distance.
    if (!std::isfinite(length))
        end = Vector2f(origin.x + direction.x * kInfiniteQueryDistance, origin.y + direction.y * kInfiniteQueryDistance);
    return end;
}

// A fraction of an endless ray means nothing, so it is turned into a length along the ray by
// multiplying it with the substitute distance that was cast.
void ScaleFractions(RaycastHit2DList& hits)
{
    for (RaycastHit2D& hit : hits)
        hit.fraction *= kInfiniteQueryDistance;
}

// The cast is taken by value because its end is filled in here; the shape builders set only the
// shape and the origin.
int RunCast(Box2DAdapter::ShapeCast cast, const Vector2f& direction, float distance, int layerMask, float minDepth,
            float maxDepth, RaycastHit2DList& hits)
{
    hits.clear();
    if (GetPhysics2DWorld() == nullptr)
        return 0;
    const Vector2f unit = Normalized(direction);
    const bool infinite = distance == INFINITY;
    if (infinite)
        distance = kInfiniteQueryDistance;
    cast.end = Vector2f(cast.origin.x + unit.x * distance, cast.origin.y + unit.y * distance);
    Cast2DQuery query(cast, layerMask, minDepth, maxDepth, hits);
    query.RunQuery();
    if (infinite)
        ScaleFractions(hits);
    return (int)hits.size();
}

Box2DAdapter::ShapeCast CircleCastShape(const Vector2f& origin, float radius)
{
    Box2DAdapter::ShapeCast cast;
    cast.radius = radius;
    cast.origin = origin;
    return cast;
}

Box2DAdapter::ShapeCast BoxCastShape(const Vector2f& origin, const Vector2f& size, float angle)
{
    Box2DAdapter::ShapeCast cast;
    cast.isBox = true;
    // The size is the full extent and the library works with halves: a size of (2, 4) at 90
    // degrees becomes half extents (1, 2) and 1.5708 radians.
    cast.halfExtents = Vector2f(size.x * 0.5f, size.y * 0.5f);
    cast.angle = angle * kDegreesToRadians;
    cast.origin = origin;
    return cast;
}

// Radii at or below the limit (and NaN) cast nothing.
bool CastableRadius(float radius) { return radius > kMinCastSize && std::isfinite(radius); }
} // namespace

int LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                RaycastHit2DList& hits)
{
    // Cleared before the world check, so the caller does not see old hits when there is no world.
    hits.clear();
    if (GetPhysics2DWorld() == nullptr)
        return 0;
    Raycast2DQuery query(start, end, layerMask, minDepth, maxDepth, hits);
    return query.RunQuery();
}

int Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
             RaycastHit2D* hits, int size)
{
    // A buffer without room returns before any query runs and is not written to. Otherwise the
    // whole query runs and the buffer size limits only the copy.
    if (size <= 0)
        return 0;
    RaycastHit2DList found;
    LinecastAll(start, end, layerMask, minDepth, maxDepth, found);
    return CopyHits(found, hits, size);
}

int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
               float maxDepth, RaycastHit2DList& hits)
{
    bool infinite;
    // Changes this function's own copy of distance, which is not used again; the flag carries what
    // is needed below.
    const Vector2f end = RayEnd(origin, Normalized(direction), distance, infinite);
    LinecastAll(origin, end, layerMask, minDepth, maxDepth, hits);
    if (infinite)
        ScaleFractions(hits);
    return (int)hits.size();
}

int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
            float maxDepth, RaycastHit2D* hits, int size)
{
    if (size <= 0)
        return 0;
    RaycastHit2DList found;
    RaycastAll(origin, direction, distance, layerMask, minDepth, maxDepth, found);
    return CopyHits(found, hits, size);
}

int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                          RaycastHit2DList& hits)
{
    hits.clear();
    const float length = Magnitude(direction);
    const Vector3f unit = length > 0.0f ? Vector3f(direction.x / length, direction.y / length, direction.z / length)
                                        : Vector3f(0.0f, 0.0f, 0.0f);
    const bool infinite = distance == INFINITY;
    if (infinite)
        distance = kInfiniteQueryDistance;
    // Turns the length u into a fraction: 10 units along a ray of 20 give 0.5. An infinite ray
    // reports the plain length, as the other ray queries do.
    const float scale = infinite ? 1.0f : 1.0f / distance;
    const float zEnd = origin.z + unit.z * distance;
    // A ray that hardly changes depth cannot cross the colliders' planes at a definite point. The
    // negated test rejects NaN as well.
    if (!(std::fabs(origin.z - zEnd) >= 1e-6f))
        return 0;

    RaycastHit2DList found;
    // The ray is flattened onto the XY plane to gather candidates, with its own depth span as the
    // filter. This is a coarse pass; the exact crossing is tested below.
    LinecastAll(Vector2f(origin.x, origin.y), Vector2f(origin.x + unit.x * distance, origin.y + unit.y * distance),
                layerMask, origin.z, zEnd, found);
    const bool ascending = unit.z > 0.0f;
    // The order along the flattened line says nothing about depth, so the candidates are sorted by
    // Z in the direction the ray travels.
    std::sort(found.begin(), found.end(), [ascending](const RaycastHit2D& a, const RaycastHit2D& b) {
        return ascending ? ColliderDepth(a.collider) < ColliderDepth(b.collider)
                         : ColliderDepth(a.collider) > ColliderDepth(b.collider);
    });
    for (RaycastHit2D hit : found)
    {
        if (std::fabs(unit.z) < 1e-6f)
            continue;
        // The length along the ray at which it reaches the collider's depth: from z = -10 straight
        // along +Z to a collider at z = 0 it is 10. Values that are not positive lie at or behind
        // the origin and are dropped.
        const float u = (ColliderDepth(hit.collider) - origin.z) / unit.z;
        if (!(u > 0.0f))
            continue;
        const Vector2f p(origin.x + unit.x * u, origin.y + unit.y * u);
        // The flattened line may cross the collider somewhere other than where the ray meets its
        // plane, so the real crossing point has to lie inside it.
        if (!hit.collider->OverlapPoint(p))
            continue;
        hit.point = p;
        hit.distance = hit.fraction = u * scale;
        hits.push_back(hit);
    }
    return (int)hits.size();
}

int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                       RaycastHit2D* hits, int size)
{
    if (size <= 0)
        return 0;
    RaycastHit2DList found;
    GetRayIntersectionAll(origin, direction, distance, layerMask, found);
    return CopyHits(found, hits, size);
}

int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth, Collider2DList& colliders)
{
    colliders.clear();
    // A point that is not finite matches nothing and is kept away from the world's box query.
    if (GetPhysics2DWorld() == nullptr || !std::isfinite(point.x) || !std::isfinite(point.y))
        return 0;
    OverlapPointQuery2D query(point, layerMask, minDepth, maxDepth, colliders);
    return query.RunQuery();
}

Collider2D* OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth)
{
    Collider2DList found;
    return OverlapPointAll(point, layerMask, minDepth, maxDepth, found) > 0 ? found[0] : nullptr;
}

int OverlapCircleAll(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth,
                     Collider2DList& colliders)
{
    colliders.clear();
    // The negated comparison sends negative and NaN radii to the point query too.
    if (!(radius >= kMinOverlapRadius))
        return OverlapPointAll(center, layerMask, minDepth, maxDepth, colliders);
    if (GetPhysics2DWorld() == nullptr || !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(radius))
        return 0;
    Box2DAdapter::ShapeDesc shape;
    shape.kind = Box2DAdapter::kShapeCircle;
    shape.center = center;
    shape.radius = radius;
    OverlapShapeQuery2D query(shape, layerMask, minDepth, maxDepth, colliders);
    return query.RunQuery(Vector2f(center.x - radius, center.y - radius), Vector2f(center.x + radius, center.y + radius));
}

Collider2D* OverlapCircle(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth)
{
    Collider2DList found;
    return OverlapCircleAll(center, radius, layerMask, minDepth, maxDepth, found) > 0 ? found[0] : nullptr;
}

int OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth,
                   Collider2DList& colliders)
{
    colliders.clear();
    if (GetPhysics2DWorld() == nullptr)
        return 0;
    // Any two opposite corners will do: (3, 0) and (1, 2) give lower (1, 0) and upper (3, 2).
    const Vector2f lower(std::min(pointA.x, pointB.x), std::min(pointA.y, pointB.y));
    const Vector2f upper(std::max(pointA.x, pointB.x), std::max(pointA.y, pointB.y));
    if (!std::isfinite(lower.x) || !std::isfinite(lower.y) || !std::isfinite(upper.x) || !std::isfinite(upper.y) ||
        !(upper.x - lower.x >= 0.0f) || !(upper.y - lower.y >= 0.0f))
        return 0;
    // Listed counter-clockwise from the lower left, the winding Box2D uses for polygons.
    const Vector2f corners[4] = {lower, Vector2f(upper.x, lower.y), upper, Vector2f(lower.x, upper.y)};
    Box2DAdapter::ShapeDesc shape;
    shape.kind = Box2DAdapter::kShapePolygon;
    // A box too thin for the library answers as an empty area would.
    if (!IsValidPolygonShape(corners, 4, shape.points, &shape.pointCount))
        return 0;
    OverlapShapeQuery2D query(shape, layerMask, minDepth, maxDepth, colliders);
    return query.RunQuery(lower, upper);
}

Collider2D* OverlapArea(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth)
{
    Collider2DList found;
    return OverlapAreaAll(pointA, pointB, layerMask, minDepth, maxDepth, found) > 0 ? found[0] : nullptr;
}

int CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                  float minDepth, float maxDepth, RaycastHit2DList& hits)
{
    hits.clear();
    // An infinite radius is refused here, while a finite one above the cap is reduced to it on the
    // next line.
    if (!CastableRadius(radius))
        return 0;
    return RunCast(CircleCastShape(origin, std::min(radius, kMaxCastSize)), direction, distance, layerMask, minDepth, maxDepth, hits);
}

int CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
               float minDepth, float maxDepth, RaycastHit2D* hits, int size)
{
    if (size <= 0)
        return 0;
    RaycastHit2DList found;
    CircleCastAll(origin, radius, direction, distance, layerMask, minDepth, maxDepth, found);
    return CopyHits(found, hits, size);
}

int BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
               int layerMask, float minDepth, float maxDepth, RaycastHit2DList& hits)
{
    hits.clear();
    // Both sides must pass the limit on their own, so a box that is thin in one direction casts
    // nothing.
    if (!CastableRadius(size.x) || !CastableRadius(size.y) || !std::isfinite(angle))
        return 0;
    const Vector2f capped(std::min(size.x, kMaxCastSize), std::min(size.y, kMaxCastSize));
    return RunCast(BoxCastShape(origin, capped, angle), direction, distance, layerMask, minDepth, maxDepth, hits);
}

int BoxCast(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
            int layerMask, float minDepth, float maxDepth, RaycastHit2D* hits, int bufferSize)
{
    if (bufferSize <= 0)
        return 0;
    RaycastHit2DList found;
    BoxCastAll(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth, found);
    return CopyHits(found, hits, bufferSize);
}
} // namespace Physics2DQueries
