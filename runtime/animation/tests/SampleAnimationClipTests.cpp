// Sampling a clip onto a game object without an animator: the time wraps by
// the given mode, transforms are written through their addresses and told,
// float properties through their bind kind.
#include "runtime/animation/SampleAnimationClip.h"
#include "runtime/animation/tests/AnimationTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
// Each test builds a clip of curves against the fixture's root, arm and hand, calls
// SampleAnimationClip on the root's game object, and reads the results back from the live
// transforms or component. Rotations go in through TurnY and come back out through DegreesAboutY,
// so expectations can be stated in degrees. Curves pushed straight into a clip's vectors are
// followed by ClipWasModified before sampling. The remaining cases cover what must not be written:
// short curves, curves after the clip has died, and times that are not numbers.
constexpr ClassID kClassClipDestroyingField = 232;

// A component with one animatable float that destroys a chosen object when it
// hears of an animated write (awake mode 16).
class ClipDestroyingField : public Qorta::Component
{
public:
    ClipDestroyingField(MemoryLabel label, int mode) : Qorta::Component(label, mode) {}
    int DynamicClassID() const override { return kClassClipDestroyingField; }
    void AwakeAfterLoad(int mode) override
    {
        if (mode == 16 && victim != nullptr)
        {
            // The pointer is cleared before the destruction, so a later or nested notification
            // finds null instead of destroying the same object twice.
            Object* doomed = victim;
            victim = nullptr;
            DestroyObjectNoChecks(doomed);
        }
    }
    static void RegisterClass()
    {
        RegisterClassWithBase(kClassClipDestroyingField, kClassComponent, Qorta::Component::RegisterClass,
                              "ClipDestroyingField", sizeof(ClipDestroyingField), ProduceObject<ClipDestroyingField>, false);
    }

    QORTA_DECLARE_OBJECT_SERIALIZE(ClipDestroyingField)

    float m_Speed = 0.0f;
    // Not part of Transfer, so no curve or serialised data reaches it; a test sets it directly.
    // Null means a write destroys nothing.
    Object* victim = nullptr;
};

template<class TransferFunction>
void ClipDestroyingField::Transfer(TransferFunction& transfer)
{
    Qorta::Component::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
}
QORTA_IMPLEMENT_OBJECT_SERIALIZE(ClipDestroyingField)

class SampleAnimationClipTest : public AnimationComponentTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        // The base class's registrations are kept; this override only adds to them.
        AnimationComponentTest::AddStandIns(standIns);
        RegisterClassCallbacks(kClassClipDestroyingField, ClipDestroyingField::RegisterClass, nullptr, nullptr, nullptr);
    }
};

Quaternionf TurnY(float degrees)
{
    // A quaternion holds half the turn, hence 360 and not 180: 90 degrees gives about 0.785 rad,
    // so y and w are both about 0.707.
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
}

// Inverts TurnY, and holds only for turns purely about Y, since x and z are ignored. For y = w =
// 0.707 atan2 gives 45 degrees, doubled to 90.
float DegreesAboutY(const Quaternionf& q) { return 2.0f * std::atan2(q.y, q.w) * 180.0f / 3.14159265f; }
} // namespace

TEST_F(SampleAnimationClipTest, WritesTransformsAndFloatsAtTheWrappedTime)
{
    AnimationClip* clip = NewClip("turn");
    AddRotation(*clip, "arm", TurnY(0.0f), TurnY(90.0f), 1.0f);
    AddPositionX(*clip, "arm/hand", 0.0f, 0.0f, 1.0f, 2.0f);
    // No path is set, so this curve drives the sampled object itself, the root; the other two name
    // children.
    FloatCurve height;
    height.classID = 4;
    height.attribute = "m_LocalPosition.y";
    height.curve.AddKey(Keyframe(0.0f, 0.0f));
    height.curve.AddKey(Keyframe(1.0f, 4.0f));
    clip->GetFloatCurves().push_back(height);
    clip->ClipWasModified();

    struct Case
    {
        float time;
        int wrapMode;
        float fraction; // of the way through the clip
    };
    // The clip lasts one second. At 1.5 s, mode 2 repeats to 0.5, mode 8 stops at the end, 1.0,
    // and mode 4 runs back from the end to 2 - 1.5 = 0.5.
    const Case cases[] = {
        { 0.0f, 0, 0.0f }, { 0.5f, 0, 0.5f }, { 1.5f, 2, 0.5f }, { 1.5f, 8, 1.0f }, { 1.5f, 4, 0.5f },
    };
    // The cases share one hierarchy, so each sampling must overwrite what the one before it left
    // behind.
    for (const Case& c : cases)
    {
        SampleAnimationClip(*m_Root->GetGameObjectPtr(), *clip, c.time, c.wrapMode);
        EXPECT_NEAR(DegreesAboutY(m_Arm->GetLocalRotation()), 90.0f * c.fraction, 0.01f) << c.time << " " << c.wrapMode;
        EXPECT_NEAR(m_Hand->GetLocalPosition().x, 2.0f * c.fraction, 1e-4f) << c.time << " " << c.wrapMode;
        EXPECT_NEAR(m_Root->GetLocalPosition().y, 4.0f * c.fraction, 1e-4f) << c.time << " " << c.wrapMode;
        // The change reached the world positions below the turned arm.
        const Vector3f world = m_Hand->WorldPosition();
        // A point at local x turned about Y by an angle lands at x * cos and -x * sin. Halfway
        // through, the hand is at x = 1 under a 45 degree arm, so world x is about 0.707 and z
        // about -0.707. The root only moves in y, which leaves both unchanged.
        const float radians = 90.0f * c.fraction * 3.14159265f / 180.0f;
        EXPECT_NEAR(world.x, 2.0f * c.fraction * std::cos(radians), 1e-3f) << c.time << " " << c.wrapMode;
        EXPECT_NEAR(world.z, -2.0f * c.fraction * std::sin(radians), 1e-3f) << c.time << " " << c.wrapMode;
    }
}

