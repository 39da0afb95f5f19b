// Box2DAdapter: the library calls, the engine's sensor pass after the solve,
// the mass rules and the run-time tuning values. Every input is checked
// before it reaches the library, whose assertions are live in this build.
#include "runtime/physics2d/Box2DAdapter.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace Box2DAdapter
{
namespace
{
b2Vec2 ToB2(const Vector2f& v) { return b2Vec2(v.x, v.y); }
Vector2f FromB2(const b2Vec2& v) { return Vector2f(v.x, v.y); }
// False for NaN and for both infinities; the setters below use it to drop a value and keep the old
// one.
bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// One set for the whole process, not one per world: ApplySkin and CreateFixture read it for
// whichever world they serve.
TuningValues gTuning;
// While this is null, ApplyMassRules does nothing and bodies keep the mass the library worked out.
MassSettingsProvider gMassProvider = nullptr;

// One fixture pair's child pair: the identity of a sensor contact that
// outlives the library's contact object.
struct SensorKey
{
    // Raw pointers, compared by address and in order, so (a, b) and (b, a) are different keys. A
    // fixture's pairs must leave the table before it is destroyed, or a new fixture at the same
    // address could match an old key.
    b2Fixture* a;
    b2Fixture* b;
    int32 childA;
    int32 childB;
    bool operator==(const SensorKey& o) const { return a == o.a && b == o.b && childA == o.childA && childB == o.childB; }
};
struct SensorKeyHash
{
    size_t operator()(const SensorKey& k) const
    {
        size_t h = std::hash<const void*>()(k.a);
        h = h * 31 + std::hash<const void*>()(k.b);
        return h * 31 + (size_t)(k.childA * 7 + k.childB);
    }
};

SensorKey KeyOf(b2Contact* contact)
{
    return SensorKey{contact->GetFixtureA(), contact->GetFixtureB(), contact->GetChildIndexA(),
                     contact->GetChildIndexB()};
}

// Forwards the library's reports to the engine. Sensor pairs are the set the
// engine sees: a begin or an end, the library's or the pass's, reaches the
// sink only when it changes the set.
class ListenerBridge : public b2ContactListener
{
public:
    // May be null: the pair table is still kept up to date, but nobody is told.
    ContactSink* sink = nullptr;
    // Value: visited in the current pass.
    std::unordered_map<SensorKey, bool, SensorKeyHash> sensorPairs;
    // Raised by CreateFixture and lowered by DestroyFixture and DestroyBody. It lets SensorPass
    // return at once in a world without sensors, so each path that makes or removes a sensor must
    // keep it right.
    int sensorFixtures = 0;

    void BeginContact(b2Contact* contact) override
    {
        if (IsSensorContact(contact))
        {
            // The insert fails when SensorPass has already begun this pair, which keeps the
            // library's later report from becoming a second begin.
            if (!sensorPairs.emplace(KeyOf(contact), true).second)
                return;
        }
        if (sink != nullptr)
            sink->BeginContact(contact->GetFixtureA(), contact->GetFixtureB());
    }
    void EndContact(b2Contact* contact) override
    {
        if (IsSensorContact(contact))
        {
            // Nothing to erase means the pair has ended already. If SensorPass ends a pair after
            // one step, the library may notice the separation in the next, and that late report
            // stops here.
            if (sensorPairs.erase(KeyOf(contact)) == 0)
                return;
        }
        if (sink != nullptr)
            sink->EndContact(contact->GetFixtureA(), contact->GetFixtureB());
    }
    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        // The sink gets the fixtures' user data here, where begin and end hand over the fixtures
        // themselves. Box2D makes this call for touching, solid pairs, so sensor pairs don't come
        // through.
        if (sink != nullptr)
            sink->PreSolve(contact, reinterpret_cast<void*>(contact->GetFixtureA()->GetUserData().pointer),
                           reinterpret_cast<void*>(contact->GetFixtureB()->GetUserData().pointer));
    }

    static bool IsSensorContact(b2Contact* contact)
    {
        // One sensor is enough to make the whole pair a sensor pair.
        return contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    }

    // Drops each sensor pair the predicate picks and ends it; the pair leaves
    // the table before the sink hears of it.
    template<class Ends>
    void EndSensorPairsWhere(Ends ends)
    {
        for (auto it = sensorPairs.begin(); it != sensorPairs.end();)
        {
            if (ends(*it))
            {
                // Copied first, because the erase destroys the entry the iterator points to.
                const SensorKey key = it->first;
                it = sensorPairs.erase(it);
                if (sink != nullptr)
                    sink->EndContact(key.a, key.b);
            }
            else
                ++it;
        }
    }

    // Ends every sensor pair of the fixture before it goes.
    void ForgetFixture(b2Fixture* fixture)
    {
        // A sensor may sit on either side of a pair. The fixture must still exist when this runs,
        // since the sink receives its pointer.
        EndSensorPairsWhere([fixture](const auto& pair) { return pair.first.a == fixture || pair.first.b == fixture; });
    }

    // After the solve: test each enabled sensor contact at the positions the
    // step reached; pairs whose contact the library destroyed end here too.
    void SensorPass(b2World* world)
    {
        // Both must be empty: pairs left in the table still need their end even when no sensor
        // fixture remains.
        if (sensorFixtures == 0 && sensorPairs.empty())
            return;
        // Mark and sweep: clear the marks, set them for pairs found touching below, then end
        // whatever stays unmarked.
        for (auto& entry : sensorPairs)
            entry.second = false;
        for (b2Contact* contact = world->GetContactList(); contact != nullptr; contact = contact->GetNext())
        {
            if (!IsSensorContact(contact))
                continue;
            const SensorKey key = KeyOf(contact);
            auto found = sensorPairs.find(key);
            bool touching = false;
            if (contact->IsEnabled())
            {
                // The library tests contacts at the start of its step, before bodies move. Testing
                // again at the final transforms reports an overlap in the step that causes it
                // instead of the next one. A disabled contact skips the test and counts as apart.
                touching = b2TestOverlap(key.a->GetShape(), key.childA, key.b->GetShape(), key.childB,
                                         key.a->GetBody()->GetTransform(), key.b->GetBody()->GetTransform());
            }
            if (touching)
            {
                if (found != sensorPairs.end())
                    found->second = true;
                else
                {
                    sensorPairs.emplace(key, true);
                    if (sink != nullptr)
                        sink->BeginContact(key.a, key.b);
                }
            }
            else if (found != sensorPairs.end())
            {
                // Erased before the sink is told, so an end for the same pair from the library
                // finds nothing and stays silent.
                sensorPairs.erase(found);
                if (sink != nullptr)
                    sink->EndContact(key.a, key.b);
            }
        }
        // Pairs still unmarked have no contact in the world's list. The library sends an end only
        // for contacts it marked as touching itself, so a pair begun by this pass might otherwise
        // never end.
        EndSensorPairsWhere([](const auto& pair) { return !pair.second; });
    }
};

class FilterBridge : public b2ContactFilter
{
public:
    ContactFilterFunction filter = nullptr;
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
    {
        // Without an engine filter the library's own category, mask and group rules decide.
        return filter != nullptr ? filter(a, b) : b2ContactFilter::ShouldCollide(a, b);
    }
};

struct WorldExtras
{
    // The world keeps plain pointers to both bridges, so this object must stay at one address and
    // outlive the world's use of them.
    ListenerBridge listener;
    FilterBridge filter;
};
// Owns the extras: CreateWorld adds the entry and DestroyWorld removes and deletes it.
std::unordered_map<const b2World*, WorldExtras*> gExtras;

WorldExtras* ExtrasOf(const b2World* world)
{
    auto it = gExtras.find(world);
    // Null for a world that CreateWorld didn't make, so callers test the result before using it.
    return it != gExtras.end() ? it->second : nullptr;
}

// The value x that the library's SetMassData turns into the wanted inertia
// about the centre: it stores x - m·|c|² in floats. Search the neighbours of
// the plain sum for the closest result that stays above zero.
float InertiaAtOrigin(float inertia, float mass, const b2Vec2& center)
{
    // Example: inertia 0.01, mass 1 and centre (1000, 0) give a shift of 1000000. Floats there are
    // 0.0625 apart, so the plain sum rounds to 1000000 and the library's difference would be 0,
    // which its assertion refuses. The search picks 1000000.0625, whose difference of 0.0625 is
    // the nearest positive one.
    const float shift = mass * b2Dot(center, center);
    float x = inertia + shift;
    auto result = [&](float value) { return value - shift; };
    float best = x;
    // A start that isn't positive gets an infinite error, so the first positive candidate replaces
    // it.
    float bestError = result(x) > 0.0f ? std::fabs(result(x) - inertia) : INFINITY;
    float up = x, down = x;
    // Walks up to 64 neighbouring floats each way and stops early on an exact match.
    for (int i = 0; i < 64; ++i)
    {
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, -INFINITY);
        for (float candidate : {up, down})
        {
            const float r = result(candidate);
            if (r > 0.0f && std::fabs(r - inertia) < bestError)
            {
                best = candidate;
                bestError = std::fabs(r - inertia);
            }
        }
        if (bestError == 0.0f)
            break;
    }
    // Still nothing positive: climb until the library's difference is.
    while (!(result(best) > 0.0f) && std::isfinite(best))
        best = std::nextafter(best, INFINITY);
    return best;
}

