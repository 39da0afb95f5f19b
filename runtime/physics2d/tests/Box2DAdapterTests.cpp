// The Box2D adapter on its own world: run-time skin radius and restitution
// threshold, the sensor pass after the solve, two-sided edges, and the
// engine's mass rules.
#include "runtime/physics2d/Box2DAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace Box2DAdapter;

// Keeps begin and end reports in arrival order but not which fixtures they concern, so tests that
// compare events keep to a single pair.
class RecordingSink : public ContactSink
{
public:
    void BeginContact(b2Fixture*, b2Fixture*) override { events.push_back("begin"); }
    void EndContact(b2Fixture*, b2Fixture*) override { events.push_back("end"); }
    void PreSolve(b2Contact*, void*, void*) override { ++preSolves; }
    // Swapping empties the list as it is read, so each check sees only what was reported since the
    // previous one.
    std::vector<std::string> TakeEvents()
    {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }
    std::vector<std::string> events;
    int preSolves = 0;
};

// Reads a body's user data as a MassSettings pointer and returns false for a body without one. The
// settings are read again whenever the mass rules run, so they must outlive the body.
bool ProvideMass(void* userData, MassSettings& out)
{
    if (userData == nullptr)
        return false;
    out = *static_cast<MassSettings*>(userData);
    return true;
}

// Takes half extents and lists the corners counter-clockwise from the lower left. Box(0, 0, 0.5,
// 0.5) is therefore a unit square.
ShapeDesc Box(float cx, float cy, float hx, float hy)
{
    ShapeDesc shape;
    shape.kind = kShapePolygon;
    shape.pointCount = 4;
    shape.points[0] = Vector2f(cx - hx, cy - hy);
    shape.points[1] = Vector2f(cx + hx, cy - hy);
    shape.points[2] = Vector2f(cx + hx, cy + hy);
    shape.points[3] = Vector2f(cx - hx, cy + hy);
    return shape;
}

ShapeDesc Circle(float cx, float cy, float radius)
{
    ShapeDesc shape;
    shape.kind = kShapeCircle;
    shape.center = Vector2f(cx, cy);
    shape.radius = radius;
    return shape;
}

ShapeDesc Edge(Vector2f a, Vector2f b)
{
    ShapeDesc shape;
    shape.kind = kShapeEdge;
    shape.pointCount = 2;
    shape.points[0] = a;
    shape.points[1] = b;
    return shape;
}

class Box2DAdapterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Tuning is pushed without a world because it also exists outside any one world; resetting
        // it here keeps values from one test out of the next.
        PushTuningValues(nullptr, TuningValues());
        SetMassSettingsProvider(ProvideMass);
        m_World = CreateWorld(Vector2f(0.0f, -10.0f), &m_Sink, nullptr);
    }
    void TearDown() override
    {
        // The world goes first, while the provider and tuning it ran with are still in place and
        // m_Sink, which it reports to, is still alive.
        DestroyWorld(m_World);
        SetMassSettingsProvider(nullptr);
        PushTuningValues(nullptr, TuningValues());
    }

    b2Body* Body(BodyKind kind, Vector2f position, void* userData = nullptr)
    {
        BodySettings settings;
        settings.kind = kind;
        settings.position = position;
        settings.userData = userData;
        return CreateBody(m_World, settings);
    }
    b2Fixture* Fixture(b2Body* body, const ShapeDesc& shape, bool sensor = false)
    {
        FixtureSettings settings;
        // A unit box at this density would weigh 1, so a test that expects another mass shows that
        // the mass comes from the settings.
        settings.density = 1.0f;
        settings.isSensor = sensor;
        return CreateFixture(body, settings, shape);
    }
    void Step(int count = 1)
    {
        // At 1/60 second a step, a speed of 60 moves a body one unit per step, which the sensor
        // test relies on. The 8 and 3 are the velocity and position iterations.
        for (int i = 0; i < count; ++i)
            Box2DAdapter::Step(m_World, 1.0f / 60.0f, 8, 3);
    }

    RecordingSink m_Sink;
    b2World* m_World = nullptr;
};

