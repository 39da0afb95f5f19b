// Animation component tests: the scene classes with real renderers, the
// animation module, a time manager the tests set, and clips built in code.
//
// root (Animation)
// ├─ arm
// │  └─ hand
// └─ body (MeshRenderer)
#pragma once

#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationEvents.h"
#include "runtime/animation/AnimationModule.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/mesh/tests/MeshSceneFixture.h"
#include "runtime/scene/gameobject/DestroyRules.h"
#include "runtime/scene/managers/GlobalManagerTable.h"
#include "runtime/scene/time/TimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A logged line's message without the console's trailer.
inline std::string LoggedMessage(const CapturedConsoleLine& line)
{
    // The trailer is recognised by a newline, a space, a newline and then "(Filename:". A line
    // without that sequence comes back whole. The search finds the first occurrence, so a message
    // holding the same characters itself would be cut there.
    const size_t trailer = line.text.find("\n \n(Filename:");
    return trailer == std::string::npos ? line.text : line.text.substr(0, trailer);
}

// What states fired, with handlers that act on the component.
struct RecordedAnimationEvents
{
    // Names in firing order, repeats kept, so a test can compare both how often and in which order
    // events came.
    std::vector<std::string> names;
    std::map<std::string, std::function<void(Animation&, AnimationState&)>> handlers;

    static RecordedAnimationEvents& Get()
    {
        // One record shared by the whole process, because the firer is a plain function without a
        // fixture to write to. SetUp assigns a fresh object to it, which drops the names and
        // handlers of the test before.
        static RecordedAnimationEvents recorded;
        return recorded;
    }
    static void Fire(AnimationEvent& event, AnimationState* state, Animation* owner)
    {
        // The name is stored before the handler is looked up, so an event without a handler, or
        // fired with no owner or state, is still recorded. The handler may change the component,
        // hence nothing here touches the event or the state after it.
        const std::string name = event.functionName.c_str();
        Get().names.push_back(name);
        auto handler = Get().handlers.find(name);
        if (handler != Get().handlers.end() && owner != nullptr && state != nullptr)
            handler->second(*owner, *state);
    }
};

// Fixture with a clock, the hierarchy drawn above and an Animation component on the root. Tests
// make clips with NewClip and the Add helpers, hand them over with Attach and move time through
// UpdateAt.
class AnimationComponentTest : public MeshSceneTest
{
protected:
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        MeshSceneTest::AddStandIns(standIns);
        // SetUp creates the time manager by its class identifier, which needs this registration
        // first.
        RegisterClass_TimeManager();
        RegisterAnimationModuleClasses(nullptr);
    }
    void SetUp() override
    {
        MeshSceneTest::SetUp();
        m_Time = static_cast<TimeManager*>(Object::CreateByClassID(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetGlobalManagerSlot(kTimeManagerSlot, m_Time);
        m_Time->SetTime(0.0);
        // Emptied before the firer is installed, so a test sees only its own events.
        RecordedAnimationEvents::Get() = RecordedAnimationEvents();
        SetStateEventFirer(RecordedAnimationEvents::Fire);
        m_Root = TransformOf(NewObject("root"));
        m_Arm = NewChild(m_Root, "arm");
        m_Hand = NewChild(m_Arm, "hand");
        m_Animation = Add<Animation>(m_Root->GetGameObjectPtr(), kClassAnimation);
    }
    void TearDown() override
    {
        // The firer and the manager slot are globals that outlast the fixture. Both are cleared
        // before the base teardown, so nothing it does can reach this test's recorder or clock
        // through them.
        SetStateEventFirer(nullptr);
        SetGlobalManagerSlot(kTimeManagerSlot, nullptr);
        MeshSceneTest::TearDown();
        LegacyCurveBinder::StaticDestroy();
    }

    // Moves the clock and runs the component's update at that time.
    void UpdateAt(double now)
    {
        // The manager and the component get the same time, so code that reads the clock during the
        // update agrees with the argument.
        m_Time->SetTime(now);
        m_Animation->UpdateAnimation(now);
    }

    // A legacy clip; curves and events are added by the callers.
    static AnimationClip* NewClip(const char* name, int wrapMode = 0)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetObjectName(name);
        clip->SetWrapMode(wrapMode);
        clip->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return clip;
    }
    // A linear x position from x0 at t0 to x1 at t1 (y and z 0).
    static void AddPositionX(AnimationClip& clip, const char* path, float t0, float x0, float t1, float x1)
    {
        Vector3Curve record;
        KeyframeTpl<Vector3f> first(t0, Vector3f(x0, 0, 0));
        KeyframeTpl<Vector3f> last(t1, Vector3f(x1, 0, 0));
        // Both keys get the slope of the line between them, which makes the curve straight: 0 to 2
        // over 0.5 s gives 4 per second. t1 must differ from t0, or the division has no finite
        // result.
        const float slope = (x1 - x0) / (t1 - t0);
        first.inSlope = first.outSlope = last.inSlope = last.outSlope = Vector3f(slope, 0, 0);
        record.curve.AddKey(first);
        record.curve.AddKey(last);
        record.path = path;
        clip.GetPositionCurves().push_back(record);
        // The record went in through the reference the clip returned, so the clip is told of the
        // change explicitly.
        clip.ClipWasModified();
    }
    static void AddRotation(AnimationClip& clip, const char* path, const Quaternionf& q0, const Quaternionf& q1, float t1)
    {
        // No slopes are set here, unlike for positions: the two keys, at 0 and t1, keep those
        // their constructor gives.
        QuaternionCurve record;
        record.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, q0));
        record.curve.AddKey(KeyframeTpl<Quaternionf>(t1, q1));
        record.path = path;
        clip.GetRotationCurves().push_back(record);
        clip.ClipWasModified();
    }
    static void AddEvent(AnimationClip& clip, float time, const char* name)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = name;
        clip.AddEvent(event);
        clip.ClipWasModified();
    }
    void Attach(std::initializer_list<AnimationClip*> clips)
    {
        Animation::ClipReferences references;
        for (AnimationClip* clip : clips)
            references.push_back(PPtr<AnimationClip>(clip));
        m_Animation->SetClips(references);
    }
    // Sorted: sampling re-sorts the states.
    std::vector<std::string> StateNames() const
    {
        std::vector<std::string> names;
        for (const AnimationState* state : m_Animation->GetStates())
            names.push_back(state->GetName().c_str());
        std::sort(names.begin(), names.end());
        return names;
    }

    TimeManager* m_Time = nullptr;
    Transform* m_Root = nullptr;
    Transform* m_Arm = nullptr;
    Transform* m_Hand = nullptr;
    Animation* m_Animation = nullptr;
};