// One fixture's area mass (density 1 times the fixture's density), centroid
// and inertia about that centroid. Polygons are measured moved to their own
// centroid: the library measures about the body origin in floats.
bool FixtureShare(const b2Fixture& fixture, double& mass, double& x, double& y, double& inertia)
{
    const b2Shape* shape = fixture.GetShape();
    const float density = fixture.GetDensity();
    if (shape->GetType() == b2Shape::e_circle)
    {
        const b2CircleShape& circle = *static_cast<const b2CircleShape*>(shape);
        const double r = circle.m_radius;
        // With density 1 and radius 2 the mass is 4 pi, about 12.57, and the inertia about the
        // centre is half of mass times r squared, about 25.13.
        mass = density * b2_pi * r * r;
        x = circle.m_p.x;
        y = circle.m_p.y;
        inertia = mass * 0.5 * r * r;
        return mass > 0.0;
    }
    if (shape->GetType() == b2Shape::e_polygon)
    {
        // A copy, so moving the vertices leaves the fixture's own shape alone.
        b2PolygonShape moved = *static_cast<const b2PolygonShape*>(shape);
        const b2Vec2 offset = moved.m_centroid;
        for (int i = 0; i < moved.m_count; ++i)
            moved.m_vertices[i] -= offset;
        moved.m_centroid.SetZero();
        b2MassData data;
        moved.ComputeMass(&data, density);
        mass = data.mass;
        // After the move, data.center holds just the small rounding remainder; adding the offset
        // gives the centroid in body space again.
        x = (double)offset.x + data.center.x;
        y = (double)offset.y + data.center.y;
        // The library's inertia is about the moved origin; taking off mass times the squared
        // remainder brings it to the centroid itself.
        inertia = (double)data.I - (double)data.mass * b2Dot(data.center, data.center);
        return mass > 0.0;
    }
    // Edges and chains have no area.
    return false;
}

