// The simulation step of the main scene: the fixed step with its write-back
// parents first, the zero-time step that keeps reports flowing at time scale
// 0, the smoothing between steps and the delivery of reports to scripts.
#include "runtime/physics/PhysicsManager.h"

#include "platform/physics/ClothKit.h"
#include "runtime/jobs/JobScheduler.h"
#include "runtime/mesh/SkinnedMeshRenderer.h"
#include "runtime/physics/SkinnedCloth.h"
#include "platform/physics/PhysicsKit.h"
#include "runtime/core/log/Log.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/SceneRegistrations.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/time/TimeManager.h"
#include "runtime/scene/transfer/PPtr.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
const char* const kTooDeepHierarchy =
    "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange";

// The next link is read before the visit, so the visitor may unlink the body it is given. It must
// not unlink the one after it, as the walk goes on from there.
template<class Visit>
void ForEachBody(IntrusiveRingLink& head, Visit visit)
{
    for (IntrusiveRingLink* node = head.next; node != &head;)
    {
        IntrusiveRingLink* next = node->next;
        visit(*static_cast<RigidbodyLink*>(node)->owner);
        node = next;
    }
}

template<class Visit>
void ForEachNode(IntrusiveRingLink& head, Visit visit)
{
    for (IntrusiveRingLink* node = head.next; node != &head;)
    {
        IntrusiveRingLink* next = node->next;
        visit(*static_cast<InterpolationNode*>(node));
        node = next;
    }
}

// Null when the body has no game object or the object has no transform; callers skip such bodies.
Transform* TransformOfBody(Rigidbody& body)
{
    Qorta::GameObject* gameObject = body.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

// Falls back to 0.02 seconds, 50 steps a second, when there is no time manager.
float FixedDeltaTime()
{
    const TimeManager* time = TimeManagerInstance();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
}

// The report objects are called during the fetch, so the manager's queues hold this step's records
// when this returns.
void SimulateAndFetch(qphys::Scene& scene, float dt)
{
    scene.simulate(dt);
    scene.fetchResults(true);
}

// Null for a null object and for one that is not a component, so callers may pass the result of a
// lookup or a cast straight in.
Qorta::GameObject* GameObjectOf(Object* component)
{
    Qorta::Component* asComponent = dynamic_cast<Qorta::Component*>(component);
    return asComponent != nullptr ? asComponent->GetGameObjectPtr() : nullptr;
}

void SendTo(Qorta::GameObject* receiver, const MessageIdentifier& message, MessageData& data)
{
    if (receiver != nullptr)
        receiver->SendMessageToComponents(message, data);
}

// Like the other hooks, it looks the manager up on each call, so an installed hook does nothing
// while no manager exists.
void FixedStepHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->FixedStep();
}

void InterpolationHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->InterpolatePoses();
}

void ZeroTimeStepHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->ZeroTimeStep();
}

void PoseRestoreHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->RestoreInterpolatedPoses();
}

// Update queues the cloth jobs and Finish waits for them, so no cloth job of the frame is left
// running when this hook returns.
void SkinningAndClothHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
    {
        manager->UpdateSkinningAndCloth();
        manager->FinishSkinningAndCloth();
    }
}
} // namespace

void InstallPhysicsLoopHooks()
{
    PlayerLoopHook* hooks = Registered<PlayerLoopHooks>().hooks;
    hooks[kHookPhysicsStepWithoutTime] = ZeroTimeStepHook;
    hooks[kHookPhysicsBeforeSteps] = PoseRestoreHook;
    hooks[kHookPhysicsSimulate] = FixedStepHook;
    hooks[kHookPhysicsAfterSteps] = InterpolationHook;
    hooks[kHookClothUpdate] = SkinningAndClothHook;
}

// Has to clear the same slots that InstallPhysicsLoopHooks fills; a slot added there belongs in
// this list too.
void RemovePhysicsLoopHooks()
{
    PlayerLoopHook* hooks = Registered<PlayerLoopHooks>().hooks;
    for (int slot : {kHookPhysicsStepWithoutTime, kHookPhysicsBeforeSteps, kHookPhysicsSimulate,
                     kHookPhysicsAfterSteps, kHookClothUpdate})
        hooks[slot] = nullptr;
}

