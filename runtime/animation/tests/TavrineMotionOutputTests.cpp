// Motion output blends: the weighted blend's groups, signs, missing and
// surplus weight, and the override and additive layer blends.
#include "runtime/animation/tavrine/MotionOutput.h"
#include "runtime/animation/tavrine/Xform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace tavrine;
using math::float4;

namespace
{
// Builds the unit quaternion {x, y, z, w} of a turn about y. It takes half the angle: 0.8 gives y
// = sin 0.4 ≈ 0.389 and w = cos 0.4 ≈ 0.921.
float4 MotionTurnY(float radians) { return { 0, std::sin(radians / 2), 0, std::cos(radians / 2) }; }

// Compares lane by lane, so q and −q count as different here although they are the same rotation.
// The sign cases below depend on that.
void ExpectMotionNear(const float4& a, const float4& b, const std::string& what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
    EXPECT_NEAR(a.w, b.w, tolerance) << what;
}

// Fills the eight frames alike, so one expected value fits whichever frame a test reads. z is
// twice x to expose swapped lanes, and the scale of 2 stands out from the scale of 1 expected
// after a weighted blend.
MotionOutput MovingMotion(float step, float turn, float gravity)
{
    MotionOutput m;
    for (math::xform* x : { &m.m_DX, &m.m_MotionX, &m.m_MotionStartX, &m.m_MotionStopX, &m.m_PrevRootX,
                            &m.m_PrevLeftFootX, &m.m_PrevRightFootX, &m.m_TargetX })
    {
        x->t = { step, 0, 2 * step, 0 };
        x->q = MotionTurnY(turn);
        x->s = { 2, 2, 2, 1 };
    }
    m.m_GravityWeight = gravity;
    return m;
}

HumanPoseMask AllBodyBits() { return HumanPoseMask::InitBoolMaskAllTrue(); }
} // namespace

TEST(TavrineMotionOutput, WeightedBlendOfLeaves)
{
    struct Case
    {
        const char* name;
        float weights[2];
        float secondSign;
        float4 expectedT;
        float4 expectedQ;
        float gravity;
    };
    const float4 q = MotionTurnY(0.8f);
    // The normalised mean of two unit quaternions lies midway between them, so this is a turn of
    // 0.4 about y.
    const float4 half = math::normalizeQuat(q * 0.5f + float4{ 0, 0, 0, 0.5f });
    const Case cases[] = {
        // One source at 0.5: half the step, the mean of its turn and identity,
        // and the source's gravity weight (0.5 g / 0.5).
        { "one source at 0.5", { 0.5f, 0.0f }, 1, { 0.5f, 0, 1, 0 }, half, 0.6f },
        // q and −q enter with the same sign.
        { "q and -q", { 0.5f, 0.5f }, -1, { 1, 0, 2, 0 }, q, 0.6f },
        // Surplus weight: no rest, the gravity weight divided by 1.2.
        { "weights sum to 1.2", { 0.6f, 0.6f }, 1, { 1.2f, 0, 2.4f, 0 }, q, 0.6f },
        { "all weights 0", { 0.0f, 0.0f }, 1, { 0, 0, 0, 0 }, { 0, 0, 0, 1 }, 0.0f },
    };
    for (const Case& c : cases)
    {
        MotionOutput a = MovingMotion(1, 0.8f, 0.6f);
        MotionOutput b = MovingMotion(1, 0.8f, 0.6f);
        // Negating the four lanes keeps the rotation, but a plain sum would cancel: 0.5 q − 0.5 q
        // = 0. The expected result is q itself.
        b.m_DX.q = b.m_DX.q * c.secondSign;
        const MotionOutput* sources[] = { &a, &b };
        MotionOutput out;
        MotionOutputBlend(out, sources, c.weights, 2, 1, 0, HumanPoseMask());
        ExpectMotionNear(out.m_DX.t, c.expectedT, std::string(c.name) + " t");
        ExpectMotionNear(out.m_DX.q, c.expectedQ, std::string(c.name) + " q");
        // Both sources carry scale 2, so a blend that took its scale from them would fail here,
        // also in the row with weights 0.
        ExpectMotionNear(out.m_DX.s, { 1, 1, 1, 1 }, std::string(c.name) + " s");
        ExpectMotionNear(out.m_MotionX.t, c.expectedT, std::string(c.name) + " motion frame");
        // With two sources at 0.6 the sum is 0.72, and 0.72 / 1.2 gives 0.6 again. Weights of 0
        // must give 0 and not the NaN of 0 / 0.
        EXPECT_NEAR(out.m_GravityWeight, c.gravity, 1e-5f) << c.name;
    }
}

