// Collider: the life of the kit shape (made while the game object is active
// and the collider enabled), its actor, trigger flags, layer, material, actor
// group, bounds and the raycast against the one shape.
#include "runtime/physics/Collider.h"

#include "runtime/core/log/Log.h"
#include "runtime/physics/KitConversions.h"
#include "runtime/physics/PhysicMaterial.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"

#include <algorithm>
#include <cmath>

// Ties a scene component to at most one kit shape, held in m_Shape; while that is null, changes
// are only stored in the fields and take effect when a shape is made. CreateShapeAndActor puts the
// shape on the actor of the nearest active rigidbody up the hierarchy, or on an actor made for it
// alone. The actor's userData tells the two cases apart afterwards: it is the body, or null for an
// own actor, and release, posing and grouping all branch on it. Transform, layer and recreate
// messages come in through handlers registered in InitializeClass. A pose cache and a carry anchor
// on the transform spare work when a shape merely travels with its body.
const char* const kColliderIllegalParameters =
    "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.";
const char* const kColliderCouldNotCreateActor =
    "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
const char* const kColliderInvalidParameter = "Invalid parameter because it was infinity or nan.";

namespace
{
const uint32_t kTriggerFlags = qphys::kShapeTriggerMask;
const uint32_t kNoRaycastFlag = qphys::kShapeDisableRaycasting;
// Raycast colliders carry no mass; wheels never touch their body's mass.
const int kRaycastColliderClassID = 140;
const int kWheelColliderClassID = 146;

bool RaycastsHitTriggers()
{
    // Without a manager triggers count as hit, so no shape is shut out of raycasts for lack of a
    // setting.
    const PhysicsManager* manager = GetPhysicsManager();
    return manager == nullptr || manager->GetRaycastsHitTriggers();
}

void HandleColliderTransformChanged(Object* receiver, int, MessageData& data)
{
    Collider* collider = static_cast<Collider*>(receiver);
    // The manager can switch these messages off; without a manager they go through.
    const PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr || manager->ColliderTransformMessagesEnabled())
        collider->OnTransformFlags(data.GetInt());
}

void HandleColliderLayersChanged(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->OnLayersChanged();
}

void HandleForceRecreateCollider(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->OnForceRecreateCollider();
}

// Recomputing a child's pose relative to its moved body gives the same pose
// up to float rounding; within these bounds the shape stays put.
bool SamePose(const qphys::Pose& a, const qphys::Pose& b)
{
    // The tolerance is relative above 1 and absolute below. A coordinate near 1000 may differ by
    // about 0.01 with 1e-5, while one near 0.2 may differ by 0.00001, so values close to zero do
    // not demand an exact match.
    const auto near = [](float x, float y, float tolerance) {
        return std::fabs(x - y) <= tolerance * std::max(1.0f, std::max(std::fabs(x), std::fabs(y)));
    };
    return near(a.p.x, b.p.x, 1e-5f) && near(a.p.y, b.p.y, 1e-5f) && near(a.p.z, b.p.z, 1e-5f) &&
           near(a.q.x, b.q.x, 1e-6f) && near(a.q.y, b.q.y, 1e-6f) && near(a.q.z, b.q.z, 1e-6f) &&
           near(a.q.w, b.q.w, 1e-6f);
}

// Checked before a pose goes to the kit. One infinite or NaN component is enough to reject the
// whole pose.
bool AllFinite(const Vector3f& p, const Quaternionf& q)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) &&
           std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
} // namespace

// Gives an index the kit can take in every case: no material, or one that still has a negative
// index after EnsureKitMaterial, falls back to 0.
int KitMaterialIndexOf(PhysicMaterial* material)
{
    if (material == nullptr)
        return 0;
    // A collider may wake before its material (load order): the material's
    // kit material is made now instead of handing the kit index -1.
    material->EnsureKitMaterial();
    return material->GetMaterialIndex() < 0 ? 0 : material->GetMaterialIndex();
}

Collider::Collider(MemoryLabel label, int creationMode) : Qorta::Component(label, creationMode) {}

