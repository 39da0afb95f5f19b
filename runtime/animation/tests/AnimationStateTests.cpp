// Animation states on their own: time wrapping per mode, the stop rule of
// each mode, fades, negative speed and the unknown mode; and the events a
// state fires while it advances, recorded by a firer that stands in for the
// scripts (order per wrap mode, handlers that change time or direction).
#include "runtime/animation/AnimationEvents.h"
#include "runtime/animation/AnimationModule.h"
#include "runtime/animation/AnimationState.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scene/tests/ObjectTestClasses.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

namespace
{
// Advances single animation states by hand and checks their time, weight and stopping, and the
// events they fire. SetUp installs RecordStateEvent as the global event firer, which notes each
// event's name in the shared Fired() record and then runs the handler a test has stored under that
// name, if there is one. NewClip and Playing supply a clip and an enabled state whose clock starts
// at 0, so the values passed to UpdateAnimation are absolute times and the step is the difference
// from the previous one. Fired() outlives a test and has to be emptied before each run that
// compares names.
struct FiredEvents
{
    std::vector<std::string> names;
    std::map<std::string, std::function<void(AnimationState&)>> handlers;
};
// The firer's parameters have no room for a test's own data, so the record is one static object
// that both the firer and the tests can reach.
FiredEvents& Fired()
{
    static FiredEvents fired;
    return fired;
}

void RecordStateEvent(AnimationEvent& event, AnimationState* state, Animation*)
{
    // The name is copied before the handler runs, because a handler may clear the clip's event
    // list. The event is not read again after that.
    const std::string name = event.functionName.c_str();
    Fired().names.push_back(name);
    auto handler = Fired().handlers.find(name);
    // An event that comes without a state is still recorded, but its handler is skipped because it
    // needs a state to act on.
    if (handler != Fired().handlers.end() && state != nullptr)
        handler->second(*state);
}

class AnimationStateTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        // The order matters: classes are registered before they are initialised, and the message
        // table is created before that step and built after it.
        ObjectModelTest::SetUp();
        RegisterClass_NamedObject();
        RegisterAnimationModuleClasses(nullptr);
        RegisterAllClasses();
        CreateMessageHandlerTable();
        InitializeAllClasses();
        BuildMessageHandlerTable();
        SetStateEventFirer(RecordStateEvent);
        // Handlers left from an earlier test may hold pointers to that test's clip, so they are
        // dropped along with the names.
        Fired() = FiredEvents();
    }
    void TearDown() override
    {
        // The firer is global, so it is taken out before the object model goes down.
        SetStateEventFirer(nullptr);
        ObjectModelTest::TearDown();
    }

    // A clip over [0, length] (a position ramp) with the given events.
    static AnimationClip* NewClip(float length, const std::vector<std::pair<float, const char*>>& events = {})
    {
        AnimationClip* clip = NewTestObject<AnimationClip>(kClassAnimationClip);
        clip->SetObjectName("clip");
        Vector3Curve position;
        position.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        position.curve.AddKey(KeyframeTpl<Vector3f>(length, Vector3f(1, 0, 0)));
        clip->GetPositionCurves().push_back(position);
        // Events are added in the order given, which decides how events with equal times are
        // placed in the clip's list.
        for (const auto& entry : events)
        {
            AnimationEvent event;
            event.time = entry.first;
            event.functionName = entry.second;
            clip->AddEvent(event);
        }
        // The clip is woken last, when its curve and events are in place. The key at the given
        // length is what makes the clip end there.
        clip->AwakeAfterLoad(0);
        return clip;
    }
    // A state of the clip, enabled at time 0 (no time manager: the clock is 0).
    static std::unique_ptr<AnimationState> Playing(AnimationClip* clip, int wrapMode)
    {
        auto state = std::make_unique<AnimationState>();
        state->Init("clip", clip, 0.0, wrapMode, false);
        state->SetEnabled(true);
        state->SetWeight(1.0f);
        return state;
    }
};