void ApplySkin(b2Shape& shape)
{
    // Circles are left out because their m_radius is the real size; for polygons and edges it is a
    // thin skin around the outline.
    if (shape.GetType() == b2Shape::e_polygon || shape.GetType() == b2Shape::e_edge)
        shape.m_radius = gTuning.skinRadius;
}
} // namespace

b2World* CreateWorld(const Vector2f& gravity, ContactSink* sink, ContactFilterFunction filter)
{
    // Gravity that isn't finite becomes the usual 9.81 downward, so a world is made in any case.
    b2World* world = new b2World(Finite(gravity) ? ToB2(gravity) : b2Vec2(0.0f, -9.81f));
    WorldExtras* extras = new WorldExtras();
    extras->listener.sink = sink;
    extras->filter.filter = filter;
    world->SetContactListener(&extras->listener);
    world->SetContactFilter(&extras->filter);
    gExtras[world] = extras;
    return world;
}

void DestroyWorld(b2World* world)
{
    if (world == nullptr)
        return;
    WorldExtras* extras = ExtrasOf(world);
    // The world's destruction reports nothing to the engine.
    world->SetContactListener(nullptr);
    // Done while the bodies and their joints still exist, since deleting the world frees them all.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        ForgetJointsOfBody(body);
    // The entry goes with the world, as a later world could be given the same address. The world
    // is deleted before the extras because it still points at the filter inside them.
    gExtras.erase(world);
    delete world;
    delete extras;
}

void SetMassSettingsProvider(MassSettingsProvider provider) { gMassProvider = provider; }
// True while the library is inside its step, including its contact callbacks. Calls here that
// create, destroy or reshape things return without effect during that time.
bool IsLocked(const b2World* world) { return world->IsLocked(); }
Vector2f GetGravity(const b2World* world) { return FromB2(world->GetGravity()); }

