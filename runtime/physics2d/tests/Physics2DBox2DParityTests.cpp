// The engine's 2D physics against Box2D used directly: one scene built from
// game objects, rigidbodies and colliders and the same scene built with the
// library's own calls, stepped with the same gravity, time step and
// iterations, end in the same poses; and the mass data of rigidbodies with
// their colliders is what the engine's mass rules give, worked out by hand.
// (The test is the one place outside the adapter that calls Box2D itself.)
#include "runtime/physics2d/BoxCollider2D.h"
#include "runtime/physics2d/CircleCollider2D.h"
#include "runtime/physics2d/EdgeCollider2D.h"
#include "runtime/physics2d/tests/Physics2DTestFixture.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{
class Physics2DBox2DParityTest : public Physics2DTest
{
public:
    // The table's builders make their objects through the fixture.
    using Physics2DTest::AddBox;
    using Physics2DTest::AddComponent;
    using Physics2DTest::AddGround;
    using Physics2DTest::AddRigidbody;
    using Physics2DTest::NewChild;
    using Physics2DTest::NewObject;
};

const float kPi = 3.14159265358979f;
// The engine's defaults for a rigidbody and a collider without material.
const float kEngineAngularDrag = 0.05f;
const float kEngineFriction = 0.4f;

float AngleOf(const Quaternionf& q) { return 2.0f * std::atan2(q.z, q.w); }

Quaternionf RotationZ(float radians) { return Quaternionf(0.0f, 0.0f, std::sin(radians * 0.5f), std::cos(radians * 0.5f)); }

// One moving body of the scene: where it starts, its shapes and its mass.
struct SceneBody
{
    const char* name;
    Vector2f position;
    float angle;
    Vector2f velocity;
    float mass;
    // Box half sizes (0 for none) and centre; circle radius (0 for none) and centre.
    Vector2f boxHalf;
    Vector2f boxCenter;
    float radius;
    Vector2f circleCenter;
};

std::vector<SceneBody> SceneBodies()
{
    return {
        {"resting box", Vector2f(0.0f, 0.6f), 0.0f, Vector2f(), 1.0f, Vector2f(0.5f, 0.5f), Vector2f(), 0.0f, Vector2f()},
        {"tilted box", Vector2f(0.3f, 2.2f), 0.5f, Vector2f(), 1.0f, Vector2f(0.5f, 0.25f), Vector2f(), 0.0f, Vector2f()},
        {"rolling ball", Vector2f(4.0f, 1.5f), 0.0f, Vector2f(-2.0f, 0.0f), 1.0f, Vector2f(), Vector2f(), 0.5f, Vector2f()},
        {"hammer", Vector2f(-4.0f, 3.0f), 0.2f, Vector2f(1.0f, 0.0f), 2.0f, Vector2f(0.6f, 0.1f), Vector2f(),
         0.3f, Vector2f(0.8f, 0.0f)},
    };
}

// The same scene straight in Box2D: the ground's two edges on a static body,
// each moving body's shapes at one density chosen so that the body's mass
// is the rigidbody's (the engine spreads its mass evenly over the shapes).
struct RawScene
{
    explicit RawScene(const Vector2f& gravity) : world(b2Vec2(gravity.x, gravity.y))
    {
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        const b2Vec2 points[3] = {b2Vec2(-10.0f, 0.0f), b2Vec2(0.0f, 0.0f), b2Vec2(10.0f, 0.0f)};
        for (int i = 0; i < 2; ++i)
        {
            b2EdgeShape edge;
            edge.SetTwoSided(points[i], points[i + 1]);
            b2FixtureDef def;
            def.shape = &edge;
            def.friction = kEngineFriction;
            ground->CreateFixture(&def);
        }
    }

