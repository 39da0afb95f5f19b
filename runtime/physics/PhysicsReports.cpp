// The kit's report objects: triggers, contact pairs with their points, and
// joint breaks, each appended to the manager's queues during a fetch.
#include "runtime/physics/PhysicsReports.h"

#include "platform/physics/PhysicsKit.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/scene/object/Object.h"

namespace
{
// Turns each trigger callback into one record. Nothing is sent to scripts from here; the manager
// does that once the fetch is over.
class TriggerMessage : public qphys::TriggerReport
{
public:
    explicit TriggerMessage(PhysicsReportQueues& queues) : m_Queues(queues) {}
    void onTrigger(qphys::Shape& triggerShape, qphys::Shape& otherShape, uint32_t status) override
    {
        int recorded = kTriggerStatusStay;
        // Enter is tested first, so it wins if both bits are set. A status with neither bit counts
        // as a stay.
        if (status & qphys::kTriggerEnter)
            recorded = kTriggerStatusEnter;
        else if (status & qphys::kTriggerLeave)
            recorded = kTriggerStatusExit;
        m_Queues.triggers.push_back(TriggerRecord{recorded, static_cast<Collider*>(triggerShape.userData),
                                                  static_cast<Collider*>(otherShape.userData)});
    }

private:
    PhysicsReportQueues& m_Queues;
};

// Copies what the kit hands over for a pair into a record of its own, so the delivery after the
// fetch does not go back to the kit's pair or its points.
class ContactMessage : public qphys::ContactReport
{
public:
    explicit ContactMessage(PhysicsReportQueues& queues) : m_Queues(queues) {}
    void onContactNotify(const qphys::ContactPair& pair, uint32_t events) override
    {
        ContactRecord record;
        record.events = events;
        Vector3f velocity[2];
        for (int i = 0; i < 2; ++i)
        {
            qphys::Actor* actor = pair.actors[i];
            // A missing actor leaves the body and the collider of this side null; DeliverReports
            // then finds no receiver for the side.
            if (actor == nullptr)
                continue;
            record.bodies[i] = static_cast<Rigidbody*>(actor->userData);
            // The pair's collider is that of the actor's first shape, whichever of its shapes
            // touched. For a body made of several shapes, the colliders of the contact points tell
            // which ones met.
            if (actor->getNbShapes() > 0)
                record.colliders[i] = static_cast<Collider*>(actor->getShapes()[0]->userData);
            // Only dynamic actors are asked for a velocity.
            if (actor->isDynamic())
                velocity[i] = FromKit(actor->getLinearVelocity());
        }
        record.normalForceSum = FromKit(pair.sumNormalForce);
        record.frictionForceSum = FromKit(pair.sumFrictionForce);
        record.relativeVelocity = velocity[0] - velocity[1];
        record.points.reserve(pair.pointCount);
        for (uint32_t i = 0; i < pair.pointCount; ++i)
        {
            const qphys::ContactPoint& point = pair.points[i];
            ContactPointRecord out;
            for (int s = 0; s < 2; ++s)
                out.colliders[s] = point.shapes[s] != nullptr ? static_cast<Collider*>(point.shapes[s]->userData)
                                                              : nullptr;
            out.point = FromKit(point.point);
            out.normal = FromKit(point.normal);
            record.points.push_back(out);
        }
        // Moved so that the vector of points changes hands without being copied; record is not
        // used after this.
        m_Queues.contacts.push_back(std::move(record));
    }

private:
    PhysicsReportQueues& m_Queues;
};

// Answers true: the kit releases the broken joint itself.
class BrokenJointMessage : public qphys::Notify
{
public:
    explicit BrokenJointMessage(PhysicsReportQueues& queues) : m_Queues(queues) {}
    bool onJointBreak(float breakingForce, void* joint) override
    {
        // The pointer comes back from the kit as void, so whoever set it has to have stored it as
        // an Object pointer, not as one to a derived class.
        Object* component = static_cast<Object*>(joint);
        if (component == nullptr)
            return true;
        // The component has to let go of its kit joint here, because the kit releases that joint
        // once this call has answered true.
        if (GetJointBreakSeams().clearKitJoint != nullptr)
            GetJointBreakSeams().clearKitJoint(*component);
        // The joint is queued by instance ID, not by pointer: scripts run before its turn in the
        // delivery, and DeliverReports looks the ID up again.
        m_Queues.jointBreaks.push_back(JointBreakRecord{breakingForce, component->GetInstanceID()});
        return true;
    }
    // Waking and falling asleep are not tracked; the step asks each actor whether it is sleeping
    // when it needs to know.
    void onWake(qphys::Actor**, uint32_t) override {}
    void onSleep(qphys::Actor**, uint32_t) override {}

private:
    PhysicsReportQueues& m_Queues;
};
} // namespace

qphys::TriggerReport* CreateTriggerMessage(PhysicsReportQueues& queues) { return new TriggerMessage(queues); }
qphys::ContactReport* CreateContactMessage(PhysicsReportQueues& queues) { return new ContactMessage(queues); }
qphys::Notify* CreateBrokenJointMessage(PhysicsReportQueues& queues) { return new BrokenJointMessage(queues); }

// Null is accepted for each of them, so the manager may call this when no reports were ever made.
void DeleteReports(qphys::TriggerReport* trigger, qphys::ContactReport* contact, qphys::Notify* notify)
{
    delete trigger;
    delete contact;
    delete notify;
}

// One shared instance, made on first use. Its function pointer is null until the joint module
// fills it, which is why onJointBreak tests it.
JointBreakSeams& GetJointBreakSeams()
{
    static JointBreakSeams seams;
    return seams;
}

// The record stores body 0's velocity minus body 1's. If body 0 moves at (3, 0, 0) towards a
// resting body 1, side 0 sees body 1 coming at (-3, 0, 0), and side 1 sees body 0 coming at (3, 0,
// 0).
ScriptCollisionView CollisionSeenBy(const ContactRecord& record, int side)
{
    if (side == 0)
        return ScriptCollisionView{record.bodies[1], record.colliders[1], -record.relativeVelocity};
    return ScriptCollisionView{record.bodies[0], record.colliders[0], record.relativeVelocity};
}

// Puts the receiver's own collider first and turns the normal to match; the position is the same
// for both sides.
ContactPointRecord ContactPointSeenBy(const ContactPointRecord& point, int side)
{
    if (side == 0)
        return point;
    return ContactPointRecord{{point.colliders[1], point.colliders[0]}, point.point, -point.normal};
}
