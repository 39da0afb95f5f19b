// The player's registrations against the assemblies it ships: every internal
// call and "__Internal" import of them resolves, and the check still names
// what a foreign assembly leaves unresolved.
#include "Classes/DeviceIdentity.h"
#include "Classes/ProcessEntry.h"
#include "runtime/scripting/ManagedImportCheck.h"
#include "runtime/scripting/PInvokeSymbols.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "testing/ChildTestProcess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
} // namespace

TEST(PlayerImportCheck, TheShippedAssembliesAndThePlayersRegistrationsAgree)
{
    ChildTestResult child = RunTestInChildProcess("PlayerImportCheckChild.DISABLED_TheShippedAssembliesAndThePlayersRegistrationsAgree", {});
    EXPECT_TRUE(child.Passed()) << child.output;
    EXPECT_NE(child.output.find("-> registered mono modules 0x"), std::string::npos) << child.output;
}

// A fresh process, registered and started as the player is.
TEST(PlayerImportCheckChild, DISABLED_TheShippedAssembliesAndThePlayersRegistrationsAgree)
{
    RegisterModulesAndSymbols();
    EXPECT_EQ(RegisteredPInvokeSymbolNames(), (std::vector<std::string>{"_GetNoTrackFlag", "_GetCFBundleID", "OpenURL"}));
    EXPECT_EQ(FindPInvokeSymbol("OpenURL"), (const void*)OpenURL);

    const EngineString managed = QORTA_PLAYER_MANAGED_FOLDER;
    ASSERT_TRUE(InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed));

    std::vector<std::string> assemblies = AssembliesInFolder(QORTA_PLAYER_MANAGED_FOLDER);
    ASSERT_NE(std::find(assemblies.begin(), assemblies.end(), std::string(QORTA_PLAYER_MANAGED_FOLDER) + "/QortaEngine.dll"),
              assemblies.end());
    EXPECT_EQ(Lines(CheckManagedImports(assemblies, CurrentNativeRegistrations())), "");

    // An assembly whose entry points the player does not register fails the check.
    assemblies.push_back(QORTA_NATIVE_IMPORTS_FIXTURE);
    const std::string problems = Lines(CheckManagedImports(assemblies, CurrentNativeRegistrations()));
    EXPECT_NE(problems.find("internal call without a registered function: Fixtures.NativeImports::UnregisteredCall (NativeImports.dll)\n"),
              std::string::npos) << problems;
    EXPECT_NE(problems.find("__Internal import without a registered symbol: fixture_unregistered_entry "
                            "(Fixtures.NativeImports::UnregisteredImport, NativeImports.dll)\n"),
              std::string::npos) << problems;
}
