// Calling managed methods through the invocation records: validation against
// the signature, argument kinds, results, thrown exceptions and foreign threads.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"

#include <thread>

namespace
{
// Checks that a managed call made through an invocation record is validated, given its arguments,
// run and reported correctly. A test looks up a method, builds a record around it, pushes
// arguments in parameter order, sets a target for an instance method and then validates or calls.
// Results come back as managed objects, and boxed values are copied out by the unboxing helper,
// which needs a non-null result and the exact value type. A thrown exception stays in the record
// and is also handed out through an optional pointer.
class ScriptingInvocationTest : public ScriptingTest
{
protected:
    // The -1 leaves the parameter count open, so one helper finds Add with two parameters as well
    // as Increment with none.
    ScriptingMethod Method(const char* name) { return ScriptClassFindMethodByName(FixtureClass("Methods"), name, -1); }
    template<class T> T Unbox(MonoObject* boxed) { return *static_cast<T*>(mono_object_unbox(boxed)); }
};

TEST_F(ScriptingInvocationTest, ValidationChecksTargetsAndArguments)
{
    MonoObject* methods = NewFixture("Methods");
    MonoObject* unrelated = NewFixture("Unrelated");
    struct Case
    {
        const char* name;
        const char* method;
        bool withTarget;
        int intArguments;
        // A separate flag is needed because null is itself a valid object argument; without it,
        // pushing null and pushing nothing would look the same in the table.
        bool pushObject;
        MonoObject* objectArgument;
        bool valid;
        const char* logged; // null: validation is silent
    } cases[] = {
        {"static method with a target", "Add", true, 2, false, nullptr, false, "Failed to call static function Add because an object was provided"},
        {"instance method without a target", "Increment", false, 0, false, nullptr, false, "Failed to call instance function Increment because the no object was provided"},
        {"no method", nullptr, false, 0, false, nullptr, false, "Failed to call function because it was null"},
        {"one argument too many", "Add", false, 3, false, nullptr, false, nullptr},
        {"one argument too few", "Add", false, 1, false, nullptr, false, nullptr},
        {"matching arguments", "Add", false, 2, false, nullptr, true, nullptr},
        {"object of an unrelated class", "TakesBase", false, 0, true, unrelated, false, nullptr},
        {"object of a derived class", "TakesBase", false, 0, true, methods, true, nullptr},
        {"null object", "TakesBase", false, 0, true, nullptr, true, nullptr},
        {"instance method with its target", "Increment", true, 0, false, nullptr, true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingInvocation call(c.method != nullptr ? Method(c.method) : kNullScriptingMethod);
        // The Methods object plays two parts: it is the target here, and in one case it is the
        // argument whose class derives from the parameter's class.
        call.target = c.withTarget ? methods : nullptr;
        for (int i = 0; i < c.intArguments; ++i)
            call.arguments.PushInt(i);
        if (c.pushObject)
            call.arguments.PushObject(c.objectArgument);
        testing::internal::CaptureStdout();
        bool valid = call.Validate();
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.valid, valid);
        // One comparison covers both kinds of case. With an expected message it must occur exactly
        // once; without one the whole output must have size 0, so a rejected argument count or
        // type has to stay silent.
        EXPECT_EQ(c.logged != nullptr ? 1 : 0, c.logged != nullptr ? CountOccurrences(output, c.logged) : (int)output.size()) << output;
    }
}

TEST_F(ScriptingInvocationTest, TruncatedArgumentsMakeTheCallValid)
{
    ScriptingInvocation call(Method("Add"));
    call.arguments.PushInt(2);
    call.arguments.PushInt(3);
    // The third argument is deliberately large: cutting from the end leaves 2 + 3 = 5, while
    // dropping the first would give 103.
    call.arguments.PushInt(100);
    EXPECT_FALSE(call.Validate());
    call.TruncateArgumentsToMethod();
    ASSERT_TRUE(call.Validate());
    EXPECT_EQ(5, Unbox<int32_t>(call.Call()));
}

TEST_F(ScriptingInvocationTest, EveryArgumentKindReachesTheMethod)
{
    ScriptingInvocation combine(Method("Combine"));
    combine.arguments.PushInt(3);
    // The value needs 33 bits, so losing the upper half would show. The expected sum puts the 3 at
    // bit 40, clear of those bits, so each argument can be told apart in the result.
    combine.arguments.PushInt64(0x123456789LL);
    EXPECT_EQ((3LL << 40) + 0x123456789LL, Unbox<int64_t>(combine.Call())) << "a 64-bit value after a 32-bit one";

    ScriptingInvocation half(Method("Half"));
    half.arguments.PushFloat(5.0f);
    // Both 5.0 and 2.5 are exact in binary, so plain equality is enough.
    EXPECT_EQ(2.5f, Unbox<float>(half.Call()));

    ScriptingInvocation negate(Method("Not"));
    negate.arguments.PushBool(false);
    EXPECT_TRUE(ScriptObjectIsBoxedTrue(negate.Call()));

    ScriptingInvocation echo(Method("Echo"));
    echo.arguments.PushString("h\xc3\xa9llo");
    EXPECT_EQ("h\xc3\xa9llo", ScriptStringToUTF8String(reinterpret_cast<MonoString*>(echo.Call())));

    ScriptingInvocation length(Method("Length"));
    length.arguments.PushArray(ScriptArrayNew(mono_get_int32_class(), 4, 6));
    EXPECT_EQ(6, Unbox<int32_t>(length.Call()));

    MonoObject* target = NewFixture("Methods");
    ScriptingInvocationNoArgs increment(Method("Increment"));
    increment.target = target;
    EXPECT_EQ(1, Unbox<int32_t>(increment.Call()));
    // The same record is called twice on one target. The rise from 1 to 2 shows that the record
    // can be reused and that the object keeps its state between calls.
    EXPECT_EQ(2, Unbox<int32_t>(increment.Call()));

    // This form takes the assembly, namespace, class and method names and does the lookup itself.
    ScriptingInvocation byName("BridgeFixture.dll", "Fixtures", "Methods", "ReturnsTrue");
    EXPECT_TRUE(byName.CallReturnsTrue());
}

TEST_F(ScriptingInvocationTest, ThrowingMethodYieldsNullKeepsTheExceptionAndLogsOnce)
{
    ScriptingInvocation call(Method("ThrowsAfterWork"));
    call.logContext = 1234;
    testing::internal::CaptureStdout();
    MonoObject* thrown = nullptr;
    MonoObject* result = call.Call(&thrown);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, result);
    ASSERT_NE(nullptr, call.exception);
    // The caller's pointer and the record must name the same exception object, so either may be
    // used afterwards.
    EXPECT_EQ(call.exception, thrown);
    EXPECT_STREQ("InvalidOperationException", mono_class_get_name(mono_object_get_class(call.exception)));
    EXPECT_EQ(1, CountOccurrences(output, "InvalidOperationException: fixture failure")) << output;

