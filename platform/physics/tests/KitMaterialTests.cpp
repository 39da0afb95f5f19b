// Materials combine per contact by their modes (the higher mode wins), seen
// in how high a ball bounces (e^2 h) and how far a box slides (v^2 / 2 mu g).
#include "platform/physics/tests/KitFixture.h"

using namespace qphys;

namespace
{
// A round value of gravity, set on the scene by each test, so that the expected heights and
// distances follow from short formulas.
constexpr float kG = 10;

struct Case
{
    const char* name;
    int floorMode, bodyMode;
    float combined; // of 0.4 on the floor and 0.8 on the body for bounce; 0.2 and 0.8 for friction
};

// The first four rows give both sides the same mode and check the arithmetic. The last two give
// them different modes and check which one wins, once with the stronger mode on the body's side of
// an average and once against a minimum.
const Case kCases[] = {
    {"average", kCombineAverage, kCombineAverage, -1},
    {"minimum", kCombineMin, kCombineMin, -1},
    {"multiply", kCombineMultiply, kCombineMultiply, -1},
    {"maximum", kCombineMax, kCombineMax, -1},
    {"average against maximum: maximum", kCombineAverage, kCombineMax, -1},
    {"multiply against minimum: multiply", kCombineMin, kCombineMultiply, -1},
};

// The expected value, worked out apart from the engine. Callers pass the higher of the two modes.
// For 0.4 and 0.8 it gives 0.6 averaged, 0.4 as minimum, 0.32 multiplied and 0.8 as maximum.
float Combine(float a, float b, int mode)
{
    switch (mode)
    {
    case kCombineMin:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return std::max(a, b);
    default:
        return 0.5f * (a + b);
    }
}
} // namespace

TEST_F(KitTest, RestitutionCombinesByModeInTheBounceHeight)
{
    scene->setGravity({0, -kG, 0});
    for (const Case& c : kCases)
    {
        MaterialDesc floorDesc, ballDesc;
        floorDesc.restitution = 0.4f;
        floorDesc.restitutionCombineMode = c.floorMode;
        ballDesc.restitution = 0.8f;
        ballDesc.restitutionCombineMode = c.bodyMode;
        Material* floorMaterial = scene->createMaterial(floorDesc);
        Material* ballMaterial = scene->createMaterial(ballDesc);
        // The floor's centre is half a metre down and so is its half height, which puts its top at
        // y = 0. The ball's clearance is then its height minus its radius.
        Actor* floor = box(at(0, -0.5f, 0), {5, 0.5f, 5}, nullptr, 0, floorMaterial->getMaterialIndex());
        BodyDesc body;
        body.angularDamping = 0;
        const float h = 2;
        Actor* ball = sphere(at(0, h + 0.5f, 0), 0.5f, &body, ballMaterial->getMaterialIndex());
        // Fall, bounce once, and record the top of the rebound.
        bool bounced = false;
        float top = 0;
        // Three seconds at most. The fall takes about 0.63 s and the highest rebound about 0.51 s
        // to its top, so the limit matters only if the ball never rebounds.
        for (int i = 0; i < 240 * 3; ++i)
        {
            step(1.0f / 240);
            const float vy = ball->getLinearVelocity().y;
            // Nothing but the floor can turn the speed upward, so the first positive value marks
            // the bounce.
            if (!bounced && vy > 0)
                bounced = true;
            if (bounced)
            {
                // The rebound counts only after the bounce, or the starting height would be taken
                // for the top. The loop ends once the ball falls again, before a second bounce.
                top = std::max(top, ball->getGlobalPose().p.y - 0.5f);
                if (vy < 0)
                    break;
            }
        }
        const float e = Combine(0.4f, 0.8f, std::max(c.floorMode, c.bodyMode));
        // With h = 2 the tops expected are 0.72 for the average, 0.32 for the minimum, 0.205 for
        // the product and 1.28 for the maximum.
        EXPECT_NEAR(top, e * e * h, 0.08f * h) << c.name;
        // The actors go before the materials their shapes name by index, and both go in each pass
        // so that the next floor stands alone.
        scene->releaseActor(*ball);
        scene->releaseActor(*floor);
        scene->releaseMaterial(*floorMaterial);
        scene->releaseMaterial(*ballMaterial);
    }
}

TEST_F(KitTest, FrictionCombinesByModeInTheSlideDistance)
{
    scene->setGravity({0, -kG, 0});
    for (const Case& c : kCases)
    {
        MaterialDesc floorDesc, boxDesc;
        floorDesc.dynamicFriction = floorDesc.staticFriction = 0.2f;
        floorDesc.frictionCombineMode = c.floorMode;
        boxDesc.dynamicFriction = boxDesc.staticFriction = 0.8f;
        boxDesc.frictionCombineMode = c.bodyMode;
        Material* floorMaterial = scene->createMaterial(floorDesc);
        Material* boxMaterial = scene->createMaterial(boxDesc);
        Actor* floor = box(at(0, -0.5f, 0), {50, 0.5f, 5}, nullptr, 0, floorMaterial->getMaterialIndex());
        BodyDesc body;
        body.linearDamping = 0;
        Actor* crate = box(at(0, 0.25f, 0), {0.25f, 0.25f, 0.25f}, &body, 0, boxMaterial->getMaterialIndex());
        step(1.0f / 120, 12); // settle
        const float v = 4;
        // The speed is set after the crate has settled, so it presses on the floor with its full
        // weight from the start of the slide.
        crate->setLinearVelocity({v, 0, 0});
        const float start = crate->getGlobalPose().p.x;
        // The slide ends when the speed is spent. The slipperiest row, 0.16, needs 4 / (0.16 x 10)
        // = 2.5 s, well inside the 5 s allowed.
        for (int i = 0; i < 120 * 5 && crate->getLinearVelocity().x > 1e-3f; ++i)
            step(1.0f / 120);
        const float mu = Combine(0.2f, 0.8f, std::max(c.floorMode, c.bodyMode));
        const float expected = v * v / (2 * mu * kG);
        // With v = 4 the distance is 0.8 / mu: 1.6 m averaged, 4 m at the minimum, 5 m multiplied
        // and 1 m at the maximum.
        EXPECT_NEAR(crate->getGlobalPose().p.x - start, expected, 0.1f * expected) << c.name;
        scene->releaseActor(*crate);
        scene->releaseActor(*floor);
        scene->releaseMaterial(*floorMaterial);
        scene->releaseMaterial(*boxMaterial);
    }
}

