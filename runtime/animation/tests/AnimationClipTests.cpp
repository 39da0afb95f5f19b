// Animation clips: range, event order and firing, set-curve with its errors,
// the constant's life, the lifecycle of notifications (users, cached range,
// clip-changed hook), the destruction order and the motion's user list.
#include "runtime/animation/AnimationClip.h"
#include "runtime/animation/AnimationModule.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/CurveKeyEditing.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/object/MessageIdentifier.h"
#include "runtime/scene/tests/ObjectTestClasses.h"
#include "testing/TavrineControllerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// What users, the hook and the event firer saw, in order.
std::vector<std::string>& Seen()
{
    // One list is shared by the hook, the event firer and the message handler, which are plain
    // functions without a link to the fixture. It lives through the whole run, so tests empty it
    // before the step they look at.
    static std::vector<std::string> seen;
    return seen;
}

// An object that uses clips: its own user list, linked to the clip's.
class ClipUserRecorder : public NamedObject
{
public:
    static constexpr ClassID kClassID = 234;
    // The list is given its owner, so a message sent through the clip's users arrives at this
    // object.
    ClipUserRecorder(MemoryLabel label, int mode) : NamedObject(label, mode), list(this) {}
    int DynamicClassID() const override { return kClassID; }
    static void RegisterClass()
    {
        RegisterClassWithBase(kClassID, kClassNamedObject, NamedObject::RegisterClass, "ClipUserRecorder",
                              sizeof(ClipUserRecorder), ProduceObject<ClipUserRecorder>, false);
    }
    // The handler notes the receiver's name, which lets tests tell apart which user heard the
    // message and in what order.
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kDidModifyMotion, [](Object* o, int, MessageData&) {
            Seen().push_back(std::string(o->GetObjectName()) + " OnDidModifyMotion");
        }, 0);
    }
    // Linked with the clip's own user list by AddObjectUser, so each side can drop the link when
    // it goes away.
    ObjectUserList list;
};

// The clip may be null, as it is during a clip's destruction. The states are mentioned only when
// the list holds some, which keeps the usual entry short.
void RecordHook(AnimationClip* clip, ClipStateList& states)
{
    std::string entry = clip != nullptr ? std::string("hook ") + clip->GetObjectName() : std::string("hook null");
    if (!states.IsEmpty())
        entry += " states " + std::to_string(states.Count());
    Seen().push_back(entry);
}

void RecordEvent(AnimationEvent& event, AnimationState*, Object*) { Seen().push_back(event.functionName.c_str()); }

// Makes two keys that rise from 0 to 1. Tests pass t0 below t1.
AnimationCurve Ramp(float t0, float t1)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(t0, 0.0f));
    curve.AddKey(Keyframe(t1, 1.0f));
    return curve;
}

// Leaves all parameters but time and name at their defaults.
AnimationEvent EventAt(float time, const char* name)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    return event;
}

class AnimationClipTest : public ObjectModelTest
{
protected:
    // The recorder class has to be announced before RegisterAllClasses, and the handler table must
    // exist before InitializeAllClasses, where the recorder adds its handler. The hooks come last
    // and the list is emptied after them, so a test starts with nothing seen.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        RegisterClass_NamedObject();
        RegisterAnimationModuleClasses(nullptr);
        RegisterClassCallbacks(ClipUserRecorder::kClassID, ClipUserRecorder::RegisterClass,
                               ClipUserRecorder::InitializeClass, nullptr, nullptr);
        RegisterAllClasses();
        CreateMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        AnimationClip::SetClipChangedHook(RecordHook);
        AnimationClip::SetAnimationEventFirer(RecordEvent);
        Seen().clear();
    }
    // The hooks are static and would stay set for the next test. They are taken away before the
    // base class tears down, so nothing it does to clips is recorded.
    void TearDown() override
    {
        AnimationClip::SetClipChangedHook(nullptr);
        AnimationClip::SetAnimationEventFirer(nullptr);
        ObjectModelTest::TearDown();
    }

    // A clip as scripts make one: created, named and woken.
    static AnimationClip* NewClip(const char* name = "clip")
    {
        AnimationClip* clip = NewTestObject<AnimationClip>(kClassAnimationClip);
        clip->SetObjectName(name);
        // The wake-up makes the range count as unknown, so the first GetRange computes it. Curves
        // a test adds directly before that call are therefore covered.
        clip->AwakeAfterLoad(0);
        return clip;
    }
    // Links the user with the motion in both directions. The motion tells its users from the last
    // added to the first.
    static ClipUserRecorder* NewUser(Motion& motion, const char* name)
    {
        ClipUserRecorder* user = NewTestObject<ClipUserRecorder>(ClipUserRecorder::kClassID);
        user->SetObjectName(name);
        motion.AddObjectUser(user->list);
        return user;
    }
};
} // namespace

TEST_F(AnimationClipTest, NewClipDefaultsAndRegistration)
{
    // Made without NewClip on purpose: a wake-up would make the range be computed, and the
    // constructed state is what counts here.
    AnimationClip* clip = NewTestObject<AnimationClip>(kClassAnimationClip);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(Object::IsDerivedFromClassID(kClassAnimationClip, kClassMotion));
    EXPECT_EQ(clip->GetSampleRate(), 60.0f);
    EXPECT_EQ(clip->GetWrapMode(), 0);
    EXPECT_EQ(clip->GetAnimationType(), kClipTypeLegacy);
    EXPECT_TRUE(clip->GetUseHighQualityCurve());
    EXPECT_FALSE(clip->IsAnimatorClip());
    EXPECT_EQ(clip->GetMuscleClipConstant(), nullptr);
    // No block is taken until a constant is asked for, so a legacy clip costs no allocator memory.
    EXPECT_EQ(clip->GetClipAllocator().BlockCount(), 0);
    EXPECT_TRUE(clip->GetAnimationStates().IsEmpty());
    // Not computed before the first wake-up: the constructed (0, 0) stands.
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 0.0f));
}