void SetGravity(b2World* world, const Vector2f& gravity)
{
    if (!Finite(gravity))
        return;
    world->SetGravity(ToB2(gravity));
    // Zero gravity gives a sleeping body no reason to move, so nothing is woken.
    if (gravity.x == 0.0f && gravity.y == 0.0f)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // The library doesn't test sleeping bodies against new gravity; without the wake they
        // would hang where they rest. Bodies with gravity scale 0 sleep on because the change
        // can't affect them.
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f && !body->IsAwake())
            body->SetAwake(true);
    }
}

void PushTuningValues(b2World* world, const TuningValues& values)
{
    // Stored even without a usable world, so new fixtures take the new values. Existing fixtures
    // and contacts keep their old threshold until a push reaches an unlocked world, and existing
    // skins aren't changed here at all.
    gTuning = values;
    if (world == nullptr || world->IsLocked())
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            fixture->SetRestitutionThreshold(values.velocityThreshold);
    }
    // A contact mixes its threshold from both fixtures once, when it is created, so live contacts
    // must be set separately.
    for (b2Contact* contact = world->GetContactList(); contact != nullptr; contact = contact->GetNext())
        contact->SetRestitutionThreshold(values.velocityThreshold);
}

// A reference to the live values: a later push shows through it.
const TuningValues& CurrentTuningValues() { return gTuning; }

void Step(b2World* world, float dt, int velocityIterations, int positionIterations)
{
    // Zero is a valid dt; negative or non-finite time is refused.
    if (world == nullptr || world->IsLocked() || !Finite(dt) || dt < 0.0f)
        return;
    RetuneSoftJoints(world);
    // At least one iteration of each kind, whatever the caller asks.
    world->Step(dt, std::max(velocityIterations, 1), std::max(positionIterations, 1));
    // Must follow the step, because the pass reads the transforms it reached.
    if (WorldExtras* extras = ExtrasOf(world))
        extras->listener.SensorPass(world);
}

int BodyCount(const b2World* world) { return world->GetBodyCount(); }
// Box2D adds new bodies at the head of the list, so the walk with NextBody runs from newest to
// oldest and ends with null.
b2Body* FirstBody(b2World* world) { return world->GetBodyList(); }
b2Body* NextBody(b2Body* body) { return body->GetNext(); }

b2Body* CreateBody(b2World* world, const BodySettings& s)
{
    if (world == nullptr || world->IsLocked())
        return nullptr;
    b2BodyDef def;
    // A plain cast: BodyKind's values must stay equal to the library's body types.
    def.type = (b2BodyType)s.kind;
    // Each bad vector or angle falls back to zero by itself; the body is still created with its
    // other settings.
    def.position = Finite(s.position) ? ToB2(s.position) : b2Vec2(0.0f, 0.0f);
    def.angle = Finite(s.angle) ? s.angle : 0.0f;
    def.linearVelocity = Finite(s.linearVelocity) ? ToB2(s.linearVelocity) : b2Vec2(0.0f, 0.0f);
    def.angularVelocity = Finite(s.angularVelocity) ? s.angularVelocity : 0.0f;
    def.linearDamping = s.linearDamping;
    def.angularDamping = s.angularDamping;
    def.allowSleep = s.allowSleep;
    def.awake = s.awake;
    def.fixedRotation = s.fixedRotation;
    def.bullet = s.bullet;
    def.enabled = s.active;
    def.userData.pointer = reinterpret_cast<uintptr_t>(s.userData);
    def.gravityScale = s.gravityScale;
    b2Body* body = world->CreateBody(&def);
    // No fixtures exist yet, so when a provider answers, a dynamic body starts with the configured
    // mass, its centre at the origin and inertia 1.
    ApplyMassRules(body);
    return body;
}

void DestroyBody(b2World* world, b2Body* body)
{
    if (world == nullptr || body == nullptr || world->IsLocked())
        return;
    if (WorldExtras* extras = ExtrasOf(world))
    {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            // Ended before the library frees the fixtures, while their pointers are still good for
            // the sink.
            extras->listener.ForgetFixture(fixture);
            if (fixture->IsSensor())
                --extras->listener.sensorFixtures;
        }
    }
    // The library destroys attached joints together with the body, so they are forgotten first.
    ForgetJointsOfBody(body);
    world->DestroyBody(body);
}

void* BodyUserData(const b2Body* body)
{
    // The library's accessor isn't const; the cast is for reading the pointer.
    return reinterpret_cast<void*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}
BodyKind GetBodyKind(const b2Body* body) { return (BodyKind)body->GetType(); }

