// CollisionListener2D: records, per pair of colliders, how many fixture pairs
// touch, the latest contact points and relative velocity, and an enter /
// stay / exit state; after each step it sends the 2D collision and trigger
// messages. Records live in an open-addressing table whose order decides
// the order of the messages.
#pragma once

#include "runtime/core/math/Vector2f.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/physics2d/Box2DAdapter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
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

// In a namespace of its own: the 3D physics module has a ContactRecord of
// its own, and both link into one player.
namespace Physics2D
{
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
} // namespace Physics2D
using Physics2D::ContactRecord;

// The pair of colliders, the one with the smaller instance ID first.
typedef std::pair<Collider2D*, Collider2D*> ContactKey;

// Jenkins' integer hash over the first collider's instance ID, the second's
// mixed in at the second step.
struct ContactKeyHash
{
    size_t operator()(const ContactKey& key) const;
};

// The last bucket array the record table freed. Pairs that end leave
// deleted markers, and a busy pile rebuilds the table at the same size every
// few steps: handing the freed array back spares each rebuild a large
// allocation and the page faults of touching it afresh.
struct ContactRecordBlockCache
{
    void* block = nullptr;
    size_t bytes = 0;
    ContactRecordBlockCache() = default;
    ContactRecordBlockCache(const ContactRecordBlockCache&) = delete;
    ContactRecordBlockCache& operator=(const ContactRecordBlockCache&) = delete;
    ~ContactRecordBlockCache() { std::free(block); }
};

template<class T>
class ContactRecordAllocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;

    ContactRecordAllocator() = default;
    explicit ContactRecordAllocator(ContactRecordBlockCache* cache) : m_Cache(cache) {}
    template<class U>
    ContactRecordAllocator(const ContactRecordAllocator<U>& other) : m_Cache(other.Cache())
    {
    }

    pointer address(reference r) const { return &r; }
    const_pointer address(const_reference r) const { return &r; }

    pointer allocate(size_type n, const_pointer = nullptr)
    {
        const size_t bytes = n * sizeof(T);
        if (m_Cache != nullptr && m_Cache->block != nullptr && m_Cache->bytes == bytes)
        {
            void* block = m_Cache->block;
            m_Cache->block = nullptr;
            return static_cast<pointer>(block);
        }
        return static_cast<pointer>(std::malloc(bytes));
    }
    void deallocate(pointer p, size_type n)
    {
        if (m_Cache == nullptr || p == nullptr)
        {
            std::free(p);
            return;
        }
        std::free(m_Cache->block);
        m_Cache->block = p;
        m_Cache->bytes = n * sizeof(T);
    }

    size_type max_size() const { return static_cast<size_type>(-1) / sizeof(T); }
    void construct(pointer p, const value_type& value) { new (p) value_type(value); }
    void destroy(pointer p) { p->~value_type(); }

    ContactRecordBlockCache* Cache() const { return m_Cache; }

    template<class U>
    struct rebind
    {
        typedef ContactRecordAllocator<U> other;
    };

private:
    ContactRecordBlockCache* m_Cache = nullptr;
};

template<class T, class U>
bool operator==(const ContactRecordAllocator<T>& a, const ContactRecordAllocator<U>& b)
{
    return a.Cache() == b.Cache();
}
template<class T, class U>
bool operator!=(const ContactRecordAllocator<T>& a, const ContactRecordAllocator<U>& b)
{
    return a.Cache() != b.Cache();
}

typedef google::dense_hash_map<ContactKey, ContactRecord, ContactKeyHash, std::equal_to<ContactKey>,
                               ContactRecordAllocator<std::pair<const ContactKey, ContactRecord>>>
    ContactRecordMap;

class CollisionListener2D : public Box2DAdapter::ContactSink
{
public:
    CollisionListener2D();

    void BeginContact(b2Fixture* a, b2Fixture* b) override;
    void EndContact(b2Fixture* a, b2Fixture* b) override;
    void PreSolve(b2Contact* contact, void* userDataA, void* userDataB) override;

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
    // Whether the pre-solve contact data can reach anyone this step (see the
    // .cpp): worked out at the first pre-solve and again after each report.
    bool CollisionDataSeen();

    // Before the table: it outlives the table's last free.
    ContactRecordBlockCache m_BlockCache;
    ContactRecordMap m_Records;
    std::vector<ContactRecord> m_Queue;
    bool m_CollisionDataSeenKnown = false;
    bool m_CollisionDataSeen = true;
};

// The managed Collision2D of one queued record, seen from the side its
// seen-from-A flag names.
MonoObject* Collision2DToScripting(const void* record);
