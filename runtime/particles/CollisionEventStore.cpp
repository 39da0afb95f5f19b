// Collision events: double buffer, script copies and the collision messages.
#include "runtime/particles/CollisionEventStore.h"

#include "runtime/scene/gameobject/Component.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"

#include <algorithm>
#include <cstring>

// Collects collision events in two arrays chosen by m_Current: Add and SortCurrent work on the
// current one, while GetEvents and SendCollisionMessages read the other through Readable. Flip
// exchanges the roles, so an event becomes readable one Flip after it was added. SortCurrent has
// to run before that Flip, because the message pass takes neighbouring events with the same owner
// as one run. Owners are held as instance IDs and resolved only when used.
ParticleCollisionEvent CollisionEventStore::MakeEvent(const Vector3f& intersection, const Vector3f& normal,
                                                      const Vector3f& velocity, int colliderInstanceID,
                                                      int ownerInstanceID)
{
    return ParticleCollisionEvent{ intersection, normal, velocity, colliderInstanceID, ownerInstanceID };
}

void CollisionEventStore::Add(const ParticleCollisionEvent& event) { m_Events[m_Current].push_back(event); }

void CollisionEventStore::SortCurrent()
{
    // Only the grouping by owner counts: std::sort is not stable, so events of one owner may
    // change order among themselves.
    std::sort(m_Events[m_Current].begin(), m_Events[m_Current].end(),
              [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
                  return a.ownerInstanceID < b.ownerInstanceID;
              });
}

void CollisionEventStore::Flip()
{
    m_Current = (m_Current + 1) % 2;
    // The new current array is the one that was readable until now, so a reference taken from
    // Readable before this call now sees the array being filled.
    m_Events[m_Current].clear();
}

void CollisionEventStore::Clear()
{
    m_Events[0].clear();
    m_Events[1].clear();
}

int CollisionEventStore::ColliderOwnerInstanceID(int ownerInstanceID)
{
    Object* object = Object::InstanceIDToObjectNoLock(ownerInstanceID);
    // A dynamic_cast of null gives null, so an unknown ID and an object that is no component both
    // end as 0.
    auto* component = dynamic_cast<Qorta::Component*>(object);
    if (component == nullptr)
        return 0;
    Qorta::GameObject* gameObject = component->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetInstanceID() : 0;
}

int CollisionEventStore::GetEvents(int gameObjectInstanceID, ScriptCollisionEvent* out, int max) const
{
    // Events are sorted by owner component, not by game object: every run
    // whose owner sits on the game object counts.
    int copied = 0;
    for (const ParticleCollisionEvent& event : Readable())
    {
        if (copied >= max)
            break;
        // 0 also stands for a vanished owner, so without this test a query for 0 would match the
        // events of destroyed owners.
        if (gameObjectInstanceID == 0 || ColliderOwnerInstanceID(event.ownerInstanceID) != gameObjectInstanceID)
            continue;
        // Both structs begin with the three vectors and the collider ID; copying only the script
        // struct's size leaves out the trailing ownerInstanceID. Their field order must stay in
        // step.
        std::memcpy(&out[copied], &event, sizeof(ScriptCollisionEvent));
        ++copied;
    }
    return copied;
}

void CollisionEventStore::SendCollisionMessages(Qorta::Component& system) const
{
    // A receiver may destroy the system (and this store with it), the owners
    // or their game objects at once: the owners are taken first, once per run,
    // and every object is looked up again by its ID before each message.
    std::vector<int> owners;
    // Sorted owners 5, 5, 7 become 5, 7.
    for (const ParticleCollisionEvent& event : Readable())
        if (owners.empty() || event.ownerInstanceID != owners.back())
            owners.push_back(event.ownerInstanceID);
    // After the first message neither the reference nor this store may be used, so the loop works
    // on local variables alone.
    const int systemID = system.GetInstanceID();
    for (int ownerID : owners)
    {
        auto* owner = dynamic_cast<Qorta::Component*>(Object::InstanceIDToObjectNoLock(ownerID));
        auto* sender = dynamic_cast<Qorta::Component*>(Object::InstanceIDToObjectNoLock(systemID));
        // Without the system no later message can be sent either, so this ends the loop, while a
        // missing owner only skips its own run.
        if (sender == nullptr || sender->GetGameObjectPtr() == nullptr)
            return;
        if (owner == nullptr || owner->GetGameObjectPtr() == nullptr)
            continue;
        Qorta::GameObject& systemObject = sender->GetGameObject();
        MessageData toSystem;
        toSystem.SetObject(&owner->GetGameObject(), kClassGameObject);
        systemObject.SendMessageToComponents(kOnParticleCollision, toSystem);
        owner = dynamic_cast<Qorta::Component*>(Object::InstanceIDToObjectNoLock(ownerID));
        sender = dynamic_cast<Qorta::Component*>(Object::InstanceIDToObjectNoLock(systemID));
        if (owner == nullptr || owner->GetGameObjectPtr() == nullptr)
            continue;
        if (sender == nullptr || sender->GetGameObjectPtr() == nullptr)
            return;
        MessageData toOwner;
        toOwner.SetObject(&sender->GetGameObject(), kClassGameObject);
        owner->GetGameObject().SendMessageToComponents(kOnParticleCollision, toOwner);
    }
}