    b2Body* Add(const SceneBody& s)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(s.position.x, s.position.y);
        def.angle = s.angle;
        def.linearVelocity.Set(s.velocity.x, s.velocity.y);
        def.angularDamping = kEngineAngularDrag;
        b2Body* body = world.CreateBody(&def);
        const float area = 4.0f * s.boxHalf.x * s.boxHalf.y + kPi * s.radius * s.radius;
        b2FixtureDef fixture;
        fixture.friction = kEngineFriction;
        fixture.density = s.mass / area;
        b2PolygonShape box;
        if (s.boxHalf.x > 0.0f)
        {
            box.SetAsBox(s.boxHalf.x, s.boxHalf.y, b2Vec2(s.boxCenter.x, s.boxCenter.y), 0.0f);
            fixture.shape = &box;
            body->CreateFixture(&fixture);
        }
        b2CircleShape circle;
        if (s.radius > 0.0f)
        {
            circle.m_radius = s.radius;
            circle.m_p.Set(s.circleCenter.x, s.circleCenter.y);
            fixture.shape = &circle;
            body->CreateFixture(&fixture);
        }
        return body;
    }

    b2World world;
};

TEST_F(Physics2DBox2DParityTest, SteppedSceneMatchesBox2DSteppedDirectly)
{
    const Vector2f gravity(0.0f, -12.0f);
    const float step = 1.0f / 60.0f;
    m_Settings->SetGravity(gravity);
    m_Settings->SetVelocityIterations(6);
    m_Settings->SetPositionIterations(2);
    m_Time->SetFixedDeltaTime(step);
    ASSERT_FLOAT_EQ(m_Time->GetFixedDeltaTime(), step);

    // Each object gets its components while inactive, so that its body and
    // fixtures are made once, in component order, when it is activated: the
    // library then holds the same proxies in the same order as the direct
    // scene, and solves contacts in the same order (a solver that visits
    // two contacts the other way round ends a little elsewhere).
    Qorta::GameObject* ground = NewObject("ground");
    ground->Deactivate(0);
    AddGround(ground, {Vector2f(-10, 0), Vector2f(0, 0), Vector2f(10, 0)});
    ground->Activate();
    RawScene raw(gravity);

    std::vector<Rigidbody2D*> engine;
    std::vector<b2Body*> direct;
    for (const SceneBody& s : SceneBodies())
    {
        Qorta::GameObject* object = NewObject(s.name, s.position.x, s.position.y);
        TransformOf(object)->SetWorldRotation(RotationZ(s.angle));
        object->Deactivate(0);
        Rigidbody2D* rigidbody = AddRigidbody(object);
        rigidbody->SetMass(s.mass);
        if (s.boxHalf.x > 0.0f)
            AddBox(object, Vector2f(2.0f * s.boxHalf.x, 2.0f * s.boxHalf.y))->SetCenter(s.boxCenter);
        if (s.radius > 0.0f)
        {
            CircleCollider2D* circle = AddComponent<CircleCollider2D>(object, kClassCircleCollider2D);
            circle->SetRadius(s.radius);
            circle->SetCenter(s.circleCenter);
        }
        object->Activate();
        rigidbody->SetVelocity(s.velocity);
        engine.push_back(rigidbody);
        direct.push_back(raw.Add(s));
    }

    // Poses compared as the game sees them (the Transforms the steps write)
    // every tenth step for two seconds: falling, landing, toppling, rolling.
    float worstPosition = 0.0f, worstAngle = 0.0f;
    std::string worstBody;
    for (int i = 1; i <= 120; ++i)
    {
        Step();
        raw.world.Step(step, 6, 2);
        if (i % 10 != 0)
            continue;
        for (size_t b = 0; b < engine.size(); ++b)
        {
            Transform* transform = TransformOf(engine[b]->GetGameObjectPtr());
            const Vector3f position = transform->WorldPosition();
            const b2Vec2 expected = direct[b]->GetPosition();
            const float positionError = std::max(std::fabs(position.x - expected.x), std::fabs(position.y - expected.y));
            float angleError = std::fabs(AngleOf(transform->WorldRotation()) - direct[b]->GetAngle());
            angleError = std::min(angleError, std::fabs(angleError - 2.0f * kPi));
            if (positionError > worstPosition || angleError > worstAngle)
                worstBody = SceneBodies()[b].name + std::string(" at step ") + std::to_string(i);
            worstPosition = std::max(worstPosition, positionError);
            worstAngle = std::max(worstAngle, angleError);
        }
    }
    EXPECT_LT(worstPosition, 1e-5f) << worstBody;
    EXPECT_LT(worstAngle, 1e-5f) << worstBody;
    // The scene did move: the balls rolled, the tilted box fell.
    EXPECT_LT(direct[2]->GetPosition().x, 3.0f);
    EXPECT_LT(direct[1]->GetPosition().y, 2.0f);
}

