// Animation events reaching scripts: the argument each handler signature
// gets, the error for signatures that take none of them, throwing handlers,
// inactive objects, handlers that return an enumerator, and an event fired by
// a playing state of an Animation component or a playing Animator.
#include "runtime/animation/Animation.h"
#include "runtime/animation/AnimationEvents.h"
#include "runtime/animation/AnimationModule.h"
#include "runtime/animation/TOSMap.h"
#include "runtime/animation/animator/Animator.h"
#include "runtime/animation/animator/AnimatorController.h"
#include "runtime/animation/tests/AnimationTestSupport.h"
#include "runtime/animation/tests/ScriptCurveFixture.h"
#include "runtime/core/tests/LogCapture.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scripting/MonoBehaviour.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/serialize/tests/SceneTestFixture.h"
#include "testing/TavrineControllerFixture.h"

#include <gtest/gtest.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
// Runs animation events against real C# scripts in a Mono test assembly and reads back what their
// handlers noted. SetUp puts an EventRecorder script on one actor, and each handler that runs
// appends a short word to the script's log string. Most tests build an event with Event(), send it
// straight through CallAnimationEventHandlers and compare Log() with the expected text. The last
// two let a playing Animation or Animator reach the event by advancing time, so they cover the
// path from clip to script as well.
class AnimationEventScriptTest : public ScriptFixtureTest
{
protected:
    AnimationEventScriptTest() : ScriptFixtureTest("AnimationEventsFixture.dll", "AnimationEventFixtures") {}
    void AddStandIns(std::vector<StandInClass>& standIns) override
    {
        ScriptFixtureTest::AddStandIns(standIns);
        RegisterAnimationModuleClasses(nullptr);
    }
    void SetUp() override
    {
        ScriptFixtureTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so without this check the
        // lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        m_Actor = NewObject("actor");
        m_Recorder = AddScript("EventRecorder");
        ASSERT_NE(nullptr, m_Recorder);
    }
    MonoBehaviour* AddScript(const char* className) { return AddScriptTo(*m_Actor, className); }
    // Works for fields of a reference type only, because the value is read into an object pointer.
    // The field is looked up on the instance's own class.
    static MonoObject* ObjectField(MonoObject* instance, const char* name)
    {
        MonoObject* value = nullptr;
        mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), name), &value);
        return value;
    }
    static std::string Log(MonoBehaviour* behaviour)
    {
        MonoString* text = reinterpret_cast<MonoString*>(ObjectField(behaviour->GetInstance(), "log"));
        // A string field no handler has written yet may be null. It reads as an empty log, so
        // tests can compare before the first call.
        if (text == nullptr)
            return "";
        // Mono allocates this buffer, so it is copied into the result first and then released with
        // mono_free.
        char* utf8 = mono_string_to_utf8(text);
        std::string result = utf8;
        mono_free(utf8);
        return result;
    }
    static AnimationEvent Event(const char* function)
    {
        // Each parameter gets its own recognisable value, so the log shows which one a handler
        // received. The object reference stays unset and is filled in by the tests that need it.
        AnimationEvent event;
        event.functionName = function;
        event.floatParameter = 2.5f;
        event.intParameter = 2;
        event.data = "hello";
        return event;
    }

    Qorta::GameObject* m_Actor = nullptr;
    MonoBehaviour* m_Recorder = nullptr;
};
} // namespace