TEST_F(KitTest, AMaterialChangeReachesALiveContactAtTheNextStep)
{
    scene->setGravity({0, -kG, 0});
    MaterialDesc slippery;
    // Floor and crate share this one material, and the minimum of two equal values is that value,
    // so what the contact feels is the material's own friction.
    slippery.frictionCombineMode = kCombineMin;
    Material* m = scene->createMaterial(slippery);
    box(at(0, -0.5f, 0), {50, 0.5f, 5}, nullptr, 0, m->getMaterialIndex());
    BodyDesc body;
    body.linearDamping = 0;
    Actor* crate = box(at(0, 0.25f, 0), {0.25f, 0.25f, 0.25f}, &body, 0, m->getMaterialIndex());
    step(1.0f / 120, 12);
    crate->setLinearVelocity({2, 0, 0});
    step(1.0f / 120, 12);
    EXPECT_NEAR(crate->getLinearVelocity().x, 2, 0.02f) << "no friction yet";
    m->setDynamicFriction(1.0f);
    step(1.0f / 120, 12);
    // A friction of 1 slows the crate by 10 m/s², so 12 steps of 1/120 s take 1 m/s off and leave
    // about 1. The contact exists already, so the new value has to reach it without a fresh touch.
    EXPECT_LT(crate->getLinearVelocity().x, 1.2f) << "friction reached the touching box";
    EXPECT_FLOAT_EQ(m->getDynamicFriction(), 1.0f);
    m->setStaticFrictionV(0.3f);
    EXPECT_FLOAT_EQ(m->getStaticFrictionV(), 0.3f) << "kept and read back";
}

TEST_F(KitTest, AnAnisotropicFloorBrakesAlongItsDirectionWithTheSecondFriction)
{
    scene->setGravity({0, -kG, 0});
    // Across the direction the floor has 0.2, along it (z) 0.8; the crate's
    // material adds nothing under the maximum mode.
    MaterialDesc floorDesc, crateDesc;
    floorDesc.dynamicFriction = floorDesc.staticFriction = 0.2f;
    floorDesc.dynamicFrictionV = floorDesc.staticFrictionV = 0.8f;
    floorDesc.dirOfAnisotropy = {0, 0, 1};
    floorDesc.flags = kMaterialAnisotropic;
    // The higher mode wins, so the floor's own directional values decide and the crate's mode
    // overrides the floor's.
    crateDesc.frictionCombineMode = kCombineMax;
    Material* floorMaterial = scene->createMaterial(floorDesc);
    Material* crateMaterial = scene->createMaterial(crateDesc);
    box(at(0, -0.5f, 0), {50, 0.5f, 50}, nullptr, 0, floorMaterial->getMaterialIndex());
    struct Case
    {
        Vec3 velocity;
        float mu;
    };
    const float v = 4;
    for (const Case& c : {Case{{v, 0, 0}, 0.2f}, Case{{0, 0, v}, 0.8f}})
    {
        BodyDesc body;
        body.linearDamping = 0;
        Actor* crate = box(at(0, 0.25f, 0), {0.25f, 0.25f, 0.25f}, &body, 0, crateMaterial->getMaterialIndex());
        step(1.0f / 120, 12); // settle
        crate->setLinearVelocity(c.velocity);
        const Vec3 start = crate->getGlobalPose().p;
        // Either component may carry the motion, so both are summed and one loop serves both
        // directions.
        for (int i = 0; i < 120 * 5 && (std::fabs(crate->getLinearVelocity().x) + std::fabs(crate->getLinearVelocity().z)) > 1e-3f; ++i)
            step(1.0f / 120);
        const Vec3 end = crate->getGlobalPose().p;
        // Across the direction the slide is 16 / (2 x 0.2 x 10) = 4 m, along it 16 / (2 x 0.8 x
        // 10) = 1 m.
        const float expected = v * v / (2 * c.mu * kG);
        EXPECT_NEAR(std::hypot(end.x - start.x, end.z - start.z), expected, 0.1f * expected) << "mu " << c.mu;
        scene->releaseActor(*crate);
    }
    // Without the flag the direction does nothing: 0.2 both ways.
    floorMaterial->setFlags(0);
    BodyDesc body;
    body.linearDamping = 0;
    Actor* crate = box(at(0, 0.25f, 0), {0.25f, 0.25f, 0.25f}, &body, 0, crateMaterial->getMaterialIndex());
    step(1.0f / 120, 12);
    crate->setLinearVelocity({0, 0, v});
    const float start = crate->getGlobalPose().p.z;
    for (int i = 0; i < 120 * 5 && crate->getLinearVelocity().z > 1e-3f; ++i)
        step(1.0f / 120);
    // The crate runs along z, where the flag had given 1 m. Now 4 m is expected within 10 %, so
    // the change of flags on the live material has to take effect.
    EXPECT_NEAR(crate->getGlobalPose().p.z - start, v * v / (2 * 0.2f * kG), 0.4f);
}