// With a step of 0.02, a last step at 1.02 and now at 1.03, delta is 0.01 and the factor 0.5. At
// 1.05 the ratio of 1.5 is held at 1, while delta stays 0.03, as only the factor is clamped. A
// step of zero gives 1, the newest pose.
float InterpolationFactor3D(double now, double lastFixedTime, float fixedStep, float& delta)
{
    // Subtracted as doubles and narrowed afterwards: late in a long session a float could no
    // longer tell two close times apart.
    delta = (float)(now - lastFixedTime);
    const float ratio = fixedStep > 0.0f ? delta / fixedStep : 1.0f;
    return ratio < 0.0f ? 0.0f : std::min(ratio, 1.0f);
}

// May be called again: existing report objects are kept and attached to the current scene. Without
// a scene nothing is made.
void PhysicsManager::InstallReports()
{
    qphys::Scene* scene = PhysicsSceneInstance();
    if (scene == nullptr)
        return;
    // The three objects are made and deleted together, so testing one of them is enough.
    if (m_TriggerReport == nullptr)
    {
        m_TriggerReport = CreateTriggerMessage(m_Reports);
        m_ContactReport = CreateContactMessage(m_Reports);
        m_JointBreakReport = CreateBrokenJointMessage(m_Reports);
    }
    scene->setUserTriggerReport(m_TriggerReport);
    scene->setUserContactReport(m_ContactReport);
    scene->setUserNotify(m_JointBreakReport);
}

// The scene has to let go of the reports before they are deleted, or it would call into freed
// objects. Without a scene they are deleted all the same, and the null pointers let InstallReports
// make new ones.
void PhysicsManager::RemoveReports()
{
    if (qphys::Scene* scene = PhysicsSceneInstance())
    {
        scene->setUserTriggerReport(nullptr);
        scene->setUserContactReport(nullptr);
        scene->setUserNotify(nullptr);
    }
    DeleteReports(m_TriggerReport, m_ContactReport, m_JointBreakReport);
    m_TriggerReport = nullptr;
    m_ContactReport = nullptr;
    m_JointBreakReport = nullptr;
}

// Files a body by its depth, so that walking the buckets from the first to the last meets parents
// before their children. The last bucket takes everything too deep: with 8 buckets, depth 6 is the
// deepest filed without a message, and 7 or 20 both land in bucket 7, where parent and child are
// no longer kept in order. A negative depth counts as 0.
void PhysicsManager::AddToDepthBucket(int depth, IntrusiveRingLink& link)
{
    if (depth > kDepthBucketCount - 2)
    {
        LogString(kLogModeError, kTooDeepHierarchy);
        depth = kDepthBucketCount - 1;
    }
    link.AppendTo(m_DepthBuckets[std::max(depth, 0)]);
}

void PhysicsManager::AddInterpolationNode(InterpolationNode& node) { node.AppendTo(m_InterpolationList); }

// A snapshot, so the caller may re-file bodies while going through it. The depth has to be a valid
// bucket index; it is not checked.
std::vector<Rigidbody*> PhysicsManager::BucketMembers(int depth) const
{
    std::vector<Rigidbody*> members;
    // The cast is there because the walk takes a non-const ring; this visitor only reads it.
    ForEachBody(const_cast<IntrusiveRingLink&>(m_DepthBuckets[depth]),
                [&](Rigidbody& body) { members.push_back(&body); });
    return members;
}

// Switches the transform messages of colliders and of the rigidbody class together. The flag is
// passed straight on, so code that turns the messages off has to turn them on again on every path.
void PhysicsManager::SetBodyTransformMessagesEnabled(bool enabled)
{
    SetColliderTransformMessagesEnabled(enabled);
    if (MessageHandlerTable* table = MessageHandlerTableInstance())
        table->SetCanReceive(kClassRigidbody, kTransformChanged.messageIndex, enabled);
}

