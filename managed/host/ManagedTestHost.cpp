// The engine's own Mono host for managed tests: starts the runtime as the
// engine does, registers the test internal calls, loads the test assembly as a
// script assembly, runs every [Test] method and prints "N passed, N failed".
// Usage: qorta_managed_test_host <Managed folder> <test assembly file name>
//        [--class-library <folder>]
#include "managed/host/TestInternalCalls.h"
#include "runtime/core/files/BaseDirectory.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/object/ClassRegistry.h"
#include "runtime/core/threads/ThreadID.h"
#include "runtime/core/utility/StartupShutdownHooks.h"
#include "runtime/scripting/MonoManager.h"
#include "runtime/scripting/ScriptExceptionInfo.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingRuntime.h"

#include <mono/metadata/metadata.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/tokentype.h>

#include <cstdio>
#include <cstring>

namespace
{
struct TestCounts
{
    int passed = 0;
    int failed = 0;
};

bool HasAttribute(MonoMethod* method, MonoClass* attribute)
{
    return attribute != nullptr && ScriptMethodHasAttribute(method, attribute);
}

void RunTestClass(MonoClass* klass, MonoClass* testAttribute, MonoClass* setUpAttribute, TestCounts& counts)
{
    std::vector<ScriptingMethod> methods;
    ScriptClassCollectMethods(klass, methods);
    for (const ScriptingMethod& test : methods)
    {
        if (!HasAttribute(test.method, testAttribute))
            continue;
        MonoObject* fixture = nullptr;
        if (test.isInstance)
        {
            fixture = ScriptObjectNew(klass);
            ScriptObjectRunConstructor(fixture);
        }
        MonoObject* exception = nullptr;
        for (const ScriptingMethod& setUp : methods)
        {
            if (exception == nullptr && HasAttribute(setUp.method, setUpAttribute))
            {
                ScriptingInvocationNoArgs call(setUp);
                call.target = fixture;
                call.logExceptions = 0;
                call.Call(&exception);
            }
        }
        if (exception == nullptr)
        {
            ScriptingInvocationNoArgs call(test);
            call.target = fixture;
            call.logExceptions = 0;
            call.Call(&exception);
        }
        if (exception == nullptr)
        {
            ++counts.passed;
            continue;
        }
        ++counts.failed;
        ScriptExceptionInfo info;
        ExtractScriptExceptionInfo(exception, info);
        printf("FAILED %s.%s: %s\n%s\n", mono_class_get_name(klass), mono_method_get_name(test.method), info.message.c_str(),
               info.rawStackTrace.c_str());
    }
}

int RunTests(const EngineString& managedFolder, const char* testAssembly)
{
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    size_t slash = managedFolder.rfind('/');
    SetBaseDirectory(slash == EngineString::npos ? EngineString(".") : managedFolder.substr(0, slash));
    manager->SetAssemblyNames({"QortaEngine.dll", "", testAssembly});
    if (manager->ReloadAssembly() != kReloadSucceeded || manager->GetImage(2) == nullptr)
    {
        printf("0 passed, 1 failed (the test assembly did not load)\n");
        return 1;
    }

    EngineString nunitPath = managedFolder + "/nunit.framework.dll";
    MonoAssembly* nunit = mono_domain_assembly_open(mono_domain_get(), nunitPath.c_str());
    MonoImage* nunitImage = nunit != nullptr ? mono_assembly_get_image(nunit) : nullptr;
    MonoClass* testAttribute = ScriptClassFromName(nunitImage, "NUnit.Framework", "TestAttribute");
    MonoClass* setUpAttribute = ScriptClassFromName(nunitImage, "NUnit.Framework", "SetUpAttribute");
    if (testAttribute == nullptr)
    {
        printf("0 passed, 1 failed (NUnit's TestAttribute was not found)\n");
        return 1;
    }

    TestCounts counts;
    MonoImage* image = manager->GetImage(2);
    int types = mono_image_get_table_rows(image, MONO_TABLE_TYPEDEF);
    for (int row = 2; row <= types; ++row) // row 1 is the module's own type
    {
        MonoClass* klass = mono_class_get(image, MONO_TOKEN_TYPE_DEF | (uint32_t)row);
        if (klass != nullptr)
            RunTestClass(klass, testAttribute, setUpAttribute, counts);
    }
    printf("%d passed, %d failed\n", counts.passed, counts.failed);
    fflush(stdout);
    return counts.failed == 0 && counts.passed > 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s <Managed folder> <test assembly> [--class-library <folder>]\n", argv[0]);
        return 2;
    }
    SetCurrentThreadAsMain();
    StartupAttachAllocatorRouter();
    RunStartupHooks();

    ScriptingHostInstallation installation = GetScriptingHostInstallation();
    if (argc >= 5 && strcmp(argv[3], "--class-library") == 0)
        installation.classLibraryDirectory = installation.assemblyRoot = argv[4];
    SetScriptingHostInstallation(installation);

    Object::InitializeRegistry();
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();

    EngineString managedFolder = argv[1];
    SetCoreInternalCallRegistrar(RegisterTestInternalCalls);
    if (!InitializeScriptingRuntime({managedFolder, installation.classLibraryDirectory}, managedFolder))
    {
        printf("mono intialization failed\n");
        fflush(stdout);
        return 1;
    }
    int result = RunTests(managedFolder, argv[2]);
    CleanupScriptingRuntime();
    return result;
}
