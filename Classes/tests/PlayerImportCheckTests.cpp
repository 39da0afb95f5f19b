// The player's registrations against the assemblies it ships: every internal
// call and "__Internal" import of them resolves, and the check still names
// what a foreign assembly leaves unresolved.
#include "Classes/DeviceIdentity.h"
#include "Classes/FoundationHelpers.h"
#include "Classes/ProcessEntry.h"
#include "runtime/scripting/ManagedImportCheck.h"
#include "runtime/scripting/PInvokeSymbols.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "platform/ios/DeviceObject.h"
#include "testing/ChildTestProcess.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A static method of the helpers fixture, given two object pointers; its string
// answer, or the managed exception's class name.
std::string CallFoundationHelpers(const char* method, void* first, void* second)
{
    MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), QORTA_FOUNDATION_HELPERS_FIXTURE);
    if (assembly == nullptr)
        return "no fixture";
    MonoClass* klass = mono_class_from_name(mono_assembly_get_image(assembly), "Fixtures", "FoundationHelpers");
    MonoMethod* function = klass != nullptr ? mono_class_get_method_from_name(klass, method, 2) : nullptr;
    if (function == nullptr)
        return "no method";
    void* arguments[] = {&first, &second};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(function, nullptr, arguments, &exception);
    if (exception != nullptr)
        return mono_class_get_name(mono_object_get_class(exception));
    char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
    std::string answer = text != nullptr ? text : "";
    mono_free(text);
    return answer;
}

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
    EXPECT_EQ(RegisteredPInvokeSymbolNames(),
              (std::vector<std::string>{"_GetNoTrackFlag", "_GetCFBundleID", "OpenURL", "QortaNSObject_RetainObject",
                                        "QortaNSObject_ReleaseObject", "QortaNSError_Code", "QortaNSError_Description",
                                        "QortaNSError_Reason", "QortaNSNotification_Name"}));
    EXPECT_EQ(FindPInvokeSymbol("OpenURL"), (const void*)OpenURL);

    const EngineString managed = QORTA_PLAYER_MANAGED_FOLDER;
    ASSERT_TRUE(InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed));

    std::vector<std::string> assemblies = AssembliesInFolder(QORTA_PLAYER_MANAGED_FOLDER);
    ASSERT_NE(std::find(assemblies.begin(), assemblies.end(), std::string(QORTA_PLAYER_MANAGED_FOLDER) + "/QortaEngine.dll"),
              assemblies.end());
    EXPECT_EQ(Lines(CheckManagedImports(assemblies, CurrentNativeRegistrations())), "");

    // Scripts hold and read the system's errors and notifications through the shell.
    auto* error = new DeviceError(-1001, "Zeit\xC3\xBC" "berschreitung", "The network is down.");
    auto* notification = new DeviceNotificationObject("kQortaOnOpenURL");
    EXPECT_EQ(CallFoundationHelpers("Describe", error, notification),
              "-1001|Zeit\xC3\xBC" "berschreitung|The network is down.|kQortaOnOpenURL");
    EXPECT_EQ(error->RetainCount(), 1) << "every retain released";
    EXPECT_EQ(notification->RetainCount(), 1);
    EXPECT_EQ(CallFoundationHelpers("Retain", error, nullptr), "same");
    EXPECT_EQ(error->RetainCount(), 2);
    QortaNSObject_ReleaseObject(error);
    QortaNSObject_ReleaseObject(error); // the last reference: destroyed (ASan sees a leak or a double free)
    QortaNSObject_ReleaseObject(notification);
    EXPECT_EQ(CallFoundationHelpers("CallUnknownHelper", nullptr, nullptr), "EntryPointNotFoundException");

    // An assembly whose entry points the player does not register fails the check.
    assemblies.push_back(QORTA_NATIVE_IMPORTS_FIXTURE);
    const std::string problems = Lines(CheckManagedImports(assemblies, CurrentNativeRegistrations()));
    EXPECT_NE(problems.find("internal call without a registered function: Fixtures.NativeImports::UnregisteredCall (NativeImports.dll)\n"),
              std::string::npos) << problems;
    EXPECT_NE(problems.find("__Internal import without a registered symbol: fixture_unregistered_entry "
                            "(Fixtures.NativeImports::UnregisteredImport, NativeImports.dll)\n"),
              std::string::npos) << problems;
}
