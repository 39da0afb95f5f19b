// The reports of a step: trigger, contact and joint-break records that the
// kit's report objects queue during a fetch and the manager delivers to
// scripts afterwards.
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <cstdint>
#include <vector>

namespace qphys
{
class ContactReport;
class TriggerReport;
class Notify;
} // namespace qphys

class Collider;
class Rigidbody;
class Object;

enum TriggerStatus : int
{
    kTriggerStatusEnter = 1,
    kTriggerStatusExit = 2,
    kTriggerStatusStay = 4,
};

struct TriggerRecord
{
    int status;
    Collider* trigger;
    Collider* other;
};

// One contact point of a pair; a collider is none for a shape the kit
// reports as deleted.
struct ContactPointRecord
{
    Collider* colliders[2];
    Vector3f point;
    Vector3f normal;
};

// One touching pair. side says which side a delivery is for; the script's
// collision object describes the other side.
struct ContactRecord
{
    uint32_t events = 0;
    uint8_t side = 0;
    Rigidbody* bodies[2] = {};
    Collider* colliders[2] = {};
    Vector3f normalForceSum;
    Vector3f frictionForceSum;
    Vector3f relativeVelocity; // body 0's velocity minus body 1's
    std::vector<ContactPointRecord> points;
};

struct JointBreakRecord
{
    float impulse;
    int jointInstanceID;
};

struct PhysicsReportQueues
{
    std::vector<TriggerRecord> triggers;
    std::vector<ContactRecord> contacts;
    std::vector<JointBreakRecord> jointBreaks;
};

// The report objects of the main scene, each over its queue.
qphys::TriggerReport* CreateTriggerMessage(PhysicsReportQueues& queues);
qphys::ContactReport* CreateContactMessage(PhysicsReportQueues& queues);
qphys::Notify* CreateBrokenJointMessage(PhysicsReportQueues& queues);
void DeleteReports(qphys::TriggerReport* trigger, qphys::ContactReport* contact, qphys::Notify* notify);

// The kit joint behind a Joint component: the joint module fills it; a break
// clears the component's kit-joint pointer through it.
struct JointBreakSeams
{
    void (*clearKitJoint)(Object& joint) = nullptr;
};
JointBreakSeams& GetJointBreakSeams();

// Whether the receiver side of a record is side 0 or 1, in the order the
// script sees it (the other body, collider, relative velocity, and points
// with colliders swapped and normals negated for side 1).
struct ScriptCollisionView
{
    Rigidbody* rigidbody;
    Collider* collider;
    Vector3f relativeVelocity;
};
ScriptCollisionView CollisionSeenBy(const ContactRecord& record, int side);
ContactPointRecord ContactPointSeenBy(const ContactPointRecord& point, int side);
