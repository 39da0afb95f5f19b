// Contact reports by actor group over approach, rest and separation, and
// trigger reports per shape pair.
#include "platform/physics/tests/KitFixture.h"

#include <set>

using namespace qphys;

namespace
{
// Keeps the events in the order they came, and of the pairs only the latest.
struct ContactLog : ContactReport
{
    void onContactNotify(const ContactPair& pair, uint32_t e) override
    {
        events.push_back(e);
        last = pair;
        // Copied by value, so the points can be read after the callback whatever becomes of the
        // storage behind pair.points.
        lastPoints.assign(pair.points, pair.points + pair.pointCount);
    }
    std::vector<uint32_t> events;
    ContactPair last;
    std::vector<ContactPoint> lastPoints;
};

// One call adds one entry to each of the three lists. Some tests clear only the statuses, after
// which the indices no longer line up, so they read the last entries instead.
struct TriggerLog : TriggerReport
{
    void onTrigger(Shape& trigger, Shape& other, uint32_t status) override
    {
        statuses.push_back(status);
        triggers.push_back(&trigger);
        others.push_back(&other);
    }
    std::vector<uint32_t> statuses;
    std::vector<Shape*> triggers, others;
};

// The engine's table: group 0 nothing, 1 start and end, 2 start, end and
// every touching fetch.
void InstallGroupFlags(Scene& scene)
{
    const uint32_t t[3] = {0, kContactStartTouch | kContactEndTouch,
                           kContactStartTouch | kContactEndTouch | kContactTouch};
    // A pair gets the flags of both its groups together, and in both orders of the two. An actor
    // of group 2 is therefore reported in full even against one of group 0, while two of group 0
    // stay silent.
    for (uint16_t i = 0; i < 3; ++i)
        for (uint16_t j = 0; j < 3; ++j)
            scene.setActorGroupPairFlags(i, j, t[i] | t[j]);
}

// Without gravity a body stays where a test puts it, also over a step that takes time.
BodyDesc FloatingBody()
{
    BodyDesc body;
    body.flags |= kBodyDisableGravity;
    return body;
}
} // namespace