void PhysicsManager::FixedStep()
{
    qphys::Scene* scene = PhysicsSceneInstance();
    if (PhysicsSDKInstance() == nullptr || scene == nullptr)
        return;
    // Runs before the simulation because it keeps the pose the body is about to leave, the
    // starting point from which InterpolatePoses blends. Only interpolating bodies need it;
    // extrapolation starts from the newest pose. Clearing poseReset lets the body be smoothed
    // again from this step on.
    ForEachNode(m_InterpolationList, [](InterpolationNode& node) {
        node.poseReset = false;
        qphys::Actor* actor = node.owner->GetActor();
        if (node.owner->GetInterpolation() == kRigidbodyInterpolate && actor != nullptr)
        {
            const qphys::Pose pose = actor->getGlobalPose();
            node.previousPosition = FromKit(pose.p);
            node.previousRotation = FromKit(pose.q);
        }
    });
    if (qphys::Scene* inactive = InactiveBodiesSceneInstance())
        inactive->fetchResults(false);
    SimulateAndFetch(*scene, FixedDeltaTime());
    // The main scene's cloths (interactive cloth) step after the bodies, so
    // they meet the colliders where this step left them.
    qphys::stepCloths(*scene, FixedDeltaTime());

    // Script code answers "OnDidVelocityChange" and may deactivate, re-file
    // or destroy any body: the buckets are walked without it, and the
    // messages go out afterwards, parents first, to the bodies still active.
    std::vector<std::pair<int, Vector3f>> velocityChanges;
    SetColliderTransformMessagesEnabled(false);
    // Buckets go from the shallowest to the deepest because the poses written are world poses. If
    // a child at 5 were written first and its parent then moved by 1, the child would be carried
    // along to 6.
    for (IntrusiveRingLink& bucket : m_DepthBuckets)
    {
        ForEachBody(bucket, [&velocityChanges](Rigidbody& body) {
            qphys::Actor* actor = body.GetActor();
            if (actor == nullptr)
                return;
            // Most bodies of a scene at rest sleep: their transforms are not
            // looked up at all. A transform-driven body (a moved panel) is
            // known so from the body alone, without a look at its actor;
            // neither needs its game object unless its mask may ask for the
            // velocity.
            const bool writeBack = !body.IsTransformDriven() && !actor->isSleeping();
            // The cheap test for bodies that need neither a write-back nor a velocity message; the
            // exact mask is read further down, once the game object is known.
            if (!writeBack && !body.MayWantVelocityChange())
                return;
            Qorta::GameObject* gameObject = body.GetGameObjectPtr();
            if (gameObject == nullptr)
                return;
            if (!writeBack && (gameObject->GetMessageMask() & Rigidbody::kVelocityChangeMaskBit) == 0)
                return;
            Transform* transform = gameObject->FindTransformComponent();
            if (transform == nullptr)
                return;
            if (writeBack)
            {
                const qphys::Pose pose = actor->getGlobalPose();
                transform->SetWorldPositionAndRotation(FromKit(pose.p), FromKit(pose.q));
            }
            // Kept by instance ID and with a copy of the velocity, since the body may be gone by
            // the time the messages are sent. A sleeping or transform-driven body gets here as
            // well if its mask asks for the velocity.
            if ((gameObject->GetMessageMask() & Rigidbody::kVelocityChangeMaskBit) != 0)
                velocityChanges.emplace_back(body.GetInstanceID(), FromKit(actor->getLinearVelocity()));
        });
    }
    SetColliderTransformMessagesEnabled(true);
    // The step's reports already point at colliders: nothing is destroyed
    // immediately until they are delivered.
    const bool wasForbidden = IsDestroyImmediateForbidden();
    SetDestroyImmediateForbidden(true);
    for (const auto& [bodyID, velocity] : velocityChanges)
    {
        // Resolved again for each message, because a script that answered an earlier one may have
        // removed or deactivated this body.
        Qorta::GameObject* gameObject = GameObjectOf(PPtrResolve(bodyID));
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        MessageData data;
        // The message carries a pointer into velocityChanges. Nothing is added to that list any
        // more, so the pointer holds for the whole send.
        data.SetRecord(&velocity, kMessageParameterVelocity);
        gameObject->SendMessageToComponents(kDidVelocityChange, data);
    }
    // Puts back the value found, not false, so that a caller which had already forbidden
    // destruction keeps it forbidden.
    SetDestroyImmediateForbidden(wasForbidden);
    DeliverReports();
}

// Simulates zero seconds so that the kit still fetches and reports. It writes no transforms back,
// steps no cloth and keeps no previous poses, as no time passes.
void PhysicsManager::ZeroTimeStep()
{
    qphys::Scene* scene = PhysicsSceneInstance();
    if (PhysicsSDKInstance() == nullptr || scene == nullptr)
        return;
    if (qphys::Scene* inactive = InactiveBodiesSceneInstance())
        inactive->fetchResults(false);
    SimulateAndFetch(*scene, 0.0f);
    DeliverReports();
}

