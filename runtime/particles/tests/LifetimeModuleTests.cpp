// The modules that act over the particles' lifetime or by their speed:
// velocity, force, the velocity limit, rotation, size and colour.
#include "runtime/core/math/Quaternionf.h"
#include "runtime/particles/ParticleSimulation.h"
#include "runtime/particles/modules/ModuleEvaluation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
// n particles at rest at the origin, halfway through a life of 2 s, with
// seeds 1, 2, ...
ParticleSimulation MakeParticles(size_t n)
{
    // Resize also makes the arrays that are not filled below. The rotation test relies on rotation
    // being 0 after it.
    ParticleSimulation sim;
    sim.buffer.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        sim.buffer.position[i] = Vector3f(0.0f, 0.0f, 0.0f);
        sim.buffer.velocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        // lifetime is the life still left and counts down, so 1 of 2 seconds gives a normalized
        // age of 0.5, the age at which the colour tests sample their gradients.
        sim.buffer.lifetime[i] = 1.0f;
        sim.buffer.startLifetime[i] = 2.0f;
        sim.buffer.size[i] = 1.0f;
        sim.buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
        // Distinct seeds make random curves pick differently from particle to particle, while a
        // second call with the same n gives the same seeds. Tests that compare two simulations
        // depend on both.
        sim.buffer.randomSeed[i] = uint32_t(i + 1);
    }
    return sim;
}

// In the constant state the scalar itself is the value; the keys of the curve stay as they were.
void SetConstant(MinMaxCurve& curve, float value)
{
    curve.SetState(kMinMaxConstant);
    curve.SetScalar(value);
}

// Random between the constants lo and hi (as stored: flat curves of those values).
void SetRandomConstants(MinMaxCurve& curve, float lo, float hi)
{
    // Rewrites the values of the keys already there and adds none, so both curves must come with
    // at least one key for lo and hi to take effect.
    for (auto& key : curve.GetMinCurve().GetKeys())
        key.value = lo;
    for (auto& key : curve.GetMaxCurve().GetKeys())
        key.value = hi;
    // With a scalar of 1 the results stay in the range lo to hi, unscaled.
    curve.SetScalar(1.0f);
    curve.SetState(kMinMaxRandomBetweenConstants);
}

// A straight curve from a at 0 to b at 1.
void SetLine(MinMaxCurve& curve, float a, float b)
{
    // The single-curve state reads the max curve, so the min curve is left alone. Its previous
    // keys have to go first, or they would bend the line.
    AnimationCurve& c = curve.GetMaxCurve();
    c.GetKeys().clear();
    // The keys are one unit of time apart, so b - a is the slope between them. With that same
    // slope as tangent at both ends the cubic becomes a straight line: from 0 to 1 it gives 0.5 at
    // 0.5.
    c.AddKey(Keyframe(0.0f, a, b - a, b - a));
    c.AddKey(Keyframe(1.0f, b, b - a, b - a));
    curve.SetScalar(1.0f);
    curve.SetState(kMinMaxCurve);
}

// Alpha is 1 at both ends, so tinting with this gradient changes the grey level and leaves the
// particle's alpha as it was.
void SetBlackToWhite(Gradient& g)
{
    const GradientColorKey colors[2] = { { ColorRGBAf(0, 0, 0, 1), 0.0f }, { ColorRGBAf(1, 1, 1, 1), 1.0f } };
    const GradientAlphaKey alphas[2] = { { 1.0f, 0.0f }, { 1.0f, 1.0f } };
    g.SetKeys(colors, 2, alphas, 2);
}

// The emitter turned 90 degrees about y: its local x points along world -z.
Matrix4x4f TurnedEmitter()
{
    // h is both the sine and the cosine of 45 degrees, half the turn, as a unit quaternion needs.
    // The translation is there to expose a velocity converted as if it were a point: (1, 0, 0)
    // would give (3, 4, 4) instead of (0, 0, -1).
    const float h = std::sqrt(0.5f);
    return Matrix4x4f::FromRotationTranslation(Vector3f(3, 4, 5), Quaternionf(0.0f, h, 0.0f, h));
}