TEST_F(AnimationClipTest, RangeCoversCurvesReferencesAndEvents)
{
    // The function fills a new clip directly through its lists; the range is then asked for the
    // first time.
    struct Case
    {
        const char* name;
        std::function<void(AnimationClip&)> fill;
        std::pair<float, float> range;
    };
    const Case cases[] = {
        {"empty", [](AnimationClip&) {}, {0.0f, 1.0f}},
        {"references held one sample",
         [](AnimationClip& clip) {
             // The last reference key is held for one sample, so at 30 samples a second a key at 2
             // ends the range at 2 + 1/30.
             clip.SetSampleRate(30.0f);
             PPtrCurve& record = clip.GetPPtrCurves().emplace_back();
             record.curve.push_back(PPtrKeyframe{0.0f, PPtr<Object>()});
             record.curve.push_back(PPtrKeyframe{2.0f, PPtr<Object>()});
             clip.GetPPtrCurves().emplace_back(); // no keys: no say
         },
         {0.0f, 2.0f + 1.0f / 30.0f}},
        {"events and a float curve",
         [](AnimationClip& clip) {
             // The events reach to 1.0 and the curve to 0.8, so the end comes from the events and
             // the start from the curve.
             clip.AddEvent(EventAt(0.5f, "a"));
             clip.AddEvent(EventAt(1.0f, "b"));
             clip.GetFloatCurves().emplace_back().curve = Ramp(0.0f, 0.8f);
         },
         {0.0f, 1.0f}},
        {"every kind of curve",
         [](AnimationClip& clip) {
             // Here the smallest time, 0.1, comes from the scale curve and the largest, 3, from
             // the position curve, so every list has to be looked at.
             clip.GetRotationCurves().emplace_back().curve.AddKey(KeyframeQuaternion(0.2f, Quaternionf(0, 0, 0, 1)));
             clip.GetPositionCurves().emplace_back().curve.AddKey(KeyframeVector3(3.0f, Vector3f(0, 0, 0)));
             clip.GetScaleCurves().emplace_back().curve.AddKey(KeyframeVector3(0.1f, Vector3f(1, 1, 1)));
             clip.GetScaleCurves().emplace_back(); // no keys: no say
         },
         {0.1f, 3.0f}},
    };
    for (const Case& c : cases)
    {
        AnimationClip* clip = NewClip();
        c.fill(*clip);
        EXPECT_EQ(clip->GetRange(), c.range) << c.name;
    }

    // The sample rate is a plain write: the cached range stays.
    AnimationClip* clip = NewClip();
    PPtrCurve& record = clip->GetPPtrCurves().emplace_back();
    record.curve.push_back(PPtrKeyframe{1.0f, PPtr<Object>()});
    EXPECT_FLOAT_EQ(clip->GetRange().second, 1.0f + 1.0f / 60.0f);
    // With ten samples a second a new computation would give 1.1. The old 1 + 1/60 is expected
    // because this setter does not reset the cache.
    clip->SetSampleRate(10.0f);
    EXPECT_FLOAT_EQ(clip->GetRange().second, 1.0f + 1.0f / 60.0f);
}

TEST_F(AnimationClipTest, EventsKeepTimeOrderNewBeforeEqual)
{
    AnimationClip* clip = NewClip();
    clip->AddEvent(EventAt(2.0f, "two"));
    clip->AddEvent(EventAt(1.0f, "one"));
    // Asking now puts (1, 2) into the cache. The later events must reset it, or the last check
    // would still see this range.
    EXPECT_EQ(clip->GetRange(), std::make_pair(1.0f, 2.0f));
    // An event without a time goes last, where it cannot upset the order.
    clip->AddEvent(EventAt(std::nanf(""), "no time"));
    // Meets an event of the same time and goes in before it, so among equal times the last one
    // added comes first.
    clip->AddEvent(EventAt(1.0f, "new one"));
    clip->AddEvent(EventAt(0.5f, "half"));
    clip->AddEvent(EventAt(3.0f, "three"));
    std::vector<std::string> names;
    for (const AnimationEvent& event : clip->GetEvents())
        names.push_back(event.functionName.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"half", "new one", "one", "two", "three", "no time"}));
    EXPECT_TRUE(clip->HasEvents());
    // The event without a time stands at the end of the list but must not become the end of the
    // range, which stays at 3.
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.5f, 3.0f));
}

