// GameObject.SampleAnimation's internal call: the clip is sampled onto the
// object's hierarchy at the time wrapped by the clip's own wrap mode.
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/AnimationModule.h"
#include "runtime/bindings/InternalCallTable.h"
#include "runtime/bindings/tests/BindingsTestSupport.h"
#include "runtime/scene/gameobject/Transform.h"
#include "runtime/scripting/ManagedWrappers.h"

#include <cmath>
#include <cstring>

namespace
{
// The table holds untyped pointers, so this signature must match the native function exactly; the
// cast in Call does not check it.
typedef void (*SampleAnimationCall)(MonoObject* self, MonoObject* clip, float time);

class GameObjectAnimationBindingsTest : public BindingsTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        BindingsTest::AddStandIns(standIns);
        RegisterAnimationModuleClasses(nullptr);
    }

    // Finds the call by name in the generated table; null means it is not registered, which the
    // test asserts before calling.
    static SampleAnimationCall Call()
    {
        for (const InternalCallRow& row : GeneratedInternalCallRows())
            if (std::strcmp(row.name, "QortaEngine.GameObject::SampleAnimation") == 0)
                return reinterpret_cast<SampleAnimationCall>(const_cast<void*>(row.function));
        return nullptr;
    }
};

// Holds for a rotation about Y alone, where y is the sine and w the cosine of half the angle: y =
// w = sqrt(0.5) gives 2 * 45 = 90 degrees.
float DegreesAboutY(const Quaternionf& q) { return 2.0f * std::atan2(q.y, q.w) * 180.0f / 3.14159265f; }
} // namespace

TEST_F(GameObjectAnimationBindingsTest, SamplesWithTheClipsWrapMode)
{
    SampleAnimationCall sample = Call();
    ASSERT_NE(sample, nullptr);
    Transform* root = TransformOf(NewObject("root"));
    Transform* arm = NewChild(root, "arm");
    AnimationClip* clip =
        static_cast<AnimationClip*>(Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    ASSERT_NE(clip, nullptr);
    QuaternionCurve turn;
    // The curve names the child, so sampling on the root must find arm below it.
    turn.path = "arm";
    turn.curve.AddKey(KeyframeQuaternion(0.0f, Quaternionf::Identity()));
    turn.curve.AddKey(KeyframeQuaternion(1.0f, Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f))));
    clip->GetRotationCurves().push_back(turn);
    clip->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    struct Case
    {
        int wrapMode;
        float time, degrees;
    };
    // The clip turns from 0 to 90 degrees in one second. Mode 8 at 3 s stays at the end, mode 2 at
    // 2 s is back at the start, and mode 0 at exactly 1 s still gives the last key. Neighbouring
    // cases expect different angles, so a sample that did nothing would fail.
    const Case cases[] = { { 8, 3.0f, 90.0f }, { 2, 2.0f, 0.0f }, { 0, 1.0f, 90.0f } };
    for (const Case& c : cases)
    {
        clip->SetWrapMode(c.wrapMode);
        sample(GetOrCreateManagedWrapper(root->GetGameObjectPtr()), GetOrCreateManagedWrapper(clip), c.time);
        EXPECT_NEAR(DegreesAboutY(arm->GetLocalRotation()), c.degrees, 0.01f) << c.wrapMode;
    }
}