// The radius is fixed when a shape is built. The first box is checked after the second push and
// must still have 0.05, while the circle keeps its own 0.5 because its radius is its real size.
TEST_F(Box2DAdapterTest, SkinRadiusGoesOnPolygonsAndEdgesBuiltAfterItIsSet)
{
    b2Body* body = Body(kBodyStatic, Vector2f());
    TuningValues tuning;
    tuning.skinRadius = 0.05f;
    PushTuningValues(m_World, tuning);
    b2Fixture* early = Fixture(body, Box(0, 0, 1, 1));
    tuning.skinRadius = 0.02f;
    PushTuningValues(m_World, tuning);
    b2Fixture* late = Fixture(body, Box(5, 0, 1, 1));
    b2Fixture* edge = Fixture(body, Edge(Vector2f(0, 5), Vector2f(1, 5)));
    b2Fixture* circle = Fixture(body, Circle(9, 0, 0.5f));

    EXPECT_FLOAT_EQ(FixtureShapeRadius(early), 0.05f);
    EXPECT_FLOAT_EQ(FixtureShapeRadius(late), 0.02f);
    EXPECT_FLOAT_EQ(FixtureShapeRadius(edge), 0.02f);
    EXPECT_FLOAT_EQ(FixtureShapeRadius(circle), 0.5f);
}

