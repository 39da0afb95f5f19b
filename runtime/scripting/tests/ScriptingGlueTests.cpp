// The thin runtime layer: strings both ways, arrays, default constructors,
// exception locations and the platform-assembly test.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <climits>
#include <cstdint>

namespace
{
// Drives the thin calls that carry strings, arrays, constructors and exception details between
// engine code and the managed runtime, against fixture classes loaded in a live runtime. The test
// class inherits a started runtime and a loaded manager, so a test can look up managed classes at
// once, and its helper calls a managed method with one int to get a string back. Most tests walk a
// table of cases and put the case into the failure message. Where log text matters, standard
// output is captured around the call and taken back before another capture begins.
class ScriptingGlue : public ScriptingTest
{
protected:
    MonoString* CallStringMethod(const char* name, int argument)
    {
        ScriptingInvocation call(FixtureClass("Methods"), name);
        call.arguments.PushInt(argument);
        return reinterpret_cast<MonoString*>(call.Call());
    }
};

TEST_F(ScriptingGlue, ManagedStringsToUTF8)
{
    // The lengths 256 and 257 test both sides of a size boundary. The accented case has 256
    // characters but 257 bytes, 255 letters plus two bytes for the last one, so a conversion that
    // sized its buffer by characters would come out short. The non-ASCII literal is split before
    // the "e" because a hex escape swallows every hex digit after it.
    struct { const char* name; MonoString* string; std::string expected; } cases[] = {
        {"256 ASCII characters", CallStringMethod("Repeat", 256), std::string(256, 'a')},
        {"257 ASCII characters", CallStringMethod("Repeat", 257), std::string(257, 'a')},
        {"an accented letter at the end of 256", CallStringMethod("Accented", 256), std::string(255, 'a') + "\xc3\xa9"},
        {"non-ASCII text", reinterpret_cast<MonoString*>(ScriptingInvocation(FixtureClass("Methods"), "UnicodeText").Call()),
         "Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac"},
        {"empty", ScriptStringNewUTF8(""), ""},
        {"null", nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ScriptStringToUTF8String(c.string).c_str()) << c.name;
}

TEST_F(ScriptingGlue, NewStringsAreNeverNull)
{
    // Lengths count UTF-16 units, not bytes: "h\xc3\xa9" is three bytes of UTF-8 but two units. A
    // null source gives an empty string whatever length comes with it, as the 4 beside the null
    // bytes shows.
    struct { const char* name; MonoString* string; int length; } cases[] = {
        {"UTF-8 text", ScriptStringNewUTF8("h\xc3\xa9"), 2},
        {"null text", ScriptStringNewUTF8(nullptr), 0},
        {"bytes with a length", ScriptStringNewLen("abcdef", 3), 3},
        {"null bytes", ScriptStringNewLen(nullptr, 4), 0},
        {"null UTF-16", ScriptStringNewUTF16(nullptr), 0},
    };
    for (const auto& c : cases)
    {
        // This has to stop the test on null, because mono_string_length on the next line reads the
        // string object.
        ASSERT_NE(nullptr, c.string) << c.name;
        EXPECT_EQ(c.length, mono_string_length(c.string)) << c.name;
    }
}

TEST_F(ScriptingGlue, AsciiCharacterHelpers)
{
    // 0x7F is the highest ASCII value, so the range is tested up to its inclusive end.
    const mono_unichar2 ascii[] = {'a', 'b', 0x7F};
    const mono_unichar2 mixed[] = {'a', 0xE9, 'c'};
    char copy[4] = {0, 0, 0, 0};
    EXPECT_TRUE(ScriptCharsAreASCII(ascii, 3));
    // With a count of zero the answer is true, although the array holds a wide character further
    // on.
    EXPECT_TRUE(ScriptCharsAreASCII(mixed, 0));
    EXPECT_FALSE(ScriptCharsAreASCII(mixed, 3));
    // The copy stops at 0xE9 and returns false, leaving the buffer partly filled. A caller must
    // check the result before using the text.
    EXPECT_FALSE(ScriptCharsCopyASCII(copy, mixed, 3));
    EXPECT_EQ('a', copy[0]) << "what came before the first wide character is kept";
    EngineString path = "Assets\\Scripts\\Game.cs";
    ConvertBackslashesToSlashes(path);
    EXPECT_EQ("Assets/Scripts/Game.cs", path);
}

TEST_F(ScriptingGlue, ArraysThroughTheRuntimeLayout)
{
    EXPECT_EQ(0, ScriptArrayLength(nullptr));
    // The arguments are element class, element size in bytes and length. The same size goes to
    // ScriptArrayElementAddress, so index 2 with size 4 lies 8 bytes past the first element.
    MonoArray* numbers = ScriptArrayNew(mono_get_int32_class(), 4, 3);
    EXPECT_EQ(3, ScriptArrayLength(numbers));
    *static_cast<int32_t*>(ScriptArrayElementAddress(numbers, 2, 4)) = 77;
    // Reading back through Mono's own accessor shows that the computed address agrees with the
    // runtime's real array layout.
    EXPECT_EQ(77, mono_array_get(numbers, int32_t, 2));

    MonoArray* strings = ScriptArrayNew(mono_get_string_class(), 8, 2);
    ScriptArraySetObject(strings, 1, reinterpret_cast<MonoObject*>(ScriptStringNewUTF8("second")));
    // A new array of references starts out zeroed, so the slot that was not set reads as null.
    EXPECT_EQ(nullptr, ScriptArrayGetString(strings, 0));
    EXPECT_EQ("second", ScriptStringToUTF8String(ScriptArrayGetString(strings, 1)));

    MonoArray* grid = ScriptArrayNew2D(mono_get_single_class(), 3, 4);
    // The length of a two-dimensional array is its total element count, 3 * 4 = 12, not its first
    // dimension.
    EXPECT_EQ(12, ScriptArrayLength(grid));
    EXPECT_EQ(4, ScriptClassArrayElementSize(mono_get_single_class()));
    // Strings are reference types, so an array of them holds pointers and the element size follows
    // the platform's pointer size.
    EXPECT_EQ((int)sizeof(void*), ScriptClassArrayElementSize(mono_get_string_class()));

    // Byte arrays copy what was asked; a size no managed array can hold is
    // refused before anything is made or copied (the source is never read).
    const uint8_t source[3] = {1, 2, 3};
    MonoArray* bytes = ScriptByteArrayNew(source, sizeof(source));
    ASSERT_EQ(3, ScriptArrayLength(bytes));
    EXPECT_EQ(3, *static_cast<uint8_t*>(ScriptArrayElementAddress(bytes, 2, 1)));
    EXPECT_EQ(0, ScriptArrayLength(ScriptByteArrayNew(nullptr, 0)));
    // The cast comes before the addition because INT_MAX + 1 would overflow as an int.
    EXPECT_EQ(nullptr, ScriptByteArrayNew(source, size_t(INT_MAX) + 1));
}

TEST_F(ScriptingGlue, DefaultConstructors)
{
    MonoClass* counts = FixtureClass("CtorCounts");
    struct { const char* name; bool throws; } cases[] = {
        {"CtorWithParameter", false}, // only a constructor with a parameter: nothing runs
        {"CtorCounts", false},
        {"CtorThrows", true},
    };
    for (const auto& c : cases)
    {
        MonoObject* object = ScriptObjectNew(FixtureClass(c.name));
        // The pointer starts as a non-null dummy, so the cases that do not throw pass only if the
        // call itself clears it, even when no constructor runs.
        MonoObject* exception = reinterpret_cast<MonoObject*>(1);
        ScriptObjectInvokeDefaultConstructor(object, &exception);
        EXPECT_EQ(c.throws, exception != nullptr) << c.name;
    }
    MonoObject* object = ScriptObjectNew(counts);
    MonoObject* exception = nullptr;
    ScriptObjectInvokeDefaultConstructor(object, &exception);
    int32_t value = 0;
    mono_field_get_value(object, mono_class_get_field_from_name(counts, "value"), &value);
    // Fields of a newly allocated object are zero, so the 7 can only come from the constructor
    // having run.
    EXPECT_EQ(7, value);

    testing::internal::CaptureStdout();
    ScriptObjectConstructLogged(ScriptObjectNew(FixtureClass("CtorThrows")));
    // A null object is accepted and must not add a second copy of the message, hence the count of
    // exactly one below.
    ScriptObjectConstructLogged(nullptr);
    EXPECT_EQ(1, CountOccurrences(testing::internal::GetCapturedStdout(), "InvalidOperationException: constructor failure"));
}

TEST_F(ScriptingGlue, StackTraceLocation)
{
    struct { const char* trace; const char* file; int line; } cases[] = {
        {"Game.Update () (at Assets/Game.cs:42)\nOther.Run () (at Assets/Other.cs:7)\n", "Assets/Game.cs", 42},
        {"Game.Update () (at Assets\\Scripts\\Game.cs:9)", "Assets/Scripts/Game.cs", 9},
        {"Game.Update () (at Assets/Game.cs:)", "Assets/Game.cs", 0},
        {"Game.Update ()\nOther.Run ()", "unchanged", -5},
        {"Game.Update () (at no colon here)", "unchanged", -5},
    };
    for (const auto& c : cases)
    {
        // These starting values could not come from a parsed trace, so finding them afterwards
        // proves that nothing was written.
        EngineString file = "unchanged";
        int line = -5;
        ParseStackTraceLocation(c.trace, line, file);
        EXPECT_EQ(c.file, file) << c.trace;
        EXPECT_EQ(c.line, line) << c.trace;
    }
}

TEST_F(ScriptingGlue, ExceptionInfoWithoutLocation)
{
    ScriptingInvocation call(FixtureClass("Methods"), "ThrowsAfterWork");
    // This only silences the log; the exception is still kept in the record, which the next steps
    // depend on.
    call.logExceptions = 0;
    call.Call();
    ASSERT_NE(nullptr, call.exception);
    ScriptExceptionInfo info;
    ASSERT_TRUE(ExtractScriptExceptionInfo(call.exception, info));
    EXPECT_EQ("InvalidOperationException: fixture failure", info.message);
    EXPECT_NE(std::string::npos, std::string(info.rawStackTrace.c_str()).find("ThrowsAfterWork"));
    EXPECT_NE(std::string::npos, std::string(info.processedStackTrace.c_str()).find("Fixtures.Methods.ThrowsAfterWork"));
    EXPECT_EQ("", info.file) << "assemblies without debug information name no file";
    // A line of -1 means no location was found, which differs from the 0 that
    // ParseStackTraceLocation gives for an empty number.
    EXPECT_EQ(-1, info.line);
    EXPECT_EQ(0, info.errorNumber);
}

TEST_F(ScriptingGlue, PlatformAssembliesLieInTheStartUpDirectories)
{
    // The same folder is handed to InitializeScriptingRuntime when the tests start the runtime,
    // which is what makes it a platform directory here.
    const std::string managed = FixtureDataFolder() + "/Managed";
    std::string backslashed = managed + "/Game.dll";
    for (char& c : backslashed)
        if (c == '/')
            c = '\\';
    // The directory decides, not the file name: QortaEngine.dll is refused elsewhere and also
    // without a path. Backslashes must match the same folder as slashes.
    struct { std::string path; bool platform; } cases[] = {
        {managed + "/QortaEngine.dll", true},
        {backslashed, true},
        {"/elsewhere/QortaEngine.dll", false},
        {"QortaEngine.dll", false},
    };
    for (const auto& c : cases)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.platform, PlatformAssemblyCallback(c.path.c_str())) << c.path;
        std::string output = testing::internal::GetCapturedStdout();
        // Position 0 requires the output to open with the expected prefix; text before it fails as
        // well as a missing prefix.
        EXPECT_EQ(0u, output.find(c.platform ? "Platform assembly: " : "Non platform assembly: ")) << output;
    }
}
} // namespace
