// The 2D world's queries for scripts: rays, lines, point, circle and box
// overlaps, a 3D ray against the 2D colliders, and circle and box casts.
// They read the world as the last fixed step left it and never change it.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/core/memory/StlAllocator.h"

#include <vector>

class Collider2D;

// One hit of a ray, line or cast. For rays the centroid is the point; for
// casts it is the shape's centre at the moment of contact.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal; // away from the hit collider
    float distance = 0.0f;
    float fraction = 0.0f;
    Collider2D* collider = nullptr;
};

typedef std::vector<RaycastHit2D, StlAllocator<RaycastHit2D, kMemPhysics>> RaycastHit2DList;
typedef std::vector<Collider2D*, StlAllocator<Collider2D*, kMemPhysics>> Collider2DList;

// Entry points of the 2D physics manager. The buffer forms write at most
// size hits, in order, and return how many; the list forms fill the list
// and return its size.
namespace Physics2DQueries
{
// Distance substituted for an infinite one (and the factor that turns the
// fractions of such a query into distances).
constexpr float kInfiniteQueryDistance = 100000.0f;

int Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
             RaycastHit2D* hits, int size);
int LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                RaycastHit2DList& hits);
int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
            float maxDepth, RaycastHit2D* hits, int size);
int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
               float maxDepth, RaycastHit2DList& hits);
int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                       RaycastHit2D* hits, int size);
int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                          RaycastHit2DList& hits);

Collider2D* OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth);
int OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth, Collider2DList& colliders);
Collider2D* OverlapCircle(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth);
int OverlapCircleAll(const Vector2f& center, float radius, int layerMask, float minDepth, float maxDepth,
                     Collider2DList& colliders);
Collider2D* OverlapArea(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth);
int OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth, float maxDepth,
                   Collider2DList& colliders);

int CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
               float minDepth, float maxDepth, RaycastHit2D* hits, int size);
int CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance, int layerMask,
                  float minDepth, float maxDepth, RaycastHit2DList& hits);
// The angle is in degrees.
int BoxCast(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
            int layerMask, float minDepth, float maxDepth, RaycastHit2D* hits, int bufferSize);
int BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction, float distance,
               int layerMask, float minDepth, float maxDepth, RaycastHit2DList& hits);
} // namespace Physics2DQueries