// Converts to std::string so that comparisons go by text and not by the address of a literal.
std::vector<std::string> Names(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

// Cuts the file name trailer off a console line. A line without the trailer comes back whole.
std::string StateLogMessage(const CapturedConsoleLine& line)
{
    const size_t trailer = line.text.find("\n \n(Filename:");
    return trailer == std::string::npos ? line.text : line.text.substr(0, trailer);
}
} // namespace

TEST_F(AnimationStateTest, WrapTimeTable)
{
    struct Case
    {
        int mode;
        double time;
        float start, stop;
        float expected;
    };
    // Looping works relative to the range's start: 2.5 in [1, 2] is 1.5 past the start, which
    // leaves 0.5 and gives 1.5. Ping-pong mirrors every second pass, so 1.25 in [0, 1] becomes 2 -
    // 1.25 = 0.75. Once and clamp-forever hold the time inside the range, while the default mode
    // and the unknown 99 return it unchanged.
    const Case cases[] = {
        {kWrapModeLoop, 2.5, 0, 1, 0.5f},       {kWrapModeLoop, 1.0, 0, 1, 0.0f},
        {kWrapModeLoop, -0.25, 0, 1, 0.75f},    {kWrapModeLoop, 2.5, 1, 2, 1.5f},
        {kWrapModePingPong, 1.25, 0, 1, 0.75f}, {kWrapModePingPong, 2.25, 0, 1, 0.25f},
        {kWrapModeOnce, 1.5, 0, 1, 1.0f},       {kWrapModeOnce, -0.5, 0, 1, 0.0f},
        {kWrapModeClampForever, 7, 0, 1, 1.0f}, {kWrapModeDefault, 1.5, 0, 1, 1.5f},
        {kWrapModeDefault, 0.5, 0, 1, 0.5f},    {99, 3.0, 0, 1, 3.0f},
        // An empty range cannot loop: the time stays at its start.
        {kWrapModeLoop, 3.0, 1, 1, 1.0f},       {kWrapModePingPong, 3.0, 1, 1, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, WrapAnimationTime(c.time, c.start, c.stop, c.mode))
            << "mode " << c.mode << " time " << c.time;
}

TEST_F(AnimationStateTest, AdvanceAndStopPerWrapMode)
{
    AnimationClip* clip = NewClip(1.0f);
    struct Case
    {
        int mode;
        double now;
        bool stopped;
        float wrapped;    // after the advance (a stopped state is back at 0)
        float timeAtStop; // checked when stopped
    };
    // A once state at exactly 1.0 is still playing; it stops only when the time is past the end.
    // On stopping, once keeps the clamped time 1.0 and the default mode the raw 1.5.
    const Case cases[] = {
        {kWrapModeLoop, 2.5, false, 0.5f, 0},
        {kWrapModeLoop, 1.0, false, 0.0f, 0},
        {kWrapModePingPong, 1.25, false, 0.75f, 0},
        {kWrapModeClampForever, 5.0, false, 1.0f, 0},
        {kWrapModeOnce, 1.0, false, 1.0f, 0},
        {kWrapModeOnce, 1.5, true, 0.0f, 1.0f},
        {kWrapModeDefault, 1.5, true, 0.0f, 1.5f},
    };
    for (const Case& c : cases)
    {
        auto state = Playing(clip, c.mode);
        // The return value tells whether this advance stopped the state, and the enabled flag has
        // to agree with it.
        EXPECT_EQ(c.stopped, state->UpdateAnimation(c.now, nullptr)) << "mode " << c.mode << " at " << c.now;
        EXPECT_EQ(!c.stopped, state->GetEnabled()) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(c.wrapped, state->GetWrappedTime()) << "mode " << c.mode << " at " << c.now;
        if (c.stopped)
        {
            EXPECT_FLOAT_EQ(c.timeAtStop, state->GetTimeAtStop()) << "mode " << c.mode;
        }
    }
}

TEST_F(AnimationStateTest, NegativeSpeedStopsBelowTheStart)
{
    AnimationClip* clip = NewClip(1.0f);
    auto state = Playing(clip, kWrapModeDefault);
    state->SetSpeed(-1.0f);
    state->SetTime(0.5f);
    // Played backwards, the state stops at the clip's start instead of its end. From 0.5, the
    // clock at 0.4 leaves 0.1; the next 0.2 would lead to -0.1, so the state stops.
    EXPECT_FLOAT_EQ(0.0f, state->GetStopTime());
    EXPECT_FALSE(state->UpdateAnimation(0.4, nullptr));
    EXPECT_NEAR(0.1, state->GetTime(), 1e-6);
    EXPECT_TRUE(state->UpdateAnimation(0.6, nullptr));
    EXPECT_FALSE(state->GetEnabled());
}

TEST_F(AnimationStateTest, FadesMoveTheWeightAndMayStop)
{
    // Ten seconds keep the loop from wrapping within the test, so the time at stop can be compared
    // with the clock directly.
    AnimationClip* clip = NewClip(10.0f);
    auto state = Playing(clip, kWrapModeLoop);
    state->SetWeight(0.0f);
    // The fade moves the weight by 1 / 0.5 = 2 per second, so a step of 0.25 adds 0.5.
    state->FadeTo(1.0f, 0.5f, false);
    state->UpdateAnimation(0.25, nullptr);
    EXPECT_FLOAT_EQ(0.5f, state->GetWeight());
    // A weight written during the fade lasts one frame: the fade goes on.
    state->SetWeight(0.0f);
    // The fade adds its 0.5 to the written 0. It has run for its full 0.5 s by now but is still
    // on, because it ends when the weight reaches its target.
    state->UpdateAnimation(0.5, nullptr);
    EXPECT_FLOAT_EQ(0.5f, state->GetWeight());
    EXPECT_TRUE(state->IsFading());
    state->UpdateAnimation(1.0, nullptr);
    EXPECT_FLOAT_EQ(1.0f, state->GetWeight());
    EXPECT_FALSE(state->IsFading());

    // To the weight it already has: done at the next advance.
    state->FadeTo(1.0f, 2.0f, false);
    state->UpdateAnimation(1.01, nullptr);
    EXPECT_FALSE(state->IsFading());

    // Out with stop when faded: stopped at weight 0, its wrapped time kept.
    state->FadeTo(0.0f, 0.5f, true);
    EXPECT_FALSE(state->UpdateAnimation(1.26, nullptr));
    // The step to 1.26 took the weight from 1 to 0.5. The 0.34 s to 1.6 are worth 0.68, more than
    // is left, so the weight ends at exactly 0 and the state stops.
    EXPECT_TRUE(state->UpdateAnimation(1.6, nullptr));
    EXPECT_FALSE(state->GetEnabled());
    EXPECT_FLOAT_EQ(0.0f, state->GetWeight());
    EXPECT_NEAR(1.6f, state->GetTimeAtStop(), 1e-5);
}

TEST_F(AnimationStateTest, CrossFadeLengthFadesOutBeforeTheEnd)
{
    AnimationClip* clip = NewClip(1.0f);
    auto state = Playing(clip, kWrapModeOnce);
    // With a clip of 1.0 the fade starts at 1.0 - 0.4 = 0.6 and lowers the weight by 1 / 0.4 = 2.5
    // per second. The advance to 0.5 is still before it.
    state->SetEndFadeLength(0.4f);
    EXPECT_FALSE(state->UpdateAnimation(0.5, nullptr));
    EXPECT_FLOAT_EQ(1.0f, state->GetWeight());
    // 0.1 past the fade's start, and the advance's whole 0.2 once more.
    EXPECT_FALSE(state->UpdateAnimation(0.7, nullptr));
    // In numbers 1 - 0.25 - 0.5 = 0.25.
    EXPECT_NEAR(1.0f - 2.5f * 0.1f - 2.5f * 0.2f, state->GetWeight(), 1e-5);
    EXPECT_TRUE(state->UpdateAnimation(1.01, nullptr));
    EXPECT_FALSE(state->GetEnabled());
}

TEST_F(AnimationStateTest, UnknownWrapModeAdvancesLikeTheDefaultWithoutEvents)
{
    AnimationClip* clip = NewClip(1.0f, {{0.5f, "half"}});
    auto state = Playing(clip, 3);
    LogCapture log;
    // The step passes the event at 0.5, so an empty record shows that this mode skips events and
    // not that none was due.
    state->UpdateAnimation(0.75, nullptr);
    EXPECT_FLOAT_EQ(0.75f, state->GetWrappedTime());
    EXPECT_TRUE(Fired().names.empty());
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ("Unknown wrapMode", StateLogMessage(log.Lines()[0]));
}

TEST_F(AnimationStateTest, ClipDestroyedLeavesTheStateWithoutClip)
{
    AnimationClip* clip = NewClip(1.0f, {{0.5f, "half"}});
    auto state = Playing(clip, kWrapModeLoop);
    // The bits are cleared first so that the flag checked below can only come from the clip's
    // destruction.
    state->SetDirtyBits(0);
    DestroyObjectNoChecks(clip);
    EXPECT_EQ(nullptr, state->GetClip());
    EXPECT_FALSE(state->ClipHasEvents());
    EXPECT_EQ(kAnimationRebindDirty, state->GetDirtyBits());
    state->UpdateAnimation(0.75, nullptr); // time still runs
    EXPECT_FLOAT_EQ(0.75f, state->GetWrappedTime());
}

TEST_F(AnimationStateTest, EventsFiredPerWrapMode)
{
    struct Case
    {
        const char* what;
        int mode;
        float length;
        std::vector<std::pair<float, const char*>> events;
        float startTime;
        float speed;
        // Clock times in rising order, one UpdateAnimation call for each.
        std::vector<double> advances;
        std::vector<std::string> expected;
    };
    // In the ping-pong case the clock meets mid at 0.5, 1.5, 2.5 and 3.5 and end at 1.0 and 3.0.
    // Some advances land on such a time, and the event must not fire again on the next one. In the
    // jump case the step from 0.5 to 2.6 fires b at 0.75 and then a at 2.25; the whole cycle from
    // 1 to 2 is passed over.
    const Case cases[] = {
        {"loop: the end event, then the start event in the same advance", kWrapModeLoop, 1.0f,
         {{0.0f, "start"}, {1.0f, "end"}}, 0, 1, {0.5, 1.5, 2.5}, Names({"start", "end", "start", "end", "start"})},
        // A new event goes before the events of its time: the list is b, a.
        {"equal times fire in list order", kWrapModeDefault, 1.0f, {{0.5f, "a"}, {0.5f, "b"}}, 0, 1, {0.6},
         Names({"b", "a"})},
        {"negative speed fires in descending order", kWrapModeOnce, 1.0f, {{0.2f, "a"}, {0.5f, "b"}, {0.8f, "c"}}, 1,
         -1, {0.95}, Names({"c", "b", "a"})},
        {"ping-pong: an event at the end fires once per turn", kWrapModePingPong, 1.0f, {{0.5f, "mid"}, {1.0f, "end"}},
         0, 1, {0.3, 0.6, 0.9, 1.2, 1.5, 1.8, 2.1, 2.4, 2.7, 3.0, 3.3, 3.6, 3.9},
         Names({"mid", "end", "mid", "mid", "end", "mid"})},
        {"a jump over two loop cycles fires the old cycle's rest and the new one's start", kWrapModeLoop, 1.0f,
         {{0.25f, "a"}, {0.75f, "b"}}, 0, 1, {0.5, 2.6}, Names({"a", "b", "a"})},
        {"an event at the start fires when the state starts there", kWrapModeDefault, 1.0f, {{0.0f, "zero"}}, 0, 1,
         {0.1, 0.2}, Names({"zero"})},
    };
    for (const Case& c : cases)
    {
        // The record is shared, so names from the previous case would otherwise be counted in this
        // one.
        Fired() = FiredEvents();
        AnimationClip* clip = NewClip(c.length, c.events);
        auto state = Playing(clip, c.mode);
        state->SetSpeed(c.speed);
        // Cases that start at 0 keep the time the state was set up with, so they also show that an
        // event at the very start fires without a SetTime call.
        if (c.startTime != 0.0f)
            state->SetTime(c.startTime);
        for (double now : c.advances)
            state->UpdateAnimation(now, nullptr);
        EXPECT_EQ(c.expected, Fired().names) << c.what;
    }
}

TEST_F(AnimationStateTest, HandlerSettingTheTimeEndsTheFiring)
{
    AnimationClip* clip = NewClip(1.0f, {{0.2f, "a"}, {0.4f, "b"}, {0.6f, "c"}});
    auto state = Playing(clip, kWrapModeDefault);
    // The advance to 0.7 would pass all three events. Moving the time in the first handler ends
    // the firing, so b and c stay silent and the advance does not overwrite 0.1.
    Fired().handlers["a"] = [](AnimationState& firing) { firing.SetTime(0.1f); };
    state->UpdateAnimation(0.7, nullptr);
    EXPECT_EQ(Names({"a"}), Fired().names);
    EXPECT_FLOAT_EQ(0.1f, state->GetWrappedTime()); // the handler's time is kept
}

TEST_F(AnimationStateTest, HandlerReversingTheSpeedTurnsAtTheEvent)
{
    AnimationClip* clip = NewClip(1.0f, {{0.2f, "a"}, {0.6f, "b"}});
    auto state = Playing(clip, kWrapModeClampForever);
    // The advance aims at 0.8, but the turn happens at b's time, 0.6, and the remaining 0.2 is
    // dropped.
    Fired().handlers["b"] = [](AnimationState& firing) { firing.SetSpeed(-1.0f); };
    state->UpdateAnimation(0.8, nullptr);
    EXPECT_EQ(Names({"a", "b"}), Fired().names);
    EXPECT_NEAR(0.6, state->GetTime(), 1e-6);
    EXPECT_FLOAT_EQ(0.6f, state->GetWrappedTime());
    // Back down: b is not fired again, a is.
    state->UpdateAnimation(1.3, nullptr);
    EXPECT_EQ(Names({"a", "b", "a"}), Fired().names);
}

TEST_F(AnimationStateTest, HandlerStoppingTheSpeedParksTheCursor)
{
    AnimationClip* clip = NewClip(1.0f, {{0.2f, "a"}, {0.6f, "b"}});
    auto state = Playing(clip, kWrapModeClampForever);
    Fired().handlers["a"] = [](AnimationState& firing) { firing.SetSpeed(0.0f); };
    // The advance aims at 0.5 but ends at a's time, 0.2, where the handler set the speed to 0.
    state->UpdateAnimation(0.5, nullptr);
    EXPECT_EQ(kEventCursorParked, state->GetCursorState());
    EXPECT_FLOAT_EQ(0.2f, state->GetWrappedTime());
    state->UpdateAnimation(0.9, nullptr); // no time passes at speed 0
    Fired().handlers.clear();
    // A non-zero speed makes the parked cursor valid again. The next advance goes on from 0.2 and
    // passes b at 0.6 without firing a a second time.
    state->SetSpeed(1.0f);
    EXPECT_EQ(kEventCursorValid, state->GetCursorState());
    state->UpdateAnimation(1.4, nullptr);
    EXPECT_EQ(Names({"a", "b"}), Fired().names);
}

TEST_F(AnimationStateTest, HandlerMayRemoveTheClipsEvents)
{
    AnimationClip* clip = NewClip(1.0f, {{0.2f, "a"}, {0.4f, "b"}, {0.6f, "c"}});
    auto state = Playing(clip, kWrapModeDefault);
    // The list is emptied while the state is firing from it, so the firing must not go on to
    // entries it expected before the handler ran. The advance to 0.7 would have reached b and c.
    Fired().handlers["a"] = [clip](AnimationState&) { clip->GetEvents().clear(); };
    state->UpdateAnimation(0.7, nullptr);
    EXPECT_EQ(Names({"a"}), Fired().names);
}