TEST_F(AnimationEventScriptTest, EachSignatureGetsItsArgument)
{
    struct Case
    {
        const char* function;
        const char* logged; // empty: the error instead
    };
    // An empty expected text covers two outcomes: a handler whose signature is refused logs an
    // error, while a name the script does not have is passed over silently.
    const Case cases[] = {
        {"NoArgs", "none;"},
        {"WithFloat", "float 2.5;"},
        {"WithInt", "int 2;"},
        {"WithString", "string hello;"},
        {"WithEvent", "event given;"},
        {"WithObject", "object actor;"},
        {"WithEnum", "enum Jump;"}, // the int parameter 2
        {"TwoParameters", ""},
        {"WithDouble", ""},
        {"Missing", ""},
    };
    for (const Case& c : cases)
    {
        AnimationEvent event = Event(c.function);
        event.objectReferenceParameter = PPtr<Object>(m_Actor);
        // The recorder's log grows over the whole loop, so each case is compared with the text
        // before its call plus its own addition.
        const std::string before = Log(m_Recorder);
        LogCapture log;
        CallAnimationEventHandlers(event, nullptr, m_Actor);
        EXPECT_EQ(before + c.logged, Log(m_Recorder)) << c.function;
        const bool wrongSignature = c.logged[0] == '\0' && std::string(c.function) != "Missing";
        // This has to be an ASSERT: the message check below indexes the first line, which exists
        // only if the count is right.
        ASSERT_EQ(wrongSignature ? 1u : 0u, log.Lines().size()) << c.function;
        if (wrongSignature)
        {
            EXPECT_EQ(std::string("Failed to call AnimationEvent ") + c.function +
                          " of class EventRecorder.\nThe function must have either 0 or 1 parameters and the parameter "
                          "can only be: string, float, int, enum, Object and AnimationEvent.",
                      LoggedMessage(log.Lines()[0]));
        }
    }
    // An object that does not resolve is passed as null.
    AnimationEvent event = Event("WithObject");
    event.objectReferenceParameter.SetInstanceID(123456);
    CallAnimationEventHandlers(event, nullptr, m_Actor);
    // The log still holds everything from the loop, hence a search. The loop wrote "object
    // actor;", so "object null;" can only come from this call.
    EXPECT_NE(std::string::npos, Log(m_Recorder).find("object null;"));
}

TEST_F(AnimationEventScriptTest, TheScriptEventIsBoundOnlyDuringTheCall)
{
    AnimationEvent event = Event("WithEvent");
    // The target here is the script itself, not its game object as in the other tests.
    CallAnimationEventHandlers(event, nullptr, m_Recorder);
    MonoObject* scriptEvent = ObjectField(m_Recorder->GetInstance(), "lastEvent");
    ASSERT_NE(nullptr, scriptEvent);
    // Starting from a non-null value proves that the field was really read as null and not just
    // left untouched.
    void* pointer = reinterpret_cast<void*>(1);
    mono_field_get_value(scriptEvent, mono_class_get_field_from_name(mono_object_get_class(scriptEvent), "m_Ptr"), &pointer);
    EXPECT_EQ(nullptr, pointer);
}

TEST_F(AnimationEventScriptTest, AThrowingHandlerDoesNotStopTheOthers)
{
    MonoBehaviour* other = AddScript("OtherRecorder");
    AnimationEvent event = Event("Throws");
    LogCapture log;
    // "throws;" shows that the first script's handler was entered before it threw, and "other;"
    // that the second script was still called. The captured console lines are not compared.
    CallAnimationEventHandlers(event, nullptr, m_Actor);
    EXPECT_EQ("throws;", Log(m_Recorder));
    EXPECT_EQ("other;", Log(other));
}

namespace
{
// Called from the C# handler, so it reports the rule as it stands in the middle of an event call.
bool DestroyImmediateForbiddenForScripts() { return IsDestroyImmediateForbidden(); }
} // namespace

TEST_F(AnimationEventScriptTest, HandlersMayNotDestroyObjectsAtOnce)
{
    // The native function must be bound before the handler first calls it, or Mono finds no
    // implementation for the extern method.
    mono_add_internal_call("AnimationEventFixtures.EventRecorder::DestroyImmediateForbidden",
                           reinterpret_cast<const void*>(&DestroyImmediateForbiddenForScripts));
    AnimationEvent event = Event("ReportsDestroyRule");
    // Both starting values are needed. With false the call has to switch the rule on and back off;
    // with true it must not clear a rule its caller had set.
    for (const bool before : {false, true})
    {
        SetDestroyImmediateForbidden(before);
        CallAnimationEventHandlers(event, nullptr, m_Actor);
        EXPECT_EQ(before, IsDestroyImmediateForbidden()); // the caller's setting comes back
    }
    // The last round leaves the rule on. It lives outside the fixture, so it is reset here to keep
    // later tests from inheriting it.
    SetDestroyImmediateForbidden(false);
    EXPECT_EQ("forbidden;forbidden;", Log(m_Recorder));
}

