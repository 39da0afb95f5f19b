// Start positions and directions on the emission shapes, and their reach in
// the closed-form bounds.
#include "runtime/particles/ParticleSimulation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Large enough for the checks that wait for an extreme, such as a direction wider than 20 degrees;
// far fewer draws could miss it by chance.
constexpr size_t kCount = 200;

// kCount particles started at the identity emitter with speed 3 along +z,
// then placed by the shape.
ParticleBuffer PlaceOnShape(ShapeModule& shape, const Vector3f& scale = Vector3f(1, 1, 1), bool axes = false)
{
    ParticleBuffer buffer;
    if (axes)
        buffer.EnableAxisOfRotation();
    buffer.Resize(kCount);
    for (size_t i = 0; i < kCount; ++i)
    {
        buffer.position[i] = Vector3f(0, 0, 0);
        buffer.velocity[i] = Vector3f(0, 0, 3);
    }
    ParticleSystemMainSettings settings;
    ParticleSystemRunState state;
    state.emitterScale = scale;
    // The same seed on each call keeps the draws repeatable, so two placements differ only through
    // the shape's settings and the arguments.
    shape.random.Seed(99);
    shape.Start(settings, state, buffer, Matrix4x4f::Identity(), 0, 0.0f);
    return buffer;
}

// Divides z by the length and turns the arc cosine from radians to degrees: (0, 0, 3) gives 0, (3,
// 0, 0) gives 90. The vector must not be zero, as 0 / 0 is NaN.
float DegreesFromZ(const Vector3f& v) { return std::acos(v.z / Magnitude(v)) * 57.29578f; }
} // namespace

TEST(ShapeTests, ConePlacesOnTheDiscAndAimsInsideTheAngle)
{
    ShapeModule cone; // the defaults: cone of radius 1 and 25 degrees
    const ParticleBuffer b = PlaceOnShape(cone);
    float widest = 0.0f;
    for (size_t i = 0; i < kCount; ++i)
    {
        EXPECT_EQ(b.position[i].z, 0.0f);
        EXPECT_LE(Magnitude(b.position[i]), 1.0f + 1e-5f);
        EXPECT_NEAR(Magnitude(b.velocity[i]), 3.0f, 1e-4f);
        widest = std::max(widest, DegreesFromZ(b.velocity[i]));
    }
    // The upper limit alone would also pass if every direction stayed on the axis; the lower one
    // asks for directions near the rim.
    EXPECT_LE(widest, 25.0f + 1e-3f);
    EXPECT_GT(widest, 20.0f);

    cone.angle = 0.0f;
    const ParticleBuffer straight = PlaceOnShape(cone);
    // Compared exactly, since angle 0 must leave the start velocity unbent; == also takes a -0 in
    // x or y.
    for (size_t i = 0; i < kCount; ++i)
        EXPECT_EQ(straight.velocity[i].x == 0.0f && straight.velocity[i].y == 0.0f && straight.velocity[i].z == 3.0f, true);

    cone.angle = 90.0f;
    const ParticleBuffer flat = PlaceOnShape(cone);
    for (size_t i = 0; i < kCount; ++i)
        EXPECT_NEAR(flat.velocity[i].z, 0.0f, 1e-3f); // cos(pi / 2) in floats is -4.371139e-8

    // A random direction stays inside the cone.
    cone.angle = 25.0f;
    cone.randomDirection = true;
    const ParticleBuffer spread = PlaceOnShape(cone);
    for (size_t i = 0; i < kCount; ++i)
        EXPECT_LE(DegreesFromZ(spread.velocity[i]), 25.0f + 1e-3f);
}

TEST(ShapeTests, SpheresHemispheresAndBoxes)
{
    struct Case
    {
        int type;
        bool randomDirection;
        bool upperHalf, onSurface;
    };
    const Case cases[] = { { ShapeModule::kSphere, false, false, false },
                           { ShapeModule::kSphereShell, false, false, true },
                           { ShapeModule::kHemisphere, false, true, false },
                           { ShapeModule::kHemisphereShell, false, true, true } };
    for (const Case& test : cases)
    {
        ShapeModule shape;
        shape.type = test.type;
        shape.radius = 2.0f;
        const ParticleBuffer b = PlaceOnShape(shape);
        bool anyBelow = false, anyInside = false;
        for (size_t i = 0; i < kCount; ++i)
        {
            const float r = Magnitude(b.position[i]);
            EXPECT_LE(r, 2.0f + 1e-4f);
            // Shells place at radius 2, so a radius below 1.9 shows a particle from the volume,
            // with 0.1 kept clear for rounding.
            anyInside |= r < 1.9f;
            anyBelow |= b.position[i].z < 0.0f;
            // Outwards from the centre, at the initial module's speed.
            const Vector3f out = b.position[i] / r * 3.0f;
            EXPECT_NEAR(b.velocity[i].x, out.x, 1e-3f);
            EXPECT_NEAR(b.velocity[i].z, out.z, 1e-3f);
        }
        // The flags are checked in both directions: a full sphere must give at least one particle
        // below z = 0, a hemisphere none.
        EXPECT_EQ(anyBelow, !test.upperHalf) << test.type;
        EXPECT_EQ(anyInside, !test.onSurface) << test.type;
    }

    // A flat box places in its plane and aims along +z; with a random
    // direction it aims over the whole sphere.
    ShapeModule box;
    box.type = ShapeModule::kBox;
    // The sizes are full widths: boxX of 2 reaches from -1 to 1, and boxY of 0 pins y to exactly
    // 0.
    box.boxX = 2.0f, box.boxY = 0.0f, box.boxZ = 2.0f;
    const ParticleBuffer flat = PlaceOnShape(box);
    for (size_t i = 0; i < kCount; ++i)
    {
        EXPECT_EQ(flat.position[i].y, 0.0f);
        EXPECT_LE(std::fabs(flat.position[i].x), 1.0f);
        EXPECT_EQ(flat.velocity[i].z, 3.0f);
    }
    box.randomDirection = true;
    const ParticleBuffer spread = PlaceOnShape(box);
    bool backwards = false;
    // Below -1 at speed 3 means more than about 109 degrees from +z. Directions spread evenly over
    // the sphere land there one time in three, so 200 draws find some.
    for (size_t i = 0; i < kCount; ++i)
        backwards |= spread.velocity[i].z < -1.0f;
    EXPECT_TRUE(backwards);
}