void SetBodyKind(b2Body* body, BodyKind kind)
{
    if (body->GetWorld()->IsLocked() || body->GetType() == (b2BodyType)kind)
        return;
    // The library destroys the body's contacts; sensor pairs end first.
    if (WorldExtras* extras = ExtrasOf(body->GetWorld()))
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            extras->listener.ForgetFixture(fixture);
    body->SetType((b2BodyType)kind);
    // Changing the type makes the library recompute mass from the fixtures, which overwrites the
    // engine's mass.
    ApplyMassRules(body);
}

Vector2f GetPosition(const b2Body* body) { return FromB2(body->GetPosition()); }
float GetAngle(const b2Body* body) { return body->GetAngle(); }

void SetTransform(b2Body* body, const Vector2f& position, float angle)
{
    if (!Finite(position) || !Finite(angle) || body->GetWorld()->IsLocked())
        return;
    // Moves the body at once, without sweeping the path between the two places.
    body->SetTransform(ToB2(position), angle);
}

Vector2f GetLinearVelocity(const b2Body* body) { return FromB2(body->GetLinearVelocity()); }
void SetLinearVelocity(b2Body* body, const Vector2f& velocity)
{
    if (Finite(velocity))
        body->SetLinearVelocity(ToB2(velocity));
}
float GetAngularVelocity(const b2Body* body) { return body->GetAngularVelocity(); }
void SetAngularVelocity(b2Body* body, float value)
{
    if (Finite(value))
        body->SetAngularVelocity(value);
}
void SetLinearDamping(b2Body* body, float value)
{
    if (Finite(value))
        body->SetLinearDamping(value);
}
void SetAngularDamping(b2Body* body, float value)
{
    if (Finite(value))
        body->SetAngularDamping(value);
}
float GetGravityScale(const b2Body* body) { return body->GetGravityScale(); }
void SetGravityScale(b2Body* body, float value)
{
    if (Finite(value))
        body->SetGravityScale(value);
}
bool IsAwake(const b2Body* body) { return body->IsAwake(); }
void SetAwake(b2Body* body, bool awake) { body->SetAwake(awake); }
// Putting a body to sleep also clears its velocities and pending forces in Box2D.
void PutToSleep(b2Body* body) { body->SetAwake(false); }
bool IsActive(const b2Body* body) { return body->IsEnabled(); }

void SetActive(b2Body* body, bool active)
{
    if (body->GetWorld()->IsLocked() || body->IsEnabled() == active)
        return;
    // Disabling destroys the body's contacts, so its sensor pairs must end first. Enabling needs
    // no such step: new contacts form and are reported as usual.
    if (!active)
    {
        if (WorldExtras* extras = ExtrasOf(body->GetWorld()))
            for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
                extras->listener.ForgetFixture(fixture);
    }
    body->SetEnabled(active);
}

void SetSleepingAllowed(b2Body* body, bool allowed) { body->SetSleepingAllowed(allowed); }

void SetFixedRotation(b2Body* body, bool fixed)
{
    if (body->GetWorld()->IsLocked())
        return;
    body->SetFixedRotation(fixed);
    // The library resets the mass when this flag changes; the rules then put it back, with zero
    // inertia for a body that can't turn.
    ApplyMassRules(body);
}

void SetBullet(b2Body* body, bool bullet) { body->SetBullet(bullet); }
float GetMass(const b2Body* body) { return body->GetMass(); }

float GetInertia(const b2Body* body)
{
    // The library answers about the origin.
    b2MassData data;
    // Example: mass 2, centre (3, 0) and a central inertia of 5 make the library answer 5 + 2 * 9
    // = 23; taking off the 18 gives back 5.
    body->GetMassData(&data);
    return body->GetInertia() - body->GetMass() * b2Dot(data.center, data.center);
}

Vector2f GetLocalCenter(const b2Body* body) { return FromB2(body->GetLocalCenter()); }
Vector2f GetWorldCenter(const b2Body* body) { return FromB2(body->GetWorldCenter()); }

