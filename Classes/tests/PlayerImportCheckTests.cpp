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
#include <string>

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

// The engine's own wrapper (a class nested in QortaEngine.iPhone) made over
// the object pointer: its properties joined by "|", "null" when none was made.
std::string DescribeEngineWrapper(const char* nestedName, void* object, const std::vector<const char*>& properties)
{
    MonoAssembly* engine = mono_domain_assembly_open(mono_domain_get(), QORTA_PLAYER_MANAGED_FOLDER "/QortaEngine.dll");
    MonoClass* iPhone = engine != nullptr ? mono_class_from_name(mono_assembly_get_image(engine), "QortaEngine", "iPhone") : nullptr;
    MonoClass* wrapper = nullptr;
    void* iterator = nullptr;
    while (MonoClass* nested = iPhone != nullptr ? mono_class_get_nested_types(iPhone, &iterator) : nullptr)
        if (std::string(mono_class_get_name(nested)) == nestedName)
            wrapper = nested;
    MonoMethod* create = wrapper != nullptr ? mono_class_get_method_from_name(wrapper, "Create", 1) : nullptr;
    if (create == nullptr)
        return "no wrapper class";
    void* arguments[] = {&object};
    MonoObject* exception = nullptr;
    MonoObject* made = mono_runtime_invoke(create, nullptr, arguments, &exception);
    if (exception != nullptr)
        return mono_class_get_name(mono_object_get_class(exception));
    if (made == nullptr)
        return "null";
    std::string text;
    for (const char* name : properties)
    {
        MonoProperty* property = mono_class_get_property_from_name(wrapper, name);
        MonoObject* value = property != nullptr ? mono_runtime_invoke(mono_property_get_get_method(property), made, nullptr, &exception) : nullptr;
        if (!text.empty())
            text += "|";
        if (value == nullptr)
            text += "null";
        else if (mono_object_get_class(value) == mono_get_int32_class())
            text += std::to_string(*static_cast<int*>(mono_object_unbox(value)));
        else
        {
            char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
            text += utf8;
            mono_free(utf8);
        }
    }
    // The retains while the wrapper lives; then it is finalized at once (and
    // never again by the collector), which must give its retain back.
    text += "|retains " + std::to_string(static_cast<DeviceObject*>(object)->RetainCount());
    if (MonoMethod* finalize = mono_class_get_method_from_name(wrapper, "Finalize", 0))
        mono_runtime_invoke(finalize, made, nullptr, &exception);
    MonoClass* gc = mono_class_from_name(mono_get_corlib(), "System", "GC");
    if (MonoMethod* suppress = gc != nullptr ? mono_class_get_method_from_name(gc, "SuppressFinalize", 1) : nullptr)
    {
        void* suppressArguments[] = {made};
        mono_runtime_invoke(suppress, nullptr, suppressArguments, &exception);
    }
    return text;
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

    // The engine's wrappers hold one retain each and read through the same helpers; nothing wraps nothing.
    auto* wrappedError = new DeviceError(42, "Denied", "No account");
    auto* wrappedNotification = new DeviceNotificationObject("kQortaDidSignIn");
    EXPECT_EQ(DescribeEngineWrapper("NSError", wrappedError, {"code", "localizedDescription", "localizedFailureReason"}),
              "42|Denied|No account|retains 2");
    EXPECT_EQ(wrappedError->RetainCount(), 1) << "the finalized wrapper gave its retain back";
    EXPECT_EQ(DescribeEngineWrapper("NSNotification", wrappedNotification, {"name"}), "kQortaDidSignIn|retains 2");
    EXPECT_EQ(wrappedNotification->RetainCount(), 1);
    QortaNSObject_ReleaseObject(wrappedError);
    QortaNSObject_ReleaseObject(wrappedNotification);
    EXPECT_EQ(DescribeEngineWrapper("NSError", nullptr, {"code"}), "null");
    EXPECT_EQ(DescribeEngineWrapper("NSNotification", nullptr, {"name"}), "null");

    // An assembly whose entry points the player does not register fails the check.
    assemblies.push_back(QORTA_NATIVE_IMPORTS_FIXTURE);
    const std::string problems = Lines(CheckManagedImports(assemblies, CurrentNativeRegistrations()));
    EXPECT_NE(problems.find("internal call without a registered function: Fixtures.NativeImports::UnregisteredCall (NativeImports.dll)\n"),
              std::string::npos) << problems;
    EXPECT_NE(problems.find("__Internal import without a registered symbol: fixture_unregistered_entry "
                            "(Fixtures.NativeImports::UnregisteredImport, NativeImports.dll)\n"),
              std::string::npos) << problems;
}