// Compares by absolute difference on each axis, which absorbs the rounding of the turned matrix. A
// mismatch does not stop the test, so the remaining axes and cases still report.
void ExpectVector(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

// Checks the helpers that the modules build on: the mapping of age and of speed to a curve time in
// 0 to 1, and the choice of evaluation loop from the states of the curves.
TEST(LifetimeModuleTests, CurveTimesAndLoopSelection)
{
    // The start life comes first and the life left second: with 2 of 2 left the age is 0, with 0
    // left it is 1.
    EXPECT_EQ(NormalizedAge(2.0f, 2.0f), 0.0f);
    EXPECT_EQ(NormalizedAge(2.0f, 0.0f), 1.0f);
    // Speed maps linearly over the range and is clamped at its ends: over (2, 4) a speed of 3
    // gives (3 - 2) / (4 - 2) = 0.5, while 1 stays at 0 and 9 at 1.
    const SpeedTime speed(Vector2f(2.0f, 4.0f));
    EXPECT_EQ(speed(Vector3f(1, 0, 0)), 0.0f);
    EXPECT_FLOAT_EQ(speed(Vector3f(0, 3, 0)), 0.5f);
    EXPECT_EQ(speed(Vector3f(0, 0, 9)), 1.0f);
    EXPECT_FLOAT_EQ(SpeedTime(Vector2f(0.0f, 1.0f))(Vector3f(0.3f, 0, 0)), 0.3f);

    MinMaxCurve constant, line, random;
    SetConstant(constant, 1.0f);
    SetLine(line, 0.0f, 1.0f);
    SetRandomConstants(random, 1.0f, 3.0f);
    EXPECT_EQ(SelectCurveForm(constant), CurveForm::kConstant);
    EXPECT_EQ(SelectCurveForm(line), CurveForm::kMax);
    EXPECT_EQ(SelectCurveForm(random), CurveForm::kRandom);
    // Three axes are evaluated in one loop and so share one form. Axes that agree keep theirs; a
    // mixed set falls back to the max form, even when one of its axes is random.
    EXPECT_EQ(SelectAxisForm(constant, constant, constant), CurveForm::kConstant);
    EXPECT_EQ(SelectAxisForm(random, random, random), CurveForm::kRandom);
    EXPECT_EQ(SelectAxisForm(constant, line, random), CurveForm::kMax);
}

// Runs the four pairs of simulation space and value space with the value (1, 0, 0).
// moveWithTransform means the particles live in the emitter's space, so a conversion is due
// exactly when the two flags are equal.
TEST(LifetimeModuleTests, VelocityConvertsOnlyBetweenDifferentSpaces)
{
    struct Case
    {
        bool moveWithTransform, inWorldSpace;
        Vector3f expected;
    };
    const Case cases[] = {
        { false, false, Vector3f(0, 0, -1) }, // local values, world simulation
        { false, true, Vector3f(1, 0, 0) },
        { true, false, Vector3f(1, 0, 0) },
        { true, true, Vector3f(0, 0, 1) }, // world values into the turned emitter's space
    };
    for (const Case& test : cases)
    {
        ParticleSimulation sim = MakeParticles(3);
        sim.settings.moveWithTransform = test.moveWithTransform;
        sim.state.localToWorld = TurnedEmitter();
        sim.velocity.SetEnabled(true);
        sim.velocity.inWorldSpace = test.inWorldSpace;
        SetConstant(sim.velocity.x, 1.0f);
        SetConstant(sim.velocity.y, 0.0f);
        SetConstant(sim.velocity.z, 0.0f);
        // The time step does not scale the result: the module yields a velocity, so the expected
        // length is 1 and not 0.1.
        sim.UpdateModulesPreSimulation(0, 3, 0.1f);
        // std::as_const picks the const indexing for a pure read; the writes in other tests go
        // through the non-const one.
        for (size_t i = 0; i < 3; ++i)
            ExpectVector(std::as_const(sim.buffer.animatedVelocity)[i], test.expected);
        ExpectVector(sim.buffer.velocity[0], Vector3f(0, 0, 0)); // the own velocity is untouched
    }
}

// A force changes the particle's own velocity by force times step, so its effect builds up over
// steps, unlike the velocity module's separate animated velocity.
TEST(LifetimeModuleTests, ForceAccumulatesAndDrawsPerParticleOrPerFrame)
{
    ParticleSimulation sim = MakeParticles(4);
    sim.force.SetEnabled(true);
    SetConstant(sim.force.x, 0.0f);
    SetConstant(sim.force.y, -10.0f);
    SetConstant(sim.force.z, 0.0f);
    // -10 over half a second adds -5, and the second step brings the total to -10.
    sim.UpdateModulesPreSimulation(0, 4, 0.5f);
    EXPECT_FLOAT_EQ(sim.buffer.velocity[2].y, -5.0f);
    sim.UpdateModulesPreSimulation(0, 4, 0.5f);
    EXPECT_FLOAT_EQ(sim.buffer.velocity[2].y, -10.0f);

    // Random between 0 and 10 along x: the particle's own choice every step,
    // or fresh draws each step.
    for (bool perFrame : { false, true })
    {
        ParticleSimulation random = MakeParticles(4);
        random.force.SetEnabled(true);
        random.force.randomizePerFrame = perFrame;
        // All three random: beside a constant axis the loop would take the max form.
        SetRandomConstants(random.force.x, 0.0f, 10.0f);
        // Between 0 and 0 these axes add nothing; they are random just to keep the shared loop in
        // its random form.
        SetRandomConstants(random.force.y, 0.0f, 0.0f);
        SetRandomConstants(random.force.z, 0.0f, 0.0f);
        // With a step of 1 s and particles starting at rest, the x velocity after this step is the
        // drawn force itself, which is why it can be checked against 0 and 10.
        random.UpdateModulesPreSimulation(0, 4, 1.0f);
        std::vector<float> first;
        for (size_t i = 0; i < 4; ++i)
            first.push_back(random.buffer.velocity[i].x);
        random.UpdateModulesPreSimulation(0, 4, 1.0f);
        int same = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_GE(first[i], 0.0f);
            EXPECT_LE(first[i], 10.0f);
            // Compares the gain of the second step with that of the first. Exact equality is fine
            // here: doubling a float and taking the original off again loses no bits.
            same += random.buffer.velocity[i].x - first[i] == first[i];
        }
        EXPECT_EQ(same, perFrame ? 0 : 4) << perFrame;
        EXPECT_NE(first[0], first[1]); // different seeds, different choices
    }
}

