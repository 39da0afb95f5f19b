// Ray casts, box queries, overlap tests and shape casts on the library.
// Casts build their contact with the library's collide functions: its
// contact factory is private in this version. Fixture A follows the
// library's table (edge, then polygon, then circle; the cast shape first
// when both are of one kind), so that normals keep the library's sense.
#include "runtime/physics2d/Box2DAdapterQueries.h"

#include <box2d/box2d.h>
#include <box2d/b2_time_of_impact.h>

#include <cmath>

namespace Box2DAdapter
{
namespace
{
// Translates between the engine's vectors and receivers and the library's types. Ray casts and box
// queries run through stack-built bridge objects that forward each hit to the caller's receiver,
// whose return value steers the search. A shape cast works in stages over the same ShapeCast:
// ShapeCastSweptBox gives the area the path covers, ShapeCastTimeOfImpact finds the touching time
// against one child, and ShapeCastContact rebuilds the pose at that time to get point and normal.
// The helpers keep no state between calls.
b2Vec2 ToB2(const Vector2f& v) { return b2Vec2(v.x, v.y); }
Vector2f FromB2(const b2Vec2& v) { return Vector2f(v.x, v.y); }
bool IsFinite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

class RayCastBridge : public b2RayCastCallback
{
public:
    explicit RayCastBridge(RayCastReceiver& receiver) : m_Receiver(receiver) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        // The receiver's answer goes back unchanged, so the library's full convention applies:
        // besides -1 and 1, a return of 0 ends the cast, and returning the fraction clips the ray
        // to this hit.
        return m_Receiver.ReportFixture(fixture, FromB2(point), FromB2(normal), fraction);
    }

private:
    RayCastReceiver& m_Receiver;
};

class BoxQueryBridge : public b2QueryCallback
{
public:
    explicit BoxQueryBridge(BoxQueryReceiver& receiver) : m_Receiver(receiver) {}
    // Returning false ends the query early.
    bool ReportFixture(b2Fixture* fixture) override { return m_Receiver.ReportFixture(fixture); }

private:
    BoxQueryReceiver& m_Receiver;
};

// The two shapes a cast may use; only the one named by isBox is set up.
struct CastShapes
{
    b2CircleShape circle;
    b2PolygonShape box;
    // Points at a member of this same object, so a copied CastShapes would still point into its
    // source. The functions below keep theirs as a local for the whole call.
    const b2Shape* shape = nullptr;

    explicit CastShapes(const ShapeCast& cast)
    {
        if (cast.isBox)
        {
            box.SetAsBox(cast.halfExtents.x, cast.halfExtents.y);
            // Replaces the library's default polygon radius, so that the cast box carries the
            // current tuning's skin.
            box.m_radius = CurrentTuningValues().skinRadius;
            shape = &box;
        }
        else
        {
            circle.m_p.SetZero();
            circle.m_radius = cast.radius;
            shape = &circle;
        }
    }
};

b2Transform CastTransform(const ShapeCast& cast, float t)
{
    // Linear blend of the two ends: from (0, 0) to (4, 0), t = 0.25 gives (1, 0). The angle does
    // not change along the path.
    const Vector2f p((1.0f - t) * cast.origin.x + t * cast.end.x, (1.0f - t) * cast.origin.y + t * cast.end.y);
    return b2Transform(ToB2(p), b2Rot(cast.angle));
}

// Higher goes first as fixture A.
int ContactRank(b2Shape::Type type)
{
    switch (type)
    {
    case b2Shape::e_edge:
    // A chain ranks with edges because it is collided through one of its child edges.
    case b2Shape::e_chain:
        return 2;
    case b2Shape::e_polygon:
        return 1;
    default:
        return 0;
    }
}

// The manifold of A against B with the library's collide function for the pair.
bool Collide(b2Manifold& manifold, const b2Shape* a, const b2Transform& xfA, const b2Shape* b, const b2Transform& xfB)
{
    const b2Shape::Type ta = a->GetType();
    const b2Shape::Type tb = b->GetType();
    if (ta == b2Shape::e_circle && tb == b2Shape::e_circle)
        b2CollideCircles(&manifold, static_cast<const b2CircleShape*>(a), xfA, static_cast<const b2CircleShape*>(b), xfB);
    else if (ta == b2Shape::e_polygon && tb == b2Shape::e_circle)
        b2CollidePolygonAndCircle(&manifold, static_cast<const b2PolygonShape*>(a), xfA,
                                  static_cast<const b2CircleShape*>(b), xfB);
    else if (ta == b2Shape::e_polygon && tb == b2Shape::e_polygon)
        b2CollidePolygons(&manifold, static_cast<const b2PolygonShape*>(a), xfA, static_cast<const b2PolygonShape*>(b),
                          xfB);
    else if (ta == b2Shape::e_edge && tb == b2Shape::e_circle)
        b2CollideEdgeAndCircle(&manifold, static_cast<const b2EdgeShape*>(a), xfA, static_cast<const b2CircleShape*>(b),
                               xfB);
    else if (ta == b2Shape::e_edge && tb == b2Shape::e_polygon)
        b2CollideEdgeAndPolygon(&manifold, static_cast<const b2EdgeShape*>(a), xfA,
                                static_cast<const b2PolygonShape*>(b), xfB);
    else
        return false;
    return true;
}
} // namespace

