// Wheels: before each step every wheel on an awake dynamic body casts its
// suspension ray (radius + travel along its frame's −y, against the shapes
// its group collides with, never its own actor's), pushes the body with the
// spring-damper force at the contact and with the tire forces along and
// across the ground, and turns its axle by the motor, brake and tire
// torques through the inverse wheel mass. The tire forces are held to what
// would stop the slip within the step, so stiff curves stay stable.
#include "platform/physics/KitMath.h"
#include "platform/physics/PhysicsKit.h"
#include "platform/physics/SceneWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qphys
{
namespace
{
struct GroundReport : RaycastReport
{
    const Actor* own = nullptr;
    RaycastHit best;
    bool found = false;
    bool onHit(const RaycastHit& hit) override
    {
        if (&hit.shape->getActor() == own || hit.shape->isTrigger() || hit.shape->getType() == ShapeType::Wheel)
            return true;
        if (!found || hit.distance < best.distance)
            best = hit;
        found = true;
        return true;
    }
};

float clampMagnitude(float value, float limit) { return std::clamp(value, -std::fabs(limit), std::fabs(limit)); }

// The largest finite torques on the lightest wheels would spin an axle past
// a float within a step, and the opposite torque then meets infinity with
// infinity. Far beyond any real wheel, the axle's speed stops here.
constexpr float kMaxAxleSpeed = 1e6f;
void driveAxle(WheelState& wheel, float dt)
{
    wheel.axleSpeed = clampMagnitude(wheel.axleSpeed + wheel.motorTorque * wheel.inverseWheelMass * dt, kMaxAxleSpeed);
}

struct GroundedWheel
{
    Shape* shape;
    RaycastHit hit;
    btTransform frame;
};
} // namespace

void SceneWorld::stepWheels(float dt)
{
    std::vector<GroundedWheel> grounded;
    for (Actor* actor : actors)
    {
        if (!actor->m_dynamic || actor->isKinematic())
            continue;
        btRigidBody* body = actor->m_body;
        // A sleeping body keeps its wheels' last contacts; at rest the damper
        // pushes no more, so each carries the spring's force alone.
        if (!body->isActive())
        {
            for (Shape* shape : actor->m_shapes)
                if (WheelState* wheel = shape->m_wheel.get(); wheel != nullptr && wheel->touched != nullptr)
                    wheel->contact.contactForce = std::max(
                        0.0f, wheel->suspension.spring * (wheel->suspensionTravel - wheel->contact.contactPosition -
                                                          wheel->suspension.targetValue * wheel->suspensionTravel));
            continue;
        }
        grounded.clear();
        bool anyWheel = false;
        for (Shape* shape : actor->m_shapes)
        {
            WheelState* wheel = shape->m_wheel.get();
            if (wheel == nullptr)
                continue;
            anyWheel = true;
            wheel->touched = nullptr;
            const btTransform frame = toBt(shape->getGlobalPose());
            const btVector3 down = -frame.getBasis().getColumn(1);
            GroundReport report;
            report.own = actor;
            const Ray ray{fromBt(frame.getOrigin()), fromBt(down.normalized())};
            scene.raycastAllShapes(ray, report, kAllShapes, groupCollision[shape->m_group],
                                   shape->m_size.x + wheel->suspensionTravel);
            if (report.found)
                grounded.push_back({shape, report.best, frame});
            else
                driveAxle(*wheel, dt);
        }
        if (!anyWheel || grounded.empty())
            continue;
        const float share = (actor->m_mass > 0 ? actor->m_mass : 1.0f) / (float)grounded.size();
        for (GroundedWheel& g : grounded)
        {
            Shape& shape = *g.shape;
            WheelState& wheel = *shape.m_wheel;
            const float radius = shape.m_size.x;
            const btVector3 up = g.frame.getBasis().getColumn(1).normalized();
            const btVector3 point = toBt(g.hit.worldImpact);
            const btVector3 normal = toBt(g.hit.worldNormal).normalized();
            const btVector3 rel = point - body->getCenterOfMassPosition();
            btVector3 velocity = body->getVelocityInLocalPoint(rel);
            const Actor& ground = g.hit.shape->getActor();
            if (ground.m_dynamic)
                velocity -= ground.m_body->getVelocityInLocalPoint(point - ground.m_body->getCenterOfMassPosition());

            // Suspension.
            const float position = std::clamp(g.hit.distance - radius, 0.0f, wheel.suspensionTravel);
            const float compression = wheel.suspensionTravel - position;
            const float closing = -velocity.dot(up);
            const float force = std::max(0.0f, wheel.suspension.spring * (compression - wheel.suspension.targetValue *
                                                                                          wheel.suspensionTravel) +
                                                   wheel.suspension.damper * closing);

            // Directions on the ground: forward is the frame's z steered about y.
            const float c = std::cos(wheel.steerAngle), s = std::sin(wheel.steerAngle);
            btVector3 forward = g.frame.getBasis() * btVector3(s, 0, c);
            forward -= normal * forward.dot(normal);
            if (forward.length2() < 1e-12f)
                continue;
            forward.normalize();
            const btVector3 lateral = normal.cross(forward);

            // Axle: motor, then the brake, which never turns it backwards.
            driveAxle(wheel, dt);
            const float brake = wheel.brakeTorque * wheel.inverseWheelMass * dt;
            wheel.axleSpeed = std::fabs(wheel.axleSpeed) <= brake ? 0.0f
                                                                  : wheel.axleSpeed - std::copysign(brake, wheel.axleSpeed);

            const float forwardSpeed = velocity.dot(forward), sideSpeed = velocity.dot(lateral);
            const float longSlip = wheel.axleSpeed * radius - forwardSpeed;
            const float latSlip = -sideSpeed;
            // The impulses that would end each slip in this step.
            const float longStop = longSlip / (1.0f / share + radius * radius * wheel.inverseWheelMass);
            const float latStop = latSlip * share;
            const float longImpulse = clampMagnitude(wheel.longitudal.evaluate(longSlip) * dt, longStop);
            const float latImpulse = clampMagnitude(wheel.lateral.evaluate(latSlip) * dt, latStop);
            wheel.axleSpeed -= longImpulse * radius * wheel.inverseWheelMass;

            body->applyForce(up * force + forward * (longImpulse / dt) + lateral * (latImpulse / dt), rel);
            wheel.touched = g.hit.shape;
            WheelContactData& contact = wheel.contact;
            contact.contactPoint = g.hit.worldImpact;
            contact.contactNormal = fromBt(normal);
            contact.longitudalDirection = fromBt(forward);
            contact.lateralDirection = fromBt(lateral);
            contact.contactForce = force;
            contact.longitudalSlip = longSlip;
            contact.lateralSlip = latSlip;
            contact.longitudalImpulse = longImpulse;
            contact.lateralImpulse = latImpulse;
            contact.otherShapeMaterialIndex = g.hit.shape->getMaterial();
            contact.contactPosition = position;
        }
    }
}
} // namespace qphys