// Checks how the part of a velocity beyond the limit is taken off, scaled by dampen, either axis
// by axis or along the whole vector. What is limited is the total of own and animated velocity.
TEST(LifetimeModuleTests, VelocityLimit)
{
    struct Case
    {
        bool separateAxis;
        float limit, dampen;
        Vector3f velocity, animated, expected;
    };
    // On axes, -10 against 4 has an excess of 6: dampen 1 leaves -4 and dampen 0.5 leaves -7. As a
    // vector, (3, 4, 0) has length 5 and shrinks to length 1, or stays whole with dampen 0. The
    // tiny speed lies well under the limit but still becomes exactly 0, because totals that small
    // count as rest.
    const Case cases[] = {
        { true, 4.0f, 1.0f, Vector3f(-10, 2, 0), Vector3f(0, 0, 0), Vector3f(-4, 2, 0) },
        { true, 4.0f, 0.5f, Vector3f(-10, 2, 0), Vector3f(0, 0, 0), Vector3f(-7, 2, 0) },
        { false, 1.0f, 1.0f, Vector3f(3, 4, 0), Vector3f(0, 0, 0), Vector3f(0.6f, 0.8f, 0) },
        { false, 1.0f, 0.0f, Vector3f(3, 4, 0), Vector3f(0, 0, 0), Vector3f(3, 4, 0) },
        { false, 1.0f, 1.0f, Vector3f(0.000005f, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0) },
        // The own velocity carries the correction: the total (3, 4, 0) ends at (0.6, 0.8, 0).
        { false, 1.0f, 1.0f, Vector3f(2, 4, 0), Vector3f(1, 0, 0), Vector3f(-0.4f, 0.8f, 0) },
    };
    for (const Case& test : cases)
    {
        ParticleSimulation sim = MakeParticles(1);
        sim.clampVelocity.SetEnabled(true);
        sim.clampVelocity.separateAxis = test.separateAxis;
        sim.clampVelocity.dampen = test.dampen;
        // The limit goes into the axis curves and the magnitude curve alike, so one table serves
        // both values of separateAxis.
        for (MinMaxCurve* c : { &sim.clampVelocity.x, &sim.clampVelocity.y, &sim.clampVelocity.z,
                                &sim.clampVelocity.magnitude })
            SetConstant(*c, test.limit);
        sim.buffer.velocity[0] = test.velocity;
        sim.buffer.animatedVelocity[0] = test.animated;
        sim.clampVelocity.Update(sim.settings, sim.state, sim.buffer, 0, 1);
        ExpectVector(sim.buffer.velocity[0], test.expected);
        // The animated velocity is an input to the limit and must come out unchanged, even where
        // it was part of the total.
        ExpectVector(std::as_const(sim.buffer.animatedVelocity)[0], test.animated);
    }

    // Per axis on the emitter's axes: its local x lies along world -z.
    ParticleSimulation turned = MakeParticles(1);
    // World simulation, so the module has to turn the velocity into the emitter's axes, limit it
    // there and turn it back.
    turned.settings.moveWithTransform = false;
    turned.state.localToWorld = TurnedEmitter();
    ClampVelocityModule& clamp = turned.clampVelocity;
    clamp.SetEnabled(true);
    clamp.separateAxis = true;
    SetConstant(clamp.x, 1.0f);
    SetConstant(clamp.y, 100.0f);
    SetConstant(clamp.z, 100.0f);
    // In emitter axes this is (-5, 0, 5). Local x is cut to -1, which is world z = 1, and local z
    // stays at 5 under its limit of 100, which is world x. dampen keeps its default here, so the
    // expected result also needs that default to take off the whole excess.
    turned.buffer.velocity[0] = Vector3f(5, 0, 5);
    clamp.Update(turned.settings, turned.state, turned.buffer, 0, 1);
    ExpectVector(turned.buffer.velocity[0], Vector3f(5, 0, 1));
}

