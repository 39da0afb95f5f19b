// Managed code reaches native code registered by name: "__Internal" imports
// through the symbol table, internal calls through the recording registry.
#include "runtime/scripting/InternalCallRegistry.h"
#include "runtime/scripting/PInvokeSymbols.h"
#include "runtime/scripting/tests/NativeEntryTestSupport.h"
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
extern "C" int TripleEntry(int value) { return value * 3; }
extern "C" int FirstReplacedEntry() { return 1; }
extern "C" int SecondReplacedEntry() { return 2; }
int DoubleCall(int value) { return value * 2; }
int NestedCall() { return 99; }

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::count(names.begin(), names.end(), name) == 1;
}
} // namespace

TEST(PInvokeSymbols, AnInternalImportCallsTheRegisteredFunction)
{
    InstallPInvokeSymbolResolver();
    RegisterPInvokeSymbol("fixture_registered_entry", (const void*)TripleEntry);

    FixtureCallResult call = CallNativeImportsFixture("NativeImports", "CallRegisteredEntry", 7);
    EXPECT_EQ(call.exception, "");
    EXPECT_EQ(call.value, 21);
}

TEST(PInvokeSymbols, ASecondRegistrationReplacesTheFirst)
{
    InstallPInvokeSymbolResolver();
    RegisterPInvokeSymbol("fixture_replaced_entry", (const void*)FirstReplacedEntry);
    RegisterPInvokeSymbol("fixture_replaced_entry", (const void*)SecondReplacedEntry);

    EXPECT_EQ(FindPInvokeSymbol("fixture_replaced_entry"), (const void*)SecondReplacedEntry);
    EXPECT_TRUE(Contains(RegisteredPInvokeSymbolNames(), "fixture_replaced_entry"));
    FixtureCallResult call = CallNativeImportsFixture("NativeImports", "CallReplacedEntry", 0);
    EXPECT_EQ(call.exception, "");
    EXPECT_EQ(call.value, 2);
}

TEST(PInvokeSymbols, AnImportOfAnUnregisteredSymbolRaises)
{
    InstallPInvokeSymbolResolver();
    EXPECT_EQ(FindPInvokeSymbol("fixture_unregistered_entry"), nullptr);

    FixtureCallResult call = CallNativeImportsFixture("NativeImports", "CallUnregisteredEntry", 0);
    EXPECT_EQ(call.exception, "EntryPointNotFoundException");
}

TEST(InternalCallRegistry, RegisteredCallsAreBoundAndRecorded)
{
    struct Case
    {
        const char* registeredName;
        const void* function;
        const char* className;
        const char* caller;
        int argument;
        int expected;
    };
    const Case cases[] = {
        {"Fixtures.NativeImports::RegisteredCall", (const void*)DoubleCall, "NativeImports", "CallRegistered", 5, 10},
        // The runtime names a nested class after its enclosing one.
        {"Fixtures.NativeImports/Nested::NestedCall", (const void*)NestedCall, "NativeImports/Nested", "CallNested", 0, 99},
    };
    // Calls register into the running runtime's table: start it here, whichever test ran first.
    ASSERT_TRUE(StartScriptingForTests());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.registeredName);
        RegisterInternalCall(c.registeredName, c.function);
        EXPECT_TRUE(Contains(RegisteredInternalCallNames(), c.registeredName));
        FixtureCallResult call = CallNativeImportsFixture(c.className, c.caller, c.argument);
        EXPECT_EQ(call.exception, "");
        EXPECT_EQ(call.value, c.expected);
    }
}