TEST_F(KitTest, ContactEventsPerFetchFollowTheActorGroups)
{
    InstallGroupFlags(*scene);
    ContactLog log;
    scene->setUserContactReport(&log);
    struct Case
    {
        uint16_t group;
        std::vector<std::vector<uint32_t>> perFetch; // approach, rest, rest, separate
    };
    // The ground keeps its default group, which adds no flags, so the mover's group decides. For
    // group 2 the first touching fetch brings start and touch together in one event, not two.
    const Case cases[] = {
        {0, {{}, {}, {}, {}}},
        {1, {{}, {kContactStartTouch}, {}, {kContactEndTouch}}},
        {2, {{}, {kContactStartTouch | kContactTouch}, {kContactTouch}, {kContactEndTouch}}},
    };
    const BodyDesc body = FloatingBody();
    for (const Case& c : cases)
    {
        Actor* ground = box(at(0, 0, 0), {0.5f, 0.5f, 0.5f});
        Actor* mover = box(at(-3, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
        mover->setGroup(c.group);
        // The half extents add up to 1, so at -0.995 the boxes overlap by 0.005, and at -3 they
        // are 2 apart.
        const float xs[4] = {-3, -0.995f, -0.995f, -3};
        for (int fetch = 0; fetch < 4; ++fetch)
        {
            // Cleared before each fetch, so that an event is charged to the fetch that delivered
            // it.
            log.events.clear();
            mover->setGlobalPose(at(xs[fetch], 0, 0));
            step(0); // collision detection alone: the boxes stay where put
            EXPECT_EQ(log.events, c.perFetch[fetch]) << "group " << c.group << " fetch " << fetch;
        }
        scene->releaseActor(*mover);
        scene->releaseActor(*ground);
    }
}

TEST_F(KitTest, ContactPairCarriesPointsNormalFromActorOneAndForces)
{
    InstallGroupFlags(*scene);
    scene->setGravity({0, -10, 0});
    ContactLog log;
    scene->setUserContactReport(&log);
    // The top of the floor is at y 0, where the underside of the crate starts, so the crate begins
    // at rest and does not drop.
    Actor* floor = box(at(0, -0.5f, 0), {5, 0.5f, 5});
    BodyDesc body;
    body.mass = 2;
    Actor* crate = box(at(0, 0.5f, 0), {0.5f, 0.5f, 0.5f}, &body);
    // Group 2 is the one that reports every touching fetch; with group 1 the last event would be
    // the start.
    crate->setGroup(2);
    step(1.0f / 60, 60);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back(), uint32_t(kContactTouch));
    ASSERT_GT(log.lastPoints.size(), 0u);
    const ContactPair& pair = log.last;
    // Normal from actor 1 towards actor 0, and the force holding the crate up.
    const float sign = pair.actors[0] == crate ? 1.0f : -1.0f;
    EXPECT_TRUE(pair.actors[0] == floor || pair.actors[1] == floor);
    for (const ContactPoint& p : log.lastPoints)
        EXPECT_NEAR(p.normal.y * sign, 1.0f, 1e-3f);
    // The weight is 2 * 10 = 20. The wide tolerance leaves room for the solver's variation from
    // step to step.
    EXPECT_NEAR(pair.sumNormalForce.y * sign, 20.0f, 3.0f);
}

TEST_F(KitTest, TriggerEnterStayLeaveAndTwoTriggersStaySilent)
{
    TriggerLog log;
    scene->setUserTriggerReport(&log);
    Actor* zone = box(at(0, 0, 0), {1, 1, 1});
    // The mask turns on enter, stay and leave in one call; the second part of the test takes two
    // of them away again.
    zone->getShapes()[0]->setFlag(kShapeTriggerMask, true);
    const BodyDesc body = FloatingBody();
    Actor* mover = box(at(-5, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
    // At -1 the mover spans x -1.5 to -0.5 and reaches into the zone, which starts at -1; at -5 it
    // is well clear.
    const float xs[4] = {-5, -1, -1, -5};
    const std::vector<uint32_t> expected[4] = {{}, {kTriggerEnter}, {kTriggerStay}, {kTriggerLeave}};
    for (int fetch = 0; fetch < 4; ++fetch)
    {
        log.statuses.clear();
        mover->setGlobalPose(at(xs[fetch], 0, 0));
        step(0);
        EXPECT_EQ(log.statuses, expected[fetch]) << "fetch " << fetch;
    }
    // The last entries belong to the leave event, which still has to name the zone as the trigger
    // and the mover as the other shape.
    ASSERT_FALSE(log.triggers.empty());
    EXPECT_EQ(log.triggers.back(), zone->getShapes()[0]);
    EXPECT_EQ(log.others.back(), mover->getShapes()[0]);

    // A trigger flag that asks for enter only hears nothing else.
    zone->getShapes()[0]->setFlag(kShapeTriggerOnStay | kShapeTriggerOnLeave, false);
    log.statuses.clear();
    // The mover was left outside at -5, so these three fetches would be enter, stay and leave.
    for (float x : {-1.0f, -1.0f, -5.0f})
    {
        mover->setGlobalPose(at(x, 0, 0));
        step(0);
    }
    EXPECT_EQ(log.statuses, std::vector<uint32_t>{kTriggerEnter});

    // Two triggers never pair.
    mover->getShapes()[0]->setFlag(kShapeTriggerMask, true);
    // Gives the zone back its stay and leave events, so the silence below cannot come from the
    // flags cleared above.
    zone->getShapes()[0]->setFlag(kShapeTriggerMask, true);
    log.statuses.clear();
    mover->setGlobalPose(at(0, 0, 0));
    step(0);
    step(0.02f);
    EXPECT_TRUE(log.statuses.empty());
}

TEST_F(KitTest, TheTriggerReportNamesTheShapeOfABodyThatWasEntered)
{
    TriggerLog log;
    scene->setUserTriggerReport(&log);
    // The description holds pointers into this array, so it has to live until the actor is
    // created.
    BoxShapeDesc shapes[3];
    const BodyDesc body = FloatingBody();
    ActorDesc desc;
    desc.body = &body;
    for (int i = 0; i < 3; ++i)
    {
        shapes[i].dimensions = {0.5f, 0.5f, 0.5f};
        // The zones stand at x 0, 3 and 6 with half extents of 0.5, so the probe, 0.2 to each
        // side, can be in only one at a time.
        shapes[i].localPose.p = {3.0f * (float)i, 0, 0};
        shapes[i].shapeFlags |= kShapeTriggerMask;
        desc.shapes.push_back(&shapes[i]);
    }
    Actor* zones = scene->createActor(desc);
    ASSERT_NE(zones, nullptr);
    Actor* probe = box(at(-10, 0, 0), {0.2f, 0.2f, 0.2f});
    // Out of order on purpose: always naming the first shape, or counting up from it, would fail
    // on the first pass.
    for (int entered : {2, 0, 1})
    {
        SCOPED_TRACE(entered);
        // Leaves the zone of the pass before. The step delivers that leave event, and the lists
        // are cleared only after it, so just the new entry is counted.
        probe->setGlobalPose(at(-10, 0, 0));
        step(0);
        log.triggers.clear();
        log.others.clear();
        probe->setGlobalPose(at(3.0f * (float)entered, 0, 0));
        step(0);
        ASSERT_EQ(log.triggers.size(), 1u);
        EXPECT_EQ(log.triggers[0], zones->getShapes()[entered]);
        EXPECT_EQ(log.others[0], probe->getShapes()[0]);
    }
}

TEST_F(KitTest, AKinematicTriggerPutOverAStaticShapeEntersAtDtZero)
{
    TriggerLog log;
    scene->setUserTriggerReport(&log);
    box(at(0, 0, 0), {1, 1, 1});
    BodyDesc body;
    // Neither side is a dynamic body, a kind of pair that Bullet's default filter groups leave
    // out.
    body.flags |= kBodyKinematic;
    Actor* probe = box(at(10, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
    probe->getShapes()[0]->setFlag(kShapeTriggerMask, true);
    step(0);
    EXPECT_TRUE(log.statuses.empty());
    // Spans x 0 to 1, wholly within the static box from -1 to 1, with no time passing for the body
    // to travel.
    probe->setGlobalPose(at(0.5f, 0, 0));
    step(0);
    EXPECT_EQ(log.statuses, std::vector<uint32_t>{kTriggerEnter});
}

TEST_F(KitTest, AReleasedActorEndsItsPairsWithoutAReport)
{
    InstallGroupFlags(*scene);
    TriggerLog triggers;
    ContactLog contacts;
    scene->setUserTriggerReport(&triggers);
    scene->setUserContactReport(&contacts);
    Actor* zone = box(at(0, 0, 0), {1, 1, 1});
    zone->getShapes()[0]->setFlag(kShapeTriggerMask, true);
    Actor* wall = box(at(5, 0, 0), {0.5f, 0.5f, 0.5f});
    const BodyDesc body = FloatingBody();
    Actor* inZone = box(at(0, 0, 0), {0.25f, 0.25f, 0.25f}, &body);
    // 0.995 from the wall's centre, where the half extents add up to 1, so the two overlap by
    // 0.005.
    Actor* atWall = box(at(4.005f, 0, 0), {0.5f, 0.5f, 0.5f}, &body);
    atWall->setGroup(2);
    step(0);
    // Both pairs must be seen to exist first; otherwise the silence after the release would prove
    // nothing.
    ASSERT_EQ(triggers.statuses, std::vector<uint32_t>{kTriggerEnter});
    ASSERT_EQ(contacts.events, std::vector<uint32_t>{kContactStartTouch | kContactTouch});
    (void)wall;
    // Released between two fetches while still touching, so the next step is where a leave or an
    // end touch would show up.
    scene->releaseActor(*inZone);
    scene->releaseActor(*atWall);
    triggers.statuses.clear();
    contacts.events.clear();
    step(0);
    EXPECT_TRUE(triggers.statuses.empty());
    EXPECT_TRUE(contacts.events.empty());
}

TEST_F(KitTest, GroupFlagsAndIgnoredPairsStopContacts)
{
    InstallGroupFlags(*scene);
    ContactLog log;
    scene->setUserContactReport(&log);
    const BodyDesc body = FloatingBody();
    // The last argument is the shape's group, which decides what collides. The actor's group, set
    // to 2 on the mover below, decides only what is reported.
    Actor* ground = box(at(0, 0, 0), {0.5f, 0.5f, 0.5f}, nullptr, 3);
    Actor* mover = box(at(-0.995f, 0, 0), {0.5f, 0.5f, 0.5f}, &body, 5);
    mover->setGroup(2);
    struct Case
    {
        const char* name;
        bool groupsCollide, ignorePair;
        bool touching;
    };
    // The boxes stay overlapped through all three cases, so each switch has to take effect on a
    // pair already in contact.
    const Case cases[] = {{"colliding", true, false, true},
                          {"group flag off", false, false, false},
                          {"ignored shape pair", true, true, false}};
    for (const Case& c : cases)
    {
        scene->setGroupCollisionFlag(5, 3, c.groupsCollide);
        // Passing 0 clears the ignore flag again, so a case does not depend on the one before.
        scene->setShapePairFlags(*ground->getShapes()[0], *mover->getShapes()[0], c.ignorePair ? uint32_t(kPairIgnore) : 0u);
        log.events.clear();
        step(0);
        // A pair that stops may still send an end touch, so some event having come is not enough:
        // the last one must carry the touch bit.
        EXPECT_EQ(!log.events.empty() && (log.events.back() & kContactTouch), c.touching) << c.name;
    }
}

TEST_F(KitTest, GroupFlagsFilterEachShapeOfABodyOnItsOwn)
{
    InstallGroupFlags(*scene);
    ContactLog log;
    scene->setUserContactReport(&log);
    box(at(0, 0, 0), {0.5f, 0.5f, 0.5f}, nullptr, 3);
    // The body's shape on group 5 touches the ground; its shape on group 0
    // is far away but lets the pair of actors through the broad phase.
    BoxShapeDesc touching, away;
    touching.dimensions = away.dimensions = {0.5f, 0.5f, 0.5f};
    touching.group = 5;
    // Its underside is at y 4.5, far above the ground's top at 0.5, so it can never be the cause
    // of a touch.
    away.localPose.p = {0, 5, 0};
    const BodyDesc body = FloatingBody();
    ActorDesc desc;
    desc.globalPose = at(-0.995f, 0, 0);
    desc.body = &body;
    desc.group = 2;
    desc.shapes = {&touching, &away};
    ASSERT_NE(scene->createActor(desc), nullptr);
    // Starts with the groups kept apart, then lets them collide and parts them again, so both
    // directions of the switch are tried on the same pair.
    for (bool collide : {false, true, false})
    {
        scene->setGroupCollisionFlag(5, 3, collide);
        log.events.clear();
        step(0);
        EXPECT_EQ(!log.events.empty() && (log.events.back() & kContactTouch), collide) << "groups collide " << collide;
    }
}

TEST_F(KitTest, CallbacksMayReleaseActorsAndShapesOfPairsStillToCome)
{
    InstallGroupFlags(*scene);
    // Releases from within a callback the objects that other reports of the same fetch would still
    // name, and counts the calls that name something already gone.
    struct Releaser : ContactReport, TriggerReport
    {
        Scene* scene = nullptr;
        // Holds addresses of actors and shapes only to compare them. They are not followed, so
        // they may stay here after the objects are gone.
        std::set<const void*> released;
        int contacts = 0, triggers = 0, staleCalls = 0;
        void onContactNotify(const ContactPair& pair, uint32_t) override
        {
            ++contacts;
            // Looked up before the pair's own actors are added, or each call would count itself as
            // stale.
            for (Actor* a : pair.actors)
                staleCalls += released.count(a) ? 1 : 0;
            // The pair's own actors and every other crate go.
            for (Actor* a : std::vector<Actor*>(pair.actors, pair.actors + 2))
            {
                released.insert(a);
                scene->releaseActor(*a);
            }
            for (Actor* a : crates)
                if (!released.count(a))
                {
                    released.insert(a);
                    scene->releaseActor(*a);
                }
        }
        void onTrigger(Shape& trigger, Shape& other, uint32_t) override
        {
            ++triggers;
            staleCalls += released.count(&trigger) + released.count(&other);
            // The other shape goes, and every other mover's only shape.
            released.insert(&other);
            // Only the shape goes. The mover stays in the scene as an actor without shapes, which
            // matters for the count at the end.
            other.getActor().releaseShape(other);
            for (Actor* a : movers)
                if (a->getNbShapes() > 0 && !released.count(a->getShapes()[0]))
                {
                    released.insert(a->getShapes()[0]);
                    a->releaseShape(*a->getShapes()[0]);
                }
        }
        std::vector<Actor*> crates, movers;
    } releaser;
    releaser.scene = scene;
    scene->setUserContactReport(&releaser);
    scene->setUserTriggerReport(&releaser);
    const BodyDesc body = FloatingBody();
    // Eight lanes 10 apart in z, each with a crate touching a wall and a mover inside a zone: 16
    // pairs start in the first step.
    for (int i = 0; i < 8; ++i)
    {
        const float z = 10.0f * i;
        box(at(5, 0, z), {0.5f, 0.5f, 0.5f});
        Actor* crate = box(at(4.005f, 0, z), {0.5f, 0.5f, 0.5f}, &body);
        crate->setGroup(2);
        releaser.crates.push_back(crate);
        Actor* zone = box(at(-5, 0, z), {1, 1, 1});
        zone->getShapes()[0]->setFlag(kShapeTriggerMask, true);
        releaser.movers.push_back(box(at(-5, 0, z), {0.25f, 0.25f, 0.25f}, &body));
    }
    step(0);
    // A second step, in which a report left over for a released object would still show up.
    step(0);
    EXPECT_EQ(releaser.contacts, 1) << "the first callback ended every other pair";
    EXPECT_EQ(releaser.triggers, 1);
    EXPECT_EQ(releaser.staleCalls, 0);
    // Of the 32 actors made, the one contact callback releases a wall, its crate and the other 7
    // crates, 9 in all, which leaves 23 = 8 * 3 - 1. The movers still count.
    EXPECT_EQ(scene->getNbActors(), 8u * 3 - 1);
}
