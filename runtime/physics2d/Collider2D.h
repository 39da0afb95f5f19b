// Collider2D: the base of the 2D colliders. A collider owns fixtures on one
// body (its rigidbody's, an ancestor's, or the ground body) and rebuilds them
// whenever anything they depend on changes.
#pragma once

#include "runtime/core/gameobject/Behaviour.h"
#include "runtime/core/math/Matrix4x4f.h"
#include "runtime/core/math/Vector2f.h"
#include "runtime/serialize/PPtr.h"

#include <cstdint>
#include <vector>

class b2Body;
class b2Fixture;
class GameObject;
class PhysicsMaterial2D;
class Rigidbody2D;

enum : ClassID
{
    kClassCollider2D = 53,
};

class Collider2D : public Behaviour
{
public:
    Collider2D(MemoryLabel label, int creationMode);
    ~Collider2D() override;

    int DynamicClassID() const override { return kClassCollider2D; }

    // Destroys, then rebuilds when enabled and active.
    void Recreate(bool notify, Rigidbody2D* excluded);
    // notify: the listener reports an exit for touching pairs.
    void DestroyShapes(bool notify);
    virtual void CreateShapes(Rigidbody2D* excluded) = 0;
    // Every fixture asks the contact filter again.
    void RefilterShapes();
    // Null without fixtures or on a static body.
    Rigidbody2D* GetAttachedRigidbody() const;
    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    int GetShapeCount() const { return (int)m_Fixtures.size(); }
    int GetErrorState() const { return m_ErrorState; }

protected:
    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger = false;
    int m_ErrorState = 0;
    std::vector<b2Fixture*> m_Fixtures;
};

// The first Rigidbody2D (exact class) on the game object or its ancestors
// that is not the excluded one and whose game object is active.
Rigidbody2D* FindRigidbody2DInParents(GameObject& gameObject, const Rigidbody2D* excluded);
