// CollisionListener2D: the records of touching collider pairs, the state
// machine that turns them into enter / stay / exit, the delivery of the
// messages after the step, and the managed Collision2D argument.
#include "runtime/physics2d/CollisionListener2D.h"

#include "runtime/physics2d/Collider2D.h"
#include "runtime/physics2d/Physics2DManager.h"
#include "runtime/physics2d/Physics2DSettings.h"
#include "runtime/physics2d/Rigidbody2D.h"
#include "runtime/scene/gameobject/GameObject.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scripting/BuiltinScriptingClasses.h"
#include "runtime/scripting/ManagedWrappers.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/MonoManagerAccess.h"
#include "runtime/scripting/ScriptingGlue.h"

#include <mono/metadata/object.h>

#include <initializer_list>

namespace
{
// The hash table reserves two keys that no real pair may use: one marks a bucket never filled, the
// other a bucket whose record was erased. BeginContact turns away null colliders, so the empty key
// cannot be inserted.
const ContactKey kEmptyKey(nullptr, nullptr);
const ContactKey kDeletedKey(reinterpret_cast<Collider2D*>(~uintptr_t(0)), reinterpret_cast<Collider2D*>(~uintptr_t(0)));

// Both argument orders give one key, so a pair has a single record: IDs 12 and 7 become (7, 12)
// either way. Both pointers are dereferenced and must not be null. A record's own A and B follow
// the fixture order of the contact that began it, which may be the reverse of the key's.
ContactKey MakeKey(Collider2D* a, Collider2D* b)
{
    return b->GetInstanceID() < a->GetInstanceID() ? ContactKey(b, a) : ContactKey(a, b);
}

bool NamesCollider(const ContactRecord& record, const Collider2D* collider)
{
    return record.colliderA == collider || record.colliderB == collider;
}

// Whether any class can receive one of the messages. Receivers are fixed by
// class once the table is built, so a world whose objects have no 2D contact
// handler (a pile with no scripts) skips the work of building what no one
// would read; the record states still advance exactly as they would.
bool AnyClassReceives(std::initializer_list<const MessageIdentifier*> messages)
{
    const MessageHandlerTable* table = MessageHandlerTableInstance();
    if (table == nullptr)
        return false;
    for (const MessageIdentifier* message : messages)
        for (int classID = 0; classID < table->ClassCount(); ++classID)
            if (table->CanReceive((ClassID)classID, message->messageIndex))
                return true;
    return false;
}

bool AnyCollisionReceiver() { return AnyClassReceives({&kOnCollisionEnter2D, &kOnCollisionStay2D, &kOnCollisionExit2D}); }

bool AnyContactReceiver()
{
    return AnyCollisionReceiver() || AnyClassReceives({&kOnTriggerEnter2D, &kOnTriggerStay2D, &kOnTriggerExit2D});
}
} // namespace

// Hashes instance IDs rather than addresses, so the bucket order, and with it the message order,
// does not depend on where the colliders were allocated. Changing a constant or a step here
// reorders the messages.
size_t ContactKeyHash::operator()(const ContactKey& key) const
{
    auto id = [](const Collider2D* c) -> uint32_t {
        // The reserved keys point at no object, so their raw pointer value stands in for an ID.
        // Both halves of the deleted key are equal, so comparing with its first half covers either
        // one.
        if (c == nullptr || c == kDeletedKey.first)
            return (uint32_t)(uintptr_t)c;
        return (uint32_t)c->GetInstanceID();
    };
    const uint32_t a = id(key.first);
    const uint32_t b = id(key.second);
    // The arithmetic is unsigned and wraps at 32 bits by design; the multiplications by 33 below
    // equal h + (h << 5).
    uint32_t h = a + 0x7ED55D16u + (a << 12);
    h = h ^ b ^ 0xC761C23Cu ^ (h >> 19);
    const uint32_t g = h * 33u + 0x165667B1u;
    h = (h * 33u + 0xE9F8CC1Du) ^ (g << 9);
    return h;
}