// Covers the rotational speeds from their storage, through the sum of the two rotation modules, to
// the rotation that a step integrates.
TEST(LifetimeModuleTests, RotationSpeedsAddUpAndIntegrate)
{
    // Both disabled: no rotational speeds are kept and a step leaves rotation alone.
    ParticleSimulation still = MakeParticles(2);
    still.Play(true);
    still.UpdateParticles(0, 0.5f);
    EXPECT_FALSE(still.buffer.HasRotationalSpeed());
    EXPECT_EQ(still.buffer.rotation[0], 0.0f);

    ParticleSimulation sim = MakeParticles(2);
    sim.rotation.SetEnabled(true);
    SetConstant(sim.rotation.curve, 2.0f);
    // The arrays do not exist while both modules are off, as shown above, so they are requested
    // after enabling one and before the step that writes to them. 2 over half a second then gives
    // a rotation of 1.
    sim.EnsureRotationalSpeedArrays();
    sim.UpdateParticles(0, 0.5f);
    EXPECT_FLOAT_EQ(sim.buffer.rotation[1], 1.0f);

    sim.rotationBySpeed.SetEnabled(true);
    SetConstant(sim.rotation.curve, 10.0f);
    SetConstant(sim.rotationBySpeed.curve, 5.0f);
    // The speeds are computed afresh on each call: 10 + 5 = 15, with nothing left of the 2 from
    // the step before. Within one call the second module adds to the first.
    sim.UpdateModulesPreSimulation(0, 2, 0.1f);
    EXPECT_FLOAT_EQ(sim.buffer.rotationalSpeed[0], 15.0f);
    EXPECT_FLOAT_EQ(sim.buffer.rotationalSpeed[1], 15.0f);
}

// Checks the size factors by age and by speed, and that they reach the output arrays while the
// size in the buffer stays the same for the next frame.
TEST(LifetimeModuleTests, SizeModulesScaleOnlyTheRenderCopies)
{
    struct Case
    {
        float factor, expected;
    };
    // A negative or NaN factor must end as size 0, so that no such size reaches rendering.
    for (const Case& test : { Case{ 2.0f, 2.0f }, Case{ -1.0f, 0.0f }, Case{ NAN, 0.0f } })
    {
        ParticleSimulation sim = MakeParticles(3);
        sim.size.SetEnabled(true);
        SetConstant(sim.size.curve, test.factor);
        std::vector<ColorRGBA32> colors(3);
        std::vector<float> sizes(3);
        // The caller owns the output arrays and must size them for the range; here that is
        // particles 0 to 2.
        sim.UpdateRenderData(sim.buffer, colors.data(), sizes.data(), nullptr, 0, 3);
        EXPECT_EQ(sizes[2], test.expected) << test.factor;
        EXPECT_EQ(sim.buffer.size[2], 1.0f);
    }

    // Random between 1 and 3: each particle its own factor, the same every frame.
    ParticleSimulation random = MakeParticles(8);
    random.size.SetEnabled(true);
    SetRandomConstants(random.size.curve, 1.0f, 3.0f);
    std::vector<ColorRGBA32> colors(8);
    std::vector<float> first(8), again(8);
    random.UpdateRenderData(random.buffer, colors.data(), first.data(), nullptr, 0, 8);
    random.UpdateRenderData(random.buffer, colors.data(), again.data(), nullptr, 0, 8);
    EXPECT_EQ(first, again);
    for (size_t i = 0; i < 8; ++i)
    {
        // Repeats the module's draw from seed and salt. It depends on nothing else, which is why
        // the two frames above agree. With r = 0.25 the factor would be 0.75 + 0.75 = 1.5.
        const float r = ParticleRandom(random.buffer.randomSeed[i], kSizeSalt);
        EXPECT_FLOAT_EQ(first[i], 1.0f * (1.0f - r) + 3.0f * r);
    }
    EXPECT_NE(first[0], first[1]);

    // By speed over (0, 10), a line from 0 to 1: at rest 0, at 5 half, at 20 whole.
    ParticleSimulation bySpeed = MakeParticles(3);
    bySpeed.sizeBySpeed.SetEnabled(true);
    // The buffer sizes are 1, so the outputs are the curve values themselves. (3, 4, 0) has speed
    // 5 and time 0.5; a speed of 20 gives 2, clamped to 1.
    bySpeed.sizeBySpeed.range = Vector2f(0.0f, 10.0f);
    SetLine(bySpeed.sizeBySpeed.curve, 0.0f, 1.0f);
    bySpeed.buffer.velocity[1] = Vector3f(3, 4, 0);
    bySpeed.buffer.velocity[2] = Vector3f(0, 0, 20);
    std::vector<float> sizes(3);
    bySpeed.UpdateRenderData(bySpeed.buffer, colors.data(), sizes.data(), nullptr, 0, 3);
    EXPECT_EQ(sizes[0], 0.0f);
    EXPECT_NEAR(sizes[1], 0.5f, 1e-5f);
    EXPECT_NEAR(sizes[2], 1.0f, 1e-5f);
}