Collider::~Collider()
{
    // The destroy rules deactivate a collider first; one freed without them
    // must still not leave a shape that points back at it.
    Collider::ReleaseShape();
    // Ignored pairs belong to the collider, not to one shape: each new shape has them applied
    // again. So they are dropped here and not in ReleaseShape.
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->RemoveIgnoredPairsOf(this);
}

bool Collider::IsActiveAndEnabled() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Enabled;
}

Transform* Collider::GetTransformPtr() const
{
    Qorta::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindTransformComponent() : nullptr;
}

Vector3f Collider::WorldPositionOrOrigin() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->WorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void Collider::AwakeAfterLoad(int mode)
{
    Qorta::Component::AwakeAfterLoad(mode);
    if (IsActiveAndEnabled())
    {
        // A shape may already exist when the collider is awakened again, and the loaded fields may
        // differ from what it was made with. Material and trigger state are pushed to it, and
        // CreateShapeIfActive then leaves it alone.
        if (m_Shape != nullptr)
        {
            if (SupportsMaterial())
                SetSharedMaterial(m_Material);
            SetIsTrigger(m_IsTrigger);
        }
        CreateShapeIfActive();
    }
    else
        ReleaseShape();
}

void Collider::OnDeactivate(int deactivationMode)
{
    Qorta::Component::OnDeactivate(deactivationMode);
    ReleaseShape();
}

void Collider::SetEnabled(bool enabled)
{
    if (m_Enabled == enabled)
        return;
    // Stored before the two calls, since CreateShapeIfActive reads it. When disabling, the release
    // takes effect and the create call does nothing.
    m_Enabled = enabled;
    ReleaseShape();
    CreateShapeIfActive();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    // Without a shape the value was only stored, and CreateShapeAndActor sets the same two flags
    // from it later.
    m_Shape->setFlag(kTriggerFlags, trigger);
    // Raycasts are turned off only for a trigger while the manager says triggers are not hit; in
    // the other three combinations the flag is cleared.
    m_Shape->setFlag(kNoRaycastFlag, trigger && !RaycastsHitTriggers());
    // The body's mass distribution depends on its shapes, and this one has just changed its role.
    UpdateAttachedBodyMass();
}