TEST(TavrineMotionOutput, GroupsFollowTheFlagsAndTheMask)
{
    const MotionOutput source = MovingMotion(1, 0.5f, 1.0f);
    const MotionOutput* sources[] = { &source };
    const float one[] = { 1.0f };

    // A human mask without one leg muscle leaves the previous feet cleared
    // by the blend and untouched by the copy.
    HumanPoseMask noLeg = AllBodyBits();
    // Clearing a single muscle bit is enough to drop the feet group; the other bits stay set, and
    // G1 and G4 must still come through.
    noLeg.Set(HumanPoseMask::kFirstMuscleBit + 20, false);
    MotionOutput blended;
    MotionOutputBlend(blended, sources, one, 1, 0, 1, noLeg);
    // An identity frame also has a zero translation, so it is the all-zero rotation that tells a
    // cleared frame from an identity one.
    ExpectMotionNear(blended.m_PrevLeftFootX.q, { 0, 0, 0, 0 }, "G3 cleared");
    ExpectMotionNear(blended.m_PrevLeftFootX.t, { 0, 0, 0, 0 }, "G3 cleared");
    ExpectMotionNear(blended.m_DX.t, source.m_DX.t, "G1 blended");
    ExpectMotionNear(blended.m_TargetX.t, source.m_TargetX.t, "G4 blended");
    MotionOutput copied;
    MotionOutputCopyMasked(copied, source, 0, 1, noLeg);
    ExpectMotionNear(copied.m_PrevLeftFootX.t, { 0, 0, 0, 0 }, "G3 kept");
    ExpectMotionNear(copied.m_DX.t, source.m_DX.t, "G1 copied");

    // Root-motion flag 2 selects G1 only.
    MotionOutput two;
    MotionOutputCopyMasked(two, source, 2, 0, HumanPoseMask());
    ExpectMotionNear(two.m_DX.t, source.m_DX.t, "flag 2 G1");
    ExpectMotionNear(two.m_MotionX.t, { 0, 0, 0, 0 }, "flag 2 no G2");
    EXPECT_EQ(two.m_GravityWeight, 1.0f);
}

TEST(TavrineMotionOutput, OverrideAndAdditiveLayers)
{
    const MotionOutput source = MovingMotion(1, 0.5f, 1.0f);
    MotionOutput exact = MovingMotion(3, -0.2f, 0.0f);
    MotionOutputBlendOverride(exact, source, 1.0f, 1, 0, HumanPoseMask());
    // Exact equality: at weight 1 the source has to arrive without rounding from an interpolation.
    EXPECT_EQ(exact.m_DX.q.y, source.m_DX.q.y);
    EXPECT_EQ(exact.m_MotionX.t.x, 1.0f);

    MotionOutput halfway = MovingMotion(3, 0.0f, 0.0f);
    MotionOutputBlendOverride(halfway, source, 0.5f, 1, 0, HumanPoseMask());
    // Halfway from 3 to 1 is 2 in x, and from 6 to 2 is 4 in z.
    ExpectMotionNear(halfway.m_DX.t, { 2, 0, 4, 0 }, "override t");
    EXPECT_NEAR(halfway.m_GravityWeight, 0.5f, 1e-6f);
    // A plain average of turns 0 and 0.5 has the squared length cos²(0.125) ≈ 0.984, so this fails
    // if the blend leaves out the normalisation.
    EXPECT_NEAR(math::dot4(halfway.m_DX.q, halfway.m_DX.q), 1.0f, 1e-5f);

    // Additive weight 0: translations stay, rotations turn by nothing.
    MotionOutput base = MovingMotion(3, 0.3f, 0.25f);
    MotionOutput negative = source;
    // The same rotation with a negative w: at weight 0 it must still add no turn.
    negative.m_DX.q = -negative.m_DX.q;
    MotionOutputBlendAdditive(base, negative, 0.0f, 1, 0, HumanPoseMask());
    ExpectMotionNear(base.m_DX.t, { 3, 0, 6, 0 }, "additive t");
    // The absolute value accepts either sign of the resulting quaternion.
    EXPECT_NEAR(std::fabs(math::dot4(base.m_DX.q, MotionTurnY(0.3f))), 1.0f, 1e-5f);
    EXPECT_EQ(base.m_GravityWeight, 0.25f);

    // Additive weight 1 composes the motion onto the layer below.
    MotionOutput below;
    MotionOutputBlendAdditive(below, source, 1.0f, 1, 0, HumanPoseMask());
    ExpectMotionNear(below.m_DX.t, source.m_DX.t, "additive onto identity");
    ExpectMotionNear(below.m_DX.q, source.m_DX.q, "additive onto identity");
}
