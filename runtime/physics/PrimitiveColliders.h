// The box, sphere and capsule colliders: stored sizes, kit sizes under the
// transform's world scale, the pose from a local centre and the fitting to
// the game object's bounds.
#pragma once

#include "runtime/physics/Collider.h"
#include "runtime/transfer/MathTransfer.h"

// Declares three colliders built on one pattern: private stored sizes and a centre, getters that
// return them as stored, setters that also refresh a live shape, and GetScaled methods that give
// the sizes the kit receives. Their overrides plug loading, shape creation, scale, pose and
// skeletons into the Collider base class. Box and sphere pass their centre to shared base helpers
// for the pose, while the capsule supplies its own versions. The Transfer templates at the end
// carry the stored fields after the base data, never the scaled sizes.
enum : ClassID
{
    kClassBoxCollider = 65,
    kClassSphereCollider = 135,
    kClassCapsuleCollider = 136,
};

// Has no ReadBounds override, unlike the sphere and capsule, so the base class answers for its
// bounds.
class BoxCollider : public Collider
{
public:
    BoxCollider(MemoryLabel label, int creationMode) : Collider(label, creationMode) {}
    int DynamicClassID() const override { return kClassBoxCollider; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    void CreateShape(Object* ignore) override;
    void ApplyScaleToShape() override;
    // A box has no turn of its own relative to the transform, so its centre is all the base helper
    // needs.
    void UpdateGlobalPose() override { UpdateGlobalPoseWithCenter(m_Center); }
    bool ComputeRelativeTransform(Transform& own, Transform& body, Vector3f& position,
                                  Quaternionf& rotation) const override
    {
        return ComputeRelativeTransformWithCenter(own, body, m_Center, position, rotation);
    }
    qphys::CcdSkeleton* CreateCCDSkeleton(float factor) override;

    // The class has no other declaration of Transfer, so the template defined further down depends
    // on this macro.
    QORTA_DECLARE_OBJECT_SERIALIZE(BoxCollider)
    static const char* GetClassStringStatic() { return "BoxCollider"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // Computed afresh from the transform on each call, so a kept result goes stale when the scale
    // changes.
    Vector3f GetScaledHalfExtents() const;

private:
    Vector3f m_Center;
    // Full edge lengths before scale; the halving happens only in GetScaledHalfExtents.
    Vector3f m_Size;
};

class SphereCollider : public Collider
{
public:
    SphereCollider(MemoryLabel label, int creationMode) : Collider(label, creationMode) {}
    int DynamicClassID() const override { return kClassSphereCollider; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    AABB ReadBounds() const override;
    void CreateShape(Object* ignore) override;
    void ApplyScaleToShape() override;
    void UpdateGlobalPose() override { UpdateGlobalPoseWithCenter(m_Center); }
    bool ComputeRelativeTransform(Transform& own, Transform& body, Vector3f& position,
                                  Quaternionf& rotation) const override
    {
        // A sphere needs no axis turn, so the base helper's result is passed on unchanged,
        // including a false return.
        return ComputeRelativeTransformWithCenter(own, body, m_Center, position, rotation);
    }
    qphys::CcdSkeleton* CreateCCDSkeleton(float factor) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(SphereCollider)
    static const char* GetClassStringStatic() { return "SphereCollider"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // Never below 1e-5, even for a zero radius; GetRadius returns the stored value without that
    // floor.
    float GetScaledRadius() const;

private:
    float m_Radius = 0.5f;
    Vector3f m_Center;
};

// Overrides the pose methods in full, because the axis rotation must be combined with the
// transform's own rotation; the helpers used by the box and sphere are given only a centre.
class CapsuleCollider : public Collider
{
public:
    CapsuleCollider(MemoryLabel label, int creationMode) : Collider(label, creationMode) {}
    int DynamicClassID() const override { return kClassCapsuleCollider; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void ResetFromSiblings() override;
    AABB ReadBounds() const override;
    void CreateShape(Object* ignore) override;
    void ApplyScaleToShape() override;
    void UpdateGlobalPose() override;
    bool ComputeRelativeTransform(Transform& own, Transform& body, Vector3f& position,
                                  Quaternionf& rotation) const override;
    qphys::CcdSkeleton* CreateCCDSkeleton(float factor) override;

    QORTA_DECLARE_OBJECT_SERIALIZE(CapsuleCollider)
    static const char* GetClassStringStatic() { return "CapsuleCollider"; }
    static void RegisterClass();
    static Object* Factory(MemoryLabel label, int creationMode);

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    // The stored height from tip to tip, caps included. The kit height excludes them: at scale 1,
    // height 2 with radius 0.5 becomes 1.
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    void SetDirection(int direction);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    // Kit radius and the distance between the cap centres.
    Vector2f GetScaledRadiusAndHeight() const;
    // The capsule's world position and rotation (its axis turned onto the
    // kit's local y), without scale.
    void ComputeShapeWorldPose(Vector3f& position, Quaternionf& rotation) const;
    // The rotation that lays the kit capsule along the chosen axis.
    static Quaternionf AxisRotation(int direction);

private:
    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    // 0 lays the capsule along x and 2 along z; any other value counts as y. The setter stores the
    // number without a range check.
    int m_Direction = 1;
    Vector3f m_Center;
};

// Free functions, so code that registers the classes can declare and call them without the class
// definitions.
void RegisterClass_BoxCollider();
void RegisterClass_SphereCollider();
void RegisterClass_CapsuleCollider();

template<class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer)
{
    // The version is set before any data moves, the base class's included.
    transfer.SetVersion(2);
    Collider::Transfer(transfer);
    // Size goes before centre. A format that relies on position depends on this order, and one
    // that relies on names depends on the strings.
    transfer.Transfer(m_Size, "m_Size", kMetaFlag800);
    transfer.Transfer(m_Center, "m_Center");
}

template<class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Collider::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius", kMetaFlag800);
    transfer.Transfer(m_Center, "m_Center");
}

// Sets no version, unlike the box and sphere, and aligns to four bytes between the base data and
// its own fields.
template<class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.AlignTo4();
    transfer.Transfer(m_Radius, "m_Radius", kMetaFlag800);
    transfer.Transfer(m_Height, "m_Height", kMetaFlag800);
    // Taken as it comes, with no range check; AxisRotation copes with unexpected values by falling
    // back to y.
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center");
}