// Puts the simulated pose back over the smoothed one that InterpolatePoses left for drawing, so
// that the fixed steps start from where the bodies really are. It uses the silent setter, so the
// messages need no switching off here.
void PhysicsManager::RestoreInterpolatedPoses()
{
    ForEachNode(m_InterpolationList, [](InterpolationNode& node) {
        qphys::Actor* actor = node.owner->GetActor();
        Transform* transform = TransformOfBody(*node.owner);
        // Sleeping bodies and bodies whose pose was reset are skipped here as in InterpolatePoses,
        // so a pose that was not smoothed is not overwritten either.
        if (actor == nullptr || transform == nullptr || actor->isSleeping() || node.poseReset)
            return;
        const qphys::Pose pose = actor->getGlobalPose();
        transform->SetWorldPositionAndRotationSilently(FromKit(pose.p), FromKit(pose.q));
    });
}

// Moves the transforms, not the actors, to a pose for this frame. Interpolation blends the last
// two steps and so trails the simulation by up to one step; extrapolation runs ahead of the newest
// step. Bodies with any other setting are left alone.
void PhysicsManager::InterpolatePoses()
{
    const TimeManager* time = TimeManagerInstance();
    if (PhysicsSDKInstance() == nullptr || time == nullptr || m_InterpolationList.IsEmptyRing())
        return;
    float elapsed = 0.0f;
    const float f = InterpolationFactor3D(time->GetCurTime(), time->GetFixedTime(), time->GetFixedDeltaTime(), elapsed);
    // The transforms are about to be set to poses meant for display only; with the messages off,
    // colliders and bodies are not told of them as if something had moved them.
    SetBodyTransformMessagesEnabled(false);
    ForEachNode(m_InterpolationList, [&](InterpolationNode& node) {
        Rigidbody& body = *node.owner;
        qphys::Actor* actor = body.GetActor();
        Transform* transform = TransformOfBody(body);
        if (node.poseReset || actor == nullptr || transform == nullptr || actor->isSleeping())
            return;
        const qphys::Pose pose = actor->getGlobalPose();
        const Vector3f current = FromKit(pose.p);
        const Quaternionf rotation = FromKit(pose.q);
        // With a previous x of 2, a current x of 4 and a factor of 0.25, the body is shown at 2.5.
        if (body.GetInterpolation() == kRigidbodyInterpolate)
            transform->SetWorldPositionAndRotation(node.previousPosition * (1.0f - f) + current * f,
                                                   Quaternionf::Slerp(node.previousRotation, rotation, f));
        else if (body.GetInterpolation() == kRigidbodyExtrapolate)
        {
            const Vector3f w = FromKit(actor->getAngularVelocity());
            const float speed = Magnitude(w);
            Quaternionf turned = rotation;
            // Below this speed the rotation is left as it is; this also keeps the division by
            // speed away from zero.
            if (speed > 1e-5f)
            {
                // A quaternion holds half the angle. At 2 radians a second and 0.01 seconds
                // elapsed the turn is 0.02 radians, so half is 0.01.
                const float half = speed * elapsed * 0.5f;
                const Vector3f axis = w / speed * std::sin(half);
                Quaternionf turn(axis.x, axis.y, axis.z, std::cos(half));
                const float length = Magnitude(turn);
                if (length > 1e-5f)
                {
                    turn = Quaternionf(turn.x / length, turn.y / length, turn.z / length, turn.w / length);
                    // The turn goes on the left because its axis is given in world space; on the
                    // right it would be taken about the body's own axes.
                    turned = turn * rotation;
                }
            }
            // Uses the elapsed seconds, not the factor: at 4 units a second and 0.01 seconds the
            // body is shown 0.04 units ahead.
            transform->SetWorldPositionAndRotation(current + FromKit(actor->getLinearVelocity()) * elapsed, turned);
        }
    });
    SetBodyTransformMessagesEnabled(true);
}