AABB Collider::ReadBounds() const
{
    // With no shape the box has zero size and sits at the transform's position, or at the origin
    // if there is no transform.
    if (m_Shape == nullptr)
        return AABB(WorldPositionOrOrigin(), Vector3f(0.0f, 0.0f, 0.0f));
    const qphys::Bounds bounds = m_Shape->getWorldBounds();
    const Vector3f lo = FromKit(bounds.min), hi = FromKit(bounds.max);
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

// Takes the shape off its actor and leaves the collider as if it never had one. Calling it without
// a shape does nothing, so callers need not check.
void Collider::ReleaseShape()
{
    if (m_Shape == nullptr)
        return;
    qphys::Shape* shape = m_Shape;
    // Cleared before the kit is called, so m_Shape never points at a released shape. The cached
    // pose described that shape and goes with it.
    m_Shape = nullptr;
    m_BodyPoseCacheValid = false;
    // Skeleton and actor are fetched now, as the shape cannot be asked once it is released.
    qphys::CcdSkeleton* skeleton = shape->getCCDSkeleton();
    qphys::Actor& actor = shape->getActor();
    // A body's actor carries other shapes too and stays, losing just this one. An actor without
    // userData was made for this shape alone and is released whole.
    if (actor.userData != nullptr)
        actor.releaseShape(*shape);
    else
        actor.getScene().releaseActor(actor);
    if (skeleton != nullptr)
        actor.getScene().getSdk().releaseCCDSkeleton(*skeleton);
}

void Collider::RecreateShape()
{
    // Having no shape means the collider is inactive or creation failed; recreating does not
    // change that.
    if (m_Shape == nullptr)
        return;
    ReleaseShape();
    CreateShape(nullptr);
}

// Expresses the collider's world pose in the body's frame, using rotation and translation but not
// the body's scale. With an unrotated body at x = 10 and the collider at x = 12 the result is x =
// 2. On false the outputs hold unusable values and must not be passed on.
bool Collider::ComputeRelativeTransform(Transform& own, Transform& body, Vector3f& position,
                                        Quaternionf& rotation) const
{
    // On the body's own object the answer is exactly the identity, so no rounding error creeps in.
    if (&own == &body)
    {
        position = Vector3f(0.0f, 0.0f, 0.0f);
        rotation = Quaternionf::Identity();
        return true;
    }
    // The conjugate equals the inverse only for a unit quaternion, so the body's rotation has to
    // be normalized.
    const Quaternionf inverse = Conjugate(body.WorldRotation());
    const Matrix4x4f toBody = Matrix4x4f::FromInverseRotationTranslation(body.WorldPosition(), body.WorldRotation());
    position = toBody.MultiplyPoint3(own.WorldPosition());
    rotation = inverse * own.WorldRotation();
    if (!AllFinite(position, rotation))
    {
        LogString(kLogModeError, kColliderInvalidParameter);
        return false;
    }
    return true;
}

// As ComputeRelativeTransform, but for a point given in the collider's own space. There is no
// shortcut for a shared transform, because the centre still moves the shape away from the body's
// origin.
bool Collider::ComputeRelativeTransformWithCenter(Transform& own, Transform& body, const Vector3f& center,
                                                  Vector3f& position, Quaternionf& rotation) const
{
    const Matrix4x4f toBody = Matrix4x4f::FromInverseRotationTranslation(body.WorldPosition(), body.WorldRotation());
    position = toBody.MultiplyPoint3(own.TransformPoint(center));
    rotation = Conjugate(body.WorldRotation()) * own.WorldRotation();
    if (!AllFinite(position, rotation))
    {
        LogString(kLogModeError, kColliderInvalidParameter);
        return false;
    }
    return true;
}

void Collider::OnTransformFlags(int mask)
{
    // A new parent can mean another body. The body the shape sits on now is compared with the one
    // a fresh search finds, and only a difference is worth a new shape; moving under another child
    // of the same body needs just a new pose.
    if (m_Shape != nullptr && (mask & kParentChanged) != 0 && GetAttachedRigidbody() != FindAttachedRigidbody(nullptr))
        RecreateShape();
    // Tested again because the recreation above can end without a shape.
    if (m_Shape == nullptr)
        return;
    // A new scale or a forced update gives the body new mass properties.
    ApplyTransformToShape(mask, kForceMassUpdate | kScaleChanged);
    if ((mask & kScaleChanged) != 0)
        ApplyScaleToShape();
}

void Collider::UpdateGlobalPose()
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    qphys::Pose pose;
    pose.q = ToKit(transform->WorldRotation());
    pose.p = ToKit(transform->WorldPosition());
    m_Shape->setGlobalPose(pose);
}

// The rotation is the transform's own; only the position differs from UpdateGlobalPose, being the
// centre carried into world space.
void Collider::UpdateGlobalPoseWithCenter(const Vector3f& center)
{
    Transform* transform = GetTransformPtr();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    qphys::Pose pose;
    pose.q = ToKit(transform->WorldRotation());
    pose.p = ToKit(transform->TransformPoint(center));
    m_Shape->setGlobalPose(pose);
}