TEST_F(AnimationClipTest, FireEventsInRange)
{
    // Events are named after their index in the list of times, so "2" is the third one added.
    struct Case
    {
        std::vector<float> times;
        float from, to;
        std::vector<std::string> fired;
    };
    // With from below to, the times after from and up to to are due; a start of exactly 0 is
    // included. With from above to, first the times after from are due and then those before to:
    // from 0.9 to 0.2 fires 0.95 and then 0.1. Equal ends fire nothing.
    const Case cases[] = {
        {{0, 0, 0.5f}, 0, 0.5f, {"1", "2"}},      // only the first event at exactly 0 (added last)
        {{0, 0, 0.5f}, 0.25f, 0.5f, {"2"}},
        {{0.1f, 0.5f, 0.95f}, 0.1f, 0.5f, {"1"}}, // from excluded, to included
        {{0.1f, 0.5f, 0.95f}, 0.9f, 0.1f, {"2"}}, // wrapped: to excluded
        {{0.1f, 0.5f, 0.95f}, 0.9f, 0.2f, {"2", "0"}},
        {{0.1f, 0.5f, 0.95f}, 0.5f, 0.5f, {}},
        {{}, 0, 1, {}},
    };
    for (const Case& c : cases)
    {
        AnimationClip* clip = NewClip();
        for (size_t i = 0; i < c.times.size(); ++i)
            clip->AddEvent(EventAt(c.times[i], std::to_string(i).c_str()));
        Seen().clear();
        // The hook writes to the same list as the firer. It is off during the call so that the
        // list holds fired names alone.
        AnimationClip::SetClipChangedHook(nullptr);
        clip->FireAnimationEventsInRange(c.from, c.to, nullptr);
        AnimationClip::SetClipChangedHook(RecordHook);
        EXPECT_EQ(Seen(), c.fired) << c.from << " -> " << c.to;
    }
}

TEST_F(AnimationClipTest, AnEventHandlerMayChangeTheClipWhileItFires)
{
    // What the handler of event "1" does to the clip it is fired from; every
    // event that was due fires once, nothing added meanwhile fires.
    enum Action
    {
        kAddLater,   // enough events after the range to move the list's storage
        kAddEarlier, // an event before the one firing (at most a few times)
        kDestroy,    // the clip goes away
    };
    struct Case
    {
        Action action;
        float from, to;
        std::vector<std::string> fired;
    };
    // In the wrapped case, 0.15 to 0.05, the events at 0.2 and 0.3 are due. The event added at
    // 0.01 would fall into the second stretch, yet it must not fire, as it came during the firing.
    const Case cases[] = {
        {kAddLater, 0.0f, 1.0f, {"0", "1", "2"}},
        {kAddEarlier, 0.0f, 1.0f, {"0", "1", "2"}},
        {kAddEarlier, 0.15f, 0.05f, {"1", "2"}},
        {kDestroy, 0.0f, 1.0f, {"0", "1", "2"}},
    };
    // Static, because the firer below is a lambda without captures and can reach nothing else. All
    // three are set anew for each case.
    static AnimationClip* clip = nullptr;
    static Action action;
    static int handled;
    for (const Case& c : cases)
    {
        clip = NewClip();
        action = c.action;
        handled = 0;
        for (int i = 0; i < 3; ++i)
            clip->AddEvent(EventAt(0.1f * (float)(i + 1), std::to_string(i).c_str()));
        // Adding events and destroying the clip would both call the hook, whose entries would mix
        // with the fired names.
        AnimationClip::SetClipChangedHook(nullptr);
        AnimationClip::SetAnimationEventFirer([](AnimationEvent& event, AnimationState*, Object*) {
            Seen().push_back(event.functionName.c_str());
            // The counter rises for event "1" alone. Should that event be fired again and again
            // because the list shifts, the changes stop after four times and the test fails
            // instead of running on.
            if (event.functionName != "1" || ++handled > 4)
                return;
            if (action == kAddLater)
                for (int i = 0; i < 64; ++i)
                    clip->AddEvent(EventAt(5.0f, "late"));
            else if (action == kAddEarlier)
                clip->AddEvent(EventAt(0.01f, "early"));
            else
                DestroyObjectNoChecks(clip);
        });
        Seen().clear();
        clip->FireAnimationEventsInRange(c.from, c.to, nullptr);
        EXPECT_EQ(Seen(), c.fired) << c.action << ": " << c.from << " -> " << c.to;
        // The clip pointer may dangle after the destroying case, so nothing touches it here; the
        // next case sets it to a new clip.
        AnimationClip::SetAnimationEventFirer(RecordEvent);
        AnimationClip::SetClipChangedHook(RecordHook);
    }
}