// Sends the queued records in a fixed order: triggers, contacts, then joint breaks. Each queue is
// emptied once it has been walked, so no record is delivered twice.
void PhysicsManager::DeliverReports()
{
    const bool wasForbidden = IsDestroyImmediateForbidden();
    SetDestroyImmediateForbidden(true);

    // Records refer to colliders by pointer: a script that destroys one
    // defers it (immediate destruction is forbidden here), so every pointer
    // of the queue stays valid until the queue is emptied.
    for (size_t i = 0; i < m_Reports.triggers.size(); ++i)
    {
        // Copied, and the size is read again on every pass, so the loop stays valid if the queue
        // grows while a script runs.
        const TriggerRecord record = m_Reports.triggers[i];
        Collider* a = record.trigger;
        Collider* b = record.other;
        if (a == nullptr || b == nullptr)
            continue;
        // Any status other than enter or exit is sent as a stay.
        const MessageIdentifier& message = record.status == kTriggerStatusEnter  ? kOnTriggerEnter
                                           : record.status == kTriggerStatusExit ? kOnTriggerExit
                                                                                 : kOnTriggerStay;
        // Falls back to the collider itself, so a collider without a rigidbody is its own
        // receiver.
        Object* rbA = a->GetAttachedRigidbody() != nullptr ? a->GetAttachedRigidbody() : a;
        Object* rbB = b->GetAttachedRigidbody() != nullptr ? b->GetAttachedRigidbody() : b;
        MessageData withB, withA;
        withB.SetObject(b, kClassCollider);
        withA.SetObject(a, kClassCollider);
        SendTo(a->GetGameObjectPtr(), message, withB);
        // Suppose trigger A stands alone and collider B sits on a child of a car body. A's object
        // is told of B, and the car's object is told of A. The child is told only if B is a
        // trigger as well, and A's body would be told too if it were on another object. The
        // comparisons below keep one object from getting the same message twice.
        SendTo(GameObjectOf(rbB), message, withA);
        if (b->GetIsTrigger() && b->GetGameObjectPtr() != GameObjectOf(rbB))
            SendTo(b->GetGameObjectPtr(), message, withA);
        if (GameObjectOf(rbA) != a->GetGameObjectPtr())
            SendTo(GameObjectOf(rbA), message, withB);
    }
    m_Reports.triggers.clear();

    for (size_t i = 0; i < m_Reports.contacts.size(); ++i)
    {
        static const struct
        {
            uint32_t event;
            const MessageIdentifier* message;
        } kEvents[] = {{qphys::kContactStartTouch, &kOnCollisionEnter},
                       {qphys::kContactEndTouch, &kOnCollisionExit},
                       {qphys::kContactTouch, &kOnCollisionStay}};
        // The events are bits, so a record with several of them set sends several messages, in the
        // order of the table: enter, exit, stay.
        for (const auto& entry : kEvents)
        {
            if ((m_Reports.contacts[i].events & entry.event) == 0)
                continue;
            for (int side = 0; side < 2; ++side)
            {
                ContactRecord& record = m_Reports.contacts[i];
                // Both sides get the same record, and only this field tells them apart. It has to
                // be set before each send, and a handler must not keep the pointer: side changes
                // with the next send and the record goes when the queue is cleared.
                record.side = (uint8_t)side;
                // The body receives the message if there is one, otherwise the collider. With
                // neither, GameObjectOf gives null and SendTo sends nothing.
                Object* receiver = record.bodies[side] != nullptr ? static_cast<Object*>(record.bodies[side])
                                                                  : static_cast<Object*>(record.colliders[side]);
                MessageData data;
                data.SetRecord(&record, kMessageParameterCollision);
                SendTo(GameObjectOf(receiver), *entry.message, data);
            }
        }
    }
    m_Reports.contacts.clear();

    // A script's OnJointBreak may break another joint: walk by index.
    for (size_t i = 0; i < m_Reports.jointBreaks.size(); ++i)
    {
        const JointBreakRecord record = m_Reports.jointBreaks[i];
        Object* joint = PPtrResolve(record.jointInstanceID);
        Qorta::GameObject* gameObject = GameObjectOf(joint);
        // An inactive object gets no message, but its broken joint is still destroyed below.
        if (joint != nullptr && gameObject != nullptr && gameObject->IsActiveInHierarchy())
        {
            MessageData data;
            data.SetFloat(record.impulse);
            gameObject->SendMessageToComponents(kOnJointBreak, data);
        }
        // Looked up a second time because the script that was just told may have destroyed the
        // joint itself.
        joint = PPtrResolve(record.jointInstanceID);
        if (joint != nullptr && GameObjectOf(joint) != nullptr)
        {
            // Lifted only around this one destruction. The trigger and contact queues are empty by
            // now, so no queued record points at a collider any more.
            SetDestroyImmediateForbidden(false);
            DestroyObjectWithChecks(joint, 0);
            SetDestroyImmediateForbidden(true);
        }
    }
    m_Reports.jointBreaks.clear();
    SetDestroyImmediateForbidden(wasForbidden);
}

