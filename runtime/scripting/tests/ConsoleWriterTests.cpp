// Loading the engine assembly installs its console writer: from then on what
// scripts write to the class library's console reaches the engine's console
// print as it is, one print per write.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/core/log/Log.h"

#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Collects what reaches the engine's console print hook while the test invokes the class library's
// console methods directly. The test manager has to exist before those calls, and the hook is set
// only around them, so the list holds their output alone.
std::vector<std::string> gPrints;

// Formats the arguments as a real print would, so script text wrongly used as the format would
// show up changed. Text beyond 255 characters is cut.
int RecordPrint(int, const char* format, va_list arguments)
{
    char text[256];
    vsnprintf(text, sizeof(text), format, arguments);
    gPrints.push_back(text);
    return 0;
}

MonoMethod* ConsoleMethod(const char* description)
{
    MonoClass* console = mono_class_from_name(mono_get_corlib(), "System", "Console");
    MonoMethodDesc* desc = mono_method_desc_new(description, true);
    MonoMethod* method = console != nullptr ? mono_method_desc_search_in_class(desc, console) : nullptr;
    // The description is freed on both paths; the method found belongs to its class and stays
    // valid.
    mono_method_desc_free(desc);
    return method;
}

TEST(ConsoleWriter, ScriptConsoleWritesBecomeEngineConsolePrints)
{
    ASSERT_TRUE(StartScriptingForTests());
    MonoManager* manager = CreateTestManager(StandardAssemblyNames());
    ASSERT_NE(nullptr, manager);
    MonoMethod* writeChar = ConsoleMethod(":Write(char)");
    MonoMethod* writeString = ConsoleMethod(":Write(string)");
    MonoMethod* writeLine = ConsoleMethod(":WriteLine()");
    ASSERT_TRUE(writeChar != nullptr && writeString != nullptr && writeLine != nullptr);

    gPrints.clear();
    SetConsolePrintHook(RecordPrint);
    MonoObject* exception = nullptr;
    uint16_t x = 'x';
    // Mono takes a value type argument by address, here a 16-bit char, but a string as the object
    // pointer itself.
    void* charArgument[] = {&x};
    mono_runtime_invoke(writeChar, nullptr, charArgument, &exception);
    mono_runtime_invoke(writeLine, nullptr, nullptr, &exception);
    // An array holding one null passes a null string, whereas a null array, as for writeLine,
    // means no arguments.
    void* nullArgument[] = {nullptr};
    mono_runtime_invoke(writeString, nullptr, nullArgument, &exception);
    void* percentArgument[] = {mono_string_new(mono_domain_get(), "100% %s")};
    mono_runtime_invoke(writeString, nullptr, percentArgument, &exception);
    SetConsolePrintHook(nullptr);

    EXPECT_EQ(nullptr, exception);
    // Four calls leave three entries: the char, the line break and the percent text, which arrives
    // with its "%s" intact.
    EXPECT_EQ((std::vector<std::string>{"x", "\n", "100% %s"}), gPrints)
        << "a null text prints nothing and the text is never a format";
    DestroyTestManager(manager);
}
} // namespace
