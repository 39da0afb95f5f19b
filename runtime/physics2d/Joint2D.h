// The 2D joints: Joint2D links its game object's rigidbody to a connected one
// (or to the ground body) through one library joint, made from the stored
// fields whenever the component is live and rebuilt from scratch when a
// property the library cannot change in place is set. AnchoredJoint2D adds
// the two anchors; the five kinds fill in their own settings.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"
#include "runtime/transfer/MathTransfer.h"

class b2Body;
class b2Joint;
namespace Box2DAdapter
{
struct JointSettings;
}

enum : ClassID
{
    kClassAnchoredJoint2D = 229,
    kClassJoint2D = 230,
    kClassSpringJoint2D = 231,
    kClassDistanceJoint2D = 232,
    kClassHingeJoint2D = 233,
    kClassSliderJoint2D = 234,
    kClassWheelJoint2D = 235,
};

// Degrees and radians as the joints convert them.
constexpr float kJointDegToRad = 0.017453292f;
constexpr float kJointRadToDeg = 57.29578f;

// Below the lower bound: the lower bound; otherwise at most the upper (a NaN
// stays NaN).
inline float ClampJointValue(float value, float lower, float upper)
{
    if (value < lower)
        return lower;
    return value > upper ? upper : value;
}

class Joint2D : public Behaviour
{
public:
    Joint2D(MemoryLabel label, int creationMode);
    ~Joint2D() override;

    int DynamicClassID() const override { return kClassJoint2D; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivationMode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Joint2D)

    static const char* GetClassStringStatic() { return "Joint2D"; }
    static void RegisterClass();
    // Fills the rigidbody's joint slots.
    static void InitializeClass();

    // Destroys, then creates again when live.
    void ReCreate(bool resetReferenceAngle);
    virtual void CreateJoint() = 0;
    // Hinge and slider save their reference angle first unless told to forget.
    virtual void DestroyJoint(bool resetReferenceAngle);

    PPtr<Rigidbody2D> GetConnectedBody() const { return m_ConnectedRigidBody; }
    void SetConnectedBody(PPtr<Rigidbody2D> body);
    bool GetCollideConnected() const { return m_CollideConnected; }
    void SetCollideConnected(bool collide);
    b2Joint* GetJoint() const { return m_Joint; }

    // The bodies at the two ends (created on demand); the connected end is
    // the ground body when nothing is connected. Own: null without a
    // rigidbody on the game object.
    b2Body* GetOwnBodyPtr();
    b2Body* GetConnectedBodyPtr();

protected:
    // The checks every kind runs before it fills its settings: the own game
    // object and a connected one are active. The wheel also needs a body.
    bool CanCreateJoint(bool needsConnectedBody) const;
    // The kind's settings with bodies, collision flag and back link; wakes
    // both bodies. Warns and makes nothing when both ends are one body.
    void CreateJointFromSettings(Box2DAdapter::JointSettings& settings);

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected = false;
    b2Joint* m_Joint = nullptr;
};

class AnchoredJoint2D : public Joint2D
{
public:
    AnchoredJoint2D(MemoryLabel label, int creationMode) : Joint2D(label, creationMode) {}

    int DynamicClassID() const override { return kClassAnchoredJoint2D; }
    void CheckConsistency() override;
    void ResetToDefaults() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(AnchoredJoint2D)

    static const char* GetClassStringStatic() { return "AnchoredJoint2D"; }
    static void RegisterClass();

    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    void SetAnchor(const Vector2f& anchor);
    void SetConnectedAnchor(const Vector2f& anchor);

protected:
    // The anchors scaled by the world scale of their bodies' transforms.
    void FillAnchors(Box2DAdapter::JointSettings& settings) const;

    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;
};

template<class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CollideConnected, "m_CollideConnected");
    transfer.AlignTo4();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

template<class TransferFunction>
void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Joint2D::Transfer(transfer);
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
}

void RegisterClass_Joint2D();
