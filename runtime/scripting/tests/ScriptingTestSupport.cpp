// The scripting tests' registry, runtime start and manager helpers.
#include "runtime/scripting/tests/ScriptingTestSupport.h"

#include "runtime/core/files/BaseDirectory.h"
#include "runtime/scene/object/ClassRegistry.h"
#include "runtime/scene/object/EditorExtension.h"
#include "runtime/scene/object/MessageHandlerTable.h"
#include "runtime/scripting/MonoScript.h"
#include "runtime/scripting/ScriptingGlue.h"
#include "runtime/scripting/ScriptingRuntime.h"

namespace
{
// Stand-ins for the component classes, registered the engine's way (base first).
void RegisterComponent()
{
    RegisterClassWithBase(kClassComponent, kClassEditorExtension, EditorExtension::RegisterClass, "Component", sizeof(Object), nullptr, true);
}
void RegisterBehaviour()
{
    RegisterClassWithBase(kClassBehaviour, kClassComponent, RegisterComponent, "Behaviour", sizeof(Object), nullptr, true);
}
void RegisterMonoBehaviour()
{
    RegisterClassWithBase(kClassMonoBehaviour, kClassBehaviour, RegisterBehaviour, "MonoBehaviour", sizeof(Object), nullptr, false);
}
void RegisterTestOnlyManager()
{
    RegisterClassWithBase(kClassTestOnlyManager, kClassObject, Object::RegisterClass, "TestOnlyManager", sizeof(Object), nullptr, false);
}

bool StartOnce()
{
    // The registry is set up before any callback is added, and RegisterAllClasses comes after the
    // last one so that it finds the full set.
    Object::InitializeRegistry();
    RegisterClassCallbacks(kClassObject, Object::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassComponent, RegisterComponent, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassBehaviour, RegisterBehaviour, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassMonoBehaviour, RegisterMonoBehaviour, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassMonoManager, MonoManager::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassTestOnlyManager, RegisterTestOnlyManager, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassTextAsset, TextAsset::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(kClassMonoScript, MonoScript::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();

    EngineString managed = (FixtureDataFolder() + "/Managed").c_str();
    // The base directory is set before the runtime starts, and both point at the same fixture
    // data.
    SetBaseDirectory(FixtureDataFolder());
    // Two directories are given: the fixtures' own assemblies and the host installation's class
    // library.
    return InitializeScriptingRuntime({managed, GetScriptingHostInstallation().classLibraryDirectory}, managed);
}
} // namespace

const std::string& FixtureDataFolder()
{
    // A static local keeps the string alive to the end of the program, so the returned reference
    // stays valid.
    static const std::string folder = std::string(QORTA_SCRIPTING_FIXTURES) + "/Data";
    return folder;
}

bool StartScriptingForTests()
{
    // The start is tried once per process and its result is remembered. After a failure each later
    // call reports the failure again without a second attempt.
    static const bool started = StartOnce();
    EXPECT_TRUE(started) << "the runtime did not start over " << FixtureDataFolder();
    return started;
}

std::vector<EngineString> StandardAssemblyNames()
{
    // Positions matter: the empty name holds index 1, which puts BridgeFixture.dll at 2 and
    // ScriptAssembly.dll at 3.
    return {"QortaEngine.dll", "", "BridgeFixture.dll", "ScriptAssembly.dll"};
}

MonoManager* CreateTestManager(const std::vector<EngineString>& assemblyNames, int* reloadResult)
{
    MonoManager* manager = static_cast<MonoManager*>(Object::CreateByClassID(kClassMonoManager, 0, kMemScriptManager, 0));
    // The names must be in place before ReloadAssembly, which loads from them. The manager is
    // returned even when the reload fails, so the caller has to check the result and destroy it
    // either way.
    manager->SetAssemblyNames(assemblyNames);
    int result = manager->ReloadAssembly();
    if (reloadResult != nullptr)
        *reloadResult = result;
    return manager;
}

void DestroyTestManager(MonoManager* manager)
{
    DestroyObjectNoChecks(manager);
}

int CountOccurrences(const std::string& text, const std::string& pattern)
{
    int count = 0;
    // The search resumes after the whole match, so overlaps are not counted: "aa" occurs once in
    // "aaa". The pattern must not be empty, or the position would never advance.
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + pattern.size()))
        ++count;
    return count;
}

void ScriptingTest::SetUp()
{
    ASSERT_TRUE(StartScriptingForTests());
    // Output from loading is captured and dropped, so that it does not mix with what a test
    // checks. The capture ends before the assertion below; returning with it open would break the
    // next capture.
    testing::internal::CaptureStdout();
    int result = -1;
    // The member is set before the result is checked, so TearDown still destroys a manager whose
    // reload failed.
    m_Manager = CreateTestManager(StandardAssemblyNames(), &result);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(kReloadSucceeded, result);
}

void ScriptingTest::TearDown()
{
    // TearDown also runs after SetUp has stopped early, when no manager was made.
    if (m_Manager != nullptr)
        DestroyTestManager(m_Manager);
}

MonoClass* ScriptingTest::FixtureClass(const char* name)
{
    return m_Manager->FindClass("BridgeFixture.dll", "Fixtures", name);
}

MonoObject* ScriptingTest::NewFixture(const char* name)
{
    // ScriptObjectNew only allocates; field values set by the managed constructor appear after the
    // next call.
    MonoObject* object = ScriptObjectNew(FixtureClass(name));
    ScriptObjectRunConstructor(object);
    return object;
}

void ScriptCacheTest::SetUp()
{
    ASSERT_TRUE(StartScriptingForTests());
    // The message table is shared by the process, so it is made only when absent, and the flag
    // records that this test must remove it.
    if (MessageHandlerTableInstance() == nullptr)
    {
        CreateMessageHandlerTable();
        m_OwnsMessageTable = true;
    }
    std::vector<EngineString> names = StandardAssemblyNames();
    // The extra assembly goes at the end, at index 4, so the standard indices do not move.
    names.push_back("ScriptCacheFixture.dll");
    testing::internal::CaptureStdout();
    int result = -1;
    m_Manager = CreateTestManager(names, &result);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(kReloadSucceeded, result);
}

void ScriptCacheTest::TearDown()
{
    if (m_Manager != nullptr)
        DestroyTestManager(m_Manager);
    // The table goes after the manager, the reverse of the order in SetUp, and a table found
    // already in place is left alone.
    if (m_OwnsMessageTable)
        DestroyMessageHandlerTable();
}

MonoClass* ScriptCacheTest::CacheClass(const char* name)
{
    return m_Manager->FindClass("ScriptCacheFixture.dll", "CacheFixtures", name);
}