void PhysicsManager::UpdateSkinningAndCloth()
{
    const TimeManager* time = TimeManagerInstance();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // A slow moving average; zero means that nothing has been measured yet, and the first frame
    // time is then taken as it is. With an average of 0.02, a frame of 0.03 moves it only to
    // 0.0201, so one slow frame hardly changes the cloth step.
    m_AverageFrameTime = m_AverageFrameTime == 0.0f ? delta : delta * 0.01f + m_AverageFrameTime * 0.99f;
    // The cloth renderers skin first and hand their vertices over.
    m_SkinningList.clear();
    SkinnedMeshRenderer::UpdateAllSkinning(0, &m_SkinningList);
    JobScheduler* scheduler = JobSchedulerInstance();
    const size_t slots = ClothSceneSlotCount();
    // A group of -1 means that there is none; each cloth scene is then stepped right here on the
    // calling thread. The same happens to a scene whose job could not be queued.
    m_ClothJobGroup = scheduler != nullptr ? scheduler->OpenJobGroup((int)slots) : -1;
    for (size_t slot = 0; slot < slots; ++slot)
    {
        qphys::Scene* scene = ClothSceneAt(slot);
        if (scene == nullptr || qphys::getNbCloths(*scene) == 0)
            continue;
        // Each scene is its own job: scenes share nothing.
        if (scheduler == nullptr || m_ClothJobGroup < 0 || scheduler->QueueJob(m_ClothJobGroup, StepClothScene, scene, nullptr) == 0)
            StepClothScene(scene);
    }
    ReleaseEmptyClothScenes();
}

// Closes what UpdateSkinningAndCloth opened. The wait has to come before the copy, because the
// cloth jobs write their simulated results back through StepClothScene, and the buffers should
// receive the finished vertices.
void PhysicsManager::FinishSkinningAndCloth()
{
    if (m_ClothJobGroup >= 0)
        if (JobScheduler* scheduler = JobSchedulerInstance())
            scheduler->FinishJobGroup(m_ClothJobGroup);
    // Marks the group as finished, so that a second call does not wait on it again.
    m_ClothJobGroup = -1;
    CopySkinnedVerticesToBuffers(m_SkinningList);
    m_SkinningList.clear();
}

// The job for one cloth scene, also called directly when there is no job. The argument has to be a
// qphys::Scene pointer. All cloths of the scene advance by the smoothed frame time, not by the
// time of the current frame.
int PhysicsManager::StepClothScene(void* sceneData)
{
    qphys::Scene& scene = *static_cast<qphys::Scene*>(sceneData);
    PhysicsManager* manager = GetPhysicsManager();
    // Before any frame time is known the cloth steps by the fixed step.
    const float measured = manager != nullptr ? manager->GetAverageFrameTime() : 0.0f;
    const float average = measured > 0 ? measured : FixedDeltaTime();
    if (manager == nullptr || !(average > 0))
        return 0;
    // Cloth tuned for the fixed step keeps its look at any frame rate.
    const float r = FixedDeltaTime() / average;
    // With a fixed step of 0.02 and an average frame of 0.01, r is 2. Doubled gravity over half
    // the time adds the same velocity per step as the fixed step would: 2g times 0.01 is g times
    // 0.02.
    const Vector3f gravity = manager->GetGravity() * r;
    scene.setGravity({gravity.x, gravity.y, gravity.z});
    const std::vector<qphys::Cloth*> cloths = qphys::getCloths(scene);
    for (qphys::Cloth* cloth : cloths)
    {
        const qphys::Vec3 a = cloth->getExternalAcceleration();
        cloth->setExternalAcceleration({a.x * r, a.y * r, a.z * r});
    }
    qphys::stepCloths(scene, average);
    // Runs after the step, as it hands on the step's result. A cloth without an owner is skipped,
    // and the class ID is checked first because the static cast would not notice another kind of
    // cloth.
    for (qphys::Cloth* cloth : cloths)
        if (auto* owner = static_cast<Cloth*>(cloth->userData))
            if (owner->GetClassID() == kClassSkinnedCloth)
                static_cast<SkinnedCloth*>(owner)->WriteBackSimulation();
    return 0;
}