namespace
{
// The default starting size is the 32 buckets the delivery order starts
// from: asking for room for 32 records would start at 128, and the
// library's clear() drops to 4. The fresh table keeps the listener's
// block cache as its allocator.
void ResetRecords(ContactRecordMap& records)
{
    ContactRecordMap fresh(0, ContactKeyHash(), std::equal_to<ContactKey>(), records.get_allocator());
    // Both reserved keys must be set before the table is used: the empty key before the first
    // lookup or insert, the deleted key before the first erase.
    fresh.set_empty_key(kEmptyKey);
    fresh.set_deleted_key(kDeletedKey);
    // After the swap the old buckets belong to the local table, whose destructor hands them to the
    // block cache. Both tables allocate through that one cache, so either may free the other's
    // array.
    records.swap(fresh);
}
} // namespace

CollisionListener2D::CollisionListener2D()
    : m_Records(0, ContactKeyHash(), std::equal_to<ContactKey>(), ContactRecordMap::allocator_type(&m_BlockCache))
{
    ResetRecords(m_Records);
}

// The arguments may come in either order but must not be null. The returned pointer holds only
// until the table next changes, since an insert can move the records.
const ContactRecord* CollisionListener2D::Find(const Collider2D* a, const Collider2D* b) const
{
    // The casts only fit the key type; neither collider is modified.
    Collider2D* ca = const_cast<Collider2D*>(a);
    Collider2D* cb = const_cast<Collider2D*>(b);
    auto it = m_Records.find(MakeKey(ca, cb));
    return it != m_Records.end() ? &it->second : nullptr;
}

// Counts touching fixture pairs per collider pair, so a collider of several fixtures enters once.
// If two of its fixtures land on a box, the first begin sets the count to 1 and the state to
// entered, and the second only raises the count to 2.
void CollisionListener2D::BeginContact(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    Collider2D* colliderA = static_cast<Collider2D*>(Box2DAdapter::FixtureUserData(fixtureA));
    Collider2D* colliderB = static_cast<Collider2D*>(Box2DAdapter::FixtureUserData(fixtureB));
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    // A missing record is created here in the dropped state, which falls through to the full
    // set-up below.
    ContactRecord& record = m_Records[MakeKey(colliderA, colliderB)];
    if (record.state == kContactEntered || record.state == kContactStaying)
    {
        ++record.touchingPairs;
        return;
    }
    // An exit was pending (a rebuild) or the pair ended and began again in
    // this step after its enter went out: the contact goes on.
    const bool continues = record.state == kContactExitPending || (record.state == kContactExited && record.reported);
    record.rigidbodyA = colliderA->GetAttachedRigidbody();
    record.rigidbodyB = colliderB->GetAttachedRigidbody();
    record.colliderA = colliderA;
    record.colliderB = colliderB;
    record.pointCount = 0;
    record.touchingPairs = 1;
    record.relativeVelocity = Vector2f();
    record.seenFromA = 0;
    // One sensor fixture is enough to make the pair a trigger pair.
    record.trigger = Box2DAdapter::FixtureIsSensor(fixtureA) || Box2DAdapter::FixtureIsSensor(fixtureB);
    if (continues)
        record.state = kContactStaying;
    else
    {
        record.state = kContactEntered;
        // Marks the enter as still owed, which lets EndContact forget the pair without an exit if
        // it parts before the next report.
        record.reported = 0;
    }
}

void CollisionListener2D::EndContact(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    Collider2D* colliderA = static_cast<Collider2D*>(Box2DAdapter::FixtureUserData(fixtureA));
    Collider2D* colliderB = static_cast<Collider2D*>(Box2DAdapter::FixtureUserData(fixtureB));
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    auto it = m_Records.find(MakeKey(colliderA, colliderB));
    if (it == m_Records.end())
        return;
    ContactRecord& record = it->second;
    // Only the last fixture pair to part ends the contact: from 2 the count drops to 1 and nothing
    // else changes.
    if (--record.touchingPairs > 0)
        return;
    if (colliderA->IsActiveAndEnabled() && colliderB->IsActiveAndEnabled())
    {
        // InvalidateCollider has already chosen how this pair ends, silently or with an exit, and
        // that choice stands.
        if (record.state == kContactDropped || record.state == kContactExitPending)
            return;
        // A touch that began and ended between two reports leaves no trace. Once reported, the
        // record has to survive until ReportContacts has sent its exit.
        if (!record.reported)
            m_Records.erase(it);
        else
            record.state = kContactExited;
    }
    else
        record.state = kContactDropped;
}