// Starts with the integer colour arithmetic, then checks gradients by age, random colours and
// gradients by speed, again on output copies with the buffer's colours kept.
TEST(LifetimeModuleTests, ColourModulesTintTheRenderCopies)
{
    // The weight counts in 256ths and the change is rounded down. Red falls by 127.5, floored to
    // -128, and ends at 127; blue rises by 127.5, floored to 127.
    EXPECT_EQ(BlendParticleColor(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255), 128).GetUInt32(),
              ColorRGBA32(127, 0, 127, 255).GetUInt32());
    // A tint channel of 255 keeps the value exactly and 0 clears it; 50 x 127 / 255 = 24.9 comes
    // out as 25.
    EXPECT_EQ(TintParticleColor(ColorRGBA32(200, 100, 50, 255), ColorRGBA32(255, 0, 127, 255)).GetUInt32(),
              ColorRGBA32(200, 0, 25, 255).GetUInt32());

    // The default (constant white) changes nothing.
    ParticleSimulation plain = MakeParticles(2);
    plain.buffer.color[1] = ColorRGBA32(10, 20, 30, 40);
    plain.color.SetEnabled(true);
    std::vector<ColorRGBA32> colors(2);
    std::vector<float> sizes(2);
    plain.UpdateRenderData(plain.buffer, colors.data(), sizes.data(), nullptr, 0, 2);
    EXPECT_EQ(colors[1].GetUInt32(), ColorRGBA32(10, 20, 30, 40).GetUInt32());

    // Black to white at age 0.5: time 32768, factor 257, weight 128, grey 127.
    ParticleSimulation aged = MakeParticles(3);
    aged.color.SetEnabled(true);
    // State 1 evaluates maxGradient over time; state 2, used further down, picks between minColor
    // and maxColor.
    aged.color.gradient.minMaxState = 1;
    SetBlackToWhite(aged.color.gradient.maxGradient);
    aged.buffer.lifetime[1] = 3.0f;  // before its birth: the first colour
    aged.buffer.lifetime[2] = -1.0f; // past its death: the last colour
    // The second frame would come out darker, near 63 instead of 127, if the first had written its
    // tint back into the buffer.
    for (int frame = 0; frame < 2; ++frame)
    {
        std::vector<ColorRGBA32> tinted(3);
        std::vector<float> scaled(3);
        aged.UpdateRenderData(aged.buffer, tinted.data(), scaled.data(), nullptr, 0, 3);
        EXPECT_EQ(tinted[0].GetUInt32(), ColorRGBA32(127, 127, 127, 255).GetUInt32());
        EXPECT_EQ(tinted[1].GetUInt32(), ColorRGBA32(0, 0, 0, 255).GetUInt32());
        EXPECT_EQ(tinted[2].GetUInt32(), ColorRGBA32(255, 255, 255, 255).GetUInt32());
        EXPECT_EQ(aged.buffer.color[0].GetUInt32(), ColorRGBA32(255, 255, 255, 255).GetUInt32());
    }

    // Random between red and blue by the particle's byte.
    ParticleSimulation random = MakeParticles(4);
    random.color.SetEnabled(true);
    random.color.gradient.minMaxState = 2;
    random.color.gradient.minColor = ColorRGBA32(255, 0, 0, 255);
    random.color.gradient.maxColor = ColorRGBA32(0, 0, 255, 255);
    std::vector<ColorRGBA32> tinted(4);
    std::vector<float> scaled(4);
    random.UpdateRenderData(random.buffer, tinted.data(), scaled.data(), nullptr, 0, 4);
    for (size_t i = 0; i < 4; ++i)
    {
        // The particle's byte is taken from the first word of its own generator, seeded with seed
        // and salt, so the test can predict the blend weight, byte / 256.
        const uint32_t byte = (MakeParticleGenerator(random.buffer.randomSeed[i], kColorSalt).NextWord() >> 15) & 0xFF;
        // The change in red is negative and must round down, while integer division would round
        // towards zero. For byte 128 it is -127.5, floored to -128, so red is 127; truncation
        // would give 128.
        const int red = 255 + int(std::floor(byte * -255.0 / 256.0));
        EXPECT_EQ(int(tinted[i].r), red) << i;
        EXPECT_EQ(int(tinted[i].b), int(byte * 255 / 256)) << i;
    }

    // By speed over (0, 10): 5 takes the colour at 0.5, 20 the colour at 1.
    ParticleSimulation bySpeed = MakeParticles(2);
    bySpeed.colorBySpeed.SetEnabled(true);
    bySpeed.colorBySpeed.range = Vector2f(0.0f, 10.0f);
    bySpeed.colorBySpeed.gradient.minMaxState = 1;
    SetBlackToWhite(bySpeed.colorBySpeed.gradient.maxGradient);
    // Both particles have age 0.5, so the white of the second one proves that speed, not age,
    // drives this module.
    bySpeed.buffer.velocity[0] = Vector3f(0, 5, 0);
    bySpeed.buffer.velocity[1] = Vector3f(0, 20, 0);
    bySpeed.UpdateRenderData(bySpeed.buffer, tinted.data(), scaled.data(), nullptr, 0, 2);
    EXPECT_EQ(tinted[0].GetUInt32(), ColorRGBA32(127, 127, 127, 255).GetUInt32());
    EXPECT_EQ(tinted[1].GetUInt32(), ColorRGBA32(255, 255, 255, 255).GetUInt32());
}