TEST(ShapeTests, ScaleStretchesPositionsNotSpeedsAndAxesFallBack)
{
    ShapeModule shell;
    shell.type = ShapeModule::kSphereShell;
    const ParticleBuffer b = PlaceOnShape(shell, Vector3f(2, 1, 1));
    float widest = 0.0f;
    for (size_t i = 0; i < kCount; ++i)
    {
        // With radius 1 an unscaled x ends at 1, so a value above 1.5 can only come from the scale
        // of 2.
        widest = std::max(widest, std::fabs(b.position[i].x));
        EXPECT_LE(std::fabs(b.position[i].y), 1.0f + 1e-5f);
        EXPECT_NEAR(Magnitude(b.velocity[i]), 3.0f, 1e-4f);
    }
    EXPECT_GT(widest, 1.5f);

    // A box aims along +z: the axis comes from the offset, and at the
    // centre it is (0, 1, 0).
    ShapeModule box;
    box.type = ShapeModule::kBox;
    const ParticleBuffer placed = PlaceOnShape(box, Vector3f(1, 1, 1), true);
    for (size_t i = 0; i < kCount; ++i)
    {
        // The cross product of +z with (x, y, z) is (-y, x, 0). An offset of (0.3, 0.4) gives
        // (-0.4, 0.3, 0) and, at unit length, (-0.8, 0.6, 0). Offsets within 0.1 of the z axis
        // take the fallback, as the squared length is then at most 0.01.
        Vector3f a = Cross(Vector3f(0, 0, 1), placed.position[i]);
        if (SqrMagnitude(a) <= 0.01f)
            a = Vector3f(0, 1, 0);
        a = a / Magnitude(a);
        EXPECT_NEAR(placed.axisOfRotation[i].x, a.x, 1e-5f);
        EXPECT_NEAR(placed.axisOfRotation[i].y, a.y, 1e-5f);
    }
    // A box without size places every particle at the centre, where the cross product is zero and
    // only the fallback can give an axis.
    box.boxX = box.boxY = box.boxZ = 0.0f;
    const ParticleBuffer centre = PlaceOnShape(box, Vector3f(1, 1, 1), true);
    EXPECT_EQ(centre.axisOfRotation[0].y, 1.0f);
}

TEST(ShapeTests, StoredShapesAreKeptInRange)
{
    ShapeModule shape;
    shape.angle = -10.0f;
    shape.radius = 0.0f;
    shape.boxY = -1.0f;
    shape.type = 12;
    shape.CheckConsistency();
    EXPECT_EQ(shape.angle, 0.0f);
    EXPECT_EQ(shape.radius, 0.01f);
    EXPECT_EQ(shape.boxY, 0.0f);
    EXPECT_EQ(shape.type, 9);
    // The angle is held at both ends, so the upper one needs a second pass: -10 went to 0, 120
    // goes to 90.
    shape.angle = 120.0f;
    shape.CheckConsistency();
    EXPECT_EQ(shape.angle, 90.0f);
}

TEST(ShapeTests, ProceduralBoundsTakeTheShapeAndTheFlight)
{
    struct Case
    {
        int type;
        bool randomDirection;
        // Worked from the half box (1, 2, 3) and the longest flight of 3: along +z the top goes
        // from 3 to 6, while the bottom stays at -3 and is not lifted by the shortest flight. With
        // random directions each side moves out by 3, x from 1 to 4.
        Vector3f lo, hi;
    };
    // Radius 1, box (2, 4, 6), flights of 1 to 3.
    const Case cases[] = {
        { ShapeModule::kSphere, false, Vector3f(-4, -4, -4), Vector3f(4, 4, 4) },
        { ShapeModule::kHemisphere, false, Vector3f(-4, -4, 0), Vector3f(4, 4, 4) },
        { ShapeModule::kBox, false, Vector3f(-1, -2, -3), Vector3f(1, 2, 6) },
        { ShapeModule::kBox, true, Vector3f(-4, -5, -6), Vector3f(4, 5, 6) },
    };
    for (const Case& test : cases)
    {
        ShapeModule shape;
        shape.type = test.type;
        shape.randomDirection = test.randomDirection;
        shape.boxX = 2.0f, shape.boxY = 4.0f, shape.boxZ = 6.0f;
        Vector3f lo(0, 0, 0), hi(0, 0, 0);
        shape.CalculateProceduralBounds(lo, hi, Vector3f(1, 1, 1), 1.0f, 3.0f);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_FLOAT_EQ(lo[c], test.lo[c]) << test.type << " " << c;
            EXPECT_FLOAT_EQ(hi[c], test.hi[c]) << test.type << " " << c;
        }
    }
}
