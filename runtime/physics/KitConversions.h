// Conversions between the engine's math types and the kit's, and the kit's
// hit records as the engine's RaycastHit. Included by the module's sources
// only.
#pragma once

#include "platform/physics/PhysicsKit.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/RaycastHit.h"

inline qphys::Vec3 ToKit(const Vector3f& v) { return {v.x, v.y, v.z}; }
inline Vector3f FromKit(const qphys::Vec3& v) { return Vector3f(v.x, v.y, v.z); }
inline qphys::Quat ToKit(const Quaternionf& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternionf FromKit(const qphys::Quat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
inline qphys::Ray ToKit(const Ray& ray) { return {ToKit(ray.m_Origin), ToKit(ray.m_Direction)}; }

// The largest float stands for "no limit" in kit raycasts.
inline float KitRayDistance(float distance) { return std::isinf(distance) && distance > 0 ? 3.4028235e38f : distance; }

inline RaycastHit RaycastHitFromKitHit(const qphys::RaycastHit& kit)
{
    RaycastHit hit;
    hit.point = FromKit(kit.worldImpact);
    hit.normal = FromKit(kit.worldNormal);
    hit.faceIndex = kit.faceID;
    hit.distance = kit.distance;
    hit.barycentric = Vector2f(kit.u, kit.v);
    hit.collider = kit.shape != nullptr ? static_cast<Collider*>(kit.shape->userData) : nullptr;
    return hit;
}

inline RaycastHit SweepHitToRaycastHit(const qphys::SweepHit& kit, float length)
{
    RaycastHit hit;
    hit.point = FromKit(kit.point);
    hit.normal = FromKit(kit.normal);
    hit.faceIndex = kit.faceID;
    hit.distance = kit.t * length;
    hit.barycentric = Vector2f(0.0f, 0.0f);
    hit.collider = kit.hitShape != nullptr ? static_cast<Collider*>(kit.hitShape->userData) : nullptr;
    return hit;
}