// A frame through the whole step: velocity and force move emitted particles.
TEST(LifetimeModuleTests, ModulesActInTheFrameStep)
{
    ParticleSimulation sim;
    sim.settings.randomSeed = 7;
    // With no start speed and no shape, the velocity module is all that moves the particles, and
    // the long life keeps them alive through both updates.
    sim.initial.startSpeed.SetScalar(0.0f);
    sim.initial.startLifetime.SetScalar(10.0f);
    // Reads the seed from the settings, so it has to follow the assignment of randomSeed.
    sim.initial.ResetSeed(sim.settings);
    // No continuous emission: the single burst of five accounts for the whole count checked below.
    sim.emission.rate.SetScalar(0.0f);
    sim.emission.count[0] = 5;
    sim.emission.m_BurstCount = 1;
    sim.shape.SetEnabled(false); // all start at the emitter
    sim.velocity.SetEnabled(true);
    SetConstant(sim.velocity.x, 2.0f);
    SetConstant(sim.velocity.y, 0.0f);
    SetConstant(sim.velocity.z, 0.0f);
    sim.Play(true);
    sim.Update(0.01f, true, 0.01f); // the burst at time 0 starts
    ASSERT_EQ(sim.buffer.Count(), 5u);
    // Taken after the first update, so whatever that short step moved drops out of the difference.
    // The next half second at speed 2 moves them by 1.
    const float x0 = sim.buffer.position[0].x;
    sim.Update(0.5f, true, 0.01f);
    EXPECT_NEAR(sim.buffer.position[0].x - x0, 1.0f, 1e-3f);
    // The closed-form box: 2 along x over the longest life of 10, padded.
    EXPECT_NEAR(sim.state.boundsMin.x, -0.71f, 1e-4f);
    EXPECT_NEAR(sim.state.boundsMax.x, 20.71f, 1e-4f);
    // Once the closed form is marked invalid, UpdateBounds measures the live particles instead.
    // All five share one x, so the box has no width of its own and only the padding on both sides
    // remains.
    sim.state.proceduralInvalidated = true;
    sim.UpdateBounds();
    EXPECT_NEAR(sim.state.boundsMax.x - sim.state.boundsMin.x, 2.0f * 0.71f, 1e-3f);
}