// Mass rules: mass is the rigidbody's; the centre is the shapes' area
// centroid; the inertia about it is the shapes' area inertia scaled by mass
// over area; fixed angle has none; without area it is 1; overrides win.
TEST_F(Physics2DBox2DParityTest, MassAndInertiaFollowTheRulesComputedByHand)
{
    struct Case
    {
        const char* name;
        std::function<Rigidbody2D*(Physics2DBox2DParityTest&)> build;
        float mass;
        Vector2f center;
        float inertia;
        // What GetInertia reads: the override once set, else the inertia.
        float reported = -1.0f;
    };
    const double pi = 3.14159265358979323846;
    // A 1 x 1 box at the origin and a circle of radius 0.5 at (2, 0), mass 4:
    // areas 1 and pi/4; centroid x = (pi/4 * 2) / (1 + pi/4); area inertia
    // about the origin 1/6 + (pi/4 * 0.25 / 2 + pi/4 * 4), moved to the
    // centroid and scaled by 4 / (1 + pi/4).
    const double area = 1.0 + pi / 4.0;
    const double cx = (pi / 4.0 * 2.0) / area;
    const double originInertia = 1.0 / 6.0 + (pi / 4.0 * 0.25 / 2.0 + pi / 4.0 * 4.0);
    const float boxAndBall = float((originInertia - area * cx * cx) * 4.0 / area);

    const std::vector<Case> cases = {
        {"2 x 1 box, mass 3: m (w² + h²) / 12",
         [](Physics2DBox2DParityTest& t) {
             Qorta::GameObject* o = t.NewObject("box", 5.0f, 5.0f);
             Rigidbody2D* r = t.AddRigidbody(o);
             r->SetMass(3.0f);
             t.AddBox(o, Vector2f(2.0f, 1.0f));
             return r;
         },
         3.0f, Vector2f(0.0f, 0.0f), 3.0f * (4.0f + 1.0f) / 12.0f},
        {"circle r 0.5 off centre, mass 2: m r² / 2 about its centre",
         [](Physics2DBox2DParityTest& t) {
             Qorta::GameObject* o = t.NewObject("ball");
             Rigidbody2D* r = t.AddRigidbody(o);
             r->SetMass(2.0f);
             CircleCollider2D* c = t.AddComponent<CircleCollider2D>(o, kClassCircleCollider2D);
             c->SetRadius(0.5f);
             c->SetCenter(Vector2f(1.0f, -1.0f));
             return r;
         },
         2.0f, Vector2f(1.0f, -1.0f), 2.0f * 0.25f / 2.0f},
        {"box and ball, mass 4: parallel axes",
         [](Physics2DBox2DParityTest& t) {
             Qorta::GameObject* o = t.NewObject("pair");
             Rigidbody2D* r = t.AddRigidbody(o);
             r->SetMass(4.0f);
             t.AddBox(o);
             CircleCollider2D* c = t.AddComponent<CircleCollider2D>(o, kClassCircleCollider2D);
             c->SetRadius(0.5f);
             c->SetCenter(Vector2f(2.0f, 0.0f));
             return r;
         },
         4.0f, Vector2f(float(cx), 0.0f), boxAndBall},
        {"box in a child at (0, 2) counts in the body's space",
         [](Physics2DBox2DParityTest& t) {
             Qorta::GameObject* o = t.NewObject("parent", 1.0f, 1.0f);
             Rigidbody2D* r = t.AddRigidbody(o);
             Transform* child = t.NewChild(TransformOf(o), "child");
             child->SetLocalPosition(Vector3f(0.0f, 2.0f, 0.0f));
             t.AddBox(child->GetGameObjectPtr(), Vector2f(1.0f, 2.0f));
             return r;
         },
         1.0f, Vector2f(0.0f, 2.0f), (1.0f + 4.0f) / 12.0f},
        {"scale 3 x 1 makes a 1 x 1 box 3 x 1",
         [](Physics2DBox2DParityTest& t) {
             Qorta::GameObject* o = t.NewObject("wide");
             TransformOf(o)->SetLocalScale(Vector3f(3.0f, 1.0f, 1.0f));
             Rigidbody2D* r = t.AddRigidbody(o);
             r->SetMass(2.0f);
             t.AddBox(o);
             return r;
         },
         2.0f, Vector2f(0.0f, 0.0f), 2.0f * (9.0f + 1.0f) / 12.0f},
        {"a trigger adds nothing",
         [](Physics2DBox2DParityTest& t) {
             Qorta::GameObject* o = t.NewObject("sensed");
             Rigidbody2D* r = t.AddRigidbody(o);
             t.AddBox(o);
             CircleCollider2D* c = t.AddComponent<CircleCollider2D>(o, kClassCircleCollider2D);
             c->SetRadius(2.0f);
             c->SetCenter(Vector2f(3.0f, 0.0f));
             c->SetIsTrigger(true);
             return r;
         },
         1.0f, Vector2f(0.0f, 0.0f), 1.0f / 6.0f},
        {"fixed angle: no inertia",
         [](Physics2DBox2DParityTest& t) {
             Qorta::GameObject* o = t.NewObject("fixed");
             Rigidbody2D* r = t.AddRigidbody(o);
             r->SetFixedAngle(true);
             t.AddBox(o, Vector2f(2.0f, 2.0f));
             return r;
         },
         1.0f, Vector2f(0.0f, 0.0f), 0.0f},
        {"edges only: inertia 1 whatever the override",
         [](Physics2DBox2DParityTest& t) {
             Qorta::GameObject* o = t.NewObject("rail");
             Rigidbody2D* r = t.AddRigidbody(o);
             r->SetMass(5.0f);
             t.AddGround(o, {Vector2f(-1, 0), Vector2f(1, 0)});
             r->SetInertia(7.0f);
             return r;
         },
         5.0f, Vector2f(0.0f, 0.0f), 1.0f, 7.0f},
        {"overrides of inertia and centre",
         [](Physics2DBox2DParityTest& t) {
             Qorta::GameObject* o = t.NewObject("tuned");
             Rigidbody2D* r = t.AddRigidbody(o);
             t.AddBox(o);
             r->SetInertia(7.0f);
             r->SetCenterOfMass(Vector2f(0.25f, 0.5f));
             return r;
         },
         1.0f, Vector2f(0.25f, 0.5f), 7.0f},
        {"an inertia override is clamped to [1e-4, 1e6]",
         [](Physics2DBox2DParityTest& t) {
             Qorta::GameObject* o = t.NewObject("clamped");
             Rigidbody2D* r = t.AddRigidbody(o);
             t.AddBox(o);
             r->SetInertia(-3.0f);
             return r;
         },
         1.0f, Vector2f(0.0f, 0.0f), 1e-4f},
        {"an inertia override above 1e6",
         [](Physics2DBox2DParityTest& t) {
             Qorta::GameObject* o = t.NewObject("heavy");
             Rigidbody2D* r = t.AddRigidbody(o);
             t.AddBox(o);
             r->SetInertia(INFINITY);
             return r;
         },
         1.0f, Vector2f(0.0f, 0.0f), 1e6f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rigidbody2D* rigidbody = c.build(*this);
        b2Body* body = rigidbody->GetBody();
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->GetMass(), c.mass);
        EXPECT_NEAR(body->GetLocalCenter().x, c.center.x, 1e-5f);
        EXPECT_NEAR(body->GetLocalCenter().y, c.center.y, 1e-5f);
        // Box2D keeps the inertia about the body origin.
        const b2Vec2 centre = body->GetLocalCenter();
        const float aboutCentre = body->GetInertia() - body->GetMass() * b2Dot(centre, centre);
        const auto near = [](float value) { return std::max(1e-7f, 1e-4f * value); };
        EXPECT_NEAR(aboutCentre, c.inertia, near(c.inertia));
        const float reported = c.reported >= 0.0f ? c.reported : c.inertia;
        EXPECT_NEAR(rigidbody->GetInertia(), reported, near(reported));
    }
}
} // namespace