// An animator's leaf fires what its update passed: one update of a
// one-second clip from a set state time, through the controller records
// (their clip-info entry) and the animator's firing of it.
TEST_F(AnimationClipTest, AnAnimatorLeafFiresTheEventsItsUpdatePassed)
{
    const float kFresh = -1.0f; // the records' first update, as built
    // Times are normalized, and the clip lasts one second, so dt and the step in normalized time
    // are the same number at speed 1.
    struct Case
    {
        const char* name;
        float previous; // the state's normalized time before the update
        float dt;
        float stateSpeed; // negative plays the clip backwards
        bool loop;
        float jumpTo; // a go-to of the state to this time, or −1
        bool zeroWeight;
        std::vector<std::string> fired;
    };
    // From 0.9 a step of 0.2 ends at 1.1: it passes 0.95 and then 0 of the next loop. Steps
    // backwards list the passed events in clip order, so 0.6 to 0.2 gives "quarter" before "half".
    // A reversed state reads the clip at one minus its time: 0.4 to 0.6 is 0.6 down to 0.4 and
    // passes "half". Reaching 1.0 exactly leaves "start" to the following update.
    const Case cases[] = {
        { "forward", 0.1f, 0.3f, 1.0f, true, -1.0f, false, { "quarter" } },
        { "first update", kFresh, 0.3f, 1.0f, true, -1.0f, false, { "start", "quarter" } },
        { "to the end and on from the start", 0.9f, 0.2f, 1.0f, true, -1.0f, false, { "end", "start" } },
        { "over two loops", 0.1f, 2.2f, 1.0f, true, -1.0f, false, { "quarter", "half", "end", "start", "quarter" } },
        { "backward", 0.6f, -0.4f, 1.0f, true, -1.0f, false, { "quarter", "half" } },
        { "backward past the start", 1.1f, -0.2f, 1.0f, true, -1.0f, false, { "start", "end" } },
        { "reversed state", 0.4f, 0.2f, -1.0f, true, -1.0f, false, { "half" } },
        { "reversed past the start", 0.9f, 0.2f, -1.0f, true, -1.0f, false, { "start", "end" } },
        { "a jump fires only its own step", 0.1f, 0.1f, 1.0f, true, 0.55f, false, { "half" } },
        { "a clip that holds its end", 0.9f, 0.4f, 1.0f, false, -1.0f, false, { "end" } },
        { "weight 0", 0.1f, 0.3f, 1.0f, true, -1.0f, true, {} },
        { "exactly to the end", 0.75f, 0.25f, 1.0f, true, -1.0f, false, { "end" } },
        { "on from exactly the end", 1.0f, 0.25f, 1.0f, true, -1.0f, false, { "start", "quarter" } },
        // Below zero a looping state counts back from the clip's end.
        { "backward below zero", -0.2f, -0.4f, 1.0f, true, -1.0f, false, { "half" } },
        { "backward from the first update", kFresh, -0.3f, 1.0f, true, -1.0f, false, { "end" } },
        { "backward past the start below zero", -0.9f, -0.3f, 1.0f, true, -1.0f, false, { "start", "end" } },
        { "forward below zero", -0.6f, 0.3f, 1.0f, true, -1.0f, false, { "half" } },
        { "forward from below zero past the start", -0.1f, 0.3f, 1.0f, true, -1.0f, false, { "end", "start" } },
        { "a huge step passes the clip once", 0.1f, 1e10f, 1.0f, true, -1.0f, false, { "quarter", "half", "end" } },
        // A state time folded back near zero keeps the stretch of its step.
        { "over the fold", 65535.9f, 0.2f, 1.0f, true, -1.0f, false, { "end", "start" } },
        { "not a number", std::nanf(""), 0.3f, 1.0f, true, -1.0f, false, {} },
    };
    // One clip serves all cases, since firing does not change its events.
    AnimationClip* clip = NewClip("leaf");
    const std::pair<const char*, float> events[] = { { "start", 0.0f }, { "quarter", 0.25f }, { "half", 0.5f }, { "end", 0.95f } };
    for (const auto& e : events)
        clip->AddEvent(EventAt(e.second, e.first));
    for (const Case& c : cases)
    {
        // Declared first in the loop, so it outlives the controller and the animator records built
        // in it.
        tavrine::memory::ChainedAllocator allocator(1 << 14);
        controllertest::Controller controller = controllertest::Build(controllertest::Options(), allocator);
        controller.clips[0]->m_LoopTime = c.loop;
        const tavrine::StateMachineConstant& machine = *controller.constant->m_StateMachineArray[0];
        // The built controller hands out its states as const. The cast writes the speed into this
        // case's own records before the animator is created from them.
        const_cast<tavrine::StateConstant&>(*machine.m_StateConstantArray[0]).m_Speed = c.stateSpeed;
        controllertest::Animator animator;
        ASSERT_TRUE(animator.Create(controller, nullptr, allocator)) << c.name;
        tavrine::StateMachineMemory& state = *animator.ControllerState().m_StateMachineMemory[0];
        // A fresh state keeps its time as built, so that its first update counts an event at
        // exactly 0. Not-a-number differs from every value and is therefore written.
        if (c.previous != kFresh)
            state.m_CurrentStatePreviousTime = c.previous;
        if (c.jumpTo >= 0.0f)
        {
            // Both are needed for the jump: the flag makes the state take the request, and the
            // request holds the time. The event at 0.25 lies between the old time 0.1 and the new
            // 0.55 and must not fire.
            state.m_ActiveGotoState = true;
            animator.requests[0].m_NormalizedTime = c.jumpTo;
        }
        animator.Frame(c.dt);
        const tavrine::ControllerWorkspace& workspace = *animator.workspace->m_ControllerWorkspace;
        // The machine plays one clip, and the entry read below exists only if the update wrote it.
        ASSERT_EQ(workspace.m_ClipInfoCount, 1u) << c.name;
        // A copy, so the weight can be set to 0 without changing what the animator's update left
        // in the workspace.
        tavrine::ClipInfo info = workspace.m_ClipInfos[0];
        if (c.zeroWeight)
            info.m_Weight = 0.0f;
        Seen().clear();
        Animator::FireLeafEvents(*clip, info, *controller.clips[0], nullptr);
        float from = 0.0f, to = 0.0f;
        // Computed once more for the failure text alone: it shows the stretch of clip time and the
        // number of wraps behind a wrong list.
        const int32_t wraps = tavrine::LeafEventClipTimes(info, *controller.clips[0], from, to);
        EXPECT_EQ(Seen(), c.fired) << c.name << ": clip time " << from << " -> " << to << ", wraps " << wraps;
        // The animator's records are given back while their allocator still exists.
        animator.Destroy(allocator);
    }
}

