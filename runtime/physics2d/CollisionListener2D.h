// CollisionListener2D: records, per pair of colliders, how many fixture pairs
// touch, the latest contact points and relative velocity, and an enter /
// stay / exit state; after each step it sends the 2D collision and trigger
// messages. Records live in an open-addressing table whose order decides
// the order of the messages.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/physics2d/Box2DAdapter.h"

#include <cstdint>
#include <sparsehash/dense_hash_map>
#include <utility>
#include <vector>

class Collider2D;
class Rigidbody2D;
typedef struct _MonoObject MonoObject;

enum ContactState2D : int32_t
{
    kContactDropped = 0,
    kContactEntered = 1,
    kContactExited = 2,
    kContactStaying = 3,
    kContactExitPending = 4,
};

struct ContactRecord
{
    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int32_t pointCount = 0;
    int32_t touchingPairs = 0;
    Vector2f normal;
    Vector2f points[2];
    float separations[2] = {0, 0};
    Vector2f relativeVelocity;
    int32_t state = kContactDropped;
    uint8_t seenFromA = 0;
    uint8_t trigger = 0;
    uint8_t reported = 0;
};

// The pair of colliders, the one with the smaller instance ID first.
typedef std::pair<Collider2D*, Collider2D*> ContactKey;

// Jenkins' integer hash over the first collider's instance ID, the second's
// mixed in at the second step.
struct ContactKeyHash
{
    size_t operator()(const ContactKey& key) const;
};

typedef google::dense_hash_map<ContactKey, ContactRecord, ContactKeyHash> ContactRecordMap;

class CollisionListener2D : public Box2DAdapter::ContactSink
{
public:
    CollisionListener2D();

    void BeginContact(b2Fixture* a, b2Fixture* b) override;
    void EndContact(b2Fixture* a, b2Fixture* b) override;
    void PreSolve(b2Contact* contact) override;

    // Advances the states and sends this step's messages.
    void ReportContacts();
    void InvalidateCollider(const Collider2D* collider, int state);
    void RemoveCollider(const Collider2D* collider);
    void RemoveRigidbody(const Rigidbody2D* rigidbody);
    // Drops every record (the world ends).
    void Clear();

    const ContactRecordMap& Records() const { return m_Records; }
    const ContactRecord* Find(const Collider2D* a, const Collider2D* b) const;

private:
    ContactRecordMap m_Records;
    std::vector<ContactRecord> m_Queue;
};

// The managed Collision2D of one queued record, seen from the side its
// seen-from-A flag names.
MonoObject* Collision2DToScripting(const void* record);