void RayCast(b2World* world, const Vector2f& start, const Vector2f& end, RayCastReceiver& receiver)
{
    if (world == nullptr || !IsFinite(start) || !IsFinite(end))
        return;
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    // Squares of very small differences underflow: a ray 1e-30 long gives 0 here and is dropped
    // like a zero-length one.
    if (!(dx * dx + dy * dy > 0.0f))
        return;
    RayCastBridge bridge(receiver);
    world->RayCast(&bridge, ToB2(start), ToB2(end));
}

void QueryBox(b2World* world, const Vector2f& lower, const Vector2f& upper, BoxQueryReceiver& receiver)
{
    // An inverted box is refused, but lower equal to upper passes and queries a single point.
    if (world == nullptr || !IsFinite(lower) || !IsFinite(upper) || lower.x > upper.x || lower.y > upper.y)
        return;
    b2AABB box;
    box.lowerBound = ToB2(lower);
    box.upperBound = ToB2(upper);
    BoxQueryBridge bridge(receiver);
    // The library walks its broad phase, where each child of a chain has its own entry, so a
    // receiver may be given the same fixture more than once.
    world->QueryAABB(&bridge, box);
}

bool FixtureOverlapsShape(b2Fixture* fixture, const ShapeDesc& desc)
{
    b2CircleShape circle;
    b2PolygonShape polygon;
    const b2Shape* shape = nullptr;
    if (desc.kind == kShapeCircle)
    {
        circle.m_p = ToB2(desc.center);
        circle.m_radius = desc.radius;
        shape = &circle;
    }
    else if (desc.kind == kShapePolygon && desc.pointCount >= 3 && desc.pointCount <= kMaxPolygonVertices)
    {
        // The caller hands a validated hull: the library's own hull code
        // would only assert on what it cannot build.
        b2Vec2 points[kMaxPolygonVertices];
        for (int i = 0; i < desc.pointCount; ++i)
            points[i] = ToB2(desc.points[i]);
        polygon.Set(points, desc.pointCount);
        polygon.m_radius = CurrentTuningValues().skinRadius;
        shape = &polygon;
    }
    else
    {
        return false;
    }
    b2Transform identity;
    // The description is already in world space; the fixture's shape is placed by its body's
    // transform instead.
    identity.SetIdentity();
    const b2Shape* other = fixture->GetShape();
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    for (int child = 0; child < other->GetChildCount(); ++child)
    {
        // The overlap test counts both shapes' radii, so the skin set above takes part in the
        // result.
        if (b2TestOverlap(shape, 0, other, child, identity, xf))
            return true;
    }
    return false;
}

void ShapeCastSweptBox(const ShapeCast& cast, Vector2f& lower, Vector2f& upper)
{
    const CastShapes shapes(cast);
    b2AABB a, b;
    // The angle is fixed and the path straight, so the boxes at t = 0 and t = 1 together enclose
    // the poses in between.
    shapes.shape->ComputeAABB(&a, CastTransform(cast, 0.0f), 0);
    shapes.shape->ComputeAABB(&b, CastTransform(cast, 1.0f), 0);
    a.Combine(b);
    lower = FromB2(a.lowerBound);
    upper = FromB2(a.upperBound);
}