TEST_F(AnimationClipTest, SetCurveSortsPropertiesAndReportsErrors)
{
    // What the clip holds before the call under test: nothing, one curve of a kind, or a type
    // other than legacy.
    enum Setup
    {
        kNothing,
        kRotation,
        kPosition,
        kFloat,
        kGeneric,
    };
    // The flag changed says whether the user and the hook are told. It can be true together with
    // an error, so both are stated for every case.
    struct Case
    {
        Setup setup;
        int classID;
        const char* attribute;
        bool withCurve;
        const char* error; // null: none
        bool changed;
        int rotations, positions, scales, floats;
    };
    // Class 224 keeps rotation in the rotation curves, but its position goes to the float curves.
    // An invalid component such as m_LocalScale.q is reported, yet its record is made and the
    // change is announced. Removing one component of a position, rotation or scale is refused; the
    // bare property name removes the whole record.
    const Case cases[] = {
        {kGeneric, 4, "m_LocalPosition.x", true,
         "Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips", false, 0, 0, 0, 0},
        {kNothing, -1, "m_LocalPosition.x", true,
         "Can't assign curve because the type does not inherit from Component.", false, 0, 0, 0, 0},
        {kNothing, 4, "m_LocalPosition.x", true, nullptr, true, 0, 1, 0, 0},
        {kNothing, 4, "localPosition.z", true, nullptr, true, 0, 1, 0, 0},
        {kNothing, 224, "m_LocalPosition.x", true, nullptr, true, 0, 0, 0, 1},
        {kNothing, 224, "localRotation.w", true, nullptr, true, 1, 0, 0, 0},
        {kNothing, 4, "m_LocalScale.y", true, nullptr, true, 0, 0, 1, 0},
        {kNothing, 4, "m_LocalScale.q", true,
         "Can't assign curve because m_LocalScale.q is not a valid Transform property.", true, 0, 0, 1, 0},
        {kNothing, 4, "m_LocalPosition.w", true,
         "Can't assign curve because m_LocalPosition.w is not a valid Transform property.", true, 0, 1, 0, 0},
        {kRotation, 4, "m_LocalRotation.x", false,
         "Can't remove individual animation rotation curve m_LocalRotation.x you must remove the entire animation "
         "curve with m_LocalRotation.",
         false, 1, 0, 0, 0},
        {kRotation, 4, "m_LocalRotation", false, nullptr, true, 0, 0, 0, 0},
        {kRotation, 4, "localRotation", false, nullptr, true, 0, 0, 0, 0},
        {kNothing, 4, "localRotation", false, nullptr, false, 0, 0, 0, 0},
        {kPosition, 4, "m_LocalPosition.y", false,
         "Can't remove individual position animation curve m_LocalPosition.y you must remove the entire animation "
         "curve with m_LocalPosition.",
         false, 0, 1, 0, 0},
        {kNothing, 4, "localScale.z", false,
         "Can't remove individual scale animation curve localScale.z you must remove the entire animation curve "
         "with m_LocalScale.",
         false, 0, 0, 0, 0},
        {kFloat, 23, "material._Color.r", true, nullptr, true, 0, 0, 0, 1}, // replaces
        {kFloat, 23, "material._Color.g", true, nullptr, true, 0, 0, 0, 2},
        {kFloat, 23, "material._Color.r", false, nullptr, true, 0, 0, 0, 0},
        {kNothing, 23, "material._Color.r", false, nullptr, false, 0, 0, 0, 0},
    };
    const AnimationCurve curve = Ramp(0.0f, 2.0f);
    for (const Case& c : cases)
    {
        AnimationClip* clip = NewClip();
        // Gives the clip someone to tell, so that a missing notification can be seen.
        NewUser(*clip, "user");
        if (c.setup == kGeneric)
            clip->SetAnimationType(kClipTypeGeneric);
        else if (c.setup == kRotation)
            clip->SetCurve("a/b", 4, nullptr, "m_LocalRotation.y", &curve);
        else if (c.setup == kPosition)
            clip->SetCurve("a/b", 4, nullptr, "m_LocalPosition.y", &curve);
        else if (c.setup == kFloat)
            clip->SetCurve("a/b", 23, nullptr, "material._Color.r", &curve);
        // Drops the entries that the setup calls made; the list then belongs to the one call under
        // test.
        Seen().clear();
        LogCapture log;
        // A null curve asks for removal, any other sets or replaces the record.
        clip->SetCurve("a/b", c.classID, nullptr, c.attribute, c.withCurve ? &curve : nullptr);
        std::vector<std::string> messages = log.Messages();
        // Takes off one closing newline, so the table can give the texts without it.
        for (std::string& message : messages)
            if (!message.empty() && message.back() == '\n')
                message.pop_back();
        if (c.error != nullptr)
            EXPECT_EQ(messages, std::vector<std::string>{c.error}) << c.attribute;
        else
            EXPECT_TRUE(messages.empty()) << c.attribute << ": " << (messages.empty() ? "" : messages[0]);
        // The users hear of the change before the hook is called. A call that is refused, or that
        // finds nothing to remove, tells neither.
        const std::vector<std::string> told{"user OnDidModifyMotion", "hook clip"};
        EXPECT_EQ(Seen(), c.changed ? told : std::vector<std::string>{}) << c.attribute;
        EXPECT_EQ((int)clip->GetRotationCurves().size(), c.rotations) << c.attribute;
        EXPECT_EQ((int)clip->GetPositionCurves().size(), c.positions) << c.attribute;
        EXPECT_EQ((int)clip->GetScaleCurves().size(), c.scales) << c.attribute;
        EXPECT_EQ((int)clip->GetFloatCurves().size(), c.floats) << c.attribute;
    }
}