TEST_F(AnimationEventScriptTest, InactiveObjectsHearNothing)
{
    m_Actor->SetActive(false);
    AnimationEvent event = Event("NoArgs");
    CallAnimationEventHandlers(event, nullptr, m_Actor);
    EXPECT_EQ("", Log(m_Recorder));
}

TEST_F(AnimationEventScriptTest, AnEnumeratorRunsAsACoroutine)
{
    // No frame is advanced in this test, so the text can only be there if the first step is taken
    // within the call itself.
    AnimationEvent event = Event("Routine");
    CallAnimationEventHandlers(event, nullptr, m_Actor);
    // An iterator's body runs only when it is stepped: the coroutine's first step.
    EXPECT_EQ("routine;", Log(m_Recorder));
}

TEST_F(AnimationEventScriptTest, APlayingStateCallsTheScripts)
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetObjectName("wave");
    Vector3Curve position;
    position.curve.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
    position.curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 0, 0)));
    clip->GetPositionCurves().push_back(position);
    AnimationEvent first = Event("WithFloat");
    // The two events lie on either side of the first update's time, 0.4, so each update passes
    // exactly one of them.
    first.time = 0.25f;
    clip->AddEvent(first);
    AnimationEvent second = Event("NoArgs");
    second.time = 0.5f;
    clip->AddEvent(second);
    clip->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    Animation* animation = Add<Animation>(m_Actor, kClassAnimation);
    animation->AddClip(*clip);
    animation->Play("wave", 0);
    animation->UpdateAnimation(0.4);
    EXPECT_EQ("float 2.5;", Log(m_Recorder));
    // The argument is a clock time, not a step: 0.6 puts the clip at 0.6 and passes the event at
    // 0.5. The position agrees, as 3 * 0.36 - 2 * 0.216 = 0.648.
    animation->UpdateAnimation(0.6);
    EXPECT_EQ("float 2.5;none;", Log(m_Recorder));
    // Flat slopes at both keys: 3t^2 - 2t^3.
    EXPECT_NEAR(0.648f, TransformOf(m_Actor)->GetLocalPosition().x, 1e-5);
}

TEST_F(AnimationEventScriptTest, APlayingAnimatorCallsTheScriptsOnce)
{
    // A looping one-second generic clip with one event, played by a
    // one-state controller.
    tavrine::memory::ChainedAllocator scratch(1 << 14);
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(kClassAnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetObjectName("step");
    clip->SetAnimationType(kClipTypeGeneric);
    clip->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    clip->SetMuscleClip(*controllertest::RampClip(0, 1, false, scratch));
    GenericBinding value;
    // The test creates no object at this path, since the clip is wanted for its event and not for
    // any motion.
    value.path = TOSMap::PathHash("nowhere");
    value.attribute = 1;
    value.classID = kClassTransform;
    clip->GetBindingConstant().genericBindings.push_back(value);
    AnimationEvent step = Event("NoArgs");
    step.time = 0.25f;
    clip->AddEvent(step);
    controllertest::Controller made = controllertest::Build(controllertest::Options(), scratch);
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::CreateByClassID(kClassAnimatorController, 0, kMemBaseObject, kCreateObjectDefault));
    controller->SetController(*made.constant, TOSMap::Table(), { PPtr<AnimationClip>(clip) });

    Animator* animator = Add<Animator>(m_Actor, kClassAnimator);
    animator->SetRuntimeAnimatorController(controller);
    // An animator that cannot evaluate would also leave the log empty and pass the first check
    // below, so the test ends here in that case.
    ASSERT_TRUE(animator->HasEvaluationData());
    // These arguments are steps, unlike those of Animation: the clip stands at 0.2, then 0.4, then
    // 0.9. Only the second step passes the event at 0.25.
    animator->Update(0.2f);
    EXPECT_EQ("", Log(m_Recorder));
    animator->Update(0.2f);
    EXPECT_EQ("none;", Log(m_Recorder));
    animator->Update(0.5f);
    EXPECT_EQ("none;", Log(m_Recorder));
    // Switched off, the animator plays on silently.
    animator->SetFireEvents(false);
    // From 0.9 to 1.4 the clip wraps and passes 0.25 of its second cycle, so the event would have
    // been logged again if firing were on.
    animator->Update(0.5f);
    EXPECT_EQ("none;", Log(m_Recorder));
}