// Completes the description the caller has begun and makes the shape from it. On failure m_Shape
// stays unset and whatever was made on the way, a skeleton or an empty actor, is released again.
// The search for a body passes over the one given as ignore.
void Collider::CreateShapeAndActor(qphys::ShapeDesc& desc, bool applyMaterial, Object* ignore)
{
    qphys::Scene* scene = PhysicsSceneInstance();
    if (scene == nullptr || GetGameObjectPtr() == nullptr)
        return;
    if (m_IsTrigger)
    {
        desc.shapeFlags |= kTriggerFlags;
        if (!RaycastsHitTriggers())
            desc.shapeFlags |= kNoRaycastFlag;
    }
    Object* body = FindAttachedRigidbody(ignore);
    // Whatever the shape was kept against, this one is placed afresh.
    if (Transform* own = GetTransformPtr())
        own->ClearRigidCarryAnchor();
    desc.userData = this;
    // With applyMaterial false the index the caller put in the description stands.
    if (applyMaterial)
        desc.materialIndex = (uint16_t)(KitMaterialIndexOf(m_Material.Resolve()) & 0xFFFF);
    desc.group = (uint16_t)GetGameObject().GetLayer();
    // Validated before an actor is created or a skeleton made, so this exit has nothing to clean
    // up.
    if (!desc.valid())
    {
        LogString(kLogModeError, kColliderIllegalParameters, GetInstanceID());
        return;
    }
    if (body != nullptr)
    {
        Rigidbody* rigidbody = static_cast<Rigidbody*>(body);
        // Any nonzero mode asks for a skeleton; mode 2 also sets the flag for pairs of moving
        // shapes.
        if (rigidbody->m_CollisionDetection != 0)
        {
            if (rigidbody->m_CollisionDetection == 2)
                desc.shapeFlags |= qphys::kShapeDynamicDynamicCcd;
            desc.ccdSkeleton = CreateCCDSkeleton(0.5f);
        }
        // The collider may come before its body has an actor, so the body is told to make one
        // first.
        rigidbody->CreateActor(true);
        qphys::Actor* actor = rigidbody->GetActor();
        Transform* own = GetTransformPtr();
        Transform* bodyTransform = rigidbody->GetGameObject().FindTransformComponent();
        if (actor == nullptr || own == nullptr || bodyTransform == nullptr)
        {
            // No shape has taken the skeleton over yet, so it is released by hand.
            if (desc.ccdSkeleton != nullptr)
                scene->getSdk().releaseCCDSkeleton(*desc.ccdSkeleton);
            LogString(kLogModeError, kColliderCouldNotCreateActor, GetInstanceID());
            return;
        }
        Vector3f position;
        Quaternionf rotation;
        // A pose that is not finite leaves m_Shape null; the test after this block then releases
        // the skeleton, just as it does when the kit refuses the shape.
        if (ComputeRelativeTransform(*own, *bodyTransform, position, rotation))
        {
            desc.localPose.p = ToKit(position);
            desc.localPose.q = ToKit(rotation);
            m_Shape = actor->createShape(desc);
            // No pose has been computed through ApplyTransformToShape for this shape yet, so the
            // first transform message must not take its shortcut.
            m_BodyPoseCacheValid = false;
            if (m_Shape != nullptr)
                KeepCarriedChangesAway(*own, *bodyTransform);
        }
        if (m_Shape == nullptr && desc.ccdSkeleton != nullptr)
            actor->getScene().getSdk().releaseCCDSkeleton(*desc.ccdSkeleton);
        // The current mass is handed back in, so the new shape alters how it is distributed and
        // not how much there is. Triggers and the two collider types without a share in the mass
        // are left out.
        if (!m_IsTrigger && DynamicClassID() != kRaycastColliderClassID && DynamicClassID() != kWheelColliderClassID)
            actor->updateMassFromShapes(0.0f, actor->getMass());
        // The kit knows nothing of ignored pairs for a shape just made, so they are applied again
        // for each one.
        if (m_Shape != nullptr)
            if (PhysicsManager* manager = GetPhysicsManager())
                manager->ApplyIgnoredPairsOf(*this);
        return;
    }
    // No body was found: the shape gets an actor of its own. Its userData is left unset here,
    // which is what later marks it as belonging to this collider alone.
    qphys::ActorDesc actorDesc;
    actorDesc.shapes.push_back(&desc);
    qphys::Actor* actor = scene->createActor(actorDesc);
    // An actor that came out without its shape is useless and is released before the error is
    // logged.
    if (actor == nullptr || actor->getNbShapes() == 0)
    {
        if (actor != nullptr)
            scene->releaseActor(*actor);
        LogString(kLogModeError, kColliderCouldNotCreateActor, GetInstanceID());
        return;
    }
    // The description listed one shape, so the first is this collider's. It has to be stored
    // before the next two calls, which return at once while m_Shape is null.
    m_Shape = actor->getShapes()[0];
    // The description was given no pose on this path; the shape is put in place only now.
    UpdateGlobalPose();
    OnGameObjectMaskChanged(GetGameObject().GetMessageMask());
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->ApplyIgnoredPairsOf(*this);
}

