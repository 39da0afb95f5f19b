// The particles' collision events, double-buffered: the collision module
// fills one array during an update while scripts read the events of the
// previous update from the other.
#pragma once

#include "runtime/core/math/Vector3f.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qorta
{
class Component;
}

struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t ownerInstanceID;
};

// What scripts receive: intersection, normal, velocity, collider id.
struct ScriptCollisionEvent
{
    float words[9];
    int32_t colliderInstanceID;
};
static_assert(sizeof(ScriptCollisionEvent) == 40, "the script collision event is 40 bytes");

class CollisionEventStore
{
public:
    static ParticleCollisionEvent MakeEvent(const Vector3f& intersection, const Vector3f& normal, const Vector3f& velocity,
                                            int colliderInstanceID, int ownerInstanceID);
    void Add(const ParticleCollisionEvent& event);
    void SortCurrent();
    void Flip();
    void Clear();
    size_t ReadableCount() const { return m_Events[1 - m_Current].size(); }
    const std::vector<ParticleCollisionEvent>& Readable() const { return m_Events[1 - m_Current]; }
    // Copies up to max events of the game object's owners from the whole
    // readable array (a game object with several colliders has several runs).
    int GetEvents(int gameObjectInstanceID, ScriptCollisionEvent* out, int max) const;
    // Tells both game objects of each owner's collisions, once per run of one
    // owner. Receivers may destroy the system, this store or the owners.
    void SendCollisionMessages(Qorta::Component& system) const;
    // The game object of an owner component, 0 when either is gone.
    static int ColliderOwnerInstanceID(int ownerInstanceID);

private:
    std::vector<ParticleCollisionEvent> m_Events[2];
    int m_Current = 0;
};
