// The descriptors' validity tests and the primitives' volumes and inertias.
#include "platform/physics/KitMath.h"
#include "platform/physics/PhysicsKit.h"

#include <algorithm>
#include <cmath>

namespace qphys
{
using detail::finite;

namespace
{
constexpr double kPi = 3.14159265358979323846;

bool positiveFinite(float v) { return finite(v) && v > 0; }

// A hull's mass is taken as that of the box around its points.
Vec3 hullHalfExtents(const ConvexMesh* mesh, Vec3* centre = nullptr)
{
    // Without points the extents are zero and centre is left unwritten, so a caller that reads it
    // must have set it beforehand.
    if (mesh == nullptr || mesh->points().empty())
        return {};
    // The bounds start from the first point rather than from zero, so a hull lying away from the
    // origin does not have the origin drawn into its box.
    Vec3 lo = mesh->points()[0], hi = lo;
    for (const Vec3& p : mesh->points())
    {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // Points running from -1 to 3 along x give a centre of 1 and a half extent of 2.
    if (centre != nullptr)
        *centre = {0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y), 0.5f * (lo.z + hi.z)};
    return {0.5f * (hi.x - lo.x), 0.5f * (hi.y - lo.y), 0.5f * (hi.z - lo.z)};
}
} // namespace

Vec3 convexMassBox(const ConvexMesh& mesh, Vec3& centre) { return hullHalfExtents(&mesh, &centre); }

bool ShapeDesc::valid() const
{
    // The group must stay below 32 because it indexes the scene's 32-entry collision table.
    if (!detail::validPose(localPose) || group >= 32 || materialIndex == 0xFFFF)
        return false;
    // Exactly -1 is the one negative skin width let through.
    if (!finite(skinWidth) || (skinWidth < 0 && skinWidth != -1.0f))
        return false;
    // Density may be 0 but not negative, whereas the mass is only required to be finite.
    if (!finite(density) || density < 0 || !finite(mass))
        return false;
    switch (type)
    {
    case ShapeType::Box:
    {
        // The cast, like those below and in volume and unitInertia, trusts the type tag: a
        // descriptor must carry the type of the class it really is. A side of 0 is allowed, and
        // such a box has no volume.
        const Vec3& d = static_cast<const BoxShapeDesc*>(this)->dimensions;
        return finite(d) && d.x >= 0 && d.y >= 0 && d.z >= 0;
    }
    case ShapeType::Sphere:
        return positiveFinite(static_cast<const SphereShapeDesc*>(this)->radius);
    case ShapeType::Capsule:
    {
        const auto* c = static_cast<const CapsuleShapeDesc*>(this);
        return positiveFinite(c->radius) && positiveFinite(c->height);
    }
    case ShapeType::ConvexMesh:
        // Only the pointer is tested. A hull without points passes and then has zero volume and
        // inertia.
        return static_cast<const ConvexShapeDesc*>(this)->meshData != nullptr;
    case ShapeType::TriangleMesh:
        return static_cast<const TriangleMeshShapeDesc*>(this)->meshData != nullptr;
    case ShapeType::HeightField:
    {
        const auto* h = static_cast<const HeightFieldShapeDesc*>(this);
        // Scales must be farther from zero than this. Row and column scales may be negative, hence
        // the fabs below, but the height scale must be positive.
        const float smallest = 1.1920929e-7f;
        return h->heightField != nullptr && finite(h->heightScale) && h->heightScale > smallest &&
               finite(h->rowScale) && std::fabs(h->rowScale) > smallest && finite(h->columnScale) &&
               std::fabs(h->columnScale) > smallest && (h->materialIndexHighBits & 0x7F) == 0 &&
               h->holeMaterial < 128 && h->meshFlags <= 1;
    }
    case ShapeType::Wheel:
    {
        const auto* w = static_cast<const WheelShapeDesc*>(this);
        return positiveFinite(w->radius) && finite(w->suspensionTravel) && w->suspensionTravel >= 0 &&
               positiveFinite(w->inverseWheelMass) && finite(w->suspension.spring) && w->suspension.spring >= 0 &&
               finite(w->suspension.damper) && w->suspension.damper >= 0 && finite(w->suspension.targetValue) &&
               finite(w->motorTorque) && finite(w->steerAngle) && finite(w->brakeTorque) && w->brakeTorque >= 0 &&
               w->longitudalTireForceFunction.valid() && w->lateralTireForceFunction.valid();
    }
    }
    // Reached only when the type is none of the cases above, and such a descriptor is refused.
    return false;
}

bool TireFunctionDesc::valid() const
{
    // The strict order 0 < extremumSlip < asymptoteSlip keeps both divisions in evaluate away from
    // zero.
    return finite(extremumSlip) && finite(asymptoteSlip) && finite(extremumValue) && finite(asymptoteValue) &&
           finite(stiffnessFactor) && 0 < extremumSlip && extremumSlip < asymptoteSlip && extremumValue > 0 &&
           asymptoteValue > 0 && stiffnessFactor >= 0;
}

float TireFunctionDesc::evaluate(float slip) const
{
    // The curve is worked out on the slip's size and given its sign back at the end, so opposite
    // slips yield opposite forces of equal size.
    const float s = std::fabs(slip);
    float value;
    if (s < extremumSlip)
    {
        // A smooth rise with zero slope at the extremum.
        const float t = s / extremumSlip;
        // Halfway to the extremum, t = 0.5 already gives 0.75 of the peak value.
        value = extremumValue * t * (2.0f - t);
    }
    else if (s < asymptoteSlip)
    {
        const float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        // The blend has zero slope at both ends, so it joins the rise and the flat tail without a
        // kink. With slips 1 and 2 and values 1 and 0.6, a slip of 1.5 gives t = 0.5, h = 0.5 and
        // a value of 0.8.
        const float h = t * t * (3.0f - 2.0f * t);
        value = extremumValue + (asymptoteValue - extremumValue) * h;
    }
    else
        value = asymptoteValue;
    return (slip < 0 ? -value : value) * stiffnessFactor;
}

double ShapeDesc::volume() const
{
    switch (type)
    {
    case ShapeType::Box:
    {
        const Vec3& d = static_cast<const BoxShapeDesc*>(this)->dimensions;
        // The dimensions are half extents, so the three doubled sides bring in the factor 8.
        return 8.0 * d.x * d.y * d.z;
    }
    case ShapeType::Sphere:
    {
        const double r = static_cast<const SphereShapeDesc*>(this)->radius;
        return 4.0 / 3.0 * kPi * r * r * r;
    }
    case ShapeType::Capsule:
    {
        const auto* c = static_cast<const CapsuleShapeDesc*>(this);
        const double r = c->radius, h = c->height;
        // The height is that of the cylinder alone, without the caps, which together make one full
        // sphere. Radius 0.5 and height 1 give about 0.785 + 0.524 = 1.309.
        return kPi * r * r * h + 4.0 / 3.0 * kPi * r * r * r;
    }
    case ShapeType::ConvexMesh:
    {
        const Vec3 d = hullHalfExtents(static_cast<const ConvexShapeDesc*>(this)->meshData);
        return 8.0 * d.x * d.y * d.z;
    }
    case ShapeType::TriangleMesh:
    case ShapeType::Wheel:
    case ShapeType::HeightField:
        // These types have no volume, and unitInertia gives zeros for them as well.
        return 0;
    }
    return 0;
}

// The moments are those at density 1, where mass equals volume, so for another density they scale
// by it. They are taken about the shape's own centre and axes; localPose is not applied.
void ShapeDesc::unitInertia(double out[3]) const
{
    const double m = volume();
    switch (type)
    {
    case ShapeType::Box:
    case ShapeType::ConvexMesh:
    {
        // For a hull the moments are about the centre of its points' box, which need not be the
        // mesh's origin. convexMassBox returns that centre.
        const Vec3 d = type == ShapeType::Box ? static_cast<const BoxShapeDesc*>(this)->dimensions
                                              : hullHalfExtents(static_cast<const ConvexShapeDesc*>(this)->meshData);
        // Full side lengths. Half extents 1, 2, 3 give sides 2, 4, 6 and a mass of 48, hence
        // moments of 208, 160 and 80.
        const double x = 2.0 * d.x, y = 2.0 * d.y, z = 2.0 * d.z;
        out[0] = m / 12.0 * (y * y + z * z);
        out[1] = m / 12.0 * (x * x + z * z);
        out[2] = m / 12.0 * (x * x + y * y);
        return;
    }
    case ShapeType::Sphere:
    {
        const double r = static_cast<const SphereShapeDesc*>(this)->radius;
        out[0] = out[1] = out[2] = 0.4 * m * r * r;
        return;
    }
    case ShapeType::Capsule:
    {
        // A cylinder along y plus two hemispheres whose centres sit at the
        // cap centres.
        const auto* c = static_cast<const CapsuleShapeDesc*>(this);
        const double r = c->radius, h = c->height;
        const double mc = kPi * r * r * h, ms = 4.0 / 3.0 * kPi * r * r * r;
        const double axial = mc * r * r / 2.0 + ms * 0.4 * r * r;
        // A hemisphere's centre of mass lies 3r/8 beyond its cap centre, which itself is h/2 from
        // the middle. Moving its moment out there leaves 0.4r² + h²/4 + 3hr/8 per unit mass. At h
        // = 0 this falls back to the sphere's 0.4r².
        const double cross = mc * (3.0 * r * r + h * h) / 12.0 + ms * (0.4 * r * r + h * h / 4.0 + 3.0 * h * r / 8.0);
        out[0] = out[2] = cross;
        out[1] = axial;
        return;
    }
    case ShapeType::TriangleMesh:
    case ShapeType::Wheel:
    case ShapeType::HeightField:
        break;
    }
    out[0] = out[1] = out[2] = 0;
}

bool BodyDesc::valid() const
{
    // A mass of exactly 0 is let past validMass.
    if (!detail::validPose(massLocalPose) || !(mass == 0 || detail::validMass(mass)))
        return false;
    if (!detail::validInertia(massSpaceInertia.x) || !detail::validInertia(massSpaceInertia.y) ||
        !detail::validInertia(massSpaceInertia.z))
        return false;
    if (!finite(linearVelocity) || !finite(angularVelocity) || !finite(wakeUpCounter) || wakeUpCounter < 0)
        return false;
    if (!finite(linearDamping) || linearDamping < 0 || !finite(angularDamping) || angularDamping < 0)
        return false;
    // These three need only be finite, so negative values pass, unlike the dampings and the wake
    // counter.
    if (!finite(maxAngularVelocity) || !finite(sleepLinearVelocity) || !finite(sleepAngularVelocity))
        return false;
    return finite(ccdMotionThreshold) && ccdMotionThreshold >= 0 && solverIterationCount >= 1 &&
           solverIterationCount <= 255;
}

bool ActorDesc::valid() const
{
    if (!detail::validPose(globalPose) || !finite(density) || density < 0 || group >= 0x7FFF)
        return false;
    // An actor may come without a body, and the body is checked only if there is one.
    if (body && !body->valid())
        return false;
    // Any null or invalid shape refuses the whole actor, while an empty list passes this test.
    for (const ShapeDesc* shape : shapes)
        if (!shape || !shape->valid())
            return false;
    return true;
}

bool MaterialDesc::valid() const
{
    // All five must be finite and not negative, so infinite friction is refused here just as in
    // the setters. Restitution alone has an upper limit, tested below.
    const float values[] = {dynamicFriction, staticFriction, restitution, dynamicFrictionV, staticFrictionV};
    for (float v : values)
        if (!finite(v) || v < 0)
            return false;
    if (restitution > 1 || !finite(dirOfAnisotropy))
        return false;
    return frictionCombineMode >= 0 && frictionCombineMode <= 3 && restitutionCombineMode >= 0 &&
           restitutionCombineMode <= 3;
}
} // namespace qphys