// The points, normal and relative velocity are read only through a collision
// message's argument.
bool CollisionListener2D::CollisionDataSeen()
{
    // The scan covers every class for each message, so its answer is kept for the remaining
    // pre-solve calls of the step. Trigger receivers don't count, as their message carries only a
    // collider.
    if (!m_CollisionDataSeenKnown)
    {
        m_CollisionDataSeen = AnyCollisionReceiver();
        m_CollisionDataSeenKnown = true;
    }
    return m_CollisionDataSeen;
}

void CollisionListener2D::PreSolve(b2Contact* contact, void* userDataA, void* userDataB)
{
    if (!CollisionDataSeen())
        return;
    Collider2D* colliderA = static_cast<Collider2D*>(userDataA);
    Collider2D* colliderB = static_cast<Collider2D*>(userDataB);
    if (colliderA == nullptr || colliderB == nullptr)
        return;
    auto it = m_Records.find(MakeKey(colliderA, colliderB));
    if (it == m_Records.end())
        return;
    ContactRecord& record = it->second;
    if (record.state != kContactEntered && record.state != kContactStaying && record.state != kContactExitPending)
        return;
    // A fixture's body is its collider's attached rigidbody's, or a static
    // body whose velocity is zero like the ground's.
    Box2DAdapter::ContactManifold manifold;
    Box2DAdapter::ContactWorldManifoldAndRelativeVelocity(contact, manifold, record.relativeVelocity);
    // Each call overwrites the last, so for colliders touching through several fixture pairs the
    // record holds the points of the latest one, not their union. Both slots are copied even for a
    // single point; readers must go by pointCount.
    record.pointCount = manifold.pointCount;
    record.normal = manifold.normal;
    record.points[0] = manifold.points[0];
    record.points[1] = manifold.points[1];
    record.separations[0] = manifold.separations[0];
    record.separations[1] = manifold.separations[1];
}