bool ShapeCastTimeOfImpact(const ShapeCast& cast, b2Fixture* fixture, int child, float& t)
{
    if (!IsFinite(cast.origin) || !IsFinite(cast.end) || !std::isfinite(cast.angle))
        return false;
    const CastShapes shapes(cast);
    const b2Body* body = fixture->GetBody();
    b2TOIInput input;
    // The proxy refers to the shape's vertices instead of copying them, so shapes must outlive the
    // b2TimeOfImpact call.
    input.proxyA.Set(shapes.shape, 0);
    input.proxyB.Set(fixture->GetShape(), child);
    // The cast shape is built around its own origin, so its sweep centre is simply the path
    // position.
    input.sweepA.localCenter.SetZero();
    input.sweepA.c0 = ToB2(cast.origin);
    input.sweepA.c = ToB2(cast.end);
    input.sweepA.a0 = input.sweepA.a = cast.angle;
    input.sweepA.alpha0 = 0.0f;
    // The fixture's body stays where the last step left it.
    input.sweepB.localCenter = body->GetLocalCenter();
    // Start and end are equal, which holds the body still. A sweep follows the centre of mass,
    // hence the world centre paired with the local centre above.
    input.sweepB.c0 = input.sweepB.c = body->GetWorldCenter();
    input.sweepB.a0 = input.sweepB.a = body->GetAngle();
    input.sweepB.alpha0 = 0.0f;
    input.tMax = 1.0f;
    b2TOIOutput output;
    b2TimeOfImpact(&output, &input);
    // A miss, a failed search or a start with the shapes' cores already overlapping ends in
    // another state, and t keeps the caller's value.
    if (output.state != b2TOIOutput::e_touching)
        return false;
    t = output.t;
    return true;
}

bool ShapeCastContact(const ShapeCast& cast, b2Fixture* fixture, int child, float t, Vector2f& point, Vector2f& normal)
{
    const CastShapes shapes(cast);
    const b2Shape* fixtureShape = fixture->GetShape();
    b2EdgeShape childEdge;
    if (fixtureShape->GetType() == b2Shape::e_chain)
    {
        // There is no collide function for a whole chain, so the one child is copied out as an
        // edge. childEdge is declared outside the block because fixtureShape points at it until
        // the end.
        static_cast<const b2ChainShape*>(fixtureShape)->GetChildEdge(&childEdge, child);
        fixtureShape = &childEdge;
    }
    const b2Transform castXf = CastTransform(cast, t);
    const b2Transform& fixtureXf = fixture->GetBody()->GetTransform();
    // Ties go to the cast shape. A cast circle (0) against a polygon (1) makes the fixture A; a
    // cast box (1) against a circle fixture (0) makes the cast A.
    const bool castIsA = ContactRank(shapes.shape->GetType()) >= ContactRank(fixtureShape->GetType());
    const b2Shape* a = castIsA ? shapes.shape : fixtureShape;
    const b2Shape* b = castIsA ? fixtureShape : shapes.shape;
    const b2Transform& xfA = castIsA ? castXf : fixtureXf;
    const b2Transform& xfB = castIsA ? fixtureXf : castXf;
    b2Manifold manifold;
    manifold.pointCount = 0;
    // This check has to come before Initialize, which computes nothing for a manifold without
    // points and would leave points[0] unset.
    if (!Collide(manifold, a, xfA, b, xfB) || manifold.pointCount < 1)
        return false;
    b2WorldManifold world;
    // The manifold does not hold the radii, so they are passed in to place the points between the
    // two surfaces.
    world.Initialize(&manifold, xfA, a->m_radius, xfB, b->m_radius);
    point = FromB2(world.points[0]);
    // The library's normal runs from A to B. With the cast as A it points at the fixture and is
    // negated; with the fixture as A it already points at the cast.
    normal = castIsA ? Vector2f(-world.normal.x, -world.normal.y) : FromB2(world.normal);
    return true;
}
} // namespace Box2DAdapter