void ApplyMassRules(b2Body* body)
{
    // Must run after each library call that recomputes mass. The fixtures decide only how mass is
    // spread; the total comes from the provider.
    if (body == nullptr || body->GetType() != b2_dynamicBody || gMassProvider == nullptr)
        return;
    MassSettings settings;
    // A provider that returns false leaves the body's present mass data in place.
    if (!gMassProvider(BodyUserData(body), settings))
        return;

    // Fixtures with density that are not triggers; density is always 1.
    // Each fixture's share is taken about its own centroid and combined in
    // double, so a shape far from the body's origin keeps its inertia.
    double area = 0.0, sumX = 0.0, sumY = 0.0;
    struct Share
    {
        double mass, x, y, inertia;
    };
    // Sixteen shares fit on the stack, so ordinary bodies need no allocation; share 16 and later
    // go to the vector at index i - 16.
    Share shares[16];
    std::vector<Share> moreShares;
    int shareCount = 0;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->GetDensity() == 0.0f || fixture->IsSensor())
            continue;
        Share share;
        if (!FixtureShare(*fixture, share.mass, share.x, share.y, share.inertia))
            continue;
        area += share.mass;
        sumX += share.mass * share.x;
        sumY += share.mass * share.y;
        if (shareCount < 16)
            shares[shareCount] = share;
        else
            moreShares.push_back(share);
        ++shareCount;
    }
    double cx = 0.0, cy = 0.0, inertia = 0.0;
    if (area > 0.0)
    {
        // The centroid is the average weighted by area, so it has to be known before the inertias
        // can be moved to it in a second loop.
        cx = sumX / area;
        cy = sumY / area;
        for (int i = 0; i < shareCount; ++i)
        {
            const Share& share = i < 16 ? shares[i] : moreShares[i - 16];
            // Parallel axis rule. Two unit squares centred at x = 0 and x = 3 have their centroid
            // at 1.5, and each adds 1/6 + 1.5 * 1.5, about 2.417, for a total near 4.833.
            inertia += share.inertia + share.mass * ((share.x - cx) * (share.x - cx) + (share.y - cy) * (share.y - cy));
        }
    }
    else
        area = 1.0;
    const b2Vec2 centroid((float)cx, (float)cy);

    MassData result;
    result.mass = settings.mass;
    result.center = FromB2(centroid);
    if (body->IsFixedRotation())
        result.inertia = 0.0f;
    else if (inertia > 0.0)
    {
        // Scales from area to the configured mass: the two squares above with mass 10 give 4.833 *
        // 10 / 2, about 24.17. An override is taken as it is, about the centre of mass.
        result.inertia = settings.inertiaOverridden ? settings.inertia : (float)(inertia * settings.mass / area);
        // Read only in this branch; with fixed rotation or no massive fixture the centre stays at
        // the computed centroid.
        if (settings.centerOverridden)
            result.center = settings.center;
    }
    else
        result.inertia = 1.0f;
    SetMassData(body, result);
}

void SetMassData(b2Body* body, const MassData& data)
{
    // One bad number refuses the whole set, so mass, centre and inertia stay consistent with one
    // another.
    if (body->GetWorld()->IsLocked() || !Finite(data.mass) || !Finite(data.center) || !Finite(data.inertia))
        return;
    b2MassData mass;
    mass.mass = data.mass;
    mass.center = ToB2(data.center);
    mass.I = 0.0f;
    // Zero inertia reaches the library as a body that doesn't rotate. A mass of zero or less
    // counts as 1 here because the library makes the same replacement before it subtracts the
    // shift.
    if (data.inertia > 0.0f && !body->IsFixedRotation())
        mass.I = InertiaAtOrigin(data.inertia, data.mass > 0.0f ? data.mass : 1.0f, mass.center);
    body->SetMassData(&mass);
}

void ApplyForceToCenter(b2Body* body, const Vector2f& force)
{
    // The true in this group of calls wakes a sleeping body, which would otherwise ignore the
    // push.
    if (Finite(force))
        body->ApplyForceToCenter(ToB2(force), true);
}
void ApplyForce(b2Body* body, const Vector2f& force, const Vector2f& point)
{
    if (Finite(force) && Finite(point))
        body->ApplyForce(ToB2(force), ToB2(point), true);
}
void ApplyLinearImpulse(b2Body* body, const Vector2f& impulse, const Vector2f& point)
{
    if (Finite(impulse) && Finite(point))
        body->ApplyLinearImpulse(ToB2(impulse), ToB2(point), true);
}
void ApplyTorque(b2Body* body, float torque)
{
    if (Finite(torque))
        body->ApplyTorque(torque, true);
}
void ApplyAngularImpulse(b2Body* body, float impulse)
{
    if (Finite(impulse))
        body->ApplyAngularImpulse(impulse, true);
}
Vector2f GetLocalPoint(const b2Body* body, const Vector2f& p) { return FromB2(body->GetLocalPoint(ToB2(p))); }
Vector2f GetWorldPoint(const b2Body* body, const Vector2f& p) { return FromB2(body->GetWorldPoint(ToB2(p))); }
Vector2f GetLocalVector(const b2Body* body, const Vector2f& v) { return FromB2(body->GetLocalVector(ToB2(v))); }
Vector2f GetWorldVector(const b2Body* body, const Vector2f& v) { return FromB2(body->GetWorldVector(ToB2(v))); }