// The loops step four particles at a time where the curves allow; every
// particle must come out with the bits it gets when stepped alone (the
// last few of a range are always stepped alone). Ages before birth, past
// death and NaN, curves with a split, totals below the rest threshold,
// tints that fall as well as rise.
TEST(LifetimeModuleTests, FourAtATimeLoopsGiveTheBitsOfOneAtATime)
{
    // 23 is five blocks of four and three left over, so a full range runs through both the block
    // loop and the single steps.
    constexpr size_t kCount = 23;
    auto make = [] {
        ParticleSimulation sim = MakeParticles(kCount);
        // The rotational speeds need their arrays before the loop below can write to them.
        sim.buffer.EnableRotationalSpeed();
        for (size_t i = 0; i < kCount; ++i)
        {
            const float f = float(i);
            sim.buffer.lifetime[i] = 2.0f - 0.1f * f; // ages 0 to 1.1
            sim.buffer.velocity[i] = Vector3f(0.7f * f - 5.0f, 3.0f - 0.3f * f, i % 5 == 0 ? 0.0f : -0.25f * f);
            sim.buffer.animatedVelocity[i] = Vector3f(0.1f * f, -0.2f, i % 5 == 0 ? 0.0f : 0.05f);
            sim.buffer.rotationalSpeed[i] = 0.5f * f;
            sim.buffer.size[i] = 0.25f + 0.1f * f;
            sim.buffer.color[i] = ColorRGBA32(uint8_t(11 * i), uint8_t(255 - 7 * i), uint8_t(40 + i), uint8_t(200 + i));
        }
        sim.buffer.lifetime[3] = 2.5f;          // not born yet
        sim.buffer.lifetime[6] = std::nanf(""); // NaN age
        sim.buffer.velocity[10] = Vector3f(1e-6f, 0.0f, 0.0f);
        sim.buffer.animatedVelocity[10] = Vector3f(0.0f, 0.0f, 0.0f); // total below the rest threshold
        return sim;
    };
    // A three-key curve: two cubics split at 0.4.
    auto setBent = [](MinMaxCurve& curve, float a, float b, float c) {
        // The tangents do not follow the lines between the keys, so both segments are real cubics,
        // and the scalar of 1.5 brings the scaling into the comparison too.
        AnimationCurve& keys = curve.GetMaxCurve();
        keys.GetKeys().clear();
        keys.AddKey(Keyframe(0.0f, a, 1.0f, 1.0f));
        keys.AddKey(Keyframe(0.4f, b, -2.0f, -2.0f));
        keys.AddKey(Keyframe(1.0f, c, 0.5f, 0.5f));
        curve.SetScalar(1.5f);
        curve.SetState(kMinMaxCurve);
    };
    struct Case
    {
        const char* name;
        bool constant, convert;
        // Cases that name no range cover all particles.
        size_t first = 0, end = kCount;
    };
    // Ranges that start off a multiple of four, and of zero and one particle.
    const Case cases[] = { { "bent curves", false, false },
                           { "bent curves, converted", false, true },
                           { "constants", true, false },
                           { "constants, converted", true, true },
                           { "constants from 1 to 22", true, false, 1, 22 },
                           { "constants, converted, from 3 to 10", true, true, 3, 10 },
                           { "constants, one", true, false, 5, 6 },
                           { "constants, none", true, false, 7, 7 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSimulation whole = make(), single = make();
        for (ParticleSimulation* sim : { &whole, &single })
        {
            // The values are local, so velocity and force need the turn by localToWorld just when
            // the simulation is in world space.
            sim->settings.moveWithTransform = !c.convert;
            sim->state.localToWorld = TurnedEmitter();
            sim->velocity.inWorldSpace = false;
            sim->force.inWorldSpace = false;
            // A partial dampen makes the limit blend between old and limited speed, so rounding
            // differences between the loops would show.
            sim->clampVelocity.dampen = 0.25f;
            MinMaxCurve* curves[] = { &sim->velocity.x, &sim->velocity.y, &sim->velocity.z,
                                      &sim->force.x,    &sim->force.y,    &sim->force.z,
                                      &sim->clampVelocity.magnitude, &sim->rotation.curve, &sim->size.curve };
            for (size_t k = 0; k < std::size(curves); ++k)
            {
                // k gives each curve its own values. As constants they run from -2 for velocity.x
                // to 4 for the size, with 2.5 as the speed limit.
                if (c.constant)
                    SetConstant(*curves[k], 0.75f * float(k) - 2.0f);
                else
                    setBent(*curves[k], 1.0f - 0.5f * float(k), 2.0f, -1.0f + 0.25f * float(k));
            }
            sim->color.gradient.minMaxState = 1;
            const GradientColorKey colors[2] = { { ColorRGBAf(1, 0.8f, 0, 1), 0.0f }, { ColorRGBAf(0.1f, 0.3f, 1, 1), 1.0f } };
            const GradientAlphaKey alphas[2] = { { 1.0f, 0.0f }, { 0.2f, 1.0f } }; // two merged entries
            sim->color.gradient.maxGradient.SetKeys(colors, 2, alphas, 2);
        }
        // The size and colour modules work in place on the arrays they are given, so these start
        // as copies of the buffer's values.
        std::vector<ColorRGBA32> colorsWhole(whole.buffer.color), colorsSingle(single.buffer.color);
        std::vector<float> sizesWhole(whole.buffer.size), sizesSingle(single.buffer.size);
        // Both simulations must take the modules in this order: the limit reads the velocities
        // that the velocity and force modules have just written. Update is called directly, so the
        // modules need no enabling here.
        auto run = [](ParticleSimulation& sim, ColorRGBA32* colors, float* sizes, size_t first, size_t end) {
            sim.velocity.Update(sim.settings, sim.state, sim.buffer, first, end, nullptr);
            sim.force.Update(sim.settings, sim.state, sim.buffer, first, end, 0.02f, nullptr);
            sim.clampVelocity.Update(sim.settings, sim.state, sim.buffer, first, end, nullptr);
            sim.rotation.Update(sim.buffer, first, end, nullptr);
            sim.size.Update(sim.buffer, sizes, first, end, nullptr);
            sim.color.Update(sim.buffer, colors, first, end, nullptr);
        };
        run(whole, colorsWhole.data(), sizesWhole.data(), c.first, c.end);
        for (size_t i = c.first; i < c.end; ++i)
            run(single, colorsSingle.data(), sizesSingle.data(), i, i + 1);
        // Bits are compared because a NaN is unequal to itself as a float, and 0 and -0 would pass
        // as equal.
        auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
        // Runs over all particles, not just the case's range: a block loop that wrote outside its
        // range would differ from the untouched particle in the other simulation.
        for (size_t i = 0; i < kCount; ++i)
        {
            SCOPED_TRACE(i);
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_EQ(bits(whole.buffer.velocity[i][axis]), bits(single.buffer.velocity[i][axis]));
                EXPECT_EQ(bits(std::as_const(whole.buffer.animatedVelocity)[i][axis]),
                          bits(std::as_const(single.buffer.animatedVelocity)[i][axis]));
            }
            EXPECT_EQ(bits(whole.buffer.rotationalSpeed[i]), bits(single.buffer.rotationalSpeed[i]));
            EXPECT_EQ(bits(sizesWhole[i]), bits(sizesSingle[i]));
            EXPECT_EQ(colorsWhole[i].GetUInt32(), colorsSingle[i].GetUInt32());
        }
    }
}

