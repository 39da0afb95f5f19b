// Blending of an Animation component's states into the bound properties:
// layer weights, partial clips, rotation signs, additive states, curves that
// never drive, mixing transforms, the per-curve path beyond 32 states, and
// rebinding after a bound object or a clip changed.
#include "runtime/animation/tests/AnimationTestSupport.h"

#include <cmath>

namespace
{
// Fixture for these tests: its helpers write constant clips, switch their states on and read back
// the x of the two bound transforms. Everything goes through Sample() or a timed update, so a
// value read before either is still the transform's own.
class AnimationBlendingTest : public AnimationComponentTest
{
protected:
    // A clip holding the arm (and optionally the hand) at a constant x.
    AnimationClip* Constant(const char* name, float armX, float handX = NAN)
    {
        AnimationClip* clip = NewClip(name);
        // Two keys of equal value, because a curve with a single key would not drive the arm at
        // all.
        AddPositionX(*clip, "arm", 0, armX, 1, armX);
        // NAN stands for "no hand curve", which leaves 0 usable as a real hand position; NAN never
        // equals itself, so the check has to be std::isnan.
        if (!std::isnan(handX))
            AddPositionX(*clip, "arm/hand", 0, handX, 1, handX);
        return clip;
    }
    // The clip must already be attached under this name, since the state found is used without a
    // null check. Weight and layer are written on every call, so a repeated call leaves nothing
    // over from an earlier case, and the returned state lets the caller go on to set its time or
    // blend mode.
    AnimationState* Enable(const char* name, float weight, int layer = 0)
    {
        AnimationState* state = m_Animation->GetState(name);
        state->SetEnabled(true);
        state->SetWeight(weight);
        state->SetLayer(layer);
        return state;
    }
    float ArmX() const { return m_Arm->GetLocalPosition().x; }
    float HandX() const { return m_Hand->GetLocalPosition().x; }
};
} // namespace

TEST_F(AnimationBlendingTest, LayerWeights)
{
    AnimationClip* low = Constant("low", 3.0f);
    AnimationClip* high = Constant("high", 1.0f);
    struct Case
    {
        int highLayer;
        float highWeight;
        float lowWeight;
        float expected;
    };
    // In the last case the higher layer takes 0.5 and the lower gets 0.5 of the remaining 0.5,
    // that is 0.25. The weighted sum 0.5 + 0.75 = 1.25 is divided by the total 0.75, giving about
    // 1.667.
    const Case cases[] = {
        {0, 1.0f, 1.0f, 2.0f},                  // same layer: the average
        {1, 1.0f, 1.0f, 1.0f},                  // a full higher layer hides the lower
        {1, 0.25f, 1.0f, 0.25f * 1 + 0.75f * 3}, // the rest goes to the lower layer
        {0, 0.3f, 0.0f, 1.0f},                  // alone at 0.3: applied in full
        {1, 0.5f, 0.5f, (0.5f * 1 + 0.25f * 3) / 0.75f}, // half of the rest below, renormalised
    };
    for (const Case& c : cases)
    {
        Attach({low, high});
        Enable("high", c.highWeight, c.highLayer);
        Enable("low", c.lowWeight);
        m_Animation->Sample();
        EXPECT_NEAR(c.expected, ArmX(), 1e-5) << c.highLayer << " " << c.highWeight << " " << c.lowWeight;
    }
}

TEST_F(AnimationBlendingTest, APartialClipBlendsOnlyItsProperties)
{
    Attach({Constant("body", 2.0f, 2.0f), Constant("arm", 4.0f)});
    Enable("body", 1.0f);
    Enable("arm", 1.0f);
    m_Animation->Sample();
    // Both clips drive the arm at equal weight, (2 + 4) / 2 = 3, while the hand has "body" as its
    // only source and keeps 2 undiluted.
    EXPECT_NEAR(3.0f, ArmX(), 1e-5);
    EXPECT_NEAR(2.0f, HandX(), 1e-5);
}