int CollectJointUserData(b2Body* body, void** out, int capacity)
{
    int count = 0;
    // Counts past the capacity without writing: five joints and room for three fill three slots
    // and return 5, so a caller can tell that its buffer was too small.
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next, ++count)
    {
        if (count < capacity)
            out[count] = reinterpret_cast<void*>(edge->joint->GetUserData().pointer);
    }
    return count;
}

b2Fixture* FirstFixture(b2Body* body) { return body->GetFixtureList(); }
b2Fixture* NextFixture(b2Fixture* fixture) { return fixture->GetNext(); }

b2Fixture* CreateFixture(b2Body* body, const FixtureSettings& settings, const ShapeDesc& desc)
{
    if (body == nullptr || body->GetWorld()->IsLocked())
        return nullptr;
    // Locals are enough: the library clones the shape when it makes the fixture, which is also why
    // the skin must be applied before that.
    b2CircleShape circle;
    b2EdgeShape edge;
    b2PolygonShape polygon;
    b2Shape* shape = nullptr;
    switch (desc.kind)
    {
    case kShapeCircle:
        if (!Finite(desc.center) || !Finite(desc.radius) || desc.radius <= 0.0f)
            return nullptr;
        circle.m_p = ToB2(desc.center);
        circle.m_radius = desc.radius;
        shape = &circle;
        break;
    case kShapeEdge:
        if (desc.pointCount < 2 || !Finite(desc.points[0]) || !Finite(desc.points[1]))
            return nullptr;
        // Two-sided: no ghost vertices.
        edge.SetTwoSided(ToB2(desc.points[0]), ToB2(desc.points[1]));
        shape = &edge;
        break;
    case kShapePolygon:
    {
        if (desc.pointCount < 3 || desc.pointCount > kMaxPolygonVertices)
            return nullptr;
        // The count check above keeps the loop within this array.
        b2Vec2 points[kMaxPolygonVertices];
        for (int i = 0; i < desc.pointCount; ++i)
        {
            if (!Finite(desc.points[i]))
                return nullptr;
            points[i] = ToB2(desc.points[i]);
        }
        // The library builds a convex hull, so the stored vertices can differ from the input in
        // order and number.
        polygon.Set(points, desc.pointCount);
        shape = &polygon;
        break;
    }
    }
    ApplySkin(*shape);
    b2FixtureDef def;
    def.shape = shape;
    def.friction = settings.friction;
    def.restitution = settings.restitution;
    def.restitutionThreshold = gTuning.velocityThreshold;
    def.density = settings.density;
    def.isSensor = settings.isSensor;
    def.userData.pointer = reinterpret_cast<uintptr_t>(settings.userData);
    b2Fixture* fixture = body->CreateFixture(&def);
    // Counted after creation, so SensorPass starts looking at this world's contacts.
    if (settings.isSensor)
        if (WorldExtras* extras = ExtrasOf(body->GetWorld()))
            ++extras->listener.sensorFixtures;
    // Adding a fixture with density makes the library recompute the body's mass, so the engine's
    // rules are applied again.
    ApplyMassRules(body);
    return fixture;
}

void DestroyFixture(b2Fixture* fixture)
{
    if (fixture == nullptr)
        return;
    // Fetched now because the fixture is gone by the time the mass rules need its body.
    b2Body* body = fixture->GetBody();
    if (body->GetWorld()->IsLocked())
        return;
    if (WorldExtras* extras = ExtrasOf(body->GetWorld()))
    {
        // Before the destroy below, so the sink hears the end while both fixtures exist.
        extras->listener.ForgetFixture(fixture);
        if (fixture->IsSensor())
            --extras->listener.sensorFixtures;
    }
    body->DestroyFixture(fixture);
    ApplyMassRules(body);
}

void* FixtureUserData(const b2Fixture* fixture)
{
    return reinterpret_cast<void*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}
