// Collider: the base of the 3D colliders. A collider stands for at most one
// kit shape, on the actor of the rigid body it belongs to or on a static
// actor of its own; the shape follows the transform, the layer, the enabled
// and trigger switches and the material.
#pragma once

#include "runtime/core/math/AABB.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Quaternionf.h"
#include "runtime/physics/PhysicsManager.h" // the stored name of PPtr<PhysicMaterial>
#include "runtime/physics/RaycastHit.h"
#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"

namespace qphys
{
class Shape;
class CcdSkeleton;
struct ShapeDesc;
struct Pose;
} // namespace qphys

class Transform;

enum : ClassID
{
    kClassCollider = 56,
};

// The error texts colliders log.
extern const char* const kColliderIllegalParameters;
extern const char* const kColliderCouldNotCreateActor;
extern const char* const kColliderInvalidParameter;

class Collider : public Qorta::Component
{
public:
    enum : int
    {
        kForceMassUpdate = (int)0x80000000,
        kPositionChanged = 1,
        kRotationChanged = 2,
        kScaleChanged = 8,
        kParentChanged = 0x20,
    };

    Collider(MemoryLabel label, int creationMode);
    ~Collider() override;

    int DynamicClassID() const override { return kClassCollider; }
    void AwakeAfterLoad(int mode) override;
    void OnGameObjectMaskChanged(uint32_t mask) override;
    void OnDeactivate(int deactivationMode) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Collider)

    static const char* GetClassStringStatic() { return "Collider"; }
    static void RegisterClass();
    static void InitializeClass();

    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual AABB ReadBounds() const;
    // ignore: a rigid body not to attach to (the one going away), or none.
    virtual void CreateShape(Object* ignore) = 0;
    virtual void ApplyScaleToShape() = 0;
    virtual void ReleaseShape();
    virtual void RecreateShape();
    // The shape's pose in the body's space (rotation and translation only).
    virtual bool ComputeRelativeTransform(Transform& own, Transform& body, Vector3f& position,
                                          Quaternionf& rotation) const;
    // A transform change: the shape takes the new pose, and on a new scale its
    // size (the attached body new mass properties).
    virtual void OnTransformFlags(int mask);
    virtual void UpdateGlobalPose();
    // The skeleton continuous collision detection sweeps, scaled by factor;
    // none for kinds without one.
    virtual qphys::CcdSkeleton* CreateCCDSkeleton(float factor);

    bool GetEnabled() const { return m_Enabled; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    qphys::Shape* GetShape() const { return m_Shape; }

    void CreateShapeAndActor(qphys::ShapeDesc& desc, bool applyMaterial, Object* ignore);
    qphys::Shape* CreateShapeIfActive();
    void CreateShapeIgnoring(Object* ignore);
    // The rigid body whose actor would carry the shape: the first on this
    // game object or an ancestor that is active and not the one ignored.
    Object* FindAttachedRigidbody(Object* ignore) const;
    // The user data of the shape's actor: none without a shape or for a
    // static actor.
    Object* GetAttachedRigidbody() const;
    PPtr<PhysicMaterial> GetMaterialPPtr() const { return m_Material; }
    void SetSharedMaterial(PPtr<PhysicMaterial> material);
    int GetMaterialIndex() const;
    void UpdateAttachedBodyMass();
    void RebuildCCDSkeleton();
    // After a transform change: a shape on a body takes its pose relative to
    // the body (and the body new mass properties when asked or when the body
    // sits elsewhere); a static shape follows the transform.
    void ApplyTransformToShape(int mask, int massMask);
    // The shape's pose from the transform, on the body it is on (no move to
    // another body, no mass update) or, for a static shape, in the world.
    void PlaceShapeWhereItStands();

    void ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& squaredDistance) const;
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit) const;

    bool ComputeRelativeTransformWithCenter(Transform& own, Transform& body, const Vector3f& center,
                                            Vector3f& position, Quaternionf& rotation) const;
    void UpdateGlobalPoseWithCenter(const Vector3f& center);

    void OnLayersChanged();
    void OnForceRecreateCollider();

    bool IsActiveAndEnabled() const;
    // Null while the collider has no game object (or it no transform): stored
    // data may name none.
    Transform* GetTransformPtr() const;
    // The transform's world position, the origin without one.
    Vector3f WorldPositionOrOrigin() const;

protected:
    PPtr<PhysicMaterial> m_Material;
    qphys::Shape* m_Shape = nullptr;
    bool m_IsTrigger = false;
    bool m_Enabled = true;

private:
    void KeepCarriedChangesAway(Transform& own, const Transform& bodyTransform);

    // The local pose of this collider's transform when the shape's pose on
    // its body was last computed, under the same root parent: a direct child
    // of a root body whose own local pose is unchanged sits where it sat,
    // however the body moved.
    bool m_BodyPoseCacheValid = false;
    // Only compared, never followed.
    const Transform* m_CachedParent = nullptr;
    Vector3f m_CachedLocalPosition;
    Quaternionf m_CachedLocalRotation;
};

void RegisterClass_Collider();

// The kit material index of a material (making its kit material first when
// it has none yet), 0 for none.
int KitMaterialIndexOf(PhysicMaterial* material);

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", kMetaFlag800);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", kMetaFlag800);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaFlag100 | kMetaFlag1);
    transfer.AlignTo4();
}

// What each concrete collider repeats: the factory, the class registered
// under Collider by its own name, the class callbacks and the serialize entries.
#define QORTA_IMPLEMENT_COLLIDER_CLASS(TYPE)                                                                     \
    Object* TYPE::Factory(MemoryLabel label, int creationMode) { return ProduceObject<TYPE>(label, creationMode); } \
    void TYPE::RegisterClass()                                                                                   \
    {                                                                                                            \
        RegisterClassWithBase(kClass##TYPE, kClassCollider, Collider::RegisterClass, #TYPE, sizeof(TYPE),        \
                              Factory, false);                                                                   \
    }                                                                                                            \
    void RegisterClass_##TYPE()                                                                                  \
    {                                                                                                            \
        RegisterClassCallbacks(kClass##TYPE, TYPE::RegisterClass, nullptr, nullptr, nullptr);                   \
    }                                                                                                            \
    QORTA_IMPLEMENT_OBJECT_SERIALIZE(TYPE)
