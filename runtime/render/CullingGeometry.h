// Geometry shared by culling, cameras, shadows and the scripting API's
// bounds: planes (n·p + d >= 0 is inside; frustum arrays left, right,
// bottom, top, near, far), box and plane tests, rays, frustum corners and a
// polygon clipper. Nothing here allocates.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Ray.h"
#include "runtime/render/ViewportHelpers.h"

#include <cstdint>

using Plane = FrustumPlane;

inline float PlaneDistance(const Plane& plane, const Vector3f& p) { return Dot(plane.normal, p) + plane.distance; }

// --- boxes
// Closest point of the box to p and the squared distance (p itself and 0 inside).
void AABBClosestPoint(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSquaredDistance);
void AABBGrowToInclude(AABB& box, const Vector3f& point);
// x fastest, then y, then z.
void AABBComputeCorners(const AABB& box, Vector3f corners[8]);
bool AABBOverlapsStrict(const AABB& a, const AABB& b);
bool IntersectSphereAABB(const AABB& box, const Vector3f& center, float radius);
bool MinMaxAABBIsEmpty(const MinMaxAABB& box);
MinMaxAABB MinMaxAABBMerge(const MinMaxAABB& a, const MinMaxAABB& b);
// Counter-clockwise around each face, near face first.
void MinMaxAABBComputeCorners(const MinMaxAABB& box, Vector3f corners[8]);
void TransformAABBByAbsMatrix(const AABB& box, const Matrix4x4f& m, AABB& out);
void AABBToWorldSpace(const AABB& local, const Vector3f& position, const Quaternionf& rotation, AABB& out);
void AABBToLocalSpace(const AABB& world, const Vector3f& position, const Quaternionf& rotation, AABB& out);

// --- planes
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
inline bool IntersectAABBFrustum(const AABB& box, const Plane* planes) { return IntersectAABBPlanes(box, planes, 6); }
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask);
bool TestPlanesAABB(const Plane* planes, int count, const AABB& box);
float NearestPlaneDepthBehind(const Vector3f& point, const Plane* planes, int count);

// --- rays and segments
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint);
bool IntersectRayTriangleDistance(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// --- frusta and polygons
void FrustumCornersFromInverseMatrix(const Matrix4x4f& inverseViewProjection, Vector3f corners[8]);
void SliceFrustumCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8]);
// Keeps the part in front of the plane; each crossing point is also appended
// to cut (of room cutCapacity). Returns the output count.
uint8_t ClipPolygonByPlane(const Vector3f* polygon, int count, const Plane& plane, Vector3f* out, int outCapacity,
                           Vector3f* cut, uint8_t& cutCount, int cutCapacity);

// --- shadow fitting
// The sphere through four points (the determinant formula; degenerate input
// gives non-finite values).
void CircumscribedSphereOfFourPoints(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p3,
                                     Vector3f& outCenter, float& outRadius);
// A sphere around a frustum slice from its corners 0, 3, 5 and 7: one of the
// two diagonals as diameter when it holds the other two corners, else the
// sphere through all four.
void BoundingSphereOfFourCorners(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
// The corners of the part of the convex box (frustum corner order) inside
// bounds, each followed by where the ray from it against direction leaves
// bounds. Appends nothing when the two do not meet; returns the count added.
// out needs room for 2 * kClipBoxMaxPoints points.
constexpr int kClipBoxMaxPoints = 6 * 16 + 8;
int ClipBoxFacesAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& bounds,
                           Vector3f* out);