TEST_F(AnimationBlendingTest, MixingTransformsRestrictAState)
{
    Attach({Constant("upper", 2.0f, 2.0f), Constant("full", 4.0f, 4.0f)});
    AnimationState* upper = Enable("upper", 1.0f);
    Enable("full", 1.0f);
    upper->AddMixingTransform(*m_Hand, false);
    upper->AddMixingTransform(*m_Hand, true); // the first flag stays
    EXPECT_FALSE(upper->GetMixingTransforms().begin()->second);
    m_Animation->Sample();
    // With "upper" restricted to the hand, the arm comes from "full" alone (4) and the hand is the
    // average of 2 and 4.
    EXPECT_NEAR(4.0f, ArmX(), 1e-5);
    EXPECT_NEAR(3.0f, HandX(), 1e-5);

    LogCapture log;
    // The arm was never added, so this must leave the list alone and log exactly one line.
    upper->RemoveMixingTransform(*m_Arm);
    ASSERT_EQ(1u, log.Lines().size());
    EXPECT_EQ("RemoveMixingTransform couldn't find transform 'arm' in a list of mixing transforms. You can only remove "
              "transforms that have been added through AddMixingTransform",
              LoggedMessage(log.Lines()[0]));
    // The hand entry goes first, so that the arm entry alone decides what follows. The hand
    // reaching 3 again then shows that the recursive flag carries "upper" down to the child.
    upper->RemoveMixingTransform(*m_Hand);
    upper->AddMixingTransform(*m_Arm, true); // the arm and everything below it
    m_Animation->Sample();
    EXPECT_NEAR(3.0f, ArmX(), 1e-5);
    EXPECT_NEAR(3.0f, HandX(), 1e-5);
}

TEST_F(AnimationBlendingTest, OppositeQuaternionsBlendToTheRotation)
{
    const float s = std::sqrt(0.5f);
    // A quarter turn about y. q and -q are the same rotation, yet their plain sum is zero, so the
    // blend has to bring both to one sign before adding.
    const Quaternionf q(0.0f, s, 0.0f, s);
    AnimationClip* plus = NewClip("plus");
    AddRotation(*plus, "arm", q, q, 1);
    AnimationClip* minus = NewClip("minus");
    AddRotation(*minus, "arm", -q, -q, 1);
    Attach({plus, minus});
    Enable("plus", 1.0f);
    Enable("minus", 1.0f);
    m_Animation->Sample();
    const Quaternionf r = m_Arm->GetLocalRotation();
    // The absolute value accepts either sign of the result, as both describe the expected
    // rotation.
    EXPECT_NEAR(1.0f, std::fabs(Dot(r, q)), 1e-5);
    EXPECT_NEAR(1.0f, Magnitude(r), 1e-5);
}

TEST_F(AnimationBlendingTest, AdditiveStatesAddTheirChangeFromTheFirstKey)
{
    AnimationClip* base = Constant("base", 1.0f);
    AnimationClip* lean = NewClip("lean");
    AddPositionX(*lean, "arm", 0, 10, 1, 12); // +1 at half time, whatever its first value
    struct Case
    {
        float weight;
        float expected;
    };
    // The arm is 1 plus the weight times a change of 1, so 0.5 gives 1.5. A weight of 2 gives no
    // more than 1 does, and both -1 and NAN add nothing.
    const Case cases[] = {{1.0f, 2.0f}, {0.5f, 1.5f}, {2.0f, 2.0f}, {-1.0f, 1.0f}, {NAN, 1.0f}};
    for (const Case& c : cases)
    {
        Attach({base, lean});
        Enable("base", 1.0f);
        AnimationState* additive = Enable("lean", c.weight);
        additive->SetBlendMode(kAnimationAdditive);
        additive->SetTime(0.5f);
        m_Animation->Sample();
        EXPECT_NEAR(c.expected, ArmX(), 1e-5) << "weight " << c.weight;
    }
}

TEST_F(AnimationBlendingTest, CurvesWithOneKeyNeverDrive)
{
    AnimationClip* clip = NewClip("floats");
    // If this key drove, y would read 7; the arm's y staying at 0 is what tells the two apart.
    FloatCurve single;
    single.curve.AddKey(Keyframe(0.0f, 7.0f));
    single.path = "arm";
    single.classID = kClassTransform;
    single.attribute = "m_LocalPosition.y";
    FloatCurve ramp;
    ramp.curve.AddKey(Keyframe(0.0f, 0.0f));
    ramp.curve.AddKey(Keyframe(1.0f, 0.0f));
    ramp.curve.AddKey(Keyframe(2.0f, 4.0f));
    ramp.path = "arm";
    ramp.classID = kClassTransform;
    ramp.attribute = "m_LocalPosition.z";
    clip->GetFloatCurves().push_back(single);
    clip->GetFloatCurves().push_back(ramp);
    // The curves were pushed straight into the clip's own list, so the clip is told of the change
    // before it is attached.
    clip->ClipWasModified();
    Attach({clip});
    Enable("floats", 1.0f)->SetTime(1.0f);
    m_Animation->Sample();
    // The one-key curve still has its entry among the bound curves; it just writes no value.
    EXPECT_EQ(2u, m_Animation->GetBoundCurves().size());
    EXPECT_EQ(0.0f, m_Arm->GetLocalPosition().y);
    EXPECT_NEAR(0.0f, m_Arm->GetLocalPosition().z, 1e-5);
    // At time 1 the ramp is also 0, so only this second sample, on the key of value 4, proves that
    // the ramp drives while its neighbour does not.
    m_Animation->GetState("floats")->SetTime(2.0f);
    m_Animation->Sample();
    EXPECT_EQ(0.0f, m_Arm->GetLocalPosition().y);
    EXPECT_NEAR(4.0f, m_Arm->GetLocalPosition().z, 1e-5);
}