// Works in two passes. The first advances every record and copies those with a message into the
// queue; the second sends from the copies, because callbacks may change the table while messages
// go out.
void CollisionListener2D::ReportContacts()
{
    m_CollisionDataSeenKnown = false;
    const bool queue = AnyContactReceiver();
    m_Queue.clear();
    // Each record adds at most one copy, so the queue does not reallocate while it fills.
    if (queue)
        m_Queue.reserve(m_Records.size());
    for (auto it = m_Records.begin(); it != m_Records.end(); ++it)
    {
        ContactRecord& record = it->second;
        switch (record.state)
        {
        // Erasing inside the loop is sound with this table: it only marks the bucket deleted, and
        // any shrinking waits for a later insert.
        case kContactDropped: m_Records.erase(it); break;
        case kContactExitPending:
            // The copy must carry the exited state. Left as exit pending, it would be sent as a
            // stay and count as cancelled.
            record.state = kContactExited;
            [[fallthrough]];
        case kContactExited:
            if (queue)
                m_Queue.push_back(record);
            m_Records.erase(it);
            break;
        default:
        {
            // Set even when no class listens, so that a later end takes the same path through
            // EndContact.
            record.reported = 1;
            if (!queue)
            {
                record.state = kContactStaying;
                break;
            }
            // Stays pause only while both sides have a rigidbody and both sleep. A sleeping crate
            // on ground without a rigidbody still gets a stay each report.
            const bool resting = record.state == kContactStaying && record.rigidbodyA != nullptr &&
                                 record.rigidbodyB != nullptr && record.rigidbodyA->IsSleeping() &&
                                 record.rigidbodyB->IsSleeping();
            if (!resting)
                m_Queue.push_back(record);
            // Must follow the push: the copy needs the entered state, or an enter would go out as
            // a stay.
            record.state = kContactStaying;
            break;
        }
        }
    }

    Physics2DSettings* settings = Physics2DSettingsInstance();
    // Sends go by index: a callback may cancel later copies in the queue.
    for (size_t i = 0; i < m_Queue.size(); ++i)
    {
        // Reads the queue entry afresh on each call, because InvalidateCollider and the Remove
        // methods may drop it between two sends.
        auto stopped = [&]() {
            const ContactRecord& copy = m_Queue[i];
            return settings != nullptr && settings->GetChangeStopsCallbacks() &&
                   (copy.state == kContactDropped || copy.state == kContactExitPending);
        };
        // A copy cancelled by an earlier callback still goes out (as a stay):
        // deactivated objects live on, and only the setting stops the sends.
        const ContactRecord& copy = m_Queue[i];
        // Read once, so all receivers of this copy get the same message even if a callback changes
        // its state midway.
        const int state = copy.state;
        const bool trigger = copy.trigger != 0;
        const MessageIdentifier& message = trigger ? (state == kContactEntered  ? kOnTriggerEnter2D
                                                      : state == kContactExited ? kOnTriggerExit2D
                                                                                : kOnTriggerStay2D)
                                                   : (state == kContactEntered  ? kOnCollisionEnter2D
                                                      : state == kContactExited ? kOnCollisionExit2D
                                                                                : kOnCollisionStay2D);
        Rigidbody2D* rigidbodyA = copy.rigidbodyA;
        Rigidbody2D* rigidbodyB = copy.rigidbodyB;
        Collider2D* colliderA = copy.colliderA;
        Collider2D* colliderB = copy.colliderB;
        // Each game object is resolved once: nothing is destroyed while the
        // messages go out, and a component never changes its game object.
        Qorta::GameObject* objectA = colliderA->GetGameObjectPtr();
        Qorta::GameObject* objectB = colliderB->GetGameObjectPtr();
        Qorta::GameObject* bodyObjectA = rigidbodyA != nullptr ? rigidbodyA->GetGameObjectPtr() : nullptr;
        Qorta::GameObject* bodyObjectB = rigidbodyB != nullptr ? rigidbodyB->GetGameObjectPtr() : nullptr;
        // A rigidbody on the collider's own game object would otherwise make that object receive
        // the message twice.
        const bool skipA = rigidbodyA != nullptr && bodyObjectA == objectA;
        const bool skipB = rigidbodyB != nullptr && bodyObjectB == objectB;

        // Up to four receivers: A's rigidbody and collider, then B's.
        struct Send
        {
            Qorta::GameObject* receiver;
            bool sideA;
        } sends[4];
        // Each side adds one or two receivers. A body with its collider on a child object, hitting
        // plain ground, gives three: the body's object, the child and the ground.
        int count = 0;
        if (rigidbodyA != nullptr)
            sends[count++] = {bodyObjectA, true};
        if (!skipA)
            sends[count++] = {objectA, true};
        if (rigidbodyB != nullptr)
            sends[count++] = {bodyObjectB, false};
        if (!skipB)
            sends[count++] = {objectB, false};

        for (int s = 0; s < count; ++s)
        {
            // The check starts at the second receiver, so the first send goes out whatever the
            // copy's state.
            if (s > 0 && stopped())
                break;
            MessageData data;
            if (trigger)
                data.SetObject(sends[s].sideA ? static_cast<Object*>(colliderB) : static_cast<Object*>(colliderA),
                               kClassCollider2D);
            else
            {
                // All sends of this copy share one record, so the side must be set again before
                // each of them.
                m_Queue[i].seenFromA = sends[s].sideA ? 1 : 0;
                data.SetRecord(&m_Queue[i], kMessageParameterCollision2D);
            }
            if (sends[s].receiver != nullptr)
                sends[s].receiver->SendMessageToComponents(message, data);
        }
    }
    // The capacity stays: a pile's queue is hundreds of kilobytes, and
    // freeing it each step makes the next step fault its pages in again.
    m_Queue.clear();
}

// Table records take the given state, but queued copies are always dropped. A record already
// dropped is not revived.
void CollisionListener2D::InvalidateCollider(const Collider2D* collider, int state)
{
    for (auto& entry : m_Records)
    {
        if (entry.second.state != kContactDropped && (entry.first.first == collider || entry.first.second == collider))
            entry.second.state = state;
    }
    for (ContactRecord& copy : m_Queue)
        if (NamesCollider(copy, collider))
            copy.state = kContactDropped;
}

// Must run while the collider still exists. A record left behind would keep its pointer in the
// key, and the next rehash would call GetInstanceID on it.
void CollisionListener2D::RemoveCollider(const Collider2D* collider)
{
    for (auto it = m_Records.begin(); it != m_Records.end(); ++it)
        if (it->first.first == collider || it->first.second == collider)
            m_Records.erase(it);
    for (ContactRecord& copy : m_Queue)
        if (NamesCollider(copy, collider))
            copy.state = kContactDropped;
}