TEST_F(Box2DAdapterTest, RestitutionThresholdReachesFixturesAndTouchingContacts)
{
    Fixture(Body(kBodyStatic, Vector2f()), Box(0, 0, 5, 0.5f));
    // The lower side of this box is at 0.99 - 0.5 = 0.49 and the ground's top is at 0.5, so they
    // overlap by 0.01 and touch from the start.
    b2Fixture* box = Fixture(Body(kBodyDynamic, Vector2f(0, 0.99f)), Box(0, 0, 0.5f, 0.5f));
    Step(2);
    // Exactly one touching contact makes the "first" one below unambiguous; with none there would
    // be no threshold to read, so the test stops here.
    ASSERT_EQ(CountTouchingContacts(m_World), 1);
    EXPECT_FLOAT_EQ(FirstTouchingContactThreshold(m_World), 1.0f);

    TuningValues tuning;
    tuning.velocityThreshold = 3.5f;
    PushTuningValues(m_World, tuning);
    // The push has to reach a fixture and a contact that already exist, with no step in between.
    EXPECT_FLOAT_EQ(FixtureRestitutionThreshold(box), 3.5f);
    EXPECT_FLOAT_EQ(FirstTouchingContactThreshold(m_World), 3.5f);
    b2Fixture* later = Fixture(Body(kBodyStatic, Vector2f(20, 0)), Box(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(FixtureRestitutionThreshold(later), 3.5f);
}

// Sensor pairs follow the positions the step reached: entering is reported
// in the step it happens, a touch that ends within a step begins and ends
// there, and nothing is reported twice.
TEST_F(Box2DAdapterTest, SensorPairsFollowThePositionsAfterTheSolve)
{
    // Without gravity the mover travels along x only, so its position after each step is easy to
    // work out.
    SetGravity(m_World, Vector2f(0.0f, 0.0f));
    b2Fixture* sensor = Fixture(Body(kBodyStatic, Vector2f()), Box(0, 0, 1, 1), true);
    // The circle's leading side starts at -1.6 + 0.5 = -1.1, which is 0.1 short of the sensor's
    // side at -1.
    b2Body* mover = Body(kBodyDynamic, Vector2f(-1.6f, 0));
    Fixture(mover, Circle(0, 0, 0.5f));

    // Fat boxes overlap before the shapes do: no report until they touch.
    SetLinearVelocity(mover, Vector2f(6.0f, 0.0f)); // 0.1 a step
    Step(0);
    std::vector<std::string> seen;
    int enterStep = -1;
    // One step brings the leading side to about -1.0, right on the border, so rounding may delay
    // the touch by a step; the loop allows up to three.
    for (int i = 0; i < 3 && enterStep < 0; ++i)
    {
        Step();
        const float x = GetPosition(mover).x;
        seen = m_Sink.TakeEvents();
        if (!seen.empty())
        {
            enterStep = i;
            EXPECT_EQ(seen, std::vector<std::string>{"begin"});
            // x + 0.5 is the leading side. Reported on time, it is near -1.0 or -0.9, well under
            // the limit of -0.8; the check after it rejects a report made before the shapes met.
            EXPECT_LT(x + 0.5f, -1.0f + 0.2f) << "reported in the step that reached the sensor";
            EXPECT_GT(x + 0.5f, -1.0f - 1e-3f);
        }
    }
    ASSERT_GE(enterStep, 0);

    Step(5);
    EXPECT_TRUE(m_Sink.TakeEvents().empty()) << "staying inside reports nothing more";

    // Out within one step from inside: one end, once.
    SetTransform(mover, Vector2f(0.9f, 0.0f), 0.0f);
    // The centre goes from 0.9 to 1.9 in one step, which leaves the circle's trailing side at 1.4,
    // clear of the sensor's side at 1.
    SetLinearVelocity(mover, Vector2f(60.0f, 0.0f));
    Step();
    EXPECT_EQ(m_Sink.TakeEvents(), std::vector<std::string>{"end"});
    Step(2);
    EXPECT_TRUE(m_Sink.TakeEvents().empty());

    // Overlapping at the start of a step and out by its end: the library's
    // begin and the pass's end come together.
    SetTransform(mover, Vector2f(1.45f, 0.0f), 0.0f);
    // The trailing side starts at 0.95, inside by 0.05, and finishes at 1.95, so the pair touches
    // only at the start of the step.
    SetLinearVelocity(mover, Vector2f(60.0f, 0.0f));
    Step();
    EXPECT_EQ(m_Sink.TakeEvents(), (std::vector<std::string>{"begin", "end"}));

    // At rest in the middle of the sensor, so the begin comes without an end and the pair is still
    // touching when the fixture goes.
    SetTransform(mover, Vector2f(0.0f, 0.0f), 0.0f);
    SetLinearVelocity(mover, Vector2f(0.0f, 0.0f));
    Step();
    EXPECT_EQ(m_Sink.TakeEvents(), std::vector<std::string>{"begin"});

    // A sensor fixture that goes while a pair touches it ends that pair.
    DestroyFixture(sensor);
    // The end is reported by the destroy call itself, since no step has run yet; the step after it
    // must not repeat it.
    EXPECT_EQ(m_Sink.TakeEvents(), std::vector<std::string>{"end"});
    Step();
    EXPECT_TRUE(m_Sink.TakeEvents().empty());
}

TEST_F(Box2DAdapterTest, EdgesStopBodiesFromBothSides)
{
    Fixture(Body(kBodyStatic, Vector2f()), Edge(Vector2f(-5, 0), Vector2f(5, 0)));
    struct Case
    {
        const char* name;
        float startY;
        Vector2f gravity;
    };
    // Gravity pulls toward the edge in both cases, so an edge that was solid on one side only
    // would let one of the balls through.
    const Case cases[] = {{"from above", 2.0f, Vector2f(0, -10)}, {"from below", -2.0f, Vector2f(0, 10)}};
    for (const Case& c : cases)
    {
        SetGravity(m_World, c.gravity);
        b2Body* ball = Body(kBodyDynamic, Vector2f(0, c.startY));
        Fixture(ball, Circle(0, 0, 0.5f));
        // Two seconds of simulation. Falling 1.5 units at 10 units per second squared takes about
        // 0.55 seconds, which leaves time to settle.
        Step(120);
        const float y = GetPosition(ball).y;
        EXPECT_NEAR(std::fabs(y), 0.5f, 0.05f) << c.name;
        // The height check ignores the sign, so a ball resting on the wrong side would pass it.
        // The product is positive only if the ball stayed where it started: -0.5 * -2 = 1.
        EXPECT_GT(y * c.startY, 0.0f) << c.name << ": stays on its side";
        // The ball must go before the next case, which reverses gravity and drops a new one in the
        // same world.
        DestroyBody(m_World, ball);
    }
}

TEST_F(Box2DAdapterTest, MassFollowsTheEngineRules)
{
    struct Case
    {
        const char* name;
        MassSettings settings;
        bool fixedRotation;
        std::vector<std::pair<ShapeDesc, bool>> shapes; // shape, trigger
        float mass;
        Vector2f center;
        float inertia;
    };
    MassSettings two;
    two.mass = 2.0f;
    MassSettings overridden = two;
    overridden.inertiaOverridden = true;
    overridden.inertia = 5.0f;
    overridden.centerOverridden = true;
    overridden.center = Vector2f(0.25f, -0.5f);
    // A box's inertia about its own centre is m(w² + h²)/12, here about 0.333.
    const float boxInertia = 2.0f * (1.0f + 1.0f) / 12.0f; // unit box, mass 2
    // With no solid shape the result is the stored mass, a centre at the origin and inertia 1,
    // even with overrides set. The box at x = 100 shows that inertia is taken about the centre of
    // mass: about the body's origin it would be 0.333 + 2 * 100² = 20000.333.
    const std::vector<Case> cases = {
        {"edges only", two, false, {{Edge(Vector2f(-1, 0), Vector2f(1, 0)), false}}, 2.0f, Vector2f(0, 0), 1.0f},
        {"edges only ignore overrides", overridden, false, {{Edge(Vector2f(0, 0), Vector2f(2, 0)), false}}, 2.0f,
         Vector2f(0, 0), 1.0f},
        {"trigger adds nothing", two, false, {{Box(0, 0, 0.5f, 0.5f), false}, {Circle(3, 0, 1), true}}, 2.0f,
         Vector2f(0, 0), boxInertia},
        {"fixed angle", two, true, {{Box(1, 0, 0.5f, 0.5f), false}}, 2.0f, Vector2f(1, 0), 0.0f},
        {"overrides", overridden, false, {{Box(0, 0, 0.5f, 0.5f), false}}, 2.0f, Vector2f(0.25f, -0.5f), 5.0f},
        {"box far from the origin", two, false, {{Box(100, 0, 0.5f, 0.5f), false}}, 2.0f, Vector2f(100, 0),
         boxInertia},
        {"no fixtures", two, false, {}, 2.0f, Vector2f(0, 0), 1.0f},
    };
    for (const Case& c : cases)
    {
        // The body keeps a pointer to this copy, so it has to stay in scope until the body is
        // destroyed at the end of the pass.
        MassSettings settings = c.settings;
        b2Body* body = Body(kBodyDynamic, Vector2f(), &settings);
        // Set before the fixtures are added, so the rules that run for each of them already see a
        // body that can't rotate.
        if (c.fixedRotation)
            SetFixedRotation(body, true);
        for (const auto& shape : c.shapes)
            Fixture(body, shape.first, shape.second);
        EXPECT_FLOAT_EQ(GetMass(body), c.mass) << c.name;
        EXPECT_NEAR(GetLocalCenter(body).x, c.center.x, 1e-4f) << c.name;
        EXPECT_NEAR(GetLocalCenter(body).y, c.center.y, 1e-4f) << c.name;
        const float inertia = GetInertia(body);
        // Zero has to be exact, because it is how Box2D marks a body that doesn't rotate; other
        // values may be off by 2 percent.
        if (c.inertia == 0.0f)
            EXPECT_EQ(inertia, 0.0f) << c.name;
        else
        {
            EXPECT_GT(inertia, 0.0f) << c.name;
            EXPECT_NEAR(inertia, c.inertia, c.inertia * 0.02f) << c.name;
        }
        DestroyBody(m_World, body);
    }
}

// Removing the last solid fixture and changing the type run the rules again.
TEST_F(Box2DAdapterTest, MassRulesRunAfterEveryMassChangingCall)
{
    MassSettings settings;
    settings.mass = 3.0f;
    b2Body* body = Body(kBodyDynamic, Vector2f(), &settings);
    b2Fixture* box = Fixture(body, Box(2, 0, 0.5f, 0.5f));
    EXPECT_NEAR(GetLocalCenter(body).x, 2.0f, 1e-5f);
    // The centre was at 2 because of this box. Without it the body keeps its mass of 3 and falls
    // back to inertia 1.
    DestroyFixture(box);
    EXPECT_FLOAT_EQ(GetMass(body), 3.0f);
    EXPECT_FLOAT_EQ(GetInertia(body), 1.0f);
    SetBodyKind(body, kBodyKinematic);
    EXPECT_EQ(GetMass(body), 0.0f);
    // Box2D cleared the mass for the kinematic body, so the 3 must come from the settings again
    // and not from the body.
    SetBodyKind(body, kBodyDynamic);
    EXPECT_FLOAT_EQ(GetMass(body), 3.0f);
}

// A call with one bad value is dropped whole, not in part: the velocity stays (0, 0) although its
// y of 1 was valid, and the infinite angle also discards the valid position given with it.
TEST_F(Box2DAdapterTest, UncheckedValuesNeverReachTheLibrary)
{
    b2Body* body = Body(kBodyDynamic, Vector2f(1, 2));
    const float nan = std::nanf("");
    SetTransform(body, Vector2f(nan, 0), 0);
    SetTransform(body, Vector2f(0, 0), INFINITY);
    SetLinearVelocity(body, Vector2f(nan, 1));
    EXPECT_EQ(GetPosition(body), Vector2f(1, 2));
    EXPECT_EQ(GetLinearVelocity(body), Vector2f(0, 0));
    EXPECT_EQ(CreateFixture(body, FixtureSettings(), Circle(0, 0, nan)), nullptr);
    EXPECT_EQ(CreateFixture(body, FixtureSettings(), Circle(0, 0, 0)), nullptr);
    ShapeDesc polygon = Box(0, 0, 1, 1);
    // Two points enclose no area, so they can't form a polygon, even though the four corners are
    // still in the array.
    polygon.pointCount = 2;
    EXPECT_EQ(CreateFixture(body, FixtureSettings(), polygon), nullptr);
    // Gravity is on and the body is dynamic, so a step that ran would move it; the unchanged
    // position shows that both time steps were refused.
    Box2DAdapter::Step(m_World, nan, 8, 3);
    Box2DAdapter::Step(m_World, -1.0f, 8, 3);
    EXPECT_EQ(GetPosition(body), Vector2f(1, 2));
}
} // namespace
