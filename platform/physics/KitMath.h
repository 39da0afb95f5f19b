// Small helpers the kit's files share: finiteness checks and quaternions.
#pragma once

#include "platform/physics/PhysicsKitTypes.h"

#include <cmath>

namespace qphys::detail
{
bool cookingStarted();
OutputStream* cookingOutput();

inline bool finite(float v) { return std::isfinite(v); }
inline bool finite(const Vec3& v) { return finite(v.x) && finite(v.y) && finite(v.z); }
inline bool finite(const Quat& q) { return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w); }
// Masses and inertias the kit gives Bullet (kMinBodyMass..kMaxBodyMass). A
// zero inertia axis never turns.
inline bool validMass(double m) { return m >= kMinBodyMass && m <= kMaxBodyMass; }
inline bool validInertia(double i) { return i == 0 || validMass(i); }

// A pose the kit takes: finite, with a unit-length rotation (within 1e-3).
inline bool validPose(const Pose& pose)
{
    if (!finite(pose.p) || !finite(pose.q))
        return false;
    const float n = pose.q.x * pose.q.x + pose.q.y * pose.q.y + pose.q.z * pose.q.z + pose.q.w * pose.q.w;
    return std::fabs(n - 1.0f) < 1e-3f;
}

// One shape's share of a body: its mass, pose in the actor and inertia about
// its own centre in its own axes.
struct MassPart
{
    double mass;
    Pose localPose;
    double inertia[3];
};

// Combines the parts (in double) into total mass, the mass frame (centre and
// principal axes) and the inertia along those axes.
struct MassFrame
{
    double mass = 0;
    Pose massLocalPose;
    Vec3 inertia{1, 1, 1};
};
MassFrame combineMass(const MassPart* parts, size_t count);
} // namespace qphys::detail

namespace qphys
{
class ConvexMesh;
// The box a hull's mass is taken from: half extents and centre of its points' bounds.
Vec3 convexMassBox(const ConvexMesh& mesh, Vec3& centre);
} // namespace qphys