b2Body* FixtureBody(b2Fixture* fixture) { return fixture->GetBody(); }
bool FixtureIsSensor(const b2Fixture* fixture) { return fixture->IsSensor(); }
void Refilter(b2Fixture* fixture)
{
    if (!fixture->GetBody()->GetWorld()->IsLocked())
        fixture->Refilter();
}
// A plain cast again: ShapeKind must keep the library's shape numbering.
ShapeKind FixtureShapeKind(const b2Fixture* fixture) { return (ShapeKind)fixture->GetType(); }
// The true radius for a circle, but the skin for polygons and edges.
float FixtureShapeRadius(const b2Fixture* fixture) { return fixture->GetShape()->m_radius; }
float FixtureRestitutionThreshold(const b2Fixture* fixture) { return fixture->GetRestitutionThreshold(); }
int FixtureChildCount(const b2Fixture* fixture) { return fixture->GetShape()->GetChildCount(); }
bool FixtureTestPoint(const b2Fixture* fixture, const Vector2f& p)
{
    return Finite(p) && fixture->TestPoint(ToB2(p));
}
int FixturePolygonVertices(const b2Fixture* fixture, Vector2f* out, int capacity)
{
    if (fixture->GetType() != b2Shape::e_polygon)
        return 0;
    const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(fixture->GetShape());
    for (int i = 0; i < polygon->m_count && i < capacity; ++i)
        out[i] = FromB2(polygon->m_vertices[i]);
    // The full count even when out was shorter; the vertices are in the body's local space. Other
    // shapes give 0.
    return polygon->m_count;
}
void FixtureAABB(const b2Fixture* fixture, int child, Vector2f& lower, Vector2f& upper)
{
    b2AABB box;
    // Computed fresh from the present transform, without the margin the broad phase adds. The
    // child index must be below FixtureChildCount.
    fixture->GetShape()->ComputeAABB(&box, fixture->GetBody()->GetTransform(), child);
    lower = FromB2(box.lowerBound);
    upper = FromB2(box.upperBound);
}

b2Fixture* ContactFixtureA(b2Contact* contact) { return contact->GetFixtureA(); }
b2Fixture* ContactFixtureB(b2Contact* contact) { return contact->GetFixtureB(); }

void ContactWorldManifold(b2Contact* contact, ContactManifold& out)
{
    const b2Manifold* manifold = contact->GetManifold();
    b2WorldManifold world;
    // The manifold is kept in local space; both transforms and both radii are needed to place its
    // points between the two surfaces.
    world.Initialize(manifold, contact->GetFixtureA()->GetBody()->GetTransform(),
                     contact->GetFixtureA()->GetShape()->m_radius, contact->GetFixtureB()->GetBody()->GetTransform(),
                     contact->GetFixtureB()->GetShape()->m_radius);
    out.pointCount = manifold->pointCount;
    out.normal = FromB2(world.normal);
    // Copies both slots regardless, so readers must go by pointCount. A negative separation means
    // overlap.
    for (int i = 0; i < 2; ++i)
    {
        out.points[i] = FromB2(world.points[i]);
        out.separations[i] = world.separations[i];
    }
}

void ContactWorldManifoldAndRelativeVelocity(b2Contact* contact, ContactManifold& out, Vector2f& relativeVelocity)
{
    ContactWorldManifold(contact, out);
    // Measured at the first point only, with each body's spin included.
    const b2Vec2 p = ToB2(out.points[0]);
    const b2Body* a = contact->GetFixtureA()->GetBody();
    const b2Body* b = contact->GetFixtureB()->GetBody();
    const b2Vec2 va = a->GetLinearVelocityFromWorldPoint(p);
    const b2Vec2 vb = b->GetLinearVelocityFromWorldPoint(p);
    // B seen from A: with A at rest and B moving at (-3, 0) the result is (-3, 0). The normal
    // points from A to B, so a negative value along it means they are closing.
    relativeVelocity = Vector2f(vb.x - va.x, vb.y - va.y);
}

int CountTouchingContacts(b2World* world)
{
    int count = 0;
    // The list also holds pairs whose bounding boxes merely overlap, hence the touching test.
    for (b2Contact* contact = world->GetContactList(); contact != nullptr; contact = contact->GetNext())
        count += contact->IsTouching() ? 1 : 0;
    return count;
}

float FirstTouchingContactThreshold(b2World* world)
{
    // First in the library's list order; -1 means that nothing touches.
    for (b2Contact* contact = world->GetContactList(); contact != nullptr; contact = contact->GetNext())
        if (contact->IsTouching())
            return contact->GetRestitutionThreshold();
    return -1.0f;
}
} // namespace Box2DAdapter