// The step's aging four at a time: deaths anywhere in a block, a NaN life
// and a range that starts off a multiple of four leave the same particles
// in the same slots as aging one at a time (a death takes the last one in).
TEST(LifetimeModuleTests, AgingFourAtATimeKillsAsOneAtATime)
{
    const float dt = 0.1f;
    // The deaths at 0.05, 0.09, 0.01 and 0.02 fall in different blocks of four. The NaN survives,
    // since NaN < 0 is false.
    const float lives[] = { 1.0f, 0.05f, 1.0f, 1.0f, 0.5f, 0.09f, 2.0f, std::nanf(""), 0.01f, 1.0f, 0.3f, 0.02f, 1.0f };
    constexpr size_t kCount = std::size(lives);
    for (size_t from : { size_t(0), size_t(1), size_t(3) })
    {
        SCOPED_TRACE(from);
        ParticleSimulation sim = MakeParticles(kCount);
        std::vector<float> life(lives, lives + kCount), x(kCount);
        for (size_t i = 0; i < kCount; ++i)
        {
            sim.buffer.lifetime[i] = lives[i];
            // x serves as a tag for the particle's identity. The particles are at rest, so
            // integrating does not change it.
            x[i] = sim.buffer.position[i].x = float(i);
        }
        size_t count = kCount;
        // The reference loop. After a death i stays put, because the particle moved in has not
        // aged yet. From 0, slot 5 dies and takes in particle 11, which dies as well, so particle
        // 10 ends up there. Nine remain, tagged 0, 12, 2, 3, 4, 10, 6, 7, 9.
        for (size_t i = from; i < count;)
        {
            life[i] -= dt;
            if (life[i] < 0.0f)
            {
                life[i] = life[count - 1], x[i] = x[count - 1];
                --count;
            }
            else
                ++i;
        }
        // Slots below from must keep their life: starting at 3, the particle with 0.05 left in
        // slot 1 is not aged, and ten remain instead of nine.
        sim.KillAndIntegrate(from, dt);
        // Fatal on a mismatch, because the loop below indexes the buffer up to this count.
        ASSERT_EQ(sim.buffer.Count(), count);
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(std::bit_cast<uint32_t>(sim.buffer.lifetime[i]), std::bit_cast<uint32_t>(life[i])) << i;
            EXPECT_EQ(sim.buffer.position[i].x, x[i]) << i;
        }
    }
}