TEST_F(AnimationClipTest, SetCurveMergesComponentsAndMatchesRecords)
{
    AnimationClip* clip = NewClip();
    const AnimationCurve x = Ramp(0.0f, 1.0f);
    const AnimationCurve y = Ramp(0.5f, 1.0f);
    // The short and the long spelling of a property name lead to the same record, as the next call
    // shows by adding y to it.
    clip->SetCurve("root", 4, nullptr, "m_LocalPosition.x", &x);
    clip->SetCurve("root", 4, nullptr, "localPosition.y", &y);
    clip->SetCurve("root/child", 4, nullptr, "m_LocalPosition.z", &x);
    ASSERT_EQ(clip->GetPositionCurves().size(), 2u);
    const AnimationCurveVector3& merged = clip->GetPositionCurves()[0].curve;
    // The keys of x lie at 0 and 1, those of y at 0.5 and 1. Together they give the times 0, 0.5
    // and 1.
    ASSERT_EQ(merged.GetKeyCount(), 3);
    EXPECT_EQ(merged.GetKey(1).time, 0.5f);
    // x has no key at 0.5, so its value there is interpolated from its neighbours. Otherwise
    // adding y would change the movement in x.
    EXPECT_FLOAT_EQ(merged.GetKey(1).value.x, InterpolateKey(x.GetKey(0), x.GetKey(1), 0.5f).value);
    EXPECT_EQ(merged.GetKey(2).value, Vector3f(1, 1, 0));
    // A path is matched in full: "root" is not "root/child".
    EXPECT_EQ(clip->GetPositionCurves()[1].path, "root/child");

    // Float records differ by class, path, attribute or script; a new record
    // copies the curve with its wrap modes.
    AnimationCurve wrapped = Ramp(0.0f, 1.0f);
    // The setter takes a wrap setting, while the record is checked for the curve's own code; the
    // two belong to different sets of names.
    wrapped.SetPostInfinity(kCurveWrapRepeat);
    clip->SetCurve("root", 23, nullptr, "m_Color.r", &wrapped);
    clip->SetCurve("root", 25, nullptr, "m_Color.r", &x);
    clip->SetCurve("other", 23, nullptr, "m_Color.r", &x);
    clip->SetCurve("root", 23, nullptr, "m_Color.r", &wrapped);
    // Four calls make three records: class 25 and the path "other" each need a new one, and the
    // last call finds the first record again.
    ASSERT_EQ(clip->GetFloatCurves().size(), 3u);
    const FloatCurve& record = clip->GetFloatCurves()[0];
    EXPECT_EQ(record.curve.GetPostInfinityCode(), kCurveRepeat);
    EXPECT_EQ(record.classID, 23);
    EXPECT_EQ(record.attribute, "m_Color.r");
    EXPECT_EQ(record.hash, 0u);

    // A record's own curve and path may be given for another property while
    // the list grows under it.
    FloatCurves& floats = clip->GetFloatCurves();
    // Adds records with ever new attributes until no room is left. The next new record then has to
    // move the storage.
    for (int i = 0; floats.size() < floats.capacity(); ++i)
        clip->SetCurve("filler", 23, nullptr, std::to_string(i).c_str(), &x);
    // Both the path and the curve point into the list's first record. SetCurve has to finish with
    // them, or hold copies, before the growth moves that record away.
    clip->SetCurve(floats[0].path.c_str(), 23, nullptr, "m_Color.b", &floats[0].curve);
    EXPECT_EQ(floats.back().path, "root");
    EXPECT_EQ(floats.back().attribute, "m_Color.b");
    // The new record must carry the wrap mode of the curve given, which would be lost if the
    // source were read after the move.
    EXPECT_EQ(floats.back().curve.GetPostInfinityCode(), kCurveRepeat);
    EXPECT_EQ(floats.back().curve.GetKeyCount(), 2);
}

TEST_F(AnimationClipTest, ConstantOfAnAnimatorClip)
{
    AnimationClip* clip = NewClip();
    // Set first, because SetCurve refuses clips that are not legacy. That refusal is what leaves
    // the constant alone below.
    clip->SetAnimationType(kClipTypeGeneric);
    ASSERT_NE(clip->AllocateMuscleClip(256), nullptr);
    clip->GetBindingConstant().genericBindings.push_back(GenericBinding{});
    EXPECT_NE(clip->GetMuscleClipConstant(), nullptr);
    EXPECT_TRUE(clip->IsAnimatorClip());
    {
        LogCapture log;
        const AnimationCurve curve = Ramp(0, 1);
        clip->SetCurve("", 4, nullptr, "m_LocalPosition.x", &curve);
    }
    // A successful SetCurve would have released the constant, since it no longer matches the
    // curves. The refused call must have no such effect.
    EXPECT_NE(clip->GetMuscleClipConstant(), nullptr);
    EXPECT_EQ(clip->GetMuscleClipSize(), 256u);
    clip->ClearCurves();
    EXPECT_EQ(clip->GetMuscleClipConstant(), nullptr);
    EXPECT_EQ(clip->GetMuscleClipSize(), 0u);
    // The allocator gives back its memory as well, and does not just forget the constant.
    EXPECT_EQ(clip->GetClipAllocator().BlockCount(), 0);
    EXPECT_TRUE(clip->GetBindingConstant().genericBindings.empty());
    // Zero capacity shows that the bindings' storage is released too; a plain clear would keep it.
    EXPECT_EQ(clip->GetBindingConstant().genericBindings.capacity(), 0u);
    // Clearing the content does not turn the clip back into a legacy one.
    EXPECT_EQ(clip->GetAnimationType(), kClipTypeGeneric);
}