TEST_F(AnimationBlendingTest, ADestroyedBoundChildLeadsToARebind)
{
    AnimationClip* clip = NewClip("reach");
    AddPositionX(*clip, "arm", 0, 0, 1, 1);
    AddPositionX(*clip, "arm/hand", 0, 0, 1, 2);
    Attach({clip});
    m_Animation->Play("reach", 0);
    UpdateAt(0.125); // binds
    UpdateAt(0.25);  // finds every target alive: later samples trust them until an object goes
    // The hand curve runs from 0 to 2 over one second, so 0.25 gives 0.5.
    EXPECT_NEAR(0.5f, HandX(), 1e-5);
    EXPECT_EQ(1u, m_Animation->GetAnimatedTransforms().size()); // the arm is the topmost
    DestroyGameObjectHierarchy(*m_Hand->GetGameObjectPtr());
    // The transform went with its object, so the pointer is cleared and HandX() must not be called
    // from here on.
    m_Hand = nullptr;
    UpdateAt(0.5);
    EXPECT_NEAR(0.5f, ArmX(), 1e-5);
    // Counts by bind kind rather than by list size, so an entry left unbound for the lost hand
    // would not matter; only the arm may remain bound.
    int bound = 0;
    for (const LegacyCurveTarget& target : m_Animation->GetBoundCurves())
        bound += BindKindOf(target.bindKind) != kUnbound ? 1 : 0;
    EXPECT_EQ(1, bound);
}

TEST_F(AnimationBlendingTest, AClipThatLosesItsCurvesStopsDriving)
{
    AnimationClip* clip = Constant("gone", 2.0f);
    Attach({clip});
    Enable("gone", 1.0f);
    m_Animation->Sample();
    EXPECT_NEAR(2.0f, ArmX(), 1e-5);
    clip->ClearCurves();
    // Moves the arm off the sampled 2, so that a stale binding still writing would show.
    m_Arm->SetLocalPosition(Vector3f(9, 0, 0));
    m_Animation->Sample();
    EXPECT_EQ(9.0f, ArmX());
    EXPECT_TRUE(m_Animation->GetBoundCurves().empty());
    // The state outlives its clip: sampling must cope with the missing clip, and the state then
    // reports null.
    DestroyObjectNoChecks(clip);
    m_Animation->Sample();
    EXPECT_EQ(nullptr, m_Animation->GetState("gone")->GetClip());
}

TEST_F(AnimationBlendingTest, BeyondThirtyTwoStatesThePerCurvePathGivesTheSameResult)
{
    std::vector<AnimationClip*> clips;
    for (int i = 0; i < 32; ++i)
    {
        char name[8];
        // Zero padding makes name order follow the number, s00 to s31.
        snprintf(name, sizeof(name), "s%02d", i);
        clips.push_back(Constant(name, (float)i, (float)(i % 7)));
    }
    auto enableAll = [&] {
        for (int i = 0; i < 32; ++i)
        {
            char name[8];
            snprintf(name, sizeof(name), "s%02d", i);
            // Weights run from 0.1 to 0.5 and the states spread over layers 0 to 2, so the
            // comparison covers mixing within a layer as well as between layers.
            Enable(name, 0.1f * (float)(i % 5 + 1), i % 3);
        }
    };
    Animation::ClipReferences references;
    for (AnimationClip* clip : clips)
        references.push_back(PPtr<AnimationClip>(clip));
    m_Animation->SetClips(references);
    enableAll();
    m_Animation->Sample();
    const float maskedArm = ArmX();
    const float maskedHand = HandX();

    // A 33rd state sorted last (its name is the smallest), contributing nothing.
    references.push_back(PPtr<AnimationClip>(Constant("a00", 100.0f)));
    m_Animation->SetClips(references);
    // Enables only the 32 "s" states again; the added one is left alone, and its arm value of 100
    // would shift the result visibly if it leaked in.
    enableAll();
    m_Animation->Sample();
    EXPECT_NEAR(maskedArm, ArmX(), 1e-4);
    EXPECT_NEAR(maskedHand, HandX(), 1e-4);
    // Guards against both runs agreeing merely because nothing drove the arm.
    EXPECT_GT(maskedArm, 1.0f);
}