qphys::Shape* Collider::CreateShapeIfActive()
{
    if (m_Shape == nullptr && IsActiveAndEnabled())
        CreateShape(nullptr);
    return m_Shape;
}

void Collider::CreateShapeIgnoring(Object* ignore)
{
    if (IsActiveAndEnabled())
        CreateShape(ignore);
}

// Walks from the collider's own object to the root and returns the first body found, so the
// nearest wins. An inactive object or the ignored body does not end the walk. It reads the
// hierarchy as it stands now, whereas GetAttachedRigidbody tells where the shape was actually put.
Object* Collider::FindAttachedRigidbody(Object* ignore) const
{
    for (Transform* transform = GetTransformPtr(); transform != nullptr; transform = transform->GetParent())
    {
        Qorta::GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        Object* body = gameObject->FindComponentDerivedFrom(kClassRigidbody);
        if (body != nullptr && body != ignore)
            return body;
    }
    return nullptr;
}

// Does nothing for a collider without a shape or with an actor of its own.
void Collider::UpdateAttachedBodyMass()
{
    if (Rigidbody* body = static_cast<Rigidbody*>(GetAttachedRigidbody()))
        body->UpdateMassDistribution();
}

// This version supplies no skeleton, so code that calls it must accept null.
qphys::CcdSkeleton* Collider::CreateCCDSkeleton(float) { return nullptr; }

void Collider::RebuildCCDSkeleton()
{
    Rigidbody* body = static_cast<Rigidbody*>(GetAttachedRigidbody());
    if (m_Shape == nullptr || body == nullptr || body->m_CollisionDetection == 0)
        return;
    qphys::CcdSkeleton* old = m_Shape->getCCDSkeleton();
    // The new skeleton is set before the old one is released, so the shape never refers to a freed
    // one. The argument is the same 0.5 as at creation.
    m_Shape->setCCDSkeleton(CreateCCDSkeleton(0.5f));
    if (old != nullptr)
        m_Shape->getActor().getScene().getSdk().releaseCCDSkeleton(*old);
}