TEST_F(AnimationClipTest, ConsistencyRepairsAnUnknownClipType)
{
    // The pairs are the type set and the type expected. 1, 2 and 3 are known and stay; 7, 0 and -3
    // become 1, the legacy type.
    const std::pair<int, int> cases[] = {{7, 1}, {0, 1}, {-3, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const auto& [stored, repaired] : cases)
    {
        AnimationClip* clip = NewClip();
        NewUser(*clip, "user");
        clip->SetAnimationType(stored);
        clip->AllocateMuscleClip(64);
        Seen().clear();
        clip->CheckConsistency();
        EXPECT_EQ(clip->GetAnimationType(), repaired) << stored;
        // The constant is released only when the type had to be repaired. Under type 1 it stays
        // even though the clip is not an animator clip.
        EXPECT_EQ(clip->GetMuscleClipConstant() != nullptr, stored == repaired) << stored;
        EXPECT_EQ(clip->IsAnimatorClip(), repaired != 1) << stored;
        // The repair is silent: neither the users nor the hook hear of it.
        EXPECT_TRUE(Seen().empty()) << stored;
    }
}

TEST_F(AnimationClipTest, StatisticsCountTheConstantsBindings)
{
    AnimationClip* clip = NewClip();
    // Without a constant the counts are zero.
    EXPECT_EQ(clip->GetStatistics().totalCurves, 0);
    clip->SetAnimationType(kClipTypeGeneric);
    clip->AllocateMuscleClip(128);
    // The bindings are filled by name here because the order of the arguments differs from that of
    // the record's fields.
    auto binding = [](uint16_t classID, uint32_t attribute, uint8_t customType, uint8_t reference) {
        GenericBinding b;
        b.classID = classID;
        b.attribute = attribute;
        b.customType = customType;
        b.isObjectReference = reference;
        return b;
    };
    // For class 4, attribute 1 counts as position, 2 as rotation and 3 as scale. The object
    // reference counts by its flag, and class 95 with custom type 8 as a muscle. The remaining
    // binding of class 95 and the one of class 23 are generic.
    for (const GenericBinding& b : {binding(4, 1, 0, 0), binding(4, 2, 0, 0), binding(4, 2, 0, 0), binding(4, 3, 0, 0),
                                    binding(4, 9, 0, 0), binding(212, 7, 0, 1), binding(95, 3, 8, 0),
                                    binding(95, 3, 0, 0), binding(23, 5, 0, 0)})
        clip->GetBindingConstant().genericBindings.push_back(b);
    const AnimationClipStats stats = clip->GetStatistics();
    EXPECT_EQ(stats.size, 128);
    EXPECT_EQ(stats.positionCurves, 1);
    EXPECT_EQ(stats.rotationCurves, 2);
    EXPECT_EQ(stats.scaleCurves, 1);
    EXPECT_EQ(stats.pptrCurves, 1);
    EXPECT_EQ(stats.muscleCurves, 1);
    EXPECT_EQ(stats.genericCurves, 2);
    // The kinds above add up to eight. The ninth binding, class 4 with attribute 9, fits none of
    // them and appears in the total alone.
    EXPECT_EQ(stats.totalCurves, 9);
}

TEST_F(AnimationClipTest, LifecycleOfNotifications)
{
    // The four flags are independent effects of one call. Each case states all of them, so an
    // extra effect fails just like a missing one.
    struct Case
    {
        const char* name;
        std::function<void(AnimationClip&)> change;
        bool constantReleased;
        bool usersTold;
        bool rangeReset;
        bool hookCalled;
    };
    const AnimationCurve curve = Ramp(0, 1);
    const Case cases[] = {
        {"AwakeAfterLoad", [](AnimationClip& clip) { clip.AwakeAfterLoad(0); }, false, true, true, true},
        {"CheckConsistency with a bad type",
         [](AnimationClip& clip) {
             clip.SetAnimationType(9);
             clip.CheckConsistency();
         },
         true, false, false, false},
        {"ClipWasModified", [](AnimationClip& clip) { clip.ClipWasModified(); }, true, true, true, true},
        {"SetCurve", [&curve](AnimationClip& clip) { clip.SetCurve("", 23, nullptr, "m_A", &curve); }, true, true,
         true, true},
        {"ClearCurves", [](AnimationClip& clip) { clip.ClearCurves(); }, true, true, true, true},
        {"AddEvent", [](AnimationClip& clip) { clip.AddEvent(EventAt(0.5f, "e")); }, false, true, true, true},
        {"EnsureQuaternionContinuity", [](AnimationClip& clip) { clip.EnsureQuaternionContinuity(); }, false, false,
         false, true},
        {"plain writes",
         [](AnimationClip& clip) {
             clip.SetSampleRate(24.0f);
             clip.SetWrapMode(2);
             clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)));
         },
         false, false, false, false},
    };
    for (const Case& c : cases)
    {
        AnimationClip* clip = NewClip();
        NewUser(*clip, "user");
        // Gives every case a constant to lose, whatever the clip's type.
        clip->AllocateMuscleClip(64);
        // The empty clip's range is cached now, so a later 5.0 can come only from a new
        // computation.
        clip->GetRange(); // (0, 1): cached
        Seen().clear();
        c.change(*clip);
        EXPECT_EQ(clip->GetMuscleClipConstant() == nullptr, c.constantReleased) << c.name;
        // Users come before the hook in every case that tells both. EnsureQuaternionContinuity
        // calls the hook alone.
        std::vector<std::string> expected;
        if (c.usersTold)
            expected.push_back("user OnDidModifyMotion");
        if (c.hookCalled)
            expected.push_back("hook clip");
        EXPECT_EQ(Seen(), expected) << c.name;
        // A curve added behind the clip's back shows only in a reset range.
        clip->GetPositionCurves().emplace_back().curve.AddKey(KeyframeVector3(5.0f, Vector3f(0, 0, 0)));
        // Reads 5 when the call under test had reset the cache and the cached 1 when it had not.
        EXPECT_EQ(clip->GetRange().second == 5.0f, c.rangeReset) << c.name;
    }
}