    call.logExceptions = 0;
    testing::internal::CaptureStdout();
    // CallReturnsTrue gives false when the method throws, so a caller who must tell that from a
    // plain false has to look at the exception in the record.
    EXPECT_FALSE(call.CallReturnsTrue());
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "a record that does not log keeps quiet";
    EXPECT_NE(nullptr, call.exception);

    ScriptingInvocation fine(Method("ReturnsTrue"));
    EXPECT_TRUE(fine.CallReturnsTrue());
    EXPECT_EQ(nullptr, fine.exception);
}

TEST_F(ScriptingInvocationTest, ForeignThreadIsNotCalled)
{
    ScriptingMethod count = Method("CountStatic");
    ScriptingInvocation before(count);
    // The managed counter is static and may already have been raised, so the test measures from
    // this value instead of assuming zero.
    int start = Unbox<int32_t>(before.Call());

    // A non-null dummy shows that Call really returned null on the foreign thread, rather than the
    // variable never being written.
    MonoObject* result = reinterpret_cast<MonoObject*>(1);
    MonoObject* exception = nullptr;
    testing::internal::CaptureStdout();
    std::thread foreign([&] {
        ScriptingInvocation call(count);
        result = call.Call(&exception);
    });
    // The join must come before the checks, since the thread writes to these locals by reference
    // and its log line has to be in the captured output.
    foreign.join();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, result);
    EXPECT_EQ(nullptr, exception);
    EXPECT_EQ(1, CountOccurrences(output, "Thread is not attached to scripting runtime")) << output;

    ScriptingInvocation after(count);
    // Had the foreign call run, the counter would now stand at start + 2.
    EXPECT_EQ(start + 1, Unbox<int32_t>(after.Call())) << "the foreign call did not run";
}

TEST_F(ScriptingInvocationTest, StaticCallsByName)
{
    testing::internal::CaptureStdout();
    // All three failures return null, so only the log tells a missing method, a missing class and
    // a thrown exception apart.
    EXPECT_EQ(nullptr, CallStaticMethodOfClass(FixtureClass("Methods"), "Missing", nullptr));
    EXPECT_EQ(nullptr, CallEngineStaticMethod("NoSuchClass", "Run", nullptr));
    EXPECT_EQ(nullptr, CallStaticMethodOfClass(FixtureClass("Methods"), "ThrowsAfterWork", nullptr));
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, CountOccurrences(output, "Couldn't call method Missing in class Methods because it wasn't found."));
    EXPECT_EQ(1, CountOccurrences(output, "Couldn't call method Run because the class NoSuchClass or method couldn't be found."));
    EXPECT_EQ(1, CountOccurrences(output, "InvalidOperationException: fixture failure"));

    int32_t a = 4, b = 5;
    // Raw invocation takes a pointer to each value-type argument, so both ints must stay alive
    // until the call returns; 4 + 5 gives the 9.
    void* arguments[2] = {&a, &b};
    EXPECT_EQ(9, Unbox<int32_t>(CallStaticMethodOfClass(FixtureClass("Methods"), "Add", arguments)));
}
} // namespace
