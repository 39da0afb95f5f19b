// The adapter's second room: what the 2D queries and casts ask of the
// library (ray casts, box queries, overlap tests, time of impact and contact
// manifolds). With Box2DAdapter.cpp it is the only code that includes the
// library's headers; everything here refuses zero-length rays and
// non-finite input before the library could assert on it.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/physics2d/Box2DAdapter.h"

class b2World;
class b2Fixture;

namespace Box2DAdapter
{
class RayCastReceiver
{
public:
    virtual ~RayCastReceiver() = default;
    // As the library's callback: -1 ignores the fixture, 1 goes on unclipped.
    virtual float ReportFixture(b2Fixture* fixture, const Vector2f& point, const Vector2f& normal, float fraction) = 0;
};

class BoxQueryReceiver
{
public:
    virtual ~BoxQueryReceiver() = default;
    // True goes on.
    virtual bool ReportFixture(b2Fixture* fixture) = 0;
};

// Nothing happens for a zero-length or non-finite ray.
void RayCast(b2World* world, const Vector2f& start, const Vector2f& end, RayCastReceiver& receiver);
// Every fixture whose box overlaps [lower, upper]; nothing for a non-finite box.
void QueryBox(b2World* world, const Vector2f& lower, const Vector2f& upper, BoxQueryReceiver& receiver);
// The shape (identity transform, current skin radius for polygons) against
// each child of the fixture in its body's pose, until one overlaps.
bool FixtureOverlapsShape(b2Fixture* fixture, const ShapeDesc& shape);

// A circle or a box moved from origin to end at a fixed angle.
struct ShapeCast
{
    bool isBox = false;
    float radius = 0.0f;  // circle
    Vector2f halfExtents; // box
    float angle = 0.0f;   // radians
    Vector2f origin;
    Vector2f end;
};

// The union of the shape's boxes at both ends of the path.
void ShapeCastSweptBox(const ShapeCast& cast, Vector2f& lower, Vector2f& upper);
// Time of impact against one child of the fixture at rest: true only in the
// touching state, with t in [0, 1].
bool ShapeCastTimeOfImpact(const ShapeCast& cast, b2Fixture* fixture, int child, float& t);
// The contact at t: the first world point and the normal pointing from the
// fixture toward the cast shape; false when the manifold has no point.
bool ShapeCastContact(const ShapeCast& cast, b2Fixture* fixture, int child, float t, Vector2f& point, Vector2f& normal);
} // namespace Box2DAdapter
