// The import check over the fixture assembly: each missing entry is named,
// and nothing else is reported.
#include "runtime/scripting/ManagedImportCheck.h"
#include "runtime/scripting/tests/NativeEntryTestSupport.h"
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const char kRegisteredCall[] = "Fixtures.NativeImports::RegisteredCall";
const char kUnregisteredCall[] = "Fixtures.NativeImports::UnregisteredCall";
const char kNestedCall[] = "Fixtures.NativeImports/Nested::NestedCall";

// Every internal call and "__Internal" import of the fixture, plus a symbol of
// a plug-in whose managed side is not shipped.
NativeRegistrations CompleteRegistrations()
{
    return {{kRegisteredCall, kUnregisteredCall, kNestedCall},
            {"fixture_registered_entry", "fixture_replaced_entry", "fixture_unregistered_entry", "plugin_only_entry"}};
}

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
} // namespace

TEST(ManagedImportCheck, NamesEachMissingEntry)
{
    ASSERT_TRUE(StartScriptingForTests());
    const std::string fixture = NativeImportsFixturePath();
    struct Case
    {
        const char* name;
        void (*change)(NativeRegistrations&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"everything registered", [](NativeRegistrations&) {}, {}},
        {"a signature-qualified registration matches its method",
         [](NativeRegistrations& r) { r.internalCalls[0] = std::string(kRegisteredCall) + "(int)"; },
         {}},
        {"an internal call without a function",
         [](NativeRegistrations& r) { r.internalCalls.erase(r.internalCalls.begin() + 1); },
         {"internal call without a registered function: Fixtures.NativeImports::UnregisteredCall (NativeImports.dll)"}},
        {"a nested class's internal call without a function",
         [](NativeRegistrations& r) { r.internalCalls.pop_back(); },
         {"internal call without a registered function: Fixtures.NativeImports/Nested::NestedCall (NativeImports.dll)"}},
        {"a registered name without a method",
         [](NativeRegistrations& r) { r.internalCalls.push_back("Fixtures.NativeImports::Gone"); },
         {"registered internal call without a method: Fixtures.NativeImports::Gone"}},
        {"an import declared under another entry point name",
         [](NativeRegistrations& r) { r.pinvokeSymbols.erase(r.pinvokeSymbols.begin() + 2); },
         {"__Internal import without a registered symbol: fixture_unregistered_entry "
          "(Fixtures.NativeImports::UnregisteredImport, NativeImports.dll)"}},
        {"nothing registered", [](NativeRegistrations& r) { r = {}; },
         {"internal call without a registered function: Fixtures.NativeImports::RegisteredCall (NativeImports.dll)",
          "internal call without a registered function: Fixtures.NativeImports::UnregisteredCall (NativeImports.dll)",
          "internal call without a registered function: Fixtures.NativeImports/Nested::NestedCall (NativeImports.dll)",
          "__Internal import without a registered symbol: fixture_registered_entry "
          "(Fixtures.NativeImports::fixture_registered_entry, NativeImports.dll)",
          "__Internal import without a registered symbol: fixture_replaced_entry "
          "(Fixtures.NativeImports::fixture_replaced_entry, NativeImports.dll)",
          "__Internal import without a registered symbol: fixture_unregistered_entry "
          "(Fixtures.NativeImports::UnregisteredImport, NativeImports.dll)"}},
    };
    for (const Case& c : cases)
    {
        NativeRegistrations registrations = CompleteRegistrations();
        c.change(registrations);
        EXPECT_EQ(Lines(CheckManagedImports({fixture}, registrations)), Lines(c.expected)) << c.name;
    }
}

TEST(ManagedImportCheck, AnAssemblyThatCannotBeReadIsReported)
{
    ASSERT_TRUE(StartScriptingForTests());
    const std::string corrupt = FixtureDataFolder() + "/Managed/Corrupt.dll";
    const std::string missing = FixtureDataFolder() + "/Managed/Missing.dll";
    EXPECT_EQ(Lines(CheckManagedImports({corrupt, missing}, {})),
              Lines({"assembly that cannot be read: " + corrupt, "assembly that cannot be read: " + missing}));
}

TEST(ManagedImportCheck, AFolderListsItsAssembliesByName)
{
    const std::string managed = FixtureDataFolder() + "/Managed";
    EXPECT_EQ(AssembliesInFolder(managed),
              (std::vector<std::string>{managed + "/BridgeFixture.dll", managed + "/Corrupt.dll", managed + "/NotAnAssembly.dll",
                                        managed + "/QortaEngine.dll", managed + "/ScriptAssembly.dll"}));
    EXPECT_TRUE(AssembliesInFolder(managed + "/Missing").empty());
}