// Rigidbodies are not part of the key, so the whole table is searched by value. The pair is
// forgotten without an exit, and a later EndContact finds no record and returns.
void CollisionListener2D::RemoveRigidbody(const Rigidbody2D* rigidbody)
{
    for (auto it = m_Records.begin(); it != m_Records.end(); ++it)
        if (it->second.rigidbodyA == rigidbody || it->second.rigidbodyB == rigidbody)
            m_Records.erase(it);
    for (ContactRecord& copy : m_Queue)
        if (copy.rigidbodyA == rigidbody || copy.rigidbodyB == rigidbody)
            copy.state = kContactDropped;
}

void CollisionListener2D::Clear()
{
    // The records go without any exit messages, and the table returns to its starting size.
    ResetRecords(m_Records);
    m_Queue.clear();
    m_CollisionDataSeenKnown = false;
}

namespace
{
MonoClass* Builtin(BuiltinClass entry)
{
    MonoManager* manager = MonoManagerPointer();
    return manager != nullptr ? manager->GetBuiltins().Class(entry) : nullptr;
}

// Mono takes the object pointer itself for a reference field but the address of the data for a
// value type, hence the & on the velocity alone below. A field the class lacks is skipped.
void SetField(MonoObject* object, MonoClass* klass, const char* name, void* value)
{
    if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
        mono_field_set_value(object, field, value);
}

// The managed ContactPoint2D, as its fields lie in memory.
struct ManagedContactPoint2D
{
    // Order and size must match the managed struct, since the size also serves as the array
    // stride: with 8-byte pointers, 8 + 8 + 8 + 8 = 32 bytes.
    Vector2f point;
    Vector2f normal;
    MonoObject* collider;
    MonoObject* otherCollider;
};
} // namespace

MonoObject* Collision2DToScripting(const void* data)
{
    const ContactRecord& record = *static_cast<const ContactRecord*>(data);
    MonoClass* collisionClass = Builtin(kBuiltinCollision2D);
    MonoClass* pointClass = Builtin(kBuiltinContactPoint2D);
    if (collisionClass == nullptr || pointClass == nullptr)
        return nullptr;
    const bool fromA = record.seenFromA != 0;
    // The receiver sees the opposite side: for a receiver on side A the rigidbody and collider are
    // B's, and its own collider becomes otherCollider.
    MonoObject* rigidbody = GetOrCreateManagedWrapper(fromA ? record.rigidbodyB : record.rigidbodyA);
    MonoObject* collider = GetOrCreateManagedWrapper(fromA ? record.colliderB : record.colliderA);
    MonoObject* other = GetOrCreateManagedWrapper(fromA ? record.colliderA : record.colliderB);
    // The two sides get opposite vectors: a stored normal of (0, 1) reaches side B unchanged and
    // side A as (0, -1).
    const Vector2f normal = fromA ? -record.normal : record.normal;
    Vector2f relative = fromA ? -record.relativeVelocity : record.relativeVelocity;

    // The record has room for two points. A count of zero, as when no pre-solve has run for the
    // pair, gives an empty array.
    const int count = record.pointCount < 0 ? 0 : (record.pointCount > 2 ? 2 : record.pointCount);
    MonoArray* contacts = ScriptArrayNew(pointClass, sizeof(ManagedContactPoint2D), count);
    for (int i = 0; i < count; ++i)
    {
        ManagedContactPoint2D point{record.points[i], normal, collider, other};
        void* slot = ScriptArrayElementAddress(contacts, i, sizeof(ManagedContactPoint2D));
        // The element holds object references, so the copy goes through the write barrier; a plain
        // memory copy would hide them from a generational collector.
        mono_gc_wbarrier_value_copy(slot, &point, 1, pointClass);
    }
    MonoObject* collision = ScriptObjectNew(collisionClass);
    SetField(collision, collisionClass, "m_Rigidbody", rigidbody);
    SetField(collision, collisionClass, "m_Collider", collider);
    SetField(collision, collisionClass, "m_Contacts", contacts);
    SetField(collision, collisionClass, "m_RelativeVelocity", &relative);
    return collision;
}