TEST_F(AnimationClipTest, DestructionOrder)
{
    AnimationClip* clip = NewClip();
    ClipUserRecorder* first = NewUser(*clip, "first");
    ClipUserRecorder* second = NewUser(*clip, "second");
    // The node stands for an animation state that still uses the clip. It is a local, so the list
    // must let go of it before it ends.
    ClipStateListNode node;
    clip->GetAnimationStates().PushBack(node);
    clip->AllocateMuscleClip(64);
    Seen().clear();
    // The hook gets a null clip here, while the state list it receives is still filled: this is
    // its chance to reach the states.
    DestroyObjectNoChecks(clip);
    // The states let go first, then the users hear it, last entry first.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"hook null states 1", "second OnDidModifyMotion",
                                                "first OnDidModifyMotion"}));
    // The node is unlinked by the destruction even though the hook of this test only records.
    EXPECT_FALSE(node.IsInList());
    // The users' own lists are empty as well, so no user keeps a link to the destroyed clip.
    EXPECT_EQ(first->list.Count(), 0);
    EXPECT_EQ(second->list.Count(), 0);
}

TEST_F(AnimationClipTest, MotionUsersAreLinkedBothWays)
{
    AnimationClip* clip = NewClip();
    ClipUserRecorder* a = NewUser(*clip, "a");
    ClipUserRecorder* b = NewUser(*clip, "b");
    // One link shows on both sides: the clip counts two users, and each user counts its one clip.
    EXPECT_EQ(clip->GetUserList().Count(), 2);
    EXPECT_EQ(a->list.Count(), 1);
    Seen().clear();
    clip->NotifyObjectUsers(kDidModifyMotion);
    // The list is walked from its end, so the user added last hears first.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"b OnDidModifyMotion", "a OnDidModifyMotion"}));

    // A user that lets go hears no more; a destroyed user leaves no entry.
    ObjectUserList::Clear(a->list);
    Seen().clear();
    clip->NotifyObjectUsers(kDidModifyMotion);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"b OnDidModifyMotion"}));
    DestroyObjectNoChecks(b);
    // Neither way of leaving needs the clip's help: the cleared list and the destroyed user both
    // took their entry out of the clip's list.
    EXPECT_EQ(clip->GetUserList().Count(), 0);
}

TEST_F(AnimationClipTest, CopyCurveRangeShiftsAndLoops)
{
    AnimationClip* source = NewClip("source");
    AnimationClip* destination = NewClip("destination");
    // Ten samples a second set the distance of the added loop key to 0.1.
    source->SetSampleRate(10.0f);
    AnimationCurve x;
    // Squares as values make every key unlike the others, so the values show which source keys
    // were taken.
    for (int i = 0; i <= 4; ++i)
        x.AddKey(Keyframe((float)i, (float)(i * i)));
    source->SetCurve("p", 4, nullptr, "m_LocalPosition.x", &x);
    source->SetCurve("p", 4, nullptr, "m_LocalRotation.w", &x);
    source->SetCurve("p", 4, nullptr, "m_LocalScale.z", &x);
    source->SetCurve("p", 23, nullptr, "m_F", &x);
    // The reference curve and the event below are there to show that the copy leaves them out.
    source->GetPPtrCurves().emplace_back();
    source->AddEvent(EventAt(1.0f, "e"));
    Seen().clear();
    // The ends are given in reverse, 3 before 1, and the range still runs from 1 to 3.
    AnimationClip::CopyCurveRange(*source, *destination, 3.0f, 1.0f, true);
    // The copy tells no one; the destination's users and the hook hear nothing from it.
    EXPECT_TRUE(Seen().empty());
    ASSERT_EQ(destination->GetPositionCurves().size(), 1u);
    ASSERT_EQ(destination->GetRotationCurves().size(), 1u);
    ASSERT_EQ(destination->GetScaleCurves().size(), 1u);
    ASSERT_EQ(destination->GetFloatCurves().size(), 1u);
    EXPECT_TRUE(destination->GetPPtrCurves().empty());
    EXPECT_TRUE(destination->GetEvents().empty());

    const AnimationCurveVector3& position = destination->GetPositionCurves()[0].curve;
    ASSERT_EQ(position.GetKeyCount(), 4); // keys 1, 2, 3 shifted to 0, 1, 2 and the loop key
    EXPECT_EQ(position.GetKey(0).value.x, 1.0f);
    EXPECT_EQ(position.GetKey(2).value.x, 9.0f);
    // The last copied key stands at 2, and the loop key one sample later at 2 + 1/10. Its value is
    // that of the first key, 1, so the end leads back into the start.
    EXPECT_FLOAT_EQ(position.GetKey(3).time, 2.1f);
    EXPECT_EQ(position.GetKey(3).value.x, 1.0f);
    // Both wrap codes of the copied curve are clamp.
    EXPECT_EQ(position.GetPreInfinityCode(), kCurveClamp);
    EXPECT_EQ(position.GetPostInfinityCode(), kCurveClamp);
    const FloatCurve& floats = destination->GetFloatCurves()[0];
    EXPECT_EQ(floats.attribute, "m_F");
    EXPECT_EQ(floats.classID, 23);
    // Float curves go through the same steps as the vector curves: three keys from the range and
    // the loop key.
    EXPECT_EQ(floats.curve.GetKeyCount(), 4);
}
