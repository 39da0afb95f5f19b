// Collider2D: the base of the 2D colliders. A collider owns fixtures on one
// body (its rigidbody's, an ancestor's, or the ground body) and rebuilds them
// whenever anything they depend on changes.
#pragma once

#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/core/math/Vector3f.h"
#include "runtime/physics2d/Physics2DSettings.h" // the stored name of PPtr<PhysicsMaterial2D>
#include "runtime/scene/gameobject/Behaviour.h"
#include "runtime/scene/transfer/PPtr.h"
#include "runtime/scene/transfer/TransferPasses.h"

#include <cstdint>
#include <vector>

class b2Body;
class b2Fixture;
class PhysicsMaterial2D;
class Rigidbody2D;
namespace Box2DAdapter
{
struct ShapeDesc;
}

enum : ClassID
{
    kClassCollider2D = 53,
};

// Error states a shape builder leaves.
enum Collider2DErrorState
{
    kCollider2DNoError = 0,
    kCollider2DNoShapes = 1,
    kCollider2DSomePiecesDropped = 2,
};

// The box of a collider's fixtures in world space (z from its transform).
struct Collider2DBounds
{
    Vector3f center;
    Vector3f extents;
};

class Collider2D : public Behaviour
{
public:
    Collider2D(MemoryLabel label, int creationMode);
    ~Collider2D() override;

    int DynamicClassID() const override { return kClassCollider2D; }
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void OnDeactivate(int deactivationMode) override;
    void JoinUpdateLists() override;
    void LeaveUpdateLists() override;

    QORTA_DECLARE_OBJECT_SERIALIZE(Collider2D)

    static const char* GetClassStringStatic() { return "Collider2D"; }
    static void RegisterClass();
    // Registers the transform and layer message handlers.
    static void InitializeClass();

    // Destroys, then rebuilds when enabled and active.
    void Recreate(bool notify, Rigidbody2D* excluded);
    // notify: the listener reports an exit for touching pairs.
    void DestroyShapes(bool notify);
    virtual void CreateShapes(Rigidbody2D* excluded) = 0;
    // Every fixture asks the contact filter again (all of them: a collider of
    // several fixtures must stop colliding everywhere at once).
    void RefilterShapes();
    // Null without fixtures or on a static body.
    Rigidbody2D* GetAttachedRigidbody() const;
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    PPtr<PhysicsMaterial2D> GetSharedMaterial() const { return m_Material; }
    // Stores only: existing fixtures keep their friction and bounciness.
    void SetSharedMaterial(PPtr<PhysicsMaterial2D> material) { m_Material = material; }
    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    // The shapes the collider reports; an edge collider counts its chain as one.
    virtual int GetShapeCount() const { return (int)m_Fixtures.size(); }
    int GetErrorState() const { return m_ErrorState; }
    Collider2DBounds GetBounds() const;
    // False while the game object is inactive.
    bool OverlapPoint(const Vector2f& worldPoint) const;

    // The body to build on and the matrix from collider space to its space.
    void FindBodyAndShapeMatrix(Rigidbody2D* excluded, b2Body*& body, Matrix4x4f& matrix);
    // Fixtures from shapes in body space, with the material, density, back
    // link and trigger flag; nothing unless enabled and active.
    void CreateFixtures(b2Body* body, const Box2DAdapter::ShapeDesc* shapes, int count);

    // The message reactions.
    void OnTransformChanged(int mask);
    void OnLayersChanged();

    bool IsActiveAndEnabled() const;

protected:

    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger = false;
    int m_ErrorState = 0;
    std::vector<b2Fixture*> m_Fixtures;
};

void RegisterClass_Collider2D();

// What each concrete collider repeats beside its shape: the factory, the class
// registered under Collider2D by its own name, the class callbacks and the
// serialize entries. Expanded in the collider's .cpp, which brings the class
// registry and transfer headers.
#define QORTA_IMPLEMENT_COLLIDER2D_CLASS(TYPE)                                                                   \
    Object* TYPE::Factory(MemoryLabel label, int creationMode) { return ProduceObject<TYPE>(label, creationMode); } \
    void TYPE::RegisterClass()                                                                                   \
    {                                                                                                            \
        RegisterClassWithBase(kClass##TYPE, kClassCollider2D, Collider2D::RegisterClass, #TYPE, sizeof(TYPE),    \
                              Factory, false);                                                                   \
    }                                                                                                            \
    void RegisterClass_##TYPE()                                                                                  \
    {                                                                                                            \
        RegisterClassCallbacks(kClass##TYPE, TYPE::RegisterClass, nullptr, nullptr, nullptr);                   \
    }                                                                                                            \
    QORTA_IMPLEMENT_OBJECT_SERIALIZE(TYPE)

// The first Rigidbody2D (exact class) on the game object or its ancestors
// that is not the excluded one and whose game object is active.
Rigidbody2D* FindRigidbody2DInParents(Qorta::GameObject& gameObject, const Rigidbody2D* excluded);

// The point (x, y, 0) through the matrix, in the plane.
inline Vector2f MapColliderPoint(const Matrix4x4f& m, float x, float y)
{
    return Vector2f(m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3), m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3));
}

// "m_Material", then "m_IsTrigger" as one byte, aligned to 4.
template<class TransferFunction>
void Collider2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.AlignTo4();
}