TEST_F(SampleAnimationClipTest, AnAnimatorSamplerTakesItsObjectsOnly)
{
    AnimationClip* clip = NewClip("turn");
    AddRotation(*clip, "arm", TurnY(0.0f), TurnY(90.0f), 1.0f);
    // Static so that the lambda can count without a capture. It outlives the test body, so it is
    // reset below in case the test runs again in the same process.
    static int sampled = 0;
    sampled = 0;
    SetAnimatorClipSampler([](Qorta::GameObject&, AnimationClip&, float) {
        ++sampled;
        // False means the sampler did not take the object, so the ordinary curve sampling must
        // still follow; the 90 degree arm below shows that it did.
        return false;
    });
    SampleAnimationClip(*m_Root->GetGameObjectPtr(), *clip, 1.0f, 0);
    // The sampler is set globally, not on the clip or object, so it is removed before it can be
    // called from another test.
    SetAnimatorClipSampler(nullptr);
    EXPECT_EQ(sampled, 1);
    EXPECT_NEAR(DegreesAboutY(m_Arm->GetLocalRotation()), 90.0f, 0.01f);
}

TEST_F(SampleAnimationClipTest, CurvesWithFewerThanTwoKeysAreNotWritten)
{
    AnimationClip* clip = NewClip("lone");
    // This two-key curve gives the clip its length and proves that the sampling ran, so the
    // untouched values below cannot come from a call that did nothing.
    AddRotation(*clip, "arm", TurnY(0.0f), TurnY(90.0f), 1.0f);
    QuaternionCurve rotation;
    rotation.path = "arm/hand";
    rotation.curve.AddKey(KeyframeQuaternion(0.0f, TurnY(45.0f)));
    clip->GetRotationCurves().push_back(rotation);
    Vector3Curve position;
    position.path = "arm/hand";
    position.curve.AddKey(KeyframeVector3(0.0f, Vector3f(5, 5, 5)));
    clip->GetPositionCurves().push_back(position);
    // The same one-key curve serves as a scale, so a wrongly written scale would read 5 instead of
    // 1.
    clip->GetScaleCurves().push_back(position);
    FloatCurve height;
    height.classID = 4;
    height.attribute = "m_LocalPosition.x";
    height.curve.AddKey(Keyframe(0.0f, 7.0f));
    clip->GetFloatCurves().push_back(height);
    clip->ClipWasModified();

    SampleAnimationClip(*m_Root->GetGameObjectPtr(), *clip, 1.0f, 8);
    EXPECT_NEAR(DegreesAboutY(m_Arm->GetLocalRotation()), 90.0f, 0.01f);
    // Everything from here on is still at its starting value. Had the lone keys been applied, the
    // hand would be turned 45 degrees and the root's x would be 7.
    EXPECT_NEAR(DegreesAboutY(m_Hand->GetLocalRotation()), 0.0f, 0.01f);
    EXPECT_EQ(m_Hand->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(m_Hand->GetLocalScale(), Vector3f(1, 1, 1));
    EXPECT_EQ(m_Root->GetLocalPosition().x, 0.0f);
}

TEST_F(SampleAnimationClipTest, FloatCurvesHoldTheirEndKeysWhateverTheirWrapModes)
{
    AnimationClip* clip = NewClip("hold");
    // Stretches the clip to one second, so 0.75 lies inside the clip but past the height curve's
    // last key.
    AddRotation(*clip, "arm", TurnY(0.0f), TurnY(90.0f), 1.0f);
    // Keys over the first half of the clip, repeating after them.
    FloatCurve height;
    height.classID = 4;
    height.attribute = "m_LocalPosition.y";
    height.curve.AddKey(Keyframe(0.0f, 0.0f));
    height.curve.AddKey(Keyframe(0.5f, 4.0f));
    height.curve.SetInfinityCodes(kCurveRepeat, kCurveRepeat);
    clip->GetFloatCurves().push_back(height);
    clip->ClipWasModified();

    SampleAnimationClip(*m_Root->GetGameObjectPtr(), *clip, 0.75f, 8);
    // Repeating would read the curve at 0.75 - 0.5 = 0.25, halfway up, and give about 2; holding
    // the last key gives 4.
    EXPECT_NEAR(m_Root->GetLocalPosition().y, 4.0f, 1e-4f);
}

TEST_F(SampleAnimationClipTest, AFloatWriteThatDestroysTheClipEndsTheSampling)
{
    ClipDestroyingField* field = Add<ClipDestroyingField>(m_Arm->GetGameObjectPtr(), kClassClipDestroyingField);
    AnimationClip* clip = NewClip("doomed");
    FloatCurve speed;
    speed.path = "arm";
    speed.classID = kClassClipDestroyingField;
    speed.attribute = "m_Speed";
    speed.curve.AddKey(Keyframe(0.0f, 0.0f));
    speed.curve.AddKey(Keyframe(1.0f, 6.0f));
    FloatCurve height;
    height.classID = 4;
    height.attribute = "m_LocalPosition.y";
    height.curve.AddKey(Keyframe(0.0f, 0.0f));
    height.curve.AddKey(Keyframe(1.0f, 4.0f));
    // The order matters: speed must be written, and the clip destroyed, while height is still
    // waiting its turn.
    clip->GetFloatCurves().push_back(speed);
    clip->GetFloatCurves().push_back(height);
    clip->ClipWasModified();
    // Taken now because the clip pointer dangles after the sampling; only the ID can then be used
    // to ask whether the object exists.
    const int clipID = clip->GetInstanceID();
    field->victim = clip;

    SampleAnimationClip(*m_Root->GetGameObjectPtr(), *clip, 0.5f, 0);
    EXPECT_NEAR(field->m_Speed, 3.0f, 1e-5f);
    EXPECT_EQ(Object::InstanceIDToObjectNoLock(clipID), nullptr);
    // The height curve would have put 2 here at 0.5 s, so 0 shows that nothing was written after
    // the clip went away.
    EXPECT_EQ(m_Root->GetLocalPosition().y, 0.0f);
}

TEST_F(SampleAnimationClipTest, ATimeThatWrapsToNoNumberWritesNothing)
{
    AnimationClip* clip = NewClip("turn");
    AddRotation(*clip, "arm", TurnY(0.0f), TurnY(90.0f), 1.0f);
    AddPositionX(*clip, "arm/hand", 0.0f, 0.0f, 1.0f, 2.0f);
    FloatCurve height;
    height.classID = 4;
    height.attribute = "m_LocalPosition.y";
    height.curve.AddKey(Keyframe(0.0f, 0.0f));
    height.curve.AddKey(Keyframe(1.0f, 4.0f));
    clip->GetFloatCurves().push_back(height);
    clip->ClipWasModified();
    // Leaves known values midway between the keys: 45 degrees, x = 1 and y = 2. Falling back to
    // either end of the clip would therefore show as a change.
    SampleAnimationClip(*m_Root->GetGameObjectPtr(), *clip, 0.5f, 0);

    const float inf = std::numeric_limits<float>::infinity();
    // Mode 8 is not in the list below: it clamps, and a clamped infinity is an ordinary time. A
    // NaN that reached a transform would fail the checks, since it compares equal to nothing.
    for (float time : { std::numeric_limits<float>::quiet_NaN(), inf, -inf })
        for (int wrapMode : { 0, 2, 4 })
        {
            SampleAnimationClip(*m_Root->GetGameObjectPtr(), *clip, time, wrapMode);
            EXPECT_NEAR(DegreesAboutY(m_Arm->GetLocalRotation()), 45.0f, 0.01f) << time << " " << wrapMode;
            EXPECT_EQ(m_Hand->GetLocalPosition().x, 1.0f) << time << " " << wrapMode;
            EXPECT_EQ(m_Root->GetLocalPosition().y, 2.0f) << time << " " << wrapMode;
        }
}