// Brings the shape's pose up to date after a transform change. The mask says what changed;
// massMask names the bits that call for new mass properties even if the pose on the body stays the
// same.
void Collider::ApplyTransformToShape(int mask, int massMask)
{
    if (m_Shape == nullptr)
        return;
    Rigidbody* body = static_cast<Rigidbody*>(GetAttachedRigidbody());
    // With no body there is no relative pose and no mass, so massMask plays no part.
    if (body == nullptr)
    {
        UpdateGlobalPose();
        return;
    }
    Transform* own = GetTransformPtr();
    if (own == nullptr)
        return;
    // Only moves of the body (its scale, the centre, a new parent and a mass
    // update have their own bits): a direct child of a root body keeps its
    // pose on the body while its own local pose is what it was.
    Transform* parent = own->GetParent();
    // One further bit is enough to rule the shortcut out: a move together with a scale change goes
    // the long way, because the mass update at the end must still be reached.
    if ((mask & ~(kPositionChanged | kRotationChanged)) == 0 && m_BodyPoseCacheValid && parent == m_CachedParent &&
        parent != nullptr && parent->GetParent() == nullptr && parent->GetGameObjectPtr() == body->GetGameObjectPtr() &&
        own->GetLocalPosition() == m_CachedLocalPosition && own->GetLocalRotation() == m_CachedLocalRotation)
    {
        KeepCarriedChangesAway(*own, *parent);
        return;
    }
    Transform* bodyTransform = body->GetGameObjectPtr() != nullptr ? body->GetGameObject().FindTransformComponent() : nullptr;
    if (bodyTransform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    bool moved = false;
    // Switched off first, so an early failure cannot leave a cached pose that looks current.
    m_BodyPoseCacheValid = false;
    // With no usable pose the anchor goes too, so later moves are announced again and get another
    // try.
    if (!ComputeRelativeTransform(*own, *bodyTransform, position, rotation))
        own->ClearRigidCarryAnchor();
    else
    {
        // Kept only for a pose computed under a root parent, and only for
        // that parent: parents changed without messages keep local values,
        // so a pose computed elsewhere says nothing about the one now.
        m_BodyPoseCacheValid = parent != nullptr && parent->GetParent() == nullptr;
        m_CachedParent = parent;
        KeepCarriedChangesAway(*own, *bodyTransform);
        m_CachedLocalPosition = own->GetLocalPosition();
        m_CachedLocalRotation = own->GetLocalRotation();
        qphys::Pose pose;
        pose.p = ToKit(position);
        pose.q = ToKit(rotation);
        const qphys::Pose current = m_Shape->getLocalPose();
        // A shape carried along by its body (the panels' widgets every
        // frame) keeps its place on the actor: neither the compound nor the
        // mass properties change.
        moved = !SamePose(current, pose);
        if (moved)
            m_Shape->setLocalPose(pose);
    }
    // A shape on the body's own object always has the identity pose, so a difference there is no
    // reason to recompute. For a child, a real move on the body shifts the mass; a mere ride along
    // does not.
    if ((moved && body->GetGameObjectPtr() != GetGameObjectPtr()) || (mask & massMask) != 0)
        UpdateAttachedBodyMass();
}

// Sets the pose directly, without the cache, the carry anchor or a mass update. If the relative
// pose is not finite the shape stays where it was.
void Collider::PlaceShapeWhereItStands()
{
    if (m_Shape == nullptr)
        return;
    Rigidbody* body = static_cast<Rigidbody*>(GetAttachedRigidbody());
    Transform* own = GetTransformPtr();
    Transform* bodyTransform =
        body != nullptr && body->GetGameObjectPtr() != nullptr ? body->GetGameObject().FindTransformComponent() : nullptr;
    if (body == nullptr || own == nullptr || bodyTransform == nullptr)
    {
        UpdateGlobalPose();
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    if (ComputeRelativeTransform(*own, *bodyTransform, position, rotation))
    {
        qphys::Pose pose;
        pose.p = ToKit(position);
        pose.q = ToKit(rotation);
        m_Shape->setLocalPose(pose);
    }
}

// A shape on the actor of the parent's body sits where it sits on the actor
// however a rigid move of the root above carries the two along: the
// transform need not announce such moves to this collider (nor can it,
// unless the collider is the only receiver there).
void Collider::KeepCarriedChangesAway(Transform& own, const Transform& bodyTransform)
{
    // Only a direct child of the body's transform gets an anchor. With another transform in
    // between, that one could move alone and shift the collider on the body, and this must still
    // be announced.
    const Transform* parent = own.GetParent();
    if (parent != &bodyTransform)
        own.ClearRigidCarryAnchor();
    else if (!own.IsRigidlyCarriedBy(parent))
        own.SetRigidCarryAnchor(parent, *this);
}

Object* Collider::GetAttachedRigidbody() const
{
    // An own actor has no userData, so null comes back for it just as for a missing shape.
    if (m_Shape == nullptr)
        return nullptr;
    return static_cast<Object*>(m_Shape->getActor().userData);
}

void Collider::SetSharedMaterial(PPtr<PhysicMaterial> material)
{
    if (!SupportsMaterial())
    {
        const char* className = Object::ClassNameForID(DynamicClassID());
        LogStringFormat(kLogModeError, GetInstanceID(),
                        "Setting the Material property is not supported for Colliders of type %s.",
                        className != nullptr ? className : "");
    }
    if (m_Material != material)
        m_Material = material;
    // Passed on even when the material is unchanged, because its kit index may have been assigned
    // since; AwakeAfterLoad relies on this.
    if (m_Shape != nullptr)
        m_Shape->setMaterial((uint16_t)(KitMaterialIndexOf(m_Material.Resolve()) & 0xFFFF));
}

// Only reports: unlike KitMaterialIndexOf it does not make the kit material, so the answer is 0
// until one exists.
int Collider::GetMaterialIndex() const
{
    PhysicMaterial* material = m_Material.Resolve();
    return material != nullptr && material->GetMaterialIndex() >= 0 ? material->GetMaterialIndex() : 0;
}

void Collider::OnGameObjectMaskChanged(uint32_t mask)
{
    // A shared actor belongs to the body, and one of its colliders must not set the group for the
    // rest.
    if (m_Shape == nullptr || m_Shape->getActor().userData != nullptr)
        return;
    uint16_t group = 0;
    // The lowest bit wins: mask 3 gives group 2, mask 2 gives group 1, and mask 4 gives group 0.
    if ((mask & 1) != 0)
        group = 2;
    else if ((mask & 2) != 0)
        group = 1;
    m_Shape->getActor().setGroup(group);
}

void Collider::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& squaredDistance) const
{
    squaredDistance = INFINITY;
    if (m_Shape == nullptr)
    {
        closest = WorldPositionOrOrigin();
        squaredDistance = SqrMagnitude(point - closest);
        return;
    }
    const AABB bounds = ReadBounds();
    const Vector3f lo = bounds.GetMin(), hi = bounds.GetMax();
    // Clamping each axis gives the nearest point of the box. With bounds from 0 to 2 on every
    // axis, the point (5, 1, -1) goes to (2, 1, 0) at squared distance 9 + 0 + 1 = 10. A point
    // inside stays as it is at distance 0.
    closest = Vector3f(std::clamp(point.x, lo.x, hi.x), std::clamp(point.y, lo.y, hi.y), std::clamp(point.z, lo.z, hi.z));
    squaredDistance = SqrMagnitude(point - closest);
}

// Tests this one shape and nothing else in the scene. On a miss, or without a shape, hit keeps its
// old contents, so the return value has to be checked first.
bool Collider::Raycast(const Ray& ray, float distance, RaycastHit& hit) const
{
    if (m_Shape == nullptr)
        return false;
    qphys::RaycastHit kitHit;
    if (!m_Shape->raycast(ToKit(ray), KitRayDistance(distance), kitHit))
        return false;
    hit = RaycastHitFromKitHit(kitHit);
    return true;
}

void Collider::OnLayersChanged()
{
    // The shape's group is the layer number, as at creation; the actor's group is a separate value
    // set by OnGameObjectMaskChanged.
    if (m_Shape != nullptr && GetGameObjectPtr() != nullptr)
        m_Shape->setGroup((uint16_t)GetGameObject().GetLayer());
}

void Collider::OnForceRecreateCollider()
{
    if (IsActiveAndEnabled())
        CreateShape(nullptr);
}

void Collider::RegisterClass()
{
    RegisterClassWithBase(kClassCollider, kClassComponent, Qorta::Component::RegisterClass, "Collider",
                          sizeof(Collider), nullptr, true);
}

// The handlers cast their receiver to Collider without a check, which holds because they are
// registered for this class. The transform message carries its change bits as an integer; the
// other two carry nothing.
void Collider::InitializeClass()
{
    RegisterMessageHandler(kClassCollider, kLayersChanged, HandleColliderLayersChanged, kMessageParameterNone);
    RegisterMessageHandler(kClassCollider, kForceRecreateCollider, HandleForceRecreateCollider,
                           kMessageParameterNone);
    RegisterMessageHandler(kClassCollider, kTransformChanged, HandleColliderTransformChanged, kMessageParameterInt);
}

void RegisterClass_Collider()
{
    RegisterClassCallbacks(kClassCollider, Collider::RegisterClass, Collider::InitializeClass, nullptr, nullptr);
}

QORTA_IMPLEMENT_OBJECT_SERIALIZE(Collider)
